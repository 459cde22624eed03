/*
 * Pure functions that decide how two versions of a record compare and combine, and that turn ids,
 * record texts and paths into the forms exchanged with the server. A record text is a run of
 * "|name:value" items; ItemsOf cuts it up, and the merge and comparison functions work on the
 * resulting lists, with a null pointer standing for an absent item. The block functions at the end
 * nest such texts inside a second bar-separated layer, which is why they escape on writing and
 * unescape on reading. Nothing is stored between calls, so the functions can be called in any
 * order.
 */
#include "sync/SyncRules.h"

#include "core/MachineInfo.h"
#include "core/NumberText.h"
#include "core/PatientFileNames.h"
#include "core/RecordText.h"
#include "core/TextChecksums.h"
#include "platform/text/AnsiCodec.h"
#include "shell/CloudCycle.h"
#include "sync/LinkProtocol.h"

#include <QMap>
#include <QSet>

#include <cmath>

namespace syncrules {

QString PcId(const QString& machineId, const QString& dataRoot)
{
    return HashPcAndPath(machineId, dataRoot);
}

QString ThisPcId(const QString& dataRoot)
{
    return PcId(GetMachineId(), dataRoot);
}

// The digits above the last six are the kind: 14000008 / 1000000 gives 14.
int KindOf(qint64 id)
{
    return int(id / 1000000);
}

// Kinds 11, 14, 20 and 27 have a rule in MismoContenido yet answer false here, so the two lists
// are not interchangeable.
bool IsRenumberedKind(int kind)
{
    switch (kind) {
    case 12: case 13: case 15: case 17: case 18: case 19: case 21: case 22: case 23: case 24:
        return true;
    default:
        return false;
    }
}

TDateTime StampOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // FechaRecUtc wins whenever it is not zero; only otherwise does FechaRec supply the stamp.
    const double utc = GetRegFloat(text, QStringLiteral("FechaRecUtc"));
    return utc != 0 ? utc : GetRegFloat(text, QStringLiteral("FechaRec"));
}

bool SameMillisecond(TDateTime a, TDateTime b)
{
    // Stamps count in days, and a day has 86400000 ms. Each side is rounded on its own, so this
    // tests for the same millisecond and not for a distance: 0.4 ms and 0.6 ms round to 0 and 1
    // and differ.
    return std::llround(a * 86400000.0) == std::llround(b * 86400000.0);
}

bool IsDeletion(const QString& text)
{
    return GetRegStr(text, QStringLiteral("BorradoREC")).compare(u"SI", Qt::CaseInsensitive) == 0;
}

namespace {

// Equal but for the letter case of the ASCII letters A-Z: "José" and "JOSE"
// differ, as do "é" and "É".
bool EqualIgnoringAsciiCase(const QString& a, const QString& b)
{
    // Must come before the loop, which indexes b by the length of a.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x = char16_t(x + (u'a' - u'A'));
        if (y >= u'A' && y <= u'Z')
            y = char16_t(y + (u'a' - u'A'));
        if (x != y)
            return false;
    }
    return true;
}

// Both missing counts as equal, one missing as different; values are
// compared without regard to ASCII letter case.
bool SameItems(const QString& a, const QString& b, std::initializer_list<const char*> names)
{
    // Passed as the default, this marker lets an item that is absent be told from one present with
    // an empty value.
    const QString missing = QStringLiteral("\x01missing");
    for (const char* name : names) {
        const QString va = GetRegStr(a, QLatin1String(name), missing);
        const QString vb = GetRegStr(b, QLatin1String(name), missing);
        if ((va == missing) != (vb == missing))
            return false;
        if (!EqualIgnoringAsciiCase(va, vb))
            return false;
    }
    return true;
}

} // namespace

