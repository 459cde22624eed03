/*
 * Turns a chosen selection of parts, a patient's data and a set of drawing callbacks into a filled
 * patient report. Aplicar shows or hides the layout's pages and bands, sizes some of them and
 * installs three callbacks; Preparar then runs the engine, which calls them back. RptBeginDoc
 * binds the data sets and lays out what depends on the file page, RptBeforePrint settles each
 * component just before it prints, and RptGetValue answers the names used in the texts. Aplicar
 * must therefore come before Preparar. The callbacks share the last printed group and the
 * evolution chart counter, which RptBeginDoc resets.
 */
#include "reports/PatientReportRun.h"

#include "charts/BodyFigure.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "core/RecordTextLib.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/ReportEngine.h"

#include <QPainter>

namespace patientreport {

using namespace report;

namespace {

// Doubles as a marker: RptBeforePrint recognises an explanation box by this exact fill and turns
// it white, so a box given even a slightly different tint would keep its colour.
const QColor ExplicacionColor(0xF2, 0xF2, 0xFF);
const QColor Cabecera(0xA5, 0xC6, 0xEA);

// The literal is read as UTF-8, so accented names such as MmoFecCalorimetría match, and case is
// ignored.
bool nameIs(const QString& a, const char* b)
{
    return a.compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// The list needs a dot before and after each name. The name is searched with its dots, so Memo1 is
// not found inside ".Memo105." though it is a prefix of it.
bool nameIn(const QString& name, const char* list)
{
    return QString::fromUtf8(list).contains(u'.' + name + u'.', Qt::CaseInsensitive);
}

// The Spanish text is both the key given to the translator and what prints when there is none.
// Capitals are applied after the translation, so the key keeps its written case.
struct Heading
{
    const char* memo;
    const char* text;
    bool upper;
};
const Heading Headings[] = {
    {"Memo5", "Gestión Paciente", true},
    {"Memo15", "Datos del paciente", false},
    {"Memo10", "Apuntes de Caja", false},
    {"Memo13", "Fecha", false},
    {"Memo14", "Concepto", false},
    {"Memo18", "Debe", false},
    {"Memo19", "Paga", false},
    {"Memo20", "Saldo", false},
    {"Memo26", "Citas en la Agenda", false},
    {"Memo27", "Fecha", false},
    {"Memo77", "Fecha", false},
    {"Memo28", "Texto", false},
    {"Memo78", "Texto", false},
    {"Memo35", "Ficheros Adjuntos", false},
    {"Memo33", "Fecha", false},
    {"Memo36", "Fecha", false},
    {"Memo34", "Texto", false},
    {"Memo37", "Texto", false},
    {"Memo25", "Notas Públicas", false},
    {"Memo113", "Encuesta de Hábitos", false},
    {"Memo186", "Encuesta de Fitness", false},
    {"Memo198", "Condiciones de la Dieta", false},
    {"Memo212", "Medicamentos", false},
    {"Memo102", "Control de Peso", true},
    {"Memo104", "Calorimetría", true},
    {"Memo8", "Composición Corporal por BIA", true},
    {"Memo228", "Análisis BIVA", true},
    {"Memo40", "Composición Corporal Segmental Por BIA", true},
    {"Memo168", "% respecto al compartimento", false},
    {"Memo39", "Interpretación de los datos obtenidos", true},
    {"Memo38", "Percentiles Pediátricos", true},
    {"Memo60", "Plan de Objetivos", true},
    {"Memo64", "Antropometría", true},
    {"Memo178", "Riesgo", true},
    {"Memo70", "Plan de Ejercicios", true},
    {"Memo79", "Ejercicio", false},
    {"Memo80", "Min.", false},
    {"Memo72", "Días", false},
    {"Memo73", "Kcal/día", false},
    {"Memo82", "Consumo medio por día de la semana", false},
    {"Memo227", "Valores de Control", true},
    {"Memo121", "Tabla de Datos", true},
};

// The number, written as decimal text, is the dictionary key given to traDef, and the text is the
// default passed with it. Bracketed names such as [KgMM] are left in the memo as they are by the
// step that sets it.
struct Explanation
{
    const char* memo;
    int number;
    const char* text;
};
const Explanation Explanations[] = {
    {"TxtBiva", 450, "Este análisis permite obtener datos sobre el estado de hidratación y nutrición."},
    {"TxtMM3", 451,
     "Los [KgMM] Kg de [TxtMM] obtenidos, sobre los valores de referencia en relación a la edad y sexo, muestran un "
     "estado <b>[EstadoMM]</b>"},
    {"TxtMM", 452,
     "Cálculo que ilustra la cantidad de músculo en el cuerpo y lo expresa como una medida numérica (entre 1 y 24). "
     "Cuanto más alto sea el valor mayor será el contenido muscular del cuerpo."},
    {"TxtCalidadMuscular", 453, "Parámetro útil para comprobar el estado de la musculatura."},
    {"TxtIndSarcopenia", 454,
     "Índice relacionado con la pérdida de masa muscular en la edad adulta >65 años. Cuanto más bajo sea el riesgo "
     "menos pérdida de musculatura."},
    {"TxtAEC", 455, "Cantidad de agua que se encuentra fuera de las células."},
    {"TxtAIC", 456, "Cantidad de agua que se encuentra dentro de las células."},
    {"TxtAECACT", 457,
     "Relación entre el Agua Extracelular y el Agua Corporal Total. Indicativo del estado de hidratación, debido a que "
     "la mayor parte del fluido corporal se encuentra en el interior de la masa celular corporal."},
    {"TxtEcmeBcme", 458,
     "En sujetos sanos, los niveles de BCM ( masa celular corporal) son más altos que los niveles de ECM (tejido que "
     "se encuentra fuera de las células). Los valores ideales de esta relación deben de acercarse a 1."},
    {"TxtAF", 459,
     "Parámetro establecido para el diagnostico de la desnutrición y el pronóstico clínico, ambos asociados con la "
     "integridad de la membrana celular y las alteraciones en el balance de liquido."},
};

// The order here is the order on paper: percentiles() packs the available ones into PP1 to PP11.
// There are eleven names for eleven pictures, so a twelfth would need another picture and a longer
// loop there.
const char* const PercentilElementos[] = {"ptccpp",   "ptccpa",  "ptppimc",  "ptpppbrazo", "ptppptri",   "ptpppsub",
                                          "ptccpg",   "ptccpffm", "ptccpmme", "ptccpmmepor", "ptccpmmeffm"};

} // namespace

PatientReportRun::PatientReportRun(PatientReportLayout& layout, RunEnv env) : m_l(layout), m_env(std::move(env)) {}

// Quality is clamped to 0..2 and gives one to three pixels per unit: 200.4 x 100 units at quality
// 1 become 401 x 200 pixels. Each side is at least one pixel, so an empty rectangle still gives an
// image that can be painted.
QSize PatientReportRun::TamanoCopia(const QSizeF& units, int calidad)
{
    const int f = std::clamp(calidad, 0, 2) + 1;
    return QSize(std::max(1, int(std::lround(units.width() * f))), std::max(1, int(std::lround(units.height() * f))));
}

// Width and height are settled separately. With maxWidth 900, no maxHeight and a height of 150,
// the own size is 300 x 150, which at quality 2 gives 900 x 450 pixels.
QSize PatientReportRun::TamanoElemento(const PageElement& element, const QSizeF& units, int calidad)
{
    // The size constraints are three times the element's own size; an
    // element never given them has its size; one without either, the picture's.
    const QSizeF own(element.maxWidth > 0 ? element.maxWidth / 3.0 : element.width,
                     element.maxHeight > 0 ? element.maxHeight / 3.0 : element.height);
    // If either side is missing, both come from the picture; mixing one side of the element with
    // one of the picture would distort the proportions.
    return TamanoCopia(own.width() > 0 && own.height() > 0 ? own : units, calidad);
}

// Returns where to put the figure's drawing point and the scale to use. For a 200 x 400 picture
// and an outline of 100 x 500, the factor is the least of 1, 1.92 and 0.768, so the figure is
// drawn at 0.768 of the asked scale. It is never enlarged.
PatientReportRun::ColocacionFigura PatientReportRun::ColocarMonigote(const QSize& size, double escala)
{
    // The figure's outline at the scale, about its drawing point.
    QRectF box;
    // The box starts null, and uniting a null rectangle with another gives the other, so the
    // origin itself is not forced into the outline.
    for (const QPolygonF& part : FiguraPoligonos(0, 0, escala))
        box |= part.boundingRect();
    // A figure taller or wider than the picture (its head or feet would be
    // cut) is drawn smaller, with a small margin.
    const double k = box.isEmpty() ? 1.0 : std::min({1.0, 0.96 * size.width() / box.width(), 0.96 * size.height() / box.height()});
    // Centred on the picture by its outline, not by its drawing point.
    const QPointF middle = box.center() * k;
    // The outline was measured at the full scale, so its offset from the drawing point shrinks by
    // the same factor before it is subtracted.
    return {QPointF(size.width() / 2.0 - middle.x(), size.height() / 2.0 - middle.y()), escala * k};
}

// Pixels per unit of a chart drawn 3100 pixels wide: 700 units give 4.43, rounded to 4, while 2000
// units give 2, raised to 3. A width below one counts as one, which avoids dividing by zero.
int PatientReportRun::EscalaIncorporado(qreal unitsWide)
{
    return std::max(3, int(std::lround(3100 / std::max<qreal>(1, unitsWide))));
}

bool PatientReportRun::parteVisible(const QString& parte) const
{
    return m_env.selection.page(parte);
}

// Prepares the layout for the current selection and leaves the report ready for Preparar. The
// pages looked up by name here are used without a null test, so the layout must contain them.
void PatientReportRun::Aplicar()
{
    const Selection& s = m_env.selection;
    Report& r = m_l.rpt;
    bool informe = false;
    for (auto it = m_l.bandasDeParte.begin(); it != m_l.bandasDeParte.end(); ++it) {
        const bool visible = parteVisible(it.key());
        bool first = true;
        for (Band* b : it.value()) {
            // A band prints only if its whole part does, so a band left on by the selection cannot
            // bring back a hidden part.
            b->visible = visible && s.band(b->name(), true);
            if (first) {
                // Only the heading band decides the page break. A part allowed to continue follows
                // on the same page; otherwise its heading opens a new one.
                b->startNewPage = !s.continues.value(it.key(), false);
                first = false;
            }
        }
    }
    // The body page shows as soon as one of these parts is chosen. A part added to the body must
    // be added here too, or choosing it alone would print nothing.
    for (const char* p : {"FichaPaciente", "MiniFicha", "ControlDePeso", "Calorimetría", "Compo", "Percentiles",
                          "PlanDeObjetivos", "Antropometria", "Riesgo", "PlanDeEjercicios", "Valores", "Firma", "TablaDeDatos"})
        informe = informe || parteVisible(QString::fromUtf8(p));
    r.findPage(QStringLiteral("Portada"))->visible = parteVisible(QStringLiteral("Portada"));
    r.findPage(QStringLiteral("Informe"))->visible = informe;
    ReportPage* evo = r.findPage(QStringLiteral("Evolutivos"));
    // With no rows there is no chart to print, so the page is dropped even when the part is
    // chosen.
    evo->visible = parteVisible(QStringLiteral("Evolutivos")) && s.filasEvolutivos > 0;
    evo->landscape = s.evolutivosApaisado;
    // The chart picture fills the page's width.
    if (Band* e = r.findBand(QStringLiteral("MdEvo1"))) {
        // One row for each chart; dibujarImagen takes the chart's name from the list by counting
        // the rows it draws.
        e->rowCount = s.filasEvolutivos;
        if (ReportObject* pic = e->findObject(QStringLiteral("PicEvo"))) {
            // Read after the orientation has been set above, so that the width is that of the page
            // as it will print. A width of 1000 gives a picture 450 high and a band of 460.
            const qreal w = evo->printableRect().width();
            pic->rect = QRectF(0, 4, w, w * 0.45);
            e->height = pic->rect.bottom() + 6;
        }
    }
    // The pages of one part each print on the page before them when their
    // part may continue there (same sheet size only: a landscape evolution
    // page always starts its own).
    evo->printOnPreviousPage = s.continues.value(QStringLiteral("Evolutivos"), false);
    for (const char* p : {"ModeloRiesgo", "ModeloCCS", "ModeloCCTarvex"}) {
        const QString parte = QString::fromUtf8(p);
        ReportPage* page = r.findPage(parte);
        page->visible = parteVisible(parte);
        page->printOnPreviousPage = s.continues.value(parte, false);
    }
    // The distribution pictures under the segmental cards take no room with an InBody analyser.
    if (Band* c3 = r.findBand(QStringLiteral("Child3"))) {
        // The band shrinks to one unit unless its objects show; then it reaches 4 units below the
        // lowest of them.
        qreal h = 1;
        for (const auto& o : c3->objects()) {
            o->visible = s.child3Stretch;
            if (s.child3Stretch)
                h = std::max(h, o->rect.bottom() + 4);
        }
        c3->height = h;
    }
    if (Band* c34 = r.findBand(QStringLiteral("Child34"))) {
        qreal h = 1;
        for (const auto& o : c34->objects()) {
            // Unlike Child3, each object here is asked for by its own name, and hidden ones do not
            // add to the height.
            o->visible = s.band(o->name(), false);
            if (o->visible)
                h = std::max(h, o->rect.bottom() + 4);
        }
        c34->height = h;
    }
    // The three callbacks hold a pointer to this run, so it must stay alive and in place for as
    // long as the report may call them. Applying another run to the same layout replaces them.
    r.onBeginDoc = [this] { RptBeginDoc(); };
    r.onBeforePrint = [this](ReportComponent& c) { RptBeforePrint(c); };
    r.onGetValue = [this](const QString& name, QVariant& value) { RptGetValue(name, value); };
}

// Needs Aplicar first: without its callbacks no data set is bound and no picture is drawn by this
// class.
PreparedReport PatientReportRun::Preparar()
{
    return prepareReport(m_l.rpt);
}

// Rebuilds the local table with Grupo and Campo as fields 0 and 1, followed by the source's
// columns. RptBeforePrint and RptGetValue read those two by position, so their place must not
// change.
void PatientReportRun::copiarTablaDeDatos()
{
    dataset::DataSet& d = m_l.CdsTablaDeDatosLOCAL;
    // The copy is emptied at every run, so that a patient without a table
    // never prints the previous patient's.
    d.close();
    d.clearFieldDefs();
    d.addFieldDef(QStringLiteral("Grupo"), dataset::FieldType::String, 255);
    d.addFieldDef(QStringLiteral("Campo"), dataset::FieldType::String, 255);
    const DataTable* t = m_env.tabla;
    if (t && t->open) {
        for (const QString& c : t->columnas)
            d.addFieldDef(c, dataset::FieldType::String, 64);
    }
    d.createDataSet();
    // Leaving only after the data set is created means a missing or closed table still gives an
    // open, empty one with its two fixed fields.
    if (!t || !t->open)
        return;
    for (const DataTableRow& row : t->filas) {
        // The second item of Campo is the name tested for hiding. A hidden row is skipped before
        // append, so no half-filled record is left behind.
        const QString nombre = PipeItemLib(row.Campo, 2);
        if (m_env.filaOculta && m_env.filaOculta(nombre))
            continue;
        d.append();
        d.field(0).setAsString(row.Grupo);
        d.field(1).setAsString(row.Campo);
        // Cells go two fields to the right of their own index. With 3 source columns there are 5
        // fields, so indexes 0 to 2 are copied, extra cells are dropped and a short row leaves its
        // last fields unset.
        for (int i = 0; i < row.celdas.size() && i + 2 < d.fieldCount(); ++i)
            d.field(i + 2).setAsString(row.celdas[i]);
        d.post();
    }
    // Appending leaves the cursor at the end, and the header and value code reads the current
    // record.
    d.first();
}

// Stacks one picture for each PtValor element in MasterData36. PicValor1 comes from the layout and
// serves as the model for position and size; the others are made anew at every run.
void PatientReportRun::valores()
{
    Band* band = m_l.rpt.findBand(QStringLiteral("MasterData36"));
    if (!band)
        return;
    auto* first = dynamic_cast<PictureObject*>(band->findObject(QStringLiteral("PicValor1")));
    if (!first)
        return;
    // Pictures of an earlier run are freed, in order, up to the first missing one.
    const QStringList elementos = m_env.page.namesStartingWith(QStringLiteral("PtValor"));
    // Stopping at the first missing number is enough because the pictures are added below with
    // consecutive numbers from 2.
    for (int n = 2; n <= 99; ++n)
        if (!band->removeObject(QStringLiteral("PicValor") + QString::number(n)))
            break;
    // With no elements the first picture is hidden but kept, and the band keeps the height of one
    // picture.
    first->visible = !elementos.isEmpty();
    first->tag = elementos.value(0, QStringLiteral("PtValor1"));
    qreal top = first->rect.top();
    // The left margin is reused as the space between pictures, so moving PicValor1 sideways also
    // changes the vertical spacing.
    const qreal gap = first->rect.left();
    for (int n = 2; n <= elementos.size(); ++n) {
        const QString name = QStringLiteral("PicValor") + QString::number(n);
        PictureObject* p = &band->addPicture(name, first->rect);
        top += first->rect.height() + gap;
        p->rect = QRectF(first->rect.left(), top, first->rect.width(), first->rect.height());
        p->tag = elementos[n - 1];
        p->visible = true;
        p->image = QImage();
    }
    // For a first top of 10, a height of 100 and a gap of 5, three pictures start at 10, 115 and
    // 220, and the band is 325 high.
    band->height = top + first->rect.height() + gap;
}

// Closes up the percentile pictures: available elements take the first places in table order, so a
// missing one leaves no hole in the page.
void PatientReportRun::percentiles()
{
    QStringList lista;
    for (const char* e : PercentilElementos) {
        const PageElement* el = m_env.page.byName(QString::fromUtf8(e));
        if (el && el->available)
            lista << el->name;
    }
    const bool page = parteVisible(QStringLiteral("Percentiles"));
    for (int i = 1; i <= 11; ++i) {
        if (ReportObject* p = m_l.rpt.findObject(QStringLiteral("PP") + QString::number(i))) {
            // Past the end of the list the tag becomes empty, which clears what an earlier run had
            // put there, and the picture is hidden on the next line.
            p->tag = lista.value(i - 1);
            p->visible = i <= lista.size();
        }
    }
    // Works in pairs of pictures: five elements show MDPP2 (5 > 2) and MDPP3 (5 > 4) but not MDPP4
    // (5 > 6). The loop starts at 2, so a first band is not decided here.
    for (int k = 2; k <= 6; ++k)
        if (Band* b = m_l.rpt.findBand(QStringLiteral("MDPP") + QString::number(k)))
            b->visible = page && lista.size() > 2 * (k - 1);
}

// Places the logo in each page header and fits the header bar and its memos into the width that is
// left. Positions are worked out again from the page width, so repeated runs do not add up.
void PatientReportRun::logos()
{
    const RunOptions& o = m_env.options;
    const bool conLogo = o.usarLogo && !o.logo.isNull();
    for (const auto& page : m_l.rpt.pages()) {
        const qreal width = page->printableRect().width();
        for (const auto& band : page->bands()) {
            if (band->bandKind != BandKind::PageHeader)
                continue;
            Band& h = *band;
            // The name is built from the header's own, so a later run finds the picture added
            // earlier and reuses it.
            const QString logoName = h.name() + QStringLiteral("Logo");
            auto* logo = dynamic_cast<PictureObject*>(h.findObject(logoName));
            qreal logoW = 0;
            bool derecha = o.logoDerecha;
            // These four headers take the logo on the right whatever the option says, and give it
            // a larger share of their height.
            const bool compacta = h.name() == QLatin1String("PageHeader14") || h.name() == QLatin1String("PageHeader16")
                                  || h.name() == QLatin1String("PageHeader17") || h.name() == QLatin1String("PageHeader18");
            if (compacta)
                derecha = true;
            if (conLogo) {
                if (!logo) {
                    logo = &h.addPicture(logoName, QRectF());
                    logo->tag = QStringLiteral("Logo");
                }
                const qreal lh = h.height * (compacta ? 0.8 : 0.73);
                // Keeps the logo's proportions: in an ordinary header 100 high, a 400 x 200 logo
                // is 73 high and 146 wide. The divisor is kept at one or more.
                logoW = lh * o.logo.width() / std::max(1, o.logo.height());
                logo->image = o.logo;
                logo->visible = true;
                logo->rect = QRectF(derecha ? width - logoW : 0, 0, logoW, lh);
            } else if (logo) {
                // Without a logo the header's logo picture is freed.
                h.removeObject(logoName);
                // The picture no longer exists after the removal, so the pointer is dropped. The
                // logo width stays 0 and the bar takes the full width.
                logo = nullptr;
            }
            // Memos are inset 5 units from each end of the bar, and not at all when the bar is
            // hidden.
            const qreal m = o.ocultarBarraSuperior ? 0 : 5;
            for (const auto& obj : h.objects()) {
                if (obj->tag == QLatin1String("BarraSuperior") && obj->kind() == ReportComponent::Kind::Shape) {
                    auto& s = static_cast<ShapeObject&>(*obj);
                    // With a page 700 wide and a logo of 146 the bar is 544 wide, leaving 10 units
                    // between them; it starts at 156 when the logo is on the left and at 0 when it
                    // is on the right.
                    s.rect.setWidth(width - logoW - (logoW > 0 ? 10 : 0));
                    s.rect.moveLeft(logoW > 0 && !derecha ? logoW + 10 : 0);
                    s.visible = !o.ocultarBarraSuperior;
                    s.shape = ShapeObject::Shape::RoundRectangle;
                    s.radius = 6;
                    s.brush = Cabecera;
                    s.pen = QPen(Cabecera);
                } else if (obj->kind() == ReportComponent::Kind::Memo
                           && (obj->tag == QLatin1String("BarraSuperior") || obj->tag == QLatin1String("BS2"))) {
                    obj->rect.setWidth(width - logoW - (logoW > 0 ? 10 : 0) - 2 * m);
                    obj->rect.moveLeft(logoW > 0 && !derecha ? logoW + 10 + m : m);
                }
            }
        }
    }
}

// Runs as the engine begins the document, after Aplicar. Whatever depends on the file page's
// elements or data sets is settled here, and the counters left by an earlier run are cleared.
void PatientReportRun::RptBeginDoc()
{
    LastGrupo.clear();
    m_evoFila = 0;
    // Data sets of the file page, or empty ones.
    const auto bind = [&](const char* bandName, const char* reportName, dataset::DataSet* own, dataset::DataSet* page) {
        // A missing or closed data set of the file page is replaced by the layout's own. The band
        // and the registered name get the same one, so rows and texts cannot come from different
        // sets.
        dataset::DataSet* d = page && page->active() ? page : own;
        if (Band* b = m_l.rpt.findBand(QString::fromUtf8(bandName)))
            b->dataSet = d;
        m_l.rpt.registerDataSet(QString::fromUtf8(reportName), d);
    };
    bind("MdCaja", "frxDBCaja", &m_l.CdsCaja, m_env.caja);
    bind("MdCitas", "frxDBCitas", &m_l.CdsCitas, m_env.citas);
    bind("MdAdjuntos", "frxDBAdjuntos", &m_l.CdsAdjuntos, m_env.adjuntos);
    bind("MdCar", "frxDBCaracteristicas", &m_l.CdsCaracteristicas, m_env.caracteristicas);
    bind("MdCarFit", "frxDBCarFit", &m_l.CdsCarFitness, m_env.carFitness);

    const ElementIndex& page = m_env.page;
    copiarTablaDeDatos();
    if (Band* c28 = m_l.rpt.findBand(QStringLiteral("Child28")))
        c28->visible = parteVisible(QStringLiteral("PlanDeObjetivos")) && page.available(QStringLiteral("PtPdoEvo"));
    valores();
    // The same picture serves both cases: PtCsInbody wins when it is available, otherwise the
    // picture shows PtEstado.
    if (ReportObject* p14 = m_l.rpt.findObject(QStringLiteral("Picture14")))
        p14->tag = page.available(QStringLiteral("PtCsInbody")) ? QStringLiteral("PtCsInbody") : QStringLiteral("PtEstado");
    // The reduced reports' footers, written up the left edge: most of the
    // memo in the left margin, its foot 1050 units below the header's top.
    for (const QString& name : m_l.piesRotados)
        if (ReportObject* pie = m_l.rpt.findObject(name))
            pie->rect = QRectF(-0.7 * pie->rect.width(), 1050 - pie->rect.height(), pie->rect.width(), pie->rect.height());
    percentiles();
    if (ReportObject* t = m_l.rpt.findObject(QStringLiteral("PicTipologia")))
        t->visible = page.available(QStringLiteral("PtTipologia"));
    // The heading, rows and footer of the exercises go together, so a missing PtEjercicios leaves
    // no lone heading or total.
    const bool ejercicios = parteVisible(QStringLiteral("PlanDeEjercicios")) && page.available(QStringLiteral("PtEjercicios"));
    for (const char* b : {"HdEjercicios", "MasterData12", "FtEjercicios"})
        if (Band* band = m_l.rpt.findBand(QString::fromUtf8(b)))
            band->visible = ejercicios;
    for (const QString& c : m_l.explicaciones) {
        Band* b = m_l.rpt.findBand(c);
        if (!b)
            continue;
        bool on = m_env.options.incluirExplicaciones;
        // This band also needs PtEstado; the other explanation bands follow the option alone.
        if (c == QLatin1String("Child8"))
            on = on && page.available(QStringLiteral("PtEstado"));
        b->visible = on;
    }
    logos();
    // Only hides. RptBeforePrint has no case for these three bands, so nothing in it shows them
    // again while printing.
    if (m_env.options.privilegioF)
        for (const char* b : {"MdCaja", "Header1", "Footer1"})
            if (Band* band = m_l.rpt.findBand(QString::fromUtf8(b)))
                band->visible = false;
}

// Fills a picture according to its tag: a row of the evolution list, a built-in chart, or an
// element of the file page, tried in that order. A missing drawing callback gives an empty image.
void PatientReportRun::dibujarImagen(PictureObject& p)
{
    // In a double-pass report only the last pass draws, which saves painting everything twice. The
    // early return also keeps the chart counter still during the first pass; otherwise the final
    // pass would start beyond the end of the list.
    const bool final = m_l.rpt.engine().finalPass || !m_l.rpt.doublePass;
    if (!final)
        return;
    const int calidad = m_env.options.calidad;
    if (p.tag == QLatin1String("Evo")) {
        // The counter starts at 0 and list items at 1, so the first picture drawn takes item 1. It
        // advances even if the chart turns out empty, which keeps names and rows in step.
        const int r = m_evoFila++;
        const QString nombre = PipeItemLib(m_env.selection.listaDeGraficosEvolutivos, r + 1);
        // The entry for the current chart is recognised by the translated word in angle brackets,
        // so the list must have been written with the same translation.
        const QString actual = QStringLiteral("<") + (m_env.values.tra ? m_env.values.tra(QStringLiteral("Actual")) : QStringLiteral("Actual"))
                               + QStringLiteral(">");
        QString estilo;
        if (nombre.compare(actual, Qt::CaseInsensitive) == 0) {
            estilo = m_env.estiloActual;
            // No chart style at hand at all: the built-in weight chart rather than an empty box.
            if (estilo.isEmpty())
                estilo = EstiloEvolutivoIncorporado(QStringLiteral("EvoModeloCC1"), m_env.values.nombreMasaMuscular, m_env.values.tra);
        } else if (m_env.estiloGrafico)
            estilo = m_env.estiloGrafico(nombre);
        // A saved chart without a title of its own takes its list name as title. The current chart
        // is left untitled, since its name is only the marker.
        if (GetRegStr(estilo, QStringLiteral("TxtTitulo")).isEmpty() && nombre.compare(actual, Qt::CaseInsensitive) != 0)
            SetRegStr(estilo, QStringLiteral("TxtTitulo"), nombre);
        p.image = m_env.evolutivo ? m_env.evolutivo(estilo, TamanoCopia(p.rect.size(), calidad), calidad + 1, false) : QImage();
        return;
    }
    p.frame.setAll(false);
    // Leaves the image alone, so a logo set by logos() or an untagged picture filled in
    // RptBeforePrint keeps it. The frame has already been removed by then.
    if (p.tag.isEmpty() || p.tag == QLatin1String("Logo"))
        return;
    const QString incorporado = EstiloEvolutivoIncorporado(p.tag, m_env.values.nombreMasaMuscular, m_env.values.tra);
    if (!incorporado.isEmpty()) {
        // Drawn on 3100 pixels whatever the quality, at the scale that gives
        // the chart the picture's own size on paper (scale 3 at the least),
        // so that its dates and values print as large as the page's texts;
        // on paper there is no hover hint, so the values go along the axis.
        const QSize size(3100, int(std::lround(p.rect.height() * 3100 / std::max<qreal>(1, p.rect.width()))));
        // A picture of 700 x 350 units is drawn on 3100 x 1550 pixels at scale 4.
        p.image = m_env.evolutivo ? m_env.evolutivo(incorporado, size, EscalaIncorporado(p.rect.width()), true) : QImage();
        return;
    }
    // A tag that names no element leaves the picture's image as it was.
    const PageElement* element = m_env.page.byName(p.tag);
    if (!element)
        return;
    // The element draws at its own size on the file page (times the
    // quality), as it was laid out for, and the picture takes it scaled
    // whole; the painter is told which report picture it draws (`GraficoEnInforme`).
    p.image = m_env.elemento ? m_env.elemento(element->name, TamanoElemento(*element, p.rect.size(), calidad), calidad + 1, p.name())
                             : QImage();
}

// Handles one component by kind: bands get their visibility, shapes the bar option, pictures their
// image, and memos go through the numbered steps in order. A memo may match several steps, and a
// later one overrides what an earlier one wrote.
void PatientReportRun::RptBeforePrint(ReportComponent& c)
{
    const QString& name = c.name();
    const ValueEnv& v = m_env.values;
    // Without a translator the Spanish text passes through unchanged.
    const auto tra = [&](const QString& s) { return v.tra ? v.tra(s) : s; };
    const auto tra8 = [&](const char* s) { return tra(QString::fromUtf8(s)); };
    const ContentTree* tree = m_env.tree;
    // With no content tree nothing counts as chosen, so the bands that depend on it stay hidden.
    const auto chosen = [&](const char* e) { return tree && tree->elementChosen(QString::fromUtf8(e)); };
    const auto avail = [&](const char* e) { return m_env.page.available(QString::fromUtf8(e)); };
    const auto incl = [&](const char* e) { return chosen(e) && avail(e); };

    if (c.isBand()) {
        Band& b = static_cast<Band&>(c);
        const QString parte = m_l.parteDeBanda.value(&b);
        const bool ficha = parteVisible(QStringLiteral("FichaPaciente"));
        // Bands of the patient's file also need the FichaPaciente part, so an element chosen in
        // the tree cannot show its band when that part is off.
        const auto set = [&](bool on) { b.visible = ficha && on; };
        if (nameIs(name, "HdCitas") || nameIs(name, "MdCitas"))
            set(incl("PtCitas"));
        else if (nameIs(name, "MdNotasG"))
            set(incl("PtNotasPublicas") && !v.notasPublicas.trimmed().isEmpty());
        else if (nameIs(name, "MdNotasP"))
            b.visible = false;
        else if (nameIs(name, "HdAdjuntos") || nameIs(name, "MdAdjuntos"))
            set(incl("PtAdjuntos"));
        else if (nameIs(name, "HdCar") || nameIs(name, "GhCar") || nameIs(name, "MdCar"))
            set(incl("PtEncuestaHabitos"));
        else if (nameIs(name, "HdCarFit") || nameIs(name, "GhCarFit") || nameIs(name, "MdCarFit"))
            set(incl("PtEncuestaFitness"));
        else if (nameIs(name, "MdMedicamentos"))
            set(incl("PtMedicamentos") && !GetRegStrLib(v.regFichaPaciente, QStringLiteral("Medicamentos")).isEmpty());
        else if (nameIs(name, "MdCondicionesDieta"))
            set(incl("PtCondicionesDieta") && v.condicionesDieta && !v.condicionesDieta().trimmed().isEmpty());
        else if (nameIs(name, "MdFirma"))
            b.visible = parteVisible(QStringLiteral("Firma")) && tree && tree->codeChosen(CodeFirma);
        else if (nameIs(name, "MdDatosDelPaciente")) {
            // Personal data and photo share this band, so either can keep it. Each then decides
            // its own visibility when its memo or picture comes to print.
            if (!avail("PtDatosPersonales") && !avail("PtFotoPaciente"))
                b.visible = false;
            else
                set(chosen("PtDatosPersonales") || chosen("PtFotoPaciente"));
        } else if (nameIs(name, "MasterData2")) {
            dataset::DataSet& d = m_l.CdsTablaDeDatosLOCAL;
            // Taken from the current record, so the test depends on the data set standing on the
            // row about to print. An empty table gives an empty group.
            const QString grupo = d.fieldCount() > 0 && d.recordCount() > 0 ? d.field(0).asString() : QString();
            ReportObject* line = b.findObject(QStringLiteral("Line22"));
            if (line)
                line->visible = true;
            // A group's name shows only where it changes: for rows A, A, B the objects show on the
            // first and third. A row without a group shows none.
            if (grupo.isEmpty() || grupo == LastGrupo) {
                b.height = 0;
                for (const auto& o : b.objects())
                    o->visible = false;
            } else {
                for (const auto& o : b.objects())
                    o->visible = true;
            }
            // Stored even when empty, so a group that returns after an ungrouped row is announced
            // again.
            LastGrupo = grupo;
        }
        (void)parte;
        return;
    }

    if (c.kind() == ReportComponent::Kind::Shape) {
        auto& s = static_cast<ShapeObject&>(c);
        if (s.tag == QLatin1String("BarraSuperior") || s.tag == QLatin1String("BS2"))
            s.visible = !m_env.options.ocultarBarraSuperior;
        return;
    }

    if (c.kind() == ReportComponent::Kind::Picture) {
        auto& p = static_cast<PictureObject&>(c);
        if (nameIs(name, "FotoFicha")) {
            p.visible = incl("PtFotoPaciente");
            // The photo is fetched only for the pass that counts, while visibility is set in every
            // pass so that both lay out alike.
            if (p.visible && (m_l.rpt.engine().finalPass || !m_l.rpt.doublePass))
                p.image = m_env.foto ? m_env.foto() : QImage();
        } else if (nameIs(name, "PicTipologia")) {
            // An empty name means there is no typology to show; the image is then cleared, so none
            // is carried over from an earlier print.
            const QString t = NombreTipologia(m_env.regAntropometria, v.masculino);
            p.image = !t.isEmpty() && m_env.tipologia ? m_env.tipologia(t) : QImage();
        } else if (nameIs(name, "PicMonigote")) {
            if (m_l.rpt.engine().finalPass || !m_l.rpt.doublePass) {
                const QSize size = TamanoCopia(p.rect.size(), m_env.options.calidad);
                QImage img(size, QImage::Format_ARGB32_Premultiplied);
                img.fill(Qt::white);
                {
                    // The inner block destroys the canvas before the image is handed to the
                    // picture, so nothing is still painting on it when it is copied.
                    ImageCanvas canvas(img);
                    // The scale is 1.2 times the pixels per unit, about 3.6 at quality 2, so the
                    // figure keeps its size on paper at any quality.
                    const ColocacionFigura at =
                        ColocarMonigote(size, 1.2 * size.width() / std::max<qreal>(1, p.rect.width()));
                    PintarHombrecillo(canvas, int(std::lround(at.centro.x())), int(std::lround(at.centro.y())), at.escala, 0);
                }
                p.image = img;
            }
        }
        // Comes after the named cases, so a tag that leads to a drawing replaces the image set
        // above.
        dibujarImagen(p);
        return;
    }

    if (c.kind() != ReportComponent::Kind::Memo)
        return;
    auto& m = static_cast<MemoObject&>(c);
    // 1. Body-composition explanations.
    for (const Explanation& e : Explanations) {
        if (nameIs(name, e.memo)) {
            const QString def = QString::fromUtf8(e.text);
            // The dictionary gets the number as key and the built-in text as default; without a
            // dictionary the built-in text prints.
            m.text = m_env.traDef ? m_env.traDef(QString::number(e.number), def) : def;
            break;
        }
    }
    // 2. Explanation boxes print on white.
    if (m.fill == ExplicacionColor) {
        // Once white, the memo no longer matches the marker colour, so later prints of it skip
        // this step.
        m.fill = Qt::white;
        m.frame.pen.setColor(Qt::white);
    }
    // 3. The segmental grid.
    if (name.startsWith(QStringLiteral("Sh"), Qt::CaseInsensitive)) {
        // A name that gives no cell text leaves the memo as it is. Line ends become HTML breaks.
        if (auto t = TextoCeldaSegmental(name, v.regBioimpedancia, v.tra))
            m.text = QString(*t).replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    }
    // 4. Survey rows.
    if (nameIs(name, "Memo41") || nameIs(name, "Memo193")) {
        const QColor& a = m_env.colorLinea;
        const QColor& f = m_env.colorFondo;
        // Mixes 20% of the line colour with 80% of the background, channel by channel: 0 over 255
        // gives 204.
        m.fill = QColor((a.red() * 20 + f.red() * 80) / 100, (a.green() * 20 + f.green() * 80) / 100,
                        (a.blue() * 20 + f.blue() * 80) / 100);
    } else if (nameIs(name, "Memo112") || nameIs(name, "Memo194")) {
        m.fill = m_env.colorFondo;
    }
    // 5. Headings.
    for (const Heading& h : Headings) {
        if (nameIs(name, h.memo)) {
            m.text = h.upper ? tra8(h.text).toUpper() : tra8(h.text);
            break;
        }
    }
    // 6. Short card.
    if (nameIs(name, "Memo153")) {
        // Without a lookup, height and MB both reach the card's text as 0.
        const double altura = m_env.buscaValor ? m_env.buscaValor(QStringLiteral("Altura")) : 0;
        const double mb = m_env.buscaValor ? m_env.buscaValor(QStringLiteral("MB")) : 0;
        m.text = MiniFichaTexto(v.masculino, v.nacimiento, v.hoy, altura, mb, v.tra);
    }
    // 7. Page numbers.
    if (nameIn(name, ".Memo1.Memo45.Memo48.Memo61.Memo65.Memo105.Memo51.Memo118.Memo57.Memo110.Memo143.Memo146.Memo175.Memo205."))
        m.text = tra8("Página [Page#] de [TotalPages#]");
    // 8. Explanations the dictionary may replace whole.
    if (nameIn(name, ".Memo126.Memo131.Memo123.Memo124.Memo127.Memo128.Memo129.Memo130.Memo137.Memo142.Memo211."))
        m.text = m_env.traDef ? m_env.traDef(QStringLiteral("HTML_") + name, m.text) : m.text;
    // 9. Section dates.
    {
        // Pairs each date memo with the record that holds its date. Four memos read the same Bio
        // record, so they print the same day.
        static const char* const fechas[][2] = {{"MmoFecCDP", "ControlDePeso"}, {"MmoFecCalorimetría", "Calorimetria"},
                                                {"MmoFecCC", "Bio"},           {"MmoFecBiva", "Bio"},
                                                {"MmoFecSC", "Bio"},           {"MmoFecCCS", "Bio"},
                                                {"MmoFecPP", "Percentiles"},   {"Memo139", "Objetivos"},
                                                {"Memo140", "Antropometria"},  {"MmoFecRiesgo", "Riesgo"},
                                                {"Memo141", "Ejercicios"},     {"MmoFecValores", "Valores"}};
        for (const auto& f : fechas) {
            if (!nameIs(name, f[0]))
                continue;
            const QString reg = m_env.registros.value(QString::fromUtf8(f[1]));
            const double fecha = GetRegImporteLib(reg, QStringLiteral("Fecha"));
            // A date of zero or less prints the label alone, instead of the calendar's starting
            // day.
            m.text = tra8("Del día") + u' ' + (fecha > 0 ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), fecha) : QString());
            break;
        }
    }
    // 10. Data table.
    if (name.startsWith(QStringLiteral("TDDC"), Qt::CaseInsensitive)) {
        // Headings come from the field names, Grupo and Campo included, in the same order as the
        // values below, so one column number from the memo's name fits both.
        QStringList names;
        const dataset::DataSet& d = m_l.CdsTablaDeDatosLOCAL;
        for (int i = 0; i < d.fieldCount(); ++i)
            names << d.field(i).fieldName();
        const Cell cell = CeldaCabecera(NumeroDeColumna(name), names);
        m.text = cell.text;
        // Black is set explicitly when the cell has no colour, because the memo is printed again
        // and would keep the previous one.
        m.colour = cell.colour.value_or(Qt::black);
    } else if (name.startsWith(QStringLiteral("TDDV"), Qt::CaseInsensitive)) {
        QStringList row;
        dataset::DataSet& d = m_l.CdsTablaDeDatosLOCAL;
        // An empty table still gives one empty text per field, so the row keeps its length and
        // column numbers stay valid.
        for (int i = 0; i < d.fieldCount(); ++i)
            row << (d.recordCount() > 0 ? d.field(i).asString() : QString());
        const Cell cell = CeldaValor(NumeroDeColumna(name), row);
        m.fill = Qt::transparent;
        m.text = cell.text;
        m.colour = cell.colour.value_or(Qt::black);
    }
    // 11. The header bar's memos are transparent.
    if (m.tag == QLatin1String("BarraSuperior") || m.tag == QLatin1String("BS2"))
        m.fill = Qt::transparent;
    // 12. Patient-data headings.
    if (nameIs(name, "Memo15") || nameIs(name, "TxtDatosdelpaciente"))
        m.visible = incl("PtDatosPersonales");
    // 14. Typology.
    if (nameIs(name, "Memo69"))
        m.text = tra8("Tipología") + QStringLiteral(": ") + tra(GetRegStrLib(m_env.regAntropometria, QStringLiteral("Tipologia")));
    // 17. Patient card.
    if (nameIs(name, "TxtDatosdelpaciente")) {
        // The card's lines are joined with HTML breaks, which would print as plain text if HTML
        // were not allowed.
        m.allowHtml = true;
        m.text = FichaPacienteTexto(v.regFichaPaciente, v.nombrePaciente, v.masculino, v.nacimiento, v.hoy, v.tra)
                     .replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    }
}

// Answers the names found in the report's texts. TDDCampo depends on the row being printed, so it
// is read from the table's current record at each request; other names use the values already
// held.
void PatientReportRun::RptGetValue(const QString& name, QVariant& value)
{
    ValueEnv& v = m_env.values;
    if (name.compare(QStringLiteral("TDDCampo"), Qt::CaseInsensitive) == 0) {
        dataset::DataSet& d = m_l.CdsTablaDeDatosLOCAL;
        v.tddCampo = d.fieldCount() > 1 && d.recordCount() > 0 ? d.field(1).asString() : QString();
    }
    // The namespace must be written out: inside this method the bare name would find the member of
    // the same name, not the free function.
    value = patientreport::RptGetValue(name, v);
}

} // namespace patientreport
