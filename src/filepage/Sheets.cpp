/*
 * Draws and measures the bodies of the file page's sheets. RenderSheet picks a body by the
 * element's name and hands it the pass: 2 lets the loaders refetch their rows, 1 measures, 0
 * draws. The bodies share one TextCursor, whose Y and column widths carry the layout, so widths
 * must be set before the cells and NuevaLinea called after each row. Data comes from the SheetEnv
 * callbacks and from the record strings of PatientPageState. What advances Y has to run alike in
 * passes 0 and 1, or the measured height would not fit the drawing.
 */
#include "filepage/Sheets.h"

#include "core/ClinicalFormulas.h"
#include "core/ColourGeometry.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/SharedLists.h"
#include "filepage/ElementRenderer.h"
#include "filepage/PageModel.h"
#include "patients/DietConditionCodes.h"
#include "platform/canvas/Canvas.h"
#include "shell/PatientPageState.h"

#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// The photo's width as the page is designed.
constexpr int AnchoFotoDiseno = 185;

// Without a translator in the cursor the source text is shown as it stands.
QString tr(const TextCursor& c, const QString& s)
{
    return c.tra ? c.tra(s) : s;
}

void vacio(TextCursor& c, const SheetEnv& env)
{
    c.EscribeVacio(env.anchoBotonEditar, env.anchoBotonMas);
}

// After the third of more than four rows: "... y N mas." and no more rows.
bool corteDeFilas(TextCursor& c, int shown, int total, const QString& prefix = QString())
{
    // The caller asks before writing each row. With 4 rows nothing is cut; with 5, three rows are
    // written and the fourth question ends the table with a note for the other 2.
    if (total <= 4 || shown < 3)
        return false;
    // Translated while it still holds %s, so that the lookup key does not depend on the count.
    QString note = tr(c, QStringLiteral("... y %s mas."));
    note.replace(QStringLiteral("%s"), QString::number(total - 3));
    c.EscribeCampo(QString(), prefix + note);
    c.NuevaLinea(1);
    return true;
}

// "rest" of a row: the right limit minus the other columns minus `less`.
int resto(const TextCursor& c, std::initializer_list<int> others, int less)
{
    // With Right at 300, columns of 80, 60 and 60 and a `less` of 16, the result is 84. A column
    // index beyond the vector counts as 0 wide.
    int w = c.Right;
    for (const int n : others)
        w -= n < int(c.columnas.size()) ? c.columnas[size_t(n)] : 0;
    return w - less;
}

void datosPersonales(TextCursor& c, const SheetEnv& env)
{
    const PatientPageState& s = *env.state;
    const QString& f = s.RegFichaPaciente;
    // Translates the caption alone. A value that is a fixed word, such as the sex, has to be
    // translated by the caller; patient data goes through as typed.
    const auto campo = [&c](const QString& caption, const QString& value) { c.EscribeCampo(tr(c, caption), value); };
    // A company has no sex, height, birth date, age or pathology, so these rows are left out for
    // it; the contact rows below serve both kinds.
    if (!GetRegBool(f, QStringLiteral("EsEmpresa"), false)) {
        campo(QStringLiteral("Sexo"), tr(c, s.Ficha_EsMasculino ? QStringLiteral("Masculino") : QStringLiteral("Femenino")));
        const double altura = GetRegImporte(f, QStringLiteral("Altura"));
        if (altura > 0)
            campo(QStringLiteral("Altura"), HeightText(QStringLiteral("0"), u' ' + tr(c, QStringLiteral("cm")), altura));
        // A date of 0 means that none is recorded; both the date and the age computed from it are
        // then omitted.
        if (s.Ficha_FechaEnQueNacio > 0) {
            campo(QStringLiteral("Fecha de Nacimiento"), FormatDateTime(QStringLiteral("ddddd"), s.Ficha_FechaEnQueNacio));
            campo(QStringLiteral("Edad"), FormatFloat(QStringLiteral("0"), CalculaEdad(s.Ficha_FechaEnQueNacio, env.hoy))
                                              + u' ' + tr(c, QStringLiteral("Años")));
        }
        campo(QStringLiteral("Patología"), GetRegStr(f, QStringLiteral("SS")));
    }
    campo(QStringLiteral("Teléfono"), GetRegStr(f, QStringLiteral("Telefono")));
    campo(QStringLiteral("DNI/NIF"), GetRegStr(f, QStringLiteral("NIF")));
    campo(QStringLiteral("Email"), GetRegStr(f, QStringLiteral("Email")));
    // The row needs both several practices and a way to name them; otherwise it is dropped without
    // a mark.
    if (env.variasConsultas && env.nombreConsulta)
        campo(QStringLiteral("Consulta"), env.nombreConsulta(GetRegInt(f, QStringLiteral("Consulta"), 0)));
    static const QString estados[] = {QStringLiteral("Activo"), QStringLiteral("En Espera"), QStringLiteral("Inactivo"),
                                      QStringLiteral("Alerta")};
    // Indexes the table above, so the order of its words is part of the stored data's meaning. A
    // number outside 0 to 3 is shown as digits: 7 prints "7".
    const int estado = GetRegInt(f, QStringLiteral("Estado"), 0);
    // The state's caption stays "Estado": the renderer draws its square.
    c.EscribeCampo(QStringLiteral("Estado"), estado >= 0 && estado < 4 ? tr(c, estados[estado]) : QString::number(estado));
    QString direccion = GetRegStr(f, QStringLiteral("Direccion"));
    // Puts a multi-line address on one line. The record may hold the break as the literal text
    // <13><10> or as real control characters.
    direccion.replace(QStringLiteral("<13><10>"), QStringLiteral("; "));
    // The pair must go before the single characters below, or one line break would turn into two
    // separators.
    direccion.replace(QStringLiteral("\r\n"), QStringLiteral("; "));
    direccion.replace(u'\n', QStringLiteral("; "));
    direccion.replace(u'\r', QStringLiteral("; "));
    campo(QStringLiteral("Dirección"), direccion);
    c.NuevaLinea(1);
}

