// The diet report run's calendar cells, allergen marks and icons, nutrient
// lines and the band rules applied before each band prints.

#include "reports/DietReportRun.h"

#include "core/DateText.h"
#include "platform/report/ReportText.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace dietreport {

using report::Band;
using report::MemoObject;

namespace {

// A start date of zero or less becomes a null QDate, so TituloDia is handed a missing date instead
// of one converted from zero.
QDate InicioDe(const TDieta_Q11& dieta) { return dieta.FechaInicio > 0 ? ToQDate(dieta.FechaInicio) : QDate(); }

// The number in name from position at; ok false when it is not one.
int NumeroEn(const QString& name, int at, bool* ok = nullptr)
{
    // The whole rest of the name must be a number: "DiaP3" read from position 4 gives 3, while
    // "DiaP3x" or a name that ends before that position gives 0 with ok false.
    bool good = false;
    const int n = name.mid(at).toInt(&good);
    if (ok)
        *ok = good;
    return good ? n : 0;
}

// Gives null both when the layout has no object of that name and when the object is of another
// kind. Callers test the result and skip their step, so a layout may leave a memo out.
MemoObject* Memo(report::Report& rpt, const QString& name)
{
    report::ReportObject* object = rpt.findObject(name);
    return object && object->kind() == report::ReportComponent::Kind::Memo ? static_cast<MemoObject*>(object) : nullptr;
}

// A memo of the band made as a copy of another (same top, height, look and style tag).
MemoObject& CopiaDeMemo(Band& band, const MemoObject& from, const QString& name)
{
    // Place, size and text go in through addMemo and the rest is copied field by field. A property
    // not listed here, such as visible, is not taken from the source memo, so a new look property
    // must be added to the list to reach the copied columns.
    MemoObject& m = band.addMemo(name, from.rect, from.text);
    m.frame = from.frame;
    m.fill = from.fill;
    m.tag = from.tag;
    m.font = from.font;
    m.colour = from.colour;
    m.alignment = from.alignment;
    m.wordWrap = from.wordWrap;
    m.stretch = from.stretch;
    m.allowExpressions = from.allowExpressions;
    m.allowHtml = from.allowHtml;
    m.valuesAreMarkup = from.valuesAreMarkup;
    m.clip = from.clip;
    m.gapX = from.gapX;
    m.gapY = from.gapY;
    return m;
}

// Clears all four sides first and then puts back only the top one when asked, so a line left from
// an earlier row cannot remain. The cells use it to draw a line between rows but not above the
// first.
void SinMarco(MemoObject& memo, bool lineaArriba)
{
    memo.frame.setAll(false);
    memo.frame.top = lineaArriba;
    memo.frame.pen = QPen(Qt::black, 0.5);
}

} // namespace

// Shares the room right of the day column between the meals, with a gap after each one, the last
// included. With a band of 720, dayRight 80, gap 10 and 5 meals, x0 is 90 and a column gets 630 /
// 5 - 10 = 116. With 2 meals the share would be 305, so the cap of 2 * x0 = 180 applies. No meals
// gives 0 and avoids the division.
qreal AnchoColumnaPV(qreal bandWidth, qreal dayRight, int meals, qreal gap)
{
    const qreal x0 = dayRight + gap;
    if (meals <= 0)
        return 0;
    return qMin((bandWidth - x0) / meals - gap, 2 * x0);
}

// ---- Icons

QString DietReportRun::iconoAlergeno(int position)
{
    // The icon's size follows the font of m_memo, so code that builds text for another memo must
    // point m_memo at it first, as the legend code does. Without a memo the body font at size 10
    // is used.
    report::Report& rpt = m_layout->rpt;
    const QFont font = m_memo ? m_memo->font : QFont(FuenteCuerpo(), 10);
    const int s = qMax(4, qRound(0.8 * rpt.metrics().height(font)));
    // The name doubles as the cache key: position 0 with a font height of 15 gives s = 12 and
    // "Aler_1_12". The size has to be part of it, or a legend in a larger font would reuse the
    // image drawn for a smaller one.
    const QString name = QStringLiteral("Aler_%1_%2").arg(position + 1).arg(s);
    if (rpt.image(name).isNull()) {
        // Four pixels per layout unit so that the icon stays sharp in the PDF.
        constexpr int kFine = 4;
        QImage image(s * kFine, s * kFine, QImage::Format_ARGB32_Premultiplied);
        // A negative position still gets an image of the same size, but transparent, so the text
        // keeps its spacing. A position above 15 stays a plain white square.
        image.fill(position >= 0 ? Qt::white : Qt::transparent);
        if (position >= 0 && position < 16) {
            if (!DlgVectorRenders())
                CargaIconosVectoriales();
            const QImage icon =
                DlgVectorRenders()->Icon(QStringLiteral("Aler_") + QString::number(position + 1), s * kFine, s * kFine);
            // The icon is painted while the image still has a pixel ratio of 1, so it fills the
            // image pixel for pixel. The ratio set after the painter is gone makes a 48-pixel
            // image measure 12 layout units.
            QPainter painter(&image);
            painter.drawImage(0, 0, icon);
        }
        image.setDevicePixelRatio(kFine);
        rpt.setImage(name, image);
    }
    return QStringLiteral("<img src=\"") + name + QStringLiteral("\">");
}

