// Every conversation of the analyser reading against scripted fake devices on
// pseudo-terminals and a fake serial-to-Wi-Fi bridge on 127.0.0.1.
#include "patients/TanitaReader.h"

#include "patients/TanitaFields.h"
#include "platform/serial/TcpLink.h"
#include "FakeAnalyser.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

std::string s(const QString& text) { return text.toStdString(); }

constexpr char STX = 2;
constexpr char ETX = 3;
constexpr char ESC = 27;

// Records whatever the reader tells its user interface. Each callback locks the mutex because the
// Escape test runs the reader on a worker thread. Tests read paneText and choices directly,
// without the lock, so they must do it after LeerEquipo has returned or the worker has been
// joined.
class FakeUi : public TanitaUi
{
public:
    void pane(const QString& text, PaneColour) override
    {
        std::lock_guard lock(m);
        // Pieces are joined without a separator and the colour is dropped, so tests search the
        // pane with contains() and never compare it whole.
        paneText += text;
    }
    void status(const QString& label, const QString& text) override
    {
        std::lock_guard lock(m);
        paneText += QStringLiteral("\n") + label + text;
    }
    void message(const QString& title, const QString& text) override
    {
        std::lock_guard lock(m);
        // Title and text become one string, such as "Error: ..."; allMessages() puts a line feed
        // between several, so comparing it with "" proves that no message was shown.
        messages << title + QStringLiteral(": ") + text;
    }
    int choice(const QString& title, const QString&, const QString&) override
    {
        std::lock_guard lock(m);
        // The title alone is kept, which is enough to tell which question was asked. The answer is
        // whatever number the test placed in choiceAnswer beforehand, 0 if it set nothing.
        choices << title;
        return choiceAnswer;
    }
    QString allMessages()
    {
        std::lock_guard lock(m);
        return messages.join(u'\n');
    }
    std::mutex m;
    QString paneText;
    QStringList messages;
    QStringList choices;
    int choiceAnswer = 0;
};

// A key/value result line of more than 200 characters.
QByteArray KeyValueLine(const QString& model, const QString& id)
{
    // The two-argument arg() below fills %1 and %2 in a single pass, so a model text containing
    // "%2" would not be filled again. Everything else is fixed text, including the closing CS
    // field, which stays 4F whatever model and identifier go in.
    QString line = QStringLiteral("{0,16,~0,1,~1,1,~2,1,MO,\"%1\",ID,\"%2\",St,0,Da,\"17/12/2026\",TI,\"10:00\",Bt,0,"
                                  "GE,1,AG,35,Hm,170.0,Pt,1.0,Wk,70.5,FW,20.1,fW,14.2,MW,56.3,mW,53.5,sW,0,bW,2.8,"
                                  "MI,24.4,Sw,63.6,OV,10.8,IF,6,rB,1650,RF,392.0,XF,-68.8,CS,4F\r\n")
                       .arg(model, id);
    return line.toLatin1();
}

class TanitaReaderTest : public ::testing::Test
{
protected:
    // Builds the same person for every test; only the device type differs. The values come back in
    // the commands the tests look for: ropa 2 as D002.0, altura 170 as D3170.0 and edad 35 as
    // D435. Tests change single fields before they construct the reader.
    TanitaRequest request(tTipoTanita tipo)
    {
        TanitaRequest r;
        r.tipo = tipo;
        r.edad = 35;
        r.altura = 170;
        r.ropa = 2;
        r.hombre = false;
        r.atletico = true;
        // The folder is passed with its closing slash, and the reader's logs are then looked up by
        // readFile directly inside the temporary directory.
        r.dirDataLocal = dir.path() + u'/';
        r.host = QStringLiteral("127.0.0.1");
        // Short network limits keep the bridge tests quick, whereas the silence limit of 20
        // seconds is long enough not to cut off a scripted answer that arrives after some hundred
        // milliseconds. Tests about silence set their own value.
        r.tcpReadTimeoutMs = 60;
        r.tcpConnectTimeoutMs = 1000;
        r.silenceTimeoutMs = 20000;
        return r;
    }
    // Replaces the reader's wait hook, so it has to be called before LeerEquipo. A wait of 500 ms
    // becomes Settle(50); the integer division turns waits below 10 ms into 0.
    void fast(TanitaReader& reader)
    {
        // The fixed waits at a tenth: the device still gets its turn to answer.
        reader.waitMs = [](int ms) { FakeDeviceBase::Settle(ms / 10); };
    }
    QString readFile(const QString& name)
    {
        QFile f(dir.path() + u'/' + name);
        // A file that is missing or can't be opened reads as empty text, so a test looking for a
        // log entry fails on its contains() check.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(f.readAll());
    }

