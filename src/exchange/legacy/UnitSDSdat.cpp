/*
 * Holds an older data file in memory as rows keyed by id, live ones in CdsMain and, after
 * LoadFileNew, deleted ones in CdsBorrados, and appends a line to the file for each change.
 * Loading reads the lines in order through the line codec, and a later line for an id replaces
 * what an earlier one said. PostRow and DeleteRow change the tables and write through SaveLine,
 * while SaveFileAs writes the tables out whole to a given file. A load has to come first, because
 * it sets the format flag, the file key and the size that saving relies on.
 */
#include "exchange/legacy/UnitSDSdat.h"

#include "core/AesText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"
#include "platform/text/AnsiCodec.h"
#include "shell/TextCommandService.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

using legacy::CollapseSeparators;
using legacy::LegacyLineCodec;

namespace {

constexpr int FirstRecordId = 11000000;
constexpr int StatusIntervalLoadFile = 1000;
constexpr int StatusInterval = 250;
const QString Borrado = QStringLiteral("BorradoREC");
const QString Si = QStringLiteral("SI");

// Kinds left out by the load filter of LoadFile.
bool FilteredKind(int id)
{
    static const int kinds[] = {12, 13, 14, 21, 22, 23, 24, 25, 41, 45, 51};
    // An id holds its kind in the millions: 12000005 is kind 12, number 5, and is left out, while
    // 12000000 has number 0 and is kept.
    const int kind = id / 1000000;
    const int within = id % 1000000;
    if (within < 1)
        return false;
    for (int k : kinds)
        if (kind == k)
            return true;
    return false;
}

// The lines of a file read in the ANSI code page, with the read position
// (in characters) after each line.
struct FileLines
{
    QString text;
    qsizetype at = 0;

    // With "a\r\nb" the calls give "a", then "b", then false. A line break at the very end adds no
    // empty line, since the position has then reached the size of the text.
    bool next(QString& line)
    {
        if (at >= text.size())
            return false;
        qsizetype end = text.indexOf(u'\n', at);
        if (end < 0)
            end = text.size();
        line = text.mid(at, end - at);
        if (line.endsWith(u'\r'))
            line.chop(1);
        at = end + 1;
        return true;
    }
};

QString Quoted(const QString& path)
{
    return u'"' + path + u'"';
}

int IdOf(const QString& text)
{
    bool ok = false;
    const int id = TSDSdat::GetValue(text, QStringLiteral("Id")).trimmed().toInt(&ok);
    return ok ? id : 0;
}

// Runs to the end of a load even when it fails: the handlers (our load flag)
// come back and the wait panel goes.
struct LoadScope
{
    TSDSdat& store;
    explicit LoadScope(TSDSdat& s) : store(s) { store.Cargando = true; }
    ~LoadScope()
    {
        store.Cargando = false;
        if (store.ShowStatus)
            store.ShowStatus(QString());
    }
};

} // namespace

// --- Table ---------------------------------------------------------------

const TSDSRow* TSDSTable::Find(int id) const
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : &it->second;
}

TSDSRow* TSDSTable::Find(int id)
{
    const auto it = m_rows.find(id);
    return it == m_rows.end() ? nullptr : &it->second;
}

TSDSRow& TSDSTable::Upsert(int id)
{
    TSDSRow& row = m_rows[id];
    row.Id = id;
    return row;
}

bool TSDSTable::Remove(int id)
{
    return m_rows.erase(id) != 0;
}

int TSDSTable::CountRange(int from, int to) const
{
    int n = 0;
    // Both ends count: with ids 5, 7 and 9, the range 5 to 7 gives 2. The walk visits each row in
    // the range, so its cost grows with the result.
    for (auto it = m_rows.lower_bound(from); it != m_rows.end() && it->first <= to; ++it)
        ++n;
    return n;
}

// --- Store -----------------------------------------------------------------

TSDSdat::TSDSdat()
    : fnDATOS(QDir(ExeFolder()).filePath(QStringLiteral("Datos/DATOS.QB8"))), ProgramFolder(ExeFolder())
{
}

TSDSdat::~TSDSdat() = default;

void TSDSdat::resetTables()
{
    CdsMain.Clear();
    CdsBorrados.Clear();
}