// In pass 2 the loader is called with reload true and its result is dropped; passes 1 and 0 ask
// again with reload false and lay out the same rows.
void caja(TextCursor& c, int pass, const SheetEnv& env)
{
    if (!env.caja)
        return;
    const CashEntries& cash = env.caja(pass == 2);
    if (pass == 2)
        return;
    if (!cash.rows.empty()) {
        // The sample text stands for the widest date, with two spaces as the gap to the next
        // column.
        c.AnchoColumna(1, QStringLiteral("88/88/8888  "));
        // The amounts as wide as the widest of theirs (and their titles), so
        // that the concept keeps the rest.
        QString debe = tr(c, QStringLiteral("Debe")), paga = tr(c, QStringLiteral("Paga"));
        // Gives back the wider text rather than its width, because AnchoColumna takes a text. On a
        // tie the first one stays.
        const auto wider = [&c](const QString& a, const QString& b) {
            return c.canvas.textWidth(b) > c.canvas.textWidth(a) ? b : a;
        };
        // Goes through all the rows, including those the cut below leaves out, so the column
        // widths do not depend on how many are shown.
        for (const CashRow& r : cash.rows) {
            debe = wider(debe, CurrencyText(FromCurrency(r.Debe)));
            paga = wider(paga, CurrencyText(FromCurrency(r.Paga)));
        }
        // The balance is written in column 4 as well, so it must take part in that column's width.
        paga = wider(paga, CurrencyText(FromCurrency(cash.saldo)));
        c.AnchoColumna(3, QStringLiteral("  ") + debe);
        c.AnchoColumna(4, QStringLiteral("  ") + paga);
        // The concept takes what the other three columns leave, hence it is computed after them.
        c.columnas[2] = resto(c, {1, 3, 4}, 16);
        c.EscribeCelda(1, tr(c, QStringLiteral("Fecha")), QStringLiteral("T"));
        c.EscribeCelda(2, tr(c, QStringLiteral("Concepto")), QStringLiteral("T"));
        c.EscribeCelda(3, tr(c, QStringLiteral("Debe")), QStringLiteral("TD"));
        c.EscribeCelda(4, tr(c, QStringLiteral("Paga")), QStringLiteral("TD"));
        c.NuevaLinea(1);
        const int total = int(cash.rows.size());
        int shown = 0;
        for (const CashRow& r : cash.rows) {
            // Leaves the loop but not the function: the balance row is still written under a
            // shortened table.
            if (corteDeFilas(c, shown, total))
                break;
            c.EscribeCelda(1, FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.Fecha));
            c.EscribeCelda(2, r.Concepto);
            c.EscribeCelda(3, CurrencyText(FromCurrency(r.Debe)), QStringLiteral("D"));
            c.EscribeCelda(4, CurrencyText(FromCurrency(r.Paga)), QStringLiteral("D"));
            c.NuevaLinea(1);
            ++shown;
        }
        c.EscribeCelda(2, tr(c, QStringLiteral("Saldo")), QStringLiteral("T"));
        // A title cell starting with "-" is red: a negative balance.
        c.EscribeCelda(4, CurrencyText(FromCurrency(cash.saldo)), QStringLiteral("TD"));
    } else {
        vacio(c, env);
    }
    // Closes the balance row or the empty mark, whichever branch wrote last.
    c.NuevaLinea(1);
}

