/*
 * Fills a dataset with cash entries, filters it by period and entry type, and keeps running totals
 * of the result. The selectors, the arrows and a restored layout write Periodo, TipoApunte and
 * FechaInicial into FiltroActual, and the selectors and arrows then have the base class apply it.
 * Totales is summed again in AfterFilter and read by both the strip under the grid and the printed
 * summary. Reload empties and refills Cds before filtering it, and SeguirApuntes calls it when
 * m_watch reports a change, at a showing or on a timer tick.
 */
#include "practice/ui/UnitDlgGestionDeCaja.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "platform/report/ReportModel.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TDlgGestionDeCaja::TDlgGestionDeCaja(ShellContext& context, QWidget* parent)
    : TDlgListaConfigurable(context, QStringLiteral("QBK"), parent), m_watch(context.data())
{
    setObjectName(QStringLiteral("DlgGestionDeCaja"));
    // The fields must be defined before createDataSet, which builds the empty dataset from them.
    cash::DefineCashBookFields(Cds);
    Cds.createDataSet();
    // Dates count in days, so this is yesterday. It is the date that PeriodRange and MovePeriod
    // work from.
    FechaInicial = Today() - 1;

    auto* tipoLabel = new QLabel(Client);
    tipoLabel->setObjectName(QStringLiteral("LblTipoApunte"));
    auto* periodoLabel = new QLabel(Client);
    periodoLabel->setObjectName(QStringLiteral("LblPeriodo"));
    BtnTipoApunte = ToolButton(QStringLiteral("BtnTipoApunte"), QStringLiteral("Euro"), QString());
    BtnPeriodo = ToolButton(QStringLiteral("BtnPeriodo"), QStringLiteral("Agenda"), QString());
    BtnVrPeriodoMenos = ToolButton(QStringLiteral("BtnVrPeriodoMenos"), QStringLiteral("_FlechaIzquierda"), QStringLiteral("Anterior"));
    BtnVrPeriodoMas = ToolButton(QStringLiteral("BtnVrPeriodoMas"), QStringLiteral("_FlechaDerecha"), QStringLiteral("Siguiente"));
    BtnVrActualizar = ToolButton(QStringLiteral("BtnVrActualizar"), QStringLiteral("Sincronizar"), QString());
    ToolRow()->addWidget(tipoLabel);
    ToolRow()->addWidget(BtnTipoApunte);
    ToolRow()->addSpacing(16);
    ToolRow()->addWidget(periodoLabel);
    ToolRow()->addWidget(BtnVrPeriodoMenos);
    ToolRow()->addWidget(BtnPeriodo);
    ToolRow()->addWidget(BtnVrPeriodoMas);
    ToolRow()->addStretch(1);
    ToolRow()->addWidget(BtnVrActualizar);

    DbgTotales = new QTableWidget(1, 6, Client);
    DbgTotales->setObjectName(QStringLiteral("DbgTotales"));
    DbgTotales->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DbgTotales->setSelectionMode(QAbstractItemView::NoSelection);
    DbgTotales->setFocusPolicy(Qt::NoFocus);
    DbgTotales->verticalHeader()->hide();
    DbgTotales->horizontalHeader()->setDefaultSectionSize(100);
    DbgTotales->horizontalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Header height plus 26 pixels for the single row of totals; being fixed, the strip leaves the
    // remaining height of the column to the grid.
    DbgTotales->setFixedHeight(DbgTotales->horizontalHeader()->sizeHint().height() + 26);
    // The six cells are created once here. showTotals only changes their text through item(0, i),
    // which would return null without this loop.
    for (int i = 0; i < 6; ++i) {
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DbgTotales->setItem(0, i, item);
    }
    // Inserting at count() - 1 puts the strip just before the last item already in the column, not
    // after it.
    ClientColumn()->insertWidget(ClientColumn()->count() - 1, DbgTotales);

    connect(BtnTipoApunte, &PaintedImageButton::clicked, this, [this] {
        // chooseFrom answers from 1, with 0 for no choice, while ChooseEntryType counts from 0:
        // the first menu item gives 1 and is passed on as 0.
        const int c = chooseFrom(BtnTipoApunte, cash::EntryTypeNames());
        if (c > 0)
            ChooseEntryType(c - 1);
    });
    connect(BtnPeriodo, &PaintedImageButton::clicked, this, [this] {
        const int c = chooseFrom(BtnPeriodo, cash::PeriodNames());
        if (c > 0)
            ChoosePeriod(c - 1);
    });
    connect(BtnVrPeriodoMenos, &PaintedImageButton::clicked, this, [this] { StepPeriod(-1); });
    connect(BtnVrPeriodoMas, &PaintedImageButton::clicked, this, [this] { StepPeriod(+1); });
    connect(BtnVrActualizar, &PaintedImageButton::clicked, this, [this] { Reload(); });
    TimerSeguirApuntes = new QTimer(this);
    TimerSeguirApuntes->setObjectName(QStringLiteral("TimerSeguirApuntes"));
    // Only the interval is set here; showEvent starts the timer and hideEvent stops it, so nothing
    // is polled before the window shows.
    TimerSeguirApuntes->setInterval(1000);
    connect(TimerSeguirApuntes, &QTimer::timeout, this, [this] { SeguirApuntes(); });
    // These calls come last because they write to the labels, buttons and total cells created
    // above.
    TraducirSiCambioIdioma();
    updatePeriodButtons();
    showTotals();
}

