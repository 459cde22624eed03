// Readers of bank and diet-type files of earlier generations of the program.
//
// A version-8 bank file is checked whole (check line, check value, format)
// before the open bank is touched, and its lines are then written in one
// transaction: a file refused half-way leaves the bank as it was.

#include "diet/UnitVelmora_Q11.h"

#include "diet/OlderFiles.h"

#include "core/AesText.h"
#include "core/CommandLine.h"
#include "core/CommaLine.h"
#include "core/Errors.h"
#include "core/LegacyKeys.h"
#include "core/LogFile.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/TextChecksums.h"
#include "platform/db/Query.h"
#include "platform/text/AnsiCodec.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

using namespace BankSchema;

namespace {

const QString CheckSumMarker = QStringLiteral("CheckSum2=");
const QChar CheckSumPrefix = QChar(0x00C6);   // "Æ"
const QChar ScrambledLineMark = QChar(0x00C5); // "Å", code 197 of the ANSI code page
const QString FormatoBanco = QStringLiteral("Formato=VM8Bv2");
const QString FormatoFitness = QStringLiteral("Formato=VM8Bdf");
constexpr int FormatSearchLength = 50;
constexpr int FormatItemLength = 150;
// Shortest time between two progress texts, so that a long import does not spend its time on the
// display.
constexpr int ProgressIntervalMs = 250;

// The failure text comes from the caller, so each file format reports its own error code, followed
// by the path.
QString readAnsiFile(const QString& fn, const QString& failure)
{
    QFile f(fn);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(failure + fn);
    return AnsiToUnicode(f.readAll());
}

[[noreturn]] void refuseCheck(const QString& computed, const QString& stored)
{
    // The values the check compared help whoever builds such files; they go
    // to the log, never into the message the user sees.
    if (IsDebugOption()) {
        try {
            AppendToLog(QStringLiteral("VM.Cargar: checksum calculado y guardado: ") + computed + u':' + stored);
        } catch (const AppError&) {
            // the refusal below matters more than the log line
        }
    }
    throw AppError(QStringLiteral("En \"VM.Cargar\" el checksum no es válido."));
}

// A data line's head and items, as written by the version-8 bank writer.
struct LineaQ8
{
    // First character of the head, which selects the table.
    QChar tabla;
    // The rest of the head: one key, or two ids joined by ":" for a link table.
    QString clave;
    QList<QPair<QString, QString>> items; // field name (":" restored), raw value
    bool borrado = false;
};

// Splits a line at its bars. "X7:9|A&B:5|BorradoRec:NO" gives table X, key "7:9" and the item
// "A:B" with value "5", and is not a deletion. An empty line gives a null table letter.
LineaQ8 parseLine(const QString& line)
{
    LineaQ8 l;
    const qsizetype bar = line.indexOf(u'|');
    const QString head = bar < 0 ? line : line.left(bar);
    l.tabla = head.isEmpty() ? QChar() : head.front();
    l.clave = head.mid(1);
    QString rest = bar < 0 ? QString() : line.mid(bar);
    rest.replace(QStringLiteral("||"), QStringLiteral("|"));
    for (const QString& item : rest.split(u'|', Qt::SkipEmptyParts)) {
        // Only the first colon separates, so a value may contain colons itself. This is also why a
        // colon within a name is written as "&". Items without a name are dropped.
        const qsizetype colon = item.indexOf(u':');
        if (colon <= 0)
            continue;
        QString name = item.left(colon);
        name.replace(u'&', u':');
        const QString value = item.mid(colon + 1);
        // The deletion mark is a property of the line, not a field, so it never reaches the items.
        if (name == QLatin1String("BorradoRec")) {
            l.borrado = value == QLatin1String("SI");
            continue;
        }
        l.items.append({name, value});
    }
    return l;
}

// Turns the raw text into the value to bind for the field's type. Empty text becomes NULL for
// every type, while a number that cannot be read becomes 0 in the integer fields.
QVariant itemValue(const Field& field, const QString& value)
{
    if (value.isEmpty())
        return QVariant();
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        QString text = value;
        // Line breaks and bars separate lines and items in the file, so within a text they arrive
        // as substitutes and are restored here.
        text.replace(QStringLiteral("<13><10>"), QStringLiteral("\r\n"));
        text.replace(QChar(0x00A6), u'|'); // "¦"
        return text;
    }
    case FieldType::Integer:
    case FieldType::SmallInt: {
        bool ok = false;
        const int n = value.trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    case FieldType::Boolean:
        return RecordTextDetail::valueToBool(value, false);
    case FieldType::Float:
    case FieldType::DateTime:
        return StrToFloatAny(value, 0);
    }
    return QVariant();
}

