#pragma once
// The food-bank editor window "Personalizar BDA": a column of painted tabs on
// the left, one page per bank table with its grid, its command buttons and
// the slot of its detail panel, the Bancos page with the bank files, and the
// bottom bar with the edited bank, "Importar...", "Guardar" and "Cerrar".
// One instance lives for the run; it edits a working copy of one bank file
// through its engine (BankEditor::Motor) and writes the file only in the
// save step.

#include "foodbank/BankEditorEngine.h"
#include "foodbank/BankFolder.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class BankPanelFrames;
class BankRowsModel;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTableView;
class QTimer;
class ShellContext;
class SharedChoiceMenus;
class TDlgMenu;
class TDlgValor;
class TDlgDbUsa2016;
class TDlgDbUsa2021;

class TDlgPersonalizarABS : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgPersonalizarABS(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgPersonalizarABS() override;

    BankEditor::Motor& motor() { return *m_motor; }
    BankEditor::CarpetaDeBancos& carpeta() { return *m_carpeta; }

    // Shows the window modally on the request; what it did afterwards.
    BankEditor::ResultadoDelEditor Ejecutar(const BankEditor::PeticionDeApertura& peticion);
    // The opening step (`AfterShow`): loads the requested bank and shows the
    // requested element. Run by the showing; public for tests.
    void AfterShow();

    // ---- Frame (shared with the panels)
    void BtnClick(BankEditor::Pestana pestana);
    BankEditor::Pestana pestanaActual() const { return m_pestana; }
    QString ActiveTipo() const;
    void SetModificado(bool on);
    BankEditor::ResultadoGuardado GuardaElBancoTRV(bool sinPreguntar);
    void MuestraBancoEnEdicion();
    // The current row's id on the current tab; 0 when none.
    int idActual() const;
    bool localizaId(int id);
    // `PideValorDeCampo`: asks for a number for a field of the current row and
    // stores it through the write path.
    void PideValorDeCampo(const QString& caption, const QString& campo, double maximo, double minimo);
    // The panel slot of a page (for the detail panels).
    QWidget* panelSlot(BankEditor::Tabla t) const;
    QTableView* grid(BankEditor::Tabla t) const;
    BankRowsModel* model(BankEditor::Tabla t) const;
    // Reads the rows of a table again from the bank.
    void refrescaTabla(BankEditor::Tabla t, int idALocalizar = 0);
    // The painted caption strips and detail panels of the pages.
    BankPanelFrames& paneles() { return *m_paneles; }

    // ---- Commands of the table pages
    void BtnAnadirClick();
    void BtnDuplicarClick();
    void BtnEliminarClick();
    void BtnRenombrarClick();
    void BtnRecalcularTodasClick(bool preguntar);
    // "Platvista...": the photo library in recipe mode over this bank.
    void BtnPlatvistaClick();
    void BtnRecetaAIngredienteClick();
    void BtnConvertirIng2RecClick();
    void BtnCsvClick();
    void DicEditar();
    void DicAnadir();
    void DicBorrar();
    void DicCrear();
    bool recalculando() const { return m_recalculo != nullptr; }

    // "Importar...": opens the element-import window beside the editor and
    // slides the editor to make room, or (from the button while it shows, or
    // after a processing run) hides it and slides the editor back.
    void BtnImportarClick(bool desdeElBoton);
    int LeftAntesDeAdquirir = 0;
    int WidthAntesDeAdquirir = 0;
    // The element import is writing a row: the ingredient panels are not
    // repainted on row changes.
    bool EditandoDesdeDlgAdquirir = false;

    // ---- The Bancos page
    void RefrescaListaDeBancos();
    void LbxBancosClick();
    QString bancoSeleccionado() const;
    bool seleccionaBanco(const QString& nombre);
    // "Cargar Banco": the save step, then the selected bank; false when cancelled.
    bool BtnCargarBancoClick();
    void BtnDuplicarBancoClick();
    void BtnRenombrarBancoClick();
    void BtnEliminarBancoClick();
    void EstablecerComoHabitual();
    void GuardarParaCompartir();
    // "Importar Banco de Velmora 7.0 y 7.1...": a version-7 bank and the diet
    // types chosen become a new bank of "Bancos".
    void ImportarBancoDe70();
    // "Importar Banco de Velmora 8...": a version-8 bank becomes a new bank of "Bancos".
    void ImportarBancoDeQ8();
    BankEditor::HechosDeBanco hechos;

    QListWidget* LbxBancos = nullptr;
    QLabel* LblHechos = nullptr;
    QLineEdit* TxtFiltro = nullptr;
    QLabel* LblFiltro = nullptr;
    QLabel* LblBanco = nullptr;
    PaintedImageButton* BtnGuardar = nullptr;
    PaintedImageButton* BtnImportar = nullptr;
    PaintedImageButton* BtnUtilidades = nullptr;
    QMap<BankEditor::Pestana, PaintedImageButton*> tabButtons;

    // Seams for the questions (tests answer them): a one-line text, a file
    // to save to. Defaults: the input dialog and the file dialog.
    std::function<bool(const QString& title, const QString& prompt, QString& value)> pedirTexto;
    std::function<QString(const QString& title, const QString& proposed, const QString& filter)> pedirFicheroGuardar;
    // A whole number within min..max (the number-entry dialog with its track bar).
    std::function<bool(const QString& caption, int minimo, int maximo, int& valor)> pedirEntero;
    // A file to open, starting in a folder; empty when cancelled. Default: the file dialog.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> pedirFicheroAbrir;
    // The diet types to import out of `ficheros` (all offered on the "not
    // imported" side); nothing when cancelled. Default: the two-list selector.
    std::function<std::optional<QStringList>(const QString& caption, const QStringList& ficheros)> elegirPlantillas;

#ifdef Q11_DEVELOPER_TOOLS
    // The maintenance menu.
    void MenuUtilidades(int item);
    void AnadirIngredientesAleatorios(int n);
    void SalDesdeSodio();
    void ExportarTextosParaGoogle(const QString& file);
    void AbrirCopiaDelFichero();
    QString copiaSinCifrar() const { return m_copiaSinCifrar; }
    // "Ver DB Usa 2016..." and "Ver DB USA 2021...": the USDA windows,
    // created and loaded on first use, shown without modality (nullptr when
    // their files could not be read).
    TDlgDbUsa2016* VerDbUsa2016();
    // The public food-composition viewer of 2016 while it is open, else null.
    TDlgDbUsa2016* DbUsa2016Abierto() const;
    TDlgDbUsa2021* VerDbUsa2021();
    // "Actualiza todos los nutrientes desde USDA2016...".
    void ActualizaDesdeUsda2016();
#endif

public slots:
    void BtnOKClick() override;
    void BtnCancelarClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    struct Pagina;
    void construye();
    QWidget* construyeBancos();
    QWidget* construyeTabla(BankEditor::Tabla t);
    PaintedImageButton* boton(const QString& name, const QString& hint, QWidget* parent);
    Pagina* pagina(BankEditor::Tabla t) const;
    Pagina* paginaActual() const;
    void alCambiarFila(BankEditor::Tabla t);
    void aplicaFiltro();
    bool cierraPreguntando();
    bool pide(const QString& title, const QString& prompt, QString& value);
    void informa(const QString& title, const QString& text);
    bool nombreDeBancoAdmitido(const QString& nombre);
    void ejecuta(const std::function<void()>& accion);
    void pasoDeRecalculo();
    void terminaRecalculo();
    bool cargaBancoPorNombre(const QString& nombre);
    bool escribeEnUnNuevoNombreSiEsElCargado(const QString& origen, const QString& nuevo);

    ShellContext& m_context;
    std::unique_ptr<BankEditor::Motor> m_motor;
    std::unique_ptr<BankEditor::CarpetaDeBancos> m_carpeta;
    QStackedWidget* m_paginas = nullptr;
    QMap<BankEditor::Tabla, Pagina*> m_tablas;
    BankEditor::Pestana m_pestana = BankEditor::Pestana::Bancos;
    int LastRecIdClicked = 0;
    int LastSupIdClicked = 0;
    bool m_cerrando = false;
    QPointer<TDlgMenu> m_menu;
    QPointer<TDlgValor> m_valor;
    SharedChoiceMenus* m_choices = nullptr;

    struct Recalculo;
    std::unique_ptr<Recalculo> m_recalculo;
    BankPanelFrames* m_paneles = nullptr;
    QString m_copiaSinCifrar;
    QPointer<QTimer> m_deslizar;
    void deslizaA(int objetivo, int ms, const std::function<void()>& alFinal);
#ifdef Q11_DEVELOPER_TOOLS
    QPointer<TDlgDbUsa2016> m_usa2016;
    QPointer<TDlgDbUsa2021> m_usa2021;
#endif
};