QString DietReportRun::iconosDe(const QString& ids)
{
    // Takes ids separated by bars and puts a blank before each icon. An id with a negative
    // position gets the blank image here, whereas marcasAlergenos prints its number in brackets.
    QString out;
    for (const QString& id : ids.split(u'|', Qt::SkipEmptyParts))
        out += u' ' + iconoAlergeno(PosicionAlergeno(id.toInt()));
    return out;
}

// Builds two versions of a dish's marks: the returned one has running numbers, and impreso is
// extended with icons. If m_alergenosMC already holds two names and the dish has the second one
// and a new one, the result is " [2] [3]".
QString DietReportRun::marcasAlergenos(int d, int p, QString& impreso)
{
    const QStringList nombres = ObtenerTextoAlergenos(m_ctx, d, p, FormaAlergenos::Nombres).split(u'|', Qt::SkipEmptyParts);
    const QStringList ids = ObtenerTextoAlergenos(m_ctx, d, p, FormaAlergenos::Ids).split(u'|', Qt::SkipEmptyParts);
    QString web;
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        // A name gets its number the first time it appears and keeps it until the list is cleared.
        // The AlergenosMC answer prints the list in the same order, so reordering or removing
        // entries would break the match with marks already given.
        if (!m_alergenosMC.contains(nombres[i]))
            m_alergenosMC << nombres[i];
        const int k = int(m_alergenosMC.indexOf(nombres[i])) + 1;
        web += QStringLiteral(" [") + QString::number(k) + u']';
        // Names and ids are paired by index, so both texts must list the allergens in the same
        // order. When there are fewer ids than names, the id falls back to 0.
        const int id = i < ids.size() ? ids[i].toInt() : 0;
        const int position = PosicionAlergeno(id);
        // The bracketed number in the printed version is the bank's id, used when the allergen has
        // no icon. It is not the running number k that the returned version shows.
        impreso += position >= 0 ? u' ' + iconoAlergeno(position) : QStringLiteral(" [") + QString::number(id) + u']';
    }
    return web;
}

QString DietReportRun::leyendaAlergenos(const QString& separator)
{
    if (!m_in.bank)
        return {};
    QStringList items;
    // The names are escaped because the result is read as HTML, where the icons are img tags. The
    // icon size comes from m_memo, so it has to be set before this call.
    for (const Alergeno& a : AlergenosDeLeyenda(*m_in.bank))
        items << iconoAlergeno(PosicionAlergeno(a.id)) + QStringLiteral("&nbsp;") + a.nombre.toHtmlEscaped();
    return items.join(separator);
}

// ---- Planning cells

QString DietReportRun::lineaPlato(int d, int q, const QString& t)
{
    QString line = QStringLiteral("- ") + t + u'.';
    if (m_in.choices.option(OptNotasPlanning)) {
        const QString nota = PlatoEn(*m_in.dieta, d, q).Nota;
        // Notes marked as footnotes are left out because ObtenerTituloPlato gathers those
        // separately. An ordinary note goes after the full stop, as in "- Title. (note)".
        if (!nota.isEmpty() && !nota.startsWith(QLatin1String("<NotaAlPie>"), Qt::CaseInsensitive))
            line += QStringLiteral(" (") + nota + u')';
    }
    return line;
}

