// The legacy store's record-text operations, lookups, summary, new ids and
// backups.
#include "exchange/legacy/UnitSDSdat.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Identifiers.h"
#include "core/LogFile.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/TextRoutines.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// An id is its kind times this span plus a number within the kind, so dividing by it gives the
// kind back: 12000345 belongs to kind 12.
constexpr int KindSpan = 1000000;
// Bounds the random search in NextID, so that a nearly full kind ends in a result of 0 and not in
// an endless loop.
constexpr int NextIdDraws = 998;

// Position of the item's opening "|" (found ignoring case), or -1.
qsizetype ItemAt(const QString& s, const QString& name)
{
    // The bar and the colon are part of the search text, so only a whole name matches: "Id" does
    // not find "|IdPac:7|".
    return s.indexOf(u'|' + name + u':', 0, Qt::CaseInsensitive);
}

// Restores the form the item search relies on, with a bar at each end. SetValue leaves doubled
// bars where it joins its pieces and counts on this step to merge them. An empty text becomes a
// single "|".
void FrameAndCollapse(QString& s)
{
    if (!s.startsWith(u'|'))
        s.prepend(u'|');
    if (!s.endsWith(u'|'))
        s.append(u'|');
    s.replace(QStringLiteral("||"), QStringLiteral("|"));
}

bool CopyWithDateNow(const QString& source, const QString& target)
{
    // QFile::copy refuses to overwrite, so an older target has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return false;
    QFile copy(target);
    // Setting the time is best effort: a copy that cannot be opened for writing still counts as
    // made, since the result depends only on the target existing.
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    return QFileInfo::exists(target);
}

} // namespace

// The value runs from after the colon to the next bar. In "|Id:5|Nombre:Ana|" the item "Nombre" is
// at 5, its value starts at 5 + 6 + 2 = 13 and ends at 16, giving "Ana". An item with no closing
// bar gives the rest of the text. A missing item and an empty value both read as empty.
QString TSDSdat::GetValue(const QString& s, const QString& f)
{
    const qsizetype at = ItemAt(s, f);
    if (at < 0)
        return {};
    const qsizetype start = at + f.size() + 2;
    const qsizetype end = s.indexOf(u'|', start);
    return s.mid(start, end < 0 ? -1 : end - start);
}

// Replaces the first item of that name where it stands, or puts a new one in front. Setting A to 9
// in "|A:1|B:2|" first makes "||A:9||B:2|", which is then collapsed to "|A:9|B:2|". The value is
// written as given, so a bar inside it would begin another item. An empty value keeps the item;
// DeleteValue is what removes it.
void TSDSdat::SetValue(QString& s, const QString& t, const QString& v)
{
    const QString item = u'|' + t + u':' + v + u'|';
    const qsizetype at = ItemAt(s, t);
    if (at < 0) {
        s = item + s;
    } else {
        const qsizetype end = s.indexOf(u'|', at + t.size() + 2);
        s = s.left(at + 1) + item + (end < 0 ? QString() : s.mid(end));
    }
    FrameAndCollapse(s);
}

// The date is stored as number text, not as a formatted date; nextIdAfter likewise parses
// FechaRecUtc as a number.
void TSDSdat::SetDate(QString& s, const QString& t, TDateTime v)
{
    SetValue(s, t, FloatToStrComma(v));
}

// Cuts from the item's opening bar up to its closing one, which stays as the separator: removing A
// from "|A:1|B:2|" leaves "|B:2|". Only the first item of that name goes. The text is framed even
// when nothing was found.
void TSDSdat::DeleteValue(QString& s, const QString& t)
{
    const qsizetype at = ItemAt(s, t);
    if (at >= 0) {
        const qsizetype end = s.indexOf(u'|', at + t.size() + 2);
        s = s.left(at) + (end < 0 ? QString() : s.mid(end));
    }
    FrameAndCollapse(s);
}

int TSDSdat::GetPaCount(const QString& s)
{
    return SepFieldCount(s, u'|');
}

