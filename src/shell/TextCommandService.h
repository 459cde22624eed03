#pragma once
// The serving side of the data module's text commands: one request text in,
// one reply text out (and a block of bytes beside it for the byte variant).
// The requests move whole files between two copies of the program in blocks
// with lengths and checksums, answer questions about files under a root
// folder and make backups of the data file through callbacks.
//
// The service has no authentication of its own: it may only ever be served
// behind a login that already checked the peer.
//
// Open transfers live in numbered slots. A slot keeps its number until it is
// trimmed from the end of the list; a slot left idle for ten minutes loses
// its bytes (but not its number), so an abandoned transfer holds no file.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// A request line without one trailing "\n" and then one "\r", each cut only
// while more than 3 characters are left.
QString CutLineEnd(QString s);

class TextCommandService
{
public:
    struct Slot
    {
        QString FileName;
        QString Data;
        QByteArray RawBytes;
        QDateTime UltimoAcceso; // invalid once the slot is closed
    };

    // Every path of a request is taken relative to `root`, and must stay in it.
    explicit TextCommandService(const QString& root);

    // Text requests (reply text) and byte-block requests (reply text; `bytes`
    // carries the block sent in, or the block returned).
    QString ProcesaComando(const QString& request);
    QString ProcesaComandoBytes(const QString& request, QByteArray& bytes);

    // The two copies of the data file ("HacerBackUpDia", "HacerBackUp");
    // unset ones answer with an error reply.
    std::function<bool()> backupDaily;
    std::function<bool()> backupTimed;
    // The shared attachment folder answered by "GetDirAdjuntos".
    QString attachmentsPath;
    // The record text of an id for "GetLine_OLD"; false when there is none.
    std::function<bool(const QString& id, QString* campos)> findLine;
    // The data file of the serving copy: no request reads, writes, moves or
    // deletes it (nor its journal files beside it).
    QString dataFile;
    // Asked before a request runs: why its command is refused to the user
    // the program runs for (AccessRights.h), empty when it may run; the
    // refusal is the reply and nothing runs. Unset: every command runs.
    std::function<QString(const QString& command)> refusal;
    // The clock (tests move it on).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

    // Open transfers at once, and the largest file "FileCreate" makes room for.
    static constexpr qsizetype MaxSlots = 64;
    static constexpr qint64 MaxFileBytes = qint64(256) * 1024 * 1024;

    const QList<Slot>& entries() const { return m_slots; }
    QString root() const { return m_root; }

    // The absolute path of a request's path inside the root, or empty when it
    // is absolute, names a drive, holds "..", or resolves (through links)
    // outside the root.
    static QString ConfinedPath(const QString& root, const QString& requestPath);

private:
    QString run(const QString& request);
    QString runBytes(const QString& request, QByteArray& bytes);
    Slot& slotAt(const QString& number);
    QString path(const QString& field) const;
    // path(), for a command that acts on one file: refuses a folder and the
    // data file.
    QString filePath(const QString& field) const;
    void addSlot(const Slot& slot);
    void closeSlot(int index);
    void freeIdleSlots();

    QString m_root;
    QList<Slot> m_slots;
};

// Packed local date and time of a file ("file date"), -1 when it is missing,
// and the way back.
qint32 LocalFileAge(const QString& path);
bool SetLocalFileAge(const QString& path, qint32 age);
