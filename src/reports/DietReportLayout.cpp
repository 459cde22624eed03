/*
 * Lays out the whole diet report in code: pages, bands, memos, pictures and the in-memory tables
 * that feed them. BuildDietReportLayout declares the tables, then runs one function per page
 * design, all through a single Builder that sets the fonts by tag and numbers the objects left
 * unnamed. Nothing is printed here: bracketed texts such as "[Receta]" are placeholders, and
 * several objects start hidden or empty. Bands point at tables and at other bands by address, so
 * the layout object has to stay in place as long as its report is used. Object names are a
 * contract, and NombresUsados gathers those that must not change unnoticed.
 */
#include "reports/DietReportLayout.h"

#include "reports/AdviceSheets.h"
#include "reports/DietReportOptions.h"

namespace dietreport {

using report::Band;
using report::BandKind;
using report::MemoObject;
using report::ReportPage;
using report::ShapeObject;

// Builder::memo picks among these three families by tag: this one for "P" and "T", the body font
// for "N", the text font for the other tags. The shopping list's tick box also takes this one.
QString FuenteTitulos() { return QStringLiteral("DejaVu Sans"); }
QString FuenteTextos() { return QStringLiteral("Liberation Sans"); }
QString FuenteCuerpo() { return QStringLiteral("Liberation Serif"); }

// The detail bands bound to the meals table, one for each day design. The order follows neither
// the band numbers nor the build order: DetailData8 (photos) stands before DetailData7
// (alternatives), though its page is built later.
const QStringList& BandasDeComidas()
{
    static const QStringList bands = {QStringLiteral("DetailData1"), QStringLiteral("DetailData5"), QStringLiteral("DetailData3"),
                                      QStringLiteral("DetailData2"), QStringLiteral("DetailData6"), QStringLiteral("DetailData8"),
                                      QStringLiteral("DetailData7"), QStringLiteral("DetailData9")};
    return bands;
}

// The day bands, without MasterData12 of the "MenuDelDia" page, which NombresUsados adds by hand.
// The list has seven entries against eight in BandasDeComidas and another order, so an index into
// one does not fit the other: item 0 here belongs to the landscape menu, item 0 there to
// "MenuDiario".
const QStringList& BandasDeDias()
{
    static const QStringList bands = {QStringLiteral("MasterData9"),  QStringLiteral("MasterData4"), QStringLiteral("MasterData5"),
                                      QStringLiteral("MasterData6"),  QStringLiteral("MasterData10"), QStringLiteral("MasterData13"),
                                      QStringLiteral("MasterData11")};
    return bands;
}

// The day-end footers that print "[Aceite]". Footer7 of the alternatives page is left out because
// it is an empty spacer.
const QStringList& PiesDeDia()
{
    static const QStringList bands = {QStringLiteral("Footer1"), QStringLiteral("Footer2"), QStringLiteral("Footer3"),
                                      QStringLiteral("Footer5"), QStringLiteral("Footer6"), QStringLiteral("Footer8"),
                                      QStringLiteral("Footer9")};
    return bands;
}

namespace {

// The names whose memos render <b>, <i> and <u>.
bool ConEtiquetas(const QString& text)
{
    // The comparison takes the memo's whole text, so a placeholder mixed with other words, as in
    // "[Centro] - [Doctor]", stays plain. Numbered cells are matched by prefix: "[ComidaP3]" and
    // "[RecetaMc36]" both pass. "[Receta]" is not in the list, so a value put there is not read as
    // markup.
    static const QStringList names = {
        QStringLiteral("[Aceite]"),        QStringLiteral("[Alergénicos]"),   QStringLiteral("[AlérgenosMC]"),
        QStringLiteral("[Combinado]"),     QStringLiteral("[Elaboracion]"),   QStringLiteral("[FechaPortada]"),
        QStringLiteral("[FichaTecnica]"),  QStringLiteral("[FichaTecnicaC1]"), QStringLiteral("[FichaTecnicaC2]"),
        QStringLiteral("[FichaTecnicaTitulo]"),
        QStringLiteral("[Hora]"),          QStringLiteral("[Ingredientes]"),  QStringLiteral("[Notas]"),
        QStringLiteral("[RecetasAlternativas]"), QStringLiteral("[RepartoComidas]")};
    // The cells and dish titles that carry allergen icons are markup too.
    return names.contains(text) || text == QLatin1String("[RecetaSG]") || text.startsWith(QLatin1String("[ComidaP"))
           || text.startsWith(QLatin1String("[RecetaMc")) || text.startsWith(QLatin1String("[ComidaDiaPV_"));
}

// Adds pages, bands and objects to one layout, which it holds by reference. The same instance
// serves all the pages so that its counters run on and the generated names do not repeat from page
// to page.
class Builder
{
public:
    explicit Builder(DietReportLayout& layout) : m_layout(layout) {}

    // Gives the page 20 mm margins on all sides. A page that wants others changes them on the
    // returned reference before it calls frame() or width(), since the positions are worked out
    // from the printable width at that moment and are not recalculated. The column width counts
    // only with more than one column.
    ReportPage& page(const QString& name, bool landscape, int columns = 1, qreal columnMm = 0)
    {
        ReportPage& p = m_layout.rpt.addPage(name);
        p.landscape = landscape;
        p.leftMarginMm = p.topMarginMm = p.rightMarginMm = p.bottomMarginMm = 20;
        p.columns = columns;
        p.columnWidthMm = columnMm;
        return p;
    }

    static qreal width(const ReportPage& p) { return p.printableRect().width(); }
    // Falls back to the full width on a page with one column, so helpers shared by both sorts of
    // page need not look at a column width of 0.
    static qreal columnWidth(const ReportPage& p) { return p.columns > 1 ? p.columnWidth() : width(p); }

    // The tag decides the starting font: "P" and "T" give the title family at 14 points, "M" the
    // text family at 8, "N" the body family at 10, and the rest the text family at 10. Callers
    // that need another size change it afterwards. The tag is also kept on the memo. A name is
    // generated only when none is given.
    MemoObject& memo(Band& band, const QRectF& rect, const QString& text, const QString& tag, const QString& name = {})
    {
        MemoObject& m = band.addMemo(name.isEmpty() ? next() : name, rect, text);
        m.tag = tag;
        const bool title = tag == QLatin1String("P") || tag == QLatin1String("T");
        m.font = QFont(title ? FuenteTitulos() : tag == QLatin1String("N") ? FuenteCuerpo() : FuenteTextos(),
                       tag == QLatin1String("M") ? 8 : title ? 14 : 10);
        // The patient's name counts as markup on the cover alone, which is recognised by its
        // band's name; the same placeholder in the "MenuDelDia" header stays plain. Renaming
        // "PortadaBanda" would silently turn this off.
        if (ConEtiquetas(text) || (text == QLatin1String("[NombrePaciente]") && band.name() == QLatin1String("PortadaBanda"))) {
            m.allowHtml = true;
            m.valuesAreMarkup = true;
        }
        return m;
    }

