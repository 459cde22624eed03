#pragma once
// The two exercise dialogs of the record editor: TDlgEditEjercicio edits one
// line of a patient's exercise plan (exercise, minutes, week days), and
// TDlgEditEjercicios edits the practice's own exercises. Both are created on
// first use and kept; the rules are in patients/ExerciseEditing.

#include "patients/ExerciseEditing.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <array>
#include <functional>

class CheckedCellDelegate;
class QLabel;
class QTableWidget;

class TDlgEditEjercicios : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEditEjercicios(RecordFacade& facade, QWidget* parent = nullptr);

    QTableWidget* Grd = nullptr;
    QLabel* LblAyuda = nullptr;

    // Fills the grid with the practice's own exercises (also called on its
    // own by the plan-line dialog for its "Personalizados" menu).
    void FormShowCatalogue();
    // The rows as the grid holds them.
    std::vector<UserExerciseRow> Rows() const;
    // Adds an empty row and starts typing its name.
    void AddRow();
    // Deletes the current row: a saved exercise only after the warning, and
    // at once (whatever the dialog's closing).
    void DeleteCurrentRow();

    // The warning before a saved exercise is deleted; 1 proceeds.
    std::function<int(const QString& title, const QString& text, const QString& buttons)> AskDelete;

public slots:
    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;

private:
    void setRow(int r, const UserExerciseRow& row);
    void fitColumns();

    RecordFacade& m_facade;
    CheckedCellDelegate* m_celdas = nullptr;
};

class TDlgEditEjercicio : public TPatronDlg2
{
    Q_OBJECT
public:
    // `catalogue` is the file page's exercise list: offered in the menus and
    // refreshed after the practice's own exercises are edited.
    TDlgEditEjercicio(RecordFacade& facade, ExerciseCatalogue& catalogue, QWidget* parent = nullptr);

    PaintedImageButton* BtnEjercicio = nullptr;
    PaintedImageButton* BtnMinutos = nullptr;
    std::array<PaintedImageButton*, 7> BtnDias{};
    PaintedImageButton* BtnVrEditarEjercicios = nullptr;

    // The line under edit; OK leaves the accepted line here.
    ExercisePlanRow Row;
    // Whether the line was changed since it was given.
    bool Editado = false;

    // Shows the line on the buttons.
    void MostrarFila();
    void BtnEjercicioClick();
    void BtnMinutosClick();
    void BtnDiaClick(int d);
    void BtnVrEditarEjerciciosClick();

    TDlgEditEjercicios& Catalogo();

    // Seams: a pop-up menu (items "|"-separated; 1-based choice, 0 none),
    // the text question of "Otro...", the refusal message.
    std::function<int(const QString& title, const QStringList& items, QWidget* anchor)> ChooseFromMenu;
    std::function<bool(const QString& title, const QString& question, QString& text)> AskText;
    std::function<void(const QString& text)> ShowRefusal;
    std::function<int(TDlgEditEjercicios& dlg)> ShowCatalogue;

public slots:
    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    TranslateWithDefault tra() const;

    RecordFacade& m_facade;
    ExerciseCatalogue& m_catalogue;
    std::unique_ptr<TDlgEditEjercicios> m_dlgCatalogo;
    QLabel* m_lblNombre = nullptr;
    QLabel* m_lblMinutos = nullptr;
    QLabel* m_lblDias = nullptr;
};
