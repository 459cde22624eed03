/*
 * Fills the report's data sets from a diet, lays logo and style over a fresh layout, and answers
 * the bracketed names and band checks raised while pages are built. Construir makes the layout,
 * attaches three handlers and fills the sets for advice sheets, weeks and meals; Preparar repeats
 * that and then prepares the pages. RptBeginDoc has to run before the other two handlers, because
 * it fills the day and dish rows and the text context they read. RptGetValue and RptBeforePrint
 * take their position from the current rows of CdsDias and CdsHoras. The flags pdfLigero and
 * hacerMenzora must be set before Preparar, and metadata then holds the web entries of that run.
 */
#include "reports/DietReportRun.h"

#include "core/DateText.h"
#include "platform/report/ReportEngine.h"
#include "reports/AdviceSheets.h"

#include "platform/richtext/RtfCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QImageReader>

namespace dietreport {

using report::Band;
using report::MemoObject;
using report::ReportComponent;
using report::ShapeObject;

namespace {

// A start of zero or less means that the diet has no date. The null QDate returned for it is what
// the isValid tests in RptGetValue look for.
QDate Inicio(const TDieta_Q11& dieta) { return dieta.FechaInicio > 0 ? ToQDate(dieta.FechaInicio) : QDate(); }

// An inactive or empty set gives the fallback instead of a field read. With the fallback 0 that
// dia and hora pass, such a set reads as the first day or dish, not as the pseudo-day -1.
int CurrentInt(dataset::DataSet& set, const QString& field, int fallback)
{
    if (!set.active() || set.isEmpty())
        return fallback;
    return int(set.fieldByName(field).asInteger());
}

} // namespace

std::shared_ptr<const QTextDocument> CargarPremisa(const QString& file, bool ligero)
{
    QFile f(file);
    // QFile reports size 0 for a missing file, so one test covers both missing and empty sheets. A
    // file that cannot be opened gives null too, and the caller then prints no text.
    if (f.size() <= 0 || !f.open(QIODevice::ReadOnly))
        return nullptr;
    // RTF is 7-bit text; its other characters are written as escapes.
    const QString text = QString::fromLatin1(f.readAll());
    auto document = std::make_shared<QTextDocument>();
    RichText::LoadStoredText(text, *document);
    if (ligero) {
        // A light PDF prints no bold, italics or underlining.
        QTextCursor cursor(document.get());
        cursor.select(QTextCursor::Document);
        QTextCharFormat plain;
        plain.setFontWeight(QFont::Normal);
        plain.setFontItalic(false);
        plain.setFontUnderline(false);
        // Merging changes only the three properties set in plain, so the sheet keeps its font
        // families, sizes and colours. The cursor must have the whole document selected, since the
        // merge applies to the selection.
        cursor.mergeCharFormat(plain);
    }
    return document;
}

// The layout is built at once, so layout() can be used before Preparar. Preparar builds another
// one, so changes made to this first layout do not reach the prepared pages.
DietReportRun::DietReportRun(DietReportInputs inputs) : m_in(std::move(inputs))
{
    Construir();
}

DietReportRun::~DietReportRun() = default;

void DietReportRun::Construir()
{
    // Replacing the pointer destroys the previous layout with its data sets and objects, so
    // references taken from layout() end here. It comes first because the handlers and the two
    // fill methods work on the new layout.
    m_layout = BuildDietReportLayout();
    m_logoAvisado = false;
    report::Report& rpt = m_layout->rpt;
    // The handlers capture this. The object can be neither copied nor moved, because of its
    // unique_ptr member and its declared destructor, so the captured pointer holds for as long as
    // the layout does.
    rpt.onBeginDoc = [this] { RptBeginDoc(); };
    rpt.onGetValue = [this](const QString& name, QVariant& value) { RptGetValue(name, value); };
    rpt.onBeforePrint = [this](ReportComponent& c) { RptBeforePrint(c); };
    fillPremisas();
    fillSemanasYComidas();
}

report::PreparedReport DietReportRun::Preparar()
{
    // A fresh layout is needed for each run because RptBeginDoc changes it in place: it translates
    // footer labels, narrows titles beside the logo and sets band heights to 0. A second run on
    // the same layout would translate labels already translated and measure from rectangles
    // already changed.
    Construir();
    return report::prepareReport(m_layout->rpt);
}

int DietReportRun::dia() const { return CurrentInt(m_layout->CdsDias, QStringLiteral("IdDia"), 0); }
int DietReportRun::hora() const { return CurrentInt(m_layout->CdsHoras, QStringLiteral("IdHora"), 0); }

QString DietReportRun::respuesta(Respuesta which, const QString& name)
{
    // A supplied callback replaces the built-in answers completely. When it returns an empty text,
    // that empty text is the answer and respuestaPropia is not tried.
    if (m_in.respuesta)
        return m_in.respuesta(which, name);
    return respuestaPropia(which, name);
}

QString DietReportRun::fecha(const QString& format, const QDate& date) const
{
    if (m_in.traFecha)
        return m_in.traFecha(format, date);
    // Without a callback just two forms exist: "dddd" gives the weekday name, and any other format
    // gives day, month name and year. The format is not passed on to Qt because callers write "d
    // mmmm yyyy", and Qt's letter for the month is the capital M.
    return QLocale(QLocale::Spanish).toString(date, format == QLatin1String("dddd") ? QStringLiteral("dddd")
                                                                                      : QStringLiteral("d MMMM yyyy"));
}

void DietReportRun::fillPremisas()
{
    dataset::DataSet& set = m_layout->CdsPremisas;
    set.emptyDataSet();
    int id = 0;
    // Every sheet switched on prints, however many there are.
    for (const QString& sheet : m_in.premisas) {
        set.append();
        set.fieldByName(u"Id").setAsInteger(++id);
        // The MdPremisas branch of RptBeforePrint reads this field back to find the sheet, so the
        // stored name, at most 199 characters long, is the one used for the lookup.
        set.fieldByName(u"Fichero").setAsString(sheet.left(199));
        set.post();
    }
    set.first();
}

void DietReportRun::fillSemanasYComidas()
{
    // Without a diet this gives no weeks and no meals, so the constructor accepts a null dieta.
    // The three handlers dereference it, so the inputs must hold a diet before Preparar is called.
    const int days = m_in.dieta ? m_in.dieta->GetNumDias() : 0;
    // The weekly planning has one row per meal in use.
    const int meals = m_in.dieta ? int(ComidasEnUso(*m_in.dieta).size()) : 0;
    dataset::DataSet& weeks = m_layout->CdsSemanas;
    weeks.emptyDataSet();
    // Weeks are counted by rounding up: 7 days give 6 / 7 + 1 = 1 week and 8 days give 7 / 7 + 1 =
    // 2. The guard is needed because integer division truncates towards zero, so 0 days would give
    // -1 / 7 + 1 = 1 week.
    if (days > 0)
        for (int w = 1; w <= (days - 1) / 7 + 1; ++w) {
            weeks.append();
            weeks.fieldByName(u"Semana").setAsInteger(w);
            weeks.post();
        }
    weeks.first();
    dataset::DataSet& comidas = m_layout->CdsComidas;
    comidas.emptyDataSet();
    for (int m = 1; m <= meals; ++m) {
        comidas.append();
        comidas.fieldByName(u"Comida").setAsInteger(m);
        comidas.post();
    }
    comidas.first();
}

// Prepares everything that depends on the run's flags and choices. The steps build on one another:
// the logo is placed before the style is applied, the day and dish rows are filled before names
// are answered, and the page overrides follow the general page choice.
void DietReportRun::RptBeginDoc()
{
    const TDieta_Q11& dieta = *m_in.dieta;
    const DietReportChoices& c = m_in.choices;
    report::Report& rpt = m_layout->rpt;
    const QDate start = Inicio(dieta);
    const int days = dieta.GetNumDias();
    const int rows = dieta.GetNumPlatos();

    // 1-2. Footnotes, allergens and the web diet's heading entries.
    m_ctx = DishTextContext{};
    m_ctx.dieta = &dieta;
    m_ctx.bank = m_in.bank;
    m_ctx.choices = c;
    m_ctx.pdfLigero = pdfLigero;
    m_ctx.excluidas = m_in.excluidas;
    m_ctx.traVM = m_in.traVM;
    m_ctx.traVMKey = m_in.traVMKey;
    m_ctx.money = m_in.money;
    m_ctx.strDE = u' ' + m_in.traVM(QStringLiteral("de")) + u' ';
    // Entries and allergen names gathered by an earlier run are dropped here, and so is a printed
    // form left waiting. Otherwise a second Preparar would add to the first run's metadata.
    metadata.clear();
    m_alergenosMC.clear();
    m_impreso.reset();
    if (hacerMenzora) {
        AnyadirMetadato(metadata, QStringLiteral("Titulo"), m_in.portada.lineas[7]);
        AnyadirMetadato(metadata, QStringLiteral("FechaInicio"), QString::number(qint64(dieta.FechaInicio)));
        AnyadirMetadato(metadata, QStringLiteral("NumeroDias"), QString::number(days));
        AnyadirMetadato(metadata, QStringLiteral("NombrePaciente"), m_in.nombrePaciente);
        // The colour becomes one decimal number with red in the lowest byte, then green, then
        // blue. The default title colour (0x1F, 0x3A, 0x5F) gives 31 + 58 * 256 + 95 * 65536 =
        // 6240799. This is the reverse of the byte order in Qt's own rgb value.
        auto rgb = [](const QColor& col) { return QString::number(col.red() | (col.green() << 8) | (col.blue() << 16)); };
        AnyadirMetadato(metadata, QStringLiteral("CboCFT"), rgb(m_in.estilo.cft));
        AnyadirMetadato(metadata, QStringLiteral("CboCTT"), rgb(m_in.estilo.ctt));
        AnyadirMetadato(metadata, QStringLiteral("CboCFS"), rgb(m_in.estilo.cfs));
        AnyadirMetadato(metadata, QStringLiteral("TxtLinkMenzora"), m_in.portada.linkMenzora);
    }

    // 4. The monthly grid without weekends: five columns per week.
    if (c.kind(KindColectividades) && c.option(OptOcultarFinDeSemana))
        if (Band* band = rpt.findBand(QStringLiteral("MdMC5"))) {
            const qreal w = rpt.findPage(QStringLiteral("MesColectividades"))->printableRect().width() / 5;
            for (const char* name : {"MdMC5", "MdMc6", "MdMc7"})
                for (const auto& object : rpt.findBand(QString::fromLatin1(name))->objects()) {
                    if (object->kind() != ReportComponent::Kind::Memo)
                        continue;
                    auto& memo = static_cast<MemoObject&>(*object);
                    const QString t = memo.text;
                    if (!t.startsWith(QLatin1String("[DiaMc"), Qt::CaseInsensitive)
                        && !t.startsWith(QLatin1String("[RecetaMc"), Qt::CaseInsensitive)
                        && !t.startsWith(QLatin1String("[RepartoMc"), Qt::CaseInsensitive))
                        continue;
                    // The cell number follows "Mc" and runs on through the weeks, seven to a week.
                    // "[RecetaMc12]" gives 12, and (12 - 1) % 7 = 4 is the fifth column, which
                    // stays; 13 gives column 5, a weekend cell, which is hidden.
                    const int at = int(t.indexOf(QLatin1String("Mc"), 0, Qt::CaseInsensitive));
                    const int n = t.mid(at + 2).remove(u']').trimmed().toInt();
                    const int column = (n - 1) % 7;
                    if (column >= 5) {
                        memo.visible = false;
                        continue;
                    }
                    // The left edge is set before the width because setLeft moves that edge alone
                    // and so changes the width. The 2 units taken off leave a gap between
                    // neighbouring columns.
                    memo.rect.setLeft(column * w);
                    memo.rect.setWidth(w - 2);
                }
            Q_UNUSED(band);
        }
    // 5. The monthly grid's rows.
    const FilasMensuales filas = FilasDelMes(days, start, c.option(OptAlergenos));
    rpt.findBand(QStringLiteral("MdMc6"))->visible = filas.sexta;
    rpt.findBand(QStringLiteral("MdMc7"))->visible = filas.septima;
    rpt.findBand(QStringLiteral("MdMc8"))->visible = filas.alergenos;

    // 7. The page-footer texts in the bank's language.
    for (const auto& page : rpt.pages()) {
        // Footer objects are found by the page's name plus a suffix, and a page without them is
        // passed over. The static casts rely on both names belonging to memos.
        if (auto* label = static_cast<MemoObject*>(rpt.findObject(page->name() + QStringLiteral("Etiqueta"))))
            label->text = m_in.traVM(label->text);
        // The whole phrase is translated, with [Page] inside it, so that a language can place the
        // number where it needs to. A translation has to keep [Page], or the footer loses the page
        // number.
        if (auto* number = static_cast<MemoObject*>(rpt.findObject(page->name() + QStringLiteral("Pagina"))))
            number->text = m_in.traVM(QStringLiteral("Página [Page]"));
    }

    // 9-11. Logo, then shapes and memos by their style tag.
    ponerLogo();
    // This needs m_anchoDelLogo, which ponerLogo has just set: the title shapes are narrowed by
    // the logo's width. In the opposite order they would be sized from an old value.
    aplicarEstilo();
    leyendasPlanning();
    // The texts of the daily menus print without frame lines.
    for (const char* name : {"Memo284", "Memo285", "Memo290", "Memo291", "Memo292", "Memo128", "Memo243", "Memo27", "Memo29",
                             "Memo24", "Memo25", "Memo26", "Memo279", "Memo28"})
        if (report::ReportObject* object = rpt.findObject(QString::fromLatin1(name)))
            object->frame.setAll(false);

    // 12. Family.
    m_ctx.factorFamilia = m_in.familia ? m_in.factorFamilia : 1;

    // 13-14. Days, meal rows and the pseudo-day of repeated dishes.
    dataset::DataSet& dias = m_layout->CdsDias;
    dias.emptyDataSet();
    for (int d = 0; d < days; ++d) {
        dias.append();
        dias.fieldByName(u"IdDia").setAsInteger(d);
        dias.post();
    }
    m_hayDiaMenosUno = false;
    // Repeated dishes hang from an extra row with IdDia -1, appended after the real days and only
    // when there are such dishes. Code that uses dia() as an index must therefore test for d >= 0
    // first or clamp the value.
    if (c.option(OptRepetidas)) {
        m_ctx.repetidos = CalcularPlatosRepetidos(dieta);
        if (!m_ctx.repetidos.empty()) {
            dias.append();
            dias.fieldByName(u"IdDia").setAsInteger(-1);
            dias.post();
            m_hayDiaMenosUno = true;
        }
    }
    dias.first();
    dataset::DataSet& horas = m_layout->CdsHoras;
    horas.emptyDataSet();
    for (int p = 0; p < rows; ++p) {
        horas.append();
        horas.fieldByName(u"IdHora").setAsInteger(p);
        horas.post();
    }
    horas.first();

    // 15. The shopping list.
    m_layout->CdsCompra.emptyDataSet();
    // The callback receives an emptied set, and without a callback the list stays empty. The
    // cursor is put on the first row afterwards, wherever the filling left it.
    if (m_in.calcularListaCompra)
        m_in.calcularListaCompra(m_layout->CdsCompra);
    m_layout->CdsCompra.first();

    // 16. The pages to print.
    for (int i = 0; i < KindCount; ++i)
        if (report::ReportPage* page = rpt.findPage(QString::fromUtf8(Kinds()[size_t(i)].page)))
            page->visible = c.kind(i);
    // The advice page needs both its switch and at least one sheet. This reads the visible flag
    // that the loop above has just set, and the groups-only rule below also has to follow that
    // loop, or the loop would turn its pages on again.
    rpt.findPage(QStringLiteral("Premisas"))->visible =
        rpt.findPage(QStringLiteral("Premisas"))->visible && !m_layout->CdsPremisas.isEmpty();
    if (c.option(OptSoloGrupos)) {
        rpt.findPage(QStringLiteral("ListaCompra"))->visible = false;
        rpt.findPage(QStringLiteral("RecetasAlternativas"))->visible = false;
    }
    // 17. A new page for each day under option 9.
    for (const QString& name : BandasDeDias())
        if (Band* band = rpt.findBand(name))
            band->startNewPage = c.option(OptNuevaPaginaDia);
    // 18. Flags of the day footer.
    m_aceite = c.option(OptAceite) && !c.option(OptSoloGrupos);
    m_familia = m_in.familia && !c.option(OptSoloGrupos);
    m_reparto = c.option(OptReparto) && !c.option(OptSoloGrupos);
    // 19. Stretched objects take just the height of their content.
    for (const char* name : {"Child23", "Child36", "Footer9", "Child2", "Child1", "Child33"})
        if (Band* band = rpt.findBand(QString::fromLatin1(name)))
            band->height = 0;
    if (auto* oil = rpt.findObject(names::AceiteMenuDelDia))
        oil->rect.setHeight(0);
}

void DietReportRun::ponerLogo()
{
    // The width starts at 0 so that each early return below leaves aplicarEstilo with no logo to
    // make room for, and the title shapes keep their full width.
    m_anchoDelLogo = 0;
    if (!m_in.usarLogo || m_in.logo.isEmpty() || QFileInfo(m_in.logo).size() <= 0)
        return;
    QImageReader reader(m_in.logo);
    const QImage image = reader.read();
    if (image.isNull()) {
        // A logo that cannot be read leaves the titles without it; the report goes on.
        if (m_in.log && !m_logoAvisado)
            m_in.log(QStringLiteral("Diet report: the logo %1 cannot be read (%2); printed without it.")
                         .arg(m_in.logo, reader.errorString()));
        m_logoAvisado = true;
        return;
    }
    report::Report& rpt = m_layout->rpt;
    for (const auto& page : rpt.pages()) {
        auto* title = dynamic_cast<MemoObject*>(rpt.findObject(page->name() + QStringLiteral("Titulo")));
        // Only a title that is a memo in a page header band makes room for the logo. Pages with no
        // such title, or with it in another kind of band, get no logo.
        if (!title || !title->band() || title->band()->bandKind != report::BandKind::PageHeader)
            continue;
        Band& band = *title->band();
        const qreal bandWidth = page->printableRect().width();
        const LogoPlace place = LugarDelLogo(QSizeF(image.size()), title->rect.height(), bandWidth, m_in.logoALaDerecha);
        title->rect.setLeft(place.titleLeft);
        title->rect.setWidth(place.titleWidth);
        title->alignment = (title->alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        const QString name = page->name() + QStringLiteral("Logo");
        // The picture is looked up by name before it is added, so a second pass over the same
        // layout moves the existing logo instead of putting another on top of it.
        auto* picture = dynamic_cast<report::PictureObject*>(band.findObject(name));
        if (!picture)
            picture = &band.addPicture(name, place.picture);
        picture->rect = place.picture;
        picture->image = image;
        picture->keepAspectRatio = false;
        // One value serves the whole report. It keeps the width from the last title handled, and
        // aplicarEstilo takes it for the title shape of each page.
        m_anchoDelLogo = place.picture.width();
    }
}

void DietReportRun::aplicarEstilo()
{
    const EstiloInforme& e = m_in.estilo;
    report::Report& rpt = m_layout->rpt;
    QString titulo = m_in.portada.lineas[7];
    // The marker <13> in the title stands for a line break on the cover and becomes a space in the
    // page headers: "Dieta<13>Semanal" prints on two lines and then as "Dieta Semanal". The cover
    // text works on a copy and must come first, because the next line changes titulo itself.
    const QString portada = QString(titulo).replace(QStringLiteral("<13>"), QStringLiteral("\n"));
    const QString cabecera = titulo.replace(QStringLiteral("<13>"), QStringLiteral(" "));
    // 0 centres and 1 aligns left; any other number keeps the horizontal alignment the memo
    // already has. The vertical alignment is the middle in all three cases.
    auto align = [](int a, Qt::Alignment current) -> Qt::Alignment {
        const Qt::Alignment vertical = Qt::AlignVCenter;
        if (a == 0)
            return Qt::AlignHCenter | vertical;
        if (a == 1)
            return Qt::AlignLeft | vertical;
        return (current & Qt::AlignHorizontal_Mask) | vertical;
    };
    for (const auto& page : rpt.pages()) {
        const qreal bandWidth = page->printableRect().width();
        for (const auto& band : page->bands())
            for (const auto& object : band->objects()) {
                const QString& tag = object->tag;
                if (object->kind() == ReportComponent::Kind::Shape) {
                    auto& shape = static_cast<ShapeObject&>(*object);
                    QColor colour;
                    if (tag == QLatin1String("T"))
                        colour = e.cft;
                    else if (tag == QLatin1String("S"))
                        colour = e.cfs;
                    else if (tag == QLatin1String("P"))
                        colour = e.cfp;
                    else
                        continue;
                    shape.shape = ShapeObject::Shape::RoundRectangle;
                    shape.radius = 6;
                    shape.brush = colour;
                    shape.pen = QPen(colour, 1);
                    // The title shape gives up the logo's width plus a gap of 10. On a band of 700
                    // with a logo of 80 the shape is 610 wide; with the logo on the left it starts
                    // at 90 and still ends at 700. moveLeft keeps the width just set, which
                    // setLeft would not.
                    if (tag == QLatin1String("T") && m_anchoDelLogo > 0) {
                        shape.rect.setWidth(bandWidth - m_anchoDelLogo - 10);
                        if (!m_in.logoALaDerecha)
                            shape.rect.moveLeft(m_anchoDelLogo + 10);
                    }
                    continue;
                }
                if (object->kind() == ReportComponent::Kind::Line) {
                    if (tag == QLatin1String("M"))
                        static_cast<report::LineObject&>(*object).pen.setColor(e.ctm);
                    continue;
                }
                if (object->kind() != ReportComponent::Kind::Memo)
                    continue;
                auto& memo = static_cast<MemoObject&>(*object);
                auto font = [&memo](const QString& family, int size) {
                    memo.font.setFamily(family);
                    // Qt accepts only point sizes above zero, so a size of 0 or less in the style
                    // becomes 1.
                    memo.font.setPointSize(qMax(1, size));
                };
                if (tag == QLatin1String("P")) {
                    memo.alignment = align(e.ap, memo.alignment);
                    memo.gapX = 30;
                    // With no title text the memo keeps the text it has in the layout. The same
                    // holds for the page header titles below.
                    if (!portada.isEmpty())
                        memo.text = portada;
                    memo.fill = Qt::transparent;
                    font(e.fuentes, e.ttp);
                    memo.colour = e.ctp;
                } else if (tag == QLatin1String("T")) {
                    memo.alignment = align(e.at, memo.alignment);
                    memo.gapX = 10;
                    memo.gapY = 0;
                    if (!cabecera.isEmpty())
                        memo.text = cabecera;
                    // The title is free text, so brackets in it print as written instead of being
                    // looked up as names.
                    memo.allowExpressions = false;
                    memo.fill = Qt::transparent;
                    font(e.fuentes, e.ttt);
                    memo.colour = e.ctt;
                } else if (tag == QLatin1String("SS")) {
                    memo.fill = e.cfs;
                    font(e.fuentes2, e.tts);
                    memo.colour = e.cts;
                } else if (tag == QLatin1String("S")) {
                    memo.fill = Qt::transparent;
                    font(e.fuentes2, memo.name() == names::DiaMenuDelDia ? 2 * e.tts : e.tts);
                    memo.colour = e.cts;
                } else if (tag == QLatin1String("N")) {
                    // The shopping list's box keeps its own font family, since the style's family
                    // is for text, and is 2 points larger than its line: 12 for the default 10.
                    const bool box = memo.name() == names::CasillaCompra;
                    font(box ? memo.font.family() : e.fuentes2, box ? e.ttn + 2 : e.ttn);
                    memo.colour = e.ctn;
                } else if (tag == QLatin1String("M")) {
                    memo.frame.pen.setColor(e.ctm);
                    font(e.fuentes2, e.ttm);
                    memo.colour = e.ctm;
                } else if (tag == QLatin1String("D")) {
                    memo.frame.pen.setColor(e.ctd);
                    font(e.fuentes2, e.ttd);
                    memo.colour = e.ctd;
                }
            }
    }
    // The menu of the day writes its day at twice the subtitle's size: the
    // day's box, and its band under it, take the height of that line.
    if (auto* day = dynamic_cast<MemoObject*>(rpt.findObject(names::DiaMenuDelDia)); day && day->band()) {
        Band& band = *day->band();
        // The space under the day is measured before the heights change, so that it can be put
        // back. If the day ends at 30 in a band of 40, below is 10, and when the day grows to end
        // at 36 the band becomes 46. The font must already have its final size, so this follows
        // the style loop.
        const qreal below = band.height - day->rect.bottom();
        const qreal height = qMax<qreal>(24, rpt.metrics().height(day->font) + 2 * day->gapY + 4);
        for (const auto& object : band.objects())
            if (object->kind() == ReportComponent::Kind::Shape && object->rect.top() == day->rect.top())
                object->rect.setHeight(height);
        day->rect.setHeight(height);
        band.height = day->rect.bottom() + below;
    }
}

// Applies to the optional bands what BandasOpcionales decides from the texts found and the
// choices. A band that may not stretch is cut to a height of 1, and names without a band in this
// layout are skipped.
void DietReportRun::colapsar(const ContentFlags& flags)
{
    report::Report& rpt = m_layout->rpt;
    for (const BandState& state : BandasOpcionales(flags, m_in.choices)) {
        Band* band = rpt.findBand(state.band);
        if (!band)
            continue;
        band->stretch = state.stretch;
        if (!state.stretch)
            band->height = 1;
        band->visible = state.visible;
    }
}

// Answers one bracketed name for the current day and dish. The branches work out the text and note
// which sections have content; then come the collapsing of bands, the web entry and finally the
// printed form. That order matters, because the web entry records the answer before the printed
// form replaces it.
void DietReportRun::RptGetValue(const QString& rawName, QVariant& value)
{
    const QString name = rawName.trimmed();
    const QString key = name.toLower();
    const DietReportChoices& c = m_in.choices;
    const TDieta_Q11& dieta = *m_in.dieta;
    const QDate start = Inicio(dieta);
    const int d = dia();
    const int p = hora();
    ContentFlags flags;
    if (c.option(OptSoloGrupos))
        flags.elaboracion = flags.ingredientes = false;
    auto strip = [this](const QString& text) { return pdfLigero ? QuitarEtiquetas(text) : text; };
    // Both sides are put in lower case, so names match whatever their capitals. They are read as
    // UTF-8 because some, such as "Alergénicos", carry accents.
    auto is = [&key](const char* n) { return key == QString::fromUtf8(n).toLower(); };
    auto starts = [&key](const char* n) { return key.startsWith(QString::fromUtf8(n).toLower()); };

    QString answer;
    bool collapse = true;
    bool web = true;
    // The prefix tests take whole families of numbered cells. A new name beginning with NC, DiaP
    // or ComidaP would be caught here and never reach the exact tests further down.
    if (starts("ComidaDiaPV_")) {
        answer = respuesta(Respuesta::PlanningVertical, name);
        collapse = web = false;
    } else if (starts("NC")) {
        answer = respuesta(Respuesta::NombreComidaPV, name);
        collapse = web = false;
    } else if (starts("DiaP")) {
        answer = respuesta(Respuesta::DiaPlanning, name);
    } else if (starts("ComidaP")) {
        answer = respuesta(Respuesta::ComidaPlanning, name);
    } else if (is("NombrePaciente")) {
        const QString label = m_in.portada.textoAlternativoAPaciente.isEmpty() ? m_in.traVM(QStringLiteral("Paciente"))
                                                                               : m_in.portada.textoAlternativoAPaciente;
        answer = label + QStringLiteral(": ") + (pdfLigero ? QString() : QStringLiteral("<b>")) + m_in.nombrePaciente;
    } else if (is("Combinado")) {
        QString text;
        // Joins the parts with a blank line between them and skips empty ones, so a missing
        // section leaves no gap.
        auto add = [&text](const QString& part) {
            if (part.isEmpty())
                return;
            if (!text.isEmpty())
                text += QStringLiteral("\n\n");
            text += part;
        };
        const QString ing = ObtenerTextoIngredientes(m_ctx, d, p);
        // The flag tells whether the dish has such a text, even when the option keeps it from
        // being added. colapsar passes the choices along separately.
        flags.ingredientes = !ing.isEmpty();
        add(c.option(OptIngredientes) ? ing : QString());
        const QString ela = ObtenerTextoElaboracion(m_ctx, d, p);
        flags.elaboracion = !ela.isEmpty();
        add(c.option(OptElaboracion) ? ela : QString());
        // Notes and allergens come from calls to this same method, so each also collapses bands
        // with its own flags and, for the web diet, records its own entry. The collapse for the
        // combined text runs after both.
        QVariant notes;
        RptGetValue(QStringLiteral("Notas"), notes);
        add(notes.toString());
        QVariant allergens;
        RptGetValue(QStringLiteral("Alergénicos"), allergens);
        add(allergens.toString());
        answer = text;
    } else if (is("TextoDerecha")) {
        answer = m_in.nombrePaciente.toUpper();
        if (start.isValid())
            answer += QStringLiteral(" - ") + fecha(QStringLiteral("dddd"), start) + QStringLiteral(", ")
                      + fecha(QStringLiteral("d mmmm yyyy"), start);
    } else if (is("Centro")) {
        answer = m_in.portada.lineas[5];
    } else if (is("Doctor")) {
        answer = m_in.portada.lineas[6];
    } else if (is("NumDias")) {
        // The count is returned as a number and leaves at once, so it passes through neither the
        // collapsing, the web entry nor the removal of tags.
        value = m_layout->CdsDias.recordCount();
        return;
    } else if (is("IngCompra")) {
        dataset::DataSet& compra = m_layout->CdsCompra;
        answer = LineaCompra(compra.fieldByName(u"Gramos").asFloat(), compra.fieldByName(u"Nombre").asString(),
                             compra.fieldByName(u"Precio").asFloat(), c, m_in.traVM,
                             m_in.money ? m_in.money : [](double v) { return QString::number(v, 'f', 2); });
    } else if (key.startsWith(QLatin1String("portadalinea")) && key.size() == 13 && key.at(12) >= u'1' && key.at(12) <= u'5') {
        // The key has 12 letters and one digit from 1 to 5, which is moved to a zero-based index:
        // "PortadaLinea3" reads lineas[2]. Entries 5 and 6 are reached as Centro and Doctor, and
        // entry 7 is the report title.
        answer = m_in.portada.lineas[key.at(12).digitValue() - 1];
    } else if (is("FechaPortada")) {
        if (start.isValid())
            answer = m_in.traVM(QStringLiteral("Fecha:")) + QStringLiteral(" <b>") + fecha(QStringLiteral("dddd"), start)
                     + QStringLiteral(", ") + fecha(QStringLiteral("d mmmm yyyy"), start);
    } else if (is("TextoCopyright")) {
        answer = m_in.portada.textoAPieDePagina;
    } else if (is("FichaTecnica")) {
        answer = SepararTituloFinal(respuesta(Respuesta::FichaTecnica, name)).ficha;
    } else if (is("FichaTecnicaTitulo")) {
        answer = SepararTituloFinal(respuesta(Respuesta::FichaTecnica, name)).titulo;
    } else if (is("FichaTecnicaC1") || is("FichaTecnicaC2")) {
        answer = strip(respuesta(Respuesta::FichaTecnicaColumna, name));
    } else if (starts("DiaMc")) {
        answer = respuesta(Respuesta::DiaMc, name);
    } else if (is("RecetaSG")) {
        answer = respuesta(Respuesta::RecetaSG, name);
    } else if (starts("RecetaMc")) {
        answer = respuesta(Respuesta::RecetaMc, name);
    } else if (is("AlérgenosMC")) {
        answer = respuesta(Respuesta::AlergenosMC, name);
    } else if (starts("RepartoMc")) {
        answer = respuesta(Respuesta::RepartoMc, name);
    } else if (is("Dia")) {
        answer = TituloDia(d, start, c.option(OptDiaSemana), m_in.traVM, m_in.tra);
    } else if (is("Hora")) {
        // The dish position is turned into a meal number through dieta.Comidas; a position outside
        // that list is used as the meal number itself.
        const int slot = p >= 0 && p < int(dieta.Comidas.size()) ? int(dieta.Comidas[size_t(p)]) : p;
        answer = m_in.traVM(m_in.nombreComida ? m_in.nombreComida(slot) : QString());
        // The first dish of a day carries the free-day mark for the whole day, so the meal name
        // gives way to "Día Libre" on all its rows. The pseudo-day -1 is left out.
        if (d >= 0 && PlatoEn(dieta, d, 0).DiaLibre)
            answer = m_in.tra(QStringLiteral("Día Libre"));
    } else if (is("Receta")) {
        answer = ObtenerTituloPlato(m_ctx, d, p, false, !c.option(OptOcultarGramosTitulo));
    } else if (is("RecetaPlanning")) {
        // The two options have opposite senses: the dish title shows its grams unless one hides
        // them, while the planning shows them only when the other asks for it.
        answer = ObtenerTituloPlato(m_ctx, d, p, false, c.option(OptGramosPlanning));
    } else if (is("Elaboracion")) {
        answer = ObtenerTextoElaboracion(m_ctx, d, p);
        // The flag is taken before the option can clear the answer; taken afterwards, it would
        // mistake a switched-off text for a missing one.
        flags.elaboracion = !answer.isEmpty();
        if (!c.option(OptElaboracion))
            answer.clear();
    } else if (is("Alergénicos")) {
        if (c.option(OptAlergenos))
            answer = respuesta(Respuesta::Alergenos, name);
        flags.alergenos = !answer.isEmpty();
    } else if (is("Ingredientes")) {
        answer = ObtenerTextoIngredientes(m_ctx, d, p);
        flags.ingredientes = !answer.isEmpty();
        if (!c.option(OptIngredientes))
            answer.clear();
    } else if (is("RecetasAlternativas")) {
        answer = ObtenerRecetasAlternativas(m_ctx, d, p);
    } else if (is("Aceite")) {
        answer = respuesta(Respuesta::Aceite, name);
    } else if (is("RepartoComidas")) {
        answer = respuesta(Respuesta::RepartoComidas, name);
    } else if (is("Notas")) {
        if (!c.option(OptSoloGrupos) && c.option(OptNotas)) {
            // The pseudo-day reads its notes from day 0, since -1 is no valid day. A note that
            // begins with <NotaAlPie> is not given here, and a position without a recipe gives no
            // note even when one is stored.
            const tPlato plato = PlatoEn(dieta, qMax(d, 0), p);
            if (!plato.Nota.isEmpty() && !plato.Nota.startsWith(QLatin1String("<NotaAlPie>"), Qt::CaseInsensitive))
                answer = m_in.traVM(QStringLiteral("Nota")) + QStringLiteral(": ") + plato.Nota;
            if (plato.Receta == 0)
                answer.clear();
        }
        flags.notas = !answer.isEmpty() && !c.option(OptSoloGrupos);
    } else {
        // An unknown name goes back in its brackets, so that it shows as written. It neither
        // touches the optional bands nor enters the web diet.
        answer = u'[' + name + u']';
        collapse = web = false;
    }

    if (collapse)
        colapsar(flags);
    if (web && hacerMenzora) {
        FilaCompra fila;
        if (is("IngCompra")) {
            dataset::DataSet& compra = m_layout->CdsCompra;
            fila = {int(compra.fieldByName(u"Semana").asInteger()), int(compra.fieldByName(u"ID").asInteger()),
                    compra.fieldByName(u"Familia").asString()};
            // A shopping line also files its week and food family, so that the entry has its
            // headings. For week 2 and the family Fruta the keys are "SemanaCompra:2" and
            // "SemanaCompra:2:Familia:Fruta".
            const QString week = QStringLiteral("SemanaCompra:") + QString::number(fila.semana);
            AnyadirMetadato(metadata, week, QString::number(fila.semana));
            AnyadirMetadato(metadata, week + QStringLiteral(":Familia:") + fila.familia, fila.familia);
        }
        const QString webKey = ClaveWeb(name, d, p, fila);
        if (!webKey.isEmpty())
            AnyadirMetadato(metadata, webKey, answer.trimmed());
    }
    // A light PDF prints no bold, italics or underlining.
    if (m_impreso) {
        answer = *m_impreso;
        // The printed form serves one answer. If it stayed set, the next name would print this
        // one's text.
        m_impreso.reset();
    }
    value = pdfLigero ? QuitarEtiquetas(answer) : answer;
}

void DietReportRun::RptBeforePrint(ReportComponent& component)
{
    if (!component.isBand()) {
        if (component.kind() == ReportComponent::Kind::Memo)
            m_memo = static_cast<const MemoObject*>(&component);
        else if (component.kind() == ReportComponent::Kind::Picture
                 && component.name().compare(QLatin1String("PicturePhotoReceta"), Qt::CaseInsensitive) == 0)
            fotoReceta(static_cast<report::PictureObject&>(component));
        return;
    }
    auto& band = static_cast<Band&>(component);
    const QString& name = band.name();
    const TDieta_Q11& dieta = *m_in.dieta;
    // A true result means that the band has been dealt with, and the general rules below must not
    // change it again.
    if (reglasDeBanda(band))
        return;
    if (BandasDeComidas().contains(name)) {
        const int d = dia();
        // Visibility is worked out again for each row, because the same band object prints many
        // times. The tests that follow can only hide what this one shows, so a hidden weekend day
        // wins over the rest.
        band.visible = HayQueMostrarComida(hora(), d, dieta.Comidas, m_ctx.repetidos);
        // The meal-row bands that carry the dish print only with a dish.
        if (band.visible && (name == QLatin1String("DetailData5") || name == QLatin1String("DetailData7")))
            band.visible = !platoVacio(d, hora());
        if (ocultarFinDeSemana(d))
            band.visible = false;
        return;
    }
    if (PiesDeDia().contains(name)) {
        const int d = dia();
        const bool libre = d >= 0 && PlatoEn(dieta, d, 0).DiaLibre;
        band.visible = PieDelDiaVisible(m_aceite, m_familia, m_reparto, m_ctx.textoNotasAlPie, d, libre,
                                        name == QLatin1String("Footer9") && m_in.choices.option(OptAlergenos));
        // This memo follows whichever day footer is about to print, so it disappears together with
        // that band.
        if (auto* memo = m_layout->rpt.findObject(names::PieMenuDelDia))
            memo->visible = band.visible;
        return;
    }
    if (name == QLatin1String("MdPremisas")) {
        // The sheet is cleared first, so that a sheet whose file is missing or
        // empty prints nothing rather than the sheet before it.
        auto* memo = dynamic_cast<MemoObject*>(band.findObject(QStringLiteral("RtfPremisa")));
        if (!memo)
            return;
        memo->document.reset();
        memo->text.clear();
        const QString sheet = m_layout->CdsPremisas.fieldByName(u"Fichero").asString();
        auto copy = [&](const char* from) {
            if (auto* rich = dynamic_cast<MemoObject*>(m_layout->rpt.findObject(QString::fromLatin1(from)))) {
                memo->text = pdfLigero ? QuitarEtiquetas(rich->text) : rich->text;
                memo->document = rich->document;
            }
        };
        // The two built-in sheets are copied from memos of the layout; other names are files, so
        // "Fibra" reads "Fibra.Premisa" in the folder. A name holding a slash or backslash is not
        // looked up, because it must be a plain file name there. When nothing is found the memo
        // stays empty.
        if (sheet == QLatin1String("Base 1"))
            copy("Rich1");
        else if (sheet == QLatin1String("Base 2"))
            copy("Rich2");
        else if (!m_in.carpetaPremisas.isEmpty() && !sheet.contains(u'/') && !sheet.contains(u'\\'))
            memo->document = CargarPremisa(QDir(m_in.carpetaPremisas).filePath(sheet + QStringLiteral(".Premisa")), pdfLigero);
        return;
    }
    // The heading takes its week from the shopping row that is current when the group header
    // prints, for example "Semana 2".
    if (name == QLatin1String("GroupHeader2")) {
        if (auto* memo = dynamic_cast<MemoObject*>(band.findObject(QStringLiteral("MemoSemanaCompra"))))
            memo->text = m_in.traVM(QStringLiteral("Semana")) + u' '
                         + QString::number(m_layout->CdsCompra.fieldByName(u"Semana").asInteger());
    }
}

} // namespace dietreport
