#pragma once
// The local side of the synchronisation: the record store through the
// shell's facade and data module, and the data folder through the
// data-folder file operations. Every operation holds the record-store lock
// only for its own length, so the user interface keeps working beside a
// background pass.

#include "sync/DataFolderFiles.h"
#include "sync/SyncPorts.h"

class RecordFacade;
class TData_Q11;

class RecordStoreSide : public SyncLocalSide
{
public:
    RecordStoreSide(TData_Q11& data, RecordFacade& facade, const QString& dataRoot);

    QString mainText(qint64 id) override;
    QString deletedText(qint64 id) override;
    bool post(qint64 id, const QString& text, bool keepStamp) override;
    bool deleteQuietly(qint64 id, const QString& asText) override;
    bool deleteAsChange(qint64 id) override;
    QList<qint64> idsOfKindContaining(int kind, const QString& contains) override;
    qint64 nextId(qint64 sameKindAs) override;
    void inTransaction(const std::function<void()>& writes) override;
    bool scanChangedSince(TDateTime fromStamp, const std::function<bool()>& stop,
                          const std::function<void(const LocalChangeRow&)>& row) override;

    qint32 fileAge(const QString& path) override;
    bool readFile(const QString& path, QByteArray& bytes) override;
    bool writeFile(const QString& path, const QByteArray& bytes, qint32 age) override;
    bool copyFile(const QString& from, const QString& to) override;
    bool deleteFile(const QString& path) override;
    QStringList filesOf(const QString& mask) override;
    qint64 countChangedSince(TDateTime fromStamp) override;
    void tableRows(qint64* deleted, qint64* main) override;
    QString agreedText(qint64 id) override;
    void setAgreedText(qint64 id, const QString& text) override;
    QString pendingAgreedText(qint64 id, QString* serverText) override;
    void setPendingAgreedText(qint64 id, const QString& text, const QString& serverText) override;
    void keepMergeLoser(qint64 id, const QString& text) override;
    qint32 agreedFileAge(const QString& path) override;
    void setAgreedFileAge(const QString& path, qint32 age) override;
    void keepLosingFile(const QString& path, const QByteArray& bytes, qint32 age) override;

    // The error log where refused file names are written, once per name and run.
    QString refusalLog() const;

private:
    bool allowedFile(const QString& path, const char* direction);
    void ensureSyncTables();

    TData_Q11& m_data;
    RecordFacade& m_facade;
    DataFolderFiles m_files;
    QString m_root;
    bool m_tablesReady = false;
};