// A table of the file as the import walks it: its key fields and its fields
// by name.
struct TablaQ8
{
    // Points into the bank schema and is not owned here.
    const Table* table = nullptr;
    QStringList keyFields;
    // Rows of the dictionary table are renumbered on import instead of keeping the key in the
    // file.
    bool esDic = false;
    bool esLink() const { return keyFields.size() > 1; }
};

// A table whose first field is Id or Key has a single key. Any other is taken as a link table
// keyed by its first two fields, so such a table must have at least two.
TablaQ8 tablaQ8(const Table& t)
{
    TablaQ8 q;
    q.table = &t;
    const QString first = t.fields.front().name;
    if (first.compare(u"Id", Qt::CaseInsensitive) == 0 || first.compare(u"Key", Qt::CaseInsensitive) == 0)
        q.keyFields << first;
    else
        q.keyFields << first << t.fields[1].name;
    q.esDic = t.tag == TagDic;
    return q;
}

// The placeholders follow the order of keyFields, the same order in which lineKey returns the
// values. Two fields A and B give "A" = ? AND "B" = ?.
QString whereOf(const QStringList& keyFields)
{
    QStringList parts;
    for (const QString& f : keyFields)
        parts << db::quoteIdent(f) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// A text key is kept exactly as written, spaces included. Any other key is read as a whole number,
// and unreadable text becomes 0.
QVariant keyValue(const Table& t, const QString& field, const QString& text)
{
    const Field& f = t.fields[t.fieldIndex(field)];
    if (f.type == FieldType::Text || f.type == FieldType::Memo)
        return text;
    return text.trimmed().toLongLong();
}

// The key of a line: one value, or the two ids of a link table.
QVariantList lineKey(const TablaQ8& t, const QString& clave)
{
    if (!t.esLink())
        return {keyValue(*t.table, t.keyFields[0], clave)};
    // "12:5" gives the keys 12 and 5. Without a colon the whole text is the first key and the
    // second is made from empty text.
    const qsizetype colon = clave.indexOf(u':');
    return {keyValue(*t.table, t.keyFields[0], clave.left(colon)),
            keyValue(*t.table, t.keyFields[1], colon < 0 ? QString() : clave.mid(colon + 1))};
}

} // namespace