// Builds a plain upper-case form of a name, so that different spellings meet: "Clínica Pérez,
// S.L." becomes "CLINICA PEREZ SL". The order matters, because the abbreviations are recognised by
// their dots and must be handled before the dots turn into blanks.
QString TSDSdat::Str2FFStr(const QString& s)
{
    QString r = s.toUpper();
    // "ª" has no accent to strip; replaced first so that stripping cannot
    // change it.
    r.replace(QStringLiteral("Mª"), QStringLiteral("MARIA"));
    r = StripAccents(r);
    r.replace(QStringLiteral("FCO."), QStringLiteral("FRANCISCO"));
    for (const char* title : {"SRA.", "SR.", "DRA.", "DR."})
        r.remove(QLatin1String(title));
    // The form with the final dot goes first; the shorter one would match inside it and leave that
    // dot behind.
    r.replace(QStringLiteral("S.L."), QStringLiteral("SL"));
    r.replace(QStringLiteral("S.L"), QStringLiteral("SL"));
    r.replace(QStringLiteral("S.A."), QStringLiteral("SA"));
    r.replace(QStringLiteral("S.A"), QStringLiteral("SA"));
    // A hyphen joins its two parts, while a comma or a dot separates them.
    r.remove(u'-');
    r.replace(u',', u' ');
    r.replace(u'.', u' ');
    r.replace(QStringLiteral("  "), QStringLiteral(" "));
    return r.trimmed();
}

// An id that is not a whole number in int range gives an empty text, the table not being asked at
// all. Deleted records are not looked up here.
QString TSDSdat::SDSGetReg(const QString& id)
{
    bool ok = false;
    const int n = id.trimmed().toInt(&ok);
    return ok ? CamposAsString(Table::Main, n) : QString();
}

QString TSDSdat::SDSGetList(int Desde, int Hasta, const QString& Con, const QString& Orden, const QString& Sin,
                            const QString& CampoRango, const QString& RangoDesde, const QString& RangoHasta)
{
    // A value below 1000 is a kind, not an id: 12 becomes 12000001, and with no upper limit given
    // the range then ends at 12999999.
    if (Desde < 1000)
        Desde = Desde * KindSpan + 1;
    const QString orden = Orden.isEmpty() ? QStringLiteral("Abc") : Orden;
    // The command is itself split at bars, so bars inside the two filters travel as "<124>".
    const QString con = QString(Con).replace(u'|', QStringLiteral("<124>"));
    const QString sin = QString(Sin).replace(u'|', QStringLiteral("<124>"));
    if (Hasta <= 0)
        Hasta = Desde + 999998;
    QString result;
    QString reply;
    QString user = QStringLiteral("UserLocal");
    // Each "More" reply brings a part of the list and asks for the next page; "Ok" brings the last
    // part. Any other state ends the loop without adding to the result.
    for (int page = 0;; ++page) {
        const QString command = QStringLiteral("GetList|%1|%2|%3|%4|%5|%6|%7|%8|%9|")
                                    .arg(Desde)
                                    .arg(Hasta)
                                    .arg(con, orden, sin, CampoRango, RangoDesde, RangoHasta)
                                    .arg(page);
        reply = ProcesaComando(command, user, QStringLiteral("XXX"));
        const QString state = PipeField(reply, 1);
        // The reply separates the list's entries with dots because the bar is its own field
        // separator; the caller gets them with bars.
        if (state == QStringLiteral("Ok") || state == QStringLiteral("More"))
            result += PipeField(reply, 3).replace(u'.', u'|');
        if (state != QStringLiteral("More"))
            break;
    }
    // The last reply decides: if it is not "Ok" it is shown to the user, yet the parts gathered
    // from earlier pages are still returned.
    if (PipeField(reply, 1) != QStringLiteral("Ok")) {
        if (ShowMessage)
            ShowMessage(reply);
        else
            CallMessageDlgChoice(QString(), reply, QString(), 1, false);
    }
    return result;
}

