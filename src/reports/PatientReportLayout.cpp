/*
 * Builds the template of the patient report in code: its data sets, its pages, and on each page
 * the bands with their texts, pictures and lines. Builder works like a cursor that remembers the
 * current page and part, and its helpers append there, so the order of the calls in
 * BuildPatientReportLayout is the order of pages and bands. Along the way the layout records which
 * part a band belongs to, which child bands hold explanations and which memos are rotated. The
 * data sets get fields but no rows, and many texts stay empty, to be reached later by name or tag.
 */
#include "reports/PatientReportLayout.h"

#include "reports/DietReportLayout.h"

namespace patientreport {

using namespace report;
using dataset::FieldType;

namespace {

// The hexadecimal values in the margin are in blue, green, red order while QColor takes red,
// green, blue: $EAC6A5 is written below as A5, C6, EA.
const QColor ExplicacionColor(0xF2, 0xF2, 0xFF); // $FFF2F2 as a colour value
const QColor Cabecera(0xA5, 0xC6, 0xEA);         // $EAC6A5

// Appends to the layout it is given and does not own it, so the layout must outlive the builder.
// page() has to come before any band, and parte() or titulo() before the bands that should count
// as one part.
class Builder
{
public:
    explicit Builder(PatientReportLayout& l) : m_l(l) {}

    PatientReportLayout& m_l;
    // Null until the first page() call; w() and band() use it without a test.
    ReportPage* m_page = nullptr;
    // The part that new bands are recorded under. While it is empty, bands are added to the page
    // but to no part.
    QString m_parte;
    // One counter for unnamed memos and pictures together, so an added unnamed object shifts the
    // numbers of those after it; anything that must be found later needs a name or a tag.
    int m_auto = 0;
    bool m_first = false;

    // Makes the new page current but leaves the part alone, so a page that starts outside a part
    // needs parte() with an empty name. Orientation and margins are set here, before the first
    // band, because the positions of the objects are computed from w().
    ReportPage& page(const QString& name, bool landscape)
    {
        ReportPage& p = m_l.rpt.addPage(name);
        p.landscape = landscape;
        p.leftMarginMm = p.rightMarginMm = 14;
        p.topMarginMm = p.bottomMarginMm = 12;
        m_page = &p;
        return p;
    }
    qreal w() const { return m_page->printableRect().width(); }

    void parte(const QString& name)
    {
        m_parte = name;
        m_first = true;
    }

    Band& band(const QString& name, qreal height, BandKind kind = BandKind::MasterData)
    {
        Band& b = m_page->addBand(kind, name, height);
        // A MasterData band starts with one row, so a band of fixed content needs no data set. The
        // table bands put this back to 0 and attach their data.
        if (kind == BandKind::MasterData)
            b.rowCount = 1;
        // Both directions are kept, part to bands and band to part, with child and title bands
        // included. Page headers and footers are left out, because they go with the page and not
        // with the part printed on it.
        if (!m_parte.isEmpty() && kind != BandKind::PageHeader && kind != BandKind::PageFooter) {
            m_l.bandasDeParte[m_parte].append(&b);
            m_l.parteDeBanda.insert(&b, m_parte);
            // Only the first band of a part gets its name as outline text, so the part shows up
            // once in the outline.
            if (m_first)
                b.outlineText = m_parte;
            m_first = false;
        }
        return b;
    }
    // Goes through band(), so the child belongs to the same part as the bands around it. A band
    // has one child pointer, and a second call with the same parent would replace the first child;
    // further ones are chained, as Child15 is hung on Child34.
    Band& child(Band& parent, const QString& name, qreal height)
    {
        Band& b = band(name, height, BandKind::Child);
        parent.child = &b;
        return b;
    }

    MemoObject& memo(Band& b, const QString& name, const QRectF& r, const QString& text, int size = 10, bool bold = false)
    {
        MemoObject& m = b.addMemo(name.isEmpty() ? QStringLiteral("MemoAuto") + QString::number(++m_auto) : name, r, text);
        m.font = QFont(dietreport::FuenteTextos(), size);
        m.font.setBold(bold);
        return m;
    }
    // A memo for text of unknown length. The band has to stretch along with it, or a text that
    // outgrows its box would go beyond the band; markup is accepted in the fixed text and in the
    // values put into it.
    MemoObject& texto(Band& b, const QString& name, const QRectF& r, const QString& text, int size = 9)
    {
        MemoObject& m = memo(b, name, r, text, size);
        m.stretch = true;
        m.allowHtml = true;
        m.valuesAreMarkup = true;
        b.stretch = true;
        return m;
    }
    MemoObject& explicacion(Band& b, const QString& name, const QRectF& r, const QString& text)
    {
        MemoObject& m = texto(b, name, r, text, 8);
        m.fill = ExplicacionColor;
        m.frame.setAll(true);
        m.frame.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 1);
        m.gapX = 6;
        m.gapY = 4;
        return m;
    }
    // The tag names the page element or chart to draw. Pictures with an empty tag, such as
    // FotoFicha or PP1, can only be told apart by name.
    PictureObject& pic(Band& b, const QString& name, const QString& tag, const QRectF& r)
    {
        PictureObject& p = b.addPicture(name.isEmpty() ? QStringLiteral("PicAuto") + QString::number(++m_auto) : name, r);
        p.tag = tag;
        p.frame.setAll(true);
        return p;
    }

    // The heading band of a part: the upper-cased title and the date of its record.
    Band& titulo(const QString& parteName, const QString& bandName, const QString& memoName, const QString& text,
                 const QString& fechaMemo)
    {
        // Set before the heading band is added, so that the heading is the part's first band and
        // takes the outline entry.
        parte(parteName);
        Band& b = band(bandName, 44);
        b.keepChildTogether = true;
        // The heading goes on with the part's first band when that one does not fit under it.
        b.keepWithNext = true;
        // A heading longer than its line (a long title, a translation) wraps
        // inside its box: the box and the band grow and push the content down.
        b.stretch = true;
        b.rowsFollow = true;
        // The ground covers 6 to 34 of the band's 44, and the text box ends on the same line, 10 +
        // 24 = 34. When a long heading stretches the band, growWithBand lets the ground follow.
        MemoObject& fondo = memo(b, bandName + QStringLiteral("Fondo"), QRectF(0, 6, w(), 28), QString());
        fondo.fill = QColor(0xEE, 0xF3, 0xFA);
        fondo.allowExpressions = false;
        fondo.growWithBand = true;
        // Without a date the heading has the whole width.
        MemoObject& m = memo(b, memoName, QRectF(6, 10, fechaMemo.isEmpty() ? w() - 12 : w() * 0.65, 24), text, 13, true);
        m.stretch = true;
        if (!fechaMemo.isEmpty()) {
            MemoObject& f = memo(b, fechaMemo, QRectF(w() * 0.65, 13, w() * 0.35 - 6, 18), QString(), 9);
            f.alignment = Qt::AlignRight | Qt::AlignTop;
        }
        return b;
    }

    // A band with one element picture at its page proportions and, beside
    // it, an explanation text.
    Band& elemento(const QString& bandName, const QString& picName, const QString& tag, QSizeF size,
                   const QString& textoName = {}, const QString& textoDefault = {})
    {
        // Pictures are only ever made smaller. With a width of 700 and a text beside it, a picture
        // of 469 by 92 may take 462, so the scale is 0.985, the picture 462 by 90.6 and the band
        // 98.6 high; without a text it keeps its size and the band is 100.
        const qreal scale = std::min(1.0, (textoName.isEmpty() ? w() : w() * 0.66) / size.width());
        const QSizeF s(size.width() * scale, size.height() * scale);
        Band& b = band(bandName, s.height() + 8);
        pic(b, picName, tag, QRectF(0, 4, s.width(), s.height()));
        if (!textoName.isEmpty())
            explicacion(b, textoName, QRectF(s.width() + 8, 4, w() - s.width() - 8, std::max<qreal>(30, s.height() - 4)),
                        textoDefault);
        return b;
    }

