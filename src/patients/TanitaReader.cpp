#include "patients/TanitaReader.h"

#include "core/DateText.h"
#include "patients/TanitaFields.h"
#include "core/LogFile.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "platform/serial/SerialLink.h"
#include "platform/serial/TcpLink.h"

#include <QDateTime>
#include <QTime>
#include <QRandomGenerator>
#include <QThread>

namespace {

constexpr char STX = 2;
constexpr char ETX = 3;
constexpr char ESC = 27;

QString latin(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

// Replaces each "%s" of a message by the next argument.
QString fmt(QString text, const QStringList& args)
{
    for (const QString& a : args) {
        const qsizetype p = text.indexOf(QStringLiteral("%s"));
        if (p < 0)
            break;
        text.replace(p, 2, a);
    }
    return text;
}

QString num(double value, const char* picture)
{
    // Decimal numbers sent to a device always carry a decimal point.
    return FormatFloat(QString::fromLatin1(picture), value).replace(u',', u'.');
}

QString commaField(const QString& text, int n)
{
    const QStringList fields = text.split(u',');
    return n < fields.size() ? fields.at(n) : QString();
}

const QString kAutoScan = QStringLiteral("AutoScan");

} // namespace

const QStringList& TanitaModelCaptions()
{
    static const QStringList captions = {
        QStringLiteral("Tanita TBF-300/410"),     QStringLiteral("Tanita BF-350"),
        QStringLiteral("Tanita BC-418"),          QStringLiteral("Tanita BC-420/SC-330"),
        QStringLiteral("Tanita MC-180/190"),      QStringLiteral("Tanita SC-240MA"),
        QStringLiteral("Tanita MC-980MA"),        QStringLiteral("Tanita MC-780MA"),
        QStringLiteral("IB570"),                  QStringLiteral("IB320"),
        QStringLiteral("IB370"),                  QStringLiteral("Tanita DC-360/DC-430MA"),
        QStringLiteral("Tanita MC-980 PLATAFORMA"), QStringLiteral("Tanita MC-780MA WIFI"),
        QStringLiteral("Tanita MC-580"),          QStringLiteral("Tanita MC-580 WIFI"),
        QStringLiteral("Tanita DC-13C"),          QStringLiteral("Tanita BM-220"),
        QStringLiteral("Tanita DC-240MA")};
    return captions;
}

bool IsTanitaWifi(tTipoTanita tipo)
{
    return tipo == ttMC780wifi || tipo == ttMC580wifi;
}

bool IsInBodyModel(tTipoTanita tipo)
{
    return tipo == ttIB570 || tipo == ttIB230 || tipo == ttIB370;
}

QString ValidaDatosTanita(const QString& edadText, const QString& alturaText, const QString& ropaText, int& edad,
                          double& altura, double& ropa,
                          const std::function<QString(const QString&, const QString&)>& tra)
{
    auto t = [&](const QString& s) { return tra ? tra(s, s) : s; };
    bool ok = false;
    edad = edadText.trimmed().toInt(&ok);
    if (!ok)
        edad = -1;
    altura = StrToFloatAny(alturaText.trimmed(), -1);
    ropa = StrToFloatAny(ropaText.trimmed(), -1);
    const QString quoted = QStringLiteral(" \"%1\"");
    if (edad < 5 || edad > 150)
        return t(QStringLiteral("La edad no parece válida")) + quoted.arg(edadText);
    if (altura < 50 || altura > 250)
        return t(QStringLiteral("La Altura no parece válida")) + quoted.arg(alturaText);
    if (ropa < 0 || ropa > 10)
        return t(QStringLiteral("El Peso de la Ropa no parece válido")) + quoted.arg(ropaText);
    return {};
}

int TcpConnectTimeoutFromCommandLine(const QString& commandLine)
{
    QString line = commandLine;
    line.replace(u'/', u'|').remove(u' ');
    const QString key = QStringLiteral("|TcpConnectTimeout");
    const qsizetype p = line.indexOf(key, 0, Qt::CaseInsensitive);
    if (p < 0)
        return -1;
    const qsizetype start = p + key.size();
    qsizetype end = line.indexOf(u'|', start);
    if (end < 0)
        end = line.size();
    bool ok = false;
    const int value = line.mid(start, end - start).toInt(&ok);
    return ok ? value : -1;
}

QString ValidaIpSerial2Wifi(const QString& address)
{
    const QString typed = address.trimmed();
    if (typed.isEmpty())
        return {};
    const QStringList fields = typed.split(u'.');
    QStringList rebuilt;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = i < fields.size() ? fields.at(i).toInt(&ok) : 0;
        if (!ok)
            return QStringLiteral("Invalid IP: Param%1").arg(i + 1);
        rebuilt << QString::number(v);
    }
    if (rebuilt.join(u'.') != typed)
        return QStringLiteral("Invalid IP: \"%1\", required format 123.456.789.123").arg(typed);
    return {};
}

QString InBodyFrameText(const QByteArray& frame, bool tabSeparated)
{
    return ControlCharsToHex(frame).replace(tabSeparated ? QStringLiteral("$9") : QStringLiteral("$1B"),
                                            QStringLiteral("|"));
}

// --- the reader -----------------------------------------------------------------

TanitaReader::TanitaReader(const TanitaRequest& request, TanitaUi& ui)
    : m_req(request)
    , m_ui(ui)
    , m_ser(std::make_unique<SerialLink>())
    , m_tcp(std::make_unique<TcpLink>())
{
    waitMs = [this](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !Saliendo)
            QThread::msleep(std::min<qint64>(10, ms - t.elapsed()));
    };
    randomId = [] { return QRandomGenerator::global()->bounded(900000000u, 999999999u); };
}

TanitaReader::~TanitaReader() = default;

void TanitaReader::wait(int ms)
{
    if (waitMs)
        waitMs(ms);
}

void TanitaReader::heard()
{
    m_lastHeard.restart();
}