// Returns the ids of one table sorted by the named fields, ascending, with names separated by ";"
// and case ignored. For "Fecha;Id" the date decides and the id breaks ties. With no fields the
// rows stay in the order of the store.
QList<int> TSDSdat::GetCdsWithIndex(Table t, const QString& vIndexFieldsNames) const
{
    const TSDSTable& source = t == Table::Main ? CdsMain : CdsBorrados;
    QList<int> ids;
    ids.reserve(source.RecordCount());
    // Sorting moves pointers to the stored rows, not the rows; they hold because nothing here
    // changes the table.
    QList<const TSDSRow*> rows;
    for (const auto& [id, row] : source.rows())
        rows.append(&row);
    const QStringList fields = vIndexFieldsNames.split(u';', Qt::SkipEmptyParts);
    static const char* const known[] = {"Ref", "Fecha", "Cita", "FechaRecUtc", "Id"};
    // Unknown fields fail before sorting, whether or not there are rows.
    for (const QString& field : fields)
        if (std::none_of(std::begin(known), std::end(known),
                         [&](const char* k) { return field.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; }))
            throw AppError(QStringLiteral("Field '%1' not found").arg(field));
    // The fields are compared as double, which holds a 32-bit id exactly. A new sort field has to
    // be added both here and to the known list above, or it is rejected.
    auto value = [](const TSDSRow* row, const QString& field) -> double {
        if (field.compare(QStringLiteral("Ref"), Qt::CaseInsensitive) == 0)
            return row->Ref;
        if (field.compare(QStringLiteral("Fecha"), Qt::CaseInsensitive) == 0)
            return row->Fecha;
        if (field.compare(QStringLiteral("Cita"), Qt::CaseInsensitive) == 0)
            return row->Cita;
        if (field.compare(QStringLiteral("FechaRecUtc"), Qt::CaseInsensitive) == 0)
            return row->FechaRecUtc;
        if (field.compare(QStringLiteral("Id"), Qt::CaseInsensitive) == 0)
            return row->Id;
        throw AppError(QStringLiteral("Field '%1' not found").arg(field));
    };
    // The first field that differs decides. Rows equal in all of them must compare as false, and
    // the stable sort then keeps their previous order.
    std::stable_sort(rows.begin(), rows.end(), [&](const TSDSRow* a, const TSDSRow* b) {
        for (const QString& field : fields) {
            const double va = value(a, field);
            const double vb = value(b, field);
            if (va != vb)
                return va < vb;
        }
        return false;
    });
    for (const TSDSRow* row : rows)
        ids.append(row->Id);
    return ids;
}

QString TSDSdat::GetResumen() const
{
    auto n = [](qint64 v) { return NumToTextFixed(0, double(v)); };
    auto yesNo = [](bool b) { return b ? QStringLiteral("SI") : QStringLiteral("NO"); };
    QStringList lines;
    lines << QStringLiteral("fnDATOS = ") + fnDATOS;
    // A negative size is reported as 0.
    lines << QStringLiteral("MyFileSize(fnDATOS) = ") + n(std::max<qint64>(FileSizeBytes(fnDATOS), 0));
    lines << QStringLiteral("EsLoadFileNew = ") + yesNo(EsLoadFileNew);
    lines << QStringLiteral("EsFormato2 = ") + yesNo(EsFormato2);
    lines << QStringLiteral("CdsMain.RecordCount = ") + n(CdsMain.RecordCount());
    lines << QStringLiteral("CdsBorrados.RecordCount = ") + n(CdsBorrados.RecordCount());
    lines << QStringLiteral("NumLineasEnFichero = ") + n(NumLineasEnFichero);
    lines << QStringLiteral("NumRegistrosReEditados = ") + n(NumRegistrosReEditados);
    lines << QStringLiteral("NumLineasIncorrectas = ") + n(NumLineasIncorrectas);
    lines << QString() << QStringLiteral("CONTENIDO:");
    // The order of this table is the order of the report, which is why 19 stands before 14.
    static const std::pair<int, const char*> kinds[] = {
        {12, "Pacientes"}, {13, "Acciones"}, {19, "Citas"}, {14, "Registros"}, {15, "ApuntesContables"},
        {16, "SaldosContables"}, {17, "ParametrosAnaliticas"}, {18, "ValoresAnaliticas"}, {20, "Consultas"},
        {21, "PatronCaracteristicas"}, {22, "Caracteristicas"}, {23, "PatronCaracteristicasFitness"},
        {24, "CaracteristicasFitness"}};
    QString contents;
    for (const auto& [kind, caption] : kinds) {
        // For kind 12 this counts the ids from 12000001 to 12999999.
        const int count = CdsMain.CountRange(kind * KindSpan + 1, kind * KindSpan + 999999);
        contents += QStringLiteral("  ") + QLatin1String(caption) + u'[' + n(count) + u']';
    }
    lines << contents;
    return lines.join(QStringLiteral("\r\n"));
}