    // A row of element pictures side by side.
    Band& fila(const QString& bandName, const QList<QPair<QString, QString>>& pics, QSizeF size)
    {
        // Three pictures of 249 by 361 on a width of 700 get (700 - 16) / 3 = 228 each, which
        // gives a scale of 0.916 and a height of 330.6. The list must not be empty, as the width
        // is divided by its size.
        const int n = int(pics.size());
        const qreal each = (w() - 8 * (n - 1)) / n;
        const qreal scale = std::min(1.0, each / size.width());
        const QSizeF s(size.width() * scale, size.height() * scale);
        Band& b = band(bandName, s.height() + 8);
        // The columns are spaced by their own width and not by the scaled picture, so a picture
        // smaller than its column stands at the column's left edge.
        for (int i = 0; i < n; ++i)
            pic(b, pics[i].first, pics[i].second, QRectF(i * (each + 8), 4, s.width(), s.height()));
        return b;
    }

    // Hangs the explanation under its picture band as a child and notes the child's name in
    // explicaciones, so that the explanations can be handled together. An explanation band built
    // without this helper has to add its name by hand, as Child15 does.
    Band& explicacionBand(Band& parent, const QString& childName, const QString& memoName, const QString& text)
    {
        Band& c = child(parent, childName, 30);
        explicacion(c, memoName, QRectF(0, 2, w(), 26), text);
        m_l.explicaciones << childName;
        return c;
    }

    // The part is blanked while the header is built and put back afterwards, so the header does
    // not count as part of what is being printed. m_first is left as it was, and the next band of
    // the part can still take the outline entry.
    void cabecera(const QString& name, qreal height = 62)
    {
        const QString saved = m_parte;
        m_parte.clear();
        Band& h = band(name, height, BandKind::PageHeader);
        // The bar stops 8 above the band's end to leave a gap before the content: 54 of 62 by
        // default. The three text lines end at 37 + 14 = 51, so a much lower header would no
        // longer hold them.
        ShapeObject& bar = h.addShape(name + QStringLiteral("Barra"), QRectF(0, 0, w(), height - 8),
                                      ShapeObject::Shape::RoundRectangle);
        bar.tag = QStringLiteral("BarraSuperior");
        bar.brush = Cabecera;
        bar.pen = QPen(Cabecera);
        MemoObject& t = memo(h, name + QStringLiteral("Titulo"), QRectF(5, 3, w() - 10, 20), QStringLiteral("[Titulo]"), 12, true);
        t.tag = QStringLiteral("BarraSuperior");
        MemoObject& c = memo(h, name + QStringLiteral("Centro"), QRectF(5, 23, w() - 10, 14),
                             QStringLiteral("[Centro] - [Doctor]"), 8);
        c.tag = QStringLiteral("BarraSuperior");
        MemoObject& p = memo(h, name + QStringLiteral("Paciente"), QRectF(5, 37, w() - 10, 14),
                             QStringLiteral("[Paciente]   [Fecha]"), 8);
        p.tag = QStringLiteral("BS2");
        m_parte = saved;
    }

    void pie(const QString& name, const QString& memoName)
    {
        const QString saved = m_parte;
        m_parte.clear();
        Band& f = band(name, 30, BandKind::PageFooter);
        LineObject& l = f.addLine(name + QStringLiteral("Linea"), QRectF(0, 2, w(), 0));
        l.pen = QPen(QColor(0xC0, 0xC0, 0xC0), 1);
        memo(f, name + QStringLiteral("Pie2"), QRectF(0, 6, w() * 0.6, 20), QStringLiteral("[Pie1]. [Pie2]"), 7);
        MemoObject& n = memo(f, memoName, QRectF(w() * 0.6, 6, w() * 0.4, 20), QStringLiteral("[Pie3]"), 8);
        n.alignment = Qt::AlignRight | Qt::AlignTop;
        m_parte = saved;
    }
};

// The natural size of the gauge pictures. elemento() shrinks it to fit but keeps the proportions,
// so a gauge of another shape needs its own size, as the objective gauges of 469 by 108 have.
const QSizeF Termometro(469, 92);

void dataSets(PatientReportLayout& l)
{
    // The fields are strings of up to 255 characters, dates and amounts too, so values must be put
    // in as they are to be printed. createDataSet comes last because it works from the fields
    // defined before it.
    auto def = [](dataset::DataSet& d, std::initializer_list<const char*> fields) {
        for (const char* f : fields)
            d.addFieldDef(QString::fromUtf8(f), FieldType::String, 255);
        d.createDataSet();
    };
    def(l.CdsCaja, {"Fecha", "Concepto", "Debe", "Paga"});
    def(l.CdsCitas, {"Id", "Fecha", "Ref", "Texto"});
    def(l.CdsAdjuntos, {"Id", "Fecha", "File", "Texto", "Tipo"});
    def(l.CdsEje, {"IdEje", "Ejercicio", "Minutos", "Kcal", "Dias", "EjercicioTraslate", "Consumo"});
    def(l.CdsCaracteristicas, {"Id", "IdCar", "Nombre", "Valor", "Orden", "Padre"});
    def(l.CdsCarFitness, {"Id", "IdCar", "Nombre", "Valor", "Orden", "Padre"});
    // Only the group and the row name are fields; the eleven value columns of this table are plain
    // memos, TDDV1 to TDDV11.
    def(l.CdsTablaDeDatosLOCAL, {"Grupo", "Campo"});
    // The report is handed the addresses of members of the layout, so the layout object must stay
    // where it is in memory. BuildPatientReportLayout makes it on the heap and passes on only the
    // pointer, which keeps these addresses valid.
    l.rpt.registerDataSet(QStringLiteral("frxDBCaja"), &l.CdsCaja);
    l.rpt.registerDataSet(QStringLiteral("frxDBCitas"), &l.CdsCitas);
    l.rpt.registerDataSet(QStringLiteral("frxDBAdjuntos"), &l.CdsAdjuntos);
    l.rpt.registerDataSet(QStringLiteral("frxDBeje"), &l.CdsEje);
    l.rpt.registerDataSet(QStringLiteral("frxDBCaracteristicas"), &l.CdsCaracteristicas);
    l.rpt.registerDataSet(QStringLiteral("frxDBCarFit"), &l.CdsCarFitness);
    l.rpt.registerDataSet(QStringLiteral("frxDB_TDD"), &l.CdsTablaDeDatosLOCAL);
}

// A header row and a data band over a data set, with their memos.
void tabla(Builder& b, const QString& hdName, const QString& hdTitleMemo, const QString& hdTitle, const QString& mdName,
           dataset::DataSet& data, const QString& dsName, const QList<QPair<QString, QString>>& cols,
           const QList<QString>& colMemos, const QList<QString>& fields)
{
    Band& hd = b.band(hdName, 40);
    hd.keepChildTogether = true;
    b.memo(hd, hdTitleMemo, QRectF(0, 2, b.w(), 18), hdTitle, 11, true);
    const qreal cw = b.w() / cols.size();
    for (int i = 0; i < cols.size(); ++i)
        b.memo(hd, cols[i].first, QRectF(i * cw, 22, cw, 16), cols[i].second, 8, true);
    Band& md = b.band(mdName, 16);
    // Undoes the single row that band() gives, since the rows are those of the data set.
    md.rowCount = 0;
    md.dataSet = &data;
    md.stretch = true;
    for (int i = 0; i < fields.size(); ++i) {
        // Builds an expression such as [frxDBCaja."Fecha"]. colMemos may be empty or shorter than
        // fields: value(i) then gives an empty name, and the memo gets an automatic one.
        MemoObject& m = b.memo(md, colMemos.value(i), QRectF(i * cw, 0, cw, 16),
                               u'[' + dsName + QStringLiteral(".\"") + fields[i] + QStringLiteral("\"]"), 8);
        m.stretch = true;
    }
}

} // namespace