TDlgGestionDeCaja::~TDlgGestionDeCaja() = default;

int TDlgGestionDeCaja::DefaultWidth(const QString& field) const
{
    // The concept joins the entry's lines ("Consulta de seguimiento, Báscula"):
    // wider than a name.
    if (field == u"Concepto")
        return 32;
    return TDlgListaConfigurable::DefaultWidth(field);
}

QString TDlgGestionDeCaja::WindowTitle() const
{
    return Tra(QStringLiteral("Gestión de Caja"));
}

void TDlgGestionDeCaja::TraducirSiCambioIdioma()
{
    TDlgListaConfigurable::TraducirSiCambioIdioma();
    // While the refresh button is null the window is not fully built: the labels may not be found
    // and DbgTotales does not exist yet.
    if (!BtnVrActualizar)
        return;
    findChild<QLabel*>(QStringLiteral("LblTipoApunte"))->setText(Tra(QStringLiteral("Tipo de Apunte")));
    findChild<QLabel*>(QStringLiteral("LblPeriodo"))->setText(Tra(QStringLiteral("Periodo")));
    TraHintsAndAutoSize(BtnVrActualizar, Tra(QStringLiteral("Actualizar Datos")) + QStringLiteral(" F5"));
    DbgTotales->setHorizontalHeaderLabels(totalTitles());
}

// The tax columns take their names from the live settings on each call, so they stay out of the
// static table, which is filled once and would keep an old name. A field found in neither place is
// titled with its own name.
QString TDlgGestionDeCaja::FieldTitle(const QString& field) const
{
    const auto& f = Context().settings().Live().Factura;
    static const QHash<QString, QString> titles{
        {QStringLiteral("Fecha"), QStringLiteral("Fecha")},       {QStringLiteral("Numero"), QStringLiteral("Factura Núm.")},
        {QStringLiteral("NIF"), QStringLiteral("NIF")},           {QStringLiteral("Paciente"), QStringLiteral("Paciente")},
        {QStringLiteral("Concepto"), QStringLiteral("Concepto")}, {QStringLiteral("Usuario"), QStringLiteral("Usuario")},
        {QStringLiteral("FormaDePago"), QStringLiteral("Forma de Pago")}, {QStringLiteral("Base"), QStringLiteral("Base")},
        {QStringLiteral("Debe"), QStringLiteral("Debe")},         {QStringLiteral("Paga"), QStringLiteral("Paga")}};
    if (field == u"PorIva")
        return QStringLiteral("% ") + f.TxtNombreDelImpuesto;
    if (field == u"Iva")
        return f.TxtNombreDelImpuesto;
    if (field == u"PorIva2")
        return QStringLiteral("% ") + f.TxtNombreDelImpuesto2;
    if (field == u"Iva2")
        return f.TxtNombreDelImpuesto2;
    return titles.contains(field) ? Tra(titles.value(field)) : field;
}

QStringList TDlgGestionDeCaja::HiddenFields() const
{
    return cash::CashBookHiddenFields();
}

