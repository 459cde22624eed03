#include "diet/PremiseRules.h"

#include "diet/PremiseEvaluation.h"

#include "core/NumberText.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace Premises {

namespace {

constexpr double Free = CcaMarker::SinMaximo;

bool isRange(const tCcaRegQ11& row) { return row.Min < CcaMarker::RangoLimite; }
bool isMeal(const tCcaRegQ11& row)
{
    return row.Min >= CcaMarker::RepartoComidasPrimero && row.Min <= CcaMarker::RepartoComidas;
}
bool isDay(const tCcaRegQ11& row) { return row.Min == CcaMarker::RepartoDias; }

int toInt(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

void applyThirdRow(tArrayCCa& cca, const std::array<int, 3>& rows)
{
    tCcaRegQ11& r1 = cca[rows[0]];
    tCcaRegQ11& r2 = cca[rows[1]];
    tCcaRegQ11& r3 = cca[rows[2]];
    if (r1.Min > 0 && r2.Min > 0)
        r3.Max = 100 - r1.Min - r2.Min;
    if (r1.Max < Free && r2.Max < Free)
        r3.Min = 100 - r1.Max - r2.Max;
    if (r3.Min < 0)
        r3.Min = 0;
    if (r3.Max > r3.Nut.FinEscala)
        r3.Max = Free;
}

// The first three range rows whose nutrient is one of ids; -1 where missing.
std::array<int, 3> firstThree(const tArrayCCa& cca, std::initializer_list<int> ids)
{
    std::array<int, 3> found{-1, -1, -1};
    int n = 0;
    for (int i = 0; i < int(cca.size()) && n < 3; ++i) {
        if (isRange(cca[i]) && std::find(ids.begin(), ids.end(), cca[i].Nut.Id) != ids.end())
            found[n++] = i;
    }
    return found;
}

QString numberText(double value, const QString& mask) { return FormatFloat(mask, value); }

int firstRowOf(const tArrayCCa& cca, int id)
{
    for (int i = 0; i < int(cca.size()); ++i)
        if (cca[i].Nut.Id == id)
            return i;
    return -1;
}

tCcaRegQ11 newRow(int id, const LoadNutrient& loadNutrient)
{
    tCcaRegQ11 row;
    row.Nut.Id = id;
    if (loadNutrient)
        loadNutrient(row.Nut);
    return row;
}

void readTargets(const QString& field, double* targets, int count)
{
    const QStringList values = field.mid(1).split(u'~');
    for (int i = 0; i < count && i < values.size(); ++i)
        targets[i] = toInt(values[i], 0);
}

} // namespace

std::array<int, 6> VerificaPorcentajesTotales(tArrayCCa& cca, bool ruleOn, bool fatByKcal)
{
    std::array<int, 6> found{-1, -1, -1, -1, -1, -1};
    if (!ruleOn)
        return found;
    const std::array<int, 3> macro = firstThree(cca, {2, 3, 4});
    std::copy(macro.begin(), macro.end(), found.begin());
    if (macro[2] >= 0)
        applyThirdRow(cca, macro);
    if (fatByKcal) {
        const std::array<int, 3> fats = firstThree(cca, {7, 8, 9});
        std::copy(fats.begin(), fats.end(), found.begin() + 3);
        if (fats[2] >= 0)
            applyThirdRow(cca, fats);
    }
    return found;
}

void DragRange(tCcaRegQ11& row, int part, double change)
{
    if (part == 10 || part == 11)
        row.Min += change;
    if (part == 11 || part == 12)
        row.Max += change;
    if (row.Min > row.Max)
        std::swap(row.Min, row.Max);
    if (row.Min < 0)
        row.Min = 0;
    if (row.Max >= 900000 && row.Max <= 999998)
        row.Max = row.Nut.FinEscala;
    else if (row.Max > row.Nut.FinEscala)
        row.Max = Free;
}

double DragMealTarget(double old, double change)
{
    return std::round(std::clamp(old - change, 0.0, 99.0));
}

double DragDayTarget(double start, double change)
{
    return std::round(std::clamp(start - change, 0.0, 5000.0));
}

void SetEditedMinimum(tCcaRegQ11& row, double value)
{
    row.Min = value;
    if (row.Max < row.Min)
        std::swap(row.Min, row.Max);
}

void SetEditedMaximum(tCcaRegQ11& row, double value)
{
    row.Max = value == 0 ? Free : value;
    if (row.Max < row.Min)
        std::swap(row.Min, row.Max);
}

int MealCellState(double achieved, double target)
{
    if (target == 0)
        return 0;
    return std::abs(std::abs(achieved) - std::abs(target)) >= 2 ? 2 : 1;
}

int DayCellState(double achieved, double target)
{
    if (target == 0)
        return 0;
    // Compared in hundredths so that 0.94 and 1.06 are exact.
    return achieved * 100 >= target * 94 && achieved * 100 <= target * 106 ? 1 : 2;
}

QString MaskSinUnidad(const QString& mask)
{
    const int blank = mask.indexOf(u' ');
    return blank < 0 ? mask : mask.left(blank);
}

QString CCA_CondicionToStr(const tCcaRegQ11& cca, const Translate& tra)
{
    QString mask = cca.Nut.Formato;
    QString mask0;
    if (EsNutrientePorcentual(cca.Nut.Id)) {
        mask = tra(QStringLiteral("el")) + QStringLiteral(" 0%");
        mask0 = mask;
    } else {
        mask0 = MaskSinUnidad(mask);
    }
    QString words;
    if (cca.Min == 0 && cca.Max == Free)
        words = QStringLiteral(" (") + tra(QStringLiteral("Libre")) + u')';
    else if (cca.Max == Free)
        words = u' ' + tra(QStringLiteral("mayor a")) + u' ' + numberText(cca.Min, mask);
    else if (cca.Min != 0)
        words = u' ' + tra(QStringLiteral("entre")) + u' ' + numberText(cca.Min, mask0) + u' '
            + tra(QStringLiteral("y")) + u' ' + numberText(cca.Max, mask);
    else
        words = u' ' + tra(QStringLiteral("menor a")) + u' ' + numberText(cca.Max, mask);
    return cca.Nut.Nombre + words;
}

// ---- Premise editor

void EditorPrepareNutrient(tRegNut& nut, bool perDay)
{
    if (perDay) {
        nut.FinEscala = 5000;
    } else if (EsNutrientePorcentual(nut.Id)) {
        nut.Formato = QStringLiteral("0%");
        nut.FinEscala = 100;
    }
}

std::vector<EditorField> EditorFields(const tCcaRegQ11& cca, int days,
                                      const std::array<bool, MealSlotCount>& mealsInUse,
                                      const std::function<QString(int)>& mealName,
                                      const std::function<QString(int)>& dayName, const Translate& tra)
{
    const QString libre = tra(QStringLiteral("Libre"));
    auto value = [&](double v, const QString& mask, bool isMax) {
        return v == 0 || (isMax && v == Free) ? libre : FormatFloat(mask, v);
    };
    std::vector<EditorField> fields;
    if (isDay(cca)) {
        for (int d = 0; d < std::min(days, DistributionDayCount); ++d)
            fields.push_back({dayName(d), value(cca.RepDia[d], cca.Nut.Formato, false), EditorZoneTarget + d});
    } else if (isMeal(cca)) {
        for (int k = 0; k < MealSlotCount; ++k)
            if (mealsInUse[k])
                fields.push_back({mealName(k), value(cca.RepCom[k], QStringLiteral("0%"), false), EditorZoneTarget + k});
    } else {
        fields.push_back({tra(QStringLiteral("Valor Mínimo")), value(cca.Min, cca.Nut.Formato, false), EditorZoneMin});
        fields.push_back({tra(QStringLiteral("Valor Máximo")), value(cca.Max, cca.Nut.Formato, true), EditorZoneMax});
    }
    return fields;
}

void EditorSetValue(tCcaRegQ11& cca, int zone, double value)
{
    if (zone == EditorZoneMin) {
        cca.Min = value;
    } else if (zone == EditorZoneMax) {
        cca.Max = value == cca.Nut.FinEscala ? Free : value;
    } else if (zone >= EditorZoneTarget) {
        const int i = zone - EditorZoneTarget;
        if (isDay(cca) && i < DistributionDayCount)
            cca.RepDia[i] = value;
        else if (isMeal(cca) && i < MealSlotCount)
            cca.RepCom[i] = value;
    }
}

bool EditorAccept(tCcaRegQ11& cca)
{
    if (cca.Nut.Id <= 0)
        return false;
    if (isDay(cca)) {
        cca.SetTipo(tcRepartoDias_Q11);
    } else if (isMeal(cca)) {
        cca.SetTipo(tcRepartoComidas_Q11);
    } else {
        if (cca.Min > cca.Max)
            std::swap(cca.Min, cca.Max);
        cca.Hora = CcaMarker::HoraDia;
    }
    return true;
}

// ---- Tokens

QString EscapeField(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'.' || c == u'~' || c == u'|' || c == u'<')
            out += u'<' + QString::number(c.unicode()) + u'>';
        else if (c != u'\r' && c != u'\n')
            out += c;
    }
    return out;
}

