#include "shell/CashEntryExport.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "shell/ChoiceMenus.h"
#include "shell/UnitData_Q11.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

const QStringList& CashPaymentMethods()
{
    static const QStringList names{QStringLiteral("- - -"), QStringLiteral("Contado"), QStringLiteral("Tarjeta"),
                                   QStringLiteral("Transferencia"), QStringLiteral("Bizum"), QStringLiteral("Otros")};
    return names;
}

namespace cashexport {

const QStringList& Header()
{
    static const QStringList names{
        QStringLiteral("Nombre del Paciente"), QStringLiteral("Nif"),           QStringLiteral("Dirección"),
        QStringLiteral("Email"),               QStringLiteral("Teléfono"),      QStringLiteral("Fecha de Nacimiento"),
        QStringLiteral("Sexo"),                QStringLiteral("Nutricionista"), QString(),
        QStringLiteral("Fecha"),               QStringLiteral("Fecha Edición"), QStringLiteral("Identificador Unico"),
        QStringLiteral("Base"),                QStringLiteral("Iva"),           QStringLiteral("Debe"),
        QStringLiteral("Paga"),                QStringLiteral("Forma de Pago"), QStringLiteral("CodPostal"),
        QStringLiteral("CodNut"),              QStringLiteral("CodDis"),        QStringLiteral("CodPago")};
    return names;
}

namespace {

// Columns written as bare numbers.
constexpr int FirstAmount = 12, LastAmount = 15;
// Columns the program writes itself (dates, the id, the payment method): no guard.
bool IsOwnText(int column)
{
    return column == 5 || column == 6 || column == 8 || column == 9 || column == 10 || column == 11 || column == 16;
}

// An amount item with two decimals and a decimal point, read exactly from its text.
QString Amount(const QString& reg, const QString& item)
{
    QString t = GetRegStr(reg, item).trimmed();
    if (t.isEmpty())
        return QStringLiteral("0.00");
    bool negative = t.startsWith(u'-');
    if (negative || t.startsWith(u'+'))
        t.remove(0, 1);
    t.replace(u'.', u',');
    const QStringList parts = t.split(u',');
    bool okWhole = false, okFraction = true;
    qint64 whole = parts.value(0).isEmpty() ? 0 : parts.value(0).toLongLong(&okWhole);
    if (parts.value(0).isEmpty())
        okWhole = true;
    QString fraction = parts.size() > 1 ? parts.at(1) : QString();
    for (QChar c : fraction)
        okFraction = okFraction && c.isDigit();
    if (!okWhole || !okFraction || parts.size() > 2) {
        // Not a plain decimal (an exponent, say): the number reader decides.
        const double v = GetRegFloat(reg, item);
        return QString::number(std::isfinite(v) ? v : 0, 'f', 2);
    }
    // Round half to even on the decimal digits.
    fraction += QStringLiteral("000");
    qint64 cents = whole * 100 + fraction.left(2).toLongLong();
    const QString rest = fraction.mid(2);
    const bool half = rest.at(0) == u'5' && rest.mid(1).count(u'0') == rest.size() - 1;
    if (rest.at(0) > u'5' || (rest.at(0) == u'5' && !half) || (half && cents % 2 != 0))
        ++cents;
    if (cents == 0)
        negative = false;
    return (negative ? QStringLiteral("-") : QString()) + QString::number(cents / 100) + u'.'
           + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
}

QString DateText(TDateTime t, const QString& pattern)
{
    return t == 0 || !std::isfinite(t) ? QString() : FormatDateTime(pattern, t);
}

} // namespace

QString TextCell(const QString& value, bool guard)
{
    QString v = value;
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    v.replace(u'\r', u' ').replace(u'\n', u' ');
    if (guard && !v.isEmpty() && QStringLiteral("=+-@").contains(v.at(0)))
        v.prepend(u'\'');
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

QStringList RowCells(qint64 id, const QString& entry, const QString& patient, const QString& practiceNumber,
                     const Words& words)
{
    const auto p = [&patient](const char* item) { return GetRegStr(patient, QString::fromLatin1(item)); };
    const auto e = [&entry](const char* item) { return GetRegStr(entry, QString::fromLatin1(item)); };
    const double birth = GetRegFloat(patient, QStringLiteral("FechaNacimiento"));
    const int forma = qBound(0, GetRegInt(entry, QStringLiteral("FormaDePago"), 0), 5);
    return {(p("Nombre") + u' ' + p("Apellidos")).trimmed(),
            p("NIF"),
            p("Direccion"),
            p("Email"),
            p("Telefono"),
            DateText(birth, QStringLiteral("dd/mm/yyyy")),
            GetRegInt(patient, QStringLiteral("Sexo"), 0) == 1 ? words.masculino : words.femenino,
            e("Usuario"),
            QString(),
            DateText(GetRegFloat(entry, QStringLiteral("Fecha")), QStringLiteral("dd/mm/yyyy")),
            DateText(GetRegFloat(entry, QStringLiteral("FechaEdicion")), QStringLiteral("dd/mm/yyyy hh:nn:ss")),
            QStringLiteral("ID:") + practiceNumber + u':' + QString::number(id),
            Amount(entry, QStringLiteral("Base")),
            Amount(entry, QStringLiteral("ImporteIva")),
            Amount(entry, QStringLiteral("Debe")),
            Amount(entry, QStringLiteral("Paga")),
            CashPaymentMethods().at(forma),
            e("CodPostal"),
            e("CodNut"),
            e("CodDis"),
            e("CodPago")};
}

QString RowText(const QStringList& cells)
{
    QStringList out;
    for (int i = 0; i < cells.size(); ++i)
        out << (i >= FirstAmount && i <= LastAmount ? cells.at(i) : TextCell(cells.at(i), !IsOwnText(i)));
    return out.join(u',');
}

QList<qint64> PendingIds(TData_Q11& data, TDateTime since)
{
    ListQuery q;
    q.idFrom = 15000001;
    q.idTo = 15999999;
    q.campoRango = QStringLiteral("FechaEdicion");
    q.rangoDesde = since;
    q.rangoHasta = DateTimeRange::Max;
    std::vector<ListRow> rows = data.ReadListRows(q);
    std::vector<std::pair<double, qint64>> keyed;
    keyed.reserve(rows.size());
    for (const ListRow& r : rows)
        keyed.emplace_back(GetRegFloat(r.campos, QStringLiteral("FechaEdicion")), r.id);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<qint64> ids;
    for (const auto& k : keyed)
        ids << k.second;
    return ids;
}

QString FileName(const QString& folder, TDateTime now)
{
    const QString stem = QDir(folder).filePath(QStringLiteral("Export ")
                                               + FormatDateTime(QStringLiteral("yyyy-mm-dd hh-nn-ss"), now));
    // Two runs within one second keep both files.
    QString name = stem + QStringLiteral(".CSV");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral(" (%1).CSV").arg(n);
    return name;
}

QString PrepareFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return QFileInfo(folder).absoluteFilePath();
}

Result Export(TData_Q11& data, const QList<qint64>& ids, const QString& file, const QString& practiceNumber,
              const Words& words, const std::function<bool(int, int)>& step)
{
    Result result;
    QStringList header;
    for (const QString& h : Header())
        header << TextCell(h, false);
    QString content = header.join(u',') + QStringLiteral("\r\n");
    for (int i = 0; i < ids.size(); ++i) {
        if (step && !step(i, int(ids.size()))) {
            result.cancelled = true;
            return result;
        }
        const QString entry = data.GetRecord(ids.at(i));
        if (entry.isEmpty())
            continue;
        const QString patient = data.GetRecord(GetRegStr(entry, QStringLiteral("Ref")).trimmed().toLongLong());
        content += RowText(RowCells(ids.at(i), entry, patient, practiceNumber, words)) + QStringLiteral("\r\n");
        ++result.rows;
    }
    if (result.rows == 0)
        return result;
    WriteCsvFile(file, content);
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    result.file = file;
    return result;
}

} // namespace cashexport
