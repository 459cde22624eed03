/*
 * Talks to a server over one socket, with commands and replies written as fields separated by
 * bars. Conectar opens the socket, the Enviar family frames one request and reads its reply, and
 * the command methods build on that and judge the reply by its first field. Larger data travels in
 * blocks: a handle is created or opened, blocks are moved by position until the data is complete,
 * and files are then checked as a whole. The socket is shared, so one exchange must be finished
 * before the next begins. Framing failures come back as text or as an empty reply, which okReply
 * takes for a refusal.
 */
#include "sync/TxData.h"

#include "core/Files.h"
#include "core/LogFile.h"
#include "core/NumberText.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>

namespace {

const QString CrLf = QStringLiteral("\r\n");

qint64 TickMs()
{
    // Started by the first call and shared by all transfers, so its values can only be compared
    // with other TickMs values of the same run.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed() + 1; // never 0, so that a reset MsGlobal is always passed
}

QString RandomCapitals(int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += QChar(u'A' + QRandomGenerator::global()->bounded(26));
    return out;
}

bool IsLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress only parses literal addresses and looks up no names, so any host name other
    // than "localhost" gives a null address and counts as remote.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString NameWithoutFolders(const QString& path)
{
    // Both searches give -1 when there is no folder, so the cut lands at 0 and the whole text is
    // returned. A path that ends in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

QString Grouped(double value)
{
    return NumToText(0, true, value);
}

QString Whole(double value)
{
    // Rounds down, so 99.9 percent is shown as 99 and a transfer does not claim 100 while bytes
    // are still to come.
    return QString::number(qint64(std::floor(value)));
}

} // namespace

TxData::TxData()
{
    // Default folder for the ERROR.LOG that sendText writes when a reply does not match its
    // command.
    Dir2Log = QCoreApplication::applicationDirPath() + u'/';
}

TxData::~TxData() = default;

// ----- connection and framing --------------------------------------------

bool TxData::Conectar(const QString& sHost, int iPort)
{
    // A new host or port drops the old connection first; otherwise the isOpen test below would
    // keep commands going to the previous server.
    if (sHost != m_host || iPort != m_port) {
        m_socket.close();
        m_host = sHost;
        m_port = iPort;
    }
    // An open connection is reused as it is, so changes to Security or to the proxy fields take
    // effect only after Desconectar or a change of server.
    if (m_socket.isOpen())
        return true;
    if (Security.plain && !IsLoopbackHost(sHost))
        return false; // plain connections only to this computer
    m_socket.setReadTimeout(ReadTimeoutMs);
    // Works on a copy, so the proxy chosen for this connection does not stay in Security. The
    // copy's proxy is cleared first, which leaves UsarProxy as the only switch.
    net::ClientSecurity security = Security;
    security.proxy = {};
    if (UsarProxy)
        security.proxy = {IdSocksInfo.Host, quint16(IdSocksInfo.Port),
                          IdSocksInfo.Authentication ? IdSocksInfo.Username : QString(), IdSocksInfo.Authentication,
                          IdSocksInfo.Authentication ? IdSocksInfo.Password : QString()};
    if (!m_socket.connectTo(sHost, quint16(iPort), security, ConnectTimeoutMs))
        return false;
    // EnviarBG puts this tag before its commands. It is renewed only when a connection is really
    // made, not when an open one is reused.
    IdSesionActual = QStringLiteral("XDA_") + RandomCapitals(4);
    return true;
}

void TxData::Desconectar()
{
    m_socket.close();
}

bool TxData::Conectado() const
{
    return m_socket.isOpen();
}

namespace {
// The secret never reaches a log or an error text.
QString Redacted(QString text, const QString& secret)
{
    // Replacing an empty text would insert the mask between all the characters, so an empty secret
    // leaves the text alone.
    if (!secret.isEmpty())
        text.replace(secret, QStringLiteral("********"));
    return text;
}
} // namespace

// Turns an exception into the text that Enviar and Enviar2Bytes return, and decides whether the
// socket can still be used. It depends on markRead having been called before the exchange. Errors
// that are not a NetError, such as a wrong prefix, leave the connection open.
QString TxData::failureText(const QString& method, const QString& sent, const std::exception& e)
{
    const auto* netError = dynamic_cast<const net::NetError*>(&e);
    // A connection the server closed before answering gives an empty reply.
    if (netError && netError->kind() == net::NetError::Closed && m_socket.nothingReadSinceMark()) {
        m_socket.close();
        return {};
    }
    if (netError)
        m_socket.close(); // a broken exchange leaves the stream out of step
    return QStringLiteral("Exception ERROR in XData.") + method + QStringLiteral(": \"")
           + Redacted(sent.left(1000), AccountSecret) + QStringLiteral("\"\r\n\r\nMsg=\"")
           + Redacted(QString::fromUtf8(e.what()), AccountSecret) + QStringLiteral("\".");
}

QString TxData::Enviar(const QString& s, bool Raw)
{
    // Without a connection the reply is empty, the same result as when the server closes before
    // answering; okReply is false for both.
    if (!m_socket.isOpen())
        return {};
    m_socket.markRead();
    try {
        return Raw ? sendRaw(s) : sendText(s);
    } catch (const std::exception& e) {
        return failureText(QStringLiteral("Enviar"), s, e);
    }
}

QString TxData::sendText(const QString& s)
{
    QElapsedTimer timer;
    timer.start();
    // The server must echo these five letters, which ties the reply to this command and exposes a
    // stream that is out of step.
    const QString prefix = RandomCapitals(5);
    QString command = s;
    // A command takes exactly one line on the wire, so its own line breaks are written out as
    // text; a real one would end the command early.
    command.replace(CrLf, QStringLiteral("<13><10>"));
    const QString line = ScrambleLinkText(prefix + command, 0);
    LocalBytesOut += line.size();
    m_socket.write(line.toUtf8() + "\r\n");
    QString reply = QString::fromUtf8(m_socket.readLine(wire::MaxClientLine));
    LocalBytesIn += reply.size();
    // The line end is not scrambled, so it must be removed before the text is decoded.
    while (reply.endsWith(CrLf))
        reply.chop(2);
    // The first three characters of the decoded reply are not part of the answer. With prefix
    // "ABCDE", a decoded "xyzABCDE|Ok|" would lose "xyz" here and the prefix at the end of the
    // method.
    const QString decoded = ScrambleLinkText(reply, 1).mid(3);
    if (!decoded.startsWith(prefix, Qt::CaseInsensitive)) {
        const QString text = QStringLiteral("Error in RandomString") + CrLf + QStringLiteral("Comando=")
                             + Redacted(s, AccountSecret) + CrLf + QStringLiteral("TimeDelay=")
                             + QString::number(timer.elapsed()) + QStringLiteral(" ms.");
        // A log that can't be written must not hide the real error, which is thrown just below.
        try {
            AppendToLog(text, QDir(Dir2Log).filePath(QStringLiteral("ERROR.LOG")));
        } catch (...) {
        }
        throw TxDataError(text);
    }
    return decoded.mid(prefix.size());
}

QString TxData::sendRaw(const QString& s)
{
    // The size in the header counts encoded bytes, so the text is converted before it is measured.
    // "Hola" goes out as "~4", a line end and the four bytes.
    const QByteArray payload = UnicodeToAnsi(s);
    m_socket.write("~" + QByteArray::number(payload.size()) + "\r\n" + payload);
    LocalBytesOut += payload.size();
    const QByteArray line = m_socket.readLine(wire::MaxClientLine);
    if (!line.startsWith('~'))
        throw TxDataError(QStringLiteral("Lost \"~\" (xData:100)"));
    bool ok = false;
    const qint64 n = line.mid(1).toLongLong(&ok);
    // The announced size is checked before any read, so a damaged header cannot cause a huge
    // allocation or a wait for bytes that will not come.
    if (!ok || n < 0 || n > wire::MaxClientLine)
        throw TxDataError(QStringLiteral("Lost Size in \"~\" (xData:102)"));
    const QByteArray reply = m_socket.readExactly(n);
    LocalBytesIn += n;
    return AnsiToUnicode(reply);
}

// Sends a header line followed by the bytes of Data, then replaces Data with the bytes of the
// reply. The result is the reply header without its size, so "Ok" is its first field, as okReply
// expects. With linkDialect the header is UTF-8 instead of ANSI and the byte counters are left
// untouched. If the reply header is rejected, Data still holds what was sent.
QString TxData::sendBytes(const QString& s, QByteArray& Data, bool linkDialect)
{
    const QString header = u'#' + QString::number(Data.size()) + u'|' + s;
    const QByteArray headerBytes = linkDialect ? header.toUtf8() : UnicodeToAnsi(header);
    m_socket.write(headerBytes + "\r\n" + Data);
    if (!linkDialect)
        LocalBytesOut += headerBytes.size() + Data.size();
    QByteArray line = m_socket.readLine(wire::MaxClientLine);
    // In this dialect one empty line before the header is passed over; a second one fails the "#"
    // test.
    if (linkDialect && line.isEmpty())
        line = m_socket.readLine(wire::MaxClientLine);
    if (!linkDialect)
        LocalBytesIn += line.size();
    const QString text = linkDialect ? QString::fromUtf8(line) : AnsiToUnicode(line);
    if (!text.startsWith(u'#'))
        throw TxDataError(linkDialect ? QStringLiteral("Lost \"#\" (E2B:873) >> ") + text
                                      : QStringLiteral("Lost \"#\" (xData:158)"));
    QString headerText = text.mid(1);
    while (headerText.endsWith(u'\n') || headerText.endsWith(u'\r'))
        headerText.chop(1);
    // "#12|Ok|ReadingRegs|" splits into "12", "Ok", "ReadingRegs" and an empty text. Once the last
    // is dropped, 12 bytes are read into Data and "Ok|ReadingRegs|" is returned.
    QStringList fields = headerText.split(u'|');
    // A header that closes its last field with a bar ("#12|Ok|ReadingRegs|")
    // carries no empty field after it: each field is closed by one bar.
    if (fields.size() > 1 && headerText.endsWith(u'|'))
        fields.removeLast();
    bool ok = false;
    qint64 m = fields.value(0).trimmed().toLongLong(&ok);
    // A size that is not a number means that no bytes follow; only a negative or too large number
    // is an error.
    if (!ok)
        m = 0;
    if (m < 0 || m > wire::MaxClientLine)
        throw TxDataError(QStringLiteral("Lost Size in \"#\" (xData:165)"));
    QString reply;
    for (qsizetype i = 1; i < fields.size(); ++i)
        reply += fields[i] + u'|';
    Data = m_socket.readExactly(m);
    if (!linkDialect)
        LocalBytesIn += m;
    return reply;
}

// On success the result and sRespuesta are equal. On failure sRespuesta stays empty and only the
// result carries the error text, so callers that test sRespuesta see a failure as a refusal.
QString TxData::Enviar2Bytes(const QString& s, QString& sRespuesta, QByteArray& Data)
{
    sRespuesta.clear();
    if (!m_socket.isOpen())
        return {};
    m_socket.markRead();
    // Built here only for the error text, and before the exchange, because sendBytes overwrites
    // Data and its size would then be that of the reply.
    const QString header = u'#' + QString::number(Data.size()) + u'|' + s;
    try {
        sRespuesta = sendBytes(s, Data, false);
        return sRespuesta;
    } catch (const std::exception& e) {
        return failureText(QStringLiteral("Enviar2Bytes"), header, e);
    }
}

// Uses the link dialect of sendBytes. Unlike Enviar2Bytes, a closed connection gives an error text
// and not an empty result; sRespuesta is empty in both cases.
QString TxData::Enviar2BytesBG(const QString& s, QString& sRespuesta, QByteArray& Data)
{
    sRespuesta.clear();
    const QString header = u'#' + QString::number(Data.size()) + u'|' + s;
    try {
        if (!m_socket.isOpen())
            throw TxDataError(QStringLiteral("Xd253"));
        sRespuesta = sendBytes(s, Data, true);
        return sRespuesta;
    } catch (const std::exception& e) {
        if (dynamic_cast<const net::NetError*>(&e))
            m_socket.close();
        return QStringLiteral("Exception ERROR in XData.Enviar2BytesBG: \"") + Redacted(header.left(1000), AccountSecret)
               + QStringLiteral("\"\r\n\r\nMsg=\"") + QString::fromUtf8(e.what()) + QStringLiteral("\".");
    }
}

// Sends a command tagged with the session instead of a random prefix. "|FileCreate|500" goes out
// as "XDA_ABCD|FileCreate|500" before scrambling, which is why commands passed here begin with a
// bar.
QString TxData::EnviarBG(const QString& s)
{
    try {
        if (!m_socket.isOpen())
            throw net::NetError(net::NetError::Closed, QStringLiteral("Connection closed"));
        m_socket.write(ScrambleLinkText(IdSesionActual + s, 0).toUtf8() + "\r\n");
        QString reply = ScrambleLinkText(QString::fromUtf8(m_socket.readLine(wire::MaxClientLine)), 1);
        if (reply.endsWith(CrLf))
            reply.chop(2);
        // Removes whatever stands before the first bar, so that "Ok" becomes field 1. A reply with
        // no bar is returned whole.
        const qsizetype bar = reply.indexOf(u'|');
        return bar < 0 ? reply : reply.mid(bar + 1);
    } catch (const std::exception& e) {
        if (dynamic_cast<const net::NetError*>(&e))
            m_socket.close();
        return QStringLiteral("Error: \"") + QString::fromUtf8(e.what()) + QStringLiteral("\".");
    }
}

// ----- commands ----------------------------------------------------------

bool TxData::okReply(const QString& reply) const
{
    // Fields count from 1 and the comparison is exact. Empty replies and the error texts of the
    // Enviar methods fail it, so a lost connection looks like a refusal to callers.
    return wire::Field(reply, 1) == QLatin1String("Ok");
}

bool TxData::xAccedeANube(const QString& s, const QString& s2)
{
    const QString reply = Enviar(QStringLiteral("|AccedeANube|") + s + u'|' + s2 + u'|' + AccountSecret);
    // Stored on success too, so here LastErrorMessage is the last reply and not proof of an error.
    LastErrorMessage = reply;
    return okReply(reply);
}

// Keeps the reply in LastErrorMessage only when the command is refused, so an earlier message
// survives a success.
bool TxData::okKeepingRefusal(const QString& command)
{
    const QString reply = Enviar(command);
    if (!okReply(reply))
        LastErrorMessage = reply;
    return okReply(reply);
}

bool TxData::xAccedeANubeQ11(const QString& s, const QString& s2)
{
    return okKeepingRefusal(QStringLiteral("|AccedeANubeQ11|") + s + u'|' + s2 + u'|' + AccountSecret);
}

bool TxData::xBorrarNube()
{
    return okKeepingRefusal(QStringLiteral("|BorrarNube|"));
}

bool TxData::xBorrarNubeSoloDatos()
{
    return okKeepingRefusal(QStringLiteral("|BorrarNubeSoloDatos|"));
}

int TxData::xRecordCount()
{
    const QString reply = Enviar(QStringLiteral("|RecordCount|"));
    // Throws instead of returning 0, because 0 is a valid count. A count that does not parse still
    // gives 0.
    if (!okReply(reply))
        throw TxDataError(QStringLiteral("Error en RecordCount. ") + reply);
    return wire::Field(reply, 3).toInt();
}

TDateTime TxData::xGetNowUTC()
{
    const QString reply = Enviar(QStringLiteral("|GetNowUTC|"));
    // 0 stands for no answer, so callers must test for it before using the value as a time.
    return okReply(reply) ? StrToFloatAny(wire::Field(reply, 3), 0) : 0;
}

bool TxData::xLogAppendNube(const QString& s)
{
    return okReply(Enviar(QStringLiteral("|LogAppendNube|") + s));
}

bool TxData::xLogText(const QString& s)
{
    return okReply(Enviar(QStringLiteral("|LogText|") + s));
}

QString TxData::xGetLine(const QString& id)
{
    // An empty id is not sent, and LastErrorMessage keeps its earlier value.
    if (id.isEmpty())
        return {};
    const QString reply = Enviar(QStringLiteral("GetLine|") + id + u'|');
    LastErrorMessage = reply;
    // Bars inside the stored text were escaped so that they do not split the reply, hence the
    // unescaping after the field is cut out. An empty result can be a refusal or an empty line;
    // LastErrorMessage tells them apart.
    return okReply(reply) ? wire::UnescapeBars(wire::Field(reply, 4)) : QString();
}

bool TxData::xPostReg(const QString& id, const QString& s)
{
    if (id.isEmpty())
        return false;
    // The text is escaped because a bare bar in it would be read as the start of another field;
    // xGetLine undoes this.
    const QString reply = Enviar(QStringLiteral("PostLine|") + id + u'|' + wire::EscapeBars(s));
    LastErrorMessage = reply;
    return okReply(reply);
}

QString TxData::xBuscaSiguienteId(const QString& id, const QString& dt)
{
    const QString reply = Enviar(QStringLiteral("|BuscaSiguienteId|") + id + u'|' + dt);
    LastErrorMessage = reply;
    return okReply(reply) ? wire::Field(reply, 3) : QString();
}

// Refills CdsCache from a binary reply. The old rows are dropped even if the command then fails,
// so after an exception the cache must not be taken for the previous one.
bool TxData::xLlenarCache(const QString& FechaRecUtcMinima, const QString& Opciones)
{
    QString reply;
    QByteArray data;
    Enviar2Bytes(QStringLiteral("|LlenarCache|") + FechaRecUtcMinima + u'|' + Opciones, reply, data);
    CdsCache.clear();
    // Records are 40 bytes long and an incomplete tail is ignored: 85 bytes give 2 rows and leave
    // 5 unread.
    const qsizetype count = data.size() / 40;
    for (qsizetype i = 0; i < count; ++i) {
        const char* rec = data.constData() + i * 40;
        CacheRow row;
        // The Id is at offset 0, the date at 8 and 22 characters from 16 to 37. Bytes 4 to 7, 38
        // and 39 are not read. The values are little-endian whatever the processor.
        row.Id = qFromLittleEndian<qint32>(rec);
        row.FechaRecUtc = qFromLittleEndian<double>(rec + 8);
        // Zero bytes are skipped wherever they stand, so Dna can be shorter than 22 characters.
        for (int k = 0; k < 22; ++k)
            if (rec[16 + k] != 0)
                row.Dna += QChar(uchar(rec[16 + k]));
        CdsCache << row;
    }
    if (!okReply(reply))
        throw TxDataError(QStringLiteral("Error in LlenarCache") + CrLf + reply);
    return true;
}

bool TxData::xFileExists(const QString& s)
{
    return okReply(Enviar(QStringLiteral("|FileExists|") + s));
}

bool TxData::xFileEsTipoLinea(const QString& s)
{
    return okReply(Enviar(QStringLiteral("|FileEsTipoLinea|") + s));
}

int TxData::xFileAge(const QString& s)
{
    const QString reply = Enviar(QStringLiteral("|GetFileAge|") + s);
    // A refusal throws, so both xFileDownBytes methods can fail here before they reach their own
    // "not found" tests.
    if (!okReply(reply))
        throw TxDataError(QStringLiteral("Error en ") + s);
    return wire::Field(reply, 3).toInt();
}

bool TxData::xSetFileAge(const QString& s, int i)
{
    return okReply(Enviar(QStringLiteral("|SetFileAge|") + s + u'|' + QString::number(i)));
}

bool TxData::xFileCopy(const QString& fo, const QString& fd)
{
    return okReply(Enviar(QStringLiteral("|FileCopy|") + fo + u'|' + fd));
}

QString TxData::xHacerDir(const QString& s)
{
    const QString reply = Enviar(QStringLiteral("|HacerDir|") + s);
    return okReply(reply) ? wire::UnescapeBars(wire::Field(reply, 3)) : QString();
}

QString TxData::xHacerDirFUM(const QString& s, double vFUMmin)
{
    const QString reply = Enviar(QStringLiteral("|HacerDirFUM|") + s + u'|' + FloatToStrComma(vFUMmin));
    return okReply(reply) ? wire::UnescapeBars(wire::Field(reply, 3)) : QString();
}

bool TxData::xHacerBackUp()
{
    return okReply(Enviar(QStringLiteral("|HacerBackUp|")));
}

bool TxData::xHacerBackUpDia()
{
    return okReply(Enviar(QStringLiteral("|HacerBackUpDia|")));
}

QString TxData::xGetExeVersion(const QString& s)
{
    const QString reply = Enviar(QStringLiteral("|GetExeVersion|") + s);
    return okReply(reply) ? wire::Field(reply, 3) : QString();
}

QString TxData::xGetProductVersion(const QString& s)
{
    const QString reply = Enviar(QStringLiteral("|GetProductVersion|") + s);
    return okReply(reply) ? wire::Field(reply, 3) : QString();
}

QString TxData::xFindLastSetup(const QString& s)
{
    const QString reply = Enviar(QStringLiteral("|FindLastSetup|") + s);
    // This reply carries its value in field 2, not in field 3 as the version commands do.
    return okReply(reply) ? wire::Field(reply, 2) : QString();
}

QString TxData::xEnvia(const QString& s)
{
    // Adds the leading bar only if it is missing, so both spellings of a command are accepted.
    return Enviar(s.startsWith(u'|') ? s : u'|' + s);
}

// Closes each parameter with a bar, empty ones included, so that positions stay fixed: "7" and two
// empty texts give "|Com|7|||". Parameters are not escaped, so a bar inside one would shift those
// after it.
QString TxData::genericCommand(const QString& Com, const QStringList& params)
{
    QString command = u'|' + Com + u'|';
    for (const QString& p : params)
        command += p + u'|';
    return Enviar(command);
}

QString TxData::genericChecked(const QString& Com, const QStringList& params)
{
    const QString reply = genericCommand(Com, params);
    // The exception carries the whole reply as its text, which is empty if the connection was
    // closed.
    if (!okReply(reply))
        throw TxDataError(reply);
    return reply;
}

bool TxData::xGenericBoolean(const QString& Com, const QString& Pa1, const QString& Pa2, const QString& Pa3)
{
    genericChecked(Com, {Pa1, Pa2, Pa3});
    // False is never returned: a refusal has already thrown in genericChecked.
    return true;
}

int TxData::xGenericInteger(const QString& Com, const QString& Pa1, const QString& Pa2, const QString& Pa3)
{
    return wire::Field(genericChecked(Com, {Pa1, Pa2, Pa3}), 3).toInt();
}

double TxData::xGenericFloat(const QString& Com, const QString& Pa1, const QString& Pa2, const QString& Pa3)
{
    return StrToFloatAny(wire::Field(genericChecked(Com, {Pa1, Pa2, Pa3}), 3), 0);
}

QString TxData::xGenericString(const QString& Com, const QString& Pa1, const QString& Pa2, const QString& Pa3,
                               const QString& Pa4)
{
    // Round trip through the 8-bit encoding, as the reply is an ANSI text.
    return AnsiToUnicode(UnicodeToAnsi(wire::Field(genericChecked(Com, {Pa1, Pa2, Pa3, Pa4}), 3)));
}

QString TxData::xGenericString2(const QString& Com, const QString& Pa1, const QString& Pa2, const QString& Pa3,
                                const QString& Pa4, const QString& Pa5)
{
    // Unlike xGenericString, this returns the whole reply without checking it, so the caller has
    // to look for "Ok" itself.
    return AnsiToUnicode(UnicodeToAnsi(genericCommand(Com, {Pa1, Pa2, Pa3, Pa4, Pa5})));
}

QString TxData::xConectaRT(const QString& account, TDateTime nowUtc, TDateTime lastSync)
{
    return xGenericString2(QStringLiteral("ConectaRT"), account, NumToText(99, false, nowUtc),
                           NumToText(99, false, lastSync), AccountSecret, QString());
}

// ----- transfers ---------------------------------------------------------

qint64 TxData::NextBlockSize(qint64 size, qint64 ms)
{
    double next = double(size);
    if (ms < 1500)
        next = std::nearbyint(size * 1.1); // the default rounding mode: ties to even
    else if (ms > 2500 && size > 5000)
        next = std::nearbyint(size * 0.9);
    return std::min<qint64>(qint64(next), wire::MaxClientBlock);
}

int TxData::NextLinkBlockSize(int size, qint64 ms)
{
    double next = size;
    if (ms < 150)
        next = std::nearbyint(size * 1.3);
    else if (ms > 250 && size > 5000)
        next = std::nearbyint(size * 0.7);
    // 10000 grows to 13000 after a fast block and falls to 7000 after a slow one. The lower limit
    // still matters, since 6000 would otherwise fall to 4200.
    return std::clamp(int(next), 5000, 800000);
}

// Uploads a file with the BG methods: create, blocks, then save under its name. GlobalBlockSize is
// read and updated, so a caller that keeps the variable starts its next file at the speed already
// learnt; 0 means no size yet. Empty data skips the loop and is created and saved directly. There
// is no cancelling here.
bool TxData::GrabaBytesAlServidor(const QString& name, const QByteArray& Data, int& GlobalBlockSize)
{
    progress(QStringLiteral("Enviando ") + name + QStringLiteral("\r\n\r\nCreando Fichero en el Servidor"));
    const QString created = EnviarBG(QStringLiteral("|FileCreate|") + QString::number(Data.size()));
    if (!okReply(created))
        throw TxDataError(QStringLiteral("GrabaStringAlServidor") + CrLf + created);
    const QString handle = wire::Field(created, 3);
    if (GlobalBlockSize == 0)
        GlobalBlockSize = 10000;
    const qint64 size = Data.size();
    // Positions on the wire count from 1, so each use as an offset into Data subtracts 1.
    qint64 position = 1;
    int errors = 0;
    qint64 nextShow = 0;
    QElapsedTimer started;
    started.start();
    while (position <= size) {
        if (TickMs() >= nextShow) {
            // At least one millisecond is assumed, so that the speed is not divided by zero.
            const double seconds = std::max<double>(started.elapsed(), 1) / 1000.0;
            progress(QStringLiteral("FileUp.. ") + name + CrLf + Whole((position - 1) * 100.0 / size)
                     + QStringLiteral(" - ") + Grouped(position) + QStringLiteral(" / ") + Grouped(size)
                     + QStringLiteral(" - at ") + Whole((position - 1) / 1024.0 / seconds) + QStringLiteral(" kBps (+")
                     + Grouped(GlobalBlockSize) + u')');
            nextShow = TickMs() + 250;
        }
        QByteArray block = Data.mid(position - 1, std::min<qint64>(GlobalBlockSize, size - position + 1));
        // Taken before sending, because the call replaces block with the bytes of the reply.
        const qint64 length = block.size();
        QElapsedTimer timer;
        timer.start();
        QString reply;
        Enviar2BytesBG(QStringLiteral("FileBlockBytes|") + handle + u'|' + QString::number(length) + u'|'
                           + QString::number(position) + u'|' + QString::number(BytesChecksum(block)) + u'|',
                       reply, block);
        if (okReply(reply)) {
            position += length;
            // Errors are counted over the whole file and not reset by a success; the 51st ends the
            // upload. Until then a refused block is cut again from Data at the same position.
            GlobalBlockSize = NextLinkBlockSize(GlobalBlockSize, timer.elapsed());
        } else if (++errors > 50) {
            progress(QString());
            throw TxDataError(QStringLiteral("GrabaStringAlServidor: Mas de 50 errores") + CrLf + name);
        }
    }
    // The checksum and the SHA-256 cover the complete data and go with the save command, in
    // addition to the checksum that each block carried.
    wire::WholeCheck whole;
    whole.add(Data);
    const QString saved = EnviarBG(QStringLiteral("|FileSaveRaw|") + handle + u'|' + QString::number(size) + u'|'
                                   + QString::number(whole.checksum()) + u'|' + name + u'|'
                                   + QString::fromLatin1(whole.sha256Hex()));
    if (!okReply(saved))
        throw TxDataError(QStringLiteral("GrabaBytesAlServidor/FileSave") + CrLf + name + CrLf + saved);
    progress(QString());
    return true;
}

bool TxData::cancelRequested(bool escapeCancela) const
{
    // The flag always counts, while Escape counts only if the caller allows it and a callback is
    // set.
    return xDataCancelando.load() || (escapeCancela && EscapePressed && EscapePressed());
}

void TxData::progress(const QString& text)
{
    if (!SinVentanas && ShowProgress)
        ShowProgress(text);
}

// Sends the blocks for a handle that already exists; creating and saving are left to the callers.
// Returns false only when cancelled, and throws tooManyErrors at the 51st failed block. Cancelling
// is noticed between blocks, not while one is under way.
bool TxData::uploadBlocks(const QByteArray& Data, const QString& handle, const QString& label, bool EscapeCancela,
                          bool showProgress, const QString& tooManyErrors)
{
    const qint64 size = Data.size();
    qint64 position = 1;
    // A fixed 50000 cuts 120000 bytes into 50000, 50000 and 20000. In variable mode it starts at
    // 10000 and NextBlockSize adjusts it after each accepted block.
    qint64 blockSize = BlockVariable ? 10000 : 50000;
    int errors = 0;
    QElapsedTimer started;
    started.start();
    while (position <= size) {
        // MsGlobal is the time of the next check and belongs to the object, so it can carry on
        // from one transfer to the next.
        if (TickMs() >= MsGlobal) {
            if (cancelRequested(EscapeCancela))
                return false;
            if (showProgress) {
                QString text = QStringLiteral("FileUp... ") + NameWithoutFolders(label);
                if (position > 1) {
                    const double seconds = std::max<double>(started.elapsed(), 1) / 1000.0;
                    text += QStringLiteral("\r\n\r\n") + Whole((position - 1) * 100.0 / size) + QStringLiteral("%    ")
                            + Grouped(position) + QStringLiteral(" / ") + Grouped(size) + QStringLiteral("    at ")
                            + Whole((position - 1) / 1024.0 / seconds) + QStringLiteral(" KBytes/seg.");
                }
                progress(text);
            }
            MsGlobal = TickMs() + CancelCheckMs;
        }
        QByteArray block = Data.mid(position - 1, std::min<qint64>(blockSize, size - position + 1));
        // Must be read before the exchange: Enviar2Bytes leaves the reply's bytes in block, and
        // position would advance by the wrong amount.
        const qint64 length = block.size();
        const QString command = QStringLiteral("FileBlockBytes|") + handle + u'|' + QString::number(length) + u'|'
                                + QString::number(position) + u'|' + QString::number(BytesChecksum(block)) + u'|';
        QElapsedTimer timer;
        timer.start();
        QString reply;
        Enviar2Bytes(command, reply, block);
        if (okReply(reply)) {
            position += length;
            if (BlockVariable)
                blockSize = NextBlockSize(blockSize, timer.elapsed());
        } else if (++errors > 50) {
            progress(QString());
            throw TxDataError(tooManyErrors);
        }
    }
    return true;
}

bool TxData::xFileUpBytes(const QString& PfnD, const QByteArray& Data, bool EscapeCancela)
{
    const QString created = Enviar(QStringLiteral("FileCreate|") + QString::number(Data.size()));
    if (!okReply(created))
        throw TxDataError(QStringLiteral("xFileUpBytes273") + CrLf + created);
    const QString handle = wire::Field(created, 3);
    wire::WholeCheck whole;
    whole.add(Data);
    // Resetting it makes the first block check for cancelling and show progress at once. With
    // VentanaContinua the previous deadline stands, so a run of small files does not redraw the
    // window for each one.
    if (!VentanaContinua)
        MsGlobal = 0;
    if (!uploadBlocks(Data, handle, PfnD, EscapeCancela, true,
                      QStringLiteral("xFileUpBytes319: More that 50 errors") + CrLf + PfnD))
        return false;
    // The file gets its name only now, after all the blocks were accepted; the server receives
    // size, checksum and SHA-256 to compare.
    const QString saved = Enviar(QStringLiteral("FileSaveRaw|") + handle + u'|' + QString::number(Data.size()) + u'|'
                                 + QString::number(whole.checksum()) + u'|' + PfnD + u'|'
                                 + QString::fromLatin1(whole.sha256Hex()));
    progress(QString());
    if (!okReply(saved))
        throw TxDataError(QStringLiteral("xFileUpBytes327: FileSave") + CrLf + PfnD + CrLf + saved);
    return true;
}

TxData::BlocksEnd TxData::downloadBlocks(const QString& handle, qint64 size, QByteArray& Data, bool EscapeCancela,
                                         bool numericHandle,
                                         const std::function<QString(qint64, qint64)>& progressText)
{
    // The buffer has its full size from the start but is not initialised, so after Cancelled or
    // TooManyErrors its unfilled part is meaningless. A size of 0 or less gives empty data and
    // Done.
    Data = QByteArray(std::max<qint64>(size, 0), Qt::Uninitialized);
    qint64 position = 1;
    qint64 blockSize = BlockVariable ? 10000 : 50000;
    int errors = 0;
    qint64 nextCheck = 0;
    while (position <= size) {
        if (TickMs() >= nextCheck) {
            if (cancelRequested(EscapeCancela))
                return BlocksEnd::Cancelled;
            if (progressText)
                progress(progressText(position, blockSize));
            nextCheck = TickMs() + CancelCheckMs;
        }
        QString reply;
        QByteArray block;
        QElapsedTimer timer;
        timer.start();
        Enviar2Bytes(QStringLiteral("GetBlockBytes|") + handle + u'|' + QString::number(position) + u'|'
                         + QString::number(blockSize),
                     reply, block);
        // The block may be shorter than requested only at the end. With 25000 bytes and position
        // 20001, a request for 50000 must bring exactly 5000; 4000 would be rejected and asked for
        // again.
        const qint64 length = block.size();
        const QString replyHandle = wire::Field(reply, 3);
        // Comparing as numbers ignores a different spelling of the same handle, such as leading
        // zeros.
        const bool sameHandle = numericHandle ? replyHandle.toLongLong() == handle.toLongLong() : replyHandle == handle;
        // A block must bring bytes, all that was asked or the rest of the
        // data, so that the position never passes bytes that did not come.
        const bool accepted = okReply(reply) && sameHandle && wire::Field(reply, 4).toLongLong() == length
                              && wire::Field(reply, 5).toLongLong() == BytesChecksum(block) && length > 0
                              && position - 1 + length <= size
                              && (length == blockSize || position - 1 + length == size);
        if (accepted) {
            // Safe from overrun because an accepted block ends within size, which is the length
            // allocated above.
            memcpy(Data.data() + position - 1, block.constData(), size_t(length));
            position += length;
            if (BlockVariable)
                blockSize = NextBlockSize(blockSize, timer.elapsed());
        } else if (++errors > 50) {
            return BlocksEnd::TooManyErrors;
        }
    }
    return BlocksEnd::Done;
}

// Downloads a whole file into memory. False means that opening was refused, the user cancelled, or
// closing was refused even though Data is complete; a missing file, too many errors or a wrong
// checksum throw.
bool TxData::xFileDownBytes(const QString& PfnO, QByteArray& Data, bool /*Reload*/, bool EscapeCancela)
{
    const int age = xFileAge(PfnO);
    if (age < 1)
        throw TxDataError(QStringLiteral("xData1132: XfileDownBytes, file not found \"") + PfnO + u'"');
    progress(QStringLiteral("Recibiendo ") + PfnO + QStringLiteral("\r\n\r\nAbriendo Fichero en el Servidor"));
    const QString opened = Enviar(QStringLiteral("OpenFileRaw|") + PfnO + u'|');
    if (!okReply(opened)) {
        progress(QString());
        return false;
    }
    const QString handle = wire::Field(opened, 3);
    const qint64 size = wire::Field(opened, 4).toLongLong();
    bool checksumOk = false;
    const qint64 expectedChecksum = wire::Field(opened, 5).toLongLong(&checksumOk);
    const QByteArray expectedSha = wire::Field(opened, 6).toLatin1().toLower();
    const QString name = NameWithoutFolders(PfnO);
    // Checked before downloadBlocks, which allocates the whole announced size in one go.
    if (size < 0 || size > wire::MaxFileSize)
        throw TxDataError(QStringLiteral("E1694uxd: CheckSum in xFileDownBytes \"") + name + u'"');
    QElapsedTimer started;
    started.start();
    // Captures by reference, which holds because downloadBlocks calls it only while this method is
    // still running.
    const auto text = [&](qint64 position, qint64 blockSize) {
        const double seconds = std::max<double>(started.elapsed(), 1) / 1000.0;
        return QStringLiteral("FileDown.. ") + PfnO + QStringLiteral("\r\n\r\n")
               + Whole((position - 1) * 100.0 / std::max<qint64>(size, 1)) + QStringLiteral("% - ") + Whole(seconds)
               + QStringLiteral(" Sec. - ") + Grouped(position) + QStringLiteral(" / ") + Grouped(size)
               + QStringLiteral(" - at ") + Whole((position - 1) * 8 / 1000.0 / seconds) + QStringLiteral(" Kbps (+")
               + Grouped(blockSize) + u')';
    };
    switch (downloadBlocks(handle, size, Data, EscapeCancela, false, text)) {
    case BlocksEnd::Cancelled:
        return false;
    case BlocksEnd::TooManyErrors:
        progress(QString());
        throw TxDataError(QStringLiteral("E1681UXD: Error in xFileDown (more 50) \"") + name + u'"');
    case BlocksEnd::Done:
        break;
    }
    // The block checksums cover each piece; this covers the assembled file. The checksum field is
    // required, while the SHA-256 is compared only if the server sent one.
    wire::WholeCheck whole;
    whole.add(Data);
    if (!checksumOk || expectedChecksum < 0 || expectedChecksum != whole.checksum()
        || (!expectedSha.isEmpty() && expectedSha != whole.sha256Hex())) {
        progress(QString());
        throw TxDataError(QStringLiteral("E1694uxd: CheckSum in xFileDownBytes \"") + name + u'"');
    }
    const QString closed = Enviar(QStringLiteral("CloseFile|") + handle + u'|');
    progress(QString());
    return okReply(closed);
}

bool TxData::xFileDownBytes(const QString& PfnO, const QString& pfnD, bool Reload, bool EscapeCancela)
{
    // A target that is empty or a folder receives the server's file name: "C:\Tmp\" with
    // "Datos\a.txt" becomes "C:\Tmp\a.txt". An empty target gives a name relative to the current
    // folder.
    QString target = pfnD;
    if (target.isEmpty() || target.endsWith(u'/') || target.endsWith(u'\\') || QFileInfo(target).isDir()) {
        if (!target.isEmpty() && !target.endsWith(u'/') && !target.endsWith(u'\\'))
            target += u'/';
        target += NameWithoutFolders(PfnO);
    }
    const int age = xFileAge(PfnO);
    if (age <= 0)
        throw TxDataError(QStringLiteral("xData1261: No se encontro el fichero \"") + PfnO
                          + QStringLiteral("\" en el servidor."));
    if (QFileInfo::exists(target)) {
        // An equal age is taken to mean the same file, so nothing is downloaded unless Reload is
        // set.
        if (wire::FileAgeOf(target) == age && !Reload)
            return true;
        QFile::remove(target);
    }
    QByteArray bytes;
    if (!xFileDownBytes(PfnO, bytes, Reload, EscapeCancela))
        return false;
    if (!MakeOwnerOnlyPath(QFileInfo(target).absolutePath()))
        throw TxDataError(QStringLiteral("1745uxd: In CreateDir \"") + pfnD + u'"');
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves no partial file under the target name.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !SetOwnerOnly(file) || file.write(bytes) != bytes.size() || !file.commit())
        throw TxDataError(QStringLiteral("1745uxd: In CreateDir \"") + pfnD + u'"');
    // Set after the commit, since writing gives the file a new time. Without it the age test above
    // would not match next time and the file would be downloaded again.
    wire::SetFileAgeOf(target, age);
    return true;
}

