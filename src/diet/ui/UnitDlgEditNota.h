#pragma once
// The note editor of a diet cell: free text, the footnote box and, on
// request, the list of alternative recipes of the cell's dish, closest in
// macronutrients first; a double click writes the chosen recipe into the
// note under "Recetas Alternativas" (or takes it out again).

#include "diet/DietNotes.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class DietGridBank;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QStandardItemModel;
class QTableView;

class TDlgEditNota : public TPatronDlg2
{
    Q_OBJECT

public:
    explicit TDlgEditNota(QWidget* parent = nullptr);

    QLabel* Label2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CbxNotaAlPie = nullptr;
    QLabel* LbRecetasAlternativas = nullptr;
    QTableView* Dbg = nullptr;
    QStandardItemModel* Cds_ = nullptr; // Nombre, with the recipe id in Qt::UserRole

    // Where the alternatives come from: the bank facts, the active cell's
    // recipe and group, and the exclusion test of the current diet.
    void SetFuente(const DietGridBank* bank, int receta, int grupo, std::function<bool(int idReceta)> excluida);

    void ShowRecetasAlternativas(bool b);
    bool RecetasAlternativasVisibles() const;
    void CargaRecetasAlternativas();
    // Toggles the alternative of the row in the note.
    void DbgDblClick(int row);

    // Loads the note, shows the dialog (with the list when asked, or when
    // the note already mentions alternatives) and on OK gives the note to
    // store. The caller pushes the undo step "Nota" and repaints the cell.
    bool Editar(const QString& nota, bool conAlternativas, QString& nuevaNota);
    // The note the dialog holds now, in its stored form.
    QString NotaActual() const;
    // The steps of Editar before and after the modal run, for tests.
    void Preparar(const QString& nota, bool conAlternativas);
    void Terminar();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ajustaColumna();
    const DietGridBank* m_bank = nullptr;
    int m_receta = 0;
    int m_grupo = 0;
    std::function<bool(int)> m_excluida;
};
