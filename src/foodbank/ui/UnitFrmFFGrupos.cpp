#include "foodbank/ui/UnitFrmFFGrupos.h"

#include "uikit/ui/DataSetGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Selector de Grupos");
const QColor kGridBackground(0xC0, 0xC0, 0xC0);  // silver
const QColor kFixedCells(157, 188, 238);

} // namespace

TFrmFFGrupos::TFrmFFGrupos(TVM_Q11& vm, QWidget* parent) : TPatronDlg2(parent), m_table(vm)
{
    setObjectName(QStringLiteral("FrmFFGrupos"));
    setWindowTitle(kCaption);
    resize(340, 400);
    // The current row stays visible while the focus is in the filter box,
    // where the movement keys are typed.
    ModoDbgConFocoPermamente = true;

    auto* column = NewClientColumn();
    auto* top = new QHBoxLayout;
    LblFiltro = new QLabel(QStringLiteral("Filtro:"), Client);
    LblFiltro->setObjectName(QStringLiteral("LblFiltro"));
    TxtFiltro = new QLineEdit(Client);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    Label1 = new QLabel(QStringLiteral("0000 de 0000"), Client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(LblFiltro);
    top->addWidget(TxtFiltro, 1);
    top->addWidget(Label1);
    column->addLayout(top);

    Dbg = new DataSetGrid(m_table.TbGru, {QStringLiteral("Nombre")}, Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    column->addWidget(Dbg, 1);
    LbFiltro = new QLabel(Client);
    LbFiltro->setObjectName(QStringLiteral("LbFiltro"));
    LbFiltro->hide();

    GenDbgAjustaColumnaAlAncho(Dbg, -2);
    GenDbgDrawColumnCell(Dbg);
    connect(Dbg, &DataSetGrid::dataOrRowChanged, this, &TFrmFFGrupos::fitColumn);
    connect(Dbg, &QAbstractItemView::doubleClicked, this, [this] { BtnOK->Click(); });
    connect(TxtFiltro, &QLineEdit::textChanged, this, &TFrmFFGrupos::TxtFiltroChange);
    FormCreate();
    // The grid's own colours, after the dialog base's palette.
    QPalette grid = Dbg->palette();
    grid.setColor(QPalette::Base, kGridBackground);
    Dbg->setPalette(grid);
    QPalette fixed = Dbg->horizontalHeader()->palette();
    fixed.setColor(QPalette::Button, kFixedCells);
    Dbg->horizontalHeader()->setPalette(fixed);
}

TFrmFFGrupos::~TFrmFFGrupos()
{
    // The grid goes before the table it shows.
    delete Dbg;
}

void TFrmFFGrupos::fitColumn()
{
    // The column takes the grid's width less a vertical scroll bar's.
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    Dbg->setColumnWidth(0, std::max(20, Dbg->width() - 2 * Dbg->frameWidth() - bar));
}

void TFrmFFGrupos::TxtFiltroChange()
{
    m_table.TxtFiltroChange(TxtFiltro->text());
    Label1->setText(m_table.CountText(Tra(QStringLiteral("de"))));
}

bool TFrmFFGrupos::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            BtnOK->Click();
            return true;
        case Qt::Key_PageUp:
            TbGru().moveBy(-PageRows);
            return true;
        case Qt::Key_PageDown:
            TbGru().moveBy(PageRows);
            return true;
        case Qt::Key_Up:
            TbGru().moveBy(-1);
            return true;
        case Qt::Key_Down:
            TbGru().moveBy(1);
            return true;
        default:
            break;
        }
    }
    // A character typed on the grid goes to the filter box at its caret.
    const QString text = key->text();
    if (receiver == Dbg && !text.isEmpty() && text.at(0).isPrint()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        TxtFiltro->setFocus();
        TxtFiltro->insert(text);
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

void TFrmFFGrupos::TraducirSiCambioIdioma()
{
    // The painted buttons show their hints as captions: sized to them.
    TraducirGuardarYCancelar();
    LblFiltro->setText(Tra(QStringLiteral("Filtro")) + u':');
}

void TFrmFFGrupos::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    // The groups are read again on every showing: the module may hold
    // another bank since the last one.
    TxtFiltroChange();
    TxtFiltro->setFocus();
    TxtFiltro->deselect();
    TxtFiltro->setCursorPosition(std::min(1, int(TxtFiltro->text().size())));
    fitColumn();
}

void TFrmFFGrupos::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    fitColumn();
}