// Compares only the items that identify a record of the id's kind, chosen by the leading digits of
// the id; other items may differ and the answer is still true. An id with no rule gets false even
// for two identical texts, so false does not prove a difference.
bool MismoContenido(qint64 id, const QString& t1, const QString& t2)
{
    const QString s = QString::number(id);
    auto is = [&](const char* prefix) { return s.startsWith(QLatin1String(prefix)); };
    if (is("11"))
        return SameItems(t1, t2, {"Nombre"});
    if (is("12"))
        return SameItems(t1, t2, {"Nombre", "Apellidos", "FechaNacimiento"});
    if (is("13"))
        return SameItems(t1, t2, {"Ref", "Tabla", "Fecha"});
    // Of the ids starting with 14 only these two match whatever their texts hold; the others fall
    // through to false.
    if (s == u"14000001" || s == u"14000006")
        return true;
    if (is("15"))
        return SameItems(t1, t2, {"Ref", "Tabla", "Fecha", "Debe", "Paga", "Concepto"});
    if (is("17"))
        return SameItems(t1, t2, {"Tabla", "Unidad", "Formato", "Nombre"});
    if (is("18"))
        return SameItems(t1, t2, {"Ref", "Fecha"});
    if (is("19"))
        return SameItems(t1, t2, {"Ref", "Cita", "Consulta", "Texto"});
    if (is("20"))
        return true;
    if (is("21") || is("23"))
        return SameItems(t1, t2, {"Nombre", "Valores", "Padre", "Texto"});
    if (is("22") || is("24"))
        return SameItems(t1, t2, {"Ref", "IdCar", "Valor"});
    if (is("27"))
        return SameItems(t1, t2, {"Consumo", "Nombre", "Grupo"});
    return false;
}