QString DietReportRun::celdaPlanning(int column, QString& impreso)
{
    // Early answers print as they are.
    auto done = [&impreso](const QString& answer) {
        // Both versions get the same text, so respuestaPropia finds no difference and leaves
        // m_impreso alone.
        impreso = answer;
        return answer;
    };
    const TDieta_Q11& dieta = *m_in.dieta;
    const DietReportChoices& c = m_in.choices;
    const int semana = int(m_layout->CdsSemanas.fieldByName(u"Semana").asInteger());
    const int r = int(m_layout->CdsComidas.fieldByName(u"Comida").asInteger());
    // Gives the day counted from 1: week 2, column 3 is 14 + 3 - 7 = 10. The diet's own functions
    // count days from 0, hence the e - 1 in the calls below.
    const int e = semana * 7 + column - 7;
    // The cell is reset before the early returns, so an empty cell also loses the height and frame
    // of the row before it. Only the second meal onwards has a line above it.
    if (MemoObject* memo = Memo(m_layout->rpt, QStringLiteral("PnCp%1").arg(column))) {
        memo->rect.setHeight(1);
        SinMarco(*memo, r > 1);
    }
    if (e < 1 || e > dieta.GetNumDias())
        return done({});
    // A day off prints its text in the first meal's row only; the other rows of that day stay
    // empty.
    if (EsDiaLibre(dieta, e - 1))
        return done(r == 1 ? m_in.tra(QStringLiteral("Día Libre")) : QString());
    // r counts only the meals in use, while g is the meal's value as stored in Comidas. The loop
    // below compares against g, and a negative g means the diet has no such meal.
    const int g = ComidaEnUso(dieta, r);
    if (g < 0)
        return done({});
    const QString meal = m_in.nombreComida ? m_in.nombreComida(g) : QString();
    const QString heading = QStringLiteral("<b>") + m_in.traVM(meal) + QStringLiteral("</b>\n");
    QString text = heading;
    impreso = heading;
    // Comidas holds the meal of each dish position, and several positions can share one meal. The
    // loop walks all positions and keeps those of meal g, so q stays the index that the title and
    // allergen functions need.
    for (int q = 0; q < int(dieta.Comidas.size()); ++q) {
        if (int(dieta.Comidas[size_t(q)]) != g)
            continue;
        if (hacerMenzora)
            AnyadirMetadato(metadata, QStringLiteral("ComidaP:") + QString::number(q), m_in.traVM(meal));
        // Repeated dishes are asked for as well, so the planning shows them on each day, unlike
        // the monthly grid, which passes false.
        const QString t = ObtenerTituloPlato(m_ctx, e - 1, q, true, c.option(OptGramosPlanning));
        const QString ids = ObtenerTextoAlergenos(m_ctx, e - 1, q, FormaAlergenos::Ids);
        if (!t.isEmpty()) {
            const QString line = lineaPlato(e - 1, q, t);
            text += line + u'\n';
            impreso += line + (c.option(OptAlergenos) ? iconosDe(ids) : QString()) + u'\n';
        }
        // The metadata entry is written even when the dish has no title. Its key counts days from
        // 1 but dish positions from 0.
        if (hacerMenzora)
            AnyadirMetadato(metadata, QStringLiteral("RecetaP:%1:%2").arg(e).arg(q), t + u'|' + ids);
    }
    // The trailing line breaks go from both versions separately, since impreso may carry icons
    // that text lacks. A meal without dishes keeps just its heading.
    while (text.endsWith(u'\n'))
        text.chop(1);
    while (impreso.endsWith(u'\n'))
        impreso.chop(1);
    return text;
}

QString DietReportRun::celdaPlanningVertical(const QString& name, QString& impreso)
{
    // Early answers print as they are.
    auto done = [&impreso](const QString& answer) {
        impreso = answer;
        return answer;
    };
    const TDieta_Q11& dieta = *m_in.dieta;
    // The name carries the meal and the day: "ComidaDiaPV_2_10" gives k = 2 and e = 10, and the
    // cell is MmoComida1 because the memos count from 0. A missing part reads as 0, and day 0
    // gives an empty answer.
    const QStringList fields = name.split(u'_');
    const int k = fields.size() > 1 ? fields[1].toInt() : 0;
    const int e = fields.size() > 2 ? fields[2].toInt() : 0;
    if (MemoObject* memo = Memo(m_layout->rpt, QStringLiteral("MmoComida%1").arg(k - 1))) {
        memo->rect.setHeight(1);
        memo->visible = true;
        SinMarco(*memo, e > 1);
    }
    if (e < 1 || e > dieta.GetNumDias())
        return done({});
    if (EsDiaLibre(dieta, e - 1))
        return done(k == 1 ? m_in.tra(QStringLiteral("Día Libre")) : QString());
    const int g = ComidaEnUso(dieta, k);
    if (g < 0)
        return done({});
    QStringList lines;
    QStringList printed;
    for (int q = 0; q < int(dieta.Comidas.size()); ++q) {
        if (int(dieta.Comidas[size_t(q)]) != g)
            continue;
        const QString t = ObtenerTituloPlato(m_ctx, e - 1, q, true, m_in.choices.option(OptGramosPlanning));
        // Positions without a title are skipped before anything is added to either list, so the
        // joined text has no blank lines and both lists stay in step.
        if (t.isEmpty())
            continue;
        lines << lineaPlato(e - 1, q, t);
        printed << lines.back()
                       + (m_in.choices.option(OptAlergenos) ? iconosDe(ObtenerTextoAlergenos(m_ctx, e - 1, q, FormaAlergenos::Ids))
                                                            : QString());
    }
    impreso = printed.join(u'\n');
    return lines.join(u'\n');
}