void citas(TextCursor& c, int pass, const SheetEnv& env)
{
    if (!env.citas)
        return;
    const std::vector<AppointmentRow>& rows = env.citas(pass == 2);
    if (pass == 2)
        return;
    // No header is written for an empty list; the empty mark is the whole body.
    if (rows.empty()) {
        vacio(c, env);
        return;
    }
    // The date with its time and the room a cell keeps beside its text.
    c.AnchoColumna(1, QStringLiteral("88/88/8888 HH:MM  "));
    // This width is provisional: the next line replaces it with all that column 1 leaves.
    c.AnchoColumna(2, QStringLiteral("88/88/8888"));
    c.columnas[2] = resto(c, {1}, 16);
    c.EscribeCelda(1, tr(c, QStringLiteral("Fecha")), QStringLiteral("T"));
    c.EscribeCelda(2, tr(c, QStringLiteral("Texto")), QStringLiteral("T"));
    c.NuevaLinea(1);
    const int total = int(rows.size());
    int shown = 0;
    for (const AppointmentRow& r : rows) {
        if (corteDeFilas(c, shown, total))
            break;
        c.EscribeCelda(1, FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), r.Fecha));
        c.EscribeCelda(2, r.TextoMixto);
        // The strike goes straight to the canvas, so it is limited to the drawing pass. It must
        // come before NuevaLinea, while Y and LineasDeLaFila still describe this row.
        if (r.Terminada && pass == 0) {
            // Struck through, every line of its text.
            const QPen pen(QColor(0x7F, 0x7F, 0x7F, 128));
            const int w1 = c.columnas[1];
            const int w2 = c.columnas[2];
            const int line = int(std::lround(c.canvas.textHeight()));
            // The text cell may wrap, and each of its lines gets its own stroke; the date is
            // struck on the first line alone.
            for (int k = 0; k < c.LineasDeLaFila(); ++k) {
                // With a text height of 20 the strokes fall 11 pixels below the top of each line,
                // at Y + 11, Y + 31 and so on. The added 0.5 in the calls puts them on pixel
                // centres.
                const int y = c.Y + k * line + int(std::lround(0.56 * c.canvas.textHeight()));
                if (k == 0)
                    c.canvas.drawLine(QPointF(0, y + 0.5), QPointF(w1 - 2, y + 0.5), pen);
                c.canvas.drawLine(QPointF(w1, y + 0.5), QPointF(w1 + w2, y + 0.5), pen);
            }
        }
        c.NuevaLinea(1);
        ++shown;
    }
}

// Follows the same pass scheme as the appointments: reload and leave in pass 2, otherwise lay out
// the rows already held, cut after the third of more than four.
void adjuntos(TextCursor& c, int pass, const SheetEnv& env)
{
    if (!env.adjuntos)
        return;
    const std::vector<AttachmentRow>& rows = env.adjuntos(pass == 2);
    if (pass == 2)
        return;
    if (rows.empty()) {
        vacio(c, env);
        return;
    }
    c.AnchoColumna(1, QStringLiteral("88/88/8888 HH:MM    "));
    // Provisional as well; the file's text receives the remaining width on the next line.
    c.AnchoColumna(2, QStringLiteral("8"));
    c.columnas[2] = resto(c, {1}, 12);
    c.EscribeCelda(1, tr(c, QStringLiteral("Fecha")), QStringLiteral("T"));
    c.EscribeCelda(2, tr(c, QStringLiteral("Fichero")), QStringLiteral("T"));
    c.NuevaLinea(1);
    const int total = int(rows.size());
    int shown = 0;
    for (const AttachmentRow& r : rows) {
        if (corteDeFilas(c, shown, total))
            break;
        c.EscribeCelda(1, FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), r.Fecha));
        c.EscribeCelda(2, r.Texto);
        c.NuevaLinea(1);
        ++shown;
    }
}

// Rows are expected with those of one group together: a heading is written whenever Padre differs
// from the previous row's, so a group split in two would get its heading twice.
void encuesta(TextCursor& c, int pass, const SheetEnv& env, bool fitness)
{
    if (!env.encuesta)
        return;
    const std::vector<SurveyRow>& rows = env.encuesta(fitness, pass == 2);
    if (pass == 2)
        return;
    if (rows.empty()) {
        vacio(c, env);
        return;
    }
    c.AnchoColumna(1, QStringLiteral("MMMMMMMMMMMMMMMMM"));
    c.AnchoColumna(2, QStringLiteral("8"));
    c.columnas[2] = resto(c, {1}, 12);
    const int total = int(rows.size());
    int shown = 0;
    QString padre;
    // Makes the first row open a group even when its Padre is empty and so equal to the initial
    // `padre`.
    bool first = true;
    for (const SurveyRow& r : rows) {
        // Asked before the heading, so that no heading is left standing over rows that are not
        // shown. Headings do not count as rows. The prefix indents the note like the names.
        if (corteDeFilas(c, shown, total, QStringLiteral("   ")))
            break;
        if (first || r.Padre != padre) {
            first = false;
            padre = r.Padre;
            // The fitness survey keeps 5 pixels on the left and 10 on the right of its headings;
            // the other one uses the full width.
            const int x = fitness ? 5 : 0;
            const int limit = fitness ? c.Right - 10 : c.Right;
            // A group heading wider than the sheet wraps onto the lines below.
            for (const QString& line : c.wrapToWidth(r.Padre, limit - x)) {
                const QString name = c.cutToWidth(line, limit - x);
                if (pass == 0)
                    c.canvas.drawText(QPointF(x, c.Y), name, Qt::black);
                // Runs in both passes, unlike the drawing above, so that the measured height
                // includes each heading line.
                c.NuevaLinea(1);
            }
        }
        c.EscribeCelda(1, QStringLiteral("   ") + r.Nombre);
        c.EscribeCelda(2, r.Valor);
        c.NuevaLinea(1);
        ++shown;
    }
}

// The text is asked for in pass 2 too, just to make the loader refresh it. Notes holding nothing
// but blanks count as empty.
void notas(TextCursor& c, int pass, const SheetEnv& env, bool privadas)
{
    if (!env.notas)
        return;
    const QString text = env.notas(privadas, pass == 2);
    if (pass == 2)
        return;
    if (text.trimmed().isEmpty())
        vacio(c, env);
    else
        c.EscribeParrafo(text);
}

