/*
 * Prints a blank questionnaire of typologies and ingredients, four columns to a page. One function
 * reads the rows from the bank; the class lays out the report over its own data set. The
 * constructor only defines fields, layout and callbacks, so the data set stays empty until the
 * begin callback fills and sorts it. While printing, bracketed names that are not fields are
 * answered by the value callback. The callbacks hold this and the report holds the address of
 * CdsExc, so the object must stay where it was built.
 */
#include "reports/ExclusionsForm.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <set>

namespace dietreport {

namespace {

// At 25.4 mm to the inch, a 170 mm width comes to about 642.5 units.
constexpr qreal kMm = 96 / 25.4; // layout units are 96 dpi pixels

} // namespace

// Collects the ingredient ids first, looks up their names second and puts the typologies in front;
// the final sort settles the order.
std::vector<FilaExclusion> FilasFormularioExclusiones(db::Database& bank, const std::function<QString(const QString&)>& traVM)
{
    std::vector<FilaExclusion> ingredientes;
    std::set<int> seen;
    {
        // The join returns an ingredient once for every active recipe that uses it, hence the set
        // of ids already seen.
        db::Query q(bank, QStringLiteral("SELECT ri.IdIngrediente FROM Rec r JOIN RecIng ri ON ri.IdReceta = r.Id "
                                         "WHERE r.IdActivo = 1 ORDER BY r.rowid, ri.rowid"));
        while (q.next()) {
            const int id = int(q.integer(0));
            if (seen.insert(id).second)
                ingredientes.push_back({id, traVM(QStringLiteral("Ingredientes")), QString::number(id)});
        }
    }
    for (FilaExclusion& f : ingredientes) {
        db::Query q(bank, QStringLiteral("SELECT Nombre FROM Ing WHERE Id = ?"), {*f.idIng});
        // An id with no row in Ing is still listed, under a bracketed placeholder. Every row here
        // was built with an id, so idIng can be dereferenced unchecked.
        f.ingrediente = q.next() ? q.text(0) : u'<' + traVM(QStringLiteral("sin nombre")) + u'>';
    }
    std::vector<FilaExclusion> out;
    // A bank without the Pal table gives a form with ingredients only.
    if (bank.tableExists(QStringLiteral("Pal"))) {
        db::Query q(bank, QStringLiteral("SELECT Nombre FROM Pal ORDER BY rowid"));
        while (q.next())
            out.push_back({std::nullopt, QStringLiteral("<b>") + traVM(QStringLiteral("Tipologías")), q.text(0)});
    }
    out.insert(out.end(), ingredientes.begin(), ingredientes.end());
    // Comparison goes by character code, not by locale: "<" comes before the letters, which puts
    // the "<b>" group first, and an accented capital sorts after Z. Equal names keep the order in
    // which the recipes brought them.
    std::stable_sort(out.begin(), out.end(), [](const FilaExclusion& a, const FilaExclusion& b) {
        if (a.familia != b.familia)
            return a.familia < b.familia;
        return a.ingrediente < b.ingrediente;
    });
    return out;
}

FormularioExclusiones::FormularioExclusiones(db::Database& bank, TextosExclusiones textos,
                                             std::function<QString(const QString&)> traVM)
    : m_bank(bank), m_textos(std::move(textos)), m_traVM(std::move(traVM))
{
    using dataset::FieldType;
    CdsExc.addFieldDef(QStringLiteral("IdFam"), FieldType::Integer);
    CdsExc.addFieldDef(QStringLiteral("IdIng"), FieldType::Integer);
    CdsExc.addFieldDef(QStringLiteral("Familia"), FieldType::String, 99);
    CdsExc.addFieldDef(QStringLiteral("Ingrediente"), FieldType::String, 99);
    CdsExc.createDataSet();
    // Both names reach the same data set; the expressions in this layout use frxDBExc.
    rpt.registerDataSet(QStringLiteral("frxDBExc"), &CdsExc);
    rpt.registerDataSet(QStringLiteral("CdsExc"), &CdsExc);
    rpt.doublePass = false;

    report::ReportPage& page = rpt.addPage(QStringLiteral("ListaExclusiones"));
    page.leftMarginMm = page.topMarginMm = page.rightMarginMm = page.bottomMarginMm = 20;
    page.columns = 4;
    // Four columns of 42.5 mm fill the 170 mm left on a 210 mm page by two 20 mm margins. Changing
    // a margin or the column count means changing w and col too.
    page.columnWidthMm = 42.5;
    const qreal w = 170 * kMm;
    const qreal col = 42.5 * kMm;
    const QColor maroon(0x80, 0x00, 0x00);
    const QFont serif(QStringLiteral("Liberation Serif"), 10);

    report::Band& title = page.addBand(report::BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 150);
    title.stretch = true;
    report::MemoObject& t = title.addMemo(QStringLiteral("Memo14"), QRectF(0, 0, w, 34), m_textos.titulo);
    t.font = QFont(serif.family(), 20);
    t.colour = maroon;
    t.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    title.addLine(QStringLiteral("Line1"), QRectF(0, 36, w, 0)).pen = QPen(maroon, 1);
    report::MemoObject& left = title.addMemo(QStringLiteral("Memo2"), QRectF(0, 40, w / 2, 18), QStringLiteral("[Centro] - [Doctor]"));
    left.font = serif;
    left.colour = maroon;
    report::MemoObject& right = title.addMemo(QStringLiteral("Memo3"), QRectF(w / 2, 40, w / 2, 18), QStringLiteral("[TextoDerecha]"));
    right.font = serif;
    right.colour = maroon;
    right.alignment = Qt::AlignRight | Qt::AlignTop;
    // Starts empty and gets the instructions when the report begins; stretch is set on this memo
    // and on its band because their length is not known here.
    report::MemoObject& ins = title.addMemo(QStringLiteral("Memo1"), QRectF(0, 66, w, 60), QString());
    ins.font = serif;
    ins.allowHtml = true;
    ins.stretch = true;

    report::Band& data = page.addBand(report::BandKind::MasterData, QStringLiteral("MasterData8"), 17);
    data.dataSet = &CdsExc;
    data.allowSplit = true;
    report::Band& group = page.addBand(report::BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 24);
    // A new header starts when Familia changes, so rows of one family must be adjacent or its
    // header would repeat.
    group.condition = QStringLiteral("[frxDBExc.\"Familia\"]");
    group.keepWithData = true;
    report::MemoObject& g = group.addMemo(QStringLiteral("Memo4"), QRectF(0, 3, col - 6, 18), QStringLiteral("[GrupoExc]"));
    g.fill = QColor(0xD9, 0xD9, 0xD9);
    g.font = QFont(serif.family(), 10, QFont::Bold);
    g.allowHtml = true;
    // The bold tag arrives inside the value, not in the memo's own text.
    g.valuesAreMarkup = true;
    data.groups.push_back(&group);
    report::ShapeObject& box = data.addShape(QStringLiteral("Shape1"), QRectF(2, 3, 11, 11), report::ShapeObject::Shape::Rectangle);
    box.brush = Qt::white;
    box.pen = QPen(Qt::black, 1);
    // Starting at 16 with width col - 22, the name ends at col - 6, level with the group header.
    // Without wrapping, a long name is cut and the row keeps its height.
    report::MemoObject& name = data.addMemo(QStringLiteral("Memo5"), QRectF(16, 0, col - 22, 17), QStringLiteral("[frxDBExc.\"Ingrediente\"]"));
    name.font = QFont(serif.family(), 9);
    name.wordWrap = false;
    name.clip = true;

    report::Band& footer = page.addBand(report::BandKind::PageFooter, QStringLiteral("PageFooter1"), 26);
    footer.addLine(QStringLiteral("Line2"), QRectF(0, 2, w, 0)).pen = QPen(maroon, 1);
    report::MemoObject& copy = footer.addMemo(QStringLiteral("Memo6"), QRectF(0, 6, w * 0.7, 18), QStringLiteral("[TextoCopyright]"));
    copy.font = QFont(serif.family(), 8);
    report::MemoObject& pg = footer.addMemo(QStringLiteral("Memo7"), QRectF(w * 0.7, 6, w * 0.3, 18), QStringLiteral("Página [Page#]"));
    pg.font = QFont(serif.family(), 8);
    pg.alignment = Qt::AlignRight | Qt::AlignTop;

    rpt.onBeginDoc = [this] { RptExclusionesBeginDoc(); };
    rpt.onGetValue = [this](const QString& n, QVariant& v) { RptExclusionesGetValue(n, v); };
}

// Emptying the data set first keeps a second run from listing every row twice.
void FormularioExclusiones::RptExclusionesBeginDoc()
{
    CdsExc.emptyDataSet();
    for (const FilaExclusion& f : FilasFormularioExclusiones(m_bank, m_traVM)) {
        CdsExc.append();
        // A typology has no id, so its IdIng is left unset.
        if (f.idIng)
            CdsExc.fieldByName(u"IdIng").setAsInteger(*f.idIng);
        // Cut to the 99 characters the field was defined with.
        CdsExc.fieldByName(u"Familia").setAsString(f.familia.left(99));
        CdsExc.fieldByName(u"Ingrediente").setAsString(f.ingrediente.left(99));
        CdsExc.post();
    }
    // Keeps each family together for the group header; first() then returns the cursor to the top
    // after the appends.
    CdsExc.setIndexFieldNames(QStringLiteral("Familia;Ingrediente"));
    CdsExc.first();
    // The objects are found by the names given in the constructor; if one is renamed there, its
    // text is silently not set here.
    if (auto* t = dynamic_cast<report::MemoObject*>(rpt.findObject(QStringLiteral("Memo14"))))
        t->text = m_textos.titulo;
    if (auto* i = dynamic_cast<report::MemoObject*>(rpt.findObject(QStringLiteral("Memo1"))))
        i->text = m_textos.instrucciones;
}

// Names match regardless of case. GrupoExc reads the row where CdsExc stands at that moment, so
// its value follows the report's cursor.
void FormularioExclusiones::RptExclusionesGetValue(const QString& name, QVariant& value) const
{
    if (name.compare(QLatin1String("TextoDerecha"), Qt::CaseInsensitive) == 0)
        value = m_textos.textoDerecha;
    else if (name.compare(QLatin1String("Centro"), Qt::CaseInsensitive) == 0)
        value = m_textos.centro;
    else if (name.compare(QLatin1String("Doctor"), Qt::CaseInsensitive) == 0)
        value = m_textos.doctor;
    else if (name.compare(QLatin1String("TextoCopyright"), Qt::CaseInsensitive) == 0)
        value = m_textos.copyright;
    else if (name.compare(QLatin1String("GrupoExc"), Qt::CaseInsensitive) == 0)
        // The group's name carries its own tags ("<b>" before the typologies).
        value = const_cast<dataset::DataSet&>(CdsExc).fieldByName(u"Familia").asString();
}

} // namespace dietreport