// Copies the columns out of the record text. A blank item sets its column to 0, while text that is
// not a number falls back on the earlier value: "abc" over a row with Ref 7 leaves 7.
void TSDSdat::fillColumns(TSDSRow& row)
{
    auto number = [&](const char* name, double previous) {
        const QString v = GetValue(row.Campos, QLatin1String(name)).trimmed();
        return v.isEmpty() ? 0.0 : StrToFloatAny(v, previous);
    };
    const QString ref = GetValue(row.Campos, QStringLiteral("Ref")).trimmed();
    bool ok = false;
    const int refValue = ref.toInt(&ok);
    row.Ref = ref.isEmpty() ? 0 : (ok ? refValue : row.Ref);
    row.Fecha = number("Fecha", row.Fecha);
    row.Cita = number("Cita", row.Cita);
    row.FechaRecUtc = number("FechaRecUtc", row.FechaRecUtc);
}

void TSDSdat::progress(const QString& text, qint64 done, qint64 total, int intervalMs)
{
    if (!MostrarShowStatus || !ShowStatus)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastProgressMs >= 0 && now - m_lastProgressMs <= intervalMs)
        return;
    m_lastProgressMs = now;
    const qint64 percent = total > 0 ? done * 100 / total : 0;
    ShowStatus(text + u'\n' + QString::number(percent) + u'%');
}

void TSDSdat::LastfileSizeReset()
{
    // SaveLine compares the file with this size to notice a change made elsewhere, so it is
    // renewed after a load and after SaveLine's own append.
    LastfileSize = FileSizeBytes(fnDATOS);
}

// Loads a format-1 file into CdsMain alone. Deleted records are dropped or, with
// CargaSoloBorrados, are the only ones kept. A file that is missing, cannot be opened for writing
// or is in format 2 raises an error, and by then the earlier rows are already gone.
void TSDSdat::LoadFile(bool CargaSoloBorrados)
{
    EsLoadFileNew = false;
    HayCambios = false;
    NumLineasEnFichero = NumRegistrosReEditados = NumLineasIncorrectas = 0;
    EsFormato2 = false;
    resetTables();
    LoadScope scope(*this);
    m_lastLoad = LastLoad::LoadFile;
    m_lastCargaSoloBorrados = CargaSoloBorrados;

    if (!QFileInfo(fnDATOS).isFile())
        throw AppError(QStringLiteral("File Not Found: ") + Quoted(fnDATOS));
    QFile probe(fnDATOS);
    if (!probe.open(QIODevice::ReadWrite))
        throw AppError(QStringLiteral("File Not Open in ReadWrite: ") + Quoted(fnDATOS));
    FileLines lines{AnsiToUnicode(probe.readAll())};
    probe.close();
    const bool semicolons = legacy::IsSemicolonFile(fnDATOS);

    QString line;
    try {
        while (lines.next(line)) {
            if (CdsMain.RecordCount() == 0 && line == legacy::Format2FirstLine)
                throw AppError(QStringLiteral("E326us: Data in Format 2 not supported."));
            ++NumLineasEnFichero;
            progress(QStringLiteral("Loading DB... "), lines.at, lines.text.size(), StatusIntervalLoadFile);
            if (line.trimmed().isEmpty()) {
                ++NumLineasIncorrectas;
                continue;
            }
            QString text;
            try {
                text = m_codec.DecodeFormat1Line(line, semicolons);
            } catch (const LegacyKeyMissing&) {
                // Without the key, other lines in the same form would fail too, so the load stops;
                // a damaged line is only counted and passed over.
                throw;
            } catch (const AppError&) {
                ++NumLineasIncorrectas;
                continue;
            }
            const QString idText = GetValue(text, QStringLiteral("Id")).trimmed();
            bool ok = false;
            const int id = idText.toInt(&ok);
            if (!ok)
                continue;
            const QString borrado = GetValue(text, Borrado);
            if (CargaSoloBorrados ? borrado != Si : (CargaSoloImprescindibles && FilteredKind(id)))
                continue;
            DeleteValue(text, QStringLiteral("Id"));
            text = CollapseSeparators(text);
            // The last line for an id decides. In a normal load, a record written, edited and then
            // marked deleted is removed twice, leaves no row and adds 2 to NumRegistrosReEditados.
            if (CdsMain.Remove(id))
                ++NumRegistrosReEditados;
            if (CargaSoloBorrados || borrado.toUpper() != Si) {
                TSDSRow& row = CdsMain.Upsert(id);
                row.Campos = text;
                fillColumns(row);
            }
        }
    } catch (...) {
        resetTables();
        throw;
    }
    LastfileSizeReset();
}

