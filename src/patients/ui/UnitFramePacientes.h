#pragma once
// TFramePacientes: the frame through which a user finds a patient. A filter
// box, a consulting-room filter button and a painted list with one row per
// patient of the search table `Pacientes`. The frame only filters, paints,
// selects and scrolls; opening a patient or closing a picker is the host's,
// whose handlers (OnFilterKeyDown, OnFilterKeyPress, OnListMouseDown) call
// the frame's own handlers first and then add their step.

#include "patients/PatientSearch.h"

#include <QWidget>

#include <functional>

class PaintedImageButton;
class QLabel;
class QLineEdit;
class ShellContext;
class TFramePaint32;

class TFramePacientes : public QWidget
{
    Q_OBJECT
public:
    explicit TFramePacientes(ShellContext& context, QWidget* parent = nullptr);
    ~TFramePacientes() override;

    QLineEdit* TxtFiltro = nullptr;
    PaintedImageButton* BtnConsulta = nullptr;
    PaintedImageButton* BtnMenuFiltro = nullptr;
    TFramePaint32* FptLista = nullptr;

    // State read by the hosts.
    int IntConsultaFiltrada = 0;
    int PixelsYLinea = 0;
    int SelectedRecNo = 0;
    qint64 SelectedId = 0;

    // The search (`AbsPacNA`).
    PatientSearch& AbsPacNA() { return m_search; }
    // The patient id of a row (`AbsPacNAId` after moving to it); 0 when none.
    qint64 IdAt(int recNo) { return m_search.Row(recNo).Id; }

    void ResetFiltros();
    // Reads the list again while it is on screen (after a write elsewhere):
    // the selected patient stays selected and in view, and a patient no
    // longer listed is no longer selected.
    void ReloadKeepingSelection();
    // Selects the row of the loaded patient (when it is in the list), so
    // that the list marks that patient rather than its first row.
    void MarcaPacienteCargado();
    void BorrarCache() { m_search.BorrarCache(); }
    void TxtFiltroChange();
    void TxtFiltroKeyDown(int& key, Qt::KeyboardModifiers shift);
    void TxtFiltroKeyPress(QChar& key);
    void FptListaImaMouseDown(const QPoint& point);
    void BtnMenuFiltroClick(QObject* sender);
    // Scrolls the list by a wheel turn (delta < 0 scrolls down).
    void FptListaImaMouseWheel(int delta);

    // The host's handlers; when set they replace the frame's own call and
    // must call the frame's handler themselves.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnFilterKeyDown;
    std::function<void(QChar& key)> OnFilterKeyPress;
    std::function<void(const QPoint& point, bool doubleClick)> OnListMouseDown;
    // Raised after every filter change (the picker enables its OK button).
    std::function<void()> OnFilterChanged;
    // The room menu: title and "|"-list of items, the 1-based choice or 0.
    // Tests answer it themselves; by default the pop-up menu asks.
    std::function<int(const QString& title, const QString& items)> ChooseFromMenu;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutControls();
    void reload();
    void paintRows();

    ShellContext& m_context;
    PatientSearch m_search;
    bool m_firstResize = true;
};
