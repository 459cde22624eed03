#pragma once
// The translators' master table behind the dictionary editor: every message
// key with its status and its text in each interface language, kept in
// "MASTER.TRA", from which the dictionary files TModDic loads and the work
// files given to translators are written. No widgets here: the editor window
// (FrmTraslate) shows and edits this table, and questions reach the user
// through the Ask function so that the rules can be driven without a screen.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TraslateMaster
{
public:
    static constexpr int ColumnCount = 11;
    static constexpr int ColKey = 0;
    static constexpr int ColStat = 1;
    static constexpr int ColSpanish = 2;
    static constexpr int ColHelp = 10;

    // A question: title, text and buttons "Caption=Description|..."; gives the
    // 1-based button or 0 for a cancelled dialog.
    using AskFn = std::function<int(const QString& title, const QString& text, const QString& buttons)>;
    // A plain message (title, text).
    using TellFn = std::function<void(const QString& title, const QString& text)>;

    TraslateMaster();

    // Row 0 is the header row; each row holds ColumnCount cells.
    QVector<QStringList> Rows;
    bool HayCambios = false;
    int LastOrdenCol = -1;
    // Put in front of the question of Add while the source search runs.
    QString TextoAdicionalBuscarLineas;
    // Set once the user answered "Cerrar": no more keys are offered this run.
    bool AddStopped = false;

    AskFn Ask;
    TellFn Tell;
    // Ends the program ("Cerrar" of Add's questions); the running action is
    // then ended with AbortError.
    std::function<void()> Halt;

    // The header row of an editor without a master file.
    void Clear();
    int rowCount() const { return int(Rows.size()); }
    int FindKey(const QString& key) const; // exact, header row included; -1 when absent

    // The master file: read (a missing file gives the default header), written
    // without the "B" rows.
    void LoadMaster(const QString& path);
    QByteArray MasterText() const;
    // Backup to the first free ".NNN", rewrite, clear HayCambios and write the
    // dictionary and work files into the master's folder (and into exeFolder
    // when given).
    void GuardaMaster(const QString& path, const QString& exeFolder = QString());
    static QString NextBackupName(const QString& path);
    // The dictionary and work files of every column.
    void CrearFicheros(const QString& folder, const QString& exeFolder = QString()) const;
    // The "key=text" entries of a column's dictionary: "T" rows with a
    // non-blank cell, NUL characters removed.
    QStringList DictionaryEntries(int col) const;

    // Offers a key the dictionary lacks. Raises the field error for a key
    // holding "="; AbortError for "Detener" and, after Halt, for "Cerrar".
    void Add(const QString& key, const QString& def);

    // Reads a translators' CSV into column col. Gives the count written; the
    // summary is told also when the import stops on an unknown key (then the
    // error is raised after it).
    int ImportCsv(const QString& fileName, int col);

    // Orders the data rows by the first 99 characters of column col.
    void OrdenaPorColumna(int col);
    // The translation made to follow the form of the Spanish text.
    static QString AutoFormato(const QString& spanish, const QString& translation);
    // Toggles the "-vm" marker in the help column of row.
    void MarcarVelmora(int row);
    // The next numeric key, at least three digits.
    QString NextNumericKey() const;

    // Scans the C++ sources under folder for translation calls and offers
    // each key with its default to Add. Gives the number of files scanned.
    int BuscarEnCodigo(const QString& folder);
    // The (key, default) pairs of the translation calls in one source text.
    static QVector<QPair<QString, QString>> TranslationCalls(const QString& source);

private:
    void SetCambiado(bool b) { HayCambios = b; }
    [[noreturn]] void halt();
};