bool TanitaReader::silent() const
{
    return m_lastHeard.isValid() && m_lastHeard.elapsed() > m_req.silenceTimeoutMs;
}

// Whether a waiting loop must end: a stop request, or a silent device (told once).
bool TanitaReader::stopped()
{
    if (Saliendo)
        return true;
    if (!silent())
        return false;
    Saliendo = true;
    if (!m_silenceReported) {
        m_silenceReported = true;
        m_ui.message(QStringLiteral("Error"), tra(QStringLiteral("TanitaSilencio"), QStringLiteral("El equipo dejó de responder.")));
    }
    return true;
}

void TanitaReader::log(const QString& file, const QString& text)
{
    try {
        AppendToLog(text, m_req.dirDataLocal + file);
    } catch (...) {
        // A log that cannot be written does not stop a reading.
    }
}

void TanitaReader::trafficLine(const QString& text)
{
    if (m_req.mostrarSerie)
        m_ui.pane(QStringLiteral("\r\n") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + u' ' + text,
                  PaneColour::Black);
}

void TanitaReader::EnviarSerie(const QString& command, const QByteArray& lineEnd)
{
    if (m_req.serialLog && !command.isEmpty())
        log(QStringLiteral("Serial.LOG"), QStringLiteral("Put >> ") + command);
    Buffer.clear();
    trafficLine(sPuerto + QStringLiteral(" >> ") + ControlCharsToHex(command.toLatin1()));
    m_ser->purge();
    m_ser->send(command.toLatin1() + lineEnd);
    wait(150);
}

void TanitaReader::EnviarBytes(const QByteArray& bytes)
{
    EnviarSerie(latin(bytes), QByteArray());
}

void TanitaReader::RecibirLinea(int timeoutMs, int w)
{
    wait(w);
    Buffer = m_ser->readLine(timeoutMs);
    if (Buffer.isEmpty())
        return;
    heard();
    const QString line = latin(Buffer);
    if (m_req.serialLog)
        log(QStringLiteral("Serial.LOG"), QStringLiteral("Get << ") + line);
    trafficLine(sPuerto + QStringLiteral(" <<") + line);
    const tTipoTanita t = m_req.tipo;
    if (t == ttBC420_SC330 || t == ttMC190 || t == ttSC240 || t == ttMC980 || t == ttDC240) {
        const QString label = tra(QStringLiteral("Estado"), QStringLiteral("Estado")) + QStringLiteral(": ");
        if (line == u"z0")
            m_ui.status(label, tra(QStringLiteral("Ajustando a Cero"), QStringLiteral("Ajustando a Cero")));
        else if (line.startsWith(u"Wn") || line.startsWith(u"Wq"))
            m_ui.status(label, tra(QStringLiteral("Estabilizando Peso"), QStringLiteral("Estabilizando Peso"))
                                   + QStringLiteral(" = ") + line.mid(3));
        else if (QStringLiteral("I75I74I73I72I71I70").contains(line))
            m_ui.status(label, tra(QStringLiteral("Calculando Impedancia"), QStringLiteral("Calculando Impedancia"))
                                   + QStringLiteral(" = ") + line.mid(2));
    }
}

void TanitaReader::anyadir(const QByteArray& data)
{
    if (data.isEmpty())
        return;
    heard();
    Buffer += data;
    if (m_req.serialLog)
        log(QStringLiteral("Serial.LOG"), QStringLiteral("GetAppend << ") + latin(data));
    trafficLine(sPuerto + QStringLiteral(" <<") + ControlCharsToHex(data));
}

void TanitaReader::RecibirPaqueteAnyadir(int timeoutMs)
{
    anyadir(m_ser->readFor(timeoutMs));
}

void TanitaReader::RecibirTramaInBody(int timeoutMs)
{
    anyadir(m_ser->readUntil(ETX, timeoutMs));
}

void TanitaReader::RecibirPaquetePuerto(int timeoutMs, SerialLink& port, const QString& portName)
{
    const QByteArray data = port.readFor(timeoutMs);
    if (data.isEmpty())
        return;
    heard();
    Buffer += data;
    log(QStringLiteral("Serial.LOG"), QStringLiteral("Get << ") + latin(data));
    trafficLine(portName + QStringLiteral(" << ") + ControlCharsToHex(data) + QStringLiteral(" = ")
                + AnsiToHex(latin(data)));
}

// A device error reply: logged, told with its code, no result.
void TanitaReader::ErrorReply(const QString& reply)
{
    log(QStringLiteral("TanitaErrors.LOG"), reply.trimmed());
    Saliendo = true;
    m_ui.message(QStringLiteral("Error"),
                 fmt(tra(QStringLiteral("164"),
                         QStringLiteral("ERROR. Se ha producido un error con el código %s.\r\n\r\nConsulte la "
                                        "\"AYUDA\" para solucionar este problema.")),
                     {reply.left(3)}));
    Buffer.clear();
    Resultados.clear();
}

QString TanitaReader::EnviarRecibirTcp(TcpLink& tcp, const QString& command, int w)
{
    QElapsedTimer elapsed;
    elapsed.start();
    Buffer.clear();
    if (!command.isEmpty()) {
        trafficLine(QStringLiteral(">> ") + command);
        tcp.writeLine(command.toLatin1());
    }
    wait(w);
    QString reply;
    char byte = 0;
    while (tcp.readByte(byte) && byte != 0) {
        if (byte == '\r')
            reply += QStringLiteral("[13]");
        else if (byte == '\n')
            reply += QStringLiteral("[10]");
        else
            reply += QChar::fromLatin1(byte);
    }
    if (!reply.isEmpty()) {
        heard();
        trafficLine(QStringLiteral("<< ") + reply + QStringLiteral("  ") + QString::number(elapsed.elapsed())
                    + QStringLiteral("ms"));
    }
    if (reply.endsWith(QStringLiteral("[13][10]")))
        reply.chop(8);
    Buffer = reply.toLatin1();
    return reply;
}