    QTemporaryDir dir;
    FakeUi ui;
};

// A bridge that answers like an MC-780MA WIFI and, after "G", sends the result
// line built by `result` from the identifier it was given.
void ScriptBridge(FakeBridge& bridge, std::function<QByteArray(const QString& id)> result)
{
    // The identifier arrives in one call of the script and is needed in a later one. The script's
    // captures are constant between calls, so the text lives behind a shared pointer that the
    // lambda keeps alive.
    auto id = std::make_shared<QString>();
    bridge.setScript([&bridge, id, result](const QByteArray& c) -> QByteArray {
        if (c == "S?")
            return "S0\r\n";
        if (c == "s?")
            return "MC-780MA\r\n";
        // Drops the two command characters and keeps the rest: D50000000912345678 leaves
        // 0000000912345678, which the result line can then repeat.
        if (c.startsWith("D5"))
            *id = QString::fromLatin1(c.mid(2));
        if (c == "G") {
            // A script can return just one immediate reply, so the result is queued to follow 250
            // ms after the acknowledgement of "G", as a measurement would that takes time.
            bridge.pushLater(result(*id), 250);
            return "G\r\n";
        }
        // Any other command is acknowledged by its own echo, which lets the reader walk through
        // the personal data without a case for each command.
        return c + "\r\n";
    });
}

// An MC-780MA that is found and then says nothing more once started ("G").
void ScriptSilentAfterStart(FakeSerialDevice& d)
{
    // An empty array means no reply. Commands other than the start are still echoed, so the reader
    // gets through its preparation and then hangs in the wait for a result, which the timeout and
    // Escape tests need.
    d.setScript([](const QByteArray& c) -> QByteArray {
        if (c == "s?")
            return "S0,1,MC-780MA)\r\n";
        return c == "G" ? QByteArray() : c + "\r\n";
    });
}

// A BF-350 or BC-418 in remote mode that sends `afterStart` a little after "G1".
void ScriptRemoteMode(FakeSerialDevice& d, const QByteArray& afterStart)
{
    // Just the probe D0001.0 and the start G1 are answered. The personal data sent between them
    // gets no reply, so the reader must carry on without one to reach G1.
    d.setScript([&d, afterStart](const QByteArray& c) -> QByteArray {
        if (c == "D0001.0")
            return "D0\r\n";
        if (c == "G1") {
            d.pushLater(afterStart, 250);
            return "G1\r\n";
        }
        return {};
    });
}

} // namespace

// The whole path over the network: status, model, personal data, start, result and closing
// commands. A fixed randomId makes the identifier predictable: 912345678 is padded with zeros to
// the 16 digits 0000000912345678.
TEST_F(TanitaReaderTest, BridgeHappyPathDeliversTheLineWithItsIdentifier)
{
    FakeBridge bridge;
    ScriptBridge(bridge, [](const QString& id) { return KeyValueLine(QStringLiteral("MC-780MA"), id); });
    TanitaRequest r = request(ttMC780wifi);
    r.tcpPort = bridge.port();
    TanitaReader reader(r, ui);
    fast(reader);
    reader.randomId = [] { return 912345678u; };
    reader.LeerEquipo();
    EXPECT_EQ(s(ui.allMessages()), "");
    ASSERT_FALSE(reader.Resultados.isEmpty());
    // The bridge sends the line with CR LF at its end, and replies show control characters as
    // bracketed numbers, so a leftover line end would appear as this text.
    EXPECT_FALSE(reader.Resultados.contains(QStringLiteral("[13][10]")));
    EXPECT_EQ(s(GetTanitaFieldFromSerialString(QStringLiteral("ID"), reader.Resultados)), "0000000912345678");
    EXPECT_FALSE(reader.Saliendo);
    const QStringList sent = bridge.received();
    // contains() on a string list compares whole entries and respects case, so "q" and "Q" are two
    // separate commands here. The order in which they were sent isn't checked.
    for (const char* c : {"M1", "D002.0", "D12", "D22", "D3170.0", "D435", "D50000000912345678", "D?", "G", "M0", "q", "Q"})
        EXPECT_TRUE(sent.contains(QString::fromLatin1(c))) << c;
    EXPECT_TRUE(ui.paneText.contains(QStringLiteral("PC Mode OFF")));
}

