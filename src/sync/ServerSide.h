#pragma once
// The server side of the synchronisation: the cloud account through one
// data-server client, used only on the thread that connected it. A refused
// or broken record exchange raises SyncRemoteFailure, so that a pass never
// reads a failure as "no such record".

#include "sync/SyncPorts.h"

class TxData;

class ServerSide : public SyncRemoteSide
{
public:
    explicit ServerSide(TxData& client) : m_client(client) {}

    QString getLine(qint64 id) override;
    bool postLine(qint64 id, const QString& text) override;
    QList<qint64> lastSyncRecordIds(const QString& pcid) override;
    qint64 nextId(qint64 block) override;
    TDateTime nowUtc() override;

    QString findChangesRT(TDateTime cutoff, qint64 first, qint64 last, QByteArray& block) override;
    QString findChangesByTime(TDateTime cutoff, qint64 offset, int page, QByteArray& block) override;
    QString readingRegs(const QByteArray& request, QByteArray& block) override;
    QString sendingChanges(const QByteArray& records) override;

    qint32 fileAge(const QString& path) override;
    bool setFileAge(const QString& path, qint32 age) override;
    bool download(const QString& path, QByteArray& bytes) override;
    bool upload(const QString& path, const QByteArray& bytes) override;

private:
    QString checked(const QString& command);
    // A command of the bytes framing; the block goes out and the reply's comes back in it.
    QString bytesCommand(const QString& command, QByteArray& block);
    TxData& m_client;
};
