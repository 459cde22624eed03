#pragma once
// TDlgImportar, the import of the older generations' data: finds a source
// (automatic search over the candidate paths of the settings, a scan of a
// folder tree, or a file chosen by hand), lists one row per older patient
// with what importing it would do, lets the user choose the kinds of data,
// and imports them. The work is exchange::ImportOlder; the dialog chooses,
// shows, counts and reports. Its "DEBUG" menu (developer builds) runs the
// data-file maintenance.

#include "exchange/ImportOlder.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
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
    // The developer maintenance menu's entries.
    void DebugAction(const QString& entry);

    QString LastBtnAutomaticoClickResult;
    bool HacerBusquedaAutomaticaAlAbrir = false;

    // Seams for tests: the folder picker and the file-open dialog (empty when cancelled).
    std::function<QString(const QString& start)> ElegirCarpeta;
    std::function<QString(const QString& start)> ElegirFichero;
    QString UltimoMensaje;

    exchange::ImportOlder* import() { return m_import.get(); }

    QLabel* LblOrigen = nullptr;
    QLineEdit* EdtOrigen = nullptr;
    QPushButton* BtnAutomatico = nullptr;
    QPushButton* BtnScan = nullptr;
    QPushButton* BtnManual = nullptr;
    QPushButton* BtnDebug = nullptr;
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

    ShellContext& m_context;
    std::unique_ptr<exchange::ImportOlder> m_import;
    bool m_paused = false;
};