namespace OlderFiles {

namespace {
std::function<void(const QString&)>& progressSeam()
{
    // Built on first use and shared by the setter and the getter below.
    static std::function<void(const QString&)> progress;
    return progress;
}
} // namespace

void SetQ8ImportProgress(std::function<void(const QString& texto)> progress)
{
    // An empty function switches the progress reports off.
    progressSeam() = std::move(progress);
}

const std::function<void(const QString& texto)>& Q8ImportProgress()
{
    return progressSeam();
}

// Verifies the check value first, then the format, and only then cuts out the data lines. Each
// failure throws, so a returned bank has passed all three steps. Scrambled lines are returned as
// they stand, with only a flag that some exist.
Q8Bank ReadQ8Bank(const QString& fn)
{
    const QString texto = readAnsiFile(fn, QStringLiteral("E3229: Invalid File Format. "));
    const qsizetype marker = texto.indexOf(CheckSumMarker);
    if (marker < 0)
        throw AppError(QStringLiteral("En \"VM.Cargar\" no se encontró CheckSum en \"%1\".")
                           .arg(QFileInfo(fn).fileName().toUpper()));
    QString stored = texto.mid(marker + CheckSumMarker.size());
    if (!stored.startsWith(CheckSumPrefix))
        throw AppError(QStringLiteral("En \"VM.Cargar\" el checksum no tienen prefijo."));
    // Drops the prefix and whatever follows on later lines, leaving just the stored value to
    // decipher.
    stored = stored.mid(1);
    const qsizetype eol = stored.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (eol >= 0)
        stored.truncate(eol);
    stored = stored.trimmed();

    // The check covers everything before the marker, so the marker and its value are not part of
    // their own sum.
    const QString cubierto = texto.left(marker);
    const QString computed = QString::number(StrChecksum(cubierto));
    const QByteArray passphrase = RequireLegacyKeyBytes(LegacyKeyId::BankPassphrase);
    QString deciphered;
    // A value that cannot be deciphered is refused in the same way as one that differs.
    // refuseCheck does not return, so deciphered is set whenever the comparison below is reached.
    try {
        deciphered = AnsiToUnicode(DecryptStrAES(stored, passphrase));
    } catch (const AppError&) {
        refuseCheck(computed, stored);
    }
    if (deciphered != computed)
        refuseCheck(computed, stored);

    Q8Bank bank;
    // The format must be named within the first 50 characters; further down it does not count.
    const QString inicio = texto.left(FormatSearchLength);
    bank.fitness = inicio.contains(FormatoFitness);
    if (!bank.fitness && !inicio.contains(FormatoBanco)) {
        // Reached only to name the format in the error. The header is rewritten as "|name:value|"
        // items, the form in which GetRegStr is asked for the value.
        QString cabecera = texto.left(FormatItemLength);
        cabecera.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
        cabecera.replace(u'\r', u'|');
        cabecera.replace(u'\n', u'|');
        cabecera.replace(u'=', u':');
        const QString formato = GetRegStr(u'|' + cabecera + u'|', QStringLiteral("Formato"));
        throw AppError(QStringLiteral("E1494: Invalid format \"%1\" in %2").arg(formato, fn));
    }

    const qsizetype data = cubierto.indexOf(QStringLiteral("[Data]"));
    const qsizetype fin = cubierto.indexOf(QStringLiteral("[/Data]"));
    // "[Data]" has 6 characters and its line break 2, hence 8; the 2 taken off the end is the line
    // break before "[/Data]". With the marks at 40 and 100 the data runs from 48 up to 98. A block
    // with nothing in between is refused.
    const qsizetype desde = data < 0 ? -1 : data + 8;
    const qsizetype hasta = fin - 2;
    if (data < 0 || fin < 0 || hasta <= desde)
        throw AppError(QStringLiteral("E3229: Invalid File Format. ") + fn);
    bank.lineas = cubierto.mid(desde, hasta - desde).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // One scrambled line is enough to set the flag, which lets the import ask for the key only
    // when it is needed.
    for (const QString& l : std::as_const(bank.lineas))
        if (l.startsWith(ScrambledLineMark)) {
            bank.conLineasCifradas = true;
            break;
        }
    return bank;
}

// The leading mark only tells that the line is scrambled and is removed before decoding. Other
// lines pass unchanged, so callers need not test first.
QString UnscrambleQ8Line(const QString& line, const QString& key)
{
    if (!line.startsWith(ScrambledLineMark))
        return line;
    return TVM_Q11::EncriptaRapidoVM(line.mid(1), true, key);
}

// Checks the first line and the check value, then rewrites the comma-separated premises and grid
// as the "name=value" lists a row of the formats table holds.
Vmp ReadVmp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("E1453: Invalid Format String ") + path);
    QStringList lineas = AnsiToUnicode(f.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Padding a short file lets the fixed line numbers below be read; the missing lines count as
    // empty in the check.
    while (lineas.size() < VmpMinLines)
        lineas.append(QString());
    if (lineas[0] != VmpFirstLine)
        throw AppError(QStringLiteral("E1453: Invalid Format String ") + path);
    if (lineas[VmpCheckLine] != VmpCheckValue(lineas))
        throw AppError(QStringLiteral("E1456: Invalid ChkSum ") + path);

    // Takes its own copy of the line because CsvGetStr removes each value it returns, which is
    // also what ends the loop.
    const auto values = [](QString line) {
        QStringList v;
        while (line.contains(u','))
            v << CsvGetStr(line);
        if (!line.isEmpty())
            v << line;
        return v;
    };
    // A value beyond the end reads as empty, and as 0 through number, so a line that is too short
    // yields empty entries instead of an access out of range.
    const auto at = [](const QStringList& v, qsizetype i) { return i < v.size() ? v[i] : QString(); };
    const auto number = [&](const QStringList& v, qsizetype i) { return at(v, i).trimmed().toInt(); };

    Vmp vmp;
    vmp.Exclusiones = lineas[4];
    vmp.ComidasTextos = lineas[8];

    const QStringList premisas = values(lineas[5]);
    const int numPremisas = number(premisas, 0);
    vmp.ListaCCA = QStringLiteral("CcaCount=%1\r\n").arg(at(premisas, 0));
    for (int i = 0; i < numPremisas; ++i) {
        QString l = QStringLiteral("Cca%1=").arg(i);
        // Value 0 is the count and each premise takes six values, so premise 2 occupies indexes 13
        // to 18.
        for (int k = 0; k < 6; ++k)
            l += at(premisas, 1 + i * 6 + k) + u'|';
        vmp.ListaCCA += l + QStringLiteral("\r\n");
    }

    // Line 6, counting its values from 1: a first value, the number of
    // columns, the slot of each column, the number of days, the highest column
    // index, then four values per cell, day by day and column by column.
    const QStringList rejilla = values(lineas[6]);
    // Indexes here count from 0. With 5 columns the slots are at 2 to 6, the number of days at 7,
    // the highest column at 8 and the first cell at 9.
    const int columnas = number(rejilla, 1);
    vmp.ListaComidas = QStringLiteral("ComidasCount=%1\r\n").arg(at(rejilla, 1));
    for (int i = 0; i < columnas; ++i)
        vmp.ListaComidas += QStringLiteral("Comida%1=%2\r\n").arg(i).arg(at(rejilla, 2 + i));
    const int dias = number(rejilla, 2 + columnas);
    const int ultimaColumna = number(rejilla, 3 + columnas);
    qsizetype celda = 4 + columnas;
    vmp.ListaPlatos = QStringLiteral("DiasCount=%1\r\n").arg(at(rejilla, 2 + columnas));
    for (int d = 0; d < dias; ++d)
        for (int c = 0; c <= ultimaColumna; ++c) {
            QString l = QStringLiteral("Plato%1:%2=").arg(d).arg(c);
            // celda runs on through all days and columns, so the loops must keep the file's order,
            // days outside and columns inside.
            for (int k = 0; k < 4; ++k)
                l += at(rejilla, celda++) + u'|';
            // Completes the four values from the file with an empty field and five zeros, giving
            // "a|b|c|d||0|0|0|0|0|".
            vmp.ListaPlatos += l + QStringLiteral("|0|0|0|0|0|\r\n");
        }
    return vmp;
}

