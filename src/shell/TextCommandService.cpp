/*
 * Answers text requests whose fields are joined by "|", working on files beneath one root folder
 * and on a table of slots that hold transfers in memory. ProcesaComando and ProcesaComandoBytes
 * cut the line end, ask the refusal hook, free idle slots and pass the request to run or runBytes;
 * exceptions from there become "Error|" replies. A download opens a slot, fetches blocks by slot
 * number and closes it. An upload creates a slot, fills it and saves it, and the save closes it.
 * Both entry points share the slots, so a transfer opened by one can go on through the other.
 */
#include "shell/TextCommandService.h"

#include "core/Files.h"
#include "core/TextChecksums.h"
#include "core/TextRoutines.h"
#include "platform/error/Q11Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Slots untouched for longer than this lose their contents in freeIdleSlots but keep their place
// in the table.
constexpr qint64 IdleFreeSeconds = 10 * 60;
// When a slot is closed, slots at the end of the table untouched for longer than this are removed
// with it.
constexpr qint64 TrimAfterSeconds = 60;

// Reply(true, "CloseFile", {"3"}, true) gives "Ok|CloseFile|3|". Fields are joined as they are, so
// GetLine_OLD and HacerDir turn "|" into "<124>" before they call this.
QString Reply(bool ok, const QString& command, const QStringList& fields, bool closingBar)
{
    QString out = (ok ? QStringLiteral("Ok|") : QStringLiteral("Error|")) + command;
    for (const QString& field : fields)
        out += u'|' + field;
    if (closingBar)
        out += u'|';
    return out;
}


// Fields count from 1, and field 1 is the command. A missing field reads as empty text, which
// ToInteger and ConfinedPath both refuse.
QString Param(const QStringList& parts, int n)
{
    return parts.value(n - 1);
}

// Blanks around the number are accepted; empty or other text throws, and the entry points turn
// that into an error reply.
qint64 ToInteger(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Q11Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// Stricter than ToInteger, which trims: " 3" is a number there but not plain digits here.
bool PlainDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// The rest of the text after its n-th "|".
QString AfterBar(const QString& text, int n)
{
    // Starting at -1 makes the first search begin at position 0. For "FileBlock|0|3|99|a|b" and n
    // = 4 the result is "a|b", so the last field may itself contain bars.
    qsizetype at = -1;
    for (int i = 0; i < n; ++i) {
        at = text.indexOf(u'|', at + 1);
        if (at < 0)
            return {};
    }
    return text.mid(at + 1);
}

// Writes each byte as two letters from "K" (75) to "Z" (90), high half first: 0x1F gives "LZ". The
// text therefore never contains a bar or a line break.
QString HexLetters(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out += QChar(75 + (b >> 4));
        out += QChar(75 + (b & 15));
    }
    return out;
}

} // namespace

// Removes at most one line feed and then one carriage return, each only while the text is longer
// than three characters: "abc\r\n" becomes "abc", but "ab\r\n" stops at "ab\r".
QString CutLineEnd(QString s)
{
    if (s.size() > 3 && s.endsWith(u'\n'))
        s.chop(1);
    if (s.size() > 3 && s.endsWith(u'\r'))
        s.chop(1);
    return s;
}

// Packs the local modification time into the DOS layout: year since 1980 from bit 25, month from
// 21, day from 16, hour from 11, minute from 5 and seconds halved in the lowest bits. 2024-03-15
// 10:30:20 gives 1483690954. An odd second is rounded down, and -1 means that nothing exists at
// the path.
qint32 LocalFileAge(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return -1;
    const QDateTime t = info.lastModified().toLocalTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return qint32((quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16)
                  | (quint32(h.hour()) << 11) | (quint32(h.minute()) << 5) | quint32(h.second() / 2));
}

bool SetLocalFileAge(const QString& path, qint32 age)
{
    // Unpacking goes through the unsigned type because dates from 2044 on set the top bit and are
    // negative as qint32; a signed shift would spoil the year.
    const auto a = quint32(age);
    const QDate d(int(a >> 25) + 1980, int((a >> 21) & 15), int((a >> 16) & 31));
    const QTime h(int((a >> 11) & 31), int((a >> 5) & 63), int(a & 31) * 2);
    // An age of 0 unpacks to month 0 and day 0, and -1 to month 15, so both are refused before the
    // file is opened.
    if (!d.isValid() || !h.isValid())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // setFileTime works only on an open file, hence the open above.
    return file.setFileTime(QDateTime(d, h), QFileDevice::FileModificationTime);
}

TextCommandService::TextCommandService(const QString& root) : m_root(root) {}

