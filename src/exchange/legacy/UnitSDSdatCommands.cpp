// The legacy store's command interpreter: the data-server command language
// over the older data file. Record commands run here; file transfers, folder
// questions and file dates go to the shell's text-command service, which
// keeps the transfer slots and confines every path to the program folder.
// Nothing here raises to the caller: every failure becomes a reply text.
#include "exchange/legacy/UnitSDSdat.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/TextRoutines.h"
#include "shell/TextCommandService.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Page numbers in GetList and FindText count from 0 in steps of this size: page 0 is rows 1 to
// 1000, page 2 is rows 2001 to 3000.
constexpr int PageRows = 1000;
// Sort number for a row whose Fecha column is 0, so that undated rows follow those with smaller
// dates in the ascending sort.
constexpr double LastMoment = 2958465.99999;
// Texts that agree in this many leading characters count as equal in the sort and keep the order
// of their source.
constexpr int SortTextLength = 19;
// Includes the blank put before the name, so 28 characters of the name itself take part in the
// sort; the search still sees the full name.
constexpr int NameTextLength = 29;

// Joins the parts with "|", giving for instance "Ok|RecordCount|42|" with the closing bar. Values
// go in as they are, so a caller whose value may hold a bar or a line break must replace it if the
// reply is to split cleanly.
QString Reply(const QString& state, const QString& command, const QStringList& values, bool closingBar = false)
{
    QString out = state + u'|' + command;
    for (const QString& value : values)
        out += u'|' + value;
    if (closingBar)
        out += u'|';
    return out;
}

// Keeps a reply on one line: a CR LF pair leaves as "<13><10>".
QString EscapeLineBreaks(QString text)
{
    text.replace(u'\r', QStringLiteral("<13>"));
    text.replace(u'\n', QStringLiteral("<10>"));
    return text;
}

// A record text as it may leave the store: never with a password.
QString WithoutClave(QString text)
{
    // Repeats because a text may carry the item more than once. The test ignores case, so the loop
    // relies on DeleteValue taking out an item however its name is written.
    while (text.contains(QStringLiteral("|Clave:"), Qt::CaseInsensitive))
        TSDSdat::DeleteValue(text, QStringLiteral("Clave"));
    return text;
}