void TanitaReader::LeerEquipo()
{
    Resultados.clear();
    Saliendo = false;
    EsMuestra = false;
    m_silenceReported = false;
    m_lastHeard.invalidate();
    if (m_req.tipo == ttBM220 || m_req.tipo == ttNinguno) {
        // No conversation.
    } else if (IsTanitaWifi(m_req.tipo)) {
        leerBridge();
    } else {
        const bool listening = m_req.tipo == ttTBF300_410 || m_req.tipo == ttIB230;
        const bool found = probar();
        if (found || listening) {
            m_lastHeard.start();
            if (listening) {
                QStringList ports;
                for (auto it = EstadoPuertos.cbegin(); it != EstadoPuertos.cend(); ++it)
                    if (it.value() == 1 || (m_req.tipo == ttTBF300_410 && it.value() == 3))
                        ports << it.key();
                if (!ports.isEmpty())
                    medirEscucha(ports);
            } else if (m_req.tipo == ttBF350 || m_req.tipo == ttBC418) {
                medirBF350();
            } else if (m_req.tipo == ttIB570 || m_req.tipo == ttIB370) {
                medirInBody();
            } else if (m_req.tipo == ttMC980plataforma) {
                medirPlataforma();
            } else {
                medirClaveValor();
            }
        }
    }
    m_tcp->disconnect();
    m_ser->close();
    if (m_req.tipo == ttMC580 && !Resultados.isEmpty() && !Resultados.contains(QStringLiteral("MC-580"))) {
        m_ui.message(QStringLiteral("Error"), QStringLiteral("ERROR. Is not a Tanita MC580"));
        Resultados.clear();
    }
    Saliendo = Resultados.isEmpty();
}

// --- the bridge ----------------------------------------------------------------

void TanitaReader::leerBridge()
{
    const QString ip = m_req.host.trimmed();
    const QString q = QStringLiteral("\"");
    if (!ValidaIpSerial2Wifi(ip).isEmpty() || ip.isEmpty()) {
        m_ui.message(QStringLiteral("Error"), QStringLiteral("Invalid Ip \"") + ip + q);
        return;
    }
    const QString id = QStringLiteral("%1").arg(randomId(), 16, 10, QChar(u'0'));
    TcpLink& tcp = *m_tcp;
    tcp.disconnect();
    tcp.host = ip;
    tcp.port = m_req.tcpPort;
    tcp.readTimeoutMs = m_req.tcpReadTimeoutMs;
    tcp.connectTimeoutMs = m_req.tcpConnectTimeoutMs;
    m_ui.pane(QStringLiteral("\r\nConnecting... "), PaneColour::Black);
    if (!tcp.connectToHost()) {
        m_ui.message(QStringLiteral("Error"), QStringLiteral("No Connected at Ip \"") + ip + q);
        return;
    }
    QString reply = EnviarRecibirTcp(tcp, QStringLiteral("S?"), 100);
    if (reply.isEmpty()) {
        m_ui.message(QStringLiteral("Error"), QStringLiteral("No response was received \"") + ip + q);
        return;
    }
    while (reply != u"S0" && reply != u"S1") {
        const int answer = m_ui.choice(
            tra(QStringLiteral("Atención"), QStringLiteral("Atención")) + u' ' + reply,
            tra(QStringLiteral("406"), QStringLiteral("El equipo Tanita parece que ya está en uso por otro usuario o "
                                                      "quedó una medición sin terminar. ¿Que desea hacer?")),
            tra(QStringLiteral("407"),
                QStringLiteral("Reiniciar Equipo=Se reinia el equipo Tanita, se interrumpe el proceso en marcha.|"
                               "Cancela=Se cancela la comunicación y volvemos a intentarlo en otro momento.")));
        if (answer != 1 || Saliendo)
            return;
        EnviarRecibirTcp(tcp, QStringLiteral("Q"), 300);
        EnviarRecibirTcp(tcp, QStringLiteral("q"), 100);
        reply = EnviarRecibirTcp(tcp, QStringLiteral("S?"), 100);
    }
    if (m_req.tipo == ttMC780wifi) {
        reply = EnviarRecibirTcp(tcp, QStringLiteral("s?"), 100);
        if (!reply.contains(QStringLiteral("780"), Qt::CaseInsensitive)) {
            m_ui.message(QStringLiteral("Error"), QStringLiteral("No Found Tanita 780 in S2W at Ip \"") + ip + q);
            return;
        }
    } else {
        reply = EnviarRecibirTcp(tcp, QStringLiteral("U?"), 100);
        if (reply == u"U1") {
            m_ui.message(QStringLiteral("Error"), QStringLiteral("Tanita in \"lb\" mode."));
            return;
        }
        if (reply != u"U0") {
            m_ui.message(QStringLiteral("Error"), QStringLiteral("Not Found Tanita 580 in S2W at Ip \"") + ip + q);
            return;
        }
    }
    EnviarRecibirTcp(tcp, QStringLiteral("M1"), 100);
    m_ui.pane(QStringLiteral("\r\nPC Mode ON"), PaneColour::Grey);
    m_ui.pane(QStringLiteral("\r\nSending data... "), PaneColour::Black);
    EnviarRecibirTcp(tcp, QStringLiteral("D0") + num(m_req.ropa, "00.0"), 100);
    EnviarRecibirTcp(tcp, QStringLiteral("D1") + (m_req.hombre ? u'1' : u'2'), 100);
    EnviarRecibirTcp(tcp, QStringLiteral("D2") + (m_req.atletico ? u'2' : u'0'), 100);
    EnviarRecibirTcp(tcp, QStringLiteral("D3") + num(m_req.altura, "000.0"), 100);
    EnviarRecibirTcp(tcp, QStringLiteral("D4") + num(m_req.edad, "00"), 100);
    EnviarRecibirTcp(tcp, QStringLiteral("D5") + id, 100);
    EnviarRecibirTcp(tcp, QStringLiteral("D?"), 300);
    m_ui.pane(QStringLiteral("\r\n") + tra(QStringLiteral("Siga las instrucciones de la pantalla del equipo TANITA"),
                                           QStringLiteral("Siga las instrucciones de la pantalla del equipo TANITA")),
              PaneColour::Red);
    EnviarRecibirTcp(tcp, QStringLiteral("G"), 100);
    m_lastHeard.start();
    for (;;) {
        reply = EnviarRecibirTcp(tcp, QString(), 100);
        wait(10);
        if (reply.startsWith(u'E')) {
            ErrorReply(reply);
            break;
        }
        if (reply.contains(QStringLiteral("F0,Wk,")))
            break;
        if (reply.size() > 200 && reply.contains(QStringLiteral(",CS,"))) {
            Resultados = reply;
            break;
        }
        if (stopped())
            break;
    }
    EnviarRecibirTcp(tcp, QStringLiteral("M0"), 100);
    m_ui.pane(QStringLiteral("\r\nPC Mode OFF"), PaneColour::Grey);
    EnviarRecibirTcp(tcp, QStringLiteral("q"), 100);
    EnviarRecibirTcp(tcp, QStringLiteral("Q"), 100);
    m_ui.pane(QStringLiteral("\r\nFinish... "), PaneColour::Green);
    tcp.disconnect();
    if (!Resultados.isEmpty()) {
        const QString got = GetTanitaFieldFromSerialString(QStringLiteral("ID"), Resultados);
        if (got != id) {
            Saliendo = true;
            m_ui.message(QStringLiteral("Error"), QStringLiteral("ID ERROR. Repeat the operation ") + got
                                                      + QStringLiteral("<>") + id);
            Buffer.clear();
            Resultados.clear();
        }
    }
}

