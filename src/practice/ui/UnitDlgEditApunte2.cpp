/*
 * Edits one cash entry, either an invoice with up to two taxes or a plain receipt, and prints,
 * exports or e-mails its document. The entry lives as record text in StrReg: showing the dialog
 * loads it into the widgets, and ValidarYGrabar writes it back once the form passes its checks.
 * Between the two, signals carry changes one way, from the concept grid to the base, then the
 * taxes and total owed, then the amount paid. EstaCargando silences that chain while code fills
 * the widgets. Saving and all the outputs go through ValidarYGrabar first, so a document is built
 * from values that passed the checks. EsFactura and StrReg must be set before the dialog is shown.
 */
#include "practice/ui/UnitDlgEditApunte2.h"

#include "core/DateText.h"
#include "core/EmailAddress.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ui/ReportPrinting.h"
#include "practice/CashStore.h"
#include "reports/ui/ReportOutputs.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "uikit/ui/InPlaceEditor.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

using cash::Money;

namespace {

const QString IniSection = QStringLiteral("DlgEditApunte2");

// Text for the edit fields, with two decimals. What it writes is parsed again by Read, so the two
// have to agree on the format; the currency sign belongs to CurrencyText alone.
QString Plain(Money m)
{
    return cash::MoneyDisplayText(m, 2, false);
}

// A text that does not parse counts as 0, so the running totals keep working while a percent is
// half typed. Refusing bad input is left to ValidateForm, which gets the raw texts from form().
Money Read(const QLineEdit* e)
{
    Money m = 0;
    return cash::ParseMoney(e->text(), m) ? m : 0;
}

// For the printed document; the edit fields use Plain, without the sign.
QString CurrencyText(Money m)
{
    return cash::MoneyDisplayText(m) + QStringLiteral(" €");
}

} // namespace