// ---- Answers

QString DietReportRun::respuestaPropia(Respuesta which, const QString& name)
{
    const TDieta_Q11& dieta = *m_in.dieta;
    const DietReportChoices& c = m_in.choices;
    const int days = dieta.GetNumDias();
    // Cases that end in break may fill impreso with a printed version that differs from answer.
    // Cases that return directly have one version only and leave m_impreso untouched.
    QString impreso;
    QString answer;
    switch (which) {
    case Respuesta::DiaPlanning: {
        const int column = NumeroEn(name, 4);
        const int e = int(m_layout->CdsSemanas.fieldByName(u"Semana").asInteger()) * 7 + column - 7;
        if (e >= 1 && e <= days)
            answer = TituloDia(e - 1, InicioDe(dieta), c.option(OptDiaSemana), m_in.traVM, m_in.tra);
        // Days past the end of the diet are recorded too, with an empty title; only days before
        // the first are skipped.
        if (hacerMenzora && e >= 1)
            AnyadirMetadato(metadata, QStringLiteral("DiaP:") + QString::number(e), answer);
        return answer;
    }
    case Respuesta::ComidaPlanning:
        answer = celdaPlanning(NumeroEn(name, 7), impreso);
        break;
    case Respuesta::NombreComidaPV: {
        // ok tells a name without a number from one that really asks for meal 0, since NumeroEn
        // gives 0 for both.
        bool ok = false;
        const int k = NumeroEn(name, 2, &ok);
        const int g = ok ? ComidaEnUso(dieta, k) : -1;
        return g >= 0 && m_in.nombreComida ? m_in.traVM(m_in.nombreComida(g)) : QString();
    }
    case Respuesta::PlanningVertical:
        answer = celdaPlanningVertical(name, impreso);
        break;
    case Respuesta::DiaMc: {
        const int n = NumeroEn(name, 5);
        const CeldaMes cell = CeldaDelMes(dieta, n);
        // A cell with a date shows the weekday and day of the month, or nothing when it lies
        // outside the diet. A cell without a date shows the weekday alone, and the first weekday
        // also carries the week: cell 8 gives (8 - 1) / 7 + 1 = 2, so "Sem." and 2 come before the
        // weekday.
        if (cell.fecha.isValid())
            return cell.enDieta ? m_in.traVM(NombreDiaSemana(cell.diaSemana)) + u' ' + QString::number(cell.fecha.day())
                                : QString();
        answer = m_in.traVM(NombreDiaSemana(cell.diaSemana));
        if (cell.diaSemana == 1)
            answer = m_in.traVM(QStringLiteral("Sem.")) + QString::number((n - 1) / 7 + 1) + QStringLiteral(" - ") + answer;
        return answer;
    }
    case Respuesta::RecetaMc: {
        const CeldaMes cell = CeldaDelMes(dieta, NumeroEn(name, 8));
        if (!cell.enDieta || EsDiaLibre(dieta, cell.dia))
            return {};
        for (int q = 0; q < int(dieta.Comidas.size()); ++q) {
            // Asked without repeated dishes, so a dish listed in m_ctx.repetidos gives an empty
            // title here and adds neither separator nor marks.
            const QString t = ObtenerTituloPlato(m_ctx, cell.dia, q, false, false);
            answer += t;
            impreso += t;
            // A dish left out of the grid (repeated every day) takes its marks with it.
            if (c.option(OptAlergenos) && !t.isEmpty())
                answer += marcasAlergenos(cell.dia, q, impreso);
            if (!t.isEmpty()) {
                answer += QStringLiteral(" - ");
                impreso += QStringLiteral(" - ");
            }
        }
        // The separator is added after each dish, so the last one is cut off here. The two
        // versions are tested separately because their endings are built separately.
        if (answer.endsWith(QLatin1String(" - ")))
            answer.chop(3);
        if (impreso.endsWith(QLatin1String(" - ")))
            impreso.chop(3);
        break;
    }
    case Respuesta::RepartoMc: {
        const CeldaMes cell = CeldaDelMes(dieta, NumeroEn(name, 9));
        if (cell.enDieta && !EsDiaLibre(dieta, cell.dia) && m_in.nutrientes)
            return ObtenerTotalesDia(*m_in.nutrientes, cell.dia, m_in.tra);
        return {};
    }
    case Respuesta::AlergenosMC: {
        // The list is filled by marcasAlergenos while the dishes are answered, so this answer must
        // be asked after them. Two names give "[1] A, [2] B.", and the printed version is the icon
        // legend instead.
        if (!c.option(OptAlergenos) || m_alergenosMC.isEmpty())
            return {};
        for (qsizetype k = 0; k < m_alergenosMC.size(); ++k)
            answer += u'[' + QString::number(k + 1) + QStringLiteral("] ") + m_alergenosMC[k] + QStringLiteral(", ");
        // Removes the last comma and blank; the test for an empty list above guarantees that they
        // are there.
        answer.chop(2);
        answer += u'.';
        impreso = leyendaAlergenos(QStringLiteral("&nbsp;&nbsp;&nbsp; "));
        break;
    }
    case Respuesta::RecetaSG: {
        const int d = int(m_layout->CdsDias.fieldByName(u"IdDia").asInteger());
        const int p = int(m_layout->CdsHoras.fieldByName(u"IdHora").asInteger());
        answer = ObtenerTituloPlato(m_ctx, d, p, true, false);
        impreso = answer;
        // The numbering starts again at the first row of CdsHoras, and before the marks are built.
        // Clearing it later would drop the first dish's allergens from the list.
        if (m_layout->CdsHoras.recNo() == 1)
            m_alergenosMC.clear();
        if (c.option(OptAlergenos))
            answer += marcasAlergenos(d, p, impreso);
        break;
    }
    case Respuesta::Alergenos: {
        const int d = int(m_layout->CdsDias.fieldByName(u"IdDia").asInteger());
        const int p = int(m_layout->CdsHoras.fieldByName(u"IdHora").asInteger());
        return ObtenerTextoAlergenos(m_ctx, d, p, FormaAlergenos::Frase);
    }
    case Respuesta::RepartoComidas: {
        const int d = int(m_layout->CdsDias.fieldByName(u"IdDia").asInteger());
        const int p = int(m_layout->CdsHoras.fieldByName(u"IdHora").asInteger());
        // The pseudo-day -1 is no real day of the diet, so the day-off test is left out for it.
        if ((d >= 0 && EsDiaLibre(dieta, d)) || !m_in.nutrientes)
            return {};
        return ObtenerNutrientesComida(m_ctx, *m_in.nutrientes, d, p);
    }
    case Respuesta::Aceite: {
        const int d = int(m_layout->CdsDias.fieldByName(u"IdDia").asInteger());
        PieDelDia pie;
        pie.aceite = m_aceite;
        pie.familia = m_familia;
        pie.reparto = m_reparto;
        // The oil is counted from the day's dishes, not gathered from the ingredient
        // lists printed, so a list built twice does not count twice.
        pie.gramosAceite = m_aceite ? AceiteDelDia(m_ctx, d) : 0;
        pie.fam = m_in.fam;
        pie.kCalTotal = m_in.kCalTotal;
        if (m_reparto && m_in.nutrientes)
            pie.repartoDia = ObtenerRepartoNutrientesDia(m_ctx, *m_in.nutrientes, d);
        // These notes are a side effect of building the day's dish titles, so the titles must have
        // been asked before this footer for the notes to be complete.
        pie.notasAlPie = m_ctx.textoNotasAlPie;
        pie.soloGrupos = c.option(OptSoloGrupos);
        pie.pdfLigero = pdfLigero;
        return TextoPieDelDia(pie, d, m_in.traVM, m_in.traVMKey);
    }
    case Respuesta::FichaTecnica:
        return m_in.fichaTecnica ? m_in.fichaTecnica() : QString();
    case Respuesta::FichaTecnicaColumna:
        return m_in.fichaTecnicaColumna ? m_in.fichaTecnicaColumna(name) : QString();
    }
    // m_impreso is set only when print and answer differ; otherwise it keeps its earlier value.
    if (impreso != answer)
        m_impreso = impreso;
    return answer;
}