// Turns the path of a request into a full path beneath root, or into empty text when it is
// refused. The target need not exist yet.
QString TextCommandService::ConfinedPath(const QString& root, const QString& requestPath)
{
    QString rel = requestPath;
    rel.replace(u'\\', u'/');
    // Backslashes are already slashes here, so a network path is caught by the leading slash, and
    // a drive letter by the colon in second place.
    if (rel.isEmpty() || rel.startsWith(u'/') || (rel.size() >= 2 && rel.at(1) == u':'))
        return {};
    const QStringList parts = rel.split(u'/', Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    // The canonical form is empty when the root does not exist, and then every request path is
    // refused.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return {};
    const QString full = QDir(canonicalRoot).filePath(parts.join(u'/'));
    // The deepest part that exists decides where the path really leads.
    QString probe = full;
    // With only "a" present, "a/new/x.txt" is probed up to "a". A symbolic link stops the climb
    // even when its target is missing; its canonical path is then empty and the test below refuses
    // it.
    while (!QFileInfo(probe).exists() && !QFileInfo(probe).isSymLink() && probe.size() > canonicalRoot.size())
        probe = QFileInfo(probe).path();
    const QString canonical = QFileInfo(probe).canonicalFilePath();
    // The added slash matters: without it a root "/data" would also admit "/database".
    if (canonical != canonicalRoot && !canonical.startsWith(canonicalRoot + u'/'))
        return {};
    return full;
}

// Gives ConfinedPath's result or throws. Folders and the data file are accepted, so the commands
// that call it directly only query size, age, existence or a listing.
QString TextCommandService::path(const QString& field) const
{
    const QString full = ConfinedPath(m_root, field);
    if (full.isEmpty())
        throw Q11Error(QStringLiteral("Path outside the program folder refused: \"%1\"").arg(field));
    return full;
}

// The stricter form of path(), for commands that read a file's contents or change files.
QString TextCommandService::filePath(const QString& field) const
{
    const QString full = path(field);
    const QFileInfo info(full);
    // Only files: a folder (the root itself included) is never copied, moved,
    // dated or sent to the bin through a request.
    if (info.isDir())
        throw Q11Error(QStringLiteral("Path names a folder, refused: \"%1\"").arg(field));
    if (!dataFile.isEmpty()) {
        const QFileInfo data(dataFile);
        const QString canonicalData = data.canonicalFilePath();
        // A file that does not exist has no canonical path, so its folder's is used with the name
        // added. This lets a journal name be recognised while no such file is there.
        const QString canonical = info.exists() ? info.canonicalFilePath()
                                                : QFileInfo(info.path()).canonicalFilePath() + u'/' + info.fileName();
        // The absolute path stands in while the data file itself has not been created.
        const QString base = canonicalData.isEmpty() ? data.absoluteFilePath() : canonicalData;
        // The data file and the journal files beside it are the store's alone.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            if (canonical.compare(base + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
                throw Q11Error(QStringLiteral("The data file cannot be the subject of a request: \"%1\"").arg(field));
    }
    return full;
}

// The new slot goes to the end, so right after this call its number is m_slots.size() - 1, which
// the callers send back.
void TextCommandService::addSlot(const Slot& slot)
{
    if (m_slots.size() >= MaxSlots)
        throw Q11Error(QStringLiteral("Too many open transfers (%1)").arg(MaxSlots));
    m_slots.append(slot);
}

// Numbers are positions from 0. The reference holds only until the list changes, so finish with it
// before adding or closing a slot. A freed slot still in the table is returned too, with empty
// contents.
TextCommandService::Slot& TextCommandService::slotAt(const QString& number)
{
    bool ok = false;
    const qint64 i = number.trimmed().toLongLong(&ok);
    if (!ok || i < 0 || i >= m_slots.size())
        throw Q11Error(QStringLiteral("i>=Length(FileData)"));
    return m_slots[qsizetype(i)];
}

// A slot number is a position, so a slot in the middle is emptied but not removed, or the later
// ones would change number. With 0, 1 and 2 in recent use, closing 1 keeps three entries; closing
// 2 then removes both 2 and 1.
void TextCommandService::closeSlot(int index)
{
    Slot& slot = m_slots[index];
    slot.Data.clear();
    slot.RawBytes = QByteArray();
    // A null time marks the slot as free, which lets the loop below remove it once it is last.
    slot.UltimoAcceso = QDateTime();
    const QDateTime limit = now().addSecs(-TrimAfterSeconds);
    while (!m_slots.isEmpty()) {
        const QDateTime& last = m_slots.last().UltimoAcceso;
        if (last.isValid() && last >= limit)
            break;
        m_slots.removeLast();
    }
}

// Runs before each accepted request. Already freed slots have no valid time and are skipped;
// entries stay in place, so the numbers of other transfers hold.
void TextCommandService::freeIdleSlots()
{
    const QDateTime limit = now().addSecs(-IdleFreeSeconds);
    for (Slot& slot : m_slots)
        if (slot.UltimoAcceso.isValid() && slot.UltimoAcceso < limit) {
            slot.Data.clear();
            slot.RawBytes = QByteArray();
            slot.UltimoAcceso = QDateTime();
        }
}

QString TextCommandService::ProcesaComando(const QString& requestIn)
{
    // The line end goes first, since it would otherwise count as part of the last field.
    const QString request = CutLineEnd(requestIn);
    const QString command = request.section(u'|', 0, 0);
    // Without a refusal hook every command goes on; a refused one is answered before any slot is
    // touched.
    if (const QString why = refusal ? refusal(command) : QString(); !why.isEmpty())
        return Reply(false, command, {why}, false);
    try {
        freeIdleSlots();
        return run(request);
    } catch (const Q11Error& e) {
        return QStringLiteral("Error|Command \"%1\", message \"%2\".").arg(command, e.message());
    } catch (const std::exception& e) {
        return QStringLiteral("Error|Command \"%1\", message \"%2\".").arg(command, QString::fromUtf8(e.what()));
    }
}

// Works as ProcesaComando does, with bytes carrying the binary block beside the text:
// GetBlockBytes fills it and FileBlockBytes reads it.
QString TextCommandService::ProcesaComandoBytes(const QString& requestIn, QByteArray& bytes)
{
    const QString request = CutLineEnd(requestIn);
    const QString command = request.section(u'|', 0, 0);
    if (const QString why = refusal ? refusal(command) : QString(); !why.isEmpty())
        return Reply(false, command, {why}, false);
    try {
        freeIdleSlots();
        return runBytes(request, bytes);
    } catch (const Q11Error& e) {
        return QStringLiteral("Error|Comando \"%1\", excepción con mensaje \"%2\".").arg(command, e.message());
    } catch (const std::exception& e) {
        return QStringLiteral("Error|Comando \"%1\", excepción con mensaje \"%2\".")
            .arg(command, QString::fromUtf8(e.what()));
    }
}

QString TextCommandService::run(const QString& s)
{
    const QStringList p = s.split(u'|');
    const QString cmd = p.value(0);
    // Commands match in any letter case, but replies repeat the command as the caller wrote it.
    auto is = [&](const char* name) { return cmd.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    auto p_ = [&](int n) { return Param(p, n); };

    if (is("GetLine_OLD")) {
        QString campos;
        if (!findLine || !findLine(p_(2), &campos))
            return QStringLiteral("Error|") + s + QStringLiteral("|FindKey=False");
        // Bars are escaped inside the found text only, before the fields are joined; line breaks
        // are escaped over the whole reply, which stays on one line.
        QString out = Reply(true, cmd, {p_(2), QString(campos).replace(u'|', QStringLiteral("<124>"))}, true);
        out.replace(u'\r', QStringLiteral("<13>"));
        out.replace(u'\n', QStringLiteral("<10>"));
        return out;
    }
    if (is("SetFileAge")) {
        const QString file = filePath(p_(2));
        if (!SetLocalFileAge(file, qint32(ToInteger(p_(3)))))
            throw Q11Error(QStringLiteral("Cannot set the date of \"%1\"").arg(p_(2)));
        return Reply(true, cmd, {p_(3)}, false);
    }
    if (is("FileCopy")) {
        const QString source = filePath(p_(2));
        const QString target = filePath(p_(3));
        // The folder is prepared before the copy writes into it, and SetOwnerOnly follows once the
        // target has been written.
        MakeOwnerOnlyPath(QFileInfo(target).path());
        CopyFileKeepDate(source, target, true, true);
        SetOwnerOnly(target);
        return Reply(QFileInfo(target).isFile(), cmd, {p_(2), p_(3)}, false);
    }
    if (is("RenameFile")) {
        const QString from = filePath(p_(2));
        const QString to = filePath(p_(3));
        QFile::rename(from, to);
        return Reply(QFileInfo(to).isFile(), cmd, {p_(2), p_(3)}, false);
    }
    if (is("FileCreate")) {
        const qint64 size = ToInteger(p_(2));
        if (size < 0 || size > MaxFileBytes)
            throw Q11Error(QStringLiteral("File size out of range: %1").arg(size));
        // addSlot makes the same test, but here it comes before the buffer is allocated, which may
        // be as large as MaxFileBytes.
        if (m_slots.size() >= MaxSlots)
            throw Q11Error(QStringLiteral("Too many open transfers (%1)").arg(MaxSlots));
        Slot slot;
        // The buffer has its full size from the start, because FileBlockBytes writes into it by
        // position and never enlarges it.
        slot.RawBytes = QByteArray(qsizetype(size), '\0');
        slot.UltimoAcceso = now();
        addSlot(slot);
        return Reply(true, cmd, {QString::number(m_slots.size() - 1)}, true);
    }
    if (is("FileBlock")) {
        Slot& slot = slotAt(p_(2));
        // Taken from the whole request and not from p, because the block may contain bars.
        const QString block = AfterBar(s, 4);
        // Length and checksum cover the block as sent, before its markers are decoded: "a<KXR10>b"
        // counts as 9 characters, not 3. On a mismatch the slot stays as it was.
        if (!PlainDigits(p_(2)) || ToInteger(p_(3)) != block.size() || ToInteger(p_(4)) != StrChecksum(block))
            return Reply(false, cmd, {}, true);
        QString text = block;
        text.replace(QStringLiteral("<KXR10>"), QStringLiteral("\n"));
        text.replace(QStringLiteral("<KXR13>"), QStringLiteral("\r"));
        // Text blocks carry no position and are appended as they arrive, so the sender must keep
        // them in order.
        slot.Data += text;
        slot.UltimoAcceso = now();
        return Reply(true, cmd, {p_(2)}, true);
    }
    if (is("FileSave") || is("FileSaveRaw")) {
        const bool raw = is("FileSaveRaw");
        const int index = int(ToInteger(p_(2)));
        Slot& slot = slotAt(p_(2));
        const QString target = filePath(p_(5));
        // Raw contents are measured in bytes, text in QString's UTF-16 units; the sender must
        // count the same way.
        const qint64 length = raw ? slot.RawBytes.size() : slot.Data.size();
        const qint32 checksum = raw ? BytesChecksum(slot.RawBytes) : StrChecksum(slot.Data);
        const qint64 wantLength = ToInteger(p_(3));
        const qint64 wantChecksum = ToInteger(p_(4));
        QString reply;
        // The file is written only when the whole transfer matches the announced length and
        // checksum; a negative checksum never matches.
        if (length == wantLength && wantChecksum >= 0 && checksum == wantChecksum) {
            MakeOwnerOnlyPath(QFileInfo(target).path());
            if (raw)
                BytesToFile(target, slot.RawBytes);
            else
                StringToFile(target, slot.Data);
            SetOwnerOnly(target);
            reply = Reply(true, cmd, {p_(2)}, true);
        } else {
            reply = Reply(false, cmd, {QStringLiteral("Error en checksum o tamaño: %1 >> %2 : %3 >> %4")
                                           .arg(length).arg(p_(3)).arg(checksum).arg(p_(4))},
                          false);
        }
        // The slot is closed after a mismatch as well, so a failed save needs a new transfer from
        // FileCreate. An exception above, such as a refused path, skips this and leaves it open.
        closeSlot(index);
        return reply;
    }
    if (is("GetBlock") || is("GetBlockRaw")) {
        Slot& slot = slotAt(p_(2));
        const qint64 start = ToInteger(p_(3));
        const qint64 count = ToInteger(p_(4));
        // Positions count from 1, while mid counts from 0. A start past the end is no error and
        // gives an empty block.
        if (start < 1 || count < 0)
            throw Q11Error(QStringLiteral("i>=Length(FileData)"));
        QString text;
        if (is("GetBlock")) {
            int consumed = 0;
            text = EscapeLineBreaksMax(slot.Data.mid(qsizetype(start - 1), qsizetype(count)), int(count), consumed);
        } else {
            // Each byte becomes two letters, so a count of 100 gives up to 200; the size and
            // checksum in the reply are those of the letters.
            text = HexLetters(slot.RawBytes.mid(qsizetype(start - 1), qsizetype(count)));
        }
        slot.UltimoAcceso = now();
        return Reply(true, cmd, {p_(2), QString::number(text.size()), QString::number(StrChecksum(text)), text},
                     false);
    }
    if (is("CloseFile")) {
        // Called only for its check: it throws on an unknown number before closeSlot indexes the
        // list directly.
        slotAt(p_(2));
        closeSlot(int(ToInteger(p_(2))));
        return Reply(true, cmd, {p_(2)}, true);
    }
    if (is("OpenFile")) {
        Slot slot;
        // The whole file is read at once, so later blocks come from this copy even if the file
        // changes meanwhile. The size and checksum sent back describe the same copy.
        slot.Data = FileToString(filePath(p_(2)));
        slot.UltimoAcceso = now();
        addSlot(slot);
        return Reply(true, cmd,
                     {QString::number(m_slots.size() - 1), QString::number(slot.Data.size()),
                      QString::number(StrChecksum(slot.Data))},
                     false);
    }
    if (is("OpenFileRaw")) {
        Slot slot;
        slot.FileName = p_(2);
        // Fills RawBytes instead of Data, so its blocks are fetched with GetBlockRaw or
        // GetBlockBytes, not with GetBlock.
        slot.RawBytes = FileToBytes(filePath(p_(2)));
        slot.UltimoAcceso = now();
        addSlot(slot);
        return Reply(true, cmd,
                     {QString::number(m_slots.size() - 1), QString::number(slot.RawBytes.size()),
                      QString::number(BytesChecksum(slot.RawBytes))},
                     false);
    }
    if (is("GetFileSize")) {
        const QFileInfo info(path(p_(2)));
        // A folder or a missing file is still answered with "Ok", with -1 as the size.
        return Reply(true, cmd, {QString::number(info.isFile() ? info.size() : -1)}, false);
    }
    if (is("GetFileAge"))
        return Reply(true, cmd, {QString::number(LocalFileAge(path(p_(2))))}, false);
    if (is("HacerDir")) {
        QString list = ListFiles(path(p_(2)), 0, false);
        list.replace(u'|', QStringLiteral("<124>"));
        return Reply(true, cmd, {list}, false);
    }
    if (is("FileKill")) {
        ShellDeleteToBin(filePath(p_(2)));
        return Reply(true, cmd, {p_(2)}, false);
    }
    if (is("FileExists"))
        return Reply(QFileInfo(path(p_(2))).isFile(), cmd, {p_(2)}, false);
    // A backup hook that is not set gives an "Error" reply, as a failed backup does.
    if (is("HacerBackUpDia"))
        return Reply(backupDaily && backupDaily(), cmd, {}, true);
    if (is("HacerBackUp"))
        return Reply(backupTimed && backupTimed(), cmd, {}, true);
    if (is("GetFiltered"))
        return {};
    if (is("GetDirAdjuntos"))
        return Reply(true, cmd, {attachmentsPath}, false);
    return QStringLiteral("Error|Comando \"%1\" desconocido").arg(cmd);
}

QString TextCommandService::runBytes(const QString& s, QByteArray& bytes)
{
    const QStringList p = s.split(u'|');
    const QString cmd = p.value(0);
    auto is = [&](const char* name) { return cmd.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    auto p_ = [&](int n) { return Param(p, n); };

    if (is("GetBlockBytes")) {
        Slot& slot = slotAt(p_(2));
        const qint64 start = ToInteger(p_(3));
        const qint64 count = ToInteger(p_(4));
        if (start < 1 || count < 0)
            throw Q11Error(QStringLiteral("i>=Length(FileData)"));
        // mid stops at the end of the contents: from 10 bytes, start 9 and count 5 give 2, and the
        // reply carries the real size and checksum.
        bytes = slot.RawBytes.mid(qsizetype(start - 1), qsizetype(count));
        slot.UltimoAcceso = now();
        return Reply(true, cmd, {p_(2), QString::number(bytes.size()), QString::number(BytesChecksum(bytes))},
                     true);
    }
    if (is("FileBlockBytes")) {
        Slot& slot = slotAt(p_(2));
        const qint64 length = ToInteger(p_(3));
        const qint64 position = ToInteger(p_(4));
        const qint64 checksum = ToInteger(p_(5));
        // The block must fit the size fixed at creation: in a slot of 10 bytes, 4 bytes fit at
        // position 7 but not at 8. A refused block changes nothing.
        if (!PlainDigits(p_(2)) || length != bytes.size() || checksum != BytesChecksum(bytes) || position < 1
            || position - 1 + length > slot.RawBytes.size())
            return Reply(false, cmd, {}, true);
        // Each block is written at its own position, so blocks may arrive in any order, and a
        // repeated one overwrites itself.
        std::copy(bytes.cbegin(), bytes.cend(), slot.RawBytes.begin() + qsizetype(position - 1));
        // The same array is the caller's output, so the accepted block is emptied and not handed
        // back with the reply.
        bytes.clear();
        slot.UltimoAcceso = now();
        return Reply(true, cmd, {p_(2)}, true);
    }
    // An unknown command is answered with the request itself behind a fixed prefix, without an
    // exception and without "Error|".
    return QStringLiteral("ProComByt?>>") + s;
}