// Builds the widgets, groups those that appear and vanish together, and then connects the
// recalculation chain. The object names matter: TraducirSiCambioIdioma finds the labels by them.
TDlgEditApunte2::TDlgEditApunte2(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(QStringLiteral("DlgEditApunte2"));
    GuardarTamanoAlSalir = false;
    auto* grid = new QGridLayout(Client);
    grid->setContentsMargins(10, 10, 10, 10);
    const auto edit = [this](const char* name, bool readOnly = false) {
        auto* e = new QLineEdit(Client);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    const auto label = [this](const char* name) {
        auto* l = new QLabel(Client);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    TxtPaciente = edit("TxtPaciente", true);
    TxtFecha = edit("TxtFecha");
    TxtNumero = edit("TxtNumero");
    TxtPaga = edit("TxtPaga");
    TxtDebe = edit("TxtDebe", true);
    TxtBase = edit("TxtBase", true);
    TxtPorIva = edit("TxtPorIva");
    TxtImporteIva = edit("TxtImporteIva", true);
    TxtPorIva2 = edit("TxtPorIva2");
    TxtImporteIva2 = edit("TxtImporteIva2", true);
    TxtUsuario = edit("TxtUsuario");
    TxtNIF = edit("TxtNIF");
    // These two stay hidden and only carry values: Cargar fills them with the user and the
    // patient's tax number, and form() hands them on with the visible fields.
    TxtUsuario->hide();
    TxtNIF->hide();
    BtnCbxImpuesto = new QCheckBox(Client);
    BtnCbxImpuesto->setObjectName(QStringLiteral("BtnCbxImpuesto"));
    BtnCbxImpuesto2 = new QCheckBox(Client);
    BtnCbxImpuesto2->setObjectName(QStringLiteral("BtnCbxImpuesto2"));
    BtnBuscarNumero = new PaintedImageButton(PaintedButtonKind::Generic, Client);
    BtnBuscarNumero->setObjectName(QStringLiteral("BtnBuscarNumero"));
    BtnBuscarNumero->IconName = QStringLiteral("Lupa");
    BtnFormaDePago = new PaintedImageButton(PaintedButtonKind::Generic, Client);
    BtnFormaDePago->setObjectName(QStringLiteral("BtnFormaDePago"));
    BtnFormaDePago->IconName = QStringLiteral("Euro");
    for (PaintedImageButton* b : {BtnBuscarNumero, BtnFormaDePago})
        b->setFixedHeight(28);

    // Column 0 is the concept and column 1 the amount; Lines, SetLines and the Tab handling rely
    // on these positions.
    Grid = new QTableWidget(1, 2, Client);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Fixed);
    Grid->setColumnWidth(1, 90);
    // The amount column takes the numeric key rule of the dialogs and
    // refuses a text that is no amount; the concept column keeps 999
    // characters.
    m_celdas = new CheckedCellDelegate(
        *Grid,
        [this](const QModelIndex& cell, const QString& text) {
            // A returned message refuses the text, an empty string accepts it. A blank amount
            // passes, because a row still being filled in, or the blank row left at the end, must
            // not trap the user in the cell.
            Money m = 0;
            return cell.column() == 1 && !text.trimmed().isEmpty() && !cash::ParseMoney(text, m)
                       ? Tra(QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido"))
                       : QString();
        },
        [this](QLineEdit& edit, const QModelIndex& cell) {
            if (cell.column() == 1)
                Point2DecimalSeparatorKeyPress(&edit);
            else
                edit.setMaxLength(999);
        });
    Grid->setItemDelegate(m_celdas);
    Grid->setMinimumHeight(140);

    // r is the layout row being filled. The r++ sits on the last widget of each row, so a widget
    // added to the end of a row has to take the increment over from its neighbour.
    int r = 0;
    grid->addWidget(label("LblPaciente"), r, 0);
    grid->addWidget(TxtPaciente, r++, 1, 1, 3);
    grid->addWidget(label("LblFecha"), r, 0);
    grid->addWidget(TxtFecha, r, 1);
    m_lblNumero = label("LblNumero");
    grid->addWidget(m_lblNumero, r, 2);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(TxtNumero);
    numberRow->addWidget(BtnBuscarNumero);
    grid->addLayout(numberRow, r++, 3);
    auto* hint = label("LblTabulador");
    grid->addWidget(hint, r++, 0, 1, 4);
    grid->addWidget(Grid, r++, 0, 1, 4);
    m_lblBase = label("LblBase");
    grid->addWidget(m_lblBase, r, 2);
    grid->addWidget(TxtBase, r++, 3);
    auto* lblPor1 = label("LblPorIva");
    auto* lblImp1 = label("LblImporteIva");
    grid->addWidget(BtnCbxImpuesto, r, 0);
    grid->addWidget(lblPor1, r, 1, Qt::AlignRight);
    auto* tax1 = new QHBoxLayout;
    tax1->addWidget(TxtPorIva);
    tax1->addWidget(lblImp1);
    grid->addLayout(tax1, r, 2);
    grid->addWidget(TxtImporteIva, r++, 3);
    auto* lblPor2 = label("LblPorIva2");
    auto* lblImp2 = label("LblImporteIva2");
    grid->addWidget(BtnCbxImpuesto2, r, 0);
    grid->addWidget(lblPor2, r, 1, Qt::AlignRight);
    auto* tax2 = new QHBoxLayout;
    tax2->addWidget(TxtPorIva2);
    tax2->addWidget(lblImp2);
    grid->addLayout(tax2, r, 2);
    grid->addWidget(TxtImporteIva2, r++, 3);
    grid->addWidget(label("LblFormaDePago"), r, 0);
    grid->addWidget(BtnFormaDePago, r, 1);
    grid->addWidget(label("LblDebe"), r, 2);
    grid->addWidget(TxtDebe, r++, 3);
    grid->addWidget(label("LblPaga"), r, 2);
    grid->addWidget(TxtPaga, r++, 3);
    // Row 3 is the concept grid, after the patient (0), the date and number (1) and the hint (2).
    // It takes the spare height, so a row inserted above it means raising this number.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    TxtFecha->setMinimumWidth(110);
    TxtNumero->setMinimumWidth(90);
    for (QLineEdit* e : {TxtPaga, TxtDebe, TxtBase, TxtPorIva, TxtImporteIva, TxtPorIva2, TxtImporteIva2})
        e->setAlignment(Qt::AlignRight);
    for (QLabel* l : {lblPor1, lblPor2})
        l->setText(QStringLiteral("%"));
    // applyTaxButtons shows or hides each group as a whole. The check boxes are left out of the
    // groups because they must stay visible to switch a tax on again; they go with the invoice
    // widgets below.
    m_tax1 = {TxtPorIva, lblPor1, TxtImporteIva, lblImp1};
    m_tax2 = {TxtPorIva2, lblPor2, TxtImporteIva2, lblImp2};
    m_invoiceOnly = {m_lblNumero, TxtNumero, BtnBuscarNumero, m_lblBase, TxtBase, BtnCbxImpuesto, BtnCbxImpuesto2};

    BtnVistaPrevia = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnVistaPrevia->setObjectName(QStringLiteral("BtnVistaPrevia"));
    BtnVistaPrevia->IconName = QStringLiteral("Pantalla");
    BtnImpresora = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnImpresora->setObjectName(QStringLiteral("BtnImpresora"));
    BtnImpresora->IconName = QStringLiteral("Impresora");
    BtnPdfEmail = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnPdfEmail->setObjectName(QStringLiteral("BtnPdfEmail"));
    BtnPdfEmail->IconName = QStringLiteral("eMail");
    // Inserting at 0, 1 and 2 puts the output buttons ahead of what the bottom layout already
    // holds, in this order.
    int at = 0;
    for (PaintedImageButton* b : {BtnVistaPrevia, BtnImpresora, BtnPdfEmail}) {
        b->setFixedHeight(33);
        BottomLayout()->insertWidget(at++, b);
    }

    Point2DecimalSeparatorKeyPress(TxtPaga);
    Point2DecimalSeparatorKeyPress(TxtPorIva);
    Point2DecimalSeparatorKeyPress(TxtPorIva2);
    Many2DateSeparatorKeyPress(TxtFecha);
    // An event filter sees the grid's keys before the table acts on them, which ControlKeyDown
    // needs to take over Tab.
    Grid->installEventFilter(this);

    // textChanged also fires for setText, but only when the text really differs. That is what
    // links the steps: a new base recalculates the taxes, and a new total reaches owedChanged. No
    // step writes a field that feeds an earlier one, so the chain ends by itself.
    connect(TxtPorIva, &QLineEdit::textChanged, this, [this] { recalculate(); });
    connect(TxtPorIva2, &QLineEdit::textChanged, this, [this] { recalculate(); });
    connect(TxtBase, &QLineEdit::textChanged, this, [this] { recalculate(); });
    connect(TxtNIF, &QLineEdit::textChanged, this, [this] { recalculate(); });
    connect(TxtDebe, &QLineEdit::textChanged, this, [this] { owedChanged(); });
    // Cargar sets the check boxes itself and calls applyTaxButtons once at its end, so toggles
    // during loading are ignored.
    connect(BtnCbxImpuesto, &QCheckBox::toggled, this, [this] {
        if (!EstaCargando)
            applyTaxButtons();
    });
    connect(BtnCbxImpuesto2, &QCheckBox::toggled, this, [this] {
        if (!EstaCargando)
            applyTaxButtons();
    });
    connect(Grid, &QTableWidget::itemChanged, this, [this] { recalculateBase(); });
    connect(BtnBuscarNumero, &PaintedImageButton::clicked, this, [this] { BuscarSiguienteNumero(); });
    connect(BtnFormaDePago, &PaintedImageButton::clicked, this, [this] {
        QStringList names;
        for (const QString& n : cash::PaymentMethodNames())
            names << Tra(n);
        // The menu takes its items as one text separated by bars and answers with a position
        // counted from 1. Zero or less means nothing was chosen; the third item comes back as 3
        // and becomes index 2.
        const int c = ElegirDeDlgMenu(names.join(u'|'), BtnFormaDePago);
        if (c > 0)
            ChoosePaymentMethod(c - 1);
    });
    connect(BtnVistaPrevia, &PaintedImageButton::clicked, this, [this] { Imprimir(Output::Preview); });
    connect(BtnImpresora, &PaintedImageButton::clicked, this, [this] { Imprimir(Output::Printer); });
    connect(BtnPdfEmail, &PaintedImageButton::clicked, this, [this] { Imprimir(Output::PdfEmail); });
    // Must come after all the widgets exist, since it writes to the grid header and the buttons
    // directly.
    TraducirSiCambioIdioma();
    resize(560, 560);
}

TDlgEditApunte2::~TDlgEditApunte2() = default;

void TDlgEditApunte2::TraducirSiCambioIdioma()
{
    // A label that is not found is skipped silently, so a name changed in the constructor but not
    // here leaves that label blank. The texts are read as UTF-8 because some carry accents.
    const auto text = [this](const char* name, const char* spanish) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(Tra(QString::fromUtf8(spanish)));
    };
    text("LblPaciente", "Nombre del Paciente");
    text("LblFecha", "Fecha");
    text("LblDebe", "Debe");
    text("LblPaga", "Paga");
    text("LblNumero", "Número de Factura");
    text("LblTabulador", "Use el tabulador para desplazarse por las celdas.");
    text("LblBase", "Base");
    text("LblFormaDePago", "Forma de pago");
    text("LblImporteIva", "Importe");
    text("LblImporteIva2", "Importe");
    Grid->setHorizontalHeaderLabels({Tra(QStringLiteral("Concepto")), Tra(QStringLiteral("Importe"))});
    TraHintsAndAutoSize(BtnBuscarNumero, QStringLiteral("Buscar siguiente número de factura"));
    TraHintsAndAutoSize(BtnVistaPrevia, QStringLiteral("Vista Previa"));
    TraHintsAndAutoSize(BtnImpresora, QStringLiteral("Impresora"));
    TraHintsAndAutoSize(BtnPdfEmail, QStringLiteral("PDF por eMail"));
    TraducirGuardarYCancelar();
}

// Switches between invoice and receipt. Hidden widgets take no room in the layout, so the height
// is fitted again after the visibility has changed. Call it before showing the dialog: Cargar
// reads EsFactura to decide which amounts and taxes to load.
void TDlgEditApunte2::SetEsFactura(bool invoice)
{
    EsFactura = invoice;
    for (QWidget* w : m_invoiceOnly)
        w->setVisible(invoice);
    applyTaxButtons();
    fitHeight();
}

void TDlgEditApunte2::fitHeight()
{
    adjustSize();
}

// Each show reloads the widgets from StrReg, so edits left over from an earlier showing are
// replaced.
void TDlgEditApunte2::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    Cargar();
}