// The order base, first tax, second tax, debe, paga, saldo must match the values arrays in
// showTotals and AddListingSummary, since titles and amounts are paired by position alone.
QStringList TDlgGestionDeCaja::totalTitles() const
{
    const auto& f = Context().settings().Live().Factura;
    const QString total = Tra(QStringLiteral("Total"));
    return {Tra(QStringLiteral("Total Base")), total + u' ' + f.TxtNombreDelImpuesto, total + u' ' + f.TxtNombreDelImpuesto2,
            Tra(QStringLiteral("Total Debe")), Tra(QStringLiteral("Total Paga")), Tra(QStringLiteral("Saldo"))};
}

// Returns the chosen position counted from 1, or 0 for none. The names are translated first and
// then joined with '|' for the menu, so a translated name must not contain that character.
int TDlgGestionDeCaja::chooseFrom(QWidget* at, const QStringList& names)
{
    QStringList items;
    for (const QString& n : names)
        items << Tra(n);
    if (ChooseFromMenu)
        return ChooseFromMenu(QString(), items, QList<bool>(items.size(), true));
    TDlgMenu* menu = DlgMenu();
    menu->ResetMenu();
    menu->ColocaSegunControl(at, TAlign::alRight);
    return menu->Execute(QString(), items.join(u'|'), QString(), this);
}

