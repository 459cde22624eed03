#pragma once
// A record store and an account in memory, for the rules of one id.

#include "core/RecordText.h"
#include "sync/SyncPorts.h"

#include <QMap>

namespace synctest {

class FakeLocal : public SyncLocalSide
{
public:
    QMap<qint64, QString> main;
    QMap<qint64, QString> borrados;
    QMap<QString, QPair<QByteArray, qint32>> files;
    qint64 nextFree = 0;
    int posts = 0;
    double now = 46000.5;

    QString mainText(qint64 id) override { return main.value(id); }
    QString deletedText(qint64 id) override { return borrados.value(id); }
    bool post(qint64 id, const QString& text, bool keepStamp) override
    {
        QString t = text;
        if (!keepStamp)
            SetRegFloat(t, QStringLiteral("FechaRecUTC"), now);
        main[id] = t;
        borrados.remove(id);
        ++posts;
        return true;
    }
    bool deleteQuietly(qint64 id, const QString& asText) override
    {
        if (!main.contains(id))
            return false;
        QString t = asText.isEmpty() ? main.take(id) : asText;
        main.remove(id);
        SetRegStr(t, QStringLiteral("BorradoREC"), QStringLiteral("SI"));
        borrados[id] = t;
        return true;
    }
    QList<qint64> idsOfKindContaining(int kind, const QString& contains) override
    {
        QList<qint64> ids;
        for (auto it = main.cbegin(); it != main.cend(); ++it)
            if (it.key() / 1000000 == kind && it.value().contains(contains))
                ids << it.key();
        return ids;
    }
    qint64 nextId(qint64 sameKindAs) override { return nextFree ? nextFree : sameKindAs / 1000000 * 1000000 + 777; }
    void inTransaction(const std::function<void()>& writes) override { writes(); }
    bool scanChangedSince(TDateTime, const std::function<bool()>&,
                          const std::function<void(const LocalChangeRow&)>&) override
    {
        return true;
    }
    qint32 fileAge(const QString& path) override { return files.contains(path) ? files[path].second : -1; }
    bool readFile(const QString& path, QByteArray& bytes) override
    {
        bytes = files.value(path).first;
        return files.contains(path);
    }
    bool writeFile(const QString& path, const QByteArray& bytes, qint32 age) override
    {
        files[path] = {bytes, age};
        return true;
    }
    bool copyFile(const QString& from, const QString& to) override
    {
        if (!files.contains(from))
            return false;
        files[to] = files[from];
        return true;
    }
    bool deleteFile(const QString& path) override
    {
        files.remove(path);
        return true;
    }
    QStringList filesOf(const QString&) override { return {}; }
};

class FakeRemote : public SyncRemoteSide
{
public:
    QMap<qint64, QString> records;
    QMap<QString, QPair<QByteArray, qint32>> files;

    QString getLine(qint64 id) override { return records.value(id); }
    bool postLine(qint64 id, const QString& text) override
    {
        records[id] = text;
        return true;
    }
    QList<qint64> lastSyncRecordIds(const QString&) override { return {}; }
    qint64 nextId(qint64 block) override { return block + 1; }
    TDateTime nowUtc() override { return 46000.5; }
    QString findChangesRT(TDateTime, qint64, qint64, QByteArray&) override { return QStringLiteral("Ok"); }
    QString findChangesByTime(TDateTime, qint64, int, QByteArray&) override { return QStringLiteral("Ok"); }
    QString readingRegs(const QByteArray&, QByteArray&) override { return QStringLiteral("Ok"); }
    QString sendingChanges(const QByteArray&) override { return QStringLiteral("Ok"); }
    qint32 fileAge(const QString& path) override { return files.contains(path) ? files[path].second : -1; }
    bool setFileAge(const QString& path, qint32 age) override
    {
        files[path].second = age;
        return true;
    }
    bool download(const QString& path, QByteArray& bytes) override
    {
        bytes = files.value(path).first;
        return files.contains(path);
    }
    bool upload(const QString& path, const QByteArray& bytes) override
    {
        files[path].first = bytes;
        return true;
    }
};

} // namespace synctest