    // A memo that grows to its text in a band that grows with it.
    MemoObject& grow(Band& band, const QRectF& rect, const QString& text, const QString& tag, const QString& name = {})
    {
        MemoObject& m = memo(band, rect, text, tag, name);
        m.stretch = true;
        band.stretch = true;
        return m;
    }

    // Boxes share their counter with the rules that frame() draws, so the numbers have gaps: the
    // cover takes Shape1 and Shape2, and the next page's frame() makes Shape3 and then Line4.
    ShapeObject& box(Band& band, const QRectF& rect, const QString& tag)
    {
        ShapeObject& s = band.addShape(QStringLiteral("Shape") + QString::number(++m_shapes), rect,
                                       ShapeObject::Shape::RoundRectangle);
        s.tag = tag;
        return s;
    }

    // The page header with the title box, the centre and doctor, and the
    // patient; the footer with a rule, the label, the copyright and the page.
    void frame(ReportPage& p, const QString& label, const QString& headerName = {})
    {
        // Every name is built from the page's own: "Planning" gives "PlanningCabecera",
        // "PlanningTitulo", "PlanningPie", "PlanningEtiqueta" and "PlanningPagina". Only the
        // header band's name can be replaced by the caller. In the 70 units of the header the
        // title box takes 0 to 40 and the line of small texts 44 to 62.
        const qreal w = width(p);
        Band& header = p.addBand(BandKind::PageHeader, headerName.isEmpty() ? p.name() + QStringLiteral("Cabecera") : headerName, 70);
        box(header, QRectF(0, 0, w, 40), QStringLiteral("T"));
        MemoObject& title = memo(header, QRectF(0, 0, w, 40), QStringLiteral("Informe de Dieta Personalizado"), QStringLiteral("T"),
                                 p.name() + QStringLiteral("Titulo"));
        title.alignment = Qt::AlignCenter;
        memo(header, QRectF(0, 44, w / 2, 18), QStringLiteral("[Centro] - [Doctor]"), QStringLiteral("M"));
        memo(header, QRectF(w / 2, 44, w / 2, 18), QStringLiteral("[TextoDerecha]"), QStringLiteral("M")).alignment =
            Qt::AlignRight | Qt::AlignTop;
        // An empty label means a page without a footer, as the monthly page asks. Such a page has
        // no "Pie" band to look up.
        if (label.isEmpty())
            return;
        Band& footer = p.addBand(BandKind::PageFooter, p.name() + QStringLiteral("Pie"), 24);
        footer.addLine(QStringLiteral("Line") + QString::number(++m_shapes), QRectF(0, 2, w, 0)).tag = QStringLiteral("M");
        memo(footer, QRectF(0, 5, w / 3, 16), label, QStringLiteral("M"), p.name() + QStringLiteral("Etiqueta"));
        memo(footer, QRectF(w / 3, 5, w / 3, 16), QStringLiteral("[TextoCopyright]"), QStringLiteral("M")).alignment =
            Qt::AlignHCenter | Qt::AlignTop;
        memo(footer, QRectF(2 * w / 3, 5, w / 3, 16), QStringLiteral("Página [Page]"), QStringLiteral("M"),
             p.name() + QStringLiteral("Pagina"))
            .alignment = Qt::AlignRight | Qt::AlignTop;
    }

    // The band keeps the table's address, not its rows, so the table can be filled after the
    // layout is built. Bands that print a fixed number of rows skip this helper and set rowCount
    // instead.
    Band& data(ReportPage& p, BandKind kind, const QString& name, dataset::DataSet* set, qreal height)
    {
        Band& b = p.addBand(kind, name, height);
        b.dataSet = set;
        return b;
    }

    // A band has a single child link, so a second call with the same parent would replace the
    // first child. To print several bands in a row, hang each from the one before, as chain()
    // does. The address is kept while more bands are added to the page, which relies on the page
    // not moving its bands.
    Band& child(ReportPage& p, Band& parent, const QString& name, qreal height)
    {
        Band& b = p.addBand(BandKind::Child, name, height);
        parent.child = &b;
        return b;
    }

    // The day heading: a rounded box and "[Dia]".
    Band& dia(ReportPage& p, const QString& name, const QString& memoName = {})
    {
        // Each row of CdsDias gives one heading, and keepWithNext stops it from being left alone
        // at the foot of a page or column. The box fills 4 to 28 of the 32 units, with the memo
        // laid on the same rectangle.
        Band& b = data(p, BandKind::MasterData, name, &m_layout.CdsDias, 32);
        b.keepWithNext = true;
        const qreal w = columnWidth(p) - 4;
        box(b, QRectF(0, 4, w, 24), QStringLiteral("S"));
        memo(b, QRectF(0, 4, w, 24), QStringLiteral("[Dia]"), QStringLiteral("S"), memoName).alignment = Qt::AlignCenter;
        return b;
    }

    // Hangs a meal band from the day band, so the rows of CdsHoras are gone through again for each
    // day. The day designs share that one table.
    Band& horas(ReportPage& p, Band& master, const QString& name, qreal height = 20)
    {
        Band& b = data(p, BandKind::DetailData, name, &m_layout.CdsHoras, height);
        master.details.push_back(&b);
        return b;
    }

    // A chain of child bands, each with one growing memo over the column.
    Band* chain(ReportPage& p, Band& parent, const std::vector<std::pair<QString, QString>>& links, qreal indent = 10)
    {
        // Each link becomes the child of the one before it, so the list's order is the printing
        // order. For "MenuDiario" the result is DetailData1, Child3, Child1, Child2, Child17,
        // Child23: recipe, ingredients, preparation, notes, allergens. The child numbers say
        // nothing about position. Starting from a child instead of the detail band continues a
        // chain already begun, as MenuDistribuido does from Child16.
        Band* last = &parent;
        const qreal w = columnWidth(p) - 4;
        for (const auto& [name, text] : links) {
            Band& b = child(p, *last, name, 16);
            grow(b, QRectF(indent, 0, w - indent, 16), text, QStringLiteral("N"));
            last = &b;
        }
        return last;
    }

