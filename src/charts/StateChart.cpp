/*
 * Places a patient's fat percentage and muscle index on a grid of named states, in one of three
 * layouts. PintarGraficoEstado computes the geometry, obtains the fat cut-offs, turns them into
 * pixel rows and hands both to the painter for the mode. Cells, fat cards and marker share one
 * vertical scale, from 0 to the highest cut-off plus 10, and line up as long as they are built
 * from the same geometry and cut-offs. The physique grid is the exception and lays out equal cells
 * itself. The state text and the marker come last and need both readings above zero.
 */
#include "charts/StateChart.h"

#include "charts/ChartContext.h"
#include "charts/ChartDrawing.h"
#include "charts/ChartPrimitives.h"
#include "core/ClinicalFormulas.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/TextLayout.h"
#include "patients/PhysiqueSilhouettes.h"
#include "patients/UnitLibBio.h"
#include "patients/UnitModBio.h"
#include "shell/PatientPageState.h"

#include <algorithm>

using namespace chartdraw;

namespace {

constexpr TColor kRed = RgbColour(255, 0, 0);
constexpr TColor kOrange = RgbColour(255, 128, 0);
constexpr TColor kGreen = RgbColour(0, 128, 0);
// Worst level first. The list serves rows and columns alike: row 0 is the highest fat and column 0
// the lowest muscle index, and both are red.
constexpr TColor kLevels[3] = {kRed, kOrange, kGreen};

// The card lines of a state name: translated, line breaks turned into "|".
QString LineasEstado(ChartContext& context, const QString& name)
{
    QString t = TraducirTextoEstado(context, name);
    // A translation may break lines with a real carriage return or with the mark. Both are brought
    // to the mark first, so one replacement produces the bars.
    t.replace(u'\r', QStringLiteral("<13>"));
    t.replace(QStringLiteral("<13>"), QStringLiteral("|"));
    return t;
}

// The trailing return separates this line from the muscle range that is appended to it in the
// hint. With cut-offs of 12 and 20 the rows read ">20%", "<20 y >12%" and "<12%".
QString RowRange(ChartContext& context, int row, const EstadoCortes& c)
{
    const QString grasa = context.Tra(QStringLiteral("Masa Grasa"));
    switch (row) {
    case 0:
        return grasa + QStringLiteral(": >") + QString::number(c.FRSaludable) + QStringLiteral("%\r");
    case 1:
        return grasa + QStringLiteral(": <") + QString::number(c.FRSaludable) + QStringLiteral(" y >") +
               QString::number(c.FRBajo) + QStringLiteral("%\r");
    default:
        return grasa + QStringLiteral(": <") + QString::number(c.FRBajo) + QStringLiteral("%\r");
    }
}

QString ColumnRange(ChartContext& context, int column)
{
    // The same limits, 8.6 and 16.6, are written as numbers in CentroMarcadorEstado. Changing them
    // in one place alone would put the marker in a column whose hint contradicts it.
    static const char* const kRanges[3] = {": <8,6", ": >8,6 y <16,6", ": >16,6"};
    return context.Tra(QStringLiteral("Índice de Masa Muscular")) + QString::fromLatin1(kRanges[column]);
}

// The patient's age in whole years on the day of the record.
int EdadEnRegistro(const PatientPageState& state)
{
    return AnyosEntreFechas(state.Ficha_FechaEnQueNacio, GetRegFloat(state.RegBioimpedancia, QStringLiteral("Fecha")));
}

} // namespace