void TDlgGestionDeCaja::updatePeriodButtons()
{
    const bool moves = Periodo != cash::Period::Todo;
    for (PaintedImageButton* b : {BtnVrPeriodoMenos, BtnVrPeriodoMas}) {
        b->BtnState = moves ? BtnTag::AtRest : BtnTag::Disabled;
        b->RepaintButton();
    }
    const auto caption = [this](PaintedImageButton* b, const QString& text) {
        b->SetHint(text);
        BtnVrAutoSize(b);
    };
    // The enum value is used as the index into the name list, so the two must keep the same order.
    QString period = Tra(cash::PeriodNames().at(int(Periodo)));
    if (Periodo != cash::Period::Todo) {
        const cash::DayRange r = cash::PeriodRange(Periodo, FechaInicial);
        period += QStringLiteral(": ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.first);
        // A range whose first and last day coincide shows one date; a longer one shows both,
        // joined by a dash.
        if (r.last != r.first)
            period += QStringLiteral(" - ") + FormatDateTime(QStringLiteral("dd/mm/yyyy"), r.last);
    }
    caption(BtnPeriodo, period);
    caption(BtnTipoApunte, Tra(cash::EntryTypeNames().at(int(TipoApunte))));
}

// An index outside 0 to 5 is clamped, so 7 selects period 5 and -2 selects period 0. The current
// FiltroActual is passed in and replaced by the result, so the conditions it already holds are the
// starting point.
void TDlgGestionDeCaja::ChoosePeriod(int index)
{
    Periodo = cash::Period(qBound(0, index, 5));
    FiltroActual = cash::ApplyPeriod(FiltroActual, Periodo, FechaInicial);
    updatePeriodButtons();
    AplicarFiltro();
}

void TDlgGestionDeCaja::StepPeriod(int direction)
{
    if (Periodo == cash::Period::Todo)
        return;
    // Only the reference date moves. Choosing the same period again then rebuilds the date filter,
    // the caption and the listed rows from the new date.
    FechaInicial = cash::MovePeriod(Periodo, FechaInicial, direction);
    ChoosePeriod(int(Periodo));
}

// Works like ChoosePeriod, on the same FiltroActual, with the index clamped to 0 to 2.
void TDlgGestionDeCaja::ChooseEntryType(int index)
{
    TipoApunte = cash::EntryType(qBound(0, index, 2));
    FiltroActual = cash::ApplyEntryType(FiltroActual, TipoApunte);
    updatePeriodButtons();
    AplicarFiltro();
}

// A negative number in the layout leaves the current choice alone, and one that is too high is
// clamped, so a stored period of 9 becomes 5. The filter is rebuilt in either case but not applied
// here, unlike in ChoosePeriod.
void TDlgGestionDeCaja::ReadLayoutExtras(const listwin::Layout& l)
{
    if (l.periodo >= 0)
        Periodo = cash::Period(qBound(0, l.periodo, 5));
    if (l.tipoApunte >= 0)
        TipoApunte = cash::EntryType(qBound(0, l.tipoApunte, 2));
    FiltroActual = cash::ApplyEntryType(cash::ApplyPeriod(FiltroActual, Periodo, FechaInicial), TipoApunte);
    updatePeriodButtons();
}

// The choices are stored as plain enum numbers, so reordering either enum would change the meaning
// of layouts already saved. FechaInicial is not written here.
void TDlgGestionDeCaja::WriteLayoutExtras(listwin::Layout& l) const
{
    l.periodo = int(Periodo);
    l.tipoApunte = int(TipoApunte);
}

// Periodo stands for the condition on Fecha and TipoApunte for the one on Numero. When the
// condition is removed elsewhere, the matching selector returns to its unrestricted value, or its
// caption would announce a filter that no longer holds.
void TDlgGestionDeCaja::FieldFilterRemoved(const QString& field)
{
    if (field.compare(QStringLiteral("Fecha"), Qt::CaseInsensitive) == 0) {
        Periodo = cash::Period::Todo;
        updatePeriodButtons();
    }
    if (field.compare(QStringLiteral("Numero"), Qt::CaseInsensitive) == 0) {
        TipoApunte = cash::EntryType::Cualquiera;
        updatePeriodButtons();
    }
}

// Resets only the selectors and their captions; FiltroActual is not touched here.
void TDlgGestionDeCaja::AllFiltersRemoved()
{
    TipoApunte = cash::EntryType::Cualquiera;
    Periodo = cash::Period::Todo;
    updatePeriodButtons();
}

void TDlgGestionDeCaja::FilterProblems(const QStringList& problems)
{
    CallMessageDlgChoice(QStringLiteral("Error"), problems.join(QStringLiteral("\r\n")), Tra(QStringLiteral("Cerrar")), 1,
                         false);
}

// The sums are stored before they are shown, because showTotals and the printed summary read
// Totales and not the rows.
void TDlgGestionDeCaja::AfterFilter()
{
    Totales = cash::SumCashBook(Cds);
    showTotals();
}

void TDlgGestionDeCaja::showTotals()
{
    const cash::Money values[] = {Totales.base, Totales.iva, Totales.iva2, Totales.debe, Totales.paga, Totales.saldo()};
    for (int i = 0; i < 6; ++i)
        DbgTotales->item(0, i)->setText(cash::MoneyDisplayText(values[i]));
}

// The note appears only when the last load counted invalid invoice numbers: with 3 of them, the
// base text is followed by four spaces and a bracket starting with 3.
QString TDlgGestionDeCaja::StatusLabelText() const
{
    QString text = TDlgListaConfigurable::StatusLabelText();
    if (LastLoad.badNumbers > 0)
        text += QStringLiteral("    (") + QString::number(LastLoad.badNumbers) + u' '
                + Tra(QStringLiteral("apuntes con un número de factura no válido")) + u')';
    return text;
}

void TDlgGestionDeCaja::showEvent(QShowEvent* event)
{
    TDlgListaConfigurable::showEvent(event);
    // The first opening loads through its layout; a later one catches up.
    SeguirApuntes();
    TimerSeguirApuntes->start();
}

// Changes made while the window is hidden are not polled for; SeguirApuntes picks them up in the
// next showEvent.
void TDlgGestionDeCaja::hideEvent(QHideEvent* event)
{
    TimerSeguirApuntes->stop();
    TDlgListaConfigurable::hideEvent(event);
}

void TDlgGestionDeCaja::SeguirApuntes()
{
    // Before the first Reload there is nothing to catch up with. During one, a timer tick must not
    // start a second load that would empty Cds while the first is filling it.
    if (!m_loaded || m_reloading)
        return;
    // Not under a dialog or menu of its own: the rows stay as the user sees them.
    QWidget* modal = QApplication::activeModalWidget();
    // The window may itself be the active modal widget, and that must not stop the following.
    if (modal && modal != this)
        return;
    if (m_watch.changed())
        Reload();
}

void TDlgGestionDeCaja::Reload()
{
    m_reloading = true;
    // The guard lowers the flag on every way out, including the rethrow below; left raised, it
    // would stop SeguirApuntes for good.
    const auto done = qScopeGuard([this] { m_reloading = false; });
    // Taken before reading, so that an entry written during the load is
    // read again at the next check.
    m_watch.take();
    m_loaded = true;
    // The listing button stays disabled while the rows are incomplete and is enabled again on both
    // the normal and the failure path.
    BtnListado->BtnState = BtnTag::Disabled;
    BtnListado->RepaintButton();
    {
        // Rows are appended in id order; the sort is applied once, with the filter.
        dataset::ControlsDisabled quiet(Cds);
        Cds.setIndexFieldNames(QString());
        Cds.close();
        Cds.createDataSet();
    }
    const QString record = Tra(QStringLiteral("Registro: "));
    const QString escape = Tra(QStringLiteral("Pulse \"Escape\" para cancelar"));
    qint64 shown = 0;
    const auto progress = [&](int done, int total) {
        if (LoadProgress)
            return LoadProgress(done, total);
        // Limits the panel to one update per 250 ms. A call 100 ms after the last update returns
        // true at once and the load goes on; one at 260 ms redraws the text and checks for Escape.
        if (TickCountMs() - shown < 250)
            return true;
        shown = TickCountMs();
        return !WaitPanelStep(WaitPanel, record + NumToText(0, true, done) + QStringLiteral(" de ")
                                             + NumToText(0, true, total) + QStringLiteral("\r\n\r\n") + escape);
    };
    try {
        // If the load throws, the panel is hidden, the button restored and the rows read so far
        // are filtered and shown before the exception goes on to the caller. LastLoad then keeps
        // the result of the previous load.
        LastLoad = cash::LoadCashBook(Context().data(), Cds, progress);
    } catch (...) {
        WaitPanelHide(WaitPanel);
        BtnListado->BtnState = BtnTag::AtRest;
        BtnListado->RepaintButton();
        m_rowsReloaded = true;
        AplicarFiltro();
        throw;
    }
    // Raised before AplicarFiltro here as on the failure path; keep that order.
    m_rowsReloaded = true;
    WaitPanelHide(WaitPanel);
    BtnListado->BtnState = BtnTag::AtRest;
    BtnListado->RepaintButton();
    Cds.first();
    AplicarFiltro();
    // Set after the load because the text includes the count of invalid numbers held in LastLoad.
    Lbl->setText(StatusLabelText());
}

// Adds a 40 unit high band to the first page, so the report must already have one. Titles take the
// units from 4 to 20 and amounts those from 20 to 36.
void TDlgGestionDeCaja::AddListingSummary(report::Report& rep, qreal width)
{
    report::ReportPage& page = *rep.pages().front();
    report::Band& band = page.addBand(report::BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 40);
    const QStringList titles = totalTitles();
    const cash::Money values[] = {Totales.base, Totales.iva, Totales.iva2, Totales.debe, Totales.paga, Totales.saldo()};
    const QStringList names{QStringLiteral("TotalBase"), QStringLiteral("TotalIva"), QStringLiteral("TotalIva2"),
                            QStringLiteral("TotalDebe"), QStringLiteral("TotalPaga"), QStringLiteral("Saldo")};
    // Six equal columns of at most 100 units: a width of 480 gives 80 each, while 720 would give
    // 120 and is held to 100. Each memo is 4 units narrower than its column, which keeps
    // neighbours apart.
    const qreal w = qMin<qreal>(100, width / 6);
    for (int i = 0; i < 6; ++i) {
        auto& lbl = band.addMemo(QStringLiteral("Lbl") + names.at(i), QRectF(i * w, 4, w - 4, 16), titles.at(i));
        lbl.alignment = Qt::AlignRight | Qt::AlignVCenter;
        lbl.font.setPointSize(8);
        lbl.font.setBold(true);
        // Titles include tax names taken from the settings; with expressions off they are printed
        // as written.
        lbl.allowExpressions = false;
        auto& txt = band.addMemo(QStringLiteral("Txt") + names.at(i), QRectF(i * w, 20, w - 4, 16),
                                 cash::MoneyDisplayText(values[i]));
        txt.alignment = Qt::AlignRight | Qt::AlignVCenter;
        txt.font.setPointSize(8);
        txt.allowExpressions = false;
    }
}

void TDlgGestionDeCaja::BtnOKClick()
{
    // The cash book keeps its working layout when closed with its button.
    SaveWorkingLayout();
    TDlgListaConfigurable::BtnOKClick();
}