QString UnescapeField(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'<') {
            const int end = text.indexOf(u'>', i + 1);
            bool ok = false;
            const int code = end > i + 1 ? text.mid(i + 1, end - i - 1).toInt(&ok) : 0;
            if (ok && code > 0 && code < 0x10000) {
                out += QChar(char16_t(code));
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString MakeNToken(int id, double min, double max)
{
    // The decimal comma: the list itself is split at ".".
    return QStringLiteral("N~%1~%2~%3").arg(id).arg(FloatToGeneralText(min, u','),
                                                     FloatToGeneralText(max, u','));
}

QString MakeJToken(int id, const QString& mealName, double percent)
{
    return QStringLiteral("J~%1~%2~%3").arg(id).arg(EscapeField(mealName),
                                                     FloatToGeneralText(percent, u','));
}

QString NTokenKey(int id) { return QStringLiteral("N~%1~").arg(id); }

QString JTokenKey(int id, const QString& mealName)
{
    // The closing "~" keeps "Desayuno" from matching "Desayuno tardío".
    return QStringLiteral("J~%1~%2~").arg(id).arg(EscapeField(mealName));
}

QString WriteFixedToken(const QString& condiciones, const QString& key, const QString& token)
{
    QString out;
    for (const QString& field : condiciones.split(u'.')) {
        if (field.isEmpty() || field.startsWith(key, Qt::CaseInsensitive))
            continue;
        out += field + u'.';
    }
    return out + token + u'.';
}

QString SituationItemToken(const QString& item)
{
    QString text = item;
    text.replace(QStringLiteral("<124>"), QStringLiteral("~"));
    const QStringList fields = text.split(u'~');
    if (fields.size() < 3 || fields[0].size() < 2)
        return {};
    return fields[0].left(1) + u'~' + fields[0].mid(1) + u'~' + fields[1] + u'~' + fields[2];
}

void CargarRepartosFijos(tArrayCCa& cca, const QString& tokens, const MergeContext& context)
{
    for (const QString& token : tokens.split(u'.')) {
        const QStringList f = token.split(u'~');
        if (f.isEmpty())
            continue;
        const QString kind = f[0].trimmed().toUpper();
        if (kind == u"N") {
            const int id = toInt(f.value(1), -1);
            if (id <= 0)
                continue; // no nutrient: adding a row for it would be meaningless
            const double min = StrToFloatAny(f.value(2), 0);
            const double max = f.size() > 3 ? StrToFloatAny(f.value(3), Free) : Free;
            int target = -1;
            for (int i = 0; i < int(cca.size()); ++i)
                if (cca[i].Nut.Id == id && isRange(cca[i])) {
                    target = i;
                    break;
                }
            if (target < 0) {
                tCcaRegQ11 row = newRow(id, context.loadNutrient);
                row.Hora = 0;
                const int first = firstRowOf(cca, id);
                target = first < 0 ? int(cca.size()) : first;
                cca.insert(cca.begin() + target, row);
            }
            cca[target].Min = min;
            cca[target].Max = max;
        } else if (kind == u"J") {
            const int id = toInt(f.value(1), -1);
            if (id <= 0 || f.size() < 4)
                continue;
            const QString meal = UnescapeField(f[2]);
            const double percent = StrToFloatAny(f[3], 0);
            int slot = -1;
            for (int k = 0; k < MealSlotCount; ++k)
                if (context.mealName && context.mealName(k).compare(meal, Qt::CaseInsensitive) == 0)
                    slot = k;
            if (slot < 0 || slot >= context.mealsInUse)
                continue;
            int target = -1;
            for (int i = 0; i < int(cca.size()); ++i)
                if (cca[i].Nut.Id == id && isMeal(cca[i])) {
                    target = i;
                    break;
                }
            if (target < 0) {
                tCcaRegQ11 row = newRow(id, context.loadNutrient);
                row.Max = 0;
                row.SetTipo(tcRepartoComidas_Q11);
                const int first = firstRowOf(cca, id);
                target = first < 0 ? int(cca.size()) : first + 1;
                cca.insert(cca.begin() + target, row);
            }
            cca[target].RepCom[slot] = percent;
        }
    }
}

// ---- Condition sets

QString CondicionesFileText(const QString& exclusiones, const tArrayCCa& cca)
{
    QStringList lines{QStringLiteral("Exclusiones=") + exclusiones};
    for (int i = 0; i < int(cca.size()); ++i) {
        const tCcaRegQ11& row = cca[i];
        QString value;
        if (isDay(row) || isMeal(row)) {
            const double* targets = isDay(row) ? row.RepDia.data() : row.RepCom.data();
            const int count = isDay(row) ? DistributionDayCount : MealSlotCount;
            for (int k = 0; k < count; ++k)
                value += u'~' + FormatFloat(QStringLiteral("0"), targets[k]);
        } else {
            value = FloatToGeneralText(row.Max, u'.');
        }
        lines << QStringLiteral("CCA%1=%2|%3|%4|%5")
                     .arg(i)
                     .arg(row.Nut.Id)
                     .arg(row.Hora)
                     .arg(FloatToGeneralText(row.Min, Regional::DecimalSeparator), value);
    }
    return lines.join(QStringLiteral("\r\n"));
}

bool ReadCondicionesText(const QString& text, QString& exclusiones, tArrayCCa& cca,
                         const LoadNutrient& loadNutrient,
                         const std::array<bool, MealSlotCount>& mealsInUse)
{
    QHash<QString, QString> values;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int eq = line.indexOf(u'=');
        if (eq > 0 && !values.contains(line.left(eq).toUpper()))
            values.insert(line.left(eq).toUpper(), line.mid(eq + 1));
    }
    if (!values.contains(QStringLiteral("EXCLUSIONES")) && !values.contains(QStringLiteral("CCA0")))
        return false;
    exclusiones = values.value(QStringLiteral("EXCLUSIONES"));
    for (int i = 0; i < 100; ++i) {
        const QString line = values.value(QStringLiteral("CCA%1").arg(i));
        if (line.isEmpty())
            break;
        const QStringList f = line.split(u'|');
        const int id = toInt(f.value(0), 0);
        const int hora = toInt(f.value(1), 0);
        if (id == 1 && hora == CcaMarker::HoraDia)
            continue; // the diet keeps its own energy range
        int target = -1;
        for (int r = 0; r < int(cca.size()); ++r)
            if (cca[r].Nut.Id == id && cca[r].Hora == hora) {
                target = r;
                break;
            }
        if (target < 0) {
            cca.emplace_back();
            target = int(cca.size()) - 1;
        }
        tCcaRegQ11& row = cca[target];
        row.Nut.Id = id;
        if (loadNutrient)
            loadNutrient(row.Nut);
        row.Hora = hora;
        row.Min = StrToFloatAny(f.value(2), 0);
        const QString field4 = f.value(3);
        if (isDay(row)) {
            if (field4.startsWith(u'~'))
                readTargets(field4, row.RepDia.data(), DistributionDayCount);
        } else if (isMeal(row)) {
            if (field4.startsWith(u'~')) {
                readTargets(field4, row.RepCom.data(), MealSlotCount);
            } else {
                double packed = 0;
                if (!TryTextToFloat(field4, packed, u'.'))
                    packed = 0;
                const QString digits = FormatFloat(QStringLiteral("000000000000"), packed);
                row.RepCom.fill(0);
                for (int k = 0; k < 6; ++k)
                    if (mealsInUse[k])
                        row.RepCom[k] = toInt(digits.mid(2 * k, 2), 0);
            }
        } else {
            double max = 0;
            row.Max = TryTextToFloat(field4, max, u'.') ? max : 0;
        }
    }
    return true;
}

void CondicionesSoloKcal(tArrayCCa& cca, const LoadNutrient& loadNutrient)
{
    double min = 0;
    double max = Free;
    for (const tCcaRegQ11& row : cca)
        if (row.Nut.Id == 1 && row.Hora == CcaMarker::HoraDia) {
            min = RoundHalfEven(row.Min);
            max = RoundHalfEven(row.Max);
        }
    tCcaRegQ11 energy = newRow(1, loadNutrient);
    energy.Hora = CcaMarker::HoraDia;
    energy.Min = min;
    energy.Max = max;
    cca = {energy};
}

void CondicionesBase(tArrayCCa& cca, const LoadNutrient& loadNutrient)
{
    CondicionesSoloKcal(cca, loadNutrient);
    auto meal = [&](int id) {
        tCcaRegQ11 row = newRow(id, loadNutrient);
        row.Max = 0;
        row.SetTipo(tcRepartoComidas_Q11);
        cca.push_back(row);
    };
    auto range = [&](int id, double min, double max) {
        tCcaRegQ11 row = newRow(id, loadNutrient);
        row.Hora = CcaMarker::HoraDia;
        row.Min = min;
        row.Max = max;
        cca.push_back(row);
    };
    meal(1);
    range(2, 20, 30);
    meal(2);
    range(3, 45, 55);
    meal(3);
    range(4, 20, 30);
    meal(4);
}

QString CleanSetName(const QString& name)
{
    static const QString dropped = QStringLiteral(",\\/:*¿?\"<>|\r\n");
    QString out;
    for (QChar c : name)
        if (!dropped.contains(c))
            out += c;
    return out.trimmed();
}

QStringList ListSetNames(const QString& recursosFolder)
{
    QStringList names;
    const QFileInfoList files = QDir(recursosFolder).entryInfoList(
        QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files)
        if (file.fileName().endsWith(QStringLiteral(".VM8C"), Qt::CaseInsensitive) && file.size() > 0)
            names << file.fileName().chopped(5);
    return names;
}

std::vector<MenuEntry> ConditionsMenuEntries(const QStringList& sets, const Translate& tra)
{
    std::vector<MenuEntry> entries;
    for (const QString& set : sets)
        entries.push_back({tra(QStringLiteral("Cargar")) + QStringLiteral(": ") + set});
    if (!sets.isEmpty())
        entries.push_back({QStringLiteral("-")});
    for (const char* word : {"Guardar...", "Eliminar..."})
        entries.push_back({tra(QString::fromUtf8(word))});
    entries.push_back({QStringLiteral("-")});
    entries.push_back({tra(QStringLiteral("Vaciar"))});
    // The base set is built in, so it is offered with or without saved sets.
    entries.push_back({tra(QStringLiteral("Condiciones Base"))});
    return entries;
}

} // namespace Premises
