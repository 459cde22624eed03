#pragma once
// The store of the older generations' data file (versions 7.1 and 8.0): the
// whole file held in memory in two tables (live and deleted records) and kept
// as a text file with one line per record event, in either of its two formats
// (LegacyLineCodec.h). Every post or deletion appends its line at once; on
// loading, the last line of an id wins.
//
// The tables are our own small in-memory tables keyed and ordered by id (the
// original's client datasets); the store's "events" are its PostRow and
// DeleteRow, which change a table and append the line together: a line that
// cannot be written rolls the row back, so memory and file never part.
//
// Also here: the store's own record-text operations, lookups, list queries,
// summary, new ids and backups, and its command interpreter (the data-server
// command language over this store; in-process only, no transport calls it).

#include "core/DateTimeTypes.h"
#include "exchange/legacy/LegacyLineCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QFile;
class TextCommandService;

enum class tLfnOpciones { lfnNada, lfnClientesAndUsers_OBSOLETO, lfnTodo };

struct TSDSRow
{
    int Id = 0;
    QString Campos;
    int Ref = 0;
    TDateTime Fecha = 0;
    TDateTime Cita = 0;
    TDateTime FechaRecUtc = 0;
};

// An in-memory table of rows ordered by id.
class TSDSTable
{
public:
    using Rows = std::map<int, TSDSRow>;
    const TSDSRow* Find(int id) const;
    TSDSRow* Find(int id);
    bool Contains(int id) const { return m_rows.count(id) != 0; }
    TSDSRow& Upsert(int id);
    bool Remove(int id);
    void Clear() { m_rows.clear(); }
    int RecordCount() const { return int(m_rows.size()); }
    const Rows& rows() const { return m_rows; }
    Rows& rows() { return m_rows; }
    // Number of rows whose id lies in [from, to].
    int CountRange(int from, int to) const;

private:
    Rows m_rows;
};

class TSDSdat
{
public:
    enum class Table { Main, Borrados };

    TSDSdat(); // DataModuleCreate
    ~TSDSdat();
    TSDSdat(const TSDSdat&) = delete;
    TSDSdat& operator=(const TSDSdat&) = delete;

    // --- Store fields ---------------------------------------------------
    QString fnDATOS;
    bool EsLoadFileNew = false;
    bool EsFormato2 = false;
    QString ClaveFichero;
    int NumLineasEnFichero = 0;
    int NumRegistrosReEditados = 0;
    int NumLineasIncorrectas = 0;
    qint64 LastfileSize = 0;
    bool Cargando = false;
    bool HayCambios = false;
    bool MostrarShowStatus = true;
    bool CargaSoloImprescindibles = false;
    bool GuardarSinEncriptar = false;
    // The shell's guard against a second writer of the file.
    bool DataFileSizeGuard = true;
    // Progress of long loads and saves (the wait panel); none: silent.
    std::function<void(const QString&)> ShowStatus;

    TSDSTable CdsMain;
    TSDSTable CdsBorrados;
    TSDSTable& table(Table t) { return t == Table::Main ? CdsMain : CdsBorrados; }

    // --- Files ------------------------------------------------------------
    // Format 1 only. A format-2 file is refused with "E326us: Data in Format 2
    // not supported." and the tables stay empty.
    void LoadFile(bool CargaSoloBorrados);
    // Format 1 or 2 into both tables; a missing file leaves them empty.
    void LoadFileNew(tLfnOpciones LfnOpciones);
    void SaveFileAs(const QString& vPathFileName, bool ComoFormato2);
    // Appends the line of a record text (its item "Id" names the row). False
    // when the file cannot be written. A file changed by another writer is
    // refused: the store reloads it and raises "File Size Error. SD305.".
    bool SaveLine(const QString& s);
    // Appends the line of a row through a handle kept open; no size guard.
    bool SaveLineNew(Table t, int id);
    // The record text of a row, unscrambled once and kept plain.
    QString CamposAsString(Table t, int id);
    void LastfileSizeReset();