// ---- Band rules

void DietReportRun::leyendasPlanning()
{
    report::Report& rpt = m_layout->rpt;
    const bool on = m_in.choices.option(OptAlergenos) && !m_in.choices.option(OptSoloGrupos);
    for (const char* page : {"Planning", "PlanningVertical"}) {
        const QString pageName = QString::fromLatin1(page);
        Band* footer = rpt.findBand(pageName + QStringLiteral("Pie"));
        MemoObject* legend = Memo(rpt, pageName == QLatin1String("Planning") ? QStringLiteral("RefPicPn") : QStringLiteral("RefPicPnPV"));
        MemoObject* cell = Memo(rpt, pageName == QLatin1String("Planning") ? QStringLiteral("PnCp1") : QStringLiteral("MmoComida0"));
        const report::ReportPage* p = rpt.findPage(pageName);
        // A layout may lack one of the two plannings, or part of one. That page is then skipped
        // and the other is still handled.
        if (!footer || !legend || !cell || !p)
            continue;
        legend->visible = on;
        if (!on)
            continue;
        // The legend is made at every run, so that it follows the bank and its language.
        legend->font = cell->font;
        legend->allowHtml = true;
        legend->allowExpressions = false;
        // iconoAlergeno sizes the icons from m_memo, so the legend takes its place while the text
        // is built. The old memo is put back because other answers depend on it.
        const MemoObject* saved = m_memo;
        m_memo = legend;
        legend->text = m_in.traVM(QStringLiteral("Alérgenos")) + QStringLiteral(":&nbsp; ")
                       + leyendaAlergenos(QStringLiteral("&nbsp;&nbsp; "));
        m_memo = saved;
        const qreal width = p->printableRect().width();
        // Lays the legend out with the same font, images and inner width it will print with, only
        // to add up the line heights. The gaps are taken off the width here and added back to the
        // height below.
        const auto lines = report::layoutRuns(
            report::htmlRuns(legend->text, legend->font, legend->colour, [&rpt](const QString& n) { return rpt.image(n); }),
            width - 2 * legend->gapX, true, rpt.metrics());
        qreal height = 2 * legend->gapY;
        for (const report::LaidLine& line : lines)
            height += line.height;
        // The legend goes at the footer's present bottom edge and the footer then grows by its
        // height plus 2: a footer of 20 and a legend of 30 give a top of 20 and a new height of
        // 52. The footer must therefore still have its designed height on entry, since another
        // pass over the same layout would add to it again.
        legend->rect = QRectF(0, footer->height, width, height);
        footer->height += height + 2;
    }
}