QString TanitaReader::BuscarSerial2Wifi(const QString& network, const QString& typed,
                                        const std::function<bool(const QString&, bool)>& progress)
{
    TcpLink& tcp = *m_tcp;
    tcp.disconnect();
    tcp.port = m_req.tcpPort;
    tcp.readTimeoutMs = m_req.tcpReadTimeoutMs;
    tcp.connectTimeoutMs = m_req.tcpConnectTimeoutMs;
    QString found;
    for (int attempt = 0; attempt < 510 && found.isEmpty(); ++attempt) {
        const int n = attempt % 255;
        const QString host = n == 0 ? typed.trimmed() : network + QString::number(n);
        if (host.isEmpty())
            continue;
        tcp.disconnect();
        if (!progress(QStringLiteral("Searching S2W in IP ") + host, false) || Saliendo)
            break;
        tcp.host = host;
        if (!tcp.connectToHost())
            continue;
        progress(QStringLiteral("Send \"s\" at IP ") + host, true);
        const QString reply = EnviarRecibirTcp(tcp, QStringLiteral("S?"), 100);
        wait(100);
        if (tcp.connected() && reply.size() == 2 && reply.at(0) == u'S' && reply.at(1).isDigit())
            found = host;
    }
    tcp.disconnect();
    return found;
}

// --- serial probing ----------------------------------------------------------------

void TanitaReader::configurarSegunModelo(SerialLink& port)
{
    port.purge();
    switch (m_req.tipo) {
    case ttTBF300_410:
        port.configure(2400, 7, SerialLink::EvenParity, 1, SerialLink::NoFlow);
        if (m_req.mostrarSerie)
            m_ui.pane(QStringLiteral("\r\n2400 7E1"), PaneColour::Grey);
        break;
    case ttBC420_SC330:
    case ttSC240:
    case ttDC360_DC430MA:
    case ttDC13C:
    case ttDC240:
        port.configure(9600, 8, SerialLink::NoParity, 1, SerialLink::NoFlow);
        break;
    case ttMC190:
    case ttIB230:
        port.configure(19200, 8, SerialLink::NoParity, 1, SerialLink::NoFlow);
        break;
    case ttBM220:
        port.configure(38400, 8, SerialLink::NoParity, 1, SerialLink::NoFlow);
        break;
    default:
        break;
    }
}

namespace {
const char* estadoTexto(int estado)
{
    switch (estado) {
    case 1: return "AVAILABLE";
    case 2: return "AVAILABLE >> REMOTE TANITA!!";
    case 3: return "AVAILABLE >> LOOP TEST OK!!";
    case 4: return "NO AVAILABLE (TIME OUT)";
    default: return "NO AVAILABLE";
    }
}
} // namespace