void TSDSdat::takeFormat1LineNew(const QString& textIn)
{
    const int id = IdOf(textIn);
    // Ids from 1 to 10999999 are counted as incorrect but still taken; negative ids and 0, which
    // also stands for an unreadable id, are counted and dropped.
    if (id < FirstRecordId)
        ++NumLineasIncorrectas;
    if (id < 1)
        return;
    const bool deleted = GetValue(textIn, Borrado) == Si;
    // Removing the id from the other table keeps it in just one of them, so a later live line
    // brings a deleted record back and a re-edit is counted once.
    TSDSTable& target = deleted ? CdsBorrados : CdsMain;
    TSDSTable& other = deleted ? CdsMain : CdsBorrados;
    if (other.Remove(id))
        ++NumRegistrosReEditados;
    if (target.Contains(id))
        ++NumRegistrosReEditados;
    TSDSRow& row = target.Upsert(id);
    // Unlike in LoadFile, the Id item stays in the text.
    row.Campos = CollapseSeparators(textIn);
    fillColumns(row);
}

void TSDSdat::takeFormat2Line(const QString& line, tLfnOpciones options)
{
    const std::optional<legacy::Format2Line> parsed = legacy::ParseFormat2Line(line);
    // Lines without a usable id, blank ones included, are skipped without being counted as
    // incorrect.
    if (!parsed)
        return;
    const bool deleted = parsed->State == 1;
    TSDSTable& target = deleted ? CdsBorrados : CdsMain;
    TSDSTable& other = deleted ? CdsMain : CdsBorrados;
    if (other.Remove(parsed->Id))
        ++NumRegistrosReEditados;
    if (target.Contains(parsed->Id))
        ++NumRegistrosReEditados;
    TSDSRow& row = target.Upsert(parsed->Id);
    row.Ref = parsed->Ref;
    row.Fecha = parsed->Fecha;
    row.Cita = parsed->Cita;
    row.FechaRecUtc = parsed->FechaRecUtc;
    // Clear contents are cheap to read now; scrambled ones wait for their
    // first use unless every record is wanted plain.
    if (!LegacyLineCodec::IsScrambledContent(parsed->Content) || options == tLfnOpciones::lfnTodo)
        row.Campos = LegacyLineCodec::ContentText(parsed->Content, ClaveFichero);
    else
        row.Campos = parsed->Content;
}

void TSDSdat::LoadFileNew(tLfnOpciones LfnOpciones)
{
    EsLoadFileNew = true;
    HayCambios = false;
    ClaveFichero.clear();
    resetTables();
    LoadScope scope(*this);
    m_lastLoad = LastLoad::LoadFileNew;
    m_lastOptions = LfnOpciones;
    const bool semicolons = legacy::IsSemicolonFile(fnDATOS);
    QString label = QStringLiteral("DBf1");

    EsFormato2 = false;
    NumLineasEnFichero = NumRegistrosReEditados = NumLineasIncorrectas = 0;
    QFile file(fnDATOS);
    // A file that is missing or cannot be opened is no error here: the store stays empty, in
    // format 1, and a first save may create the file.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        LastfileSizeReset();
        return;
    }
    FileLines lines{AnsiToUnicode(file.readAll())};
    file.close();

    QString line;
    try {
        while (lines.next(line)) {
            ++NumLineasEnFichero;
            // The line count doubles as the position, so the format mark is recognised in the
            // first line only and the key is expected right after it in the second.
            if (NumLineasEnFichero == 1 && line.compare(legacy::Format2FirstLine, Qt::CaseInsensitive) == 0) {
                EsFormato2 = true;
                label = QStringLiteral("DBf2");
                continue;
            }
            if (EsFormato2 && NumLineasEnFichero == 2) {
                if (!line.startsWith(QStringLiteral("DNA="), Qt::CaseInsensitive))
                    throw AppError(QStringLiteral("E433: DNA missing in line 2"));
                ClaveFichero = m_codec.DecodeDnaLine(line);
                continue;
            }
            progress(QStringLiteral("Loading ") + label + QStringLiteral("... "), lines.at, lines.text.size(),
                     StatusInterval);
            if (EsFormato2) {
                takeFormat2Line(line, LfnOpciones);
                continue;
            }
            if (line.trimmed().isEmpty()) {
                ++NumLineasIncorrectas;
                continue;
            }
            try {
                takeFormat1LineNew(m_codec.DecodeFormat1Line(line, semicolons));
            } catch (const LegacyKeyMissing&) {
                throw;
            } catch (const AppError&) {
                ++NumLineasIncorrectas;
            }
        }
    } catch (...) {
        resetTables();
        throw;
    }
    LastfileSizeReset();
}

// Works on a copy and leaves the row scrambled, for callers that hold it as const; plainCampos
// changes the row instead.
QString TSDSdat::plainText(const TSDSRow& row)
{
    if (EsFormato2 && LegacyLineCodec::IsScrambledContent(row.Campos))
        return LegacyLineCodec::ContentText(row.Campos, ClaveFichero);
    return row.Campos;
}