bool DietReportRun::platoVacio(int d, int p)
{
    // The title is built for the test only: the day's footnotes stay as they were.
    const QString notas = m_ctx.textoNotasAlPie;
    // Building a title can clear the footnotes or add the dish's note to them. Without saving and
    // restoring both fields, the note would appear twice once the dish itself is printed.
    const int diaNotas = m_ctx.diaNotas;
    // Repeated dishes count as empty on ordinary days, because the title is asked without them; on
    // the pseudo-day -1 they are the ones that count as present.
    const bool empty = ObtenerTituloPlato(m_ctx, d, p, false, false).isEmpty();
    m_ctx.textoNotasAlPie = notas;
    m_ctx.diaNotas = diaNotas;
    return empty;
}

// Weekdays 6 and 7 count as the weekend, and both the kind and the option must be chosen for a day
// to be hidden.
bool DietReportRun::ocultarFinDeSemana(int d) const
{
    // The pseudo-day of repeated dishes has no date of its own.
    return d >= 0 && m_in.choices.kind(KindColectividades) && m_in.choices.option(OptOcultarFinDeSemana)
           && DiaDeSemana(*m_in.dieta, d) >= 6;
}

void DietReportRun::fotoReceta(report::PictureObject& picture)
{
    // The picture is emptied before any test, so each early return below leaves no photo, frame or
    // height from the previous dish.
    picture.visible = false;
    picture.image = QImage();
    picture.rect.setHeight(0);
    picture.frame.setAll(false);
    const int d = int(m_layout->CdsDias.fieldByName(u"IdDia").asInteger());
    const int p = int(m_layout->CdsHoras.fieldByName(u"IdHora").asInteger());
    // For the pseudo-day -1 the recipe is read from the first day, the same rule the ingredient
    // and elaboration texts follow.
    const int id = PlatoEn(*m_in.dieta, qMax(d, 0), p).Receta;
    if (id <= 0 || !m_in.bank || !m_in.fotoReceta || !m_in.bank->receta(id))
        return;
    const QString file = m_in.fotoReceta(id);
    if (file.isEmpty() || QFileInfo(file).size() <= 0)
        return;
    const QImage image = QImageReader(file).read();
    if (image.isNull() || image.width() <= 0)
        return;
    picture.image = image;
    picture.visible = true;
    // Keeps the photo's proportions at the fixed width: a width of 200 and an image of 800 by 600
    // give a height of 150. The product starts from a qreal, so nothing is lost to integer
    // division.
    picture.rect.setHeight(picture.rect.width() * image.height() / image.width());
}

