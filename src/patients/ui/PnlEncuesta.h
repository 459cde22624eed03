#pragma once
// The two survey sections of the record editor: the habits survey
// (`PnlEncuesta`) and the fitness survey (`PnlEncuestaFitness`). Each paints
// its questions and the patient's answers as a page; a click on an answer
// edits it (written on "Cerrar"); in edit mode (the toolbar's "Editar
// Preguntas..." button) markers open the catalogue menu, whose changes are
// written at once. The rows are a SurveyModel.

#include "patients/SurveyModel.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>
#include <optional>

class TFramePaint32;
class FramePaint32Page;
class TDlgEditCaracteristicas;

class TPnlEncuesta : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    TPnlEncuesta(TDlgEditComun& editor, SurveyKind kind);
    ~TPnlEncuesta() override;

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun&) override {}
    void Store(TDlgEditComun& editor) override;

    SurveyModel& Model() { return m_model; }
    TFramePaint32* Fpt = nullptr;
    // The toolbar button of this survey (`BtnCAR` or `BtnCarFit`).
    PaintedImageButton* EditButton() const;
    bool EditMode() const;
    // The toolbar button's press: edit mode on or off, page repainted.
    void ToggleEditMode();

    // A click on a zone of the page, as the mouse gives it.
    void ZoneClick(int zone);
    // The catalogue menu of row n (0: the marker after the last row).
    void CatalogueMenu(int n);
    // Paints the page (the frame's drawing routine).
    void PaintPage(FramePaint32Page& page);

    // Seams, the real dialogs by default: the answers menu (1-based, 0
    // none), the free-text answer, the catalogue menu (1-based, 0 none), the
    // element dialog (name and answers; false on cancel), the confirmation
    // of a deletion (1 "Sí").
    std::function<int(const QStringList& items)> ChooseAnswer;
    std::function<bool(const QString& title, const QString& prompt, QString& text)> AskAnswer;
    std::function<int(const QString& title, const QStringList& items, const QString& enables)> ChooseMenu;
    std::function<bool(const QString& caption, bool group, QString& nombre, QString& valores)> EditElement;
    std::function<int(const QString& title, const QString& text, const QString& buttons)> ConfirmDelete;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QString patientId() const;
    void relayoutFilePage();

    TDlgEditComun& m_editor;
    SurveyKind m_kind;
    SurveyModel m_model;
    std::unique_ptr<TDlgEditCaracteristicas> m_dlgCaracteristicas;
};