// The ids are separated by either ~ or |, and empty pieces are ignored: "12~15|" gives 12 and 15.
// If 15 has no known name, the paragraph ends in ", <15>.".
void medicamentos(TextCursor& c, const SheetEnv& env)
{
    QString list = GetRegStr(env.state->RegFichaPaciente, QStringLiteral("Medicamentos"));
    list.replace(u'~', u'|');
    const QStringList ids = list.split(u'|', Qt::SkipEmptyParts);
    if (ids.isEmpty()) {
        vacio(c, env);
        return;
    }
    QStringList names;
    for (const QString& id : ids) {
        const QString name = env.nombreMedicamento ? env.nombreMedicamento(id) : QString();
        names << (name.isEmpty() ? u'<' + id + u'>' : name);
    }
    c.EscribeParrafo(names.join(QStringLiteral(", ")) + u'.');
}

// Writes nothing on the sheet: it builds the text and hands it to condicionesDietaStr. The cursor
// serves only for its translator. When the element is not available the callback is not called, so
// a text handed over earlier is not replaced.
void condicionesDieta(PageElement& e, TextCursor& c, const SheetEnv& env)
{
    if (!e.available)
        return;
    const QString& f = env.state->RegFichaPaciente;
    const QString exclusiones = GetRegStr(f, QStringLiteral("Exclusiones"));
    const QString condiciones = GetRegStr(f, QStringLiteral("Condiciones"));
    QString text;
    // Without conditions the text stays empty and is still handed over, which replaces the one of
    // the previous patient.
    if (TieneCondicionesDieta(exclusiones, condiciones)) {
        // The bank has to be open before the text is built, since that step looks up row names
        // through nombreDeFila.
        if (env.abrirBancoCondiciones)
            env.abrirBancoCondiciones();
        text = TextoDeCondicionesDieta(exclusiones, condiciones, env.nombreDeFila, c.tra);
    }
    if (env.condicionesDietaStr)
        env.condicionesDietaStr(text);
}

// --- Plan sheets

double valorDelPlan(const QString& reg, const QString& item)
{
    // The plan keeps its numbers as text. The default of 0 is what nc later turns into "N.C.".
    return StrToFloatAny(GetRegStr(reg, item), 0);
}

void fila(TextCursor& c, const QString& caption, const QString& value)
{
    c.EscribeLinea(caption, value);
    // Plan rows are spaced a tenth wider than the rows of the tables.
    c.NuevaLinea(1.1);
}

// Only an exact 0 counts as not recorded; negative values, such as a weight loss, go through the
// format.
QString nc(TextCursor& c, double value, const std::function<QString(double)>& format)
{
    return value == 0 ? tr(c, QStringLiteral("N.C.")) : format(value);
}

void mediaSeparacion(TextCursor& c)
{
    // Moves Y directly, without ending a row, so it belongs after a NuevaLinea. It runs in both
    // passes and therefore counts in the height.
    c.Y += int(std::lround(0.5 * c.canvas.textHeight()));
}

void pequenaSeparacion(TextCursor& c)
{
    c.Y += int(std::lround(0.2 * c.canvas.textHeight()));
}

void grupo(TextCursor& c, const QString& word)
{
    c.EscribeLinea(tr(c, word) + u':', QString(), QStringLiteral("T"));
}

// The arguments are item names within the record `r`, not values, so the same four rows serve the
// current state and the objective. actTexto and espTexto name items whose content is itself the
// caption of the row.
void consumos(TextCursor& c, const QString& r, const QString& basal, const QString& actTexto, const QString& act,
              const QString& espTexto, const QString& esp, const QString& total)
{
    const auto kcal = [&c, &r](const QString& item) {
        return nc(c, valorDelPlan(r, item), [](double v) { return FormatFloat(QStringLiteral("#,##0 kcal"), v); });
    };
    fila(c, tr(c, QStringLiteral("Metabolismo Basal")), kcal(basal));
    fila(c, tr(c, GetRegStr(r, actTexto)), kcal(act));
    fila(c, tr(c, GetRegStr(r, espTexto)), kcal(esp));
    fila(c, tr(c, QStringLiteral("Total")), kcal(total));
}

// `fat` and `act` are item names, as in consumos.
void composicion(TextCursor& c, const QString& r, const QString& fat, const QString& act)
{
    const auto pct = [&c](double v) {
        return nc(c, v, [](double x) { return FormatFloat(QStringLiteral("0.0 %"), x); });
    };
    const double grasa = valorDelPlan(r, fat);
    fila(c, tr(c, QStringLiteral("Masa Grasa")), pct(grasa));
    // Derived, not stored: 25 % fat gives 75 %. With no fat recorded the result is 100, which the
    // next line shows as "N.C." instead of claiming a body without fat.
    const double libre = 100 - grasa;
    fila(c, tr(c, QStringLiteral("Masa Libre de Grasa")), libre == 100 ? tr(c, QStringLiteral("N.C.")) : pct(libre));
    fila(c, tr(c, QStringLiteral("Agua Corporal Total")), pct(valorDelPlan(r, act)));
}

QString kg(TextCursor& c, double v, const QString& format = QStringLiteral("0.0"))
{
    // Capturing `format` by reference holds because nc calls the function before it returns.
    return nc(c, v, [&format](double x) { return WeightText(format, QStringLiteral(" kg"), false, x); });
}