// Sizes for a canvas of 501 by 401 without top margin: Wd is 500 and Hd 400, so the standard
// layout gets G 100, hdr 40 and m 5, and gh is 400 - 40 - 15 - 5 = 340. The alternative layout
// leaves all three at 0, so the grid fills the area.
EstadoGeometria CalcularGeometriaEstado(int width, int height, int top, bool alternativo, bool picture57)
{
    EstadoGeometria g;
    g.Wd = width - 1;
    g.T = top;
    g.Hd = height - top - 1;
    if (!alternativo) {
        g.G = 0.2 * g.Wd;
        g.hdr = 0.1 * g.Hd;
        g.m = 0.01 * g.Wd;
    }
    // Comes after the standard values because it overrides them. The negative hdr makes the grid
    // taller: in the example above G becomes 25, hdr -10 and gh 390. PintarEstandar leaves out the
    // label cards in this case, as their space is gone.
    if (picture57) {
        g.G = 0.05 * g.Wd;
        g.hdr = -0.025 * g.Hd;
    }
    g.cw = (g.Wd - g.G - g.m) / 3;
    g.ch = alternativo ? (g.Hd - g.hdr) / 3 : (g.Hd - g.hdr - 3 * (0.01 * g.Wd) - g.m) / 3;
    g.gh = 3 * g.ch;
    return g;
}

EstadoCortes CalcularCortesEstado(const EstadoGeometria& g, int frBajo, int frSaludable, int frAlto)
{
    EstadoCortes c{frBajo, frSaludable, frAlto, 0, 0, 0};
    // Row of a percentage on a scale with 0 at the grid's foot and frAlto + 10 at its top. With T
    // 0, gh 400 and cut-offs of 12, 20 and 30, YB is 280, YS 200 and YA 100. The extra 10 points
    // leave room above YA for the topmost fat level.
    auto y = [&](double p) { return Round(g.T + g.gh - g.gh * p / (frAlto + 10)); };
    c.YA = y(frAlto);
    c.YS = y(frSaludable);
    c.YB = y(frBajo);
    return c;
}

const std::array<std::array<const char*, 3>, 3>& NombresEstadoFisiologico()
{
    // The order is fixed by its users: 3 * row + column + 1 is compared with the class number from
    // ComplexionFisica, so "Estándar" at row 1, column 1 is class 5. The texts are also the keys
    // for translation, so editing one changes what is looked up.
    static const std::array<std::array<const char*, 3>, 3> kNames{{
        {"Obesidad<13>Oculta", "Obesidad", "Obesidad de<13>Constitución<13>Fuerte"},
        {"Falta de<13>Ejercicio", "Estándar", "Estándar<13>Musculado"},
        {"Delgado", "Delgado y<13>Musculado", "Muy Musculado"},
    }};
    return kNames;
}

QString TraducirTextoEstado(ChartContext& context, const QString& texto)
{
    QString key = texto;
    key.replace(QStringLiteral("<13>"), QStringLiteral("<13><10>"));
    QString t = context.Tra(key);
    // The "<13>" marks stay in the result, and each caller turns them into what it needs: bars for
    // card lines, spaces for hints.
    t.remove(QStringLiteral("<10>"));
    return t;
}

// Row heights follow the fat cut-offs, so they differ from patient to patient and g.ch plays no
// part. The columns are of equal pitch.
QList<EstadoCelda> CeldasEstado(ChartContext& context, const EstadoGeometria& g, const EstadoCortes& c,
                                bool alternativo)
{
    QList<EstadoCelda> cells;
    const double m = alternativo ? 0 : g.m;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EstadoCelda cell;
            cell.row = row;
            cell.column = column;
            double x1 = g.G + column * g.cw + m;
            double x2 = g.G + (column + 1) * g.cw;
            double y1 = 0, y2 = 0;
            if (alternativo) {
                // The gap between columns is 5 unscaled pixels here, and the last column runs to
                // the edge. Rows touch each other, since they share their boundaries.
                if (column < 2)
                    x2 -= 5;
                else
                    x2 = g.Wd;
                const double rows[4] = {g.T, double(c.YS), double(c.YB), g.T + g.gh};
                y1 = rows[row];
                y2 = rows[row + 1];
            } else {
                if (column == 2)
                    x2 = g.G + 3 * g.cw - m;
                // The middle row keeps its exact limits and the outer rows give up the margins.
                // With YS 200, YB 280, T 0, gh 400 and m 5 the rows span 5 to 195, 200 to 280 and
                // 285 to 395.
                const double tops[3] = {g.T + m, double(c.YS), c.YB + m};
                const double bottoms[3] = {c.YS - m, double(c.YB), g.T + g.gh - m};
                y1 = tops[row];
                y2 = bottoms[row];
            }
            cell.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
            // An even blend of both levels: high fat with low muscle is pure red, low fat with
            // high muscle pure green, and the other corners mix the two.
            cell.colour = MixColor(kLevels[column], 50, kLevels[row]);
            cell.lines = LineasEstado(context, QString::fromUtf8(NombresEstadoFisiologico()[row][column]));
            cell.hint = RowRange(context, row, c) + ColumnRange(context, column);
            cells << cell;
        }
    }
    return cells;
}