TEST_F(TanitaReaderTest, BridgeRefusesAResultWithAnotherIdentifier)
{
    FakeBridge bridge;
    // The script ignores the identifier it was given and answers with a well-formed line bearing
    // the number 1. The reader must compare it with its own and discard the line, since it could
    // belong to someone else's measurement.
    ScriptBridge(bridge, [](const QString&) { return KeyValueLine(QStringLiteral("MC-780MA"), QStringLiteral("0000000000000001")); });
    TanitaRequest r = request(ttMC780wifi);
    r.tcpPort = bridge.port();
    TanitaReader reader(r, ui);
    fast(reader);
    reader.randomId = [] { return 912345678u; };
    reader.LeerEquipo();
    EXPECT_TRUE(reader.Resultados.isEmpty());
    EXPECT_TRUE(reader.Saliendo);
    EXPECT_EQ(s(ui.allMessages()), "Error: ID ERROR. Repeat the operation 0000000000000001<>0000000912345678");
}

TEST_F(TanitaReaderTest, BridgeDeviceErrorIsLoggedAndShownWithItsCode)
{
    FakeBridge bridge;
    // The answer to the start is an error code in place of a result line. The code must reach both
    // the user's message and TanitaErrors.LOG in the local data folder.
    ScriptBridge(bridge, [](const QString&) { return QByteArray("E05\r\n"); });
    TanitaRequest r = request(ttMC780wifi);
    r.tcpPort = bridge.port();
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    EXPECT_TRUE(reader.Resultados.isEmpty());
    EXPECT_TRUE(ui.allMessages().contains(QStringLiteral("Error: ERROR. Se ha producido un error con el código E05.")));
    EXPECT_TRUE(readFile(QStringLiteral("TanitaErrors.LOG")).contains(QStringLiteral(" : E05")));
}

TEST_F(TanitaReaderTest, BridgeFailuresAreTold)
{
    struct Case { const char* host; bool listen; const char* message; };
    // One case for each stage at which the connection can fail: the address has three parts
    // instead of four, nothing is expected to listen on the port, or the connection is made but no
    // query gets a reply.
    const Case cases[] = {{"192.168.1", false, "Error: Invalid Ip \"192.168.1\""},
                          {"127.0.0.1", false, "Error: No Connected at Ip \"127.0.0.1\""},
                          {"127.0.0.1", true, "Error: No response was received \"127.0.0.1\""}};
    for (const Case& c : cases) {
        // A fresh interface for each case, because the messages are compared whole and those of an
        // earlier case would otherwise be included.
        FakeUi local;
        FakeBridge bridge; // answers nothing
        TanitaRequest r = request(ttMC580wifi);
        r.host = QString::fromLatin1(c.host);
        // Port 1 stands for a port without a listener. The bridge exists in all three cases, but
        // its port is handed to the reader in the last one alone.
        r.tcpPort = c.listen ? bridge.port() : quint16(1);
        TanitaReader reader(r, local);
        fast(reader);
        reader.LeerEquipo();
        EXPECT_EQ(s(local.allMessages()), c.message);
        EXPECT_TRUE(reader.Saliendo);
    }
}

