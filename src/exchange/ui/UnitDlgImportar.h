#pragma once
// TDlgImportar, the import of the older generations' data: finds a source
// (automatic search over the candidate paths of the settings, a scan of a
// folder tree, or a file chosen by hand), lists one row per older patient
// with what importing it would do, lets the user choose the kinds of data,
// and imports them. The work is exchange::ImportOlder; the dialog chooses,
// shows, counts and reports. Its "DEBUG" menu (developer build, option
// /Debug) runs the data-file maintenance.

#include "exchange/ImportOlder.h"
#include "exchange/ImportOlderFiles.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QTimer;
class ShellContext;

class TDlgImportar : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgImportar(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgImportar() override;

    // Candidate paths of the automatic search, "label=path" (a file or a
    // "*.BFF" mask), from the setting "DlgImportar", "Candidatos" ("|"-separated).
    QStringList Candidatos() const;
    // With interactive false only LastBtnAutomaticoClickResult is set.
    void BtnAutomaticoClick(bool interactive);
    void BtnScanClick();
    void BtnManualClick();
    void AbrirOrigen(const QString& path);
    void BtnImportarClick();
    void DBGrid1DblClick(int row);
#ifdef Q11_DEVELOPER_TOOLS
    // The developer maintenance menu `PumDEBUG`: its entries' captions, and
    // one entry run as picked (the emptying and the restore ask first).
    static const QStringList& DebugEntries();
    void DebugAction(const QString& entry);
#endif

    QString LastBtnAutomaticoClickResult;
    bool HacerBusquedaAutomaticaAlAbrir = false;

    // Seams for tests: the folder picker and the file-open dialog (empty when cancelled).
    std::function<QString(const QString& start)> ElegirCarpeta;
    std::function<QString(const QString& start)> ElegirFichero;
    // The questions of the bank, photo, sheet and folder-diet steps: the
    // message dialog, the bank file dialog, the two-list chooser, the bank's
    // name for 600 ms and the wait panel.
    exchange::OlderFileQuestions PreguntasFicheros;
    // The bank conversions (tests replace them): unset, the diet engine's and
    // the bank editor's.
    exchange::ImportOlderFiles::Convertir ConvertirBancoQ8;
    exchange::ImportOlderFiles::Convertir ConvertirBanco70;
    // The wait panel of the record steps ("Usuarios: 1 / 10"); false: Escape.
    exchange::ImportOlder::StepProgress ProgresoPasos;
    QString UltimoMensaje;

    // `DirBancos_Origen`, `DirFotoRecetas_Origen`, `DirPremisas_Origen` and
    // `DirDietasDeCarpeta_Origen` of the loaded source.
    const exchange::OlderFileFolders& Carpetas() const { return m_carpetas; }
    // Orders the grid's rows by a column's field (a click on its title); the
    // import runs the rows in this order.
    void OrdenarPorColumna(int column);

    exchange::ImportOlder* import() { return m_import.get(); }

    QLabel* LblOrigen = nullptr;
    QLineEdit* EdtOrigen = nullptr;
    QPushButton* BtnAutomatico = nullptr;
    QPushButton* BtnScan = nullptr;
    QPushButton* BtnManual = nullptr;
    QPushButton* BtnDebug = nullptr; // developer build only
    QMenu* PumDEBUG = nullptr;       // developer build only
    QTableWidget* DBGrid1 = nullptr;
    QCheckBox* CbxIncluirUsuarios = nullptr;
    QCheckBox* CbxIncluirNombresDeConsulta = nullptr;
    QCheckBox* CbxIncluirCitasSinPaciente = nullptr;
    QCheckBox* CbxIncluirPacientes = nullptr;
    QCheckBox* CbxIncluirVisitas = nullptr;
    QCheckBox* CbxIncluirValoresDeControl = nullptr;
    QCheckBox* CbxIncluirApuntesContables = nullptr;
    QCheckBox* CbxIncluirCitas = nullptr;
    QCheckBox* CbxIncluirCaracteristicasNutricionales = nullptr;
    QCheckBox* CbxIncluirCaracteristicasFitness = nullptr;
    QCheckBox* CbxIncluirBancosDeRecetas = nullptr;
    QCheckBox* CbxIncluirFotosDeRecetas = nullptr;
    QCheckBox* CbxIncluirHojasDePremisas = nullptr;
    QCheckBox* CbxIncluirDietasDeCarpeta = nullptr;
    QCheckBox* CbxFechaDesde = nullptr;
    QDateEdit* DtFechaDesde = nullptr;
    QTimer* TimerInicio = nullptr;

protected:
    void BtnOKClick() override;
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QList<QCheckBox*> options() const;
    QList<QCheckBox*> patientOptions() const;
    exchange::ImportOptions opciones() const;
    void contarContenido();
    void rellenarRejilla();
    void avisar(const QString& title, const QString& text);
    void guardarOpciones();
    void setPaused(bool paused);
    exchange::ImportOlder::Progress progreso(const QString& step);
    void importarFicheros();
    void resumen();
#ifdef Q11_DEVELOPER_TOOLS
    bool confirmar(const QString& title, const QString& question);
    // Reads the loaded source again, so its rows' actions match the data file.
    void recargarLineas();
#endif

    ShellContext& m_context;
    std::unique_ptr<exchange::ImportOlder> m_import;
    exchange::OlderFileFolders m_carpetas;
    bool m_paused = false;
};