// Uploads data that gets no file name: it stops after the blocks and sends no FileSaveRaw. The
// returned "Ok|handle|" can be passed straight to xDataDownBytes. An empty result means cancelled;
// errors throw.
QString TxData::xDataUpBytes(const QByteArray& Data, bool EscapeCancela)
{
    const QString created = Enviar(QStringLiteral("FileCreate|") + QString::number(Data.size()));
    if (!okReply(created))
        throw TxDataError(QStringLiteral("xDataUpBytes636") + CrLf + created);
    const QString handle = wire::Field(created, 3);
    if (!VentanaContinua)
        MsGlobal = 0;
    if (!uploadBlocks(Data, handle, QString(), EscapeCancela, false,
                      QStringLiteral("xDataUpBytes682: More that 50 errors")))
        return {};
    return QStringLiteral("Ok|") + handle + u'|';
}

QString TxData::xDataUpBytesStr(const QString& Data, bool EscapeCancela)
{
    return xDataUpBytes(UnicodeToAnsi(Data), EscapeCancela);
}

bool TxData::xDataDownBytes(const QString& id, qint64 isize, bool EscapeCancela, QByteArray& Data)
{
    // Takes the handle alone or the whole "Ok|handle|" that the upload returns.
    const QString handle = id.contains(u'|') ? wire::Field(id, 2) : id;
    // No whole checksum is compared here, only those of the blocks, and the size comes from the
    // caller. No progress text is given, so the window is not updated during the blocks.
    switch (downloadBlocks(handle, isize, Data, EscapeCancela, true, {})) {
    case BlocksEnd::Cancelled:
        return false;
    case BlocksEnd::TooManyErrors:
        progress(QString());
        // Set only for too many errors, so after a cancel LastErrorMessage keeps its earlier
        // value. Unlike the upload, this does not throw.
        LastErrorMessage = QStringLiteral("error en transmisión de ficheros");
        return false;
    case BlocksEnd::Done:
        break;
    }
    return true;
}

bool TxData::xDataDownBytesStr(const QString& id, qint64 isize, QString& Data, bool EscapeCancela)
{
    QByteArray bytes;
    const bool ok = xDataDownBytes(id, isize, EscapeCancela, bytes);
    // Assigned even on failure, when the bytes may be partly unfilled; Data may be used only if
    // the result is true.
    Data = AnsiToUnicode(bytes);
    return ok;
}