bool TanitaReader::probar()
{
    const tTipoTanita t = m_req.tipo;
    QStringList ports;
    const bool autoScan = m_req.selectedPort == kAutoScan;
    if (autoScan) {
        ports = m_req.ports;
        m_ui.pane(tra(QStringLiteral("Se inicia proceso de AutoScan..."), QStringLiteral("Se inicia proceso de AutoScan..."))
                      + QStringLiteral("\r\n"),
                  PaneColour::Orange);
    } else {
        ports << m_req.selectedPort;
    }
    bool found = false;
    for (const QString& port : ports) {
        if (Saliendo)
            break;
        sPuerto = port;
        m_ui.pane(tra(QStringLiteral("Probando Puerto"), QStringLiteral("Probando Puerto")) + u' ' + port
                      + QStringLiteral("... "),
                  PaneColour::Grey);
        m_ser->close();
        const bool opened = m_ser->open(port);
        m_ser->purge();
        int baud = 9600, bits = 8;
        SerialLink::Parity parity = SerialLink::NoParity;
        if (t == ttTBF300_410) {
            baud = 2400;
            bits = 7;
            parity = SerialLink::EvenParity;
        } else if (t == ttBF350 || t == ttBC418) {
            baud = 4800;
        } else if (t == ttMC190 || t == ttMC980 || t == ttIB570 || t == ttIB370 || t == ttIB230) {
            baud = 19200;
        }
        if (opened)
            m_ser->configure(baud, bits, parity, 1, SerialLink::NoFlow);
        const QString sent = QStringLiteral("\r\n") + tra(QStringLiteral("Enviando Test..."), QStringLiteral("Enviando Test...")) + u' ';
        if (t == ttTBF300_410 || t == ttIB230) {
            int estado = 0;
            if (opened) {
                estado = 1;
                if (t == ttTBF300_410) {
                    EnviarSerie(QStringLiteral("D0001.0"));
                    RecibirLinea(100, 100);
                    const QString reply = latin(Buffer);
                    if (reply.startsWith(QStringLiteral("D0001.0")))
                        estado = 3;
                    else if (reply.startsWith(QStringLiteral("D0"))) {
                        estado = 2;
                        found = true;
                    }
                }
            }
            EstadoPuertos[port] = estado;
            if (estado != 0)
                m_ui.pane(QStringLiteral("Serial Port ") + port + QStringLiteral(": ") + QString::fromLatin1(estadoTexto(estado))
                              + QStringLiteral("\r\n"),
                          PaneColour::Green);
            m_ser->close();
            continue;
        }
        if (!opened) {
            m_ui.pane(QStringLiteral("\r\n"), PaneColour::Grey);
            continue;
        }
        if (t == ttBF350 || t == ttBC418) {
            m_ui.pane(sent, PaneColour::Grey);
            EnviarSerie(QStringLiteral("D0001.0"));
            RecibirLinea(100, 100);
            if (latin(Buffer) == u"D0") {
                m_ui.pane(QStringLiteral("\r\n\r\n") + tra(QStringLiteral("Se encontró un TANITA en MODO REMOTO en el Puerto"),
                                                          QStringLiteral("Se encontró un TANITA en MODO REMOTO en el Puerto"))
                              + u' ' + port,
                          PaneColour::Green);
                found = true;
            }
        } else if (t == ttIB570 || t == ttIB370) {
            m_ui.pane(sent, PaneColour::Grey);
            EnviarBytes(QByteArray() + STX + 'c' + ETX);
            wait(300);
            RecibirTramaInBody(1300);
            if (Buffer == QByteArray() + STX + "c0" + ESC + ETX) {
                m_ui.pane(QStringLiteral("\r\n\r\n") + tra(QStringLiteral("Se encontró un equipo InBody en el Puerto"),
                                                          QStringLiteral("Se encontró un equipo InBody en el Puerto"))
                              + u' ' + port,
                          PaneColour::Green);
                found = true;
            }
        } else if (t == ttMC980plataforma) {
            m_ser->configure(9600, 8, SerialLink::NoParity, 1, SerialLink::SoftwareFlow);
            EnviarSerie(QStringLiteral("Q"));
            m_ser->close();
            m_ser->open(port);
            m_ser->configure(9600, 8, SerialLink::NoParity, 1, SerialLink::SoftwareFlow);
            RecibirLinea(2000, 100);
            if (latin(Buffer).contains(QStringLiteral("TANITA"))) {
                ModeloEncontrado = QStringLiteral("980PLATAFORMA");
                found = true;
            }
        } else {
            const bool threeSpeeds = t == ttMC190 || t == ttMC980;
            if (threeSpeeds && m_ser->cts() == 0) {
                // No device holds the line: next port. A port that cannot tell is tried.
                m_ui.pane(QStringLiteral("\r\n"), PaneColour::Grey);
                m_ser->close();
                continue;
            }
            const int speeds[] = {19200, 9600, 4800};
            const int tries = threeSpeeds ? 3 : 1;
            for (int i = 0; i < tries && !found && !Saliendo; ++i) {
                const int speed = threeSpeeds ? speeds[i] : 9600;
                if (i > 0)
                    m_ser->configure(speed, 8, SerialLink::NoParity, 1, SerialLink::HardwareFlow);
                m_ser->purge();
                m_ui.pane(QStringLiteral("\r\n") + tra(QStringLiteral("Enviando Test a"), QStringLiteral("Enviando Test a"))
                              + u' ' + QString::number(speed) + QStringLiteral("... "),
                          PaneColour::Grey);
                EnviarSerie(QStringLiteral("q"));
                wait(100);
                EnviarSerie(QStringLiteral("M0"));
                wait(100);
                if (t == ttDC360_DC430MA || t == ttMC580 || t == ttDC13C)
                    wait(2300);
                m_ser->purge();
                if (t == ttMC580) {
                    EnviarSerie(QStringLiteral("S?"));
                    wait(100);
                    EnviarSerie(QStringLiteral("U?"));
                    wait(100);
                } else {
                    EnviarSerie(QStringLiteral("s?"));
                    wait(100);
                }
                RecibirLinea(1000, 100);
                if ((t == ttMC190 || t == ttMC980 || t == ttMC780) && !Buffer.isEmpty())
                    RecibirPaqueteAnyadir(100);
                const QString reply = latin(Buffer);
                const QString third = commaField(reply, 2);
                bool ok = false;
                switch (t) {
                case ttSC240: ok = third == u"\"SC-240\""; break;
                case ttDC240: ok = third == u"\"DC-240\""; break;
                case ttBC420_SC330:
                    ok = third == u"\"SC-330\"" || third == u"\"BC-420\"" || third == u"\"SC-331\"";
                    break;
                case ttDC360_DC430MA: ok = reply.contains(u"DC-430") || reply.contains(u"DC-360"); break;
                case ttDC13C: ok = reply.contains(u"DC-13C"); break;
                case ttMC190: ok = reply.contains(u"MC-190") || reply.contains(u"MC-180"); break;
                case ttMC980: ok = reply.contains(u"MC-980"); break;
                case ttMC780: ok = reply.contains(u"MC-780"); break;
                case ttMC580: ok = reply.contains(u"U0"); break;
                default: break;
                }
                if (ok) {
                    if (t == ttMC580) {
                        ModeloEncontrado = QStringLiteral("MC-580");
                    } else if (t == ttMC190 || t == ttMC980 || t == ttMC780) {
                        qsizetype p = reply.indexOf(u',');
                        p = p < 0 ? -1 : reply.indexOf(u',', p + 1);
                        QString rest = p < 0 ? QString() : reply.mid(p + 1);
                        const qsizetype close = rest.indexOf(u')');
                        if (close >= 0)
                            rest = rest.left(close);
                        ModeloEncontrado = u'"' + rest + u'"';
                    } else {
                        ModeloEncontrado = third;
                    }
                    found = true;
                }
            }
            if (!found)
                m_ui.pane(QStringLiteral("\r\n"), PaneColour::Grey);
        }
        if (found) {
            if (t == ttMC980plataforma || !(t == ttBF350 || t == ttBC418 || t == ttIB570 || t == ttIB370))
                m_ui.pane(QStringLiteral("\r\n\r\n")
                              + fmt(tra(QStringLiteral("159"), QStringLiteral("Se encontro un TANITA %s en el Puerto %s")),
                                    {ModeloEncontrado, port}),
                          PaneColour::Green);
            sPuerto = port;
            return true;
        }
        m_ser->close();
    }
    if (t == ttTBF300_410 || t == ttIB230)
        return found;
    if (Saliendo)
        return false;
    QString text = tra(QStringLiteral("160"), QStringLiteral("No se obtuvo respuesta de ningún equipo.")) + QStringLiteral("\r\n");
    if (t == ttBF350 || t == ttBC418)
        text += tra(QStringLiteral("161"), QStringLiteral("Asegúrese que el equipo esta Conectado, Encendido y en MODO REMOTO."));
    else
        text += tra(QStringLiteral("162"), QStringLiteral("Asegúrese que el equipo esta Conectado y Encendido."));
    if (!autoScan)
        text += QStringLiteral("\r\n")
                + tra(QStringLiteral("163"), QStringLiteral("Para intentar localizar el equipo en otro puerto, indique el "
                                                            "número de puerto o use la función \"AutoScan\"."));
    m_ui.message(tra(QStringLiteral("Conexión a equipo..."), QStringLiteral("Conexión a equipo...")), text);
    return false;
}