QPointF CentroMarcadorEstado(const EstadoGeometria& g, int frAlto, double indiceMuscular, double grasa)
{
    // Clamping keeps the marker on the grid for extreme readings. Each branch divides by the width
    // of its level, so 12.6 gives 1 + 4 / 8 = 1.5, the middle of the second column, and
    // neighbouring branches meet at 8.6 and 16.6.
    const double im = std::clamp(indiceMuscular, 0.0, 24.0);
    double columns = 0; // position in columns, 0 to 3
    if (im <= 8.6)
        columns = im / 8.6;
    else if (im <= 16.6)
        columns = 1 + (im - 8.6) / 8.0;
    else
        columns = 2 + (im - 16.6) / 7.4;
    // Has to be the scale of CalcularCortesEstado; with another one the marker would stand in a
    // row that does not match its fat percentage.
    const double top = frAlto + 10;
    const double fat = std::clamp(grasa, 0.0, top);
    return QPointF(g.G + columns * g.cw, g.T + g.gh - g.gh * fat / top);
}

QList<QPolygonF> MarcadorEstado(ChartContext& context, const EstadoGeometria& g, const QPointF& centre, double d)
{
    const double r1 = 0.019 * g.Wd;
    const double r2 = 0.032 * g.Wd;
    const double arm = context.EscalaPixeles(2);
    const double x = centre.x(), y = centre.y();
    QPolygonF inner, outer;
    AgregarArcoElipse(inner, x - r1, y - r1, x + r1, y + r1, 0, 1);
    AgregarArcoElipse(outer, x - r2, y - r2, x + r2, y + r2, 0, 1);
    const double armLeft = g.G - context.EscalaPixeles(5);
    // The arms begin at the outer circle's edge rather than at its centre. The four shapes are
    // filled together by the even-odd rule, so an arm crossing the ring would cut a hole in it.
    const QPolygonF horizontal(QRectF(QPointF(armLeft, y - arm), QPointF(x - r2, y + arm)));
    const double armBottom = g.T + d + g.gh + 0.3 * context.EscalaPixeles(5);
    const QPolygonF vertical(QRectF(QPointF(x - arm, y + r2), QPointF(x + arm, armBottom)));
    return {inner, outer, horizontal, vertical};
}

double IndiceMuscularEstado(const QString& reg)
{
    return Bio().Im2mc180(GetRegStr(reg, QStringLiteral("Serial")), GetRegInt(reg, QStringLiteral("IndiceMuscular"), 0));
}

double GrasaEstado(const QString& reg)
{
    return PorcentajeGrasaDeRegistro(reg);
}