// The record of the patient this entry refers to, or an empty text when the entry has no
// reference. Imprimir tests for the empty case before it prepares an e-mail.
QString TDlgEditApunte2::patientReg() const
{
    const QString ref = GetRegStr(StrReg, QStringLiteral("Ref")).trimmed();
    return ref.isEmpty() ? QString() : m_context.facade().GetReg(ref);
}

void TDlgEditApunte2::Cargar()
{
    // The flag stays up until every field is filled. Without it, each setText would start the
    // recalculation and overwrite the record's stored amounts with values computed from a
    // half-filled form.
    EstaCargando = true;
    const auto& factura = m_context.settings().Live().Factura;
    BtnCbxImpuesto->setText(factura.TxtNombreDelImpuesto);
    BtnCbxImpuesto2->setText(factura.TxtNombreDelImpuesto2);
    const QString ref = GetRegStr(StrReg, QStringLiteral("Ref")).trimmed();
    TxtPaciente->setText(ref.isEmpty() ? QString() : m_context.facade().GetNombrePaciente(ref));
    TxtNumero->setText(GetRegStr(StrReg, QStringLiteral("Numero")));
    // The tax number of the entry's own patient (not of whichever page is open).
    TxtNIF->setText(GetRegStr(patientReg(), QStringLiteral("NIF")));
    // A stored date is what tells a saved entry from a new one. A saved entry keeps its own user;
    // a new one gets the session's user, today's date and, for an invoice, the tax boxes as last
    // remembered, which default to the first on and the second off.
    const bool hasDate = !GetRegStr(StrReg, QStringLiteral("Fecha")).trimmed().isEmpty();
    const ini::IniFile& ini = m_context.appIni();
    if (hasDate) {
        TxtFecha->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), GetRegFloat(StrReg, QStringLiteral("Fecha"))));
        TxtUsuario->setText(GetRegStr(StrReg, QStringLiteral("Usuario")));
    } else {
        TxtUsuario->setText(m_context.session().NombreUsuario);
        BtnCbxImpuesto->setChecked(EsFactura && ini.ReadBool(IniSection, QStringLiteral("BtnCbxImpuesto"), true));
        BtnCbxImpuesto2->setChecked(EsFactura && ini.ReadBool(IniSection, QStringLiteral("BtnCbxImpuesto2"), false));
    }
    const Money base = cash::RegMoney(StrReg, QStringLiteral("Base"));
    const Money debe = cash::RegMoney(StrReg, QStringLiteral("Debe"));
    TxtBase->setText(Plain(base));
    TxtDebe->setText(Plain(debe));
    TxtPaga->setText(Plain(cash::RegMoney(StrReg, QStringLiteral("Paga"))));
    ChoosePaymentMethod(GetRegInt(StrReg, QStringLiteral("FormaDePago"), 0));
    // The lines of an invoice add up to the base before taxes, so the base is the amount passed
    // along with the concept; a receipt passes what is owed.
    SetLines(cash::ParseConcepto(GetRegStr(StrReg, QStringLiteral("Concepto")),
                                 cash::MoneyRecordText(EsFactura ? base : debe)));
    if (EsFactura && hasDate) {
        TxtPorIva->setText(GetRegStr(StrReg, QStringLiteral("PorIva"), QStringLiteral("0")));
        TxtPorIva2->setText(GetRegStr(StrReg, QStringLiteral("PorIva2"), QStringLiteral("0")));
        TxtImporteIva->setText(GetRegStr(StrReg, QStringLiteral("ImporteIva")));
        TxtImporteIva2->setText(GetRegStr(StrReg, QStringLiteral("ImporteIva2")));
        // The box is derived from the percent, not stored by itself. A record with "21" ticks it;
        // a record without the field falls back to "0" above and leaves it clear. The comparison
        // is with the exact text "0".
        BtnCbxImpuesto->setChecked(TxtPorIva->text() != u"0");
        BtnCbxImpuesto2->setChecked(TxtPorIva2->text() != u"0");
    } else if (EsFactura) {
        TxtImporteIva->setText(GetRegStr(StrReg, QStringLiteral("ImporteIva")));
        TxtImporteIva2->setText(GetRegStr(StrReg, QStringLiteral("ImporteIva2")));
    }
    if (!hasDate)
        TxtFecha->setText(FormatDateTime(QStringLiteral("dd/mm/yyyy"), Today()));
    // With EstaCargando still up, this shows or hides the tax fields and fills missing percents
    // but recalculates nothing, so the amounts shown are the record's own until something is
    // edited. Lowering the flag first would recompute them on opening.
    applyTaxButtons();
    EstaCargando = false;
    TxtFecha->setFocus();
}