// The lines before the check line are joined without separators, so the kind of line break in the
// file does not affect the result.
QString VmpCheckValue(const QStringList& lineas)
{
    QString joined;
    for (int i = 0; i < VmpCheckLine && i < lineas.size(); ++i)
        joined += lineas[i];
    return QString::number(StrChecksum6(joined));
}

} // namespace OlderFiles

// Writes the lines of a version-8 bank one by one, either replacing the contents of the open bank
// or, in merge mode, adding only what it lacks. An unknown table letter stops the whole import,
// whereas a row the database refuses is just noted and skipped.
void TVM_Q11::ImportarBancoDeQ8(const QString& fn)
{
    // Everything that can refuse the file is checked before the bank changes.
    const OlderFiles::Q8Bank file = OlderFiles::ReadQ8Bank(fn);
    // Asked for before the transaction begins, and only when some line is scrambled.
    const QString rapidoKey = file.conLineasCifradas ? RequireLegacyKeyText(LegacyKeyId::RapidoVmKey) : QString();

    db::Database::Transaction tx(*m_db);
    // Replacing empties every table first; merging keeps the rows the bank has.
    if (!ModoImportacionMerge)
        for (int tag = 1; tag <= LastTag; ++tag)
            m_db->exec(QStringLiteral("DELETE FROM ") + db::quoteIdent(tableByTag(tag)->name));
    EsBancoFitness = file.fitness;
    EsBancoPrivado = file.fitness;
    PostEnLineasBool(QStringLiteral("EsFitness"), EsBancoFitness);
    PostEnLineasBool(QStringLiteral("EsPrivado"), EsBancoPrivado);

    // One time for the whole import, so all its rows carry the same stamp.
    const TDateTime stamp = now();
    QHash<QChar, TablaQ8> tablas;
    QSet<QString> anadidas; // rows this import appended (merge mode)
    // Next free dictionary id by table tag, read from the bank once and then counted up here.
    QHash<int, qint64> siguienteDic;
    QStringList errores;
    const auto& ProgresoDeImportacion = OlderFiles::Q8ImportProgress();
    const bool conProgreso = !OcultarShowProgress && ProgresoDeImportacion;
    QElapsedTimer reloj;
    reloj.start();
    // Starting one interval in the past makes the very first line report progress.
    qint64 ultimoProgreso = -ProgressIntervalMs;
    const qsizetype total = file.lineas.size();

    for (qsizetype n = 0; n < total; ++n) {
        if (conProgreso && reloj.elapsed() - ultimoProgreso >= ProgressIntervalMs) {
            ultimoProgreso = reloj.elapsed();
            QString texto = QStringLiteral("Importing f2... %1%").arg(int(n * 100 / qMax<qsizetype>(total, 1)));
            if (IsDebugOption())
                texto += QStringLiteral("\n%1 de %2").arg(n).arg(total - 1);
            ProgresoDeImportacion(texto);
        }
        const QString& raw = file.lineas[n];
        if (raw.isEmpty())
            continue;
        const LineaQ8 linea = parseLine(OlderFiles::UnscrambleQ8Line(raw, rapidoKey));
        const Table* table = linea.tabla.isNull() ? nullptr : tableByLetter(linea.tabla);
        if (!table)
            throw AppError(QStringLiteral("E3259: Internal Error Message"));
        // These three nutrient rows are passed over in both modes. The test stands before the
        // deletion branch, so a deletion line for them is ignored too.
        if (table->tag == TagNut
            && (linea.clave == QLatin1String("1001") || linea.clave == QLatin1String("1002")
                || linea.clave == QLatin1String("1003")))
            continue;
        // The key layout is worked out once per table letter and reused for the following lines.
        auto it = tablas.find(linea.tabla);
        if (it == tablas.end())
            it = tablas.insert(linea.tabla, tablaQ8(*table));
        const TablaQ8& t = *it;
        const QString tableSql = db::quoteIdent(table->name);

        // Dictionary rows get new ids on import, so the id in a deletion line says nothing about
        // the bank's rows and is ignored. Other tables delete by key, with 0 as the second id when
        // there is only one.
        if (linea.borrado) {
            if (t.esDic)
                continue;
            const QVariantList key = lineKey(t, linea.clave);
            DeleteRow(table->tag, key[0].toInt(), t.esLink() ? key[1].toInt() : 0);
            continue;
        }

        QVariantList key;
        if (t.esDic) {
            // Dictionary rows of a file get consecutive new ids after the bank's own.
            auto next = siguienteDic.find(table->tag);
            if (next == siguienteDic.end())
                next = siguienteDic.insert(table->tag, m_db->scalar(QStringLiteral("SELECT COALESCE(MAX(\"Id\"), 0) FROM ") + tableSql).toLongLong() + 1);
            // If the highest id in the bank is 40, the file's dictionary rows become 41, 42 and so
            // on, whatever key they carry.
            key = {(*next)++};
        } else {
            key = lineKey(t, linea.clave);
        }
        const QString keyText = QString(linea.tabla) + linea.clave;
        bool existe = false;
        // A dictionary row has a fresh id, so it skips the search and is always inserted.
        if (!t.esDic) {
            db::Query find(*m_db, QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(tableSql, whereOf(t.keyFields)), key);
            existe = find.next();
        }
        // Merging leaves rows the bank already had as they are. A row this import added itself may
        // still be updated by a later line with the same key.
        if (existe && ModoImportacionMerge && !anadidas.contains(keyText))
            continue;

        QStringList names;
        QVariantList values;
        for (const auto& [name, value] : linea.items) {
            // Fields the table does not know are ignored, which lets files with other columns
            // load.
            const int at = table->fieldIndex(name);
            if (at < 0)
                continue;
            const Field& field = table->fields[at];
            // Key fields are bound separately, and the record time is set below instead of taken
            // from the file. When a field is repeated, its first value counts.
            if (t.keyFields.contains(field.name, Qt::CaseInsensitive) || field.name == FechaRecUtc
                || names.contains(field.name))
                continue;
            names << field.name;
            values << itemValue(field, value);
        }
        // Added to every row, so the column list of the update below is never empty.
        names << FechaRecUtc;
        values << stamp;

        try {
            if (existe) {
                QStringList sets;
                for (const QString& name : std::as_const(names))
                    sets << db::quoteIdent(name) + QStringLiteral(" = ?");
                // The placeholders of SET come before those of WHERE, so the values are bound
                // first and the key last.
                db::Query q(*m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tableSql, sets.join(u','), whereOf(t.keyFields)),
                            values + key);
                q.exec();
            } else {
                QStringList columns;
                QStringList marks;
                for (const QString& k : t.keyFields) {
                    columns << db::quoteIdent(k);
                    marks << QStringLiteral("?");
                }
                for (const QString& name : std::as_const(names)) {
                    columns << db::quoteIdent(name);
                    marks << QStringLiteral("?");
                }
                // Here the key columns are listed first, so the binding order is the reverse of
                // the update's.
                db::Query q(*m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tableSql, columns.join(u','), marks.join(u',')),
                            key + values);
                q.exec();
                // Noted only after the insert has succeeded, so a refused row does not count as
                // added.
                if (ModoImportacionMerge)
                    anadidas.insert(keyText);
            }
        } catch (const Q11Error&) {
            // The row is refused alone (one statement changes all or nothing).
            errores << raw;
        }
    }

    // Emptying the tables may have removed rows the file does not bring back. This runs before the
    // commit, so it belongs to the same transaction.
    if (!ModoImportacionMerge)
        ensureGroupsAndNutrients();
    tx.commit();
    // The changed mark and the refresh wait for the commit, so a failed import does not reach
    // them.
    Modificado = true;
    CcaRefresh();

    // An empty text tells the display that the import has ended.
    if (conProgreso)
        ProgresoDeImportacion(QString());
    // Refused rows are shown only in debug mode; otherwise the import finishes without mentioning
    // them.
    if (IsDebugOption() && !errores.isEmpty() && Hooks().showText)
        Hooks().showText(QStringLiteral("Errores"), QStringLiteral("Errores:\r\n\r\n") + errores.join(QStringLiteral("\r\n")));
}

void TVM_Q11::ImportarFormatoDe70(const QString& FilePath_VMP)
{
    // The row is written only once the whole file has been read and checked.
    const OlderFiles::Vmp vmp = OlderFiles::ReadVmp(FilePath_VMP);
    // Adds a new format under a new id. Its name is the file name without the last extension, so
    // "a.b.vmp" becomes "a.b".
    PostRow(TagFormatos, {{QStringLiteral("ID"), NextIdABS(TagFormatos)},
                          {QStringLiteral("Nombre"), QFileInfo(FilePath_VMP).completeBaseName()},
                          {QStringLiteral("Exclusiones"), vmp.Exclusiones},
                          {QStringLiteral("ComidasTextos"), vmp.ComidasTextos},
                          {QStringLiteral("ListaComidas"), vmp.ListaComidas},
                          {QStringLiteral("ListaCCA"), vmp.ListaCCA},
                          {QStringLiteral("ListaPlatos"), vmp.ListaPlatos}});
    Modificado = true;
}