const QString& TSDSdat::plainCampos(TSDSRow& row)
{
    // Written back without an event: the record is unscrambled once and no
    // line is appended.
    if (EsFormato2 && LegacyLineCodec::IsScrambledContent(row.Campos))
        row.Campos = LegacyLineCodec::ContentText(row.Campos, ClaveFichero);
    return row.Campos;
}

QString TSDSdat::CamposAsString(Table t, int id)
{
    TSDSRow* row = table(t).Find(id);
    return row ? plainCampos(*row) : QString();
}

// Composes the format-2 line of a row, its content under key. Plain text is scrambled with it.
// Content already scrambled passes through untouched when key equals ClaveFichero, and is
// otherwise opened with ClaveFichero and scrambled anew, as when SaveFileAs writes under a fresh
// key. GuardarSinEncriptar overrides this and gives clear content. The table, not the text,
// decides the deleted state.
QString TSDSdat::rowLine(Table t, const TSDSRow& row, const QString& key)
{
    QString content = row.Campos;
    if (content.startsWith(legacy::AesLinePrefix)) {
        // A record kept in the older line form: its plain text after the salt.
        content = m_codec.DecodeFormat1Line(content, false);
    }
    const bool scrambled = LegacyLineCodec::IsScrambledContent(content);
    if (GuardarSinEncriptar) {
        content = LegacyLineCodec::ClearContent(scrambled ? LegacyLineCodec::ContentText(content, ClaveFichero) : content);
    } else if (!scrambled) {
        content = LegacyLineCodec::ScrambleContent(content, key);
    } else if (key != ClaveFichero) {
        content = LegacyLineCodec::ScrambleContent(LegacyLineCodec::ContentText(content, ClaveFichero), key);
    }
    legacy::Format2Line line;
    line.Id = row.Id;
    line.State = t == Table::Borrados ? 1 : 0;
    line.Ref = row.Ref;
    line.Fecha = row.Fecha;
    line.Cita = row.Cita;
    line.FechaRecUtc = row.FechaRecUtc;
    line.Content = content;
    return legacy::ComposeFormat2Line(line);
}

// Repeats the last loader with its own option, so the tables come back under the same filter and
// layout.
void TSDSdat::reload()
{
    if (m_lastLoad == LastLoad::LoadFile)
        LoadFile(m_lastCargaSoloBorrados);
    else
        LoadFileNew(m_lastOptions);
}

bool TSDSdat::SaveLine(const QString& sIn)
{
    const QString s = CollapseSeparators(sIn);
    // A size that differs means the file was changed elsewhere since it was last measured. The new
    // contents are loaded and the write is refused, so the caller has to repeat its change on the
    // fresh rows.
    if (DataFileSizeGuard) {
        const qint64 size = FileSizeBytes(fnDATOS);
        if (size != LastfileSize) {
            const qint64 expected = LastfileSize;
            reload();
            throw AppError(QStringLiteral("File Size Error. SD305.\n%1\n%2").arg(expected).arg(size));
        }
    }
    QString line;
    if (EsFormato2) {
        const Table t = GetValue(s, Borrado) == Si ? Table::Borrados : Table::Main;
        // Format 2 writes the row found in the table and uses the text only for its id and deleted
        // mark, so the row has to be in place before this call.
        const TSDSRow* row = table(t).Find(IdOf(s));
        if (!row)
            return false;
        line = rowLine(t, *row, ClaveFichero);
    } else {
        line = m_codec.EncodeFormat1Line(s);
    }
    QFile file(fnDATOS);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = UnicodeToAnsi(line) + "\r\n";
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    // The append has changed the size; without this the next call would take it for a change made
    // elsewhere.
    LastfileSizeReset();
    return written;
}

bool TSDSdat::SaveLineNew(Table t, int id)
{
    const TSDSRow* row = table(t).Find(id);
    if (!row)
        return false;
    if (!m_appendFile) {
        auto file = std::make_unique<QFile>(fnDATOS);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        m_appendFile = std::move(file);
    }
    QString line;
    if (EsFormato2) {
        line = rowLine(t, *row, ClaveFichero);
    } else {
        QString text = plainText(*row);
        SetValue(text, QStringLiteral("Id"), QString::number(id));
        line = m_codec.EncodeFormat1Line(CollapseSeparators(text));
    }
    const QByteArray bytes = UnicodeToAnsi(line) + "\r\n";
    return m_appendFile->write(bytes) == bytes.size() && m_appendFile->flush();
}

