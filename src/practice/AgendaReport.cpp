/*
 * Prints agenda appointments in two steps: FilasDeImpresion picks the rows of a span of days and
 * fixes their text, and BuildAgendaReport copies them into a dataset and lays out the page bands
 * over it. While the report runs, a callback supplies the day heading and the row text from the
 * dataset's current record. The report keeps pointers to that dataset, so both live in one
 * AgendaReport that has to outlast the printing. Rows are grouped in the order they are given, so
 * they have to arrive sorted by date.
 */
#include "practice/AgendaReport.h"

#include "core/DateText.h"

#include <QFont>

namespace agenda {

QString TextoImpresionCita(const AgendaRow& row, const QString& telefono, const TraFn& tra)
{
    QString text = row.Texto;
    // A row without a patient reference gets its bare text, even when it is marked Terminada or
    // Avisado.
    if (row.Ref <= 0)
        return text;
    // With telephone 123 and an untranslated prefix, "Ana" becomes "Ana (Telf. 123)"; a telephone
    // of blanks only adds nothing.
    if (!telefono.trimmed().isEmpty())
        text += QStringLiteral(" (") + tra(QStringLiteral("Telf."), QStringLiteral("Telf.")) + u' ' + telefono.trimmed() + u')';
    if (row.Terminada)
        text += QStringLiteral(" [") + tra(QStringLiteral("Terminada"), QStringLiteral("Terminada")) + u']';
    if (row.Avisado)
        text += QStringLiteral(" [") + tra(QStringLiteral("Avisado"), QStringLiteral("Avisado")) + u']';
    return text;
}

QString FechaImpresionCita(TDateTime fecha, const TraFn& tra, const TraFechaFn& traFecha)
{
    if (fecha == 0)
        return {};
    int y = 0, m = 0, d = 0;
    DecodeDate(fecha, y, m, d);
    return tra(QStringLiteral("Citas para el"), QStringLiteral("Citas para el")) + u' ' + traFecha(QStringLiteral("dddd"), fecha)
           + QStringLiteral(", ") + QString::number(d) + u' ' + tra(QStringLiteral("de"), QStringLiteral("de")) + u' '
           + traFecha(QStringLiteral("mmmm"), fecha);
}

QList<AgendaPrintRow> FilasDeImpresion(const AgendaTable& table, TDateTime dia, int numeroDias,
                                       const std::function<QString(qint64)>& telefono, const TraFn& tra)
{
    QList<AgendaPrintRow> rows;
    const TDateTime first = DateOf(dia);
    // The last day is inclusive: one day gives last equal to first, and zero or fewer days give an
    // empty range that no row matches.
    const TDateTime last = first + numeroDias - 1;
    for (const AgendaRow& row : table.rows()) {
        // Both limits are whole days, so Fecha has to be one too: a time of day on the last date
        // would put the row past the limit.
        if (row.Fecha < first || row.Fecha > last)
            continue;
        // The lookup runs only for rows with a reference, so telefono has to be callable as soon
        // as one such row is kept. Rows stay in table order; nothing is sorted here.
        rows.append({row.Fecha, row.Hora, TextoImpresionCita(row, row.Ref > 0 ? telefono(row.Ref) : QString(), tra)});
    }
    return rows;
}

std::unique_ptr<AgendaReport> BuildAgendaReport(const QList<AgendaPrintRow>& rows, const QString& rango,
                                                const QString& memo4, const QString& paginas, const TraFn& tra,
                                                const TraFechaFn& traFecha)
{
    auto out = std::make_unique<AgendaReport>();
    dataset::DataSet& data = out->data;
    data.addFieldDef(QStringLiteral("Fecha"), dataset::FieldType::Float);
    data.addFieldDef(QStringLiteral("Hora"), dataset::FieldType::String, 8);
    data.addFieldDef(QStringLiteral("Texto"), dataset::FieldType::String, 4000);
    data.createDataSet();
    for (const AgendaPrintRow& row : rows) {
        data.append();
        data.fieldByName(u"Fecha").setAsFloat(row.fecha);
        // The hour is stored as ready text, so the report prints it without a format of its own.
        data.fieldByName(u"Hora").setAsString(FormatDateTime(QStringLiteral("hh:nn"), row.hora));
        data.fieldByName(u"Texto").setAsString(row.texto);
        data.post();
    }
    data.first();

    report::Report& rep = out->report;
    rep.registerDataSet(QStringLiteral("Agenda"), &data);
    report::ReportPage& page = rep.addPage(QStringLiteral("Page1"));
    page.leftMarginMm = page.topMarginMm = page.rightMarginMm = page.bottomMarginMm = 14;
    // On an A4 sheet, 210 mm less two margins of 14 leaves 182, so two columns of 85 fit with 12
    // to spare.
    page.columns = 2;
    page.columnWidthMm = 85;
    const qreal width = page.printableRect().width();
    const qreal column = page.columnWidth();

    QFont bold(QStringLiteral("Liberation Sans"), 10);
    bold.setBold(true);
    report::Band& header = page.addBand(report::BandKind::PageHeader, QStringLiteral("PageHeader1"), 48);
    report::MemoObject& title = header.addMemo(QStringLiteral("MemoRango"), QRectF(0, 0, width, 21), QStringLiteral("[Rango]"));
    title.font = bold;
    title.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    title.frame.bottom = true;
    title.frame.pen = QPen(Qt::black, 3);
    // Names may contain square brackets; with expressions off they print as they are instead of
    // being evaluated.
    header.addMemo(QStringLiteral("Memo4"), QRectF(0, 24, width * 0.6, 18), memo4).allowExpressions = false;
    report::MemoObject& pages = header.addMemo(QStringLiteral("Memo1"), QRectF(width * 0.6, 24, width * 0.4, 18), paginas);
    pages.alignment = Qt::AlignRight | Qt::AlignTop;

    report::Band& master = page.addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 18);
    master.dataSet = &data;
    master.stretch = true;
    report::MemoObject& hora = master.addMemo(QStringLiteral("MemoHora"), QRectF(0, 0, 44, 18), QStringLiteral("[Agenda.\"Hora\"]"));
    hora.wordWrap = false;
    // Starts at 44 and is column - 50 wide, so it ends 6 short of the column, in line with the day
    // heading.
    report::MemoObject& texto = master.addMemo(QStringLiteral("MemoTexto"), QRectF(44, 0, column - 50, 18), QStringLiteral("[Texto]"));
    texto.stretch = true;

