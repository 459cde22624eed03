#include "foodbank/ui/UnitDlgSelectCds.h"

#include "core/ProcessHooks.h"
#include "uikit/ui/DataSetGrid.h"
#include "uikit/ui/UnitDlgSelect.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

const QString kLabelSI = QStringLiteral("Campos Selecionados");
const QString kLabelNO = QStringLiteral("Campos NO Selecionados");
const QString kHelpLine =
    QStringLiteral("Use \"DobleClick\" o \"Enter\" para seleccionar y deseleccionar elementos.");

DataSetGrid* newGrid(dataset::DataSet& list, const QString& name, QWidget* parent)
{
    auto* grid = new DataSetGrid(list, {QStringLiteral("Nombre")}, parent);
    grid->setObjectName(name);
    grid->setMouseTracking(true);
    grid->horizontalHeader()->hide();
    return grid;
}

} // namespace

TDlgSelectCds::TDlgSelectCds(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgSelectCds"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setMinimumSize(497, 380);
    resize(560, 504);

    LblSI = new QLabel(kLabelSI, Client);
    LblSI->setObjectName(QStringLiteral("LblSI"));
    LblNO = new QLabel(kLabelNO, Client);
    LblNO->setObjectName(QStringLiteral("LblNO"));
    LblRecCountI = new QLabel(Client);
    LblRecCountI->setObjectName(QStringLiteral("LblRecCountI"));
    LblRecCountI->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblRecCountE = new QLabel(Client);
    LblRecCountE->setObjectName(QStringLiteral("LblRecCountE"));
    LblRecCountE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblFiltro = new QLabel(Client);
    LblFiltro->setObjectName(QStringLiteral("LblFiltro"));
    LblFiltro->setTextFormat(Qt::PlainText);
    DbgI = newGrid(m_selection.CdsI, QStringLiteral("DbgI"), Client);
    DbgE = newGrid(m_selection.CdsE, QStringLiteral("DbgE"), Client);

    Label1 = new QLabel(kHelpLine, ImaBottom);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont small = Label1->font();
    small.setPointSize(8);
    Label1->setFont(small);
    BtnNada = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnNada->setObjectName(QStringLiteral("BtnNada"));
    BtnNada->SetHint(QStringLiteral(">>|"));
    BtnNada->setFixedSize(33, 33);
    BtnTodo = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnTodo->setObjectName(QStringLiteral("BtnTodo"));
    BtnTodo->SetHint(QStringLiteral("<<|"));
    BtnTodo->setFixedSize(33, 33);
    BottomLayout()->insertWidget(0, BtnTodo);
    BottomLayout()->insertWidget(1, BtnNada);
    BottomLayout()->insertWidget(2, Label1, 1);
    BottomLayout()->setStretch(3, 0);
    connect(BtnNada, &PaintedImageButton::clicked, this, &TDlgSelectCds::BtnNadaClick);
    connect(BtnTodo, &PaintedImageButton::clicked, this, &TDlgSelectCds::BtnTodoClick);

    for (DataSetGrid* grid : {DbgI, DbgE}) {
        GenDbgAjustaColumnaAlAncho(grid, -2);
        GenDbgDrawColumnCell(grid);
        grid->viewport()->installEventFilter(this);
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, grid] { MoverElemento(grid); });
        connect(grid, &DataSetGrid::dataOrRowChanged, this, [this, grid] { GenDbgAjustaColumnaAlAncho(grid, 0); });
    }
    for (dataset::DataSet* list : {&m_selection.CdsI, &m_selection.CdsE})
        m_listeners << list->subscribe([this](dataset::DataSetEvent event) {
            if (event == dataset::DataSetEvent::RowsChanged)
                updateCounters();
        });
    Client->installEventFilter(this);
    updateCounters();
    updateFilterLabel();
    layOut();
    FormCreate();
}

TDlgSelectCds::~TDlgSelectCds()
{
    m_selection.CdsI.unsubscribe(m_listeners.value(0));
    m_selection.CdsE.unsubscribe(m_listeners.value(1));
}

void TDlgSelectCds::ResetDlgSelectCds()
{
    m_selection.ResetDlgSelectCds();
    updateCounters();
    updateFilterLabel();
}

void TDlgSelectCds::AplicaFiltro(const QString& text)
{
    m_selection.AplicaFiltro(text);
    updateFilterLabel();
}

void TDlgSelectCds::MoverElemento(DataSetGrid* grid)
{
    m_selection.MoverElemento(grid->dataSet());
}

void TDlgSelectCds::BtnNadaClick()
{
    m_selection.BtnNadaClick();
}