void TSDSdat::PostRow(Table t, int id, const QString& campos)
{
    // The file holds Windows-1252 text: a character it cannot hold would be
    // written as "?" while memory kept it, so such a text is refused whole.
    if (AnsiToUnicode(UnicodeToAnsi(campos)) != campos)
        throw AppError(QStringLiteral("Text with characters the data file cannot hold refused (record %1)").arg(id));
    TSDSTable& target = table(t);
    std::optional<TSDSRow> before;
    if (const TSDSRow* old = target.Find(id))
        before = *old;
    // The table changes before the write because SaveLine in format 2 composes its line from the
    // row. A false result is undone below from the saved copy. If the size check throws instead,
    // the reload has already replaced the tables, so nothing is restored.
    TSDSRow& row = target.Upsert(id);
    row.Campos = campos;
    fillColumns(row);
    QString text = campos;
    SetValue(text, QStringLiteral("Id"), QString::number(id));
    if (!SaveLine(text)) {
        if (before)
            target.Upsert(id) = *before;
        else
            target.Remove(id);
        throw AppError(QStringLiteral("Error: SDSDAT/301"));
    }
    HayCambios = true;
}

void TSDSdat::DeleteRow(int id)
{
    const TSDSRow* row = CdsMain.Find(id);
    if (!row)
        throw AppError(QStringLiteral("FindKey=False"));
    QString text = plainText(*row);
    SetValue(text, QStringLiteral("Id"), QString::number(id));
    SetValue(text, Borrado, Si);
    // After LoadFileNew the record moves to CdsBorrados, and PostRow writes it to the file as
    // well. After LoadFile that table is not in use, so just the marked line is appended.
    if (m_lastLoad == LastLoad::LoadFileNew) {
        PostRow(Table::Borrados, id, text);
    } else if (!SaveLine(text)) {
        throw AppError(QStringLiteral("Error: SDSDAT/301"));
    }
    // Comes after the write, so a failed write leaves the live record in place.
    CdsMain.Remove(id);
    HayCambios = true;
}

void TSDSdat::SaveFileAs(const QString& vPathFileName, bool ComoFormato2)
{
    // LoadFile leaves CdsBorrados empty, so a format-2 export made after it would lose the deleted
    // records without notice.
    if (!EsLoadFileNew)
        throw AppError(QStringLiteral("E497:Format2 require LoadFileNew"));
    struct StatusOff
    {
        TSDSdat& store;
        ~StatusOff()
        {
            if (store.ShowStatus)
                store.ShowStatus(QString());
        }
    } statusOff{*this};

    // QSaveFile writes to a temporary file and replaces the target only at commit, so a throw on
    // the way leaves an existing file as it was.
    QSaveFile file(vPathFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create ") + Quoted(vPathFileName));
    auto put = [&](const QString& line) {
        const QByteArray bytes = UnicodeToAnsi(line) + "\r\n";
        if (file.write(bytes) != bytes.size())
            throw AppError(QStringLiteral("Cannot write ") + Quoted(vPathFileName));
    };
    const qint64 total = qint64(CdsMain.RecordCount()) + CdsBorrados.RecordCount();
    qint64 done = 0;
    const QString key = LegacyLineCodec::NewFileKey();
    if (ComoFormato2) {
        put(legacy::Format2FirstLine.toString());
        put(m_codec.EncodeDnaLine(key));
    }
    for (const auto& [id, row] : CdsMain.rows()) {
        progress(QStringLiteral("Save DBf2 as... "), ++done, total, StatusInterval);
        if (ComoFormato2) {
            put(rowLine(Table::Main, row, key));
            continue;
        }
        QString text = plainText(row);
        SetValue(text, QStringLiteral("Id"), QString::number(id));
        put(m_codec.EncodeFormat1Line(CollapseSeparators(text)));
    }
    // Only format 2 carries the deleted records, marked by state 1; a format-1 export holds the
    // live ones alone.
    if (ComoFormato2) {
        for (const auto& [id, row] : CdsBorrados.rows()) {
            progress(QStringLiteral("Save DB as... "), ++done, total, StatusInterval);
            put(rowLine(Table::Borrados, row, key));
        }
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Cannot write ") + Quoted(vPathFileName));
}

TextCommandService& TSDSdat::FileData()
{
    // Built on first use with the paths of that moment, so ProgramFolder and fnDATOS have to be
    // set before the first call.
    if (!m_fileData) {
        m_fileData = std::make_unique<TextCommandService>(ProgramFolder);
        m_fileData->dataFile = fnDATOS;
    }
    return *m_fileData;
}