// Empty, malformed and overflowing texts all read as 0, the same as a real "0". Where that
// difference matters, as in commandPostLine, the caller has to parse for itself.
int ToInt(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The value of an item whose "|" + name + ":" needle is made once per query.
QStringView ItemValue(const QString& text, const QString& needle)
{
    // The needle's leading bar keeps a longer name ending in the same letters from matching. With
    // "|Ref:12|Cita:5|" and "|Cita:" the result is "5". It is a view into the text, valid only
    // while that text lives unchanged.
    const qsizetype at = text.indexOf(needle, 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const qsizetype start = at + needle.size();
    // A last item without a closing bar runs to the end of the text.
    const qsizetype end = text.indexOf(u'|', start);
    return QStringView(text).mid(start, end < 0 ? text.size() - start : end - start);
}

// A number with either decimal mark; fallback when the text is none.
double NumberOf(QStringView value, double fallback)
{
    value = value.trimmed();
    if (value.isEmpty())
        return fallback;
    QString copy = value.toString();
    // "12,5" becomes 12.5, but "1.234,5" becomes "1.234.5", which does not parse and gives the
    // fallback: no thousands marks.
    copy.replace(u',', u'.');
    bool ok = false;
    const double v = copy.toDouble(&ok);
    return ok ? v : fallback;
}

// One row of a list result: its id and its sort value.
struct ListRow
{
    int id = 0;
    QString text;      // text sort fields
    double number = 0; // number and date-time sort fields
};

// Decides which sort field of ListRow commandGetList fills; the other keeps its default in all
// rows and so never affects SortRows.
enum class SortKind { Text, Number };

// An empty order counts as Number: each row then gets 0, and the stable sort leaves the source
// order as it was. "Numero" sorts by value in GetList but as text in FindText.
SortKind SortKindOf(const QString& orden, bool textSearch)
{
    const bool number = orden.compare(QStringLiteral("Código"), Qt::CaseInsensitive) == 0
                        || orden.compare(QStringLiteral("Fecha"), Qt::CaseInsensitive) == 0
                        || (!textSearch && orden.compare(QStringLiteral("Numero"), Qt::CaseInsensitive) == 0)
                        || orden.isEmpty();
    return number ? SortKind::Number : SortKind::Text;
}

// Splits the terms at ";" and asks for all of them or for at least one. With no terms the answer
// is the flag itself, so an empty list lets rows through as a condition and drops none as an
// exclusion.
bool ContainsTerms(const QString& text, const QString& terms, Qt::CaseSensitivity cs, bool all)
{
    const QStringList parts = terms.split(u';', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return all;
    for (const QString& term : parts) {
        const bool found = text.contains(term, cs);
        if (all && !found)
            return false;
        if (!all && found)
            return true;
    }
    // Reached with the flag set, no term was missing; reached without it, none was found.
    return all;
}

// One comparison serves both sort kinds, since the unused field is equal in all rows. Stability
// matters: ties keep the order in which the rows were gathered.
void SortRows(QList<ListRow>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const ListRow& a, const ListRow& b) {
        return a.text != b.text ? a.text < b.text : a.number < b.number;
    });
}

// The page of rows first to last (1-based), as "id." texts, and whether more
// rows follow.
QString PageReply(const QString& command, const QList<ListRow>& rows, qint64 first, qint64 last)
{
    QString ids;
    // Rows count from 1, and the loop indexes with i - 1, so a first row of 0 or less must be
    // raised before it starts.
    first = std::max<qint64>(first, 1);
    for (qint64 i = first; i <= last && i <= rows.size(); ++i)
        ids += QString::number(rows[qsizetype(i - 1)].id) + u'.';
    // With 1500 rows, page 1 to 1000 answers "More" and page 1001 to 2000 answers "Ok" with 500
    // ids. A page wholly past the end is "Ok" with an empty list.
    const bool more = rows.size() > last;
    return Reply(more ? QStringLiteral("More") : QStringLiteral("Ok"), command, {ids});
}

// --- GetFiltered expressions --------------------------------------------------
// Terms "Field operator literal" joined by "and"; fields are the table's
// columns, literals numbers or quoted texts. Anything else is refused.

struct FilterTerm
{
    QString field;
    QString op;
    // Held without its outer quotes and with doubled quotes made single.
    QString literal;
    // ParseFilter lets this be true for Campos terms alone, so it also tells commandGetFiltered
    // whether the record text is needed.
    bool quoted = false;
};

// Turns "Ref = 12 and Cita >= 45000" into two terms, all of which a row must meet. A blank
// expression gives no terms and so lets all rows pass; a part that does not fit the pattern raises
// AppError.
QList<FilterTerm> ParseFilter(const QString& expression)
{
    static const QRegularExpression termPattern(
        QStringLiteral(R"(^\s*(Id|Ref|Fecha|Cita|FechaRecUtc|Campos)\s*(<=|>=|<>|=|<|>)\s*('(?:[^']|'')*'|-?[0-9]+(?:[.,][0-9]+)?)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andPattern(QStringLiteral(R"(\s+and\s+)"), QRegularExpression::CaseInsensitiveOption);
    QList<FilterTerm> terms;
    if (expression.trimmed().isEmpty())
        return terms;
    for (const QString& part : expression.split(andPattern)) {
        const QRegularExpressionMatch m = termPattern.match(part);
        if (!m.hasMatch())
            throw AppError(QStringLiteral("Filter expression refused: \"%1\"").arg(part.trimmed()));
        FilterTerm term{m.captured(1), m.captured(2), m.captured(3), false};
        if (term.literal.startsWith(u'\'')) {
            term.quoted = true;
            // Drops the outer quotes first, then undoubles the inner ones: 'it''s' becomes it's.
            term.literal = term.literal.mid(1, term.literal.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        }
        // The type check depends on the column: Campos needs a quoted literal, the other columns a
        // bare number. Both "Campos = 5" and "Ref = '12'" are refused, so RowPasses never has to
        // convert between them.
        if (term.field.compare(QStringLiteral("Campos"), Qt::CaseInsensitive) == 0 ? !term.quoted : term.quoted)
            throw AppError(QStringLiteral("Filter expression refused: \"%1\"").arg(part.trimmed()));
        terms.append(term);
    }
    return terms;
}

template <typename T>
bool Compare(const T& a, const QString& op, const T& b)
{
    if (op == u"=")
        return a == b;
    if (op == u"<>")
        return a != b;
    if (op == u"<")
        return a < b;
    if (op == u">")
        return a > b;
    if (op == u"<=")
        return a <= b;
    // Only ">=" is left here, as the filter pattern admits no other operator. A new operator in
    // the pattern needs its own branch above, or it would act as ">=".
    return a >= b;
}

// The first failing term rejects the row. The text argument is read only for Campos terms, so the
// caller may pass an empty one when there are none.
bool RowPasses(const TSDSRow& row, const QString& campos, const QList<FilterTerm>& terms)
{
    for (const FilterTerm& term : terms) {
        // The pattern ignores case and captures the name as typed, so it is lowered before the
        // comparisons.
        const QString f = term.field.toLower();
        if (f == u"campos") {
            if (!Compare(campos, term.op, term.literal))
                return false;
            continue;
        }
        // All numeric columns are compared as double, which holds an int id or Ref exactly.
        // FechaRecUtc is the fall-through case, so a column added to the pattern must be added
        // here too.
        const double value = f == u"id" ? row.Id
                             : f == u"ref" ? row.Ref
                             : f == u"fecha" ? row.Fecha
                             : f == u"cita" ? row.Cita
                                            : row.FechaRecUtc;
        if (!Compare(value, term.op, StrToFloatAny(term.literal, 0)))
            return false;
    }
    return true;
}

// Words the shell's text-command service answers for us.
bool IsFileCommand(const QString& word)
{
    // OpenFile is not in this list because runCommand answers it earlier, with checks of its own.
    static const char* words[] = {"SetFileAge", "FileCopy",  "RenameFile", "FileCreate", "FileBlock",
                                  "FileSave",   "FileSaveRaw", "GetBlock", "GetBlockRaw", "CloseFile",
                                  "OpenFileRaw", "GetFileSize", "GetFileAge", "HacerDir", "FileKill",
                                  "FileExists", "GetDirAdjuntos"};
    for (const char* w : words)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "|GetLine|12" and "GetLine|12" give the same fields. Empty fields are kept, so an omitted
// argument does not shift the ones after it.
QStringList FieldsOf(const QString& s)
{
    return (s.startsWith(u'|') ? s.mid(1) : s).split(u'|');
}

} // namespace

QString TSDSdat::ProcesaComando(const QString& s, QString& User, const QString& UserName)
{
    Q_UNUSED(User);
    Q_UNUSED(UserName);
    const QString command = CutLineEnd(s);
    // Taken before the try block so that both handlers can name the command that failed.
    const QString word = FieldsOf(command).value(0);
    try {
        return runCommand(command);
    } catch (const Q11Error& e) {
        return QStringLiteral("Error|Command \"%1\", message \"%2\".").arg(word, e.message());
    } catch (const std::exception& e) {
        return QStringLiteral("Error|Command \"%1\", message \"%2\".").arg(word, QString::fromUtf8(e.what()));
    }
}

QString TSDSdat::ProcesaComandoBytes(const QString& s, QByteArray& Data)
{
    // Goes straight to the transfer service; the record commands of runCommand are not tried on
    // this path.
    return FileData().ProcesaComandoBytes(s, Data);
}

QString TSDSdat::runCommand(const QString& s)
{
    const QStringList f = FieldsOf(s);
    const QString cmd = f.value(0);
    auto is = [&](const char* name) { return cmd.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // Counts from 1, with the command word as field 1. A missing field reads as an empty string,
    // so a short command never indexes out of range.
    auto field = [&](int n) { return f.value(n - 1); };

    if (is("GetLine"))
        return commandGetLine(s, f);
    if (is("PostLine"))
        return commandPostLine(f);
    if (is("BuscaSiguienteId")) {
        // Three outcomes: past the end with an older last row gives "Ok" with an empty id, no id
        // otherwise gives a wholly empty reply, and a found id is returned with "Ok".
        const NextAfter next = nextIdAfter(field(2), StrToFloatAny(field(3), 0), false);
        if (next.pastEndOlder)
            return Reply(QStringLiteral("Ok"), cmd, {QString()});
        if (next.id.isEmpty())
            return {};
        return Reply(QStringLiteral("Ok"), cmd, {next.id});
    }
    if (is("RecordCount"))
        return Reply(QStringLiteral("Ok"), cmd, {QString::number(CdsMain.RecordCount())}, true);
    if (is("GetList"))
        return commandGetList(f, false);
    if (is("FindText"))
        return commandGetList(f, true);
    if (is("GetInNames"))
        return commandGetInNames(f);
    if (is("GetRel"))
        return commandGetRel(f);
    if (is("GetFiltered"))
        return commandGetFiltered(s, f);
    if (is("DeleteLine")) {
        const int id = ToInt(field(2));
        if (!CdsMain.Contains(id))
            return QStringLiteral("Error|") + s + QStringLiteral("|FindKey=False");
        DeleteRow(id);
        return Reply(QStringLiteral("Ok"), cmd, {field(2)});
    }
    if (is("BuscaIdAnterior"))
        return commandBuscaIdAnterior(f);
    if (is("NextID"))
        return Reply(QStringLiteral("Ok"), cmd, {QString::number(NextID(ToInt(field(2))))});
    if (is("ValidaUsuario"))
        return commandValidaUsuario(f);
    if (is("HacerBackUpDia") || is("HacerBackUp")) {
        const bool made = is("HacerBackUpDia") ? HacerBackUpDia() : HacerBackUp();
        return Reply(made ? QStringLiteral("Ok") : QStringLiteral("Error"), cmd, {fnDATOS});
    }
    if (is("OpenFile")) {
        // The path is confined before the disk is looked at. A refused path raises and becomes an
        // error reply in ProcesaComando, while a missing file or a folder gets a plain "Error"
        // reply without reaching the service.
        const QString path = TextCommandService::ConfinedPath(ProgramFolder, field(2));
        if (path.isEmpty())
            throw AppError(QStringLiteral("Path refused: \"%1\"").arg(field(2)));
        if (!QFileInfo(path).isFile())
            return Reply(QStringLiteral("Error"), cmd, {field(2)});
        return FileData().ProcesaComando(s);
    }
    if (IsFileCommand(cmd)) {
        // Copied before each of these commands, so a change of DirAdjuntos takes effect at the
        // next one.
        FileData().attachmentsPath = DirAdjuntos;
        return FileData().ProcesaComando(s);
    }
    return QStringLiteral("Error|Comando \"%1\" desconocido").arg(cmd);
}

QString TSDSdat::commandGetLine(const QString& s, const QStringList& f)
{
    const int id = ToInt(f.value(1));
    if (!CdsMain.Contains(id))
        return QStringLiteral("Error|") + s + QStringLiteral("|FindKey=False");
    // The order matters: the password item is found by its "|Clave:" bar, so it must go before the
    // bars are replaced. "|Ref:5|" then leaves as "<124>Ref:5<124>" and fills a single field of
    // the reply.
    const QString text = WithoutClave(CamposAsString(Table::Main, id)).replace(u'|', QStringLiteral("<124>"));
    return EscapeLineBreaks(Reply(QStringLiteral("Ok"), f.value(0), {QString::number(id), text}, true));
}

QString TSDSdat::commandPostLine(const QStringList& f)
{
    bool ok = false;
    // Parsed strictly here, since ToInt would turn a malformed id into 0 without a sign.
    const int id = f.value(1).trimmed().toInt(&ok);
    if (!ok || id <= 0)
        throw AppError(QStringLiteral("Invalid id: \"%1\"").arg(f.value(1)));
    // The record text is everything after the id, "|" written "<124>".
    QString text = f.mid(2).join(u'|');
    // Must precede the two clean-ups below, so that they also see the bars it brings in:
    // "<124>A:1<124><124>B:2<124>" ends as "|A:1|B:2|".
    text.replace(QStringLiteral("<124>"), QStringLiteral("|"));
    text.replace(QStringLiteral("||"), QStringLiteral("|"));
    // Drops an item with neither name nor value.
    text.replace(QStringLiteral("|:|"), QStringLiteral("|"));
    // Raises when the line cannot be written, so the "Ok" below is reached only for a stored
    // record.
    PostRow(Table::Main, id, text);
    return Reply(QStringLiteral("Ok"), f.value(0), {QString::number(id)});
}

// Gathers candidate rows, filters them by their record text, sorts what is left and returns one
// page of ids. Fields 2 and 3 are the id limits, 4 the wanted text, 5 the sort item, 6 the
// unwanted text, 7 to 9 a numeric range on an item, 10 the page, 11 and 12 explicit first and last
// rows. FindText ignores 7 to 9, 11 and 12.
QString TSDSdat::commandGetList(const QStringList& f, bool textSearch)
{
    auto field = [&](int n) { return f.value(n - 1); };
    const QString cmd = field(1);
    const int desde = ToInt(field(2));
    const int hasta = ToInt(field(3));
    const QString con = QString(field(4)).replace(QStringLiteral("<124>"), QStringLiteral("|"));
    const QString orden = field(5);
    const QString sin = QString(field(6)).replace(QStringLiteral("<124>"), QStringLiteral("|"));
    const QString campoRango = textSearch ? QString() : field(7);

    // Source rows, in the order of the view they come from.
    QList<const TSDSRow*> source;
    // Narrows the rows by the Ref column before any text is searched. The full wanted text is
    // still checked afterwards, so this only spares work on rows with another Ref.
    const bool byRef = !textSearch && EsFormato2 && con.startsWith(QStringLiteral("|Ref:12"), Qt::CaseInsensitive);
    const bool byCita = !textSearch && !byRef && EsFormato2 && field(2).startsWith(QStringLiteral("19"))
                        && con.isEmpty() && orden.compare(QStringLiteral("Cita"), Qt::CaseInsensitive) == 0
                        && campoRango.compare(QStringLiteral("Cita"), Qt::CaseInsensitive) == 0;
    if (byCita) {
        const double from = StrToFloatAny(field(8), 0);
        const double to = StrToFloatAny(field(9), 0);
        for (const int id : GetCdsWithIndex(Table::Main, QStringLiteral("Cita"))) {
            const TSDSRow* row = CdsMain.Find(id);
            if (row->Cita >= from && row->Cita <= to)
                source.append(row);
        }
    } else {
        const int ref = byRef ? ToInt(GetValue(con, QStringLiteral("Ref"))) : 0;
        // Both limits are inclusive. A missing upper limit reads as 0 and so selects no positive
        // id.
        for (auto it = CdsMain.rows().lower_bound(desde); it != CdsMain.rows().end() && it->first <= hasta; ++it)
            if (!byRef || it->second.Ref == ref)
                source.append(&it->second);
    }

    const SortKind kind = SortKindOf(orden, textSearch);
    const bool byFecha = orden.compare(QStringLiteral("Fecha"), Qt::CaseInsensitive) == 0;
    const bool hasRange = !campoRango.isEmpty();
    const double rangeFrom = hasRange ? StrToFloatAny(field(8), 0) : 0;
    const double rangeTo = hasRange ? StrToFloatAny(field(9), 0) : 0;

    // Both needles are built once here instead of once per row.
    const QString ordenNeedle = u'|' + orden + u':';
    const QString rangeNeedle = u'|' + campoRango + u':';
    QList<ListRow> rows;
    rows.reserve(source.size());
    for (const TSDSRow* row : source) {
        // May unscramble the row in place, hence the cast; the rows belong to this object's own
        // non-const table. No row is added or removed during the loop, so the gathered pointers
        // stay valid.
        const QString& text = plainCampos(const_cast<TSDSRow&>(*row));
        // The wanted text matches as a whole or as ";" terms that must all occur: "ana;luz" finds
        // a row holding both. The term check ignores case only in FindText.
        const bool conMatches = textSearch
                                    ? (text.contains(con) || ContainsTerms(text, con, Qt::CaseInsensitive, true))
                                    : (con.isEmpty() || text.contains(con) || ContainsTerms(text, con, Qt::CaseSensitive, true));
        if (!conMatches)
            continue;
        // Here a single matching term is enough to drop the row.
        if (!sin.isEmpty() && (text.contains(sin) || ContainsTerms(text, sin, Qt::CaseSensitive, false)))
            continue;
        if (hasRange) {
            // A missing or non-numeric item counts as 0, so such a row stays only when the range
            // includes 0. Both ends are inclusive.
            const double v = NumberOf(ItemValue(text, rangeNeedle), 0);
            if (v < rangeFrom || v > rangeTo)
                continue;
        }
        const bool fromColumn = byFecha && !textSearch;
        const QStringView value = orden.isEmpty() || fromColumn ? QStringView() : ItemValue(text, ordenNeedle);
        ListRow out;
        out.id = row->Id;
        if (kind == SortKind::Text) {
            out.text = value.left(SortTextLength).toString();
        } else if (byFecha && !textSearch) {
            // The Fecha column holds that item as a number already.
            const double fecha = row->Fecha;
            // Undated rows go last here. In FindText the date is read from the item text instead,
            // where a missing one counts as 0.
            out.number = fecha == 0 ? LastMoment : fecha;
        } else {
            out.number = NumberOf(value, 0);
        }
        rows.append(out);
    }
    SortRows(rows);

    // Computed in 64 bits, because a large page number times PageRows would overflow an int.
    qint64 first = qint64(ToInt(field(10))) * PageRows + 1;
    qint64 last = first + PageRows - 1;
    // An explicit first row replaces the page computed above.
    if (!textSearch && !field(11).isEmpty()) {
        first = ToInt(field(11));
        last = ToInt(field(12));
    }
    return PageReply(cmd, rows, first, last);
}

QString TSDSdat::commandGetInNames(const QStringList& f)
{
    // Folded in the same way as the names below, so case and accents do not matter. Blanks are
    // kept: each name has one at both ends and one between its parts, so " per" matches only at
    // the start of a word.
    const QString search = StripAccents(f.value(1).toLower());
    const QString consulta = f.value(4).trimmed();
    // An empty field or "0" means no restriction on Consulta.
    const bool byRoom = !consulta.isEmpty() && consulta != u"0";
    QList<ListRow> rows;
    for (auto it = CdsMain.rows().lower_bound(12000001); it != CdsMain.rows().end() && it->first <= 12999998; ++it) {
        const QString text = CamposAsString(Table::Main, it->first);
        if (byRoom && GetRegInt(text, QStringLiteral("Consulta"), 0) != ToInt(consulta))
            continue;
        const QString name = StripAccents((u' ' + GetValue(text, QStringLiteral("Nombre")).trimmed() + u' '
                                           + GetValue(text, QStringLiteral("Apellidos")).trimmed())
                                              .toLower())
                             + u' ';
        if (!search.isEmpty() && !name.contains(search))
            continue;
        rows.append({it->first, name.left(NameTextLength), 0});
    }
    SortRows(rows);
    qint64 first = ToInt(f.value(2));
    if (first == 0)
        first = 1;
    qint64 last = ToInt(f.value(3));
    if (last == 0)
        last = first + PageRows;
    return PageReply(f.value(0), rows, first, last);
}

// Lists the records linked to an id in either direction. For id 5, rows "|Origen:5|Destino:7|" and
// "|Origen:9|Destino:5|" give ".7.9."; with no links the list is a single dot.
QString TSDSdat::commandGetRel(const QStringList& f)
{
    const QString id = f.value(1);
    QString ids = QStringLiteral(".");
    QList<QString> texts;
    // The texts are collected once because two passes follow: targets come first in the reply,
    // then origins.
    for (auto it = CdsMain.rows().lower_bound(41000001); it != CdsMain.rows().end() && it->first <= 41999999; ++it)
        texts.append(CamposAsString(Table::Main, it->first));
    for (const QString& text : texts)
        if (text.contains(QStringLiteral("|Origen:") + id + u'|'))
            ids += GetValue(text, QStringLiteral("Destino")) + u'.';
    for (const QString& text : texts)
        if (text.contains(QStringLiteral("|Destino:") + id + u'|'))
            ids += GetValue(text, QStringLiteral("Origen")) + u'.';
    return Reply(QStringLiteral("Ok"), f.value(0), {ids});
}

QString TSDSdat::commandGetFiltered(const QString& s, const QStringList& f)
{
    QList<FilterTerm> terms;
    QList<int> order;
    // Refusals are caught here rather than in ProcesaComando so that the reply repeats the whole
    // command before the message.
    try {
        terms = ParseFilter(QString(f.value(1)).replace(QStringLiteral("<124>"), QStringLiteral("|")));
        order = GetCdsWithIndex(Table::Main, f.value(2).isEmpty() ? QStringLiteral("Id") : f.value(2));
    } catch (const AppError& e) {
        return QStringLiteral("Error|") + s + u'|' + e.message();
    }
    QString ids;
    for (const int id : order) {
        const TSDSRow* row = CdsMain.Find(id);
        // Record texts are fetched only when a Campos term needs them; purely numeric filters run
        // on the columns alone.
        const bool needsText = std::any_of(terms.cbegin(), terms.cend(), [](const FilterTerm& t) { return t.quoted; });
        if (RowPasses(*row, needsText ? CamposAsString(Table::Main, id) : QString(), terms))
            ids += QString::number(id) + u'.';
    }
    return Reply(QStringLiteral("Ok"), f.value(0), {ids});
}

// Puts the id before the record text and Ref and the three dates after it. The text keeps its own
// bars, unlike in GetLine, so these four values are to be counted from the end. The text is looked
// up by id, so the row must belong to the live table.
QString TSDSdat::rowText(const TSDSRow& row)
{
    QString out = QString::number(row.Id) + u'|';
    out += WithoutClave(CamposAsString(Table::Main, row.Id));
    out += QString::number(row.Ref) + u'|';
    for (const TDateTime v : {row.Fecha, row.Cita, row.FechaRecUtc})
        out += FloatToStrComma(v) + u'|';
    return EscapeLineBreaks(out);
}

QString TSDSdat::commandBuscaIdAnterior(const QStringList& f)
{
    const TSDSTable::Rows& rows = CdsMain.rows();
    // Needed before the std::prev below, which is undefined on an empty map.
    if (rows.empty())
        return Reply(QStringLiteral("Ok"), f.value(0), {QString()});
    auto it = rows.lower_bound(ToInt(f.value(1)));
    const auto last = std::prev(rows.end());
    // Past the end there is no row to read, so the last one answers: with ids 10, 20 and 30, a
    // request for 40 gives 30.
    if (it == rows.end())
        it = last;
    else if (it != last && it != rows.begin())
        --it;
    return Reply(QStringLiteral("Ok"), f.value(0), {rowText(it->second)});
}

QString TSDSdat::commandValidaUsuario(const QStringList& f)
{
    const QString name = f.value(1).toUpper();
    const QString password = f.value(2).toUpper();
    const TSDSRow* match = nullptr;
    // Both bounds are exclusive: ids 11000001 to 11999999 are searched. The loop does not stop at
    // a match, so of several matching rows the one with the highest id is returned.
    for (auto it = CdsMain.rows().upper_bound(11000000); it != CdsMain.rows().end() && it->first < 12000000; ++it) {
        const QString text = CamposAsString(Table::Main, it->first);
        if (GetValue(text, QStringLiteral("Nombre")).toUpper() == name
            && GetValue(text, QStringLiteral("Clave")).toUpper() == password)
            match = &it->second;
    }
    // An unknown name and a wrong password get the same reply.
    if (!match)
        return Reply(QStringLiteral("Error"), f.value(0), {u'"' + f.value(1) + QStringLiteral("\" no existe")});
    // rowText strips the password item, so the row goes out without it.
    return Reply(QStringLiteral("Ok"), f.value(0), {rowText(*match)});
}
