#include "sync/ServerSide.h"

#include "core/NumberText.h"
#include "sync/LinkProtocol.h"
#include "sync/TxData.h"

namespace {

bool IsOk(const QString& reply)
{
    return reply.startsWith(u"Ok", Qt::CaseInsensitive);
}

QString Num(double value)
{
    return NumToText(99, false, value);
}

} // namespace

QString ServerSide::checked(const QString& command)
{
    const QString reply = m_client.Enviar(command);
    if (!IsOk(reply))
        throw SyncRemoteFailure{reply.isEmpty() ? QStringLiteral("No connection") : reply};
    return reply;
}

QString ServerSide::getLine(qint64 id)
{
    return wire::UnescapeBars(wire::Field(checked(QStringLiteral("|GetLine|") + QString::number(id) + u'|'), 4));
}

bool ServerSide::postLine(qint64 id, const QString& text)
{
    checked(QStringLiteral("|PostLine|") + QString::number(id) + u'|' + wire::EscapeBars(text) + u'|');
    return true;
}

QList<qint64> ServerSide::lastSyncRecordIds(const QString& pcid)
{
    // The whole item, so that one PCID never matches another that begins with it.
    const QString reply = checked(QStringLiteral("|GetList|25000001|25999999|<124>PCID:") + pcid
                                  + QStringLiteral("<124>||||||"));
    QList<qint64> ids;
    const QString value = wire::Field(reply, 3);
    if (!value.isEmpty()) {
        bool ok = false;
        const qint64 id = value.section(u'.', 0, 0).toLongLong(&ok);
        if (ok && id > 0)
            ids << id;
    }
    return ids;
}

qint64 ServerSide::nextId(qint64 block)
{
    const QString reply = m_client.Enviar(QStringLiteral("|NextId|") + QString::number(block) + u'|');
    return IsOk(reply) ? wire::Field(reply, 3).toLongLong() : 0;
}

TDateTime ServerSide::nowUtc()
{
    return m_client.xGetNowUTC();
}

QString ServerSide::bytesCommand(const QString& command, QByteArray& block)
{
    QString reply;
    m_client.Enviar2Bytes(command, reply, block);
    return reply;
}

QString ServerSide::findChangesRT(TDateTime cutoff, qint64 first, qint64 last, QByteArray& block)
{
    block.clear();
    return bytesCommand(QStringLiteral("FindChangesRT|") + Num(cutoff) + u'|' + QString::number(first) + u'|'
                            + QString::number(last),
                        block);
}

QString ServerSide::findChangesByTime(TDateTime cutoff, qint64 offset, int page, QByteArray& block)
{
    block.clear();
    return bytesCommand(QStringLiteral("FindChangesByTime|") + Num(cutoff) + u'|' + QString::number(offset) + u'|'
                            + QString::number(page),
                        block);
}

QString ServerSide::readingRegs(const QByteArray& request, QByteArray& block)
{
    block = request;
    return bytesCommand(QStringLiteral("ReadingRegs"), block);
}

QString ServerSide::sendingChanges(const QByteArray& records)
{
    QByteArray block = records;
    return bytesCommand(QStringLiteral("SendingChanges"), block);
}

qint32 ServerSide::fileAge(const QString& path)
{
    const QString reply = m_client.Enviar(QStringLiteral("|GetFileAge|") + path);
    if (IsOk(reply))
        return wire::Field(reply, 3).toInt();
    // The server answered and refuses the name (one outside the account's
    // folder, say): it holds no such file, and a record naming it does not
    // stop the pass.
    if (wire::Field(reply, 1) == u"Error" && wire::Field(reply, 2).compare(u"GetFileAge", Qt::CaseInsensitive) == 0)
        return -1;
    throw SyncRemoteFailure{reply.isEmpty() ? QStringLiteral("No connection") : QStringLiteral("Error en ") + path};
}

bool ServerSide::setFileAge(const QString& path, qint32 age)
{
    return m_client.xSetFileAge(path, age);
}

bool ServerSide::download(const QString& path, QByteArray& bytes)
{
    try {
        return m_client.xFileDownBytes(path, bytes, true, true);
    } catch (const TxDataError&) {
        return false;
    }
}

bool ServerSide::upload(const QString& path, const QByteArray& bytes)
{
    try {
        return m_client.xFileUpBytes(path, bytes, true);
    } catch (const TxDataError&) {
        return false;
    }
}
