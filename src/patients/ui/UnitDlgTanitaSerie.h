#pragma once
// TDlgTanitaSerie: the modal dialog through which the body-composition panel
// reads one measurement from an analyser, on a serial port or through a
// serial-to-Wi-Fi bridge. The host sets DirDataLocal and Link2AppIni, chooses
// the model (CboEquipos index = TipoTanita - 1, then CboEquiposChange), fills
// the patient's data and runs it modally; on acceptance it reads Resultados.
// The conversation runs on a worker thread (patients/TanitaReader.h); the
// dialog shows its progress and sets its stop flag (Escape, "Cancelar").

#include "patients/TanitaReader.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QMap>
#include <QPointer>

#include <functional>
#include <memory>

namespace ini {
class IniFile;
}
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class QThread;

class TDlgTanitaSerie : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgTanitaSerie(QWidget* parent = nullptr);
    ~TDlgTanitaSerie() override;

    tTipoTanita TipoTanita = ttNinguno;
    // The raw result line of the last reading; empty when there is none.
    QString Resultados;
    // The last result is the simulated sample line (developer builds only).
    bool EsMuestra = false;
    // Folder of "Serial.LOG" and "TanitaErrors.LOG", with a trailing separator.
    QString DirDataLocal;
    ini::IniFile* Link2AppIni = nullptr;
    bool SerialLog = false;
    bool MostrarSerie = false;
    // The port list is not rebuilt and the reading starts by itself.
    bool ModoComando = false;
    // Port to preselect.
    QString sCom;
    // Set when the last reading ended without result (and during a stop).
    bool Saliendo = false;

    // The bridge's TCP port (tests use their own).
    quint16 BridgePort = kTanitaBridgePort;
    // The system's ports that open; tests give their pseudo-terminals.
    std::function<QStringList()> ListarPuertos;
    // Adjusts each reader before it runs (tests shorten its waits).
    std::function<void(TanitaReader&)> PrepararLector;
    int SilencioMs = 120000;

    QWidget* PnlDatos = nullptr;
    QWidget* PnlComunicacion = nullptr;
    QComboBox* CboPuertos = nullptr;
    QComboBox* CboEquipos = nullptr;
    QComboBox* CboSexo = nullptr;
    QComboBox* CboEstadoFisico = nullptr;
    QLineEdit* txtEdad = nullptr;
    QLineEdit* txtAltura = nullptr;
    QLineEdit* txtPesoDeLaRopa = nullptr;
    QLineEdit* TxtPorcentajeGrasaObjetivo = nullptr;
    QLineEdit* TxtHostSerialWifi = nullptr;
    QCheckBox* CbxApagarDisplay = nullptr;
    QCheckBox* CbxImprimirTicket = nullptr;
    QPushButton* BtnScanHostSerialWifi = nullptr;
    QTextEdit* Rtf = nullptr;
    QLabel* LblPuertos = nullptr;
    QLabel* LblHostSerialWifi = nullptr;

    // Shows the dialog modally; raises "Link2AppIni not assigned" without an INI object.
    int Ejecutar();
    void CboEquiposChange();
    bool Leyendo() const;
    void EscribirEnRtf(const QString& text, PaneColour colour);
    void MostrarEstado(const QString& label, const QString& text);
    void BtnScanHostSerialWifiClick();

public slots:
    void BtnCancelarClick() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;

private:
    void FormShow();
    void FormClose();
    void LeerEquipo();
    void lecturaTerminada();
    void ponerBoton(const QString& caption);
    TanitaRequest peticion() const;
    void mensaje(const QString& title, const QString& text);

    QMap<QString, int> m_estadoPuertos;
    std::unique_ptr<TanitaUi> m_ui;
    std::unique_ptr<TanitaReader> m_reader;
    QThread* m_worker = nullptr;
    bool m_cerrarAlTerminar = false;
    QList<QLabel*> m_labels;
    QLabel* m_lblEstadoFisico = nullptr;
    QLabel* m_lblRopa = nullptr;
    QLabel* m_lblAltura = nullptr;
    QLabel* m_lblGrasa = nullptr;
};