void DietReportRun::quitarDiaMenosUno()
{
    // The repeated dishes are dropped even when there is no row to remove. From here on, titles
    // asked without repeated dishes no longer leave any out.
    m_ctx.repetidos.clear();
    dataset::DataSet& dias = m_layout->CdsDias;
    if (m_hayDiaMenosUno && dias.active()) {
        // The days are not being walked at a page header of the shopping
        // list; the row is removed and the walk starts again from the first day.
        for (dias.first(); !dias.eof(); dias.next())
            if (dias.fieldByName(u"IdDia").asInteger() == -1) {
                dias.remove();
                break;
            }
        dias.first();
    }
    m_hayDiaMenosUno = false;
}

void DietReportRun::planningVerticalFila(Band& band)
{
    report::Report& rpt = m_layout->rpt;
    const int index = rpt.engine().line - 1;
    const int day = (int(m_layout->CdsSemanas.fieldByName(u"Semana").asInteger()) - 1) * 7 + index;
    if (day >= m_in.dieta->GetNumDias() || index < 0) {
        band.visible = false;
        return;
    }
    band.visible = true;
    if (MemoObject* dia = Memo(rpt, QStringLiteral("MmoDia0")))
        dia->text = QStringLiteral("[DiaP%1]").arg(index + 1);
    MemoObject* first = Memo(rpt, QStringLiteral("MmoComida0"));
    if (!first)
        return;
    const int meals = int(ComidasEnUso(*m_in.dieta).size());
    for (int p = 0; p < meals; ++p) {
        const QString name = QStringLiteral("MmoComida%1").arg(p);
        // Missing columns are made from the first one and then found by name on later rows, so
        // each is created once.
        MemoObject* memo = Memo(rpt, name);
        if (!memo)
            memo = &CopiaDeMemo(band, *first, name);
        // The column's place and width come from its heading, so planningVerticalSemana has to
        // have placed the headings before the rows are laid out.
        if (MemoObject* heading = Memo(rpt, QStringLiteral("MmoNombreComida%1").arg(p))) {
            memo->rect.moveLeft(heading->rect.left());
            memo->rect.setWidth(heading->rect.width());
        }
        memo->text = QStringLiteral("[ComidaDiaPV_%1_%2]").arg(p + 1).arg(day + 1);
    }
}

void DietReportRun::planningVerticalSemana(Band& band)
{
    report::Report& rpt = m_layout->rpt;
    MemoObject* dia = Memo(rpt, QStringLiteral("MmoDia0"));
    MemoObject* first = Memo(rpt, QStringLiteral("MmoNombreComida0"));
    if (!dia || !first)
        return;
    constexpr qreal kGap = 10;
    const qreal width = rpt.findPage(QStringLiteral("PlanningVertical"))->printableRect().width();
    const int meals = int(ComidasEnUso(*m_in.dieta).size());
    const qreal column = AnchoColumnaPV(width, dia->rect.right(), meals, kGap);
    // The first heading starts one gap after the day column, the same x0 that AnchoColumnaPV
    // reckons with. With a width of 720, a day column ending at 80 and 5 meals, the headings start
    // at 90, 216, 342 and so on, and the last ends at 710.
    qreal x = dia->rect.right() + kGap;
    for (int p = 0; p < meals; ++p) {
        const QString name = QStringLiteral("MmoNombreComida%1").arg(p);
        MemoObject* memo = Memo(rpt, name);
        if (!memo)
            memo = &CopiaDeMemo(band, *first, name);
        memo->rect.moveLeft(x);
        memo->rect.setWidth(column);
        memo->text = QStringLiteral("[NC%1]").arg(p + 1);
        x += column + kGap;
    }
}