    // This footer belongs to the detail band, so it closes a day's meals; it is not the page
    // footer that frame() makes. It hangs from the detail band itself and not from the last child
    // of the chain.
    Band& pie(ReportPage& p, Band& detail, const QString& name, const QString& memoName = {})
    {
        Band& b = p.addBand(BandKind::GroupFooter, name, 20);
        detail.footer = &b;
        grow(b, QRectF(0, 4, columnWidth(p) - 4, 16), QStringLiteral("[Aceite]"), QStringLiteral("N"), memoName);
        return b;
    }

    // The number goes up before use, so the first unnamed memo is "Memo1001". Numbers follow the
    // order of building: a new unnamed memo shifts the names of all later ones, so a memo that has
    // to be found by name needs one of its own.
    QString next() { return QStringLiteral("Memo") + QString::number(++m_memos); }

private:
    DietReportLayout& m_layout;
    int m_memos = 1000;
    int m_shapes = 0;
};

// The cover does without frame(): one title band, 900 units high, holds everything at fixed
// heights. It must be built with the band name "PortadaBanda", which memo() checks for the
// patient's name.
void Portada(Builder& b, DietReportLayout& l)
{
    ReportPage& p = b.page(QStringLiteral("Portada"), false);
    p.outlineText = QStringLiteral("Portada");
    const qreal w = Builder::width(p);
    Band& band = p.addBand(BandKind::ReportTitle, QStringLiteral("PortadaBanda"), 900);
    b.box(band, QRectF(0, 120, w, 140), QStringLiteral("P"));
    MemoObject& title = b.memo(band, QRectF(0, 120, w, 140), QStringLiteral("Informe de Dieta\nPersonalizado"),
                               QStringLiteral("P"), names::TituloPortada);
    title.alignment = Qt::AlignCenter;
    // Replaces the 14 points that memo() gives to tag "P".
    title.font.setPointSize(28);
    b.grow(band, QRectF(0, 300, w, 28), QStringLiteral("[NombrePaciente]"), QStringLiteral("N")).alignment = Qt::AlignHCenter;
    b.grow(band, QRectF(0, 340, w, 24), QStringLiteral("[FechaPortada]"), QStringLiteral("N")).alignment = Qt::AlignHCenter;
    b.box(band, QRectF(w / 6, 420, 2 * w / 3, 70), QStringLiteral("S"));
    b.memo(band, QRectF(w / 6, 428, 2 * w / 3, 26), QStringLiteral("[Centro]"), QStringLiteral("S")).alignment = Qt::AlignCenter;
    b.memo(band, QRectF(w / 6, 456, 2 * w / 3, 26), QStringLiteral("[Doctor]"), QStringLiteral("S")).alignment = Qt::AlignCenter;
    // Five free lines, 26 units apart: "[PortadaLinea1]" at 560, the next at 586 and so on to
    // "[PortadaLinea5]" at 664.
    for (int i = 1; i <= 5; ++i)
        b.memo(band, QRectF(0, 560 + 26 * (i - 1), w, 24), QStringLiteral("[PortadaLinea%1]").arg(i), QStringLiteral("N")).alignment =
            Qt::AlignHCenter;
    Q_UNUSED(l);
}

// Puts two fixed advice sheets and then the rows of CdsPremisas on one page design. The sheets'
// texts are fetched once, while the layout is built.
void Premisas(Builder& b, DietReportLayout& l)
{
    ReportPage& p = b.page(QStringLiteral("Premisas"), false);
    p.outlineText = QStringLiteral("Premisas");
    b.frame(p, QStringLiteral("Premisas"), QStringLiteral("PageHeader1"));
    const qreal w = Builder::width(p);
    Band& m1 = p.addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 20);
    // With no table behind the band, the row count is what makes it print once. It starts hidden,
    // so a sheet appears only after something switches its band on.
    m1.rowCount = 1;
    m1.visible = false;
    m1.allowSplit = true;
    MemoObject& rich1 = b.grow(m1, QRectF(0, 0, w, 20), HojaDeConsejos(1), QStringLiteral("N"), QStringLiteral("Rich1"));
    rich1.allowHtml = true;
    // The sheet is finished HTML: with expressions on, square brackets in its text would be taken
    // for placeholders.
    rich1.allowExpressions = false;
    Band& m2 = p.addBand(BandKind::MasterData, QStringLiteral("MasterData2"), 20);
    m2.rowCount = 1;
    m2.visible = false;
    // The second sheet and each further document begin on a page of their own. The first sheet has
    // no such switch because it opens the section.
    m2.startNewPage = true;
    m2.allowSplit = true;
    MemoObject& rich2 = b.grow(m2, QRectF(0, 0, w, 20), HojaDeConsejos(2), QStringLiteral("N"), QStringLiteral("Rich2"));
    rich2.allowHtml = true;
    rich2.allowExpressions = false;
    Band& md = b.data(p, BandKind::MasterData, QStringLiteral("MdPremisas"), &l.CdsPremisas, 20);
    md.startNewPage = true;
    md.allowSplit = true;
    // Starts with no text and does not evaluate expressions, so the content has to be written into
    // "RtfPremisa" for each row before the band prints.
    MemoObject& rtf = b.grow(md, QRectF(0, 0, w, 20), QString(), QStringLiteral("N"), QStringLiteral("RtfPremisa"));
    rtf.allowHtml = true;
    rtf.allowExpressions = false;
}

// The technical sheet prints as one growing band that may split over pages, followed by its child
// with a heading and two half-width columns.
void Ficha(Builder& b, DietReportLayout&)
{
    ReportPage& p = b.page(QStringLiteral("Ficha"), false);
    p.outlineText = QStringLiteral("Ficha Técnica");
    b.frame(p, QStringLiteral("Ficha Técnica"));
    const qreal w = Builder::width(p);
    Band& m = p.addBand(BandKind::MasterData, QStringLiteral("MasterData3"), 20);
    m.rowCount = 1;
    m.allowSplit = true;
    b.grow(m, QRectF(0, 0, w, 20), QStringLiteral("[FichaTecnica]"), QStringLiteral("N"));
    // The sheet's closing heading prints over the two columns it heads, in
    // their band, which moves whole: the heading never ends a page alone.
    Band& c = b.child(p, m, QStringLiteral("Child14"), 20);
    // The heading starts with height 0 and grows to its text, so an empty one takes no room above
    // the columns.
    MemoObject& heading = b.grow(c, QRectF(0, 0, w, 0), QStringLiteral("[FichaTecnicaTitulo]"), QStringLiteral("N"));
    MemoObject& c1 = b.grow(c, QRectF(0, 0, w / 2, 20), QStringLiteral("[FichaTecnicaC1]"), QStringLiteral("N"));
    MemoObject& c2 = b.grow(c, QRectF(w / 2, 0, w / 2, 20), QStringLiteral("[FichaTecnicaC2]"), QStringLiteral("N"));
    // Both columns start at 0 like the heading and depend on this link to be pushed down by it.
    // Hanging them from the same memo keeps their tops level.
    c1.below = c2.below = &heading;
}

// A day page: the day, its meals, the dish chain and the day-end footer.
struct DayPage
{
    // Pages are filled in by position, so the order of these fields matters. Page, band and footer
    // names are read as Latin-1 and must stay plain ASCII; the label and the outline text are read
    // as UTF-8 because they carry accents, as in "Menú Diario".
    const char* page;
    const char* label;
    const char* outline;
    bool landscape;
    int columns;
    qreal columnMm;
    const char* master;
    const char* detail;
    // Band name and memo text of each link, in printing order, as chain() takes them.
    std::vector<std::pair<QString, QString>> links;
    const char* footer;
    // When set, the meal's heading takes the left half and "[RepartoComidas]" the right; otherwise
    // the heading has the whole column.
    bool reparto;
};

// Builds the three day designs that differ only in names, orientation and columns. The designs
// with side-by-side cells have functions of their own.
void Dias(Builder& b, DietReportLayout&, const DayPage& d)
{
    ReportPage& p = b.page(QString::fromLatin1(d.page), d.landscape, d.columns, d.columnMm);
    p.outlineText = QString::fromUtf8(d.outline);
    b.frame(p, QString::fromUtf8(d.label));
    Band& master = b.dia(p, QString::fromLatin1(d.master));
    // The meal's band grows to its heading and takes no room when the
    // heading is the previous dish's (suppressed).
    Band& detail = b.horas(p, master, QString::fromLatin1(d.detail), 2);
    // The meal's heading stays with its first dish.
    detail.keepWithNext = true;
    // The 4 units taken off match those in dia(), chain() and pie(), so texts and day box end at
    // the same right edge, short of the next column.
    const qreal w = Builder::columnWidth(p) - 4;
    MemoObject& hora = b.grow(detail, QRectF(0, 2, d.reparto ? w / 2 : w, 0), QStringLiteral("[Hora]"), QStringLiteral("N"));
    // Each dish is a row of its own, so without this the meal's name would be printed again over
    // every dish of the same meal.
    hora.suppressRepeated = true;
    hora.font.setBold(true);
    if (d.reparto)
        b.grow(detail, QRectF(w / 2, 2, w / 2, 0), QStringLiteral("[RepartoComidas]"), QStringLiteral("N")).suppressRepeated = true;
    b.chain(p, detail, d.links);
    b.pie(p, detail, QString::fromLatin1(d.footer));
}

void MenuDiarioApaisado(Builder& b, DietReportLayout&)
{
    ReportPage& p = b.page(QStringLiteral("MenuDiarioApaisado"), true);
    p.outlineText = QStringLiteral("Menú Diario Apaisado");
    b.frame(p, QStringLiteral("Menú Diario Apaisado"));
    Band& master = b.dia(p, QStringLiteral("MasterData9"));
    Band& detail = b.horas(p, master, QStringLiteral("DetailData5"));
    const qreal w = Builder::width(p);
    // The four cells share the full width as 0.15 + 0.25 + 0.30 + 0.30 = 1, each starting where
    // the one before ends: 0, 0.15, 0.40 and 0.70. Changing one share means moving the cells to
    // its right.
    b.grow(detail, QRectF(0, 2, 0.15 * w, 18), QStringLiteral("[Hora]"), QStringLiteral("N")).suppressRepeated = true;
    b.grow(detail, QRectF(0.15 * w, 2, 0.25 * w, 18), QStringLiteral("[Receta]"), QStringLiteral("N"));
    b.grow(detail, QRectF(0.40 * w, 2, 0.30 * w, 18), QStringLiteral("[Ingredientes]"), QStringLiteral("N"));
    b.grow(detail, QRectF(0.70 * w, 2, 0.30 * w, 18), QStringLiteral("[Elaboracion]"), QStringLiteral("N"));
    b.chain(p, detail, {{QStringLiteral("Child19"), QStringLiteral("[Notas]")}, {QStringLiteral("Child24"), QStringLiteral("[Alergénicos]")}});
    b.pie(p, detail, QStringLiteral("Footer5"));
}

// The recipe takes a line of its own, with ingredients and preparation side by side beneath it.
// That pair does not fit chain(), which puts one memo in each band, so Child15 and Child16 are
// made by hand and chain() goes on from there.
void MenuDistribuido(Builder& b, DietReportLayout&)
{
    ReportPage& p = b.page(QStringLiteral("MenuDistribuido"), false);
    p.outlineText = QStringLiteral("Menú Distribuido");
    b.frame(p, QStringLiteral("Menú Distribuido"));
    Band& master = b.dia(p, QStringLiteral("MasterData10"));
    Band& detail = b.horas(p, master, QStringLiteral("DetailData6"), 2);
    const qreal w = Builder::width(p) - 4;
    b.grow(detail, QRectF(0, 2, w / 2, 0), QStringLiteral("[Hora]"), QStringLiteral("N")).suppressRepeated = true;
    b.grow(detail, QRectF(w / 2, 2, w / 2, 0), QStringLiteral("[RepartoComidas]"), QStringLiteral("N")).suppressRepeated = true;
    Band& c15 = b.child(p, detail, QStringLiteral("Child15"), 16);
    b.grow(c15, QRectF(10, 0, w - 10, 16), QStringLiteral("[Receta]"), QStringLiteral("N"));
    Band& c16 = b.child(p, c15, QStringLiteral("Child16"), 16);
    b.grow(c16, QRectF(10, 0, (w - 10) / 2, 16), QStringLiteral("[Ingredientes]"), QStringLiteral("N"));
    // Splits what the indent of 10 leaves into two halves: with w = 610 the first runs from 10 to
    // 310 and the second from 310 to 610.
    b.grow(c16, QRectF(10 + (w - 10) / 2, 0, (w - 10) / 2, 16), QStringLiteral("[Elaboracion]"), QStringLiteral("N"));
    b.chain(p, c16, {{QStringLiteral("Child22"), QStringLiteral("[Notas]")}, {QStringLiteral("Child27"), QStringLiteral("[Alergénicos]")}});
    b.pie(p, detail, QStringLiteral("Footer6"));
}

// A landscape week grid: a row of day headings for each row of CdsSemanas, and beneath it a row of
// seven cells for each row of CdsComidas.
void Planning(Builder& b, DietReportLayout& l)
{
    ReportPage& p = b.page(QStringLiteral("Planning"), true);
    b.frame(p, QStringLiteral("Planning"));
    const qreal w = Builder::width(p);
    const qreal cw = w / 7;
    Band& semanas = b.data(p, BandKind::MasterData, QStringLiteral("MdP2semanas"), &l.CdsSemanas, 26);
    semanas.startNewPage = true;
    // A day heading that takes two lines in its narrow column makes the whole
    // row of headings taller, and the meals start below it.
    semanas.stretch = true;
    for (int k = 1; k <= 7; ++k) {
        MemoObject& m = b.memo(semanas, QRectF((k - 1) * cw, 2, cw - 2, 22), QStringLiteral("[DiaP%1]").arg(k), QStringLiteral("SS"));
        m.alignment = Qt::AlignCenter;
        // The heading grows with its own text and also with the band, so when one day needs two
        // lines all seven keep the same height.
        m.stretch = true;
        m.growWithBand = true;
    }
    Band& comidas = b.data(p, BandKind::DetailData, QStringLiteral("MdP2Comidas"), &l.CdsComidas, 40);
    semanas.details.push_back(&comidas);
    for (int k = 1; k <= 7; ++k) {
        // The cells have names of their own, "PnCp1" to "PnCp7", which NombresUsados lists by the
        // same count of seven.
        MemoObject& m = b.grow(comidas, QRectF((k - 1) * cw, 0, cw - 2, 40), QStringLiteral("[ComidaP%1]").arg(k), QStringLiteral("N"),
                               QStringLiteral("PnCp%1").arg(k));
        m.suppressRepeated = true;
        m.frame.setAll(true);
        m.frame.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 0.5);
        // Sits inside the cell's top right corner. With columns 100 wide, cell 1 runs from 0 to 98
        // and the picture from 80 to 96.
        comidas.addPicture(QStringLiteral("PicPnCp%1").arg(k), QRectF(k * cw - 20, 2, 16, 16));
    }
    // frame() created this footer from the page's name and only because the label is not empty. A
    // change to either has to be carried over to this string, since the pointer is used straight
    // away.
    Band* footer = p.findBand(QStringLiteral("PlanningPie"));
    footer->addPicture(QStringLiteral("PicPnFooter"), QRectF(0, 5, 16, 16)).visible = false;
    // The picture and this text lie over the page label at the left of the footer, and both start
    // hidden and empty.
    b.memo(*footer, QRectF(20, 5, 200, 16), QString(), QStringLiteral("M"), QStringLiteral("RefPicPn")).visible = false;
}