void estadoActual(TextCursor& c, const SheetEnv& env)
{
    const QString& r = env.state->RegPlanDeObjetivos;
    const double fecha = valorDelPlan(r, QStringLiteral("Fecha"));
    // The zero test is written out here because the date is a number too, and formatting 0 would
    // print a date nobody entered.
    fila(c, tr(c, QStringLiteral("Fecha")), fecha == 0 ? tr(c, QStringLiteral("N.C.")) : FormatDateTime(QStringLiteral("ddddd"), fecha));
    fila(c, tr(c, QStringLiteral("Altura")), nc(c, valorDelPlan(r, QStringLiteral("Altura")), [](double v) {
             return HeightText(QStringLiteral("0.#"), QStringLiteral(" cm"), v);
         }));
    fila(c, tr(c, QStringLiteral("Peso Actual")), kg(c, valorDelPlan(r, QStringLiteral("PesoInicial"))));
    mediaSeparacion(c);
    grupo(c, QStringLiteral("Composición Corporal"));
    pequenaSeparacion(c);
    composicion(c, r, QStringLiteral("PorFat"), QStringLiteral("PorACT"));
    mediaSeparacion(c);
    fila(c, tr(c, QStringLiteral("Estado por IMC")), tr(c, GetRegStr(r, QStringLiteral("EstadoXBMI"))));
    fila(c, tr(c, QStringLiteral("Estado por %MG")), tr(c, GetRegStr(r, QStringLiteral("EstadoXFatRatio"))));
    mediaSeparacion(c);
    grupo(c, QStringLiteral("Consumos"));
    pequenaSeparacion(c);
    consumos(c, r, QStringLiteral("KcBasal"), QStringLiteral("ActividadFisicaTexto"), QStringLiteral("KcActividad"),
             QStringLiteral("SitEspTexto"), QStringLiteral("KcEspecial"), QStringLiteral("KcMantenimiento"));
}

double diferenciaDePeso(const QString& r)
{
    const double inicial = valorDelPlan(r, QStringLiteral("PesoInicial"));
    // Without an initial weight the difference is 0; otherwise the whole desired weight would
    // appear as a gain. From 80 to 72 kg the result is -8.
    return inicial == 0 ? 0 : valorDelPlan(r, QStringLiteral("PesoDeseado")) - inicial;
}

void objetivo(TextCursor& c, const SheetEnv& env)
{
    const QString& r = env.state->RegPlanDeObjetivos;
    fila(c, tr(c, QStringLiteral("Diferencia de Peso")), kg(c, diferenciaDePeso(r)));
    // Difference in percentage points, turned into kilos of the initial weight: going from 30 % to
    // 25 % at 80 kg gives 80 / 100 * -5 = -4 kg. The row is omitted when nothing changes.
    const double f = valorDelPlan(r, QStringLiteral("PorFatObj")) - valorDelPlan(r, QStringLiteral("PorFat"));
    if (f != 0)
        fila(c, tr(c, QStringLiteral("Diferencia de Masa Grasa")),
             kg(c, valorDelPlan(r, QStringLiteral("PesoInicial")) / 100 * f));
    fila(c, tr(c, QStringLiteral("Peso Objetivo")), kg(c, valorDelPlan(r, QStringLiteral("PesoDeseado"))));
    mediaSeparacion(c);
    grupo(c, QStringLiteral("Composición Corporal"));
    pequenaSeparacion(c);
    composicion(c, r, QStringLiteral("PorFatObj"), QStringLiteral("PorACTObj"));
    mediaSeparacion(c);
    fila(c, tr(c, QStringLiteral("Estado por IMC")), tr(c, GetRegStr(r, QStringLiteral("EstadoXBMIObj"))));
    fila(c, tr(c, QStringLiteral("Estado por %MG")), tr(c, GetRegStr(r, QStringLiteral("EstadoXFatRatioObj"))));
    mediaSeparacion(c);
    grupo(c, QStringLiteral("Consumos"));
    pequenaSeparacion(c);
    consumos(c, r, QStringLiteral("KcBasalObj"), QStringLiteral("ActividadFisicaObjTexto"),
             QStringLiteral("KcActividadObj"), QStringLiteral("SitEspObjTexto"), QStringLiteral("KcEspecialObj"),
             QStringLiteral("KcDieta"));
}

void plan(TextCursor& c, const SheetEnv& env)
{
    const QString& r = env.state->RegPlanDeObjetivos;
    // The sign chooses the wording. From -1 to 1 kg, both included, the plan counts as maintenance
    // and the sheet ends after that one row; 1.5 is a gain and -1.5 a loss.
    const double d = diferenciaDePeso(r);
    // Gain and loss read the same item; the direction is told by the caption alone.
    const auto gramos = [&c, &r] {
        return nc(c, valorDelPlan(r, QStringLiteral("GramosPorSemana")),
                  [](double v) { return GramsWeightText(QStringLiteral("0"), QStringLiteral(" g."), false, v); });
    };
    if (d > 1) {
        fila(c, tr(c, QStringLiteral("Ganancia por Semana")), gramos());
    } else if (d < -1) {
        fila(c, tr(c, QStringLiteral("Pérdida por Semana")), gramos());
    } else {
        fila(c, tr(c, QStringLiteral("Mantenimiento de Peso")), QString());
        return;
    }
    fila(c, tr(c, QStringLiteral("Número de Semanas")),
         nc(c, valorDelPlan(r, QStringLiteral("SemanasPlan")), [](double v) { return FormatFloat(QStringLiteral("0"), v); }));
    mediaSeparacion(c);
    grupo(c, QStringLiteral("Evolución Estimada"));
    pequenaSeparacion(c);
    // One estimated weight per week, separated by ~. Empty pieces are dropped before numbering, so
    // they use up no week.
    const QStringList pesos = GetRegStr(r, QStringLiteral("EvolucionPlan")).split(u'~', Qt::SkipEmptyParts);
    int n = 0;
    for (const QString& p : pesos)
        fila(c, tr(c, QStringLiteral("Final Semana")) + u' ' + QString::number(++n), kg(c, StrToFloatAny(p, 0), QStringLiteral("0.00")));
}

