/*
 * Works out the texts, keys, visibility and measures a diet report run needs, as free functions
 * that keep no state between calls. Most take plain values and return a result; AnyadirMetadato
 * instead extends the list it is given. CalcularPlatosRepetidos produces the list of repeated
 * dishes that HayQueMostrarComida needs to split meals between the repeated block, day -1, and the
 * ordinary days. LineaCompra and BandasOpcionales also read the user's choices, through option(),
 * so an option that is checked but disabled counts as off.
 */
#include "reports/DietReportRules.h"

#include "core/NumberText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace dietreport {

// The caption is cut at the first " - " and then at "  HOST:", so "Prog - Ana  HOST:x" gives
// "Prog". A caption with neither mark comes back whole, only trimmed.
QString ProgramaDelPdf(const QString& mainWindowCaption)
{
    return mainWindowCaption.section(QStringLiteral(" - "), 0, 0).section(QStringLiteral("  HOST:"), 0, 0).trimmed();
}

QString AutorDelPdf(const QString& centro, const QString& doctor)
{
    return centro.trimmed().isEmpty() ? doctor.trimmed() : centro.trimmed();
}

FichaYTitulo SepararTituloFinal(const QString& text)
{
    // Taking the later of the two marks handles CR, LF and CR LF alike. With no break at all cut
    // is -1, and the whole text is the last paragraph.
    const qsizetype cut = qMax(text.lastIndexOf(u'\r'), text.lastIndexOf(u'\n'));
    const QString last = text.mid(cut + 1);
    QString plain = last;
    // Tags are dropped only for the test, so "<b>Menú:</b>" counts as a heading and is returned
    // with its tags.
    plain.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    if (!plain.trimmed().endsWith(u':'))
        return {text, QString()};
    // left() with a negative length returns the whole string, so without the lower limit a text of
    // one paragraph would come back both as sheet and as heading.
    QString ficha = text.left(qMax<qsizetype>(0, cut));
    if (ficha.endsWith(u'\r'))
        ficha.chop(1); // of a CR LF
    return {ficha, last};
}

// "12_Verano_Ana.x" gives "Verano". Only the last extension is removed first, so other dots stay
// in the name.
QString NombreDieta(const QString& dietFile)
{
    const QString base = QFileInfo(dietFile).completeBaseName();
    const QStringList parts = base.split(u'_');
    return parts.size() < 2 ? base : parts.at(1);
}

QString TituloInforme(const QString& patient, const QString& coverTitle, const QString& dietName, const QDateTime& when)
{
    QString title = patient + QStringLiteral(" - ") + coverTitle + QStringLiteral(" - ") + dietName + QStringLiteral(" - ")
                    + when.toString(QStringLiteral("dd-MM-yyyy hh-mm"));
    // Banned characters are dropped, not replaced, so "1/2" becomes "12". The time is therefore
    // written with a hyphen: a colon would vanish and run hours and minutes together.
    static const QString banned = QStringLiteral(",\\/:*¿?\"<>|\r\n");
    QString clean;
    for (const QChar c : title)
        if (!banned.contains(c))
            clean += c;
    return clean;
}

void AnyadirMetadato(QStringList& metadata, const QString& name, const QString& value)
{
    QString v = value;
    // The pair has to go first; otherwise each CR LF would turn into two breaks.
    v.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    v.replace(u'\r', QStringLiteral("<br>"));
    v.replace(u'\n', QStringLiteral("<br>"));
    // A blank value returns before the name is taken, so a later value for the same name can still
    // be added.
    if (v.trimmed().isEmpty())
        return;
    // The "=" belongs to the prefix, so "Dia:1" does not match an existing "Dia:10=" line. Names
    // are compared without regard to case.
    const QString prefix = name + u'=';
    for (const QString& line : std::as_const(metadata))
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return;
    metadata << prefix + v;
}

// A dish counts as repeated when recipe and grams agree at the same position on all days; group
// and note are not compared and come from the first day. Fewer than two days give an empty list.
// Positions beyond the first day's length are not examined, and a later day too short to hold the
// position breaks the match.
std::vector<TPlatoPrefRep> CalcularPlatosRepetidos(const TDieta_Q11& dieta)
{
    std::vector<TPlatoPrefRep> out;
    const int days = int(dieta.Platos.size());
    if (days < 2)
        return out;
    const int rows = int(dieta.Platos.front().size());
    for (int i = 0; i < rows; ++i) {
        const tPlato& first = dieta.Platos.front()[size_t(i)];
        bool same = true;
        for (int d = 1; d < days && same; ++d) {
            const auto& day = dieta.Platos[size_t(d)];
            if (i >= int(day.size()))
                same = false;
            else
                same = day[size_t(i)].Receta == first.Receta && day[size_t(i)].Gramos == first.Gramos;
        }
        if (same)
            out.push_back(TPlatoPrefRep{i, first.Receta, first.Gramos, first.Grupo, first.Nota});
    }
    return out;
}