// The shopping list runs in three columns, 3 × 56.7 = 170.1 mm, grouped by week and, within the
// week, by family.
void ListaCompra(Builder& b, DietReportLayout& l)
{
    ReportPage& p = b.page(QStringLiteral("ListaCompra"), false, 3, 56.7);
    p.outlineText = QStringLiteral("Lista de la Compra");
    b.frame(p, QStringLiteral("Lista de la Compra"));
    const qreal w = Builder::columnWidth(p) - 4;
    Band& semana = p.addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader2"), 30);
    // A group header prints when the value of its condition changes from one row to the next. That
    // only works on sorted rows: DataSets() orders CdsCompra by week, family and name, and in
    // another order the same family would be headed several times.
    semana.condition = QStringLiteral("[CdsCompra.\"Semana\"]");
    semana.startNewPage = true;
    b.box(semana, QRectF(0, 2, w, 24), QStringLiteral("S"));
    // The week's heading is written before the header prints ("Semana 1").
    MemoObject& week = b.memo(semana, QRectF(0, 2, w, 24), QString(), QStringLiteral("S"), QStringLiteral("MemoSemanaCompra"));
    week.alignment = Qt::AlignCenter;
    week.allowExpressions = false;
    Band& familia = p.addBand(BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 20);
    familia.condition = QStringLiteral("[CdsCompra.\"Familia\"]");
    // Keeps a family's heading from being left at the foot of a column without an item beneath it.
    familia.keepWithData = true;
    // A family name longer than the column wraps, the heading growing with it.
    MemoObject& fam = b.grow(familia, QRectF(0, 2, w, 18), QStringLiteral("[CdsCompra.\"Familia\"]"), QStringLiteral("N"));
    fam.font.setBold(true);
    Band& linea = b.data(p, BandKind::MasterData, QStringLiteral("MasterData8"), &l.CdsCompra, 16);
    // The outer group goes first: a new week starts its families afresh. Swapping them would nest
    // the weeks inside the families.
    linea.groups = {&semana, &familia};
    MemoObject& check = b.memo(linea, QRectF(0, 0, 16, 16), QStringLiteral("☐"), QStringLiteral("N"), names::CasillaCompra);
    check.allowExpressions = false;
    // Has to come after memo(), which gave the box the body font of tag "N". The text beside it
    // starts at 18, two units past the 16 of the box.
    check.font = QFont(FuenteTitulos(), 12);
    b.grow(linea, QRectF(18, 0, w - 18, 16), QStringLiteral("[IngCompra]"), QStringLiteral("N"));
}