// These rows come through a pointer and not a loader, so there is nothing to reload. A null
// pointer and an empty list give the same empty mark.
void ejercicios(TextCursor& c, int pass, const SheetEnv& env)
{
    if (!env.ejercicios || env.ejercicios->empty()) {
        vacio(c, env);
        return;
    }
    c.AnchoColumna(2, QStringLiteral("8888  "));
    c.AnchoColumna(3, QStringLiteral("8888888  "));
    c.AnchoColumna(4, QStringLiteral("8.88888  "));
    // Provisional; the exercise's name gets what the three fixed columns leave, less 16.
    c.AnchoColumna(1, QStringLiteral("8"));
    c.columnas[1] = c.Right - c.columnas[2] - c.columnas[3] - c.columnas[4] - 16;
    if (pass == 0) {
        c.EscribeCelda(1, tr(c, QStringLiteral("Ejercicio")), QStringLiteral("T"));
        c.EscribeCelda(2, tr(c, QStringLiteral("Min.")), QStringLiteral("TC"));
        c.EscribeCelda(3, tr(c, QStringLiteral("Días")), QStringLiteral("TC"));
        c.EscribeCelda(4, tr(c, QStringLiteral("Kcal/día")), QStringLiteral("TD"));
    }
    // Outside the condition above, so that the header takes its line in the measuring pass as
    // well. The closing row at the end does the same.
    c.NuevaLinea(1);
    // The energy of each row depends on the weight kept in the exercise plan's record, not on the
    // one in the objectives plan.
    const double peso = PesoDelPlan(env.state->RegPlanDeEjercicios);
    // Lists every row: this table does not use corteDeFilas.
    for (const ExercisePlanRow& r : *env.ejercicios) {
        c.EscribeCelda(1, r.EjercicioTraslate);
        c.EscribeCelda(2, QString::number(r.Minutos), QStringLiteral("C"));
        c.EscribeCelda(3, r.Dias, QStringLiteral("C"));
        c.EscribeCelda(4, FormatFloat(QStringLiteral("#,##0"), r.Kcal(peso)), QStringLiteral("D"));
        c.NuevaLinea(1);
    }
    if (pass == 0) {
        c.EscribeCelda(1, tr(c, QStringLiteral("Consumo medio por día de la semana")), QStringLiteral("TD"));
        // The weekly average is read from the record's "Consumo", not added up from the rows
        // above.
        c.EscribeCelda(4, FormatFloat(QStringLiteral("#,##0"),
                                      StrToFloatAny(GetRegStr(env.state->RegPlanDeEjercicios, QStringLiteral("Consumo")), 0)),
                       QStringLiteral("TD"));
    }
    c.NuevaLinea(1);
}