// --- measurement ---------------------------------------------------------------------

void TanitaReader::medirEscucha(const QStringList& listening)
{
    std::vector<std::unique_ptr<SerialLink>> ports;
    QStringList names;
    for (const QString& name : listening) {
        auto port = std::make_unique<SerialLink>();
        if (!port->open(name))
            continue;
        configurarSegunModelo(*port);
        m_ui.pane(QStringLiteral("Port ") + name + QStringLiteral(" Open & Waiting...") + QStringLiteral("\r\n"),
                  PaneColour::Orange);
        wait(100);
        ports.push_back(std::move(port));
        names << name;
    }
    Buffer.clear();
    while (!stopped()) {
        for (size_t i = 0; i < ports.size(); ++i) {
            wait(50);
            RecibirPaquetePuerto(50, *ports[i], names.at(static_cast<int>(i)));
        }
        if (m_req.tipo == ttTBF300_410) {
            if (Buffer.size() == 5 && Buffer.startsWith('E') && Buffer.endsWith("\r\n")) {
                ErrorReply(latin(Buffer));
                break;
            }
#ifdef Q11_DEVELOPER_TOOLS
            if (m_req.tanitaVirtual && Buffer.isEmpty()) {
                Buffer = kTanitaVirtualTbf;
                EsMuestra = true;
            }
#endif
            if (Buffer.size() > 30 && Buffer.endsWith('\n')) {
                Saliendo = true;
                Resultados = latin(Buffer);
            }
        } else if (Buffer.size() >= 301 && Buffer.startsWith(STX) && Buffer.endsWith(ETX)) {
            Saliendo = true;
            Resultados = InBodyFrameText(Buffer, true);
        }
    }
}

void TanitaReader::medirBF350()
{
    m_ui.pane(QStringLiteral("\r\n") + tra(QStringLiteral("Enviando datos al equipo..."), QStringLiteral("Enviando datos al equipo...")),
              PaneColour::Grey);
    EnviarSerie(QStringLiteral("U0"));
    EnviarSerie(QStringLiteral("R0"));
    EnviarSerie(QStringLiteral("D0") + num(m_req.ropa, "000.0"));
    EnviarSerie(m_req.hombre ? QStringLiteral("D11") : QStringLiteral("D12"));
    EnviarSerie(m_req.atletico ? QStringLiteral("D22") : QStringLiteral("D20"));
    EnviarSerie(QStringLiteral("D3") + num(m_req.altura, "00000"));
    EnviarSerie(QStringLiteral("D4") + num(m_req.edad, "00"));
    EnviarSerie(QStringLiteral("G1"));
    RecibirLinea(200, 100);
    if (latin(Buffer) == u"G1") {
        m_ui.pane(QStringLiteral("\r\n") + tra(QStringLiteral("165"), QStringLiteral("Siga las instrucciones en la pantalla del equipo TANITA.")),
                  PaneColour::Black);
        Buffer.clear();
    }
    while (!stopped()) {
        wait(500);
        RecibirPaqueteAnyadir(500);
        if (Buffer.size() == 5 && Buffer.startsWith('E') && Buffer.endsWith("\r\n")) {
            ErrorReply(latin(Buffer));
            break;
        }
        if (Buffer.size() >= 31 && Buffer.endsWith('\n')) {
            Saliendo = true;
            Resultados = latin(Buffer);
        }
    }
}