// Shows each dish beside its alternatives, in shares of 0.2, 0.35 and 0.45 of the width.
void RecetasAlternativas(Builder& b, DietReportLayout&)
{
    ReportPage& p = b.page(QStringLiteral("RecetasAlternativas"), false);
    p.outlineText = QStringLiteral("Recetas Alternativas");
    b.frame(p, QStringLiteral("Recetas Alternativas"));
    const qreal w = Builder::width(p) - 4;
    Band& master = b.dia(p, QStringLiteral("MasterData11"));
    // Printed on the day's box at the same height as "[Dia]", which is centred; aligned to the
    // right, it ends 4 units before the box does.
    b.memo(master, QRectF(w - 200, 4, 196, 24), QStringLiteral("Recetas Alternativas"), QStringLiteral("S")).alignment =
        Qt::AlignRight | Qt::AlignVCenter;
    Band& detail = b.horas(p, master, QStringLiteral("DetailData7"));
    // Asks for a row and its children to stay together on a page.
    detail.keepChildTogether = true;
    b.grow(detail, QRectF(0, 2, 0.2 * w, 18), QStringLiteral("[Hora]"), QStringLiteral("N")).suppressRepeated = true;
    b.grow(detail, QRectF(0.2 * w, 2, 0.35 * w, 18), QStringLiteral("[Receta]"), QStringLiteral("N"));
    b.grow(detail, QRectF(0.55 * w, 2, 0.45 * w, 18), QStringLiteral("[RecetasAlternativas]"), QStringLiteral("N"));
    // Only leaves 8 units after a day's meals. pie() is not used because it would print "[Aceite]"
    // here.
    Band& footer = p.addBand(BandKind::GroupFooter, QStringLiteral("Footer7"), 8);
    detail.footer = &footer;
}