TEST_F(TanitaReaderTest, BridgeInUseAsksAndStopsOnCancel)
{
    FakeBridge bridge;
    bridge.setScript([](const QByteArray& c) -> QByteArray { return c == "S?" ? "S3\r\n" : QByteArray(); });
    TanitaRequest r = request(ttMC780wifi);
    r.tcpPort = bridge.port();
    TanitaReader reader(r, ui);
    fast(reader);
    // Choice 2 is the one that stops the reading. With it M1 must never be sent, so a device that
    // reported S3 isn't disturbed by a second session.
    ui.choiceAnswer = 2;
    reader.LeerEquipo();
    EXPECT_EQ(s(ui.choices.join(u'|')), "Atención S3");
    EXPECT_FALSE(bridge.received().contains(QStringLiteral("M1")));
}

TEST_F(TanitaReaderTest, AutoScanStopsAtTheFirstAnsweringPort)
{
    // The port order matters: the silent device comes first to prove that the scan moves on, and
    // an equally capable one comes last to prove that it stops at the first match.
    FakeSerialDevice silent, mc780, other;
    auto script = [](FakeSerialDevice& d) {
        d.setScript([&d](const QByteArray& c) -> QByteArray {
            if (c == "s?")
                return "S0,1,MC-780MA)\r\n";
            if (c == "S?")
                return "S0\r\n";
            if (c == "G") {
                // Here "G" gets no acknowledgement, just the later result. The identifier "0" is
                // accepted, as this serial reading isn't checked against a generated number like
                // the bridge's.
                d.pushLater(KeyValueLine(QStringLiteral("MC-780MA"), QStringLiteral("0")), 150);
                return {};
            }
            return c + "\r\n";
        });
    };
    script(mc780);
    script(other);
    TanitaRequest r = request(ttMC780);
    r.ports = {silent.portName(), mc780.portName(), other.portName()};
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    EXPECT_EQ(s(ui.allMessages()), "");
    // The line end is removed from this kind of result, hence the trimmed() on the expected side.
    EXPECT_EQ(s(reader.Resultados), s(QString::fromLatin1(KeyValueLine(QStringLiteral("MC-780MA"), QStringLiteral("0"))).trimmed()));
    // The probe's reply holds MC-780MA followed by a parenthesis and no quotes, while the model is
    // expected in quotes and without the parenthesis.
    EXPECT_EQ(s(reader.ModeloEncontrado), "\"MC-780MA\"");
    EXPECT_TRUE(ui.paneText.contains(QStringLiteral("Se encontro un TANITA \"MC-780MA\" en el Puerto ") + mc780.portName()));
    // Zero bytes show that the last port wasn't even probed, and the next check shows that the
    // silent one was really tried and not skipped.
    EXPECT_EQ(other.bytesReceived(), 0);
    EXPECT_GT(silent.bytesReceived(), 0);
    const QStringList sent = mc780.received();
    for (const char* c : {"M1", "D002.0", "D12", "D22", "D3170.0", "D435", "D?", "G", "M0"})
        EXPECT_TRUE(sent.contains(QString::fromLatin1(c))) << c << " " << s(sent.join(u' '));
}

TEST_F(TanitaReaderTest, NoAnsweringPortIsTold)
{
    FakeSerialDevice silent;
    TanitaRequest r = request(ttBF350);
    // The same port is in the scan list and preselected. With no reply from it, the message must
    // give the failure along with the hints on remote mode and AutoScan.
    r.ports = {silent.portName()};
    r.selectedPort = silent.portName();
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    const QString m = ui.allMessages();
    EXPECT_TRUE(m.contains(QStringLiteral("No se obtuvo respuesta de ningún equipo.")));
    EXPECT_TRUE(m.contains(QStringLiteral("MODO REMOTO")));
    EXPECT_TRUE(m.contains(QStringLiteral("AutoScan")));
    EXPECT_TRUE(reader.Saliendo);
}