void tipologia(TextCursor& c, int pass, const SheetEnv& env)
{
    if (pass == 1) {
        // A fixed height is reserved whether or not a picture turns up, so the sheet does not
        // change size between patients.
        c.Y = 293;
        return;
    }
    const PatientPageState& s = *env.state;
    const QString code = CodigoTipologia(s.RegAntropometria, s.Ficha_EsMasculino);
    if (code.isEmpty() || !env.tipologia)
        return;
    const QImage picture = env.tipologia(code);
    if (picture.isNull())
        return;
    const QSize size = c.canvas.size();
    const QString caption = tr(c, GetRegStr(s.RegAntropometria, QStringLiteral("Tipologia")));
    const int h = int(std::lround(c.canvas.textHeight()));
    // The caption is centred on the bottom line of the canvas, independently of the cursor's Y.
    c.canvas.drawText(QPointF((size.width() - c.canvas.textWidth(caption)) / 2, size.height() - h), caption, c.colorTexto);
    // The space between title and caption: with a canvas height of 300, a Y of 30 and a line of
    // 20, it starts at 33 and is 247 high, ending at 280 where the caption begins.
    const QRectF area(0, c.Y + 3, size.width(), size.height() - h - (c.Y + 3));
    const QRectF fitted = EncajaImagen(picture.size(), area);
    if (fitted.isEmpty())
        return;
    // Scaled to its final size first, so that the tint is worked out for the pixels actually drawn
    // and the image can be placed by its corner.
    const QImage scaled =
        picture.scaled(fitted.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    c.canvas.drawImage(fitted.topLeft(), TineImagen(scaled, env.colorElemento));
}

// Unlike the other bodies, this one writes to the element: the measuring pass sets its widths
// before anything is drawn.
void foto(PageElement& e, TextCursor& c, int pass, const SheetEnv& env)
{
    const int w = c.canvas.size().width();
    const int h = c.canvas.size().height();
    if (pass == 1) {
        // Compact mode: the photo spans the page; out of it, its own width.
        // The layout keeps a third of the maximum width.
        if (env.compacto && env.anchoAreaScroll > 50) {
            e.width = env.anchoAreaScroll - 50;
            e.maxWidth = 3 * e.width;
        } else if (!env.compacto && e.maxWidth != 3 * AnchoFotoDiseno) {
            e.width = AnchoFotoDiseno;
            e.maxWidth = 3 * AnchoFotoDiseno;
        }
        // The height is taken from the element and not from the picture, so loading a photo does
        // not move the layout.
        c.Y = e.height - 5;
        return;
    }
    if (pass != 0)
        return;
    const QImage picture = env.foto ? env.foto() : QImage();
    if (picture.isNull()) {
        c.canvas.fillRect(QRectF(0, 0, w, h), QBrush(Qt::white));
        if (env.iconoPaciente) {
            // Half the side of the icon's square: a height of 200 gives 120, so the square
            // measures 240 and passes the sheet's edges. Its centre lies 10 pixels above the
            // middle.
            const int f = int(std::lround(0.6 * h));
            env.iconoPaciente(c.canvas, QRect(w / 2 - f, h / 2 - f - 10, 2 * f, 2 * f));
        }
    } else if (env.compacto) {
        // Scales the shorter side to the sheet's height, so that the picture covers the circle:
        // 400 x 300 at a height of 150 becomes 200 x 150, with the excess shared by both sides.
        // The lower bound of 1 avoids a division by zero.
        const double scale = double(h) / std::max(1, std::min(picture.width(), picture.height()));
        const QSizeF sz(picture.width() * scale, picture.height() * scale);
        c.canvas.drawImage(QRectF(QPointF((w - sz.width()) / 2, (h - sz.height()) / 2), sz), picture);
    } else {
        // Out of compact mode the whole picture is kept visible, fitted below the title with a
        // margin of 5 at the sides and the bottom.
        c.canvas.drawImage(EncajaImagen(picture.size(), QRectF(5, c.Y + 3, w - 10, h - 5 - (c.Y + 3))), picture);
    }
    if (!env.compacto)
        return;
    // Cut to a circle with a soft edge.
    const QPointF centre(w / 2.0, h / 2.0);
    // The circle's diameter is the height of the sheet; the width only places its centre.
    const double radius = h / 2.0;
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, w, h));
    outside.addEllipse(centre, radius, radius);
    // With this rule the ellipse inside the rectangle becomes a hole, so the fill covers the
    // corners and leaves the photo untouched.
    outside.setFillRule(Qt::OddEvenFill);
    c.canvas.setAntialiasing(true);
    c.canvas.fillPath(outside, QBrush(Qt::white));
    // Eleven rings from just outside the edge inwards. The integer division makes them share radii
    // in pairs: i of 0 and 1 give radius + 1, 2 and 3 give radius, and 10 gives radius - 4.
    for (int i = 0; i <= 10; ++i) {
        const double r = radius - (i / 2) + 1;
        QColor colour = env.colorPagina;
        // Fades from opaque to nearly clear: 256 is clamped to 255 at i = 0, as a colour's alpha
        // goes no higher, and i = 10 gives 26.
        colour.setAlpha(std::clamp(256 - 23 * i, 0, 255));
        c.canvas.strokeEllipse(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), QPen(colour));
    }
}

// Each name here has its branch in RenderSheet. A new sheet needs both, or it would be accepted by
// IsSheetElement and then left blank.
const QStringList& SheetNames()
{
    static const QStringList names = {
        QStringLiteral("PtFotoPaciente"),    QStringLiteral("PtDatosPersonales"), QStringLiteral("PtCaja"),
        QStringLiteral("PtCitas"),           QStringLiteral("PtAdjuntos"),        QStringLiteral("PtNotasPublicas"),
        QStringLiteral("PtNotasPrivadas"),   QStringLiteral("PtEncuestaHabitos"), QStringLiteral("PtEncuestaFitness"),
        QStringLiteral("PtCondicionesDieta"), QStringLiteral("PtMedicamentos"),   QStringLiteral("PtEstadoActual"),
        QStringLiteral("PtObjetivo"),        QStringLiteral("PtPlan"),            QStringLiteral("PtEjercicios"),
        QStringLiteral("PtTipologia"),
    };
    return names;
}

} // namespace

bool IsSheetElement(const PageElement& e)
{
    return SheetNames().contains(e.name);
}

// Uses the same limits as corteDeFilas: 4 rows give 4 and 5 give 3. The two must change together.
int FilasMostradas(int rows)
{
    return rows > 4 ? 3 : rows;
}