// A month of up to seven weeks on a landscape page, with numbered cells: week bands one above the
// other and a closing line for the allergens.
void MesColectividades(Builder& b, DietReportLayout&)
{
    ReportPage& p = b.page(QStringLiteral("MesColectividades"), true);
    // Narrower margins, set before frame() and width() are called so that the header and the seven
    // columns use the wider area.
    p.leftMarginMm = p.rightMarginMm = p.topMarginMm = 10;
    p.bottomMarginMm = 0;
    b.frame(p, QString());
    const qreal w = Builder::width(p);
    const qreal cw = w / 7;
    // Fills a band with rows of seven day cells, numbered onwards from `first`. Each cell is 100
    // high: 18 for the day, 66 for the dishes, 14 for the share, and 2 left over as a gap.
    auto cells = [&](Band& band, int first, int rows) {
        const qreal rh = 100;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 7; ++c) {
                // Numbers run along the week and then down: in the first band, row 4 and column 6
                // give 1 + 28 + 6 = 35. The next bands therefore start at 36 and 43, and 49 is the
                // last cell.
                const int n = first + r * 7 + c;
                const qreal x = c * cw;
                const qreal y = r * rh;
                MemoObject& dia = b.memo(band, QRectF(x, y, cw - 2, 18), QStringLiteral("[DiaMc%1]").arg(n), QStringLiteral("SS"));
                dia.alignment = Qt::AlignCenter;
                MemoObject& rec = b.memo(band, QRectF(x, y + 18, cw - 2, 66), QStringLiteral("[RecetaMc%1]").arg(n), QStringLiteral("N"));
                rec.font.setPointSize(7);
                // A day with more dishes than the box holds makes its week's
                // row taller: the cells of the row keep one height and the
                // rows below move down.
                rec.stretch = true;
                rec.growWithBand = true;
                rec.frame.setAll(true);
                rec.frame.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 0.5);
                b.memo(band, QRectF(x, y + 84, cw - 2, 14), QStringLiteral("[RepartoMc%1]").arg(n), QStringLiteral("M"));
            }
        // The height follows from the rows, five weeks making 500, and replaces the one given to
        // addBand. It has to agree with the cell height used for y above.
        band.height = rows * rh;
        band.stretch = true;
        band.rowsFollow = true;
    };
    Band& mc5 = p.addBand(BandKind::MasterData, QStringLiteral("MdMC5"), 500);
    mc5.rowCount = 1;
    // Five weeks taller than the page go on over the next one rather than being cut.
    mc5.allowSplit = true;
    cells(mc5, 1, 5);
    // The sixth and seventh weeks are bands of their own, so each can be shown or hidden without
    // touching the first five.
    Band& mc6 = p.addBand(BandKind::MasterData, QStringLiteral("MdMc6"), 100);
    mc6.rowCount = 1;
    cells(mc6, 36, 1);
    Band& mc7 = p.addBand(BandKind::MasterData, QStringLiteral("MdMc7"), 100);
    mc7.rowCount = 1;
    cells(mc7, 43, 1);
    Band& mc8 = p.addBand(BandKind::MasterData, QStringLiteral("MdMc8"), 20);
    mc8.rowCount = 1;
    b.grow(mc8, QRectF(0, 2, w, 18), QStringLiteral("[AlérgenosMC]"), QStringLiteral("N"));
}

// The dishes with a photo at the right. The footer label repeats that of the "MenuDistribuido"
// page, so the page name, not the label, tells the two designs apart.
void MenuConFotos(Builder& b, DietReportLayout&)
{
    ReportPage& p = b.page(QStringLiteral("MenuConFotos"), false);
    b.frame(p, QStringLiteral("Menú Distribuido"));
    const qreal w = Builder::width(p) - 4;
    Band& master = b.dia(p, QStringLiteral("MasterData13"));
    Band& detail = b.horas(p, master, QStringLiteral("DetailData8"));
    detail.keepChildTogether = true;
    // Unlike on most day pages the heading is not suppressed when it repeats, so each dish's block
    // carries its meal.
    b.grow(detail, QRectF(0, 2, w / 2, 18), QStringLiteral("[Hora]"), QStringLiteral("N"));
    b.grow(detail, QRectF(w / 2, 2, w / 2, 18), QStringLiteral("[RepartoComidas]"), QStringLiteral("N"));
    Band& c28 = b.child(p, detail, QStringLiteral("Child28"), 110);
    // The text stops at w - 150 and the photo starts at w - 140, which leaves a gap of 10 however
    // many lines the name takes.
    MemoObject& receta = b.grow(c28, QRectF(0, 0, w - 150, 18), QStringLiteral("[Receta]"), QStringLiteral("N"), names::RecetaFotos);
    receta.font.setBold(true);
    MemoObject& combinado = b.grow(c28, QRectF(0, 28, w - 150, 18), QStringLiteral("[Combinado]"), QStringLiteral("N"), names::CombinadoFotos);
    combinado.below = &receta;
    // Agrees with the starting position: the recipe's 18 plus a gap of 10 gives 28. When the name
    // wraps, the link to the memo above keeps the second text clear of it.
    combinado.belowGap = 10;
    c28.addPicture(QStringLiteral("PicturePhotoReceta"), QRectF(w - 140, 0, 140, 105)).visible = false;
    // A thin rule after each dish, in a child of the photo's band so that it comes below both the
    // texts and the photo.
    Band& c29 = b.child(p, c28, QStringLiteral("Child29"), 6);
    c29.addLine(QStringLiteral("LineFotos"), QRectF(0, 3, w, 0)).pen = QPen(QColor(0xC0, 0xC0, 0xC0), 0.5);
    b.pie(p, detail, QStringLiteral("Footer8"));
}

