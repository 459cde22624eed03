#pragma once
// The reading of one measurement from a body-composition analyser: the models,
// the checks of the personal data, and the conversations (over a serial port
// found by probing, or over a serial-to-Wi-Fi bridge on TCP) that leave the
// device's result line in `Resultados`. A reading runs on a worker thread; it
// speaks to the window only through TanitaUi and stops when `Saliendo` is set
// (Escape, "Cancelar") or when the device stays silent too long.

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class SerialLink;
class TcpLink;

enum tTipoTanita {
    ttNinguno = 0,
    ttTBF300_410,
    ttBF350,
    ttBC418,
    ttBC420_SC330,
    ttMC190,
    ttSC240,
    ttMC980,
    ttMC780,
    ttIB570,
    ttIB230,
    ttIB370,
    ttDC360_DC430MA,
    ttMC980plataforma,
    ttMC780wifi,
    ttMC580,
    ttMC580wifi,
    ttDC13C,
    ttBM220,
    ttDC240,
};

// The model list's captions, one per model from ttTBF300_410 on (index = value - 1).
const QStringList& TanitaModelCaptions();
bool IsTanitaWifi(tTipoTanita tipo);
bool IsInBodyModel(tTipoTanita tipo);

// The bridge's TCP port.
inline constexpr quint16 kTanitaBridgePort = 8899;
// The simulated reading of the TBF-300/410.
inline constexpr const char* kTanitaVirtualTbf = "1,2,169,78.4,566,44,34.8,43.6,32\r\n";

enum class PaneColour { Black, Grey, Green, Orange, Red };

// What a reading asks of its window. Called from the reading's thread: an
// implementation forwards to its own thread (queued, or blocking where an
// answer is needed).
class TanitaUi
{
public:
    virtual ~TanitaUi() = default;
    // Appends text in a colour to the traffic pane.
    virtual void pane(const QString& text, PaneColour colour) = 0;
    // Replaces the pane's last line when it starts with label, else appends it.
    virtual void status(const QString& label, const QString& text) = 0;
    virtual void message(const QString& title, const QString& text) = 0;
    // The choice dialog: the 1-based button chosen, 0 when cancelled.
    virtual int choice(const QString& title, const QString& text, const QString& buttons) = 0;
    // The translation of a message (key and Spanish default).
    virtual QString tra(const QString& key, const QString& def) { Q_UNUSED(key); return def; }
};

struct TanitaRequest
{
    tTipoTanita tipo = ttNinguno;
    // The ports of the list (without "AutoScan") and the one chosen.
    QStringList ports;
    QString selectedPort = QStringLiteral("AutoScan");
    int edad = 0;
    double altura = 0;
    double ropa = 0;
    bool hombre = true;
    bool atletico = false;
    bool apagarDisplayShown = false;
    bool apagarDisplay = false;
    bool imprimirTicketShown = false;
    bool imprimirTicket = false;
    QString host;
    quint16 tcpPort = kTanitaBridgePort;
    int tcpConnectTimeoutMs = 50;
    int tcpReadTimeoutMs = 250;
    // Folder of "Serial.LOG" and "TanitaErrors.LOG" (with a trailing separator).
    QString dirDataLocal;
    bool serialLog = false;
    bool mostrarSerie = false;
    // Developer builds only: a TBF-300/410 that sends nothing gets the simulated line.
    bool tanitaVirtual = false;
    // A device that sends nothing for this long while a reading waits for it
    // ends the reading.
    int silenceTimeoutMs = 120000;
};

// The checks of the personal data before any connection: the message to show,
// or an empty text when the data are valid. The age must be 5 to 150, the
// height 50 to 250 and the clothes weight 0 to 10. The values read are returned.
QString ValidaDatosTanita(const QString& edadText, const QString& alturaText, const QString& ropaText, int& edad,
                          double& altura, double& ropa,
                          const std::function<QString(const QString&, const QString&)>& tra = {});

// "/TcpConnectTimeout" followed by a number of milliseconds in the raw command
// line ("/" read as "|", spaces removed); -1 when absent.
int TcpConnectTimeoutFromCommandLine(const QString& commandLine);

// Whether an address is four dot-separated integers that join back to the
// typed text; otherwise the error text ("Invalid IP: Param4", ...).
QString ValidaIpSerial2Wifi(const QString& address);

// The InBody frame written as stored: bytes below 32 as "$" and their hex
// value, every separator ("$1B", or "$9" for the IB320) then "|".
QString InBodyFrameText(const QByteArray& frame, bool tabSeparated);

class TanitaReader
{
public:
    TanitaReader(const TanitaRequest& request, TanitaUi& ui);
    ~TanitaReader();

    // The fixed waits of the conversation (ms); by default they sleep and end
    // early when Saliendo is set. Tests put shorter ones in.
    std::function<void(int ms)> waitMs;
    // The bridge identifier (900000000 to 999999998).
    std::function<quint32()> randomId;

    std::atomic<bool> Saliendo{false};
    QString Resultados;
    // The result is the simulated sample line (developer builds only); the
    // host marks such a record as a sample.
    bool EsMuestra = false;
    // The model text the device gave (probing).
    QString ModeloEncontrado;
    // Probe state per port name, kept between readings of the same dialog.
    QMap<QString, int> EstadoPuertos;

    // Runs the conversation of the model; Resultados holds the line, empty
    // without result.
    void LeerEquipo();

    // Looks for a bridge in network ("192.168.1."): hosts 0 to 254 twice over,
    // host 0 standing for `typed` (skipped when empty). A host that answers
    // "S?" with "S" and a digit is the bridge. `progress` shows a text (addLine:
    // as a new line) and gives false to stop the search. The host found, or empty.
    QString BuscarSerial2Wifi(const QString& network, const QString& typed,
                              const std::function<bool(const QString& text, bool addLine)>& progress);

    // The bridge's reply handling, also used by the discovery.
    QString EnviarRecibirTcp(TcpLink& tcp, const QString& command, int waitMs);

private:
    void wait(int ms);
    bool silent() const;
    bool stopped();
    void heard();
    QString tra(const QString& key, const QString& def) { return m_ui.tra(key, def); }
    void log(const QString& file, const QString& text);
    void trafficLine(const QString& text);

    void EnviarSerie(const QString& command, const QByteArray& lineEnd = "\r\n");
    void EnviarBytes(const QByteArray& bytes);
    void RecibirLinea(int timeoutMs, int waitMs);
    // Appends bytes heard to Buffer, with the log and pane lines.
    void anyadir(const QByteArray& data);
    void RecibirPaqueteAnyadir(int timeoutMs);
    void RecibirTramaInBody(int timeoutMs);
    void RecibirPaquetePuerto(int timeoutMs, SerialLink& port, const QString& portName);
    void ErrorReply(const QString& reply);

    void leerBridge();
    bool probar();
    void configurarSegunModelo(SerialLink& port);
    void medirEscucha(const QStringList& listening);
    void medirBF350();
    void medirInBody();
    void medirClaveValor();
    void medirPlataforma();

    TanitaRequest m_req;
    TanitaUi& m_ui;
    std::unique_ptr<SerialLink> m_ser;
    std::unique_ptr<TcpLink> m_tcp;
    QByteArray Buffer;
    QString sPuerto;
    QElapsedTimer m_lastHeard;
    bool m_silenceReported = false;
};