void TanitaReader::medirInBody()
{
    auto say = [&](const char* text) {
        m_ui.pane(QStringLiteral("\r\n") + tra(QString::fromUtf8(text), QString::fromUtf8(text)), PaneColour::Grey);
    };
    say("Suba  a la bascula...");
    while (!stopped()) {
        Buffer.clear();
        wait(500);
        RecibirTramaInBody(500);
        if (Buffer.isEmpty()) {
            EnviarBytes(QByteArray() + STX + 'c' + ETX);
            continue;
        }
        if (Buffer == QByteArray() + STX + "c1" + ESC + ETX) {
            say("Peso finalizado...");
            say("Enviando Datos Personales...");
            EnviarBytes(QByteArray() + STX + 'u' + (m_req.hombre ? 'M' : 'F') + ESC + num(m_req.altura, "000").toLatin1()
                        + ".0" + ESC + num(m_req.edad, "00").toLatin1() + ".0" + ESC + ETX);
        } else if (Buffer == QByteArray() + STX + 'u' + ETX) {
            say("Datos Personales Enviados...");
        } else if (Buffer == QByteArray() + STX + "c2" + ESC + ETX) {
            say("Realizando medición...");
        } else if (Buffer == QByteArray() + STX + "c3" + ESC + ETX) {
            say("Medición Concluida...");
            say("Solicitando Resultados...");
            EnviarBytes(QByteArray() + STX + 'd' + ETX);
        } else if (Buffer.startsWith(QByteArray() + STX + 'd')) {
            say("Resultados Recibidos...");
            Saliendo = true;
            Resultados = InBodyFrameText(Buffer, false);
            break;
        }
    }
    if (!Resultados.isEmpty())
        Saliendo = false;
}

void TanitaReader::medirClaveValor()
{
    const tTipoTanita t = m_req.tipo;
    auto readLineUntil = [&](int timeout, int w, const std::function<bool(const QString&)>& done) {
        QString line;
        do {
            RecibirLinea(timeout, w);
            line = latin(Buffer);
            if (line.startsWith(u'E') || done(line))
                break;
        } while (!stopped());
        return line;
    };
    m_ui.pane(QStringLiteral("\r\n") + tra(QStringLiteral("Enviando datos al equipo..."), QStringLiteral("Enviando datos al equipo...")),
              PaneColour::Grey);
    EnviarSerie(QStringLiteral("q"));
    wait(100);
    EnviarSerie(QStringLiteral("S?"));
    wait(100);
    RecibirLinea(100, 100);
    if (latin(Buffer).contains(QStringLiteral("S0"))) {
        EnviarSerie(QStringLiteral("M1"));
        wait(100);
    }
    m_ui.pane(QStringLiteral("\r\nPC Mode.\r\n"), PaneColour::Green);
    if (m_req.apagarDisplayShown) {
        EnviarSerie(m_req.apagarDisplay ? QStringLiteral("FD") : QStringLiteral("FE"));
        wait(100);
        RecibirLinea(1000, 100);
    }
    EnviarSerie(QStringLiteral("D0") + num(m_req.ropa, t == ttMC190 ? "000.00" : "00.0"));
    if (t == ttMC980) {
        RecibirLinea(100, 100);
        EnviarSerie(QStringLiteral("D0") + num(m_req.ropa, "00.0"));
    }
    RecibirLinea(100, 100);
    const QString datos[] = {QStringLiteral("D1") + (m_req.hombre ? u'1' : u'2'),
                             QStringLiteral("D2") + (m_req.atletico ? u'2' : u'0'),
                             QStringLiteral("D3") + num(m_req.altura, "000.0"), QStringLiteral("D4") + num(m_req.edad, "00")};
    for (const QString& d : datos) {
        EnviarSerie(d);
        wait(100);
        RecibirLinea(100, 100);
    }
    if (t == ttMC190 || t == ttMC980 || t == ttMC780 || t == ttDC360_DC430MA || t == ttDC13C) {
        EnviarSerie(QStringLiteral("D?"));
        RecibirLinea(100, 100);
    }
    m_lastHeard.start();
    const QString siga = QStringLiteral("\r\n") + tra(QStringLiteral("165"), QStringLiteral("Siga las instrucciones en la pantalla del equipo TANITA."));
    QString line;
    auto isError = [&] {
        if (latin(Buffer).startsWith(u'E')) {
            ErrorReply(latin(Buffer));
            return true;
        }
        return false;
    };
    if (t == ttMC190 || t == ttMC980 || t == ttMC780 || t == ttMC580) {
        m_ui.pane(siga, PaneColour::Black);
        EnviarSerie(QStringLiteral("G"));
        wait(100);
        line = readLineUntil(1, 1, [&](const QString& l) {
            return l.contains(QStringLiteral("F0,Wk,")) || (t == ttMC780 && l.size() > 200);
        });
    } else if (t == ttDC240 || t == ttDC360_DC430MA || t == ttDC13C) {
        m_ui.pane(siga, PaneColour::Black);
        EnviarSerie(t == ttDC240 ? QStringLiteral("G1") : QStringLiteral("G0"));
        wait(500);
        line = readLineUntil(10, 10, [](const QString& l) { return l.contains(QStringLiteral(",CS,")); });
    } else {
        m_ui.pane(QStringLiteral("\r\n")
                      + tra(QStringLiteral("166"), QStringLiteral("Se inicia la medición del peso, suba a la báscula cuando "
                                                                  "lo indique la pantalla del equipo Tanita."))
                      + QStringLiteral("\r\n\r\n"),
                  PaneColour::Black);
        EnviarSerie(QStringLiteral("F0"));
        wait(100);
        line = readLineUntil(1, 1, [](const QString& l) { return l.contains(QStringLiteral("F0,Wk,")); });
        if (!isError() && !Saliendo) {
            m_ui.pane(QStringLiteral("\r\n\r\n")
                          + tra(QStringLiteral("167"), QStringLiteral("Se inicia la medición de la Impedancia, mantengase en la báscula."))
                          + QStringLiteral("\r\n"),
                      PaneColour::Black);
            EnviarSerie(QStringLiteral("F7"));
            wait(100);
            line = readLineUntil(10, 10, [](const QString& l) { return l.contains(QStringLiteral("F7,ZF")); });
            if (!isError() && !Saliendo) {
                m_ui.pane(QStringLiteral("\r\n\r\n") + tra(QStringLiteral("168"), QStringLiteral("Ya puede bajar de la báscula."))
                              + QStringLiteral("\r\n"),
                          PaneColour::Black);
                EnviarSerie(QStringLiteral("FC"));
                wait(500);
                line = readLineUntil(100, 100, [](const QString& l) { return l.contains(QStringLiteral(",CS,")); });
            }
        }
    }
    if (!Saliendo && !isError())
        Resultados = latin(Buffer);
    if (!Saliendo && m_req.imprimirTicketShown && m_req.imprimirTicket) {
        EnviarSerie(QStringLiteral("P1"));
        wait(500);
        readLineUntil(100, 100, [](const QString& l) { return l.contains(QStringLiteral("P1")); });
    }
    const bool keep = !Resultados.isEmpty();
    wait(300);
    wait(500);
    EnviarSerie(QStringLiteral("q"));
    wait(200);
    EnviarSerie(QStringLiteral("M0"));
    wait(200);
    m_ui.pane(QStringLiteral("\r\nPC Mode End.\r\n"), PaneColour::Green);
    if (keep)
        Saliendo = false;
}