    // Writes a row's record text into a table and appends its line (the
    // after-post event); the row is rolled back when the line cannot be written
    // ("Error: SDSDAT/301").
    void PostRow(Table t, int id, const QString& campos);
    // Deletes a live row, recording its deletion (the before-delete event).
    void DeleteRow(int id);

    QString EncriptaLocal(const QString& texto, bool desencripta) { return m_codec.EncriptaLocal(texto, desencripta); }
    QString EncriptaAsciiSDS(const QString& texto, bool desencripta)
    {
        return m_codec.EncriptaAsciiSDS(texto, desencripta);
    }

    // --- Record texts, lookups and upkeep ----------------------------------
    static QString GetValue(const QString& s, const QString& f);
    static void SetValue(QString& s, const QString& t, const QString& v);
    static void SetDate(QString& s, const QString& t, TDateTime v);
    static void DeleteValue(QString& s, const QString& t);
    static int GetPaCount(const QString& s);
    static QString Str2FFStr(const QString& s);

    QString SDSGetReg(const QString& id);
    QString SDSGetList(int Desde, int Hasta, const QString& Con, const QString& Orden, const QString& Sin,
                       const QString& CampoRango, const QString& RangoDesde, const QString& RangoHasta);
    // The ids of a table in the order of the fields ("Ref;Id", "Cita", ...).
    QList<int> GetCdsWithIndex(Table t, const QString& vIndexFieldsNames) const;
    QString GetResumen() const;
    int NextID(int Id);
    QString BuscaSiguienteIdPosteriorA(const QString& id, TDateTime dt);
    bool HacerBackUp();
    bool HacerBackUpDia();
    [[noreturn]] void LogException(const QString& s);

    // The program folder: backups, "ErrorInSDS.Log" and the interpreter's
    // paths live there.
    QString ProgramFolder;
    // How a refused list page is shown to the user (a message box).
    std::function<void(const QString&)> ShowMessage;
    // Random source of NextID (tests fix it).
    std::function<int(int low, int high)> Random;

    // --- Command interpreter -------------------------------------------------
    QString ProcesaComando(const QString& s, QString& User, const QString& UserName);
    QString ProcesaComandoBytes(const QString& s, QByteArray& Data);
    // The shared attachments folder answered by "GetDirAdjuntos" (a setting).
    QString DirAdjuntos;
    // The transfer slots (FileData), shared with the shell's text commands.
    TextCommandService& FileData();

private:
    enum class LastLoad { None, LoadFile, LoadFileNew };
    // The next id after a change time; pastEndOlder when the walk ran past
    // the last row and that row is older.
    struct NextAfter
    {
        QString id;
        bool pastEndOlder = false;
    };
    NextAfter nextIdAfter(const QString& id, TDateTime dt, bool unscramble);

    void resetTables();
    static void fillColumns(TSDSRow& row);
    void progress(const QString& text, qint64 done, qint64 total, int intervalMs);
    QString rowLine(Table t, const TSDSRow& row, const QString& key);
    QString plainText(const TSDSRow& row);
    // The row's record text, unscrambled in place once (no line written).
    const QString& plainCampos(TSDSRow& row);
    void takeFormat2Line(const QString& line, tLfnOpciones options);
    void takeFormat1LineNew(const QString& text);
    void appendLine(const QByteArray& line);
    void reload();

    QString runCommand(const QString& s);
    QString commandGetLine(const QString& s, const QStringList& f);
    QString commandPostLine(const QStringList& f);
    QString commandGetList(const QStringList& f, bool textSearch);
    QString commandGetInNames(const QStringList& f);
    QString commandGetRel(const QStringList& f);
    QString commandGetFiltered(const QString& s, const QStringList& f);
    QString commandBuscaIdAnterior(const QStringList& f);
    QString commandValidaUsuario(const QStringList& f);
    QString rowText(const TSDSRow& row);

    legacy::LegacyLineCodec m_codec;
    LastLoad m_lastLoad = LastLoad::None;
    bool m_lastCargaSoloBorrados = false;
    tLfnOpciones m_lastOptions = tLfnOpciones::lfnNada;
    qint64 m_lastProgressMs = -1;
    std::unique_ptr<QFile> m_appendFile;
    std::unique_ptr<TextCommandService> m_fileData;
};