    report::Band& group = page.addBand(report::BandKind::GroupHeader, QStringLiteral("GroupHeader1"), 20);
    // Grouping compares the stored date, while the heading's [Fecha] prints the sentence made by
    // the callback below.
    group.condition = QStringLiteral("[Agenda.\"Fecha\"]");
    group.keepWithData = true;
    group.addMemo(QStringLiteral("MemoFecha"), QRectF(0, 2, column - 6, 16), QStringLiteral("[Fecha]")).font = bold;
    report::Band& footer = page.addBand(report::BandKind::GroupFooter, QStringLiteral("GroupFooter1"), 8);
    group.groupFooter = &footer;
    master.groups.push_back(&group);

    rep.setVariable(QStringLiteral("Rango"), rango);
    dataset::DataSet* rowsOf = &data;
    // The callback runs after this function has returned, so it holds its own copies of the
    // translators and a pointer into the heap object, not references to locals. Names it doesn't
    // know leave value untouched.
    rep.onGetValue = [rowsOf, tra, traFecha](const QString& name, QVariant& value) {
        if (name.compare(QStringLiteral("Fecha"), Qt::CaseInsensitive) == 0)
            value = FechaImpresionCita(rowsOf->fieldByName(u"Fecha").asFloat(), tra, traFecha);
        else if (name.compare(QStringLiteral("Texto"), Qt::CaseInsensitive) == 0)
            value = rowsOf->fieldByName(u"Texto").asString();
    };
    return out;
}

} // namespace agenda