void TDlgSelectCds::BtnTodoClick()
{
    m_selection.BtnTodoClick();
}

void TDlgSelectCds::BtnOKClick()
{
    if (!m_selection.OkCloses()) {
        CallBeep();
        updateFilterLabel();
        return;
    }
    TPatronDlg2::BtnOKClick();
}

QString TDlgSelectCds::RowHint(const QString& nombre, const QString& hint, bool nameTooWide)
{
    if (!nameTooWide)
        return hint;
    return hint.isEmpty() ? nombre : nombre + u'\n' + hint;
}

bool TDlgSelectCds::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    auto* grid = receiver == DbgI ? DbgI : (receiver == DbgE ? DbgE : nullptr);
    if (!grid)
        return TPatronDlg2::ControlKeyDown(receiver, key);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        MoverElemento(grid);
        return true;
    case Qt::Key_Delete:
        AplicaFiltro(QString());
        return true;
    case Qt::Key_Backspace:
        m_selection.RemoveLastCharacter();
        updateFilterLabel();
        return true;
    default:
        break;
    }
    const QString text = key->text();
    if (text.size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return TPatronDlg2::ControlKeyDown(receiver, key);
    switch (m_selection.TypeCharacter(text.at(0))) {
    case TwoListSelection::TypedKey::Ignored:
        return TPatronDlg2::ControlKeyDown(receiver, key);
    case TwoListSelection::TypedKey::Beep:
        CallBeep();
        return true;
    case TwoListSelection::TypedKey::Appended:
        updateFilterLabel();
        return true;
    }
    return true;
}

DataSetGrid* TDlgSelectCds::gridOfViewport(QObject* watched) const
{
    if (watched == DbgI->viewport())
        return DbgI;
    if (watched == DbgE->viewport())
        return DbgE;
    return nullptr;
}

void TDlgSelectCds::updateHint(DataSetGrid* grid, const QPoint& pos)
{
    const QModelIndex index = grid->indexAt(pos);
    QString hint;
    if (index.isValid()) {
        const dataset::DataRow& row = grid->dataSet().rowAt(index.row());
        const QString nombre = row.at(1).toString();
        const bool wide = grid->fontMetrics().horizontalAdvance(nombre) > grid->columnWidth(0) - 10;
        hint = RowHint(nombre, row.at(2).toString(), wide);
    }
    ReplaceHintAndShow(grid, hint, grid->viewport()->mapToGlobal(pos));
}

bool TDlgSelectCds::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Client && event->type() == QEvent::Resize)
        layOut();
    if (DataSetGrid* grid = gridOfViewport(watched); grid && event->type() == QEvent::MouseMove)
        updateHint(grid, static_cast<QMouseEvent*>(event)->position().toPoint());
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgSelectCds::layOut()
{
    const int labelHeight = LblSI->sizeHint().height();
    const SelectListsGeometry g = LayOutSelectLists(Client->size() - QSize(0, labelHeight + 4), labelHeight);
    LblSI->setGeometry(g.labelSi);
    DbgI->setGeometry(g.listSi);
    LblNO->setGeometry(g.labelNO);
    DbgE->setGeometry(g.listNO);
    LblRecCountI->setGeometry(g.labelSi);
    LblRecCountE->setGeometry(g.labelNO);
    LblFiltro->setGeometry(g.listSi.left(), g.listSi.bottom() + 4, g.listNO.right() - g.listSi.left(), labelHeight);
    GenDbgAjustaColumnaAlAncho(DbgI, 0);
    GenDbgAjustaColumnaAlAncho(DbgE, 0);
}

void TDlgSelectCds::updateCounters()
{
    LblRecCountI->setText(TwoListSelection::CountText(m_selection.CdsI));
    LblRecCountE->setText(TwoListSelection::CountText(m_selection.CdsE));
}

void TDlgSelectCds::updateFilterLabel()
{
    LblFiltro->setText(m_selection.FilterLabelText(Tra(QStringLiteral("Filtrando el texto")),
                                                   Tra(QStringLiteral("Use el teclado para filtrar"))));
}

void TDlgSelectCds::TraducirSiCambioIdioma()
{
    TraducirGuardarYCancelar();
}

void TDlgSelectCds::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    Label1->setText(Tra(QStringLiteral("DlgStr025"), kHelpLine));
    for (DataSetGrid* grid : {DbgI, DbgE})
        if (grid->dataSet().active())
            grid->dataSet().first();
    updateFilterLabel();
    layOut();
}

TDlgSelectCds* DlgSelectCds()
{
    return DialogOfTheRun<TDlgSelectCds>();
}