namespace {

struct Item
{
    QString name;
    QString raw; // the value as the text holds it, escapes and all
};

// The items of a text in order; a name seen again is ignored, as lookups
// take the first.
QList<Item> ItemsOf(const QString& text)
{
    QList<Item> items;
    QSet<QString> seen;
    for (const QString& part : text.split(u'|', Qt::SkipEmptyParts)) {
        // Only the first colon separates: "Hora:10:30" gives the name "Hora" and the value
        // "10:30". A part without a colon is a name with an empty value.
        const qsizetype colon = part.indexOf(u':');
        const QString name = colon < 0 ? part : part.left(colon);
        const QString key = name.toLower();
        if (name.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        items.push_back({name, colon < 0 ? QString() : part.mid(colon + 1)});
    }
    return items;
}

// The pointer returned points into the list, so the list must outlive it and stay unmodified.
const QString* RawOf(const QList<Item>& items, const QString& name)
{
    for (const Item& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item.raw;
    return nullptr;
}

// Exact and case-sensitive, unlike SameItems. Two absent items are equal, while an absent one
// differs from one with an empty value.
bool SameRaw(const QString* a, const QString* b)
{
    return (!a && !b) || (a && b && *a == *b);
}

} // namespace

// Three-way merge by item. With agreed "|A:1|B:1|", newer "|A:2|B:1|" and older "|A:1|B:3|", A was
// changed by the newer side and B only by the older, giving "|A:2|B:3|". Removals count as
// changes, so an item the newer side dropped stays out even if the older one edited it. With an
// empty agreed text the result is the union, the newer value winning where both have the item.
// Stamps are merged like other items.
QString MergeItems(const QString& agreed, const QString& local, const QString& remote, bool localIsNewer)
{
    const QList<Item> base = ItemsOf(agreed);
    const QList<Item> newer = ItemsOf(localIsNewer ? local : remote);
    const QList<Item> older = ItemsOf(localIsNewer ? remote : local);
    // The value an item ends with; null when it ends removed.
    auto merged = [&](const QString& name) -> const QString* {
        const QString* b = RawOf(base, name);
        const QString* n = RawOf(newer, name);
        const QString* o = RawOf(older, name);
        if (SameRaw(n, b))
            return o; // only the older side changed it (or neither did)
        return n;     // the newer side changed it: its value, also over the older's change
    };
    QString out;
    QSet<QString> done;
    // The newer side sets the order and the spelling of names; items found only in the older side
    // follow. The done set keeps an item held by both from being written twice.
    for (const QList<Item>* side : {&newer, &older}) {
        for (const Item& item : *side) {
            const QString key = item.name.toLower();
            if (done.contains(key))
                continue;
            done.insert(key);
            if (const QString* value = merged(item.name))
                out += u'|' + item.name + u':' + *value;
        }
    }
    if (!out.isEmpty())
        out += u'|';
    return out;
}

// The maps are keyed by lower-case name, so neither item order nor the case of names matters, but
// values must match exactly.
bool SameButStamps(const QString& a, const QString& b)
{
    const auto items = [](const QString& text) {
        QMap<QString, QString> out;
        for (const Item& item : ItemsOf(text)) {
            const QString key = item.name.toLower();
            if (key != u"fecharecutc" && key != u"fecharec")
                out.insert(key, item.raw);
        }
        return out;
    };
    return items(a) == items(b);
}

// True when at least one change that `sent` made to `before` is present in `now`. With before
// "|A:1|B:1|", sent "|A:2|B:2|" and now "|A:2|B:5|", A alone is enough. When `sent` changed
// nothing apart from stamps the answer is also true.
bool CarriesChangesOf(const QString& sent, const QString& before, const QString& now)
{
    const QList<Item> s = ItemsOf(sent);
    const QList<Item> b = ItemsOf(before);
    const QList<Item> n = ItemsOf(now);
    const auto isStamp = [](const QString& name) {
        return name.compare(u"FechaRecUtc", Qt::CaseInsensitive) == 0 || name.compare(u"FechaRec", Qt::CaseInsensitive) == 0;
    };
    bool changedAny = false;
    QSet<QString> names;
    // Names come from both texts so that an item `sent` removed is examined too; it counts as
    // carried when `now` lacks it as well.
    for (const QList<Item>* side : {&s, &b})
        for (const Item& item : *side)
            if (!isStamp(item.name))
                names.insert(item.name.toLower());
    for (const QString& name : names) {
        const QString* inSent = RawOf(s, name);
        if (SameRaw(inSent, RawOf(b, name)))
            continue;
        changedAny = true;
        if (SameRaw(inSent, RawOf(n, name)))
            return true;
    }
    return !changedAny;
}

QString RutaRemota(const QString& path)
{
    // The folder keeps its trailing backslash, which the tests below rely on; a path without one
    // is all name.
    const qsizetype cut = path.lastIndexOf(u'\\');
    QString folder = cut < 0 ? QString() : path.left(cut + 1);
    const QString name = path.mid(cut + 1);
    // Subfolders are flattened: "Menzora\x\a.VM11W" becomes "Menzora\a.VM11W".
    if (folder.contains(u"menzora\\", Qt::CaseInsensitive))
        folder = QStringLiteral("Menzora\\");
    // Attachments are flattened the same way, except names containing "fotoreceta" and folders
    // with a part beginning "dieta", which keep their full path.
    if (folder.contains(u"adjuntos\\", Qt::CaseInsensitive) && !name.contains(u"fotoreceta", Qt::CaseInsensitive)
        && !folder.contains(u"\\dieta", Qt::CaseInsensitive))
        folder = QStringLiteral("Adjuntos\\");
    return folder + name;
}

// Works on a copy and touches two items only: with installation number 77, Nombre of id 12000001
// becomes "77-12000001" and Apellidos is set empty. Everything else in the text goes out as it
// was.
QString Anonymised(const QString& text, const QString& installationNumber, qint64 id)
{
    QString out = text;
    SetRegStr(out, QStringLiteral("Nombre"), installationNumber + u'-' + QString::number(id));
    SetRegStr(out, QStringLiteral("Apellidos"), QString());
    return out;
}

QStringList PatientFileSuffixes()
{
    return patientfiles::Suffixes();
}

// Lists one candidate path per suffix without looking at the disk, so a listed file need not
// exist.
QStringList PatientFiles(const QString& id)
{
    QStringList files;
    for (const QString& suffix : PatientFileSuffixes())
        files << QStringLiteral("Datos\\") + id + suffix;
    return files;
}

// Masks are relative to the data root. SyncLocalSide::filesOf answers names without their folder,
// so the folder has to be taken from the mask again.
QStringList RegistrationMasks()
{
    return {QStringLiteral("Bancos\\*.VM11B"),          QStringLiteral("DietasCarpeta\\*.VM11D"),
            QStringLiteral("Informes\\*.Premisa"),      QStringLiteral("Menzora\\*.VM11W"),
            QStringLiteral("Recursos\\*.QBE"),          QStringLiteral("Recursos\\*.PVMF11"),
            QStringLiteral("Recursos\\*.VM8C"),         QStringLiteral("Datos\\FotoReceta*.JPG"),
            QStringLiteral("Recursos\\LogoEmail.JPG"),  QStringLiteral("Recursos\\LogoInformes.JPG"),
            QStringLiteral("Recursos\\LogoFactura.JPG"), QStringLiteral("Recursos\\LogoOrvaneWeb.JPG"),
            QStringLiteral("Recursos\\LogoDietas.JPG"), QStringLiteral("Recursos\\*.PEX_Q11"),
            QStringLiteral("Recursos\\*.PDT"),          QStringLiteral("Recursos\\*.INI"),
            QStringLiteral("Recursos\\*.QBI"),          QStringLiteral("Recursos\\*.QBG"),
            QStringLiteral("Recursos\\*.QBF"),          QStringLiteral("Recursos\\*.QBK"),
            QStringLiteral("Recursos\\*.QBU"),          QStringLiteral("Recursos\\*.QBP")};
}

// Reads items of the form id:dna:stamp:size. An item whose id is not a number is skipped and the
// rest still read; missing trailing fields become an empty dna, stamp 0 or size 0.
QList<RemoteChange> ParseRemoteChanges(const QByteArray& block)
{
    QList<RemoteChange> out;
    for (const QString& item : AnsiToUnicode(block).split(u'|', Qt::SkipEmptyParts)) {
        const QStringList f = item.split(u':');
        bool ok = false;
        RemoteChange c;
        c.id = f.value(0).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        c.dna = f.value(1);
        c.stamp = StrToFloatAny(f.value(2), 0);
        c.size = f.value(3).toLongLong();
        out << c;
    }
    return out;
}

// Two ids give "|12000001|12000002|"; an empty list still gives a single bar.
QByteArray ReadingRegsRequest(const QList<qint64>& ids)
{
    QString out = QStringLiteral("|");
    for (qint64 id : ids)
        out += QString::number(id) + u'|';
    return UnicodeToAnsi(out);
}

QByteArray RecordsBlock(const QList<QPair<qint64, QString>>& records)
{
    QString out;
    // The text has bars of its own; unescaped, they would be taken for record separators by the
    // split in ParseRecordsBlock.
    for (const auto& [id, text] : records)
        out += u'|' + QString::number(id) + u':' + wire::EscapeBars(text);
    if (!out.isEmpty())
        out += u'|';
    return UnicodeToAnsi(out);
}

QList<QPair<qint64, QString>> ParseRecordsBlock(const QByteArray& block)
{
    QList<QPair<qint64, QString>> out;
    for (const QString& item : AnsiToUnicode(block).split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(u':');
        bool ok = false;
        const qint64 id = (colon < 0 ? item : item.left(colon)).trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        // Unescaping has to wait until the block is split. Only the first colon ends the id, later
        // ones belong to the text, and an id without a colon is returned with an empty text.
        out << qMakePair(id, colon < 0 ? QString() : wire::UnescapeBars(item.mid(colon + 1)));
    }
    return out;
}

} // namespace syncrules