namespace {

void PintarEstandar(ChartContext& context, Canvas& canvas, const EstadoGeometria& g, const EstadoCortes& c,
                    bool picture57)
{
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    const double bottom = canvas.size().height() - 1;
    if (!picture57) {
        // Four cards beside three rows: the first two share the top row, divided at YA, and the
        // others match the rows below. Their limits repeat the margins of CeldasEstado, so a
        // change there has to be made here too.
        const struct
        {
            const char* word;
            TColor colour;
            double y1, y2;
        } fat[4] = {{"OBESIDAD", kRed, g.T + g.m, double(c.YA)},
                    {"ALTA", kRed, double(c.YA), c.YS - g.m},
                    {"SALUD", kOrange, double(c.YS), double(c.YB)},
                    {"BAJA", kGreen, c.YB + g.m, g.T + g.gh - g.m}};
        for (const auto& f : fat)
            PintarTarjeta(context, canvas, S(20), f.y1, g.G - 2 * g.m, f.y2, g.m, f.colour,
                          context.Tra(QString::fromLatin1(f.word)), QString(), false, false);
        const double y1 = g.T + g.gh + 2 * g.m, y2 = g.T + g.gh + g.hdr + 2 * g.m;
        // Left and right limits repeat those of the cells, so that each card stands under its
        // column, in the band that hdr reserves below the grid.
        const struct
        {
            const char* word;
            TColor colour;
            double x1, x2;
        } muscle[3] = {{"BAJA", kRed, g.G + g.m, g.G + g.cw},
                       {"MEDIA", kOrange, g.G + g.cw + g.m, g.G + 2 * g.cw},
                       {"ALTA", kGreen, g.G + 2 * g.cw + g.m, g.G + 3 * g.cw - g.m}};
        for (const auto& mc : muscle)
            PintarTarjeta(context, canvas, mc.x1, y1, mc.x2, y2, g.m, mc.colour,
                          context.Tra(QString::fromLatin1(mc.word)), QString(), false, false);
    }
    SetPointSize(canvas, S(10));
    const QColor text = context.ColorTexto();
    const QString imm = context.Tra(QStringLiteral("Índice de Masa Muscular"));
    canvas.drawText(QPointF(Round(g.G + 1.5 * g.cw - canvas.textWidth(imm) / 2),
                            Round(bottom - S(8) - canvas.textHeight() / 2)),
                    imm, text);
    const QPen line(QColor(0, 0, 0, 128));
    canvas.drawLine(QPointF(g.G, bottom - S(16)), QPointF(g.Wd - g.m, bottom - S(16)), line);
    const QString grasa = QStringLiteral("% ") + context.Tra(QStringLiteral("Masa Grasa"));
    // The angle is in tenths of a degree and the text runs upwards from its start, which therefore
    // lies half a text width below the grid's middle. With T 0, gh 400 and a width of 80 it starts
    // at 241.
    TextOutRotated(canvas, -2, Round(g.T + (canvas.textWidth(grasa) + g.gh) / 2 + 1), 900, grasa, text);
    canvas.drawLine(QPointF(S(15), g.T), QPointF(S(15), g.T + g.gh), line);
    SetPointSize(canvas, S(8));
    // Painted before the cells, so that the grey remains visible in the gaps between them.
    PintarTarjeta(context, canvas, g.G, g.T, g.G + 3 * g.cw, g.T + g.gh, S(5), RgbColour(128, 128, 128), QString(),
                  QString(), false, false);
    for (const EstadoCelda& cell : CeldasEstado(context, g, c, false))
        PintarTarjeta(context, canvas, cell.rect.left(), cell.rect.top(), cell.rect.right(), cell.rect.bottom(), S(5),
                      cell.colour, cell.lines, cell.hint, true, false);
}

void PintarRejillaSimple(ChartContext& context, Canvas& canvas, const EstadoGeometria& g, const EstadoCortes& c)
{
    SetPointSize(canvas, context.EscalaPixeles(8));
    for (const EstadoCelda& cell : CeldasEstado(context, g, c, true))
        PintarTarjeta(context, canvas, cell.rect.left(), cell.rect.top(), cell.rect.right(), cell.rect.bottom(),
                      context.EscalaPixeles(5), cell.colour, cell.lines, cell.hint, true, true);
}

// The grid of physique classes: nine equal cells, the patient's class in
// blue, and the two axes.
void PintarRejillaComplexion(ChartContext& context, Canvas& canvas, const EstadoGeometria& g, const EstadoCortes& c)
{
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    const PatientPageState& state = context.State();
    const int height = canvas.size().height();
    const int wd = int(g.Wd);
    const int top = int(g.T);
    // This layout takes just the width and top margin from g. 25 units are kept for the axis band
    // and 5 for each of two gaps: at scale 1 and a width of 500, cw is 155 and the columns span 25
    // to 180, 185 to 340 and 345 to 500.
    const int cw = (wd - S(25) - 2 * S(5)) / 3;
    const int ch = (height - 1 - top - S(25) - 2 * S(5)) / 3;
    const double im = IndiceMuscularEstado(state.RegBioimpedancia);
    const double fat = GrasaEstado(state.RegBioimpedancia);
    // Cells are numbered 1 to 9, so 0 leaves all of them grey when a reading is missing.
    int k = 0;
    if (im > 0 && fat > 0)
        k = Bio().ComplexionFisica(state.Ficha_EsMasculino, EdadEnRegistro(state), im, fat, false, true,
                                   context.Settings().usarGrasaDir)
                .toInt();
    const TColor grey = MixColor(0xFFFFFF, 50, 0);
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            const int x1 = S(25) + col * (cw + S(5));
            const int x2 = S(25) + col * S(5) + (col + 1) * cw;
            const int y1 = top + r * (ch + S(5));
            const int y2 = top + r * S(5) + (r + 1) * ch;
            QString name = TraducirTextoEstado(context, QString::fromUtf8(NombresEstadoFisiologico()[r][col]));
            // The hint shows the name on a single line, so both forms of line break become spaces.
            name.replace(QStringLiteral("<13>"), QStringLiteral(" ")).replace(u'\r', u' ');
            const QString hint = name + QStringLiteral("\r") + RowRange(context, r, c) + ColumnRange(context, col);
            PintarTarjeta(context, canvas, x1, y1, x2, y2, S(3), 3 * r + col + 1 == k ? RgbColour(0, 0, 255) : grey,
                          QString(), hint, false, false);
            // Drawn after its card, with the same class number that decides the highlight.
            PintaHombrecilloEstadoFisiologico(canvas, 3 * r + col + 1, S(75) + col * (cw + S(5)),
                                              S(8) + top + r * (ch + S(5)), S(110) / 100.0, MixColor(0xFFFFFF, 60, 0),
                                              0xFFFFFF);
        }
    }
    const TColor azure = RgbColour(0, 128, 255);
    const QColor text = context.ColorTexto();
    PintarTarjeta(context, canvas, 0, top, S(20), height - 1 - S(25), S(3), azure, QString(), QString(), false, false);
    // Plus is at the top because row 0 holds the highest fat; on the lower bar it is at the right,
    // where the muscle index is highest.
    TextOutRotated(canvas, -S(1), top + S(15), 900, QStringLiteral("+"), text);
    TextOutRotated(canvas, -S(1), Round(height - 1 - S(25) - S(3) - canvas.textWidth(QStringLiteral("-"))), 900,
                   QStringLiteral("-"), text);
    const QString grasa = QStringLiteral("% ") + context.Tra(QStringLiteral("Masa Grasa"));
    // Turned the other way from the signs, so the text runs downwards and starts at half of the
    // space it leaves free.
    TextOutRotated(canvas, S(25) - S(4), top + (height - 1 - top - S(25) - Round(canvas.textWidth(grasa))) / 2, 2700,
                   grasa, text);
    const int barTop = height - 1 - S(20);
    PintarTarjeta(context, canvas, S(25), barTop, wd, height - 1, S(3), azure, QString(), QString(), false, false);
    const int y = barTop + S(1);
    canvas.drawText(QPointF(S(35), y), QStringLiteral("-"), text);
    canvas.drawText(QPointF(Round(wd - S(10) - canvas.textWidth(QStringLiteral("+"))), y), QStringLiteral("+"), text);
    const QString imm = context.Tra(QStringLiteral("Indice de Masa Muscular"));
    canvas.drawText(QPointF(Round(S(25) + (wd - S(25) - canvas.textWidth(imm)) / 2), y), imm, text);
}

} // namespace