TEST_F(TanitaReaderTest, Tbf300ListensOnTheOpenedPorts)
{
    FakeSerialDevice tbf;
    const QByteArray line = "0,2,00179,086.9,504,24.0,20.9,66.0,48.3,32,27.1,8135\r\n";
    tbf.setScript([&tbf, line](const QByteArray& c) -> QByteArray {
        // The line is pushed half a second after the probe arrives, and the probe itself gets no
        // direct reply. The reader therefore has to keep the port open and listen instead of
        // giving it up as silent.
        if (c == "D0001.0")
            tbf.pushLater(line, 500);
        return {};
    });
    TanitaRequest r = request(ttTBF300_410);
    r.ports = {tbf.portName()};
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    EXPECT_EQ(reader.EstadoPuertos.value(tbf.portName()), 1);
    // This device type keeps the CR LF in Resultados, so the line is compared untrimmed, unlike
    // the key/value result of the scan test.
    EXPECT_EQ(s(reader.Resultados), s(QString::fromLatin1(line)));
    EXPECT_FALSE(reader.EsMuestra);
    EXPECT_TRUE(readFile(QStringLiteral("Serial.LOG")).contains(QStringLiteral("Get << 0,2,00179")));
}

TEST_F(TanitaReaderTest, Bf350SendsThePersonalDataAndCollectsTheLine)
{
    FakeSerialDevice bf;
    const QByteArray line = "0,2,00170,070.0,504,24.0,20.9,66.0,48.3,32,27.1,8135\r\n";
    ScriptRemoteMode(bf, line);
    TanitaRequest r = request(ttBF350);
    r.ports = {bf.portName()};
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    EXPECT_EQ(s(reader.Resultados), s(QString::fromLatin1(line)));
    // Comparing the joined text fixes the order and excludes extra commands. The number formats
    // differ from the other protocol: clothes weight 2 is D0002.0 and not D002.0, height 170 is
    // D300170 and not D3170.0.
    EXPECT_EQ(s(bf.received().join(u' ')), "D0001.0 U0 R0 D0002.0 D12 D22 D300170 D435 G1");
    EXPECT_TRUE(ui.paneText.contains(QStringLiteral("Siga las instrucciones en la pantalla del equipo TANITA.")));
}

TEST_F(TanitaReaderTest, InBodyFramesWalkTheMeasurement)
{
    FakeSerialDevice ib;
    // Commands of this protocol are framed by STX and ETX rather than ended by a line end, so the
    // fake device must split its input by frame.
    ib.frames = true;
    auto queries = std::make_shared<int>(0);
    ib.setScript([queries](const QByteArray& c) -> QByteArray {
        const QByteArray stx(1, STX), etx(1, ETX), esc(1, ESC);
        if (c == stx + "c" + etx) {
            // The counter advances with each state query: the first four get c0, c1, c2 and c3,
            // and later ones stay at c3. The reader has to poll its way through the states to get
            // its result.
            const int n = (*queries)++;
            const char* state = n == 0 ? "c0" : n == 1 ? "c1" : n == 2 ? "c2" : "c3";
            return stx + state + esc + etx;
        }
        if (c.startsWith(stx + "u"))
            return stx + "u" + etx;
        if (c == stx + "d" + etx)
            return stx + "d0" + esc + "12002008" + esc + "F" + esc + "170.0" + esc + etx;
        return {};
    });
    TanitaRequest r = request(ttIB570);
    r.ports = {ib.portName()};
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    // Control characters are stored in readable form: STX becomes $2, ESC becomes a bar and ETX
    // becomes $3.
    EXPECT_EQ(s(reader.Resultados), "$2d0|12002008|F|170.0|$3");
    // The personal data go out in one frame: F because hombre is false, then height 170.0 and age
    // 35.0, each closed by ESC.
    const QByteArray personal = QByteArray(1, STX) + "uF" + char(ESC) + "170.0" + char(ESC) + "35.0" + char(ESC) + char(ETX);
    EXPECT_TRUE(ib.received().contains(QString::fromLatin1(personal)));
    // These texts hold accented letters, so they are decoded as UTF-8; fromLatin1 would split each
    // such letter in two and the search would fail.
    for (const char* step : {"Peso finalizado...", "Datos Personales Enviados...", "Realizando medición...",
                             "Solicitando Resultados...", "Resultados Recibidos..."})
        EXPECT_TRUE(ui.paneText.contains(QString::fromUtf8(step))) << step;
}

