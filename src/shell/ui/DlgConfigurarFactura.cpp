// The "Factura" page of the settings dialog: the invoice's header and foot,
// the names of the two taxes, the invoice logo and the alternative
// currencies.

#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/DlgConfigurarParts.h"
#include "core/NumberText.h"
#include "uikit/ui/InPlaceEditor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace settings;
using namespace dlgconfigurar;

namespace {

// The shared check helpers need a table, so the single check has one. Its group is empty, as the
// check goes directly into the row beside the logo button.
const CheckInfo FacturaChecks[] = {
    {"BtnChkMonedasAlternativas", "", 0, "Monedas alternativas", Q11_SETTINGS_FIELD(Factura.BtnChkMonedasAlternativas)},
};

} // namespace

// Stacks the page from top to bottom: the two memos side by side, the tax names, the logo button
// with the currency check, and the currency grid, which takes the spare height.
void TDlgConfigurar::buildFactura(QWidget* page)
{
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    auto* memos = new QHBoxLayout;
    // Puts a label above a text box, adds the pair to the memos row and returns the box. The
    // label's object name is "Lbl" plus that of the box, as in "LbltxtPieFactura". The temporary
    // byte array lasts until SpanishLabel returns, and that function copies it into a QString.
    auto memo = [&](const char* name, const char* caption) {
        auto* box = new QVBoxLayout;
        QLabel* l = SpanishLabel(page, (QByteArray("Lbl") + name).constData(), caption);
        auto* edit = new QPlainTextEdit(page);
        edit->setObjectName(QString::fromUtf8(name));
        edit->setMaximumHeight(110);
        box->addWidget(l);
        box->addWidget(edit);
        memos->addLayout(box);
        return edit;
    };
    txtCabeceraFactura = memo("txtCabeceraFactura", "Cabecera Factura");
    txtPieFactura = memo("txtPieFactura", "Pie de Factura");
    column->addLayout(memos);

    auto* taxes = new QFormLayout;
    TxtNombreDelImpuesto = addEdit(page, QStringLiteral("TxtNombreDelImpuesto"));
    TxtNombreDelImpuesto2 = addEdit(page, QStringLiteral("TxtNombreDelImpuesto2"));
    // The two tax labels start without text: traducirFactura finds them by object name and
    // composes it, so the names here and there must agree.
    auto* tax1 = new QLabel(page);
    tax1->setObjectName(QStringLiteral("LblNombreDelImpuesto"));
    auto* tax2 = new QLabel(page);
    tax2->setObjectName(QStringLiteral("LblNombreDelImpuesto2"));
    taxes->addRow(tax1, TxtNombreDelImpuesto);
    taxes->addRow(tax2, TxtNombreDelImpuesto2);
    column->addLayout(taxes);

    auto* row = new QHBoxLayout;
    BtnVrLogoFactura = addButton(page, QStringLiteral("BtnVrLogoFactura"), QStringLiteral("Logo Factura"));
    BtnVrLogoFactura->IconName = QStringLiteral("Logotipo");
    connect(BtnVrLogoFactura, &PaintedImageButton::clicked, this, [this] { BtnVrLogoClick(BtnVrLogoFactura); });
    BtnChkMonedasAlternativas = addCheck(page, QStringLiteral("BtnChkMonedasAlternativas"));
    // The handler shows or hides the grid; loadFactura also calls it directly, to match the grid
    // to the loaded check.
    connect(BtnChkMonedasAlternativas, &PaintedImageButton::clicked, this, &TDlgConfigurar::BtnChkMonedasAlternativasClick);
    row->addWidget(BtnVrLogoFactura);
    row->addWidget(BtnChkMonedasAlternativas);
    row->addStretch(1);
    column->addLayout(row);

    // Column 0 is the name, 1 the format and 2 the exchange rate. loadFactura, saveFactura and the
    // check of the rate rely on these positions.
    DbgMonedas = new QTableWidget(0, 3, page);
    DbgMonedas->setObjectName(QStringLiteral("DbgMonedas"));
    DbgMonedas->verticalHeader()->setVisible(false);
    DbgMonedas->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DbgMonedas->setMinimumHeight(110);
    // The exchange rate is a number: a text that is no number is refused.
    m_monedas = new CheckedCellDelegate(*DbgMonedas, [this](const QModelIndex& cell, const QString& text) {
        // An empty result accepts the cell, a message refuses it. Only column 2 is checked, and it
        // may be left empty. The rate is tried first with the default decimal separator and then
        // with a point, so that either way of writing it passes; v only receives the number and is
        // not used.
        const QString t = text.trimmed();
        double v = 0;
        return cell.column() == 2 && !t.isEmpty() && !TryTextToFloat(t, v) && !TryTextToFloat(t, v, u'.')
                   ? tra(QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido"))
                   : QString();
    });
    DbgMonedas->setItemDelegate(m_monedas);
    // The name column decides: a format or rate typed alone opens no row. The new row has no items
    // yet, hence the test for a null item before its text is read.
    connect(DbgMonedas, &QTableWidget::cellChanged, this, [this](int row, int) {
        // Typing into the last row opens a new empty one.
        if (row == DbgMonedas->rowCount() - 1 && DbgMonedas->item(row, 0) && !DbgMonedas->item(row, 0)->text().isEmpty())
            DbgMonedas->insertRow(DbgMonedas->rowCount());
    });
    column->addWidget(DbgMonedas, 1);
}

void TDlgConfigurar::loadFactura(const TSettings& s)
{
    LoadChecks(FacturaChecks, Checks, s);
    txtCabeceraFactura->setPlainText(s.Factura.txtCabeceraFactura);
    txtPieFactura->setPlainText(s.Factura.txtPieFactura);
    TxtNombreDelImpuesto->setText(s.Factura.TxtNombreDelImpuesto);
    TxtNombreDelImpuesto2->setText(s.Factura.TxtNombreDelImpuesto2);
    {
        // Filling the cells emits cellChanged, whose handler is meant for typing; the block ends
        // with these braces, before the grid can be edited again.
        const QSignalBlocker block(DbgMonedas);
        // Dropping to zero rows deletes the items of an earlier load, so none of them can remain
        // in the empty last row.
        DbgMonedas->setRowCount(0);
        // One row more than there are currencies, for typing a new one: with two currencies the
        // grid has three rows, 0 and 1 filled and 2 empty.
        DbgMonedas->setRowCount(int(s.Factura.CdsMonedas.size()) + 1);
        for (int row = 0; row < int(s.Factura.CdsMonedas.size()); ++row) {
            const TMoneda& m = s.Factura.CdsMonedas[size_t(row)];
            // The table takes ownership of the items and deletes them with their rows.
            DbgMonedas->setItem(row, 0, new QTableWidgetItem(m.Nombre));
            auto* formato = new QTableWidgetItem(m.Formato);
            formato->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DbgMonedas->setItem(row, 1, formato);
            auto* cambio = new QTableWidgetItem(m.Cambio);
            cambio->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DbgMonedas->setItem(row, 2, cambio);
        }
    }
    // Must come after LoadChecks, since it reads the check to decide whether the grid is shown.
    BtnChkMonedasAlternativasClick();
}

// The currencies are saved whether or not their check is on, so switching the check off does not
// lose them.
void TDlgConfigurar::saveFactura(TSettings& s)
{
    SaveChecks(FacturaChecks, Checks, s);
    s.Factura.txtCabeceraFactura = txtCabeceraFactura->toPlainText();
    s.Factura.txtPieFactura = txtPieFactura->toPlainText();
    s.Factura.TxtNombreDelImpuesto = TxtNombreDelImpuesto->text();
    s.Factura.TxtNombreDelImpuesto2 = TxtNombreDelImpuesto2->text();
    // A pending edit of the grid is posted first (OK has made sure it is
    // taken); the rows end at the first empty name.
    m_monedas->CommitOpenEditor();
    // The list is rebuilt from the grid; without clearing it first, each save would append the
    // currencies again.
    s.Factura.CdsMonedas.clear();
    // A cell that was never filled has no item and counts as empty. Trimming makes a name of
    // spaces empty too, so it ends the list.
    auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = DbgMonedas->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    // With the names A, empty and C only A is stored, as the loop stops at the empty one. Texts
    // are cut to 9, 19 and 9 characters: "Dólar canadiense" is stored as "Dólar can".
    for (int row = 0; row < DbgMonedas->rowCount() && !cell(row, 0).isEmpty(); ++row)
        s.Factura.CdsMonedas.push_back({cell(row, 0).left(9), cell(row, 1).left(19), cell(row, 2).left(9)});
}

void TDlgConfigurar::traducirFactura()
{
    TranslateChecks(FacturaChecks, Checks, [this](int message, const QString& spanish) { return checkText(message, spanish); });
    // The dots lead the eye from the label to its edit; they are added after the translation so
    // that they are no part of the text to translate.
    findChild<QLabel*>(QStringLiteral("LblNombreDelImpuesto"))
        ->setText(tra(QStringLiteral("Nombre del Impuesto")) + QStringLiteral(" . . . . . . . . . . . . . . . . . . ."));
    findChild<QLabel*>(QStringLiteral("LblNombreDelImpuesto2"))
        ->setText(tra(QStringLiteral("Nombre del Impuesto")) + QStringLiteral(" 2 . . . . . . . . . . . . . . . . . . ."));
    // The order of the titles must follow the columns: name, format, rate.
    DbgMonedas->setHorizontalHeaderLabels({tra(QStringLiteral("Nombre")), tra(QStringLiteral("Formato")), tra(QStringLiteral("Cambio"))});
}

// Hiding the grid leaves its rows in place, so they return when the check is switched on again,
// and saveFactura can still read them.
void TDlgConfigurar::BtnChkMonedasAlternativasClick()
{
    const bool on = BtnChkIsOn(*BtnChkMonedasAlternativas);
    DbgMonedas->setEnabled(on);
    DbgMonedas->setVisible(on);
}