// Brings the tax fields in line with the two check boxes and then recalculates. Both taxes count
// as off for a receipt, whatever state the boxes are in.
void TDlgEditApunte2::applyTaxButtons()
{
    const bool on1 = EsFactura && BtnCbxImpuesto->isChecked();
    const bool on2 = EsFactura && BtnCbxImpuesto2->isChecked();
    for (QWidget* w : m_tax1)
        w->setVisible(on1);
    for (QWidget* w : m_tax2)
        w->setVisible(on2);
    const ini::IniFile& ini = m_context.appIni();
    // Supplies a percent when a tax is on but its field is blank, unreadable or zero. With the
    // first box ticked and "0" in the field, the remembered value goes in, or 21 when none was
    // remembered; a field that already says 10 stays as it is.
    const auto remembered = [&](QLineEdit* e, const char* key, const char* def, bool on) {
        Money m = 0;
        if (on && (!cash::ParseMoney(e->text(), m) || m == 0))
            e->setText(ini.ReadString(IniSection, QString::fromLatin1(key), QString::fromLatin1(def)));
    };
    // The earlier value is put back instead of simply clearing the flag, because Cargar calls this
    // method while loading. In that case recalculate still finds the flag up and returns at once.
    const bool loading = EstaCargando;
    EstaCargando = true; // one recomputation below
    remembered(TxtPorIva, "TxtPorIva", "21", on1);
    remembered(TxtPorIva2, "TxtPorIva2", "-15", on2);
    EstaCargando = loading;
    recalculate();
}

// Derives both tax amounts and the total from the base and the percents. It writes neither the
// base nor the percents, so it cannot trigger itself.
void TDlgEditApunte2::recalculate()
{
    if (EstaCargando)
        return;
    cash::TaxInput in;
    in.base = Read(TxtBase);
    in.percent1 = Read(TxtPorIva);
    in.percent2 = Read(TxtPorIva2);
    in.on1 = EsFactura && BtnCbxImpuesto->isChecked();
    in.on2 = EsFactura && BtnCbxImpuesto2->isChecked();
    const cash::TaxResult r = cash::ComputeTaxes(in);
    TxtImporteIva->setText(Plain(r.amount1));
    TxtImporteIva2->setText(Plain(r.amount2));
    // If this changes the text, owedChanged runs within this call and may update the amount paid.
    TxtDebe->setText(Plain(r.total));
}

// Copies the total into the amount paid when PaidFollowsOwed says so. That is decided from StrReg,
// so what counts is the entry as loaded or last written back, not what has been typed in the paid
// field since.
void TDlgEditApunte2::owedChanged()
{
    if (EstaCargando)
        return;
    if (cash::PaidFollowsOwed(StrReg))
        TxtPaga->setText(TxtDebe->text());
}

// The base field is read-only and takes its value from the grid's lines. Writing it starts the
// rest of the chain; if the sum is unchanged, textChanged does not fire and the taxes stay as they
// are.
void TDlgEditApunte2::recalculateBase()
{
    if (EstaCargando)
        return;
    TxtBase->setText(Plain(cash::SumLines(Lines())));
}

// Returns one entry per grid row, blank ones included, so the index in the list equals the row
// number; ControlKeyDown looks up the current row that way. A cell without an item reads as empty
// text.
QList<cash::ConceptLine> TDlgEditApunte2::Lines() const
{
    QList<cash::ConceptLine> lines;
    for (int r = 0; r < Grid->rowCount(); ++r) {
        const QTableWidgetItem* c = Grid->item(r, 0);
        const QTableWidgetItem* a = Grid->item(r, 1);
        lines << cash::ConceptLine{c ? c->text() : QString(), a ? a->text() : QString()};
    }
    return lines;
}

void TDlgEditApunte2::SetLines(const QList<cash::ConceptLine>& lines)
{
    // The flag stops a recalculation for every cell filled in; a single one follows at the end.
    // When Cargar is the caller, the restored flag is still up and even that one does nothing.
    const bool loading = EstaCargando;
    EstaCargando = true;
    Grid->setRowCount(0);
    for (const cash::ConceptLine& l : lines) {
        const int r = Grid->rowCount();
        Grid->insertRow(r);
        Grid->setItem(r, 0, new QTableWidgetItem(l.text));
        auto* amount = new QTableWidgetItem(l.amount);
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(r, 1, amount);
    }
    // At least one row is kept, so there is a cell to type in when the entry has no lines.
    // closePendingRow keeps to the same minimum.
    if (Grid->rowCount() == 0) {
        Grid->insertRow(0);
        Grid->setItem(0, 0, new QTableWidgetItem);
        Grid->setItem(0, 1, new QTableWidgetItem);
    }
    EstaCargando = loading;
    recalculateBase();
}