TEST_F(TanitaReaderTest, Mc980PlatformWeighsMeasuresAndCollects)
{
    FakeSerialDevice platform;
    auto qs = std::make_shared<int>(0);
    const QByteArray result = KeyValueLine(QStringLiteral("MC-980"), QStringLiteral("0"));
    platform.setScript([&platform, qs, result](const QByteArray& c) -> QByteArray {
        // The second half of the condition runs just for "Q", so the counter counts those commands
        // alone. The first one brings the model name 150 ms later; any further "Q" falls through
        // to the empty reply at the end.
        if (c == "Q" && (*qs)++ == 0) {
            platform.pushLater("TANITA MC-980\r\n", 150);
            return {};
        }
        if (c == "S?")
            return "S0\r\n";
        if (c == "J0") {
            // The first weight is 0.0, as with nobody on the platform, and 70.2 follows after 900
            // ms. The reader must not settle for the zero but wait for the later value.
            platform.pushLater("70.2s\r\n", 900);
            return "0.0s\r\n";
        }
        if (c == "ZI") {
            platform.pushLater("ZI1\r\nS1\r\n", 100);
            return {};
        }
        if (c == "C")
            return result;
        return {};
    });
    TanitaRequest r = request(ttMC980plataforma);
    r.ports = {platform.portName()};
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    EXPECT_EQ(s(ui.allMessages()), "");
    EXPECT_EQ(s(reader.ModeloEncontrado), "980PLATAFORMA");
    EXPECT_EQ(s(reader.Resultados), s(QString::fromLatin1(result).trimmed()));
    // Either decimal sign is accepted, so the check doesn't depend on the number format in force.
    EXPECT_TRUE(ui.paneText.contains(QStringLiteral("Peso estabilizado a 70,2")) ||
                ui.paneText.contains(QStringLiteral("Peso estabilizado a 70.2")));
    EXPECT_TRUE(platform.received().contains(QStringLiteral("J2")));
}

TEST_F(TanitaReaderTest, ASilentDeviceTimesOut)
{
    FakeSerialDevice mc;
    ScriptSilentAfterStart(mc);
    TanitaRequest r = request(ttMC780);
    r.ports = {mc.portName()};
    // Shortened from 20 seconds to 0.4 so that the silence limit itself ends the reading. The
    // 30-second bound below is loose on purpose: it catches a hang and doesn't measure speed.
    r.silenceTimeoutMs = 400;
    TanitaReader reader(r, ui);
    fast(reader);
    QElapsedTimer t;
    t.start();
    reader.LeerEquipo();
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(reader.Resultados.isEmpty());
    EXPECT_TRUE(reader.Saliendo);
    EXPECT_TRUE(ui.allMessages().contains(QStringLiteral("El equipo dejó de responder.")));
}