// One page for each day, with plain texts. It builds its own header and footer in place of
// frame(), but under the same names that frame() would give.
void MenuDelDia(Builder& b, DietReportLayout&)
{
    ReportPage& p = b.page(QStringLiteral("MenuDelDia"), false);
    p.bottomMarginMm = 10;
    const qreal w = Builder::width(p);
    Band& header = p.addBand(BandKind::PageHeader, QStringLiteral("MenuDelDiaCabecera"), 24);
    // The usual title exists but is hidden, as are the patient's name and the footer below, so a
    // lookup by name still finds them and can switch them on.
    b.memo(header, QRectF(0, 0, w, 20), QStringLiteral("Informe de Dieta Personalizado"), QStringLiteral("T"),
           QStringLiteral("MenuDelDiaTitulo"))
        .visible = false;
    // The practice over the whole width, on as many lines as its name takes.
    b.grow(header, QRectF(0, 0, w, 18), QStringLiteral("[Centro] - [Doctor]"), QStringLiteral("N"));
    b.memo(header, QRectF(w / 2, 0, w / 2, 18), QStringLiteral("[NombrePaciente]"), QStringLiteral("N")).visible = false;
    Band& footer = p.addBand(BandKind::PageFooter, QStringLiteral("MenuDelDiaPie"), 10);
    footer.visible = false;
    Band& master = b.dia(p, QStringLiteral("MasterData12"), names::DiaMenuDelDia);
    master.startNewPage = true;
    // Replaces the 32 set by dia(). The box still ends at 28, so the extra 18 units are white
    // space before the first meal.
    master.height = 50;
    Band& detail = b.horas(p, master, QStringLiteral("DetailData9"), 26);
    detail.keepChildTogether = true;
    b.grow(detail, QRectF(0, 4, w / 2, 20), QStringLiteral("[Hora]"), QStringLiteral("D")).alignment = Qt::AlignLeft;
    b.grow(detail, QRectF(w / 2, 4, w / 2, 20), QStringLiteral("[RepartoComidas]"), QStringLiteral("N"));
    Band& c33 = b.child(p, detail, QStringLiteral("Child33"), 22);
    // A place of 20 units for a picture, hidden at first. The texts of this band and its children
    // start at 24 whether or not it shows, so the dishes stay aligned.
    c33.addPicture(QStringLiteral("PicReceta"), QRectF(0, 0, 20, 20)).visible = false;
    b.grow(c33, QRectF(24, 0, w - 24, 20), QStringLiteral("[RecetaSG]"), QStringLiteral("D"));
    // These links are made by hand because chain() can neither name its memos nor hide one, and
    // the allergens memo needs both.
    Band& c35 = b.child(p, c33, QStringLiteral("Child35"), 16);
    b.grow(c35, QRectF(24, 0, w - 24, 16), QStringLiteral("[Notas]"), QStringLiteral("N"));
    Band& c36 = b.child(p, c35, QStringLiteral("Child36"), 16);
    b.grow(c36, QRectF(24, 0, w - 24, 16), QStringLiteral("[Alergénicos]"), QStringLiteral("N"), names::AlergenosMenuDelDia).visible =
        false;
    Band& f9 = p.addBand(BandKind::GroupFooter, QStringLiteral("Footer9"), 20);
    detail.footer = &f9;
    b.grow(f9, QRectF(0, 4, w, 16), QStringLiteral("[Aceite]"), QStringLiteral("N"), names::AceiteMenuDelDia);
    // Hangs from the day's footer, not from the meals, so it follows "[Aceite]" once a day. Its
    // picture starts hidden and its text empty.
    Band& c31 = b.child(p, f9, QStringLiteral("Child31"), 20);
    c31.addPicture(QStringLiteral("PicAleFooter"), QRectF(0, 0, 20, 20)).visible = false;
    b.grow(c31, QRectF(24, 0, w - 24, 18), QString(), QStringLiteral("N"), names::PieMenuDelDia);
}

// The week grid turned round: days go down and meals across. Only the first meal's column is laid
// out, as number 0: heading "[NC0]", cell "[ComidaDiaPV_0]" and picture "PicComida0".
void PlanningVertical(Builder& b, DietReportLayout& l)
{
    ReportPage& p = b.page(QStringLiteral("PlanningVertical"), true);
    b.frame(p, QStringLiteral("Planning"));
    const qreal w = Builder::width(p);
    Band& semanas = b.data(p, BandKind::MasterData, QStringLiteral("MdPV"), &l.CdsSemanas, 26);
    semanas.startNewPage = true;
    // Heading and cell share the left edge 100 and the width 150, so one must not be moved without
    // the other. The day names keep 0 to 98.
    b.memo(semanas, QRectF(100, 2, 150, 22), QStringLiteral("[NC0]"), QStringLiteral("SS"), QStringLiteral("MmoNombreComida0")).alignment =
        Qt::AlignCenter;
    Band& dias = p.addBand(BandKind::DetailData, QStringLiteral("DdPV"), 40);
    // Seven rows without a table, one for each day of the week; the text "[NombreDia]" has to be
    // resolved from the row being printed.
    dias.rowCount = 7;
    semanas.details.push_back(&dias);
    b.memo(dias, QRectF(0, 0, 98, 40), QStringLiteral("[NombreDia]"), QStringLiteral("SS"), QStringLiteral("MmoDia0"));
    MemoObject& cell = b.grow(dias, QRectF(100, 0, 150, 40), QStringLiteral("[ComidaDiaPV_0]"), QStringLiteral("N"), QStringLiteral("MmoComida0"));
    cell.frame.setAll(true);
    cell.frame.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 0.5);
    dias.addPicture(QStringLiteral("PicComida0"), QRectF(230, 2, 16, 16));
    Band* footer = p.findBand(QStringLiteral("PlanningVerticalPie"));
    footer->addPicture(QStringLiteral("PicPnFooterPV"), QRectF(0, 5, 16, 16)).visible = false;
    b.memo(*footer, QRectF(20, 5, 200, 16), QString(), QStringLiteral("M"), QStringLiteral("RefPicPnPV")).visible = false;
    Q_UNUSED(w);
}