void TDlgEditApunte2::closePendingRow()
{
    // Leaving the grid posts the row being edited and drops a last row
    // left without concept and amount.
    // Moving the current cell away commits an open editor.
    Grid->setCurrentItem(nullptr);
    // Works upwards from the bottom and stops at the first row with content, so a blank row
    // between two filled ones stays. An amount of zero without a concept counts as blank: with
    // rows "Consulta" 50, blank 0 and blank, the last two go and one remains.
    while (Grid->rowCount() > 1) {
        const int last = Grid->rowCount() - 1;
        const QTableWidgetItem* c = Grid->item(last, 0);
        const QTableWidgetItem* a = Grid->item(last, 1);
        Money m = 0;
        const bool empty = (!c || c->text().trimmed().isEmpty())
                           && (!a || a->text().trimmed().isEmpty() || (cash::ParseMoney(a->text(), m) && m == 0));
        if (!empty)
            break;
        Grid->removeRow(last);
    }
    // Removing rows does not emit itemChanged, so the base is brought up to date explicitly.
    recalculateBase();
}

// Makes Tab walk the grid like a form that grows as it is filled. Returning true means the key has
// been dealt with; the cases not handled here are left to the table or the base class.
bool TDlgEditApunte2::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (receiver == Grid && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        const int row = Grid->currentRow();
        const int column = Grid->currentColumn();
        const bool back = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
        if (back) {
            // Going back from the first cell, or with no current cell (row and column are then
            // -1), leaves the grid. From any other cell the table moves back by itself.
            if (row <= 0 && column <= 0) {
                focusPreviousChild();
                return true;
            }
            return false;
        }
        if (column == 1) {
            const cash::ConceptLine line = Lines().value(row);
            // Tab on the amount of a blank row is the way out of the grid: the row is dropped and
            // the focus moves on. Without this case, every Tab on the last row would add another
            // one.
            if (line.text.trimmed().isEmpty() && line.amount.trimmed().isEmpty()) {
                closePendingRow();
                focusNextChild();
                return true;
            }
            // Tab on the amount of a filled last row appends a new row. insertRow creates no
            // items, so both are made here, with the amount aligned to the right as in SetLines.
            if (row == Grid->rowCount() - 1) {
                Grid->insertRow(row + 1);
                Grid->setItem(row + 1, 0, new QTableWidgetItem);
                auto* amount = new QTableWidgetItem;
                amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                Grid->setItem(row + 1, 1, amount);
            }
            Grid->setCurrentCell(row + 1, 0);
            return true;
        }
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

// This only proposes a number in the field; nothing is reserved. ValidarYGrabar checks again at
// saving time whether another entry holds it.
void TDlgEditApunte2::BuscarSiguienteNumero()
{
    TxtNumero->setText(QString::number(cash::NextInvoiceNumberIn(m_context.data())));
}

// A negative index becomes 0, but one beyond the list stays in FormaDePago and is handed on by
// form(); just the name lookup is clamped. The chosen method shows as the button's hint.
void TDlgEditApunte2::ChoosePaymentMethod(int index)
{
    FormaDePago = qMax(0, index);
    const QString name = Tra(cash::PaymentMethodNames().at(cash::ClampPaymentMethod(index)));
    BtnFormaDePago->SetHint(name);
    BtnVrAutoSize(BtnFormaDePago);
}

// Gathers the fields as raw text, leaving parsing to the code that validates and writes the form.
// The tax flags are forced off for a receipt, so a box left ticked has no effect there.
cash::EntryForm TDlgEditApunte2::form() const
{
    cash::EntryForm f;
    f.invoice = EsFactura;
    f.fecha = TxtFecha->text();
    f.numero = TxtNumero->text();
    f.tax1On = EsFactura && BtnCbxImpuesto->isChecked();
    f.tax2On = EsFactura && BtnCbxImpuesto2->isChecked();
    f.porIva = TxtPorIva->text();
    f.porIva2 = TxtPorIva2->text();
    f.importeIva = TxtImporteIva->text();
    f.importeIva2 = TxtImporteIva2->text();
    f.debe = TxtDebe->text();
    f.paga = TxtPaga->text();
    f.base = TxtBase->text();
    f.usuario = TxtUsuario->text();
    f.nif = TxtNIF->text();
    f.formaDePago = FormaDePago;
    f.lines = Lines();
    return f;
}

// Shows the phrase followed by the field's label in quotes. The caller translates the label
// beforehand; the phrase is shown as it comes.
void TDlgEditApunte2::fail(const QString& phrase, const QString& label)
{
    CallBeep();
    CallMessageDlgChoice(QStringLiteral("Error"), phrase + QStringLiteral(" \"") + label + u'"', Tra(QStringLiteral("Cerrar")),
                         1, false);
}

bool TDlgEditApunte2::ValidarYGrabar()
{
    // A value being typed goes into its own cell first; a refused one keeps
    // the editor open.
    if (!m_celdas->CommitOpenEditor())
        return false;
    // Has to run before form(), or the blank last row would be validated and written along with
    // the real lines.
    closePendingRow();
    // One snapshot is both checked and written, so what ends up in the record is exactly what
    // passed.
    const cash::EntryForm f = form();
    const cash::FormCheck check = cash::ValidateForm(f);
    if (!check.ok()) {
        QString label;
        switch (check.field) {
        case cash::FormField::Fecha: label = Tra(QStringLiteral("Fecha")); break;
        case cash::FormField::Numero: label = Tra(QStringLiteral("Número de Factura")); break;
        case cash::FormField::Concepto: label = Tra(QStringLiteral("Concepto")); break;
        case cash::FormField::PorIva:
        case cash::FormField::PorIva2: label = QStringLiteral("%"); break;
        case cash::FormField::Debe: label = Tra(QStringLiteral("Debe")); break;
        case cash::FormField::Paga: label = Tra(QStringLiteral("Paga")); break;
        case cash::FormField::None: break;
        }
        fail(check.phrase, label);
        return false;
    }
    // Must stay after ValidateForm: the number is dereferenced here without a test, relying on the
    // form check to have refused an invoice whose number cannot be read.
    if (EsFactura) {
        // Two entries may not carry one invoice number.
        const qint64 numero = *cash::InvoiceNumber(f.numero);
        // IdReg goes along so that an entry saved a second time is not reported as a conflict with
        // its own number.
        const QString holder = cash::InvoiceNumberHolder(m_context.data(), numero, IdReg);
        if (!holder.isEmpty()) {
            const QString other = m_context.facade().GetReg(holder);
            const QString who = m_context.facade().GetNombrePaciente(GetRegStr(other, QStringLiteral("Ref")).trimmed());
            CallBeep();
            CallMessageDlgChoice(QStringLiteral("Error"),
                                 Tra(QStringLiteral("El número de factura ya pertenece a otro apunte")) + QStringLiteral(": ")
                                     + QString::number(numero) + QStringLiteral(" (") + who + QStringLiteral(", ")
                                     + FormatDateTime(QStringLiteral("dd/mm/yyyy"), GetRegFloat(other, QStringLiteral("Fecha")))
                                     + u')',
                                 Tra(QStringLiteral("Cerrar")), 1, false);
            return false;
        }
    }
    // The one place here that changes StrReg. All the refusals above return before it, so a failed
    // check leaves the record as it was.
    cash::WriteForm(StrReg, f, NowLocal());
    return true;
}

// Saves the form into StrReg, remembers the invoice settings for the next new entry and closes the
// dialog as accepted. After a refusal the dialog stays open and nothing is remembered.
void TDlgEditApunte2::BtnOKClick()
{
    if (!ValidarYGrabar())
        return;
    ini::IniFile& ini = m_context.appIni();
    Money m = 0;
    // The order of the conditions matters: ParseMoney has to fill m before RememberPercent judges
    // it. A percent is kept only while its tax is on, so a hidden field does not replace the
    // remembered value.
    if (EsFactura && BtnCbxImpuesto->isChecked() && cash::ParseMoney(TxtPorIva->text(), m) && cash::RememberPercent(m))
        ini.WriteString(IniSection, QStringLiteral("TxtPorIva"), TxtPorIva->text().trimmed());
    if (EsFactura && BtnCbxImpuesto2->isChecked() && cash::ParseMoney(TxtPorIva2->text(), m) && cash::RememberPercent(m))
        ini.WriteString(IniSection, QStringLiteral("TxtPorIva2"), TxtPorIva2->text().trimmed());
    // A receipt hides the tax boxes, so their state there says nothing and must not overwrite what
    // was remembered for invoices.
    if (EsFactura) {
        ini.WriteBool(IniSection, QStringLiteral("BtnCbxImpuesto"), BtnCbxImpuesto->isChecked());
        ini.WriteBool(IniSection, QStringLiteral("BtnCbxImpuesto2"), BtnCbxImpuesto2->isChecked());
    }
    accept();
}

// ---- the document

std::unique_ptr<report::Report> TDlgEditApunte2::BuildDocument()
{
    // Lays out the invoice or receipt from the widgets and the patient's record. Returns null,
    // after telling the user, when an invoice's patient has no tax number; Imprimir then stops. A
    // receipt needs none.
    const QString paciente = patientReg();
    const QString nif = GetRegStr(paciente, QStringLiteral("NIF")).trimmed();
    if (EsFactura && nif.isEmpty()) {
        CallMessageDlgChoice(Tra(QStringLiteral("Factura")),
                             Tra(QStringLiteral("No parece que la ficha del paciente incluya un")) + QStringLiteral(" \"NIF\""),
                             Tra(QStringLiteral("Cerrar")), 1, false);
        return nullptr;
    }
    const auto& factura = m_context.settings().Live().Factura;
    auto rep = std::make_unique<report::Report>();
    report::ReportPage& page = rep->addPage(QStringLiteral("Page1"));
    page.leftMarginMm = page.rightMarginMm = page.topMarginMm = page.bottomMarginMm = 14;
    const qreal w = page.printableRect().width();
    // All memos are made through this helper so that names, addresses and concepts typed by users
    // are printed literally instead of being evaluated as report expressions.
    const auto memo = [](report::Band& band, const QString& name, const QRectF& r, const QString& text) -> report::MemoObject& {
        report::MemoObject& m = band.addMemo(name, r, text);
        m.allowExpressions = false;
        return m;
    };

    report::Band& title = page.addBand(report::BandKind::ReportTitle, QStringLiteral("ReportTitle1"), 250);
    title.stretch = true;
    const QString titleText = EsFactura ? Tra(QStringLiteral("Factura Número")) + QStringLiteral(" : ") + TxtNumero->text().trimmed()
                                        : Tra(QStringLiteral("Recibo"));
    report::MemoObject& t = memo(title, QStringLiteral("TxtTitulo"), QRectF(w / 2, 0, w / 2, 26), titleText);
    t.font.setPointSize(16);
    t.font.setBold(true);
    t.alignment = Qt::AlignRight | Qt::AlignTop;
    memo(title, QStringLiteral("TxtFecha"), QRectF(w / 2, 28, w / 2, 18), Tra(QStringLiteral("Fecha")) + QStringLiteral(": ") + TxtFecha->text())
        .alignment = Qt::AlignRight | Qt::AlignTop;
    // The settings show an unset header as "<vacio>": that mark goes to no
    // patient; the practice's name and practitioner stand in for it.
    QString header = factura.txtCabeceraFactura;
    // The settings' default header counts as unset too, just like a blank one. Blank practice
    // lines are skipped, so the replacement has no empty line.
    if (header.trimmed().isEmpty() || header.trimmed() == m_context.settings().DefaultCabeceraFactura()
        || header.trimmed() == QLatin1String("<vacio>")) {
        QStringList practice;
        for (const QString& line : {m_context.session().Centro(), m_context.session().Doctor()})
            if (!line.trimmed().isEmpty())
                practice << line.trimmed();
        header = practice.join(u'\n');
    }
    memo(title, QStringLiteral("TxtCabecera"), QRectF(0, 0, w / 2, 90), header).stretch = true;
    const QDir resources(QDir(m_context.dataRoot()).filePath(QStringLiteral("Recursos")));
    // Any extension will do. With several candidates the first by name is used, so LogoFactura.bmp
    // wins over LogoFactura.png.
    const QStringList logos = resources.entryList({QStringLiteral("LogoFactura.*")}, QDir::Files, QDir::Name);
    if (!logos.isEmpty()) {
        report::PictureObject& logo = title.addPicture(QStringLiteral("Logo"), QRectF(w / 2, 50, w / 2, 60));
        logo.image = QImage(resources.filePath(logos.first()));
    }
    const QString nombre = (GetRegStr(paciente, QStringLiteral("Nombre")) + u' ' + GetRegStr(paciente, QStringLiteral("Apellidos"))).trimmed();
    memo(title, QStringLiteral("TxtPaciente"), QRectF(0, 120, w, 70),
         nombre + u'\n' + Tra(QStringLiteral("NIF")) + QStringLiteral(": ") + GetRegStr(paciente, QStringLiteral("NIF")) + u'\n'
             + GetRegStr(paciente, QStringLiteral("Direccion")))
        .stretch = true;
    // The headings end at 226 + 20 = 246 in a band 250 high, which puts them just above the first
    // concept line. The 120 reserved for amounts matches the columns of the data band below.
    report::MemoObject& h1 = memo(title, QStringLiteral("LblConcepto"), QRectF(0, 226, w - 120, 20), Tra(QStringLiteral("Concepto")));
    report::MemoObject& h2 = memo(title, QStringLiteral("LblImporte"), QRectF(w - 120, 226, 120, 20), Tra(QStringLiteral("Importe")));
    h2.alignment = Qt::AlignRight | Qt::AlignTop;
    for (report::MemoObject* h : {&h1, &h2}) {
        h->font.setBold(true);
        h->frame.bottom = true;
    }

    // Blank rows are left out of the document, including those in the middle that closePendingRow
    // leaves in the grid.
    const QList<cash::ConceptLine> lines = [this] {
        QList<cash::ConceptLine> kept;
        for (const cash::ConceptLine& l : Lines())
            if (!l.text.trimmed().isEmpty() || !l.amount.trimmed().isEmpty())
                kept << l;
        return kept;
    }();
    report::Band& data = page.addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 18);
    // The band prints once per line. Its two memos start empty and are filled in onBeforePrint for
    // each repetition.
    data.rowCount = int(lines.size());
    data.stretch = true;
    memo(data, QStringLiteral("TxtConcepto"), QRectF(0, 0, w - 120, 18), QString()).stretch = true;
    memo(data, QStringLiteral("TxtImporte"), QRectF(w - 120, 0, 120, 18), QString()).alignment = Qt::AlignRight | Qt::AlignTop;
    report::Report* raw = rep.get();
    // The handler is stored in the report itself, so it holds a plain pointer to it, which stays
    // valid when the unique_ptr is returned to the caller. The lines are copied in because the
    // local list ends with this method.
    rep->onBeforePrint = [raw, lines](report::ReportComponent& c) {
        if (c.name() != QLatin1String("MasterData1"))
            return;
        const cash::ConceptLine line = lines.value(raw->engine().line - 1);
        auto& band = static_cast<report::Band&>(c);
        static_cast<report::MemoObject*>(band.findObject(QStringLiteral("TxtConcepto")))->text = line.text;
        Money m = 0;
        // An amount that does not parse is printed as it was typed.
        static_cast<report::MemoObject*>(band.findObject(QStringLiteral("TxtImporte")))->text =
            cash::ParseMoney(line.amount, m) ? CurrencyText(m) : line.amount;
    };

    report::Band& summary = page.addBand(report::BandKind::ReportSummary, QStringLiteral("ReportSummary1"), 200);
    summary.stretch = true;
    // y is shared with the helper below, which moves it down 20 after each line. An invoice with
    // both taxes has the base at 8, the taxes at 28 and 48 and the total at 68, with other
    // currencies from 88; a receipt starts with the total at 8.
    qreal y = 8;
    const auto line = [&](const QString& name, const QString& label, const QString& value, bool bold = false) {
        report::MemoObject& l = memo(summary, QStringLiteral("Lbl") + name, QRectF(w / 2, y, w / 2 - 130, 18), label);
        report::MemoObject& v = memo(summary, QStringLiteral("Txt") + name, QRectF(w - 130, y, 130, 18), value);
        l.alignment = v.alignment = Qt::AlignRight | Qt::AlignTop;
        l.font.setBold(bold);
        v.font.setBold(bold);
        y += 20;
    };
    const Money debe = Read(TxtDebe);
    if (EsFactura) {
        line(QStringLiteral("Base"), Tra(QStringLiteral("Base")), CurrencyText(Read(TxtBase)));
        if (BtnCbxImpuesto->isChecked())
            line(QStringLiteral("Iva"), factura.TxtNombreDelImpuesto + u' ' + TxtPorIva->text().trimmed() + QStringLiteral(" %"),
                 CurrencyText(Read(TxtImporteIva)));
        if (BtnCbxImpuesto2->isChecked())
            line(QStringLiteral("Iva2"), factura.TxtNombreDelImpuesto2 + u' ' + TxtPorIva2->text().trimmed() + QStringLiteral(" %"),
                 CurrencyText(Read(TxtImporteIva2)));
    }
    line(QStringLiteral("Total"), Tra(QStringLiteral("Total a Pagar")), CurrencyText(debe), true);
    if (factura.BtnChkMonedasAlternativas) {
        int i = 0;
        for (const settings::TMoneda& moneda : factura.CdsMonedas) {
            Money rate = 0;
            // A rate that is unreadable or zero prints question marks instead of a misleading
            // amount. Otherwise the total is multiplied by the rate: 100 at a rate of 1.1 gives
            // 110, shown in the currency's own format.
            const bool ok = cash::ParseMoney(moneda.Cambio, rate) && rate != 0;
            const QString value = ok ? FormatFloat(moneda.Formato, cash::MoneyToDouble(debe) * cash::MoneyToDouble(rate))
                                     : QStringLiteral("????");
            line(QStringLiteral("Moneda%1").arg(++i), moneda.Nombre + QStringLiteral(" = "), value);
        }
    }
    // y already points below the last line printed, so the footer moves down with the number of
    // taxes and currencies.
    if (EsFactura && !factura.txtPieFactura.trimmed().isEmpty())
        memo(summary, QStringLiteral("TxtPie"), QRectF(0, y + 10, w, 40), factura.txtPieFactura).stretch = true;
    return rep;
}