// The offset is the number of empty cells before the first day in a grid that starts on Monday. A
// month of 31 days starting on Saturday takes 5 + 31 = 36 cells, one more than five weeks hold, so
// the sixth row prints. Without a valid date the days start in the first cell.
FilasMensuales FilasDelMes(int days, const QDate& start, bool alergenos)
{
    const int offset = start.isValid() ? start.dayOfWeek() - 1 : 0;
    const int span = days + offset;
    return FilasMensuales{span > 35, span > 42, span > 35 && alergenos};
}

namespace {
// Monday comes first, to match QDate::dayOfWeek() - 1. The bytes are UTF-8, hence fromUtf8 where
// they are read.
const char* const kDiasSemana[] = {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"};
}

// With a start date the heading has weekday and day of the month, and diaSemana has no effect:
// from Friday 30 of a 31-day month, d = 2 gives "Domingo 1" before translation. Without one, days
// count from 1 and weeks from Monday, so d = 8 gives "Día 9: Martes".
QString TituloDia(int d, const QDate& start, bool diaSemana, const Translate& traVM, const Translate& tra)
{
    if (d < 0)
        return tra(QStringLiteral("Recetas a repetir todos los días"));
    if (start.isValid()) {
        const QDate date = start.addDays(d);
        return traVM(QString::fromUtf8(kDiasSemana[date.dayOfWeek() - 1])) + u' ' + QString::number(date.day());
    }
    QString text = traVM(QStringLiteral("Día")) + u' ' + QString::number(d + 1);
    if (diaSemana)
        text += QStringLiteral(": ") + traVM(QString::fromUtf8(kDiasSemana[d % 7]));
    return text;
}

// Several positions can belong to one meal, so the answer is per meal, not per dish. With comidas
// {1, 1, 2} and positions 0 and 2 repeated, day -1 shows both meals; an ordinary day still shows
// meal 1, because position 1 is not repeated, but hides meal 2.
bool HayQueMostrarComida(int p, int d, const TArrayComidas_Q11& comidas, const std::vector<TPlatoPrefRep>& repetidos)
{
    auto mealOf = [&](int pos) { return pos >= 0 && pos < int(comidas.size()) ? int(comidas[size_t(pos)]) : -1; };
    auto repeated = [&](int pos) {
        for (const TPlatoPrefRep& r : repetidos)
            if (r.Hora == pos)
                return true;
        return false;
    };
    const int meal = mealOf(p);
    if (d == -1) {
        for (const TPlatoPrefRep& r : repetidos)
            if (mealOf(r.Hora) == meal)
                return true;
        return false;
    }
    if (repetidos.empty())
        return true;
    for (int pos = 0; pos < int(comidas.size()); ++pos)
        if (mealOf(pos) == meal && !repeated(pos))
            return true;
    return false;
}

// The order is rounding, floor, then choice of unit. Exactly 1000 still prints in grams; only more
// goes to kilograms with one decimal. Hiding the grams removes the quantity text but not the
// price.
QString LineaCompra(double gramos, const QString& nombre, double precio, const DietReportChoices& choices,
                    const Translate& traVM, const std::function<QString(double)>& money)
{
    double g = gramos;
    // nearbyint takes halves to the even number in the default rounding mode: with a step of 10,
    // 25 g gives 20 and 35 g gives 40.
    if (choices.option(OptRedondeo) && choices.redondeo > 0)
        g = std::nearbyint(g / choices.redondeo) * choices.redondeo;
    // Only the 10 g floor applies: large quantities print as they are.
    const double minimum = choices.option(OptSinMinimoCompra) ? 0 : 10;
    // Comes after the rounding, which can reach zero: 20 g with a step of 50 rounds to 0 and is
    // raised to 10. Without the floor it stays 0, and the price is left out below.
    g = qMax(g, minimum);
    QString quantity;
    if (!choices.option(OptCompraSinGramos)) {
        if (g > 1000)
            quantity = FormatFloat(QStringLiteral("#,##0.0"), g / 1000) + u' ' + traVM(QStringLiteral("kg de")) + u' ';
        else
            quantity = FormatFloat(QStringLiteral("#,##0"), g) + u' ' + traVM(QStringLiteral("g de")) + u' ';
    }
    QString line = quantity + nombre;
    if (g > 0 && choices.option(OptPreciosCompra) && precio > 0)
        line += QStringLiteral(" (") + money(precio).remove(u' ').remove(QChar(0xA0)) + u')';
    return line;
}

// The caller decides when to use this, as no option is read here. Only plain b, i and u tags go;
// others, such as "<br>", stay.
QString QuitarEtiquetas(const QString& text)
{
    static const QRegularExpression tags(QStringLiteral("</?[biu]>"), QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    return out.remove(tags);
}

// A band stretches only when the answer has the content and, except for notes, its option is on.
// The chain value looks at content alone, so ingredients switched off by the user leave Child1
// visible but collapsed.
std::vector<BandState> BandasOpcionales(const ContentFlags& f, const DietReportChoices& c)
{
    std::vector<BandState> out;
    const bool ing = f.ingredientes && c.option(OptIngredientes);
    const bool ela = f.elaboracion && c.option(OptElaboracion);
    const bool chain = f.elaboracion || f.ingredientes || f.notas;
    for (const char* name : {"Child1", "Child10", "Child5"})
        out.push_back({QString::fromLatin1(name), ing, chain});
    for (const char* name : {"Child2", "Child11", "Child6"})
        out.push_back({QString::fromLatin1(name), ela, true});
    // Opens for either text, so it collapses only when both are absent or switched off.
    out.push_back({QStringLiteral("Child16"), ela || ing, true});
    for (const char* name : {"Child17", "Child19", "Child20", "Child21", "Child22", "Child35"})
        out.push_back({QString::fromLatin1(name), f.notas, true});
    const bool ale = f.alergenos && c.option(OptAlergenos);
    for (const char* name : {"Child23", "Child24", "Child25", "Child26", "Child27"})
        out.push_back({QString::fromLatin1(name), ale, true});
    out.push_back({QStringLiteral("Child36"), false, true});
    return out;
}

bool PieDelDiaVisible(bool aceite, bool familia, bool reparto, const QString& notasAlPie, int d, bool diaLibre,
                      bool alergenos)
{
    return (aceite || familia || reparto || !notasAlPie.isEmpty() || alergenos) && d >= 0 && !diaLibre;
}

// Comparison is in lower case, but the key keeps the name as given: "Receta" on day 2, position 4
// gives "Receta:2:4", and "Dia" gives "Dia:2". Names outside these cases carry no number, so a
// list filled through AnyadirMetadato holds one value for each.
QString ClaveWeb(const QString& name, int d, int p, const FilaCompra& compra)
{
    const QString key = name.toLower();
    if (key.startsWith(QLatin1String("comidap")))
        return {};
    if (key == QLatin1String("dia") || key == QLatin1String("aceite"))
        return name + u':' + QString::number(d);
    static const QStringList perDish = {QStringLiteral("hora"), QStringLiteral("receta"), QStringLiteral("ingredientes"),
                                        QStringLiteral("elaboracion"), QStringLiteral("notas"), QStringLiteral("alergénicos"),
                                        QStringLiteral("repartocomidas"), QStringLiteral("recetasalternativas")};
    if (perDish.contains(key))
        return name + u':' + QString::number(d) + u':' + QString::number(p);
    // The portal reads the first number of a shopping key as the week.
    if (key == QLatin1String("ingcompra"))
        return QStringLiteral("IngCompra:") + QString::number(compra.semana) + u':' + QString::number(compra.id);
    return name;
}

// The picture takes the title's height and keeps its proportions. A 200 x 100 image, title height
// 40 and band width 700 give a picture 80 wide and a title at 90, 610 wide. An image of zero
// height gets zero width.
LogoPlace LugarDelLogo(const QSizeF& imageSize, qreal titleHeight, qreal bandWidth, bool right)
{
    const qreal aspect = imageSize.height() > 0 ? imageSize.width() / imageSize.height() : 0;
    const qreal width = titleHeight * aspect;
    LogoPlace place;
    place.titleLeft = width + 10;
    place.titleWidth = bandWidth - place.titleLeft;
    place.picture = QRectF(0, 0, width, titleHeight);
    // The title's width was worked out from the left-hand layout and stays valid: in the same
    // example the picture moves to 620 and the title runs from 0 to 610, keeping the gap of 10.
    if (right) {
        place.picture.moveLeft(bandWidth - width);
        place.titleLeft = 0;
    }
    return place;
}

} // namespace dietreport