// Declares the fields of the in-memory tables, creates them empty and sets their order. Fields
// come first because createDataSet() builds each table from the definitions it finds.
void DataSets(DietReportLayout& l)
{
    using dataset::FieldType;
    l.CdsDias.addFieldDef(QStringLiteral("IdDia"), FieldType::Integer);
    l.CdsHoras.addFieldDef(QStringLiteral("IdHora"), FieldType::Integer);
    l.CdsSemanas.addFieldDef(QStringLiteral("Semana"), FieldType::Integer);
    l.CdsComidas.addFieldDef(QStringLiteral("Comida"), FieldType::Integer);
    l.CdsPremisas.addFieldDef(QStringLiteral("Id"), FieldType::Integer);
    l.CdsPremisas.addFieldDef(QStringLiteral("Fichero"), FieldType::String, 199);
    l.CdsCompra.addFieldDef(QStringLiteral("Semana"), FieldType::Integer);
    l.CdsCompra.addFieldDef(QStringLiteral("ID"), FieldType::Integer);
    l.CdsCompra.addFieldDef(QStringLiteral("Nombre"), FieldType::String, 45);
    l.CdsCompra.addFieldDef(QStringLiteral("Gramos"), FieldType::Float);
    l.CdsCompra.addFieldDef(QStringLiteral("Familia"), FieldType::String, 40);
    l.CdsCompra.addFieldDef(QStringLiteral("Precio"), FieldType::Float);
    l.CdsCompra.addFieldDef(QStringLiteral("PrecioKg"), FieldType::Float);
    l.CdsResFam.addFieldDef(QStringLiteral("Id"), FieldType::Integer);
    l.CdsResFam.addFieldDef(QStringLiteral("Gramos"), FieldType::Float);
    l.CdsResFam.addFieldDef(QStringLiteral("Nombre"), FieldType::String, 40);
    for (dataset::DataSet* set : {&l.CdsDias, &l.CdsHoras, &l.CdsSemanas, &l.CdsComidas, &l.CdsPremisas, &l.CdsCompra, &l.CdsResFam})
        set->createDataSet();
    l.CdsDias.setIndexFieldNames(QStringLiteral("IdDia"));
    l.CdsHoras.setIndexFieldNames(QStringLiteral("IdHora"));
    l.CdsSemanas.setIndexFieldNames(QStringLiteral("Semana"));
    l.CdsComidas.setIndexFieldNames(QStringLiteral("Comida"));
    l.CdsPremisas.setIndexFieldNames(QStringLiteral("Id"));
    // The shopping list's group headers depend on this order: week first, then family. The name
    // only sorts the items within a family.
    l.CdsCompra.setIndexFieldNames(QStringLiteral("Semana;Familia;Nombre"));
    l.CdsResFam.setIndexFieldNames(QStringLiteral("Id"));
    // Only this table is registered by name, because the group conditions and the family heading
    // read its fields directly, as in "[CdsCompra."Familia"]". The second name leads to the same
    // rows.
    l.rpt.registerDataSet(QStringLiteral("CdsCompra"), &l.CdsCompra);
    l.rpt.registerDataSet(QStringLiteral("frxDBCompra"), &l.CdsCompra);
}

} // namespace

// Returns the finished layout with its tables empty. The caller owns it; handing on the unique_ptr
// does not move the object, so the table addresses kept in the bands stay valid.
std::unique_ptr<DietReportLayout> BuildDietReportLayout()
{
    auto l = std::make_unique<DietReportLayout>();
    // No text of the report needs the page total: one pass builds it.
    l->rpt.doublePass = false;
    DataSets(*l);
    // One Builder for all the pages, called in the order in which the pages are added to the
    // report. Moving a call changes both the page order and the generated memo and shape numbers.
    Builder b(*l);
    Portada(b, *l);
    Premisas(b, *l);
    Ficha(b, *l);
    const std::pair<QString, QString> receta{QString(), QStringLiteral("[Receta]")};
    // Pairs five child names with the five dish texts in their fixed order. The names are given by
    // role, not by number, so swapping two arguments would move a text to a differently named
    // band.
    auto links = [](const char* r, const char* i, const char* e, const char* n, const char* a) {
        return std::vector<std::pair<QString, QString>>{{QString::fromLatin1(r), QStringLiteral("[Receta]")},
                                                        {QString::fromLatin1(i), QStringLiteral("[Ingredientes]")},
                                                        {QString::fromLatin1(e), QStringLiteral("[Elaboracion]")},
                                                        {QString::fromLatin1(n), QStringLiteral("[Notas]")},
                                                        {QString::fromLatin1(a), QStringLiteral("[Alergénicos]")}};
    };
    Dias(b, *l, {"MenuDiario", "Menú Diario", "Menú Diario", false, 1, 0, "MasterData4", "DetailData1",
                 links("Child3", "Child1", "Child2", "Child17", "Child23"), "Footer1", true});
    MenuDiarioApaisado(b, *l);
    // The columns fill the printable width: 2 × 85 = 170 mm upright here, and 3 × 85.7 = 257.1 mm
    // across on the next page.
    Dias(b, *l, {"Columnas", "Menú Diario (2 Columnas)", "Menú Columnas", false, 2, 85, "MasterData6", "DetailData3",
                 links("Child9", "Child10", "Child11", "Child20", "Child25"), "Footer3", false});
    Dias(b, *l, {"ColumnasPaisa", "Menú Diario (Apaisado)", "Menú Apaisado", true, 3, 85.7, "MasterData5", "DetailData2",
                 links("Child4", "Child5", "Child6", "Child21", "Child26"), "Footer2", false});
    MenuDistribuido(b, *l);
    Planning(b, *l);
    ListaCompra(b, *l);
    RecetasAlternativas(b, *l);
    MesColectividades(b, *l);
    MenuConFotos(b, *l);
    MenuDelDia(b, *l);
    PlanningVertical(b, *l);
    Q_UNUSED(receta);
    return l;
}

// The names that pages, bands and objects have to keep. An object renamed in a build function has
// to be renamed here as well, since the two are linked by text alone. Duplicates are not removed.
QStringList NombresUsados()
{
    QStringList out;
    for (const KindInfo& k : Kinds())
        out << QString::fromUtf8(k.page);
    out << BandasDeComidas() << BandasDeDias() << PiesDeDia();
    out << names::TituloPortada << names::CasillaCompra << names::RecetaFotos << names::CombinadoFotos << names::DiaMenuDelDia
        << names::AlergenosMenuDelDia << names::PieMenuDelDia << names::AceiteMenuDelDia;
    // Child3, Child4, Child9 and Child15 are absent: they are the bands that hold nothing but the
    // plain "[Receta]" memo. MasterData12 appears because BandasDeDias leaves it out.
    for (const char* n : {"Child1", "Child2", "Child5", "Child6", "Child10", "Child11", "Child14", "Child16", "Child17", "Child19",
                          "Child20", "Child21", "Child22", "Child23", "Child24", "Child25", "Child26", "Child27", "Child28",
                          "Child29", "Child31", "Child33", "Child35", "Child36", "MdMc6", "MdMc7", "MdMc8", "MdMC5",
                          "MdPremisas", "MasterData1", "MasterData2", "MasterData3", "MasterData12", "MdP2semanas",
                          "MdP2Comidas", "MdPV", "DdPV", "GroupHeader1", "GroupHeader2", "MasterData8", "Rich1", "Rich2",
                          "RtfPremisa", "PicturePhotoReceta", "PicReceta", "PicAleFooter", "PicPnFooter", "RefPicPn",
                          "PicPnFooterPV", "RefPicPnPV", "MmoNombreComida0", "MmoDia0", "MmoComida0", "PicComida0",
                          "PageHeader1", "MemoSemanaCompra"})
        out << QString::fromLatin1(n);
    for (int k = 1; k <= 7; ++k)
        out << QStringLiteral("PnCp%1").arg(k) << QStringLiteral("PicPnCp%1").arg(k);
    return out;
}

} // namespace dietreport
