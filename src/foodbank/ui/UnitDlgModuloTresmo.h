#pragma once
// TDlgModuloTresmo, the maintenance window of the food-drug interaction bank
// ("Modulo Tresmo"): drugs, relations, foods and interactions side by side,
// the relation list following the drug, the food and interaction lists
// following the relations or their filter boxes, the search and link panel
// that ties a relation to a food or an interaction (creating it when none
// matches), "Verifica..." for foods without exclusions, the foods' exclusions
// through the diet's exclusions editor, and saving with its relation check.
// The bank itself is InteractionBank; the window only shows and edits it.

#include "foodbank/InteractionBank.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class DataSetGrid;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QWidget;
class TVM_Q11;
namespace ini {
class IniFile;
}

class TDlgModuloTresmo : public TPatronDlg2
{
    Q_OBJECT
public:
    // bank: the bank the window edits (loaded by the caller); path: its file.
    TDlgModuloTresmo(InteractionBank& bank, const QString& path, ini::IniFile* ini, QWidget* parent = nullptr);
    ~TDlgModuloTresmo() override;

    InteractionBank& banco;
    QString PathFileFicheroTresmo;
    bool EstaCargado = true;

    // The exclusions editor's module (the diet window's bank); none: the
    // food exclusions cannot be edited.
    std::function<TVM_Q11*()> moduloDeDieta;

    DataSetGrid* DbgF = nullptr;
    DataSetGrid* DbgR = nullptr;
    DataSetGrid* DbgA = nullptr;
    DataSetGrid* DbgI = nullptr;
    QLineEdit* TxtFiltroF = nullptr;
    QLineEdit* TxtFiltroA = nullptr;
    QLineEdit* TxtFiltroI = nullptr;
    QPlainTextEdit* MemoMedicamentos = nullptr;
    QPlainTextEdit* MemoLista = nullptr;
    QPlainTextEdit* MemoImplicitas = nullptr;
    QPlainTextEdit* MemoExclusiones = nullptr;
    QPlainTextEdit* MemoInteraccion = nullptr;
    QPlainTextEdit* MemoRecomendacion = nullptr;
    QLineEdit* TxtNombre = nullptr;   // the drug's name
    QLineEdit* TxtAlimento = nullptr; // the food's name
    PaintedImageButton* BtnQuitarFiltros = nullptr;
    PaintedImageButton* BtnVerifica = nullptr;
    PaintedImageButton* BtnBorrarRelacion = nullptr;
    PaintedImageButton* BtnBorrarFarmaco = nullptr;
    QLabel* LbBanco = nullptr;
    // The search and link panel.
    QWidget* PnlBuscar = nullptr;
    QLineEdit* TxtBuscar = nullptr;
    QListWidget* LbxBuscar = nullptr;

    // `Guardar` with its wait panel; false when the check failed or was stopped.
    bool Guardar();
    // The close query; false keeps the window open.
    bool PuedeCerrar();
    // Enter or Space on the relation grid's IdA or IdI column: the panel.
    void AbrirBusqueda(bool alimentos);
    // Enter in the panel: the current row's id, or a new element.
    void ElegirEnBusqueda();
    void VerificaClick();
    void QuitarFiltrosClick();
    // A double click on the food's exclusions: the exclusions editor.
    void EditarExclusiones();
    // The drug list moved: its relations, foods and interactions.
    void FarmacoCambiado();

    void BtnOKClick() override;
    void BtnCancelarClick() override;

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void construir();
    // The show routine: filters emptied, drugs by name, the kept drug.
    void alMostrar();
    void mostrarFilas();
    void ajustarColumnasDeInteracciones();
    void guardarCampo(dataset::DataSet& ds, const QString& campo, const QString& valor);
    // The texts of the name boxes and memos into the current rows.
    void confirmarEdiciones();
    void llenarBusqueda();

    ini::IniFile* m_ini = nullptr;
    bool m_buscaAlimentos = true;
    int m_recnoAlPulsarEnter = 0;
    bool m_mostrando = false;
};
