#pragma once
// The patient file page window: the current patient state of the loaded
// patient, the page model laid out at the window's width, and its painting.
// Section headers paint through the canvas layer; elements whose renderers
// are not built yet keep their place and paint a plain frame.

#include "patients/CurrentPatientState.h"
#include "patients/PageModel.h"
#include "shell/PatientPageState.h"

#include <QWidget>

class RecordFacade;
namespace ini {
class IniFile;
}

class TChdScroll : public QWidget
{
    Q_OBJECT
public:
    TChdScroll(RecordFacade& facade, ini::IniFile* appIni, QWidget* parent = nullptr);

    PatientPageState& state() { return m_state; }
    PageModel& page() { return m_page; }
    const PatientPageDecisions& decisions() const { return m_decisions; }

    // Rebuilds the current patient state for the selected day and lays the
    // page out again.
    void Rellenar(const RellenarOptions& options);
    // The page's vertical offset (0 or negative), kept within the page.
    void setOffset(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void relayout();

    RecordFacade& m_facade;
    ini::IniFile* m_appIni;
    PatientPageState m_state;
    PageModel m_page;
    PatientPageDecisions m_decisions;
};