std::unique_ptr<PatientReportLayout> BuildPatientReportLayout()
{
    auto layout = std::make_unique<PatientReportLayout>();
    PatientReportLayout& l = *layout;
    dataSets(l);
    Builder b(l);

    // ---- Cover
    b.page(QStringLiteral("Portada"), false);
    b.parte(QStringLiteral("Portada"));
    {
        // A title band and not a data band, so band() gives it no row count. The four texts stand
        // at fixed heights, the last from 800 to 860 of the 900, and span the full width so that
        // centring the text centres it on the page.
        Band& c = b.band(QStringLiteral("MdPortada"), 900, BandKind::ReportTitle);
        c.outlineText = QStringLiteral("Portada");
        MemoObject& t = b.memo(c, QStringLiteral("MemoPortadaTitulo"), QRectF(0, 260, b.w(), 60), QStringLiteral("[Titulo]"), 26, true);
        t.alignment = Qt::AlignHCenter | Qt::AlignTop;
        MemoObject& p = b.memo(c, QStringLiteral("MemoPortadaPaciente"), QRectF(0, 340, b.w(), 30), QStringLiteral("[Paciente]"), 16);
        p.alignment = Qt::AlignHCenter | Qt::AlignTop;
        MemoObject& x = b.memo(c, QStringLiteral("MemoPortadaTexto"), QRectF(0, 420, b.w(), 160), QStringLiteral("[TextoPortada]"), 12);
        x.alignment = Qt::AlignHCenter | Qt::AlignTop;
        MemoObject& f = b.memo(c, QStringLiteral("MemoPortadaCentro"), QRectF(0, 800, b.w(), 60),
                               QStringLiteral("[Centro]\n[Doctor]\n[Fecha]"), 10);
        f.alignment = Qt::AlignHCenter | Qt::AlignTop;
    }

    // ---- The report's body
    b.page(QStringLiteral("Informe"), false);
    // The part is still Portada at this point. cabecera() and pie() blank it while they work, so
    // the body's header and footer are not recorded under the cover.
    b.cabecera(QStringLiteral("PageHeader2"));
    b.pie(QStringLiteral("PageFooter2"), QStringLiteral("Memo45"));

    // Patient management.
    b.titulo(QStringLiteral("FichaPaciente"), QStringLiteral("MdFichaPaciente"), QStringLiteral("Memo5"),
             QStringLiteral("Gestión Paciente"), QString());
    {
        // The text leaves the last 130 of the width free for the photo, which is 120 wide, with 10
        // between them. Only the text stretches; the photo keeps its 120 by 140.
        Band& d = b.band(QStringLiteral("MdDatosDelPaciente"), 150);
        b.memo(d, QStringLiteral("Memo15"), QRectF(0, 2, b.w() * 0.7, 18), QStringLiteral("Datos del paciente"), 11, true);
        b.texto(d, QStringLiteral("TxtDatosdelpaciente"), QRectF(0, 22, b.w() - 130, 110), QString(), 9);
        b.pic(d, QStringLiteral("FotoFicha"), QString(), QRectF(b.w() - 120, 4, 120, 140));
    }
    // No names are given for the value memos, so they get automatic ones. Headings and fields are
    // matched by position, so the two lists must keep the same order and length.
    tabla(b, QStringLiteral("Header1"), QStringLiteral("Memo10"), QStringLiteral("Apuntes de Caja"), QStringLiteral("MdCaja"),
          l.CdsCaja, QStringLiteral("frxDBCaja"),
          {{QStringLiteral("Memo13"), QStringLiteral("Fecha")}, {QStringLiteral("Memo14"), QStringLiteral("Concepto")},
           {QStringLiteral("Memo18"), QStringLiteral("Debe")}, {QStringLiteral("Memo19"), QStringLiteral("Paga")}},
          {}, {QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Debe"), QStringLiteral("Paga")});
    {
        // In spite of its name an ordinary band with one row: it stands after the cash rows and
        // not at the foot of the page.
        Band& f = b.band(QStringLiteral("Footer1"), 20);
        b.memo(f, QStringLiteral("Memo20"), QRectF(0, 2, 100, 16), QStringLiteral("Saldo"), 9, true);
        b.memo(f, QStringLiteral("MemoSaldo"), QRectF(100, 2, 200, 16), QStringLiteral("[Saldo]"), 9);
    }
    tabla(b, QStringLiteral("HdCitas"), QStringLiteral("Memo26"), QStringLiteral("Citas en la Agenda"), QStringLiteral("MdCitas"),
          l.CdsCitas, QStringLiteral("frxDBCitas"),
          {{QStringLiteral("Memo27"), QStringLiteral("Fecha")}, {QStringLiteral("Memo28"), QStringLiteral("Texto")}}, {},
          {QStringLiteral("Fecha"), QStringLiteral("Texto")});
    tabla(b, QStringLiteral("HdAdjuntos"), QStringLiteral("Memo35"), QStringLiteral("Ficheros Adjuntos"),
          QStringLiteral("MdAdjuntos"), l.CdsAdjuntos, QStringLiteral("frxDBAdjuntos"),
          {{QStringLiteral("Memo33"), QStringLiteral("Fecha")}, {QStringLiteral("Memo34"), QStringLiteral("Texto")}}, {},
          {QStringLiteral("Fecha"), QStringLiteral("Texto")});
    {
        // The two kinds of notes have a band each, so one can be printed without the other; only
        // the first has a title.
        Band& n = b.band(QStringLiteral("MdNotasG"), 40);
        b.memo(n, QStringLiteral("Memo25"), QRectF(0, 2, b.w(), 18), QStringLiteral("Notas Públicas"), 11, true);
        b.texto(n, QStringLiteral("MemoNotasG"), QRectF(0, 22, b.w(), 16), QStringLiteral("[NotasG]"));
        Band& p = b.band(QStringLiteral("MdNotasP"), 40);
        b.texto(p, QStringLiteral("MemoNotasP"), QRectF(0, 2, b.w(), 16), QStringLiteral("[NotasP]"));
    }
    tabla(b, QStringLiteral("HdCar"), QStringLiteral("Memo113"), QStringLiteral("Encuesta de Hábitos"), QStringLiteral("MdCar"),
          l.CdsCaracteristicas, QStringLiteral("frxDBCaracteristicas"), {}, {QStringLiteral("Memo41"), QStringLiteral("Memo112")},
          {QStringLiteral("Nombre"), QStringLiteral("Valor")});
    tabla(b, QStringLiteral("HdCarFit"), QStringLiteral("Memo186"), QStringLiteral("Encuesta de Fitness"),
          QStringLiteral("MdCarFit"), l.CdsCarFitness, QStringLiteral("frxDBCarFit"), {},
          {QStringLiteral("Memo193"), QStringLiteral("Memo194")}, {QStringLiteral("Nombre"), QStringLiteral("Valor")});
    {
        Band& c = b.band(QStringLiteral("MdCondicionesDieta"), 40);
        b.memo(c, QStringLiteral("Memo198"), QRectF(0, 2, b.w(), 18), QStringLiteral("Condiciones de la Dieta"), 11, true);
        b.texto(c, QStringLiteral("MemoCondicionesDieta"), QRectF(0, 22, b.w(), 16), QStringLiteral("[CondicionesDieta]"));
        Band& m = b.band(QStringLiteral("MdMedicamentos"), 40);
        b.memo(m, QStringLiteral("Memo212"), QRectF(0, 2, b.w(), 18), QStringLiteral("Medicamentos"), 11, true);
        b.texto(m, QStringLiteral("MemoMedicamentos"), QRectF(0, 22, b.w(), 16), QStringLiteral("[Medicamentos]"));
    }

    // Basic data.
    b.parte(QStringLiteral("MiniFicha"));
    {
        // This part has no heading, so parte() is called directly and this band is its first.
        // Memo153 has no text yet.
        Band& m = b.band(QStringLiteral("MdMiniFicha"), 26);
        m.outlineText = QStringLiteral("MiniFicha");
        b.memo(m, QStringLiteral("Memo153"), QRectF(0, 4, b.w(), 18), QString(), 9);
    }

    // Weight control and calorimetry.
    b.titulo(QStringLiteral("ControlDePeso"), QStringLiteral("MdControlDePesoTitulo"), QStringLiteral("Memo102"),
             QStringLiteral("Control de Peso"), QStringLiteral("MmoFecCDP"));
    b.elemento(QStringLiteral("MdControlDePeso"), QString(), QStringLiteral("PtImc2"), Termometro);
    b.titulo(QStringLiteral("Calorimetría"), QStringLiteral("MdCalorimetriaTitulo"), QStringLiteral("Memo104"),
             QStringLiteral("Calorimetría"), QStringLiteral("MmoFecCalorimetría"));
    b.elemento(QStringLiteral("MdCalorimetria"), QString(), QStringLiteral("PtMBC"), Termometro);

    // Body composition.
    b.titulo(QStringLiteral("Compo"), QStringLiteral("MdCompoTitulo"), QStringLiteral("Memo8"),
             QStringLiteral("Composición Corporal por BIA"), QStringLiteral("MmoFecCC"));
    {
        // Fixed sizes, not scaled to the page: the two pictures need a width of 340 + 240 = 580,
        // and the taller one ends at 244 of the band's 250.
        Band& c1 = b.band(QStringLiteral("MdCompo1"), 250);
        b.pic(c1, QStringLiteral("Picture198"), QStringLiteral("PtCompo"), QRectF(0, 4, 320, 209));
        b.pic(c1, QStringLiteral("Picture14"), QStringLiteral("PtEstado"), QRectF(340, 4, 240, 240));
        b.explicacionBand(c1, QStringLiteral("Child8"), QStringLiteral("Memo126"),
                          QStringLiteral("<b>¿QUÉ ES EL ESTADO FISIOLÓGICO?</b><br>Relación entre la masa grasa y la masa "
                                         "muscular del paciente, comparada con la de su edad y sexo."));
        // The picture is 350 wide and its text starts at 360 and takes the rest of the line.
        // TxtBiva is empty here; its box grows with the text it is given, and the band with it.
        Band& biva = b.band(QStringLiteral("MdCompoBIVA"), 260);
        b.memo(biva, QStringLiteral("Memo228"), QRectF(0, 2, b.w() * 0.6, 18), QStringLiteral("Análisis BIVA"), 11, true);
        MemoObject& fb = b.memo(biva, QStringLiteral("MmoFecBiva"), QRectF(b.w() * 0.6, 4, b.w() * 0.4, 16), QString(), 8);
        fb.alignment = Qt::AlignRight | Qt::AlignTop;
        b.pic(biva, QStringLiteral("PicBiva"), QStringLiteral("PtBiva"), QRectF(0, 24, 350, 228));
        b.explicacion(biva, QStringLiteral("TxtBiva"), QRectF(360, 24, b.w() - 360, 60), QString());
        Band& c2 = b.band(QStringLiteral("MdCompo2"), 26);
        b.memo(c2, QStringLiteral("Memo39"), QRectF(0, 4, b.w(), 20), QStringLiteral("Interpretación de los datos obtenidos"), 11, true);
        // From here on each gauge has its own band, placed in the order of these calls, so a gauge
        // can be left out without leaving a hole in the page.
        b.elemento(QStringLiteral("MdPeso"), QString(), QStringLiteral("PtPeso"), Termometro);
        b.elemento(QStringLiteral("MdIMC"), QString(), QStringLiteral("PtImc"), Termometro);
        // The band is kept in a variable because the explanation needs it as its parent. Names in
        // square brackets inside the explanation are expressions whose values are put in when the
        // report is made.
        Band& mg = b.elemento(QStringLiteral("MdMG"), QString(), QStringLiteral("PtPorMG"), Termometro);
        b.explicacionBand(mg, QStringLiteral("Child5"), QStringLiteral("Memo123"),
                          QStringLiteral("<b>¿QUÉ ES EL PORCENTAJE DE GRASA CORPORAL?</b><br>Parte del peso que corresponde a "
                                         "grasa. Su rango saludable es [Rango%MG] ([RangoMG])."));
        b.elemento(QStringLiteral("MdMLG"), QString(), QStringLiteral("PtPorMLG"), Termometro);
        b.elemento(QStringLiteral("MdMM3"), QString(), QStringLiteral("PtMM3"), Termometro, QStringLiteral("TxtMM3"));
        Band& mm = b.elemento(QStringLiteral("MdMM"), QString(), QStringLiteral("PtMM"), Termometro, QStringLiteral("TxtMM"));
        b.explicacionBand(mm, QStringLiteral("Child9"), QStringLiteral("Memo127"),
                          QStringLiteral("<b>¿QUÉ ES LA MASA MUSCULAR?</b><br>Peso de los músculos del cuerpo, agua "
                                         "incluida. Su valor de referencia es [RangoMM]."));
        b.elemento(QStringLiteral("MdCalidadMuscular"), QString(), QStringLiteral("PtCalidadMuscular"), Termometro,
                   QStringLiteral("TxtCalidadMuscular"));
        b.elemento(QStringLiteral("MdIndSarcopenia"), QString(), QStringLiteral("PtIndSarcopenia"), Termometro,
                   QStringLiteral("TxtIndSarcopenia"));
        b.elemento(QStringLiteral("MdProteinas"), QString(), QStringLiteral("PtProteinas"), Termometro);
        b.elemento(QStringLiteral("MdMinerales"), QString(), QStringLiteral("PtMinerales"), Termometro);
        // The band name is written without the accent and the tag with it. Both spellings count:
        // the band name is repeated in NombresUsadosInformePaciente, and the tag names the element
        // to draw.
        b.elemento(QStringLiteral("MdMasaMuscularEsqueletica"), QString(), QStringLiteral("PtMasaMuscularEsquelética"), Termometro);
        b.elemento(QStringLiteral("MdMasaCelularCorporal"), QString(), QStringLiteral("PtMasaCelularCorporal"), Termometro);
        Band& act = b.elemento(QStringLiteral("MdACT"), QString(), QStringLiteral("PtACT"), Termometro);
        b.explicacionBand(act, QStringLiteral("Child7"), QStringLiteral("Memo124"),
                          QStringLiteral("<b>¿QUÉ ES EL PORCENTAJE DE AGUA CORPORAL TOTAL?</b><br>Parte del peso que es agua: "
                                         "[PorACT] (referencia [Rango%ACT] %, [RangoACT])."));
        b.elemento(QStringLiteral("MdAec"), QString(), QStringLiteral("PtAEC"), Termometro, QStringLiteral("TxtAEC"));
        b.elemento(QStringLiteral("MdAic"), QString(), QStringLiteral("PtAIC"), Termometro, QStringLiteral("TxtAIC"));
        b.elemento(QStringLiteral("MdAECACT"), QString(), QStringLiteral("PtAECACT"), Termometro, QStringLiteral("TxtAECACT"));
        b.elemento(QStringLiteral("MdRatioEcmeBcme"), QString(), QStringLiteral("PtRatioECMeBCMe"), Termometro,
                   QStringLiteral("TxtEcmeBcme"));
        Band& mo = b.elemento(QStringLiteral("MDMo"), QString(), QStringLiteral("PtMO"), Termometro);
        b.explicacionBand(mo, QStringLiteral("Child10"), QStringLiteral("Memo128"),
                          QStringLiteral("<b>¿QUÉ ES LA MASA ÓSEA?</b><br>Peso estimado del mineral de los huesos: [MO]."));
        Band& gv = b.elemento(QStringLiteral("MdGv"), QString(), QStringLiteral("PtGV"), Termometro);
        b.explicacionBand(gv, QStringLiteral("Child11"), QStringLiteral("Memo129"),
                          QStringLiteral("<b>¿QUÉ ES EL NIVEL DE GRASA VISCERAL?</b><br>Grasa que rodea los órganos del "
                                         "abdomen. Nivel [VF], referencia [RangoGV]."));
        b.elemento(QStringLiteral("MdTm"), QString(), QStringLiteral("PtTM"), Termometro);
        Band& em = b.elemento(QStringLiteral("MdEM"), QString(), QStringLiteral("PtEM"), Termometro);
        b.explicacionBand(em, QStringLiteral("Child12"), QStringLiteral("Memo130"),
                          QStringLiteral("<b>¿QUÉ ES LA EDAD METABÓLICA?</b><br>Edad a la que corresponde el metabolismo "
                                         "basal medido: [EM]."));
        Band& mb = b.elemento(QStringLiteral("MdMB"), QString(), QStringLiteral("PtMB"), Termometro);
        b.explicacionBand(mb, QStringLiteral("Child13"), QStringLiteral("Memo131"),
                          QStringLiteral("<b>¿QUÉ ES EL METABOLISMO BASAL (MB) O TASA METABÓLICA BASAL?</b><br>Energía que "
                                         "el cuerpo gasta en reposo: [MB] kcal."));
        b.elemento(QStringLiteral("MdAF"), QString(), QStringLiteral("PtAF"), Termometro, QStringLiteral("TxtAF"));
        Band& seg = b.band(QStringLiteral("MdSegmental"), 330);
        b.memo(seg, QStringLiteral("Memo40"), QRectF(0, 2, b.w() * 0.65, 18), QStringLiteral("Composición Corporal Segmental Por BIA"),
               11, true);
        MemoObject& fs = b.memo(seg, QStringLiteral("MmoFecSC"), QRectF(b.w() * 0.65, 4, b.w() * 0.35, 16), QString(), 8);
        fs.alignment = Qt::AlignRight | Qt::AlignTop;
        const char* const segs[] = {"PtSeg", "PtSegTr", "PtSegLa", "PtSegRa", "PtSegLL", "PtSegRL"};
        // Three columns with 8 between them. On a width of 700 a picture is 228 wide and 228 * 130
        // / 233 = 127 high; the rows start at 26 and 176, so the second ends at 303 of the band's
        // 330.
        const qreal sw = (b.w() - 16) / 3;
        for (int i = 0; i < 6; ++i)
            b.pic(seg, QString(), QString::fromUtf8(segs[i]), QRectF((i % 3) * (sw + 8), 26 + (i / 3) * 150, sw, sw * 130 / 233));
        Band& c3 = b.child(seg, QStringLiteral("Child3"), 1);
        const qreal dw = (b.w() - 8) / 2;
        b.pic(c3, QStringLiteral("PicDMM"), QStringLiteral("PtDMM"), QRectF(0, 0, dw, dw * 207 / 369));
        b.pic(c3, QStringLiteral("PicDMG"), QStringLiteral("PtDMG"), QRectF(dw + 8, 0, dw, dw * 207 / 369));
        Band& homo = b.band(QStringLiteral("MdSegmentalHomo"), 420);
        b.memo(homo, QStringLiteral("MemoSegmentosTitulo"), QRectF(0, 2, b.w() * 0.65, 18), QStringLiteral("Segmentos Corporales"), 11, true);
        MemoObject& fh = b.memo(homo, QStringLiteral("MmoFecCCS"), QRectF(b.w() * 0.65, 4, b.w() * 0.35, 16), QString(), 8);
        fh.alignment = Qt::AlignRight | Qt::AlignTop;
        b.pic(homo, QStringLiteral("PicMonigote"), QString(), QRectF(b.w() / 2 - 90, 60, 180, 300));
        // The grid: the whole body on top, the segments around the figure.
        const char* const cols[] = {"ACT", "FAT", "FFM", "MM", "IMP"};
        // The first 90 are for the title of the row, and the rest is shared by the five columns:
        // 122 each on a width of 700.
        const qreal cw = (b.w() - 90) / 5;
        b.memo(homo, QStringLiteral("ShTOTIT"), QRectF(0, 24, 90, 32), QString(), 8, true);
        for (int c = 0; c < 5; ++c) {
            MemoObject& m = b.memo(homo, QStringLiteral("ShTO") + QString::fromUtf8(cols[c]), QRectF(90 + c * cw, 24, cw, 34), QString(), 7);
            m.allowHtml = true;
            m.valuesAreMarkup = true;
        }
        // Places of the five segment blocks, each 200 wide. With a width of 700 the texts run from
        // 0 to 200 and from 450 to 650, clear of the figure at 260 to 440. Below a width of 600
        // the right column would pass the edge of the printable area.
        const struct
        {
            const char* code;
            qreal x;
            qreal y;
        } segPos[] = {{"TR", b.w() / 2 + 100, 180}, {"RA", 0, 90}, {"LA", b.w() / 2 + 100, 90}, {"RL", 0, 270}, {"LL", b.w() / 2 + 100, 270}};
        for (const auto& s : segPos) {
            const QString code = QString::fromUtf8(s.code);
            b.memo(homo, QStringLiteral("Sh") + code + QStringLiteral("TIT"), QRectF(s.x, s.y, 200, 14), QString(), 8, true);
            // A segment gets only the first three columns, ACT, FAT and FFM, at 66 each within its
            // 200. A block is 14 + 48 = 62 high and the blocks are 90 apart, so they do not touch.
            for (int c = 0; c < 3; ++c) {
                // The name is put together from the segment and the column, as in ShTRACT, and the
                // list of used names holds that very name; changing a code here breaks the match.
                MemoObject& m = b.memo(homo, QStringLiteral("Sh") + code + QString::fromUtf8(cols[c]),
                                       QRectF(s.x + c * 66, s.y + 14, 66, 48), QString(), 7);
                m.allowHtml = true;
                m.valuesAreMarkup = true;
            }
        }
        b.memo(homo, QStringLiteral("Memo168"), QRectF(0, 400, b.w(), 16), QStringLiteral("% respecto al compartimento"), 7);
    }

    // Paediatric percentiles: eleven slots, two per row.
    b.titulo(QStringLiteral("Percentiles"), QStringLiteral("MdPercentilesTitulo"), QStringLiteral("Memo38"),
             QStringLiteral("Percentiles Pediátricos"), QStringLiteral("MmoFecPP"));
    {
        const qreal pw = (b.w() - 8) / 2;
        const qreal ph = pw * 174 / 329;
        for (int row = 1; row <= 6; ++row) {
            Band& r = b.band(row == 1 ? QStringLiteral("MDPP1") : QStringLiteral("MDPP") + QString::number(row), ph + 8);
            for (int k = 0; k < 2; ++k) {
                // Slots are numbered from 1 along the rows: row 3 with k = 1 gives 6. Row 6 would
                // hold 11 and 12, so the test below stops after the first and leaves the right
                // half empty.
                const int slot = (row - 1) * 2 + k + 1;
                if (slot > 11)
                    break;
                b.pic(r, QStringLiteral("PP") + QString::number(slot), QString(), QRectF(k * (pw + 8), 4, pw, ph));
            }
        }
    }

    // Objectives plan.
    b.titulo(QStringLiteral("PlanDeObjetivos"), QStringLiteral("MdPlanDeObjetivosTitulo"), QStringLiteral("Memo60"),
             QStringLiteral("Plan de Objetivos"), QStringLiteral("Memo139"));
    b.elemento(QStringLiteral("MdPdoPeso"), QString(), QStringLiteral("PtPdoPeso"), QSizeF(469, 108));
    b.elemento(QStringLiteral("MdPdoMG"), QString(), QStringLiteral("PtPdoMG"), QSizeF(469, 108));
    {
        Band& e = b.fila(QStringLiteral("MdPdoEstado"),
                         {{QString(), QStringLiteral("PtEstadoActual")}, {QString(), QStringLiteral("PtObjetivo")}, {QString(), QStringLiteral("PtPlan")}},
                         QSizeF(249, 361));
        // The chart of 547 by 350 is not scaled, so the page must be at least 547 wide. It hangs
        // on the row of three pictures as a child and so comes directly below it.
        Band& c28 = b.child(e, QStringLiteral("Child28"), 360);
        b.pic(c28, QStringLiteral("PicPdoEvo"), QStringLiteral("PtPdoEvo"), QRectF(0, 4, 547, 350));
    }

    // Anthropometry.
    b.titulo(QStringLiteral("Antropometria"), QStringLiteral("MdAntropometriaTitulo"), QStringLiteral("Memo64"),
             QStringLiteral("Antropometría"), QStringLiteral("Memo140"));
    {
        Band& t = b.band(QStringLiteral("MdTipologia"), 300);
        b.pic(t, QStringLiteral("PicTipologia"), QString(), QRectF(0, 4, 121, 288));
        b.memo(t, QStringLiteral("Memo69"), QRectF(130, 4, 300, 18), QString(), 10, true);
        // Three gauges at 85 percent, 399 by 78, placed 85 apart: they leave about 7 between them
        // and the last ends at 278 of the band's 300. They start at 130, to the right of the
        // picture that ends at 121.
        b.pic(t, QString(), QStringLiteral("PtIndCC"), QRectF(130, 30, 469 * 0.85, 92 * 0.85));
        b.pic(t, QString(), QStringLiteral("PtIndCM"), QRectF(130, 115, 469 * 0.85, 92 * 0.85));
        b.pic(t, QString(), QStringLiteral("PtRsC"), QRectF(130, 200, 469 * 0.85, 92 * 0.85));
        Band& c34 = b.child(t, QStringLiteral("Child34"), 1);
        // At 70 percent the gauge is 328 wide, and the other picture takes the last 280 of the
        // line, so the two need a width of at least 609 to stay apart.
        b.pic(c34, QStringLiteral("Picture49"), QStringLiteral("PtMg4SK"), QRectF(0, 4, 469 * 0.7, 92 * 0.7));
        b.pic(c34, QStringLiteral("Picture50"), QStringLiteral("PtSomatotipo"), QRectF(b.w() - 280, 4, 280, 280));
        // Hung on Child34 and not on the band above it, whose one child pointer is already in use.
        // This keeps the order: gauges, then the pictures of Child34, then the explanation.
        Band& c15 = b.child(c34, QStringLiteral("Child15"), 30);
        b.explicacion(c15, QStringLiteral("Memo137"), QRectF(0, 2, b.w(), 26),
                      QStringLiteral("<b>¿QUÉ ES LA TIPOLOGÍA ANDROIDE?</b><br>Reparto de la grasa que se acumula sobre todo "
                                     "en el abdomen, ligado a un mayor riesgo cardiovascular."));
        // explicacionBand() is not used here, so the name is added by hand; without this the
        // explanation would be missing from the list.
        l.explicaciones << QStringLiteral("Child15");
    }

    // Risk.
    b.titulo(QStringLiteral("Riesgo"), QStringLiteral("MdRiesgoTitulo"), QStringLiteral("Memo178"), QStringLiteral("Riesgo"),
             QStringLiteral("MmoFecRiesgo"));
    b.elemento(QStringLiteral("MdRiesgo"), QString(), QStringLiteral("PtRcv"), Termometro);
    b.elemento(QStringLiteral("MdRiesgo2"), QString(), QStringLiteral("PtRsc3"), Termometro);

    // Exercise plan: the exercise list as an ordinary data band.
    b.titulo(QStringLiteral("PlanDeEjercicios"), QStringLiteral("MdPlanDeEjerciciosTitulo"), QStringLiteral("Memo70"),
             QStringLiteral("Plan de Ejercicios"), QStringLiteral("Memo141"));
    {
        // Built by hand and not with tabla(), because the exercise column takes two fifths of the
        // width and the other three columns one fifth each.
        Band& hd = b.band(QStringLiteral("HdEjercicios"), 20);
        const qreal cw = b.w() / 5;
        b.memo(hd, QStringLiteral("Memo79"), QRectF(0, 2, cw * 2, 16), QStringLiteral("Ejercicio"), 8, true);
        b.memo(hd, QStringLiteral("Memo80"), QRectF(cw * 2, 2, cw, 16), QStringLiteral("Min."), 8, true);
        b.memo(hd, QStringLiteral("Memo72"), QRectF(cw * 3, 2, cw, 16), QStringLiteral("Días"), 8, true);
        b.memo(hd, QStringLiteral("Memo73"), QRectF(cw * 4, 2, cw, 16), QStringLiteral("Kcal/día"), 8, true);
        Band& md = b.band(QStringLiteral("MasterData12"), 16);
        md.rowCount = 0;
        md.dataSet = &l.CdsEje;
        // Prints EjercicioTraslate and not Ejercicio, the other name field of the same set.
        b.memo(md, QString(), QRectF(0, 0, cw * 2, 16), QStringLiteral("[frxDBeje.\"EjercicioTraslate\"]"), 8);
        b.memo(md, QString(), QRectF(cw * 2, 0, cw, 16), QStringLiteral("[frxDBeje.\"Minutos\"]"), 8);
        b.memo(md, QString(), QRectF(cw * 3, 0, cw, 16), QStringLiteral("[frxDBeje.\"Dias\"]"), 8);
        b.memo(md, QString(), QRectF(cw * 4, 0, cw, 16), QStringLiteral("[frxDBeje.\"Kcal\"]"), 8);
        // An ordinary band with one row after the list. The total starts at four fifths of the
        // width, right under the Kcal column.
        Band& ft = b.band(QStringLiteral("FtEjercicios"), 20);
        b.memo(ft, QStringLiteral("Memo82"), QRectF(0, 2, cw * 4, 16), QStringLiteral("Consumo medio por día de la semana"), 8, true);
        b.memo(ft, QStringLiteral("MemoConsumo"), QRectF(cw * 4, 2, cw, 16), QStringLiteral("[Consumo] kcal"), 8);
        Band& p = b.elemento(QStringLiteral("MdPulsaciones"), QString(), QStringLiteral("PtPulsaciones"), Termometro);
        b.explicacionBand(p, QStringLiteral("Child16"), QStringLiteral("Memo142"),
                          QStringLiteral("<b>RECOMENDACIONES</b><br>Aumente la actividad poco a poco y consulte antes de "
                                         "empezar un ejercicio intenso."));
    }

    // Control values: one picture per "PtValor" element, stacked at run time.
    b.titulo(QStringLiteral("Valores"), QStringLiteral("MdValoresTitulo"), QStringLiteral("Memo227"),
             QStringLiteral("Valores de Control"), QStringLiteral("MmoFecValores"));
    {
        Band& v = b.band(QStringLiteral("MasterData36"), 100);
        b.pic(v, QStringLiteral("PicValor1"), QStringLiteral("PtValor1"), QRectF(8, 4, 469, 92));
    }

    // Signature.
    b.parte(QStringLiteral("Firma"));
    {
        // The contents keep to the last 260 of the width. Between the label, which ends at 26, and
        // the line at 70 there are 44 free for the signature, and the doctor's name follows just
        // below the line.
        Band& f = b.band(QStringLiteral("MdFirma"), 90);
        f.outlineText = QStringLiteral("Firma");
        b.memo(f, QStringLiteral("MemoFirmado"), QRectF(b.w() - 260, 8, 260, 18), QStringLiteral("[Firmado]:"), 10, true);
        LineObject& line = f.addLine(QStringLiteral("LineFirma"), QRectF(b.w() - 260, 70, 260, 0));
        line.pen = QPen(Qt::black, 1);
        b.memo(f, QStringLiteral("MemoFirmaDoctor"), QRectF(b.w() - 260, 72, 260, 16), QStringLiteral("[Doctor]"), 8);
    }

    // Data table.
    b.titulo(QStringLiteral("TablaDeDatos"), QStringLiteral("MdTablaDeDatosTitulo"), QStringLiteral("Memo121"),
             QStringLiteral("Tabla de Datos"), QString());
    {
        // The first 150 are for the row's name and eleven equal columns share the rest: 50 each on
        // a width of 700. The number eleven is repeated in both loops below and in
        // NombresUsadosInformePaciente, so these must change together.
        const qreal label = 150;
        const qreal cw = (b.w() - label) / 11;
        Band& hd = b.band(QStringLiteral("HdTDD"), 18);
        for (int n = 1; n <= 11; ++n) {
            MemoObject& m = b.memo(hd, QStringLiteral("TDDC") + QString::number(n), QRectF(label + (n - 1) * cw, 2, cw, 14), QString(), 7, true);
            m.alignment = Qt::AlignRight | Qt::AlignTop;
            m.wordWrap = false;
        }
        // Two levels for one row of data: this band prints the group with a line under it, and its
        // child ChTDD prints the row's name and values.
        Band& md = b.band(QStringLiteral("MasterData2"), 22);
        md.rowCount = 0;
        md.dataSet = &l.CdsTablaDeDatosLOCAL;
        b.memo(md, QStringLiteral("MemoGrupo"), QRectF(0, 2, b.w(), 16), QStringLiteral("[frxDB_TDD.\"Grupo\"]"), 9, true);
        LineObject& line = md.addLine(QStringLiteral("Line22"), QRectF(0, 20, b.w(), 0));
        line.pen = QPen(QColor(0x80, 0x80, 0x80), 1);
        // The value columns use the same formula for their left edge as the headings above, label
        // + (n - 1) * cw, so heading and values stand in line; column 3 starts at 250 on a width
        // of 700.
        Band& row = b.child(md, QStringLiteral("ChTDD"), 15);
        MemoObject& campo = b.memo(row, QStringLiteral("Memo125"), QRectF(0, 0, label, 15), QStringLiteral("[TDDCampo]"), 7);
        campo.wordWrap = false;
        // A long name is cut off at 150, so it does not run over the first value.
        campo.clip = true;
        for (int n = 1; n <= 11; ++n) {
            MemoObject& m = b.memo(row, QStringLiteral("TDDV") + QString::number(n), QRectF(label + (n - 1) * cw, 0, cw, 15), QString(), 7);
            m.alignment = Qt::AlignRight | Qt::AlignTop;
            m.wordWrap = false;
            // The values are printed as they stand, and square brackets in them are not taken for
            // an expression.
            m.allowExpressions = false;
        }
    }

    // ---- Evolution charts, one row per chosen chart.
    b.page(QStringLiteral("Evolutivos"), true);
    // Ends the data table's part, which is still the current one; until the next parte() call
    // bands belong to no part.
    b.parte(QString());
    b.cabecera(QStringLiteral("PageHeader1"));
    b.pie(QStringLiteral("PageFooter1"), QStringLiteral("Memo48"));
    b.parte(QStringLiteral("Evolutivos"));
    {
        Band& e = b.band(QStringLiteral("MdEvo1"), 330);
        // No rows and no data set, so the number of charts has to be set before printing. The one
        // picture below then serves for each row.
        e.rowCount = 0;
        b.pic(e, QStringLiteral("PicEvo"), QStringLiteral("Evo"), QRectF(0, 4, b.w(), 320));
    }

    // ---- The reduced one-page reports, each a page of its own with its
    // header, its page-number footer and the practice's name written up the
    // page's left edge.
    const auto modelo = [&](const QString& page, const QString& header, const QString& footer, const QString& pageMemo,
                            const QString& pieRotado) {
        // The page comes first, since header and footer measure its width. The part is then
        // cleared, because it is still the one of the page before, and titulo() sets the new one
        // after this call.
        b.page(page, false);
        b.parte(QString());
        b.cabecera(header);
        b.pie(footer, pageMemo);
        // findBand must find the header that cabecera() has just added, as its result is used
        // without a test; hence the same name in both. The box is 16 wide and 520 high, far more
        // than the header band, because the turned text runs along the page and not across it.
        MemoObject& pie = b.memo(*b.m_page->findBand(header), pieRotado, QRectF(0, 0, 16, 520), QStringLiteral("[Pie1]"), 7);
        pie.rotation = 90;
        pie.wordWrap = false;
        pie.colour = QColor(0x60, 0x60, 0x60);
        l.piesRotados << pieRotado;
    };
    {
        modelo(QStringLiteral("ModeloRiesgo"), QStringLiteral("PageHeader14"), QStringLiteral("PageFooter14"),
               QStringLiteral("Memo175"), QStringLiteral("MemoPieRiesgo"));
        b.titulo(QStringLiteral("ModeloRiesgo"), QStringLiteral("MdModeloRiesgoTitulo"), QStringLiteral("MemoModeloRiesgo"),
                 QStringLiteral("[TraCC:Informe Reducido de Riesgo de Salud]"), QString());
        const qreal pw = (b.w() - 8) / 2;
        Band& r1 = b.band(QStringLiteral("MdModeloRiesgo1"), pw * 0.45 + 8);
        b.pic(r1, QString(), QStringLiteral("EvoModeloRCV1"), QRectF(0, 4, pw, pw * 0.45));
        b.pic(r1, QString(), QStringLiteral("EvoModeloRCV2"), QRectF(pw + 8, 4, pw, pw * 0.45));
        Band& r2 = b.band(QStringLiteral("MdModeloRiesgo2"), pw * 0.45 + 8);
        b.pic(r2, QString(), QStringLiteral("EvoModeloRCV3"), QRectF(0, 4, pw, pw * 0.45));
        b.pic(r2, QString(), QStringLiteral("EvoModeloRCV4"), QRectF(pw + 8, 4, pw, pw * 0.45));
        // PtRcv is drawn in the body's risk part as well. A tag may thus occur on several pages,
        // and code that looks for one must expect more than one picture.
        b.elemento(QStringLiteral("MdModeloRiesgo3"), QString(), QStringLiteral("PtRcv"), Termometro);

        modelo(QStringLiteral("ModeloCCS"), QStringLiteral("PageHeader16"), QStringLiteral("PageFooter16"),
               QStringLiteral("Memo205"), QStringLiteral("MemoPieCCS"));
        b.titulo(QStringLiteral("ModeloCCS"), QStringLiteral("MdModeloCCSTitulo"), QStringLiteral("MemoModeloCCS"),
                 QStringLiteral("[TraCC:Informe Reducido de Composición Corporal Segmental]"), QString());
        b.fila(QStringLiteral("MdModeloCCS1"),
               {{QString(), QStringLiteral("PtSeg")}, {QString(), QStringLiteral("PtSegTr")}, {QString(), QStringLiteral("PtSegLa")}},
               QSizeF(233, 130));
        b.fila(QStringLiteral("MdModeloCCS2"),
               {{QString(), QStringLiteral("PtSegRa")}, {QString(), QStringLiteral("PtSegLL")}, {QString(), QStringLiteral("PtSegRL")}},
               QSizeF(233, 130));
        Band& c = b.band(QStringLiteral("MdModeloCCS3"), b.w() * 0.3 + 8);
        b.pic(c, QString(), QStringLiteral("EvoModeloCCS1"), QRectF(0, 4, b.w(), b.w() * 0.3));
        Band& c2 = b.band(QStringLiteral("MdModeloCCS4"), b.w() * 0.3 + 8);
        b.pic(c2, QString(), QStringLiteral("EvoModeloCCS2"), QRectF(0, 4, b.w(), b.w() * 0.3));

        modelo(QStringLiteral("ModeloCCTarvex"), QStringLiteral("PageHeader17"), QStringLiteral("PageFooter17"),
               QStringLiteral("Memo146"), QStringLiteral("MemoPieCCTarvex"));
        b.titulo(QStringLiteral("ModeloCCTarvex"), QStringLiteral("MdModeloCCTarvexTitulo"), QStringLiteral("MemoModeloCCTarvex"),
                 QStringLiteral("[TraCC:Informe Reducido de Composición Corporal]"), QString());
        // Results: the bands differ in how many values the analyser gives.
        const auto resultados = [&](const QString& name, const QStringList& vars) {
            // Lays out the values in four columns and rows of 28: i = 5 stands in the second
            // column of the second row, at y = 30. Two rows end at 56 of the band's 60, so a band
            // holds at most eight values.
            Band& r = b.band(name, 60);
            const qreal cw = b.w() / 4;
            for (int i = 0; i < vars.size(); ++i) {
                const QString v = vars[i];
                // One name serves twice: with MG the text shows [Tra:MG] in bold as the label and
                // [MG] as the value, so a name put in the list must be known in both forms.
                MemoObject& m = b.memo(r, QString(), QRectF((i % 4) * cw, (i / 4) * 28 + 2, cw - 4, 26),
                                       QStringLiteral("<b>[Tra:") + v + QStringLiteral("]</b>: [") + v + u']', 8);
                m.allowHtml = true;
                m.fill = QColor(0xF4, 0xF7, 0xFB);
            }
        };
        resultados(QStringLiteral("MD30"), {QStringLiteral("Peso"), QStringLiteral("MG"), QStringLiteral("%MG"), QStringLiteral("MLG"),
                                            QStringLiteral("ACT"), QStringLiteral("AEC"), QStringLiteral("AIC"), QStringLiteral("IMC")});
        resultados(QStringLiteral("MasterData30"), {QStringLiteral("Peso"), QStringLiteral("MG"), QStringLiteral("%MG"), QStringLiteral("MM"),
                                                    QStringLiteral("ACT"), QStringLiteral("VF"), QStringLiteral("MB"), QStringLiteral("EM")});
        resultados(QStringLiteral("MD39"), {QStringLiteral("Peso"), QStringLiteral("MG"), QStringLiteral("%MG"), QStringLiteral("MM"),
                                            QStringLiteral("MO"), QStringLiteral("ACT")});
        resultados(QStringLiteral("MasterData29"), {QStringLiteral("Peso"), QStringLiteral("MG"), QStringLiteral("%MG"), QStringLiteral("IMC")});
        // Md29 and MasterData29 are two different bands, as are MD30 and MasterData30; the exact
        // prefix matters when a band is looked up.
        Band& md29 = b.band(QStringLiteral("Md29"), 220);
        b.pic(md29, QString(), QStringLiteral("PtCompo"), QRectF(0, 4, 320, 209));
        // The state chart drawn for "Picture57" leaves out its side cards.
        b.pic(md29, QStringLiteral("Picture57"), QStringLiteral("PtEstado"), QRectF(340, 4, 210, 210));
        Band& md38 = b.band(QStringLiteral("Md38"), 220);
        b.pic(md38, QString(), QStringLiteral("PtCompo"), QRectF(0, 4, 320, 209));
        const qreal dw = (b.w() - 8) / 2;
        Band& d31 = b.band(QStringLiteral("MasterData31"), dw * 207 / 369 + 8);
        b.pic(d31, QString(), QStringLiteral("PtDMM"), QRectF(0, 4, dw, dw * 207 / 369));
        b.pic(d31, QString(), QStringLiteral("PtDMG"), QRectF(dw + 8, 4, dw, dw * 207 / 369));
        Band& d32 = b.band(QStringLiteral("MasterData32"), b.w() * 0.35 + 8);
        b.pic(d32, QString(), QStringLiteral("EvoModeloCC"), QRectF(0, 4, b.w(), b.w() * 0.35));
        Band& d33 = b.band(QStringLiteral("MasterData33"), b.w() * 0.25 + 8);
        const qreal tw = (b.w() - 16) / 3;
        for (int i = 1; i <= 3; ++i)
            b.pic(d33, QString(), QStringLiteral("EvoModeloCC") + QString::number(i), QRectF((i - 1) * (tw + 8), 4, tw, b.w() * 0.25));
    }
    return layout;
}

// Names that the template's pages, bands and objects must carry, written out by hand and not read
// from a built layout. A name changed in BuildPatientReportLayout has to be changed here too. The
// list is a selection: PageHeader2, for example, is built but not listed.
QStringList NombresUsadosInformePaciente()
{
    QStringList names = {
        // Pages.
        QStringLiteral("Portada"), QStringLiteral("Informe"), QStringLiteral("Evolutivos"), QStringLiteral("ModeloRiesgo"),
        QStringLiteral("ModeloCCS"), QStringLiteral("ModeloCCTarvex"),
        // Bands the selection and the handlers switch.
        QStringLiteral("MdCaja"), QStringLiteral("Header1"), QStringLiteral("Footer1"), QStringLiteral("MdCompo1"),
        QStringLiteral("MdCompoBIVA"), QStringLiteral("MdCompo2"), QStringLiteral("MdPeso"), QStringLiteral("MdIMC"),
        QStringLiteral("MdProteinas"), QStringLiteral("MdMinerales"), QStringLiteral("MdMasaMuscularEsqueletica"),
        QStringLiteral("MdMasaCelularCorporal"), QStringLiteral("MdMG"), QStringLiteral("MdMLG"), QStringLiteral("MdACT"),
        QStringLiteral("MdAec"), QStringLiteral("MdAic"), QStringLiteral("MdAECACT"), QStringLiteral("MdRatioEcmeBcme"),
        QStringLiteral("MdMM"), QStringLiteral("MdCalidadMuscular"), QStringLiteral("MdMM3"), QStringLiteral("MDMo"),
        QStringLiteral("MdGv"), QStringLiteral("MdTm"), QStringLiteral("MdEM"), QStringLiteral("MdIndSarcopenia"),
        QStringLiteral("MdMB"), QStringLiteral("MdAF"), QStringLiteral("MdSegmental"), QStringLiteral("MdSegmentalHomo"),
        QStringLiteral("Child3"), QStringLiteral("MD30"), QStringLiteral("MasterData30"), QStringLiteral("MD39"),
        QStringLiteral("MasterData29"), QStringLiteral("Md29"), QStringLiteral("Md38"), QStringLiteral("MasterData31"),
        QStringLiteral("MasterData32"), QStringLiteral("MasterData33"), QStringLiteral("MdEvo1"), QStringLiteral("Child28"),
        QStringLiteral("Child34"), QStringLiteral("MasterData36"), QStringLiteral("MDPP2"), QStringLiteral("MDPP6"),
        QStringLiteral("Child5"), QStringLiteral("Child7"), QStringLiteral("Child8"), QStringLiteral("Child9"),
        QStringLiteral("Child11"), QStringLiteral("Child12"), QStringLiteral("Child13"), QStringLiteral("Child15"),
        QStringLiteral("Child16"), QStringLiteral("HdCitas"), QStringLiteral("MdCitas"), QStringLiteral("MdNotasG"),
        QStringLiteral("MdNotasP"), QStringLiteral("HdAdjuntos"), QStringLiteral("MdAdjuntos"), QStringLiteral("HdCar"),
        QStringLiteral("MdCar"), QStringLiteral("HdCarFit"), QStringLiteral("MdCarFit"), QStringLiteral("MdMedicamentos"),
        QStringLiteral("MdCondicionesDieta"), QStringLiteral("MdFirma"), QStringLiteral("MdDatosDelPaciente"),
        QStringLiteral("MasterData2"), QStringLiteral("MasterData12"), QStringLiteral("PageHeader1"), QStringLiteral("PageHeader14"),
        QStringLiteral("PageHeader16"), QStringLiteral("PageHeader17"),
        // Objects.
        QStringLiteral("Picture14"), QStringLiteral("Picture198"), QStringLiteral("Picture49"), QStringLiteral("Picture50"),
        QStringLiteral("PicValor1"), QStringLiteral("PicTipologia"), QStringLiteral("PicMonigote"), QStringLiteral("FotoFicha"),
        QStringLiteral("Memo153"), QStringLiteral("Memo69"), QStringLiteral("Memo15"), QStringLiteral("TxtDatosdelpaciente"),
        QStringLiteral("Memo41"), QStringLiteral("Memo112"), QStringLiteral("Memo193"), QStringLiteral("Memo194"),
        QStringLiteral("Memo125"), QStringLiteral("Line22"), QStringLiteral("ShTRACT"), QStringLiteral("ShTOTIT"),
        QStringLiteral("Memo168"), QStringLiteral("TxtBiva"), QStringLiteral("TxtMM3"), QStringLiteral("TxtMM"),
        QStringLiteral("TxtCalidadMuscular"), QStringLiteral("TxtIndSarcopenia"), QStringLiteral("TxtAEC"),
        QStringLiteral("TxtAIC"), QStringLiteral("TxtAECACT"), QStringLiteral("TxtEcmeBcme"), QStringLiteral("TxtAF"),
        QStringLiteral("Memo45"), QStringLiteral("Memo48"), QStringLiteral("Memo175"), QStringLiteral("Memo205"),
        QStringLiteral("Memo146"), QStringLiteral("MemoPieRiesgo"), QStringLiteral("MemoPieCCS"),
        QStringLiteral("MemoPieCCTarvex"), QStringLiteral("Picture57"),
    };
    // Adds 33 names: the percentile slots, the column headings and the value memos of the data
    // table number eleven each.
    for (int i = 1; i <= 11; ++i)
        names << QStringLiteral("PP") + QString::number(i) << QStringLiteral("TDDC") + QString::number(i)
              << QStringLiteral("TDDV") + QString::number(i);
    // Further memo names, kept as plain characters. fromUtf8 is needed for the accent in
    // MmoFecCalorimetría, which must match the name given to titulo().
    for (const char* m : {"Memo5", "Memo10", "Memo13", "Memo14", "Memo18", "Memo19", "Memo20", "Memo26", "Memo27", "Memo28",
                          "Memo35", "Memo33", "Memo34", "Memo25", "Memo113", "Memo186", "Memo198", "Memo212", "Memo102",
                          "Memo104", "Memo8", "Memo228", "Memo40", "Memo39", "Memo38", "Memo60", "Memo64", "Memo178",
                          "Memo70", "Memo79", "Memo80", "Memo72", "Memo73", "Memo82", "Memo227", "Memo121", "Memo123",
                          "Memo124", "Memo126", "Memo127", "Memo128", "Memo129", "Memo130", "Memo131", "Memo137",
                          "Memo142", "MmoFecCDP", "MmoFecCalorimetría", "MmoFecCC", "MmoFecBiva", "MmoFecSC", "MmoFecCCS",
                          "MmoFecPP", "Memo139", "Memo140", "MmoFecRiesgo", "Memo141", "MmoFecValores"})
        names << QString::fromUtf8(m);
    return names;
}

} // namespace patientreport
