#include "uikit/ui/UnitDlgSelect.h"

#include "core/ui/DialogSupport.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/CellPainters.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWheelEvent>

namespace {

constexpr int kMargin = 16;
constexpr int kItemHeight = 17;
const QString kCaption = QStringLiteral("Seleccione");
const QString kLabelSi = QStringLiteral("Campos Selecionados");
const QString kLabelNO = QStringLiteral("Campos NO Selecionados");
const QString kHelpLine =
    QStringLiteral("Use \"DobleClick\" o \"Barra de Espacio\" para seleccionar y deseleccionar elementos.");

// Draws an item cut with "..." to the list's width, the selected one on the
// palette's fill colour.
class ElidingItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ListItemLook item;
        item.rect = option.rect;
        item.text = index.data().toString();
        item.font = option.font;
        item.background = option.palette.color(QPalette::Base);
        item.highlight = DlgPalette().ColorRelleno;
        item.textColour = option.palette.color(QPalette::Text);
        item.selected = option.state & QStyle::State_Selected;
        item.focused = option.state & QStyle::State_HasFocus;
        painter->save();
        PainterCanvas canvas(*painter, QSize(painter->device()->width(), painter->device()->height()));
        PaintSelectListItem(canvas, item);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kItemHeight);
    }
};

QListWidget* newList(const QString& name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSortingEnabled(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setItemDelegate(new ElidingItemDelegate(list));
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

} // namespace

SelectListsGeometry LayOutSelectLists(const QSize& client, int labelHeight)
{
    const int listWidth = (client.width() - 3 * kMargin) / 2;
    const int listTop = kMargin + labelHeight + 4;
    const int listHeight = client.height() - listTop - kMargin;
    SelectListsGeometry g;
    g.labelSi = QRect(kMargin, kMargin, listWidth, labelHeight);
    g.listSi = QRect(kMargin, listTop, listWidth, listHeight);
    g.labelNO = QRect(2 * kMargin + listWidth, kMargin, listWidth, labelHeight);
    g.listNO = QRect(2 * kMargin + listWidth, listTop, listWidth, listHeight);
    return g;
}

TDlgSelect::TDlgSelect(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgSelect"));
    setWindowTitle(kCaption);
    SetBorderStyle(TBorderStyle::bsSizeable);
    CtrlAAbreDiccionario = false;
    const int minHeight = 504;
    setMinimumSize(497, minHeight);
    resize(497, minHeight);

    LblSi = new QLabel(kLabelSi, Client);
    LblSi->setObjectName(QStringLiteral("LblSi"));
    LblNO = new QLabel(kLabelNO, Client);
    LblNO->setObjectName(QStringLiteral("LblNO"));
    LbxSi = newList(QStringLiteral("LbxSi"), Client);
    LbxNO = newList(QStringLiteral("LbxNO"), Client);
    for (QListWidget* list : {LbxSi, LbxNO}) {
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { MoverElemento(list); });
    }

    LblAyuda = new QLabel(kHelpLine, ImaBottom);
    LblAyuda->setObjectName(QStringLiteral("LblAyuda"));
    LblAyuda->setWordWrap(true);
    LblAyuda->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    QFont small = LblAyuda->font();
    small.setPointSize(8);
    LblAyuda->setFont(small);
    BtnTodo = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnTodo->setObjectName(QStringLiteral("BtnTodo"));
    BtnTodo->SetHint(QStringLiteral("<<|"));
    BtnTodo->setFixedSize(33, 33);
    BtnNada = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnNada->setObjectName(QStringLiteral("BtnNada"));
    BtnNada->SetHint(QStringLiteral(">>|"));
    BtnNada->setFixedSize(33, 33);
    BottomLayout()->insertWidget(0, BtnTodo);
    BottomLayout()->insertWidget(1, BtnNada);
    BottomLayout()->insertWidget(2, LblAyuda, 1);
    BottomLayout()->setStretch(3, 0); // the help line takes the free room of the bar
    connect(BtnTodo, &PaintedImageButton::clicked, this, &TDlgSelect::BtnTodoClick);
    connect(BtnNada, &PaintedImageButton::clicked, this, &TDlgSelect::BtnNadaClick);
    TraducirGuardarYCancelar();
    Client->installEventFilter(this);
    layOutLists();
    FormCreate();
}

void TDlgSelect::ResetDlgSelect()
{
    LbxSi->clear();
    LbxNO->clear();
}

void TDlgSelect::MoverElemento(QListWidget* list)
{
    QListWidget* other = list == LbxSi ? LbxNO : LbxSi;
    const int row = list->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = list->takeItem(row);
    other->addItem(item);
    list->setCurrentRow(IndexAfterMove(row, list->count()));
    list->setFocus();
}

void TDlgSelect::moveAll(QListWidget* from, QListWidget* to)
{
    while (from->count() > 0)
        to->addItem(from->takeItem(0));
}

void TDlgSelect::BtnTodoClick()
{
    moveAll(LbxNO, LbxSi);
}

void TDlgSelect::BtnNadaClick()
{
    moveAll(LbxSi, LbxNO);
}

bool TDlgSelect::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    auto* list = qobject_cast<QListWidget*>(receiver);
    if (list != LbxSi && list != LbxNO)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space) {
        MoverElemento(list);
        return true;
    }
    return false;
}

QListWidget* TDlgSelect::listOf(QObject* watched) const
{
    if (watched == LbxSi->viewport())
        return LbxSi;
    if (watched == LbxNO->viewport())
        return LbxNO;
    return nullptr;
}

void TDlgSelect::updateItemHint(QListWidget* list, const QPoint& pos)
{
    QListWidgetItem* item = list->itemAt(pos);
    QString hint;
    if (item && list->fontMetrics().horizontalAdvance(item->text()) > list->viewport()->width() - 3)
        hint = item->text();
    ReplaceHintAndShow(list, hint, list->viewport()->mapToGlobal(pos));
}

bool TDlgSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Client && event->type() == QEvent::Resize)
        layOutLists();
    if (QListWidget* list = listOf(watched)) {
        if (event->type() == QEvent::MouseMove) {
            updateItemHint(list, static_cast<QMouseEvent*>(event)->position().toPoint());
        } else if (event->type() == QEvent::Wheel) {
            const int visible = std::max(1, list->viewport()->height() / kItemHeight);
            const int step = visible / 2 == 0 ? 1 : visible / 2;
            QScrollBar* bar = list->verticalScrollBar();
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            bar->setValue(bar->value() + (delta < 0 ? step : -step));
            return true;
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgSelect::layOutLists()
{
    const SelectListsGeometry g = LayOutSelectLists(Client->size(), LblSi->sizeHint().height());
    LblSi->setGeometry(g.labelSi);
    LbxSi->setGeometry(g.listSi);
    LblNO->setGeometry(g.labelNO);
    LbxNO->setGeometry(g.listNO);
}

void TDlgSelect::showEvent(QShowEvent* event)
{
    LblAyuda->setText(Tra(QStringLiteral("DlgStr024"), kHelpLine));
    TPatronDlg2::showEvent(event);
    layOutLists();
}

void TDlgSelect::TraducirSiCambioIdioma()
{
    setWindowTitle(Tra(kCaption));
    LblSi->setText(Tra(kLabelSi));
    LblNO->setText(Tra(kLabelNO));
    TraducirGuardarYCancelar();
}

TDlgSelect* DlgSelect()
{
    return DialogOfTheRun<TDlgSelect>();
}