void PintarGraficoEstado(ChartContext& context, Canvas& canvas, const EstadoOpciones& opciones)
{
    const PatientPageState& state = context.State();
    const bool picture57 = context.GraficoEnInforme().compare(QStringLiteral("Picture57"), Qt::CaseInsensitive) == 0;
    const bool alternativo = opciones.modoTarvex;
    const EstadoGeometria g = CalcularGeometriaEstado(canvas.size().width(), canvas.size().height(),
                                                      context.TopMargin(), alternativo, picture57);
    // This age, taken at the selected record date, serves the cut-offs. The class and the state
    // text use EdadEnRegistro, which reads the date inside the record.
    const int age = CalculaEdad(state.Ficha_FechaEnQueNacio, state.FechaRegistroSel);
    int bajo = 0, saludable = 0, alto = 0;
    Bio().CortesGrasa(context.Settings().usarGrasaDir, state.Ficha_EsMasculino, age, bajo, saludable, alto);
    // Without a birth date the function ends before anything is painted, so the canvas stays as it
    // was.
    if (state.Ficha_FechaEnQueNacio == 0)
        return;
    const EstadoCortes c = CalcularCortesEstado(g, bajo, saludable, alto);

    CanvasStateSaver saver(canvas);
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    SetPointSize(canvas, S(10));
    const bool compacto = context.ModoCompacto();
    // Compact mode selects the physique grid just in combination with the alternative layout;
    // otherwise the standard chart is painted.
    if (alternativo && compacto)
        PintarRejillaComplexion(context, canvas, g, c);
    else if (alternativo)
        PintarRejillaSimple(context, canvas, g, c);
    else
        PintarEstandar(context, canvas, g, c, picture57);

    // The patient's state and the marker.
    const double im = IndiceMuscularEstado(state.RegBioimpedancia);
    const double fat = GrasaEstado(state.RegBioimpedancia);
    // The grid is already painted at this point, so a record lacking either reading still shows
    // it, without text or marker.
    if (!(im > 0 && fat > 0))
        return;
    SetPointSize(canvas, S(12));
    const double h12 = canvas.textHeight();
    SetPointSize(canvas, S(8));
    // Sets the small text so that its foot comes near 80 % of a size 12 line: heights of 20 and 13
    // give 16 - 12.87, about 3. Size 12 is selected just for measuring, and size 8 has to be the
    // current one when the state is measured and drawn.
    const double d = 0.8 * h12 - 0.99 * canvas.textHeight();
    const QString estado =
        context.Tra(QStringLiteral("Estado")) + QStringLiteral(": ") +
        context.Tra(Bio().EstadoFisiologico(state.Ficha_EsMasculino, EdadEnRegistro(state), im, fat, false, false,
                                                context.Settings().usarGrasaDir));
    canvas.drawText(QPointF(Round(g.Wd - canvas.textWidth(estado)), Round(d)), estado, context.ColorTitulo());
    if (compacto)
        return;
    // The marker has to use the same alto that went into the cut-offs, since it fixes the top of
    // the scale.
    const QPointF centre = CentroMarcadorEstado(g, alto, im, fat);
    // All shapes go into one call: filled one by one, the inner circle would be painted over
    // instead of left open.
    canvas.fillPolygons(MarcadorEstado(context, g, centre, d), QBrush(DarkBlue(64)), Qt::OddEvenFill);
}

void PintarGraficoEstadoOS(ChartContext&, Canvas&) {}