void TanitaReader::medirPlataforma()
{
    m_ui.pane(QStringLiteral("\r\n") + tra(QStringLiteral("Enviando datos al equipo..."), QStringLiteral("Enviando datos al equipo...")),
              PaneColour::Grey);
    EnviarSerie(QStringLiteral("Q"));
    wait(100);
    EnviarSerie(QStringLiteral("S?"));
    wait(100);
    RecibirLinea(100, 100);
    // The platform goes on from its idle state "S0", like the other families.
    if (!latin(Buffer).contains(QStringLiteral("S0"))) {
        m_ui.message(QStringLiteral("Error"), QStringLiteral("Not S0 request"));
        Saliendo = true;
        return;
    }
    m_ui.pane(QStringLiteral("\r\nPC Mode.\r\n"), PaneColour::Green);
    EnviarSerie(QStringLiteral("B"));
    wait(100);
    EnviarSerie(QStringLiteral("D0") + num(m_req.ropa, "00.0"));
    EnviarSerie(QStringLiteral("J0"));
    m_lastHeard.start();
    const QString label = tra(QStringLiteral("Estado"), QStringLiteral("Estado")) + QStringLiteral(": ");
    QString line = latin(Buffer);
    while (!(line.contains(u's') || line == u"0.0s") && !stopped()) {
        m_ui.status(label, tra(QStringLiteral("Ajustando a Cero"), QStringLiteral("Ajustando a Cero")) + QStringLiteral("... ") + line);
        RecibirLinea(100, 100);
        line = latin(Buffer);
    }
    if (Saliendo)
        return;
    wait(100);
    for (int i = 0; i < 3; ++i)
        RecibirLinea(100, 100);
    m_ui.pane(QStringLiteral("\r\n\r\n") + tra(QStringLiteral("Suba ahora a la bascula descalzo."), QStringLiteral("Suba ahora a la bascula descalzo.")),
              PaneColour::Green);
    RecibirLinea(100, 100);
    RecibirLinea(100, 100);
    double peso = 0;
    for (;;) {
        line = latin(Buffer);
        peso = StrToFloatAny(QString(line).remove(u's').trimmed(), 0);
        if (peso > 20 && line.contains(u's'))
            break;
        if (stopped())
            return;
        m_ui.status(label, QStringLiteral("Estabilizando peso... ") + line);
        RecibirLinea(100, 100);
    }
    m_ui.pane(QStringLiteral("\r\n\r\nPeso estabilizado a ") + num(peso, "0.0"), PaneColour::Green);
    EnviarSerie(QStringLiteral("B"));
    wait(100);
    const QString datos[] = {QStringLiteral("D1") + (m_req.hombre ? u'1' : u'2'), QStringLiteral("D4") + num(m_req.edad, "00"),
                             QStringLiteral("D2") + (m_req.atletico ? u'2' : u'0'), QStringLiteral("D3") + num(m_req.altura, "000.0")};
    for (const QString& d : datos) {
        EnviarSerie(d);
        wait(100);
        RecibirLinea(100, 100);
    }
    EnviarSerie(QStringLiteral("D?"));
    RecibirLinea(100, 100);
    EnviarSerie(QStringLiteral("ZI"));
    m_ui.pane(tra(QStringLiteral("Midiendo Impedancias..."), QStringLiteral("Midiendo Impedancias...")), PaneColour::Black);
    wait(100);
    for (;;) {
        line = latin(Buffer);
        if (line.startsWith(u'E'))
            break;
        if (line == u"ZI6" || line == u"SZ7") {
            EnviarSerie(QStringLiteral("S?"));
            RecibirLinea(100, 100);
            continue;
        }
        if (line == u"S1") {
            m_ui.pane(QStringLiteral("\r\nAdquiriendo resultados..."), PaneColour::Black);
            do
                RecibirLinea(100, 100);
            while (!Buffer.isEmpty() && !stopped());
            wait(200);
            EnviarSerie(QStringLiteral("C"));
            RecibirLinea(5000, 100);
            break;
        }
        if (stopped())
            break;
        RecibirLinea(1, 1);
        if (Buffer.startsWith("ZI"))
            m_ui.pane(QStringLiteral("\r\nZona... ") + latin(Buffer), PaneColour::Black);
    }
    if (latin(Buffer).startsWith(u'E')) {
        ErrorReply(latin(Buffer));
    } else if (!Saliendo) {
        Resultados = latin(Buffer);
    }
    if (!Saliendo)
        wait(300);
    wait(500);
    EnviarSerie(QStringLiteral("J2"));
    wait(200);
    EnviarSerie(QStringLiteral("B"));
    wait(200);
    m_ui.pane(QStringLiteral("\r\nPC Mode End.\r\n"), PaneColour::Green);
}
