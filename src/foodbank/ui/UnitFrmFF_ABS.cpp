#include "foodbank/ui/UnitFrmFF_ABS.h"

#include "core/CommandLine.h"
#include "uikit/ui/DataSetGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Selector de Recetas");

} // namespace

TFrmFF_ABS::TFrmFF_ABS(QWidget* parent) : TPatronDlg2(parent), m_table(QStringLiteral("FrmFF_ABS_Tb"))
{
    setObjectName(QStringLiteral("FrmFF_ABS"));
    setWindowTitle(kCaption);
    resize(360, 420);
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

    Pbr = new QProgressBar(Client);
    Pbr->setObjectName(QStringLiteral("Pbr"));
    Pbr->setTextVisible(false);
    Pbr->setFixedHeight(8);
    Pbr->hide();
    column->addWidget(Pbr);

    Dbg = new DataSetGrid(m_table.Tb, {QStringLiteral("Nombre")}, Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    column->addWidget(Dbg, 1);

    LbFiltro = new QLabel(Client);
    LbFiltro->setObjectName(QStringLiteral("LbFiltro"));
    LbFiltro->setWordWrap(true);
    LbFiltro->setTextFormat(Qt::PlainText);
    LbFiltro->hide();
    column->addWidget(LbFiltro);

    GenDbgAjustaColumnaAlAncho(Dbg, -2);
    GenDbgDrawColumnCell(Dbg);
    connect(Dbg, &DataSetGrid::dataOrRowChanged, this, &TFrmFF_ABS::fitColumn);
    connect(Dbg, &QAbstractItemView::doubleClicked, this, [this] { BtnOK->Click(); });
    connect(TxtFiltro, &QLineEdit::textChanged, this, &TFrmFF_ABS::TxtFiltroChange);
    m_table.progress = [this](int position, int maximum) { showProgress(position, maximum); };
    FormCreate();
}

TFrmFF_ABS::~TFrmFF_ABS()
{
    // The grid goes before the table it shows.
    delete Dbg;
}

void TFrmFF_ABS::fitColumn()
{
    GenDbgAjustaColumnaAlAncho(Dbg, 0);
}

void TFrmFF_ABS::showProgress(int position, int maximum)
{
    Pbr->setMaximum(std::max(1, maximum));
    Pbr->setValue(position);
}

void TFrmFF_ABS::fill(const std::function<void()>& filler)
{
    Dbg->setUpdatesEnabled(false);
    Pbr->show();
    try {
        filler();
    } catch (...) {
        Pbr->hide();
        Dbg->setUpdatesEnabled(true);
        throw;
    }
    Pbr->hide();
    Dbg->setUpdatesEnabled(true);
    // A fill leaves the filter off: the box says so too, so that a caller
    // setting the text it held before still filters the new rows.
    {
        const QSignalBlocker quiet(TxtFiltro);
        TxtFiltro->clear();
    }
    LbFiltro->clear();
    Label1->setText(m_table.CountText(Tra(QStringLiteral("de"))));
    fitColumn();
}

void TFrmFF_ABS::LlenarTabla(db::Cursor& table)
{
    fill([this, &table] { m_table.LlenarTabla(table); });
}

void TFrmFF_ABS::LlenarTabla(dataset::DataSet& table)
{
    fill([this, &table] { m_table.LlenarTabla(table); });
}

void TFrmFF_ABS::LlenarTablaDesdeString(const QString& items)
{
    fill([this, &items] { m_table.LlenarTablaDesdeString(items); });
}

void TFrmFF_ABS::TxtFiltroChange()
{
    m_table.TxtFiltroChange(TxtFiltro->text());
    Label1->setText(m_table.CountText(Tra(QStringLiteral("de"))));
    LbFiltro->setVisible(IsDebugOption());
    LbFiltro->setText(m_table.filter().describe());
}

bool TFrmFF_ABS::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods != Qt::NoModifier)
        return TPatronDlg2::ControlKeyDown(receiver, key);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BtnOK->Click();
        return true;
    case Qt::Key_PageUp:
        Tb().moveBy(-PageRows);
        return true;
    case Qt::Key_PageDown:
        Tb().moveBy(PageRows);
        return true;
    case Qt::Key_Up:
        Tb().moveBy(-1);
        return true;
    case Qt::Key_Down:
        Tb().moveBy(1);
        return true;
    default:
        return TPatronDlg2::ControlKeyDown(receiver, key);
    }
}

void TFrmFF_ABS::TraducirSiCambioIdioma()
{
    LblFiltro->setText(Tra(QStringLiteral("Filtro")) + u':');
    // The painted buttons show their hints as captions: sized to them.
    TraducirGuardarYCancelar();
}

void TFrmFF_ABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    QTimer::singleShot(1, this, [this] {
        TxtFiltro->setFocus();
        TxtFiltro->deselect();
        TxtFiltro->setCursorPosition(int(TxtFiltro->text().size()));
    });
}

void TFrmFF_ABS::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    fitColumn();
}

TFrmFF_ABS* FrmFF_ABS()
{
    return DialogOfTheRun<TFrmFF_ABS>();
}