TEST_F(TanitaReaderTest, EscapeCancelsAWaitingReading)
{
    FakeSerialDevice mc;
    ScriptSilentAfterStart(mc);
    TanitaRequest r = request(ttMC780);
    r.ports = {mc.portName()};
    // Two minutes of permitted silence lie far beyond the 30-second bound, so a quick end can come
    // from the cancellation and not from the timeout.
    r.silenceTimeoutMs = 120000;
    TanitaReader reader(r, ui);
    fast(reader);
    std::unique_ptr<QThread> worker(QThread::create([&] { reader.LeerEquipo(); }));
    worker->start();
    QElapsedTimer t;
    t.start();
    // Cancelling before "G" has arrived would test the preparation phase instead. The further 200
    // ms give the reader time to enter its wait for the result; the time limit keeps a failed
    // start from looping forever.
    while (!mc.received().contains(QStringLiteral("G")) && t.elapsed() < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    reader.Saliendo = true; // what Escape does
    worker->wait();
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(reader.Resultados.isEmpty());
    EXPECT_TRUE(reader.Saliendo);
    // A cancellation by the user ends without any message, unlike the timeout, yet the device must
    // still receive M0.
    EXPECT_EQ(s(ui.allMessages()), "");
    EXPECT_TRUE(mc.received().contains(QStringLiteral("M0")));
}

TEST_F(TanitaReaderTest, TheSampleReadingExistsOnlyInDeveloperBuilds)
{
    FakeSerialDevice tbf; // opens, answers nothing, sends nothing
    TanitaRequest r = request(ttTBF300_410);
    r.ports = {tbf.portName()};
    // Asks for the sample line. Both builds run the same conversation with a mute device; without
    // the developer switch the request has no effect and the reading ends empty after the 300 ms
    // of silence.
    r.tanitaVirtual = true;
    r.silenceTimeoutMs = 300;
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
#ifdef Q11_DEVELOPER_TOOLS
    EXPECT_EQ(s(reader.Resultados), kTanitaVirtualTbf);
    EXPECT_TRUE(reader.EsMuestra);
#else
    EXPECT_TRUE(reader.Resultados.isEmpty());
    EXPECT_FALSE(reader.EsMuestra);
#endif
    // The mark on a record works in both builds: an empty record isn't a sample, and after
    // MarcaLecturaDeMuestra it is recognised as one.
    QString reg;
    EXPECT_FALSE(EsLecturaDeMuestra(reg));
    MarcaLecturaDeMuestra(reg);
    EXPECT_TRUE(EsLecturaDeMuestra(reg));
}

TEST_F(TanitaReaderTest, SerialDeviceErrorIsLoggedAndShownWithItsCode)
{
    FakeSerialDevice bf;
    // The error code comes where the result line would, after an accepted start, so it must be
    // recognised while the reader is collecting data.
    ScriptRemoteMode(bf, "E12\r\n");
    TanitaRequest r = request(ttBC418);
    r.ports = {bf.portName()};
    TanitaReader reader(r, ui);
    fast(reader);
    reader.LeerEquipo();
    EXPECT_TRUE(reader.Resultados.isEmpty());
    EXPECT_TRUE(ui.allMessages().contains(QStringLiteral("con el código E12.")));
    EXPECT_TRUE(readFile(QStringLiteral("TanitaErrors.LOG")).contains(QStringLiteral(" : E12")));
}

TEST_F(TanitaReaderTest, BridgeReplyFraming)
{
    struct Case { QByteArray sent; const char* text; };
    // A final CR LF is cut off, while control characters further inside are written as bracketed
    // numbers: X CR LF Y CR LF gives X[13][10]Y. The last case passes its length 2 explicitly,
    // since the zero byte would otherwise end the literal, and expects that byte to be absent from
    // the text.
    const Case cases[] = {{QByteArray("S0\r\n"), "S0"},
                          {QByteArray("A\rB\nC"), "A[13]B[10]C"},
                          {QByteArray("X\r\nY\r\n"), "X[13][10]Y"},
                          {QByteArray(), ""},
                          {QByteArray("Z\0", 2), "Z"}};
    FakeBridge bridge;
    // The script returns whatever this holds at the time, so the loop changes the reply without
    // installing a new script. All cases share one connection, so bytes left over from one reply
    // would show up in the next.
    auto next = std::make_shared<QByteArray>();
    bridge.setScript([next](const QByteArray&) { return *next; });
    TanitaRequest r = request(ttMC780wifi);
    TanitaReader reader(r, ui);
    fast(reader);
    TcpLink tcp;
    tcp.host = QStringLiteral("127.0.0.1");
    tcp.port = bridge.port();
    tcp.readTimeoutMs = 60;
    tcp.connectTimeoutMs = 1000;
    ASSERT_TRUE(tcp.connectToHost());
    for (const Case& c : cases) {
        *next = c.sent;
        EXPECT_EQ(s(reader.EnviarRecibirTcp(tcp, QStringLiteral("S?"), 0)), c.text);
    }
}