// Used for the PDF's file name and the e-mail subject. Characters that Windows does not allow in
// file names become dashes in a receipt's date, so dd/mm/yyyy turns into dd-mm-yyyy.
QString TDlgEditApunte2::DocumentName() const
{
    if (EsFactura)
        return QStringLiteral("Factura ") + TxtNumero->text().trimmed();
    QString date = TxtFecha->text();
    for (QChar& c : date)
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'-';
    return QStringLiteral("Apunte ") + date;
}

// Writes the PDF into a temporary folder of its own and returns its path, or throws when the
// folder or the file could not be made. QTemporaryDir deletes the folder with its last owner, so
// after a failure the local pointer cleans up and m_pdfFolder keeps what it had.
QString TDlgEditApunte2::WriteDocumentPdf(const report::Report& document)
{
    const QString name = DocumentName();
    auto folder = std::make_shared<QTemporaryDir>();
    if (!folder->isValid())
        throw AppError(QStringLiteral("E186DEA: PDF File Not Found"));
    // The document carries the patient's name, tax number and address, so access is limited to the
    // owner before the file is written.
    QFile::setPermissions(folder->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString file = QDir(folder->path()).filePath(name + QStringLiteral(".PDF"));
    // Preparing works on the report itself, since its onBeforePrint handler fills in the memos.
    // The cast therefore needs a report that was not created const, as is the case in Imprimir.
    report::writePdf(report::prepareReport(const_cast<report::Report&>(document)), file,
                     reportoutputs::PdfOptionsOfTheProgram(m_context, name));
    if (!QFileInfo::exists(file))
        throw AppError(QStringLiteral("E186DEA: PDF File Not Found"));
    // Keeps the path as text, which remains after Imprimir has released the folder itself.
    m_lastPdfFolder = folder->path();
    // The folder lives until the e-mail window closed (Imprimir), or until the next PDF.
    m_pdfFolder = folder;
    return file;
}

// Produces one kind of output. The form is validated and written into StrReg first, so printing
// updates the record text even if the user later cancels the dialog. The checks before e-mailing
// report their failures by throwing.
void TDlgEditApunte2::Imprimir(Output output)
{
    if (!ValidarYGrabar())
        return;
    std::unique_ptr<report::Report> document = BuildDocument();
    if (!document)
        return;
    if (output == Output::Preview) {
        TDlgVistaPrevia preview(m_context, this);
        // An output chosen in the preview comes back through Imprimir, which validates and builds
        // the document anew. Any choice other than e-mail or PDF goes to the printer.
        preview.OnOutput = [this](TDlgVistaPrevia::Output o) {
            Imprimir(o == TDlgVistaPrevia::Output::Email ? Output::PdfEmail
                     : o == TDlgVistaPrevia::Output::Pdf ? Output::Pdf
                                                          : Output::Printer);
        };
        preview.Preview([&document] { return report::prepareReport(*document); });
        return;
    }
    if (output == Output::Printer) {
        const report::PreparedReport prepared = report::prepareReport(*document);
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            report::printReport(prepared, printer);
        return;
    }
    if (output == Output::Pdf) {
        // Named after the document and its patient, in the data root's reports folder.
        const QString paciente = patientReg();
        const QString nombre =
            (GetRegStr(paciente, QStringLiteral("Nombre")) + u' ' + GetRegStr(paciente, QStringLiteral("Apellidos"))).trimmed();
        const QString name = DocumentName();
        const QString file = fileoutputs::AskPdfFile(m_context, this, name, fileoutputs::PdfName({name, nombre}));
        // An empty name means no file was chosen, so nothing is written.
        if (file.isEmpty())
            return;
        report::writePdf(report::prepareReport(*document), file, reportoutputs::PdfOptionsOfTheProgram(m_context, name));
        fileoutputs::OpenOrTell(m_context, file);
        return;
    }
    // What remains here is the e-mail output. The patient and the address are checked before the
    // PDF is written, so a bad address leaves no temporary file behind.
    const QString paciente = patientReg();
    if (paciente.isEmpty())
        throw AppError(QStringLiteral("E185DEA: No Patient Ready"));
    const QString address = GetRegStr(paciente, QStringLiteral("Email")).trimmed();
    if (!CheckEmailAddress(address))
        throw AppError(QStringLiteral("E192: Invalid Email \"") + address + u'"');
    const QString file = WriteDocumentPdf(*document);
    const QString nombre =
        (GetRegStr(paciente, QStringLiteral("Nombre")) + u' ' + GetRegStr(paciente, QStringLiteral("Apellidos"))).trimmed();
    // Gives the recipient as a quoted name followed by the address in angle brackets.
    const QString to = u'"' + nombre + QStringLiteral("\" <") + address + u'>';
    // Dropping the extension leaves the document's name: "Factura 12.PDF" gives a subject ending
    // in "Factura 12".
    const QString subject = Tra(QStringLiteral("Envio")) + u' ' + QFileInfo(file).completeBaseName();
    // When set, the SendEmail function takes the place of the e-mail dialog. With neither it nor
    // the shell windows available, nothing is sent.
    if (SendEmail) {
        SendEmail(to, subject, file);
    } else if (TShellWindows* windows = ShellWindows(m_context)) {
        TDlgEmail& dlg = windows->DlgEmail();
        // The dialog is obtained from the shell's windows rather than created here, so its state
        // can carry over between uses. Automatic mode is switched off so that the user sees the
        // message and decides.
        dlg.ModoAutomatico = false;
        dlg.FicherosAdosados = file + u'|';
        dlg.ActualizaLblAdjunto();
        dlg.TxtDestinatario->setText(to);
        dlg.TxtAsunto->setText(subject);
        dlg.exec();
        // The attachment is about to be deleted, so the dialog must not keep its path for the next
        // message.
        dlg.FicherosAdosados.clear();
        dlg.ActualizaLblAdjunto();
    }
    m_pdfFolder.reset(); // the PDF and its folder are removed
}