void RenderSheet(PageElement& e, TextCursor& c, int pass, const SheetEnv& env)
{
    if (!env.state)
        return;
    const QString& n = e.name;
    // Handled before the compact test below, because the photo has a compact form of its own and
    // is still drawn there.
    if (n == QStringLiteral("PtFotoPaciente")) {
        foto(e, c, pass, env);
        return;
    }
    if (n == QStringLiteral("PtTipologia")) {
        tipologia(c, pass, env);
        return;
    }
    // The loaders run in the load pass, and whenever their rows were never
    // loaded (the sheets ask with reload false then). In compact mode the
    // management sheets end after their title.
    static const QStringList planSheets = {QStringLiteral("PtEstadoActual"), QStringLiteral("PtObjetivo"),
                                     QStringLiteral("PtPlan"), QStringLiteral("PtEjercicios")};
    // The plan sheets keep their bodies in compact mode.
    const bool compacto = env.compacto && !planSheets.contains(n);
    // The load pass goes on even in compact mode, so the rows are refreshed although they are not
    // drawn.
    if (compacto && pass != 2)
        return;
    // The sheets with loaders come first and receive all three passes; each of them returns by
    // itself in pass 2.
    if (n == QStringLiteral("PtCaja"))
        caja(c, pass, env);
    else if (n == QStringLiteral("PtCitas"))
        citas(c, pass, env);
    else if (n == QStringLiteral("PtAdjuntos"))
        adjuntos(c, pass, env);
    else if (n == QStringLiteral("PtEncuestaHabitos") || n == QStringLiteral("PtEncuestaFitness"))
        encuesta(c, pass, env, n == QStringLiteral("PtEncuestaFitness"));
    else if (n == QStringLiteral("PtNotasPublicas") || n == QStringLiteral("PtNotasPrivadas"))
        notas(c, pass, env, n == QStringLiteral("PtNotasPrivadas"));
    // The bodies below have no reload step of their own, so they are reached only for measuring
    // and drawing.
    if (pass == 2 || compacto)
        return;
    if (n == QStringLiteral("PtDatosPersonales"))
        datosPersonales(c, env);
    else if (n == QStringLiteral("PtMedicamentos"))
        medicamentos(c, env);
    else if (n == QStringLiteral("PtCondicionesDieta"))
        condicionesDieta(e, c, env);
    else if (n == QStringLiteral("PtEstadoActual"))
        estadoActual(c, env);
    else if (n == QStringLiteral("PtObjetivo"))
        objetivo(c, env);
    else if (n == QStringLiteral("PtPlan"))
        plan(c, env);
    else if (n == QStringLiteral("PtEjercicios"))
        ejercicios(c, pass, env);
}

// A code stored in the record wins over the computed one. Otherwise the first letter comes from
// the sex and the second from where both ratios lie against their limits.
QString CodigoTipologia(const QString& reg, bool esMasculino)
{
    QString code = GetRegStr(reg, QStringLiteral("TipologiaImagen"));
    if (!code.isEmpty())
        return code;
    const double cc = StrToFloatAny(GetRegStr(reg, QStringLiteral("IndCC")), 0);
    const double cm = StrToFloatAny(GetRegStr(reg, QStringLiteral("IndCM")), 0);
    // A missing ratio reads as 0, and without both ratios no code is given; the typology sheet
    // then draws no picture.
    if (cc <= 0 || cm <= 0)
        return {};
    const double limCC = esMasculino ? 1.0 : 0.9;
    const double limCM = esMasculino ? 1.6 : 1.4;
    // Stays "M" unless both ratios fall on the same side. For a man, 1.05 and 1.7 give "HAI",
    // while 1.05 and 1.5 give "HMI"; a ratio exactly on its limit also leads to "M".
    QString kind = QStringLiteral("M");
    if (cc > limCC && cm > limCM)
        kind = QStringLiteral("A");
    else if (cc < limCC && cm < limCM)
        kind = QStringLiteral("G");
    return (esMasculino ? QStringLiteral("H") : QStringLiteral("D")) + kind + u'I';
}

QImage TineImagen(const QImage& image, const QColor& colour)
{
    // The conversion makes each pixel one QRgb, which the cast below relies on. Writing through
    // scanLine detaches the data, so the caller's image is not changed.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 256, so the result stays within 0 to 255: white gives 255 and
            // takes the colour in full, black gives 0 and remains black.
            const int alpha = (61 * qRed(p) + 174 * qGreen(p) + 21 * qBlue(p)) / 256;
            // Adding 127 rounds to the nearest value instead of down. A grey of 128 under a
            // component of 117 gives 31359 / 255, that is 122.
            const auto mix = [alpha](int over, int under) { return (over * alpha + under * (255 - alpha) + 127) / 255; };
            // The pixel's own alpha is kept, so transparent parts of the picture stay transparent.
            line[x] = qRgba(mix(colour.red(), qRed(p)), mix(colour.green(), qGreen(p)), mix(colour.blue(), qBlue(p)),
                            qAlpha(p));
        }
    }
    return out;
}

QRectF EncajaImagen(const QSize& picture, const QRectF& area)
{
    // An empty rectangle tells the caller that nothing can be drawn; it also keeps the divisions
    // below away from zero.
    if (picture.isEmpty() || area.width() <= 0 || area.height() <= 0)
        return {};
    // The tighter of the two ratios decides, so neither side overflows: 400 x 200 in an area of
    // 100 x 100 is scaled by 0.25 to 100 x 50 and placed 25 below the top. Small pictures are
    // enlarged in the same way.
    const double scale = std::min(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF size(picture.width() * scale, picture.height() * scale);
    return QRectF(QPointF(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2),
                  size);
}