// Accepts a kind or an id of that kind: 12 and 12345678 both give the base 12000000. The id is
// only proposed, not reserved, so the caller must store its record before asking again.
int TSDSdat::NextID(int Id)
{
    const int million = (Id >= 100 ? Id : Id * KindSpan) / KindSpan * KindSpan;
    for (int draw = 0; draw < NextIdDraws; ++draw) {
        const int candidate = million + (Random ? Random(0, 999998) : RandomBetween(0, 999998));
        // Deleted records keep their ids taken, so a new record cannot be confused with one that
        // was removed.
        if (!CdsBorrados.Contains(candidate) && !CdsMain.Contains(candidate))
            return candidate;
    }
    // No free id turned up within the allowed draws; 0 tells the caller so.
    return 0;
}

// Drops the pastEndOlder mark, so here "every later row is too old" and "no later row" both come
// back as an empty id.
QString TSDSdat::BuscaSiguienteIdPosteriorA(const QString& id, TDateTime dt)
{
    return nextIdAfter(id, dt, true).id;
}

// Finds the first id above the given one and, when dt is positive, passes over rows changed before
// dt. With ids 10, 20 and 30, asking after 20 or 25 gives 30, and asking after 30 gives an empty
// id. An id that is not a number counts as 0 and so starts from the beginning.
TSDSdat::NextAfter TSDSdat::nextIdAfter(const QString& id, TDateTime dt, bool unscramble)
{
    const TSDSTable::Rows& rows = CdsMain.rows();
    if (rows.empty())
        return {};
    bool ok = false;
    const int wanted = id.trimmed().toInt(&ok);
    const int asked = ok ? wanted : 0;
    // A missing or unreadable FechaRecUtc reads as 0, which stops the skipping below: a row
    // without a date is offered, not passed over.
    auto changed = [&](TSDSTable::Rows::const_iterator it) {
        const QString text = unscramble ? CamposAsString(Table::Main, it->first) : it->second.Campos;
        return StrToFloatAny(GetValue(text, QStringLiteral("FechaRecUtc")).trimmed(), 0);
    };
    // Valid only because the empty table has already returned.
    const auto last = std::prev(rows.end());
    auto it = rows.lower_bound(asked);
    if (it == rows.end())
        it = last;
    else if (it->first == asked && it != last)
        ++it;
    if (dt > 0) {
        while (true) {
            const double at = changed(it);
            if (at <= 0 || at >= dt)
                break;
            // The end was reached with nothing but older rows, which is reported apart from a
            // plain empty answer.
            if (it == last) {
                NextAfter none;
                none.pastEndOlder = true;
                return none;
            }
            ++it;
        }
    }
    NextAfter out;
    // The walk may rest on the last row although that is the asked id or lies below it; such a row
    // is not a next one.
    if (it->first > asked)
        out.id = QString::number(it->first);
    return out;
}

// Each call makes a new numbered copy in the program folder, taking the first free number: with
// "datos(1).QB8" present the next is "datos(2).QB8".
bool TSDSdat::HacerBackUp()
{
    const QString base = QFileInfo(fnDATOS).completeBaseName();
    QString target;
    for (int n = 1;; ++n) {
        target = QDir(ProgramFolder).filePath(QStringLiteral("%1(%2).QB8").arg(base).arg(n));
        if (!QFileInfo::exists(target))
            break;
    }
    return CopyWithDateNow(fnDATOS, target);
}

bool TSDSdat::HacerBackUpDia()
{
    const QString name = QFileInfo(fnDATOS).completeBaseName() + u'.'
                         + QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".QB8");
    const QString target = QDir(ProgramFolder).filePath(name);
    // One copy per day is enough: a later call keeps the day's first copy and reports success.
    if (QFileInfo::exists(target))
        return true;
    return CopyWithDateNow(fnDATOS, target);
}

// Does not return normally: it writes the text to the log and then throws it as an AppError. A log
// that cannot be written must not replace the original message.
void TSDSdat::LogException(const QString& s)
{
    try {
        AppendToLog(s, QDir(ProgramFolder).filePath(QStringLiteral("ErrorInSDS.Log")));
    } catch (const AppError&) {
        // the failure below is what the caller must see
    }
    throw AppError(s);
}