// Applies the rules in a fixed order. Rules that show a band come before those that hide it, so
// moving the weekend or empty-dish rule up would let a hidden band appear again. Only a vertical
// planning row returns true, and no further rule touches it.
bool DietReportRun::reglasDeBanda(Band& band)
{
    const QString& name = band.name();
    const DietReportChoices& c = m_in.choices;
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // 1. A row of the vertical planning.
    if (is("DdPV")) {
        planningVerticalFila(band);
        return true;
    }
    // 2. A week of the vertical planning.
    if (is("MdPV"))
        planningVerticalSemana(band);
    // 3. Day and meal-row bands show again (an earlier day may have hidden them).
    const bool diaBand = BandasDeDias().contains(name) || is("MasterData12");
    if (diaBand || BandasDeComidas().contains(name))
        band.visible = true;
    // 4. Prices do not show on the weekly planning, the monthly grid and the menu of the day.
    if (band.bandKind == report::BandKind::MasterData)
        m_ctx.ocultarPrecios = is("MdP2semanas") || is("MasterData12") || name.startsWith(QLatin1String("MdMC"), Qt::CaseInsensitive);
    // 7. The photo menu's dish grows to its content.
    if (is("Child28")) {
        band.height = 1;
        band.stretch = true;
    }
    // 8. The weekly planning's cells grow to their texts.
    if (is("MdP2Comidas"))
        for (int k = 1; k <= 7; ++k)
            if (MemoObject* memo = Memo(m_layout->rpt, QStringLiteral("PnCp%1").arg(k)))
                memo->rect.setHeight(0);
    // 10. A meal that spans several rows shows its heading once: the heading
    // band of a row whose meal is the previous row's takes no room and prints nothing.
    if (is("DetailData1") || is("DetailData2") || is("DetailData3") || is("DetailData6") || is("DetailData8")
        || is("DetailData9")) {
        const int p = hora();
        const TArrayComidas_Q11& comidas = m_in.dieta->Comidas;
        // With meals 1, 2, 2, 3 the row at position 2 equals position 1 and is a repeat, while
        // position 3 gets its heading. Position 0 has no row before it, and a position outside the
        // list is never a repeat.
        const bool repetida = p > 0 && p < int(comidas.size()) && comidas[size_t(p)] == comidas[size_t(p - 1)];
        // The layout's heading bands all grow with their texts.
        band.stretch = !repetida;
        // The height is not put back for the next heading; stretch is on again by then and makes
        // the room.
        if (repetida)
            band.height = 0;
        // The visibility of each object is set anew on every row, so a heading hidden for a
        // repeated meal returns with the next meal. The nutrient memo, known by its text, also
        // needs its own option.
        for (const auto& object : band.objects()) {
            const bool reparto = object->kind() == report::ReportComponent::Kind::Memo
                                 && static_cast<const MemoObject&>(*object).text == QLatin1String("[RepartoComidas]");
            object->visible = !repetida && (!reparto || c.option(OptNutrientesComida));
        }
    }
    // 11. A dish band prints only with a dish.
    if (is("Child3") || is("Child9") || is("Child4") || is("Child15") || is("Child28"))
        band.visible = !platoVacio(dia(), hora());
    // The menu of the day's allergen legend.
    if (is("Child31")) {
        band.visible = c.option(OptAlergenos) && !c.option(OptSoloGrupos);
        // The text is emptied when the band is hidden, so no legend from an earlier run is left in
        // the memo. As in leyendasPlanning, m_memo is lent to it for the icon size.
        if (MemoObject* memo = Memo(m_layout->rpt, names::PieMenuDelDia)) {
            const MemoObject* saved = m_memo;
            m_memo = memo;
            memo->allowHtml = true;
            memo->allowExpressions = false;
            memo->text = band.visible ? m_in.traVM(QStringLiteral("Alérgenos")) + QStringLiteral(":&nbsp; ")
                                            + leyendaAlergenos(QStringLiteral("&nbsp;&nbsp; "))
                                      : QString();
            m_memo = saved;
        }
    }
    // 12. Weekends left out with the monthly grid without weekends.
    if (diaBand && ocultarFinDeSemana(dia()))
        band.visible = false;
    // The pseudo-day of repeated dishes leaves before the shopping list and
    // comes back for the alternative recipes when option 18 asks for it.
    if (band.bandKind == report::BandKind::PageHeader) {
        if (is("ListaCompraCabecera"))
            quitarDiaMenosUno();
        else if (is("RecetasAlternativasCabecera")) {
            if (!c.option(OptRepetidas)) {
                quitarDiaMenosUno();
            } else {
                // Worked out only when empty, which is the case after quitarDiaMenosUno cleared it
                // for the shopping list. Later page headers reuse the result.
                if (m_ctx.repetidos.empty())
                    m_ctx.repetidos = CalcularPlatosRepetidos(*m_in.dieta);
                // A page break inside the days reaches this header too: the
                // days' position is kept.
                dataset::DataSet& dias = m_layout->CdsDias;
                bool has = false;
                if (dias.active() && !dias.isEmpty()) {
                    // The search below moves the dataset, so the row number is taken first and set
                    // again at the end. Otherwise the walk over the days would go on from the
                    // wrong row after a page break.
                    const int at = dias.recNo();
                    for (dias.first(); !dias.eof(); dias.next())
                        has = has || dias.fieldByName(u"IdDia").asInteger() == -1;
                    // The row is added only when there are repeated dishes and neither the flag
                    // nor the dataset shows one already. This keeps it to one row however many
                    // pages the section takes.
                    if (!m_hayDiaMenosUno && !m_ctx.repetidos.empty() && !has) {
                        dias.append();
                        dias.fieldByName(u"IdDia").setAsInteger(-1);
                        dias.post();
                        m_hayDiaMenosUno = true;
                    }
                    dias.setRecNo(at);
                }
            }
        }
    }
    return false;
}

} // namespace dietreport
