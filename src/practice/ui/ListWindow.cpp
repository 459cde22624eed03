/*
 * Shows a dataset in a grid whose columns, order and filter the user can change, store as named
 * layouts and print as a listing. A layout text enters through ApplyLayoutText, which fills
 * FiltroActual, m_sort and the grid's columns and then calls Reload; BuildLayoutText gathers the
 * same state back into a text. AplicarFiltro turns that filter and order into the dataset's own
 * index and row filter, then refreshes the status line and the counter. The dataset's current
 * record (1-based) and the grid's current row (0-based) are kept in step by two connections made
 * in the constructor. The row actions read the dataset's record, not the grid's selection, so that
 * link must hold.
 */
#include "practice/ui/ListWindow.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/DialogSupport.h"
#include "foodbank/ui/UnitDlgSelectCds.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "practice/CashEntry.h"
#include "practice/ui/ReportPreview.h"
#include "shell/RecordFacade.h"
#include "shell/ModuleHooks.h"
#include "shell/RedrawLock.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitFrmMDI.h"
#include "shell/ui/WhatsAppOpener.h"
#include "uikit/GridExportRoles.h"
#include "uikit/StyleFiles.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "shell/ui/FrmComunShowDatabases.h"
#endif

#include <QCloseEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using dataset::FieldType;

// ---- the grid's model

CdsGridModel::CdsGridModel(dataset::DataSet& cds, QObject* parent) : QAbstractTableModel(parent), m_cds(cds)
{
    // Just the RowsChanged event resets the model; other events pass without effect. The callback
    // captures this, so the returned handle is kept for the destructor to end the subscription.
    m_listener = m_cds.subscribe([this](dataset::DataSetEvent e) {
        if (e == dataset::DataSetEvent::RowsChanged)
            reset();
    });
}

// The dataset is held by reference and called here, so it must still exist when the model is
// destroyed.
CdsGridModel::~CdsGridModel()
{
    m_cds.unsubscribe(m_listener);
}

// Resolves each name to its position in the dataset's field definitions, ignoring case, and keeps
// the positions in m_index parallel to m_fields. With definitions Id, Name, Total, the list
// {total, foo} gives {2, -1}; -1 marks an unknown field, whose cells stay empty. The positions are
// not looked up again later, so a change of the definitions needs a new call.
void CdsGridModel::setColumns(const QStringList& fields)
{
    beginResetModel();
    m_fields = fields;
    m_index.clear();
    for (const QString& f : fields) {
        int index = -1;
        for (int i = 0; i < m_cds.fieldDefs().size(); ++i)
            if (m_cds.fieldDefs().at(i).name.compare(f, Qt::CaseInsensitive) == 0)
                index = i;
        m_index << index;
    }
    endResetModel();
}

// Does not sort anything: it stores the order so that headerData can draw the sort fields in bold,
// and asks the view to redraw the headers. Without columns the last section would be -1, hence the
// guard.
void CdsGridModel::setSort(const QString& sortList)
{
    m_sort = sortList;
    if (!m_fields.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_fields.size()) - 1);
}

// The columns and their resolved positions stay as they are. A full reset makes the view drop its
// selection; the window selects the current record again when it receives modelReset.
void CdsGridModel::reset()
{
    beginResetModel();
    endResetModel();
}

int CdsGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_cds.active() ? 0 : m_cds.recordCount();
}

int CdsGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

// Takes a 0-based row, while the dataset's record numbers start at 1. Rows and columns out of
// range, a closed dataset and an unknown field all give an empty text; without a format callback
// the value's plain text is used.
QString CdsGridModel::cellText(int row, int column) const
{
    if (!m_cds.active() || row < 0 || row >= m_cds.recordCount() || column < 0 || column >= m_fields.size())
        return {};
    const int f = m_index.at(column);
    if (f < 0)
        return {};
    const QVariant& v = m_cds.rowAt(row).at(f);
    return format ? format(m_fields.at(column), v) : v.toString();
}

QVariant CdsGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    // Hands out the stored value instead of the displayed text, so whoever asks with this role
    // gets a number as a number. The default of -1 covers a column outside m_index.
    if (role == gridexport::ValueRole) {
        const int f = m_index.value(index.column(), -1);
        if (f < 0 || !m_cds.active() || index.row() >= m_cds.recordCount())
            return {};
        return m_cds.rowAt(index.row()).at(f);
    }
    if (role == Qt::TextAlignmentRole) {
        const int f = m_index.value(index.column(), -1);
        if (f >= 0) {
            // Numbers go to the right, but a Date field is kept on the left even if its value
            // class counts as numeric. FieldAlignment repeats this rule for the printed listing,
            // so both must change together.
            const dataset::ValueClass c = dataset::valueClassOf(m_cds.fieldDefs().at(f).type);
            if (c == dataset::ValueClass::Number || c == dataset::ValueClass::Integer)
                if (m_cds.fieldDefs().at(f).type != FieldType::Date)
                    return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QVariant CdsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_fields.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return title ? title(m_fields.at(section)) : m_fields.at(section);
    if (role == gridexport::FieldNameRole)
        return m_fields.at(section);
    if (role == gridexport::FieldTypeRole) {
        const int f = m_index.value(section, -1);
        return f < 0 ? QVariant() : QVariant(int(m_cds.fieldDefs().at(f).type));
    }
    // The bold face marks the fields of the current order. SetColumns measures titles in bold for
    // this reason, so that a title still fits once its column is sorted.
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(listwin::IsSortField(m_sort, m_fields.at(section)));
        return f;
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

// ---- the window

namespace {

// Space between the list's buttons, as between the bottom bar's own.
constexpr int kListBarSpacing = 5;

// A button of the list's bars: its icon and, beside it, its caption (its
// width leaves the icon's room).
PaintedImageButton* barButton(QWidget* parent, const QString& name, const QString& icon)
{
    auto* b = new PaintedImageButton(PaintedButtonKind::IconBar, parent);
    b->setObjectName(name);
    b->IconName = icon;
    b->setFixedHeight(33);
    return b;
}

// Changes the painted state and does not disable the widget itself, so handlers of buttons that
// can be greyed out must ask IsEnabled before acting. A button being held down keeps its pressed
// look when it is to be enabled, and an unchanged state costs no repaint.
void SetEnabledLook(PaintedImageButton* b, bool enabled)
{
    const auto state = enabled ? BtnTag::AtRest : BtnTag::Disabled;
    if (b->BtnState == BtnTag::Pressed && enabled)
        return;
    if (b->BtnState != state) {
        b->BtnState = state;
        b->RepaintButton();
    }
}

bool IsEnabled(const PaintedImageButton* b)
{
    return b->BtnState != BtnTag::Disabled;
}

} // namespace

// Builds the widgets and their connections but loads no rows: the layout and the data come from
// start(), after the first show. The extension set first is the one the StyleFiles calls use to
// find this list's layouts.
TDlgListaConfigurable::TDlgListaConfigurable(ShellContext& context, const QString& extension, QWidget* parent)
    : TPatronDlgConEstilos(parent), m_context(context)
{
    Estilo_ExtensionActual = extension;
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(1000, 640);

    m_column = new QVBoxLayout(Client);
    m_column->setContentsMargins(6, 6, 6, 6);
    m_tools = new QHBoxLayout;
    m_column->addLayout(m_tools);

    Model = new CdsGridModel(Cds, this);
    // The model gets titles and cell texts from the window, through the same FieldTitle and
    // FormatValue that the printed listing uses, so screen and paper agree.
    Model->title = [this](const QString& f) { return FieldTitle(f); };
    Model->format = [this](const QString& f, const QVariant& v) { return FormatValue(f, v); };
    Dbg = new QTableView(Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    Dbg->setModel(Model);
#ifdef Q11_DEVELOPER_TOOLS
    RegisterBrowsable(this, QStringLiteral("Cds ") + extension, Cds);
#endif
    Dbg->setSelectionBehavior(QAbstractItemView::SelectRows);
    Dbg->setSelectionMode(QAbstractItemView::SingleSelection);
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dbg->verticalHeader()->hide();
    Dbg->verticalHeader()->setDefaultSectionSize(20);
    Dbg->setShowGrid(true);
    Dbg->setContextMenuPolicy(Qt::CustomContextMenu);
    Dbg->horizontalHeader()->setSectionsClickable(true);
    m_column->addWidget(Dbg, 1);
    Lbl = new QLabel(Client);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    LbCount = new QLabel(Client);
    LbCount->setObjectName(QStringLiteral("LbCount"));
    auto* status = new QHBoxLayout;
    status->addWidget(Lbl, 1);
    status->addWidget(LbCount);
    m_column->addLayout(status);

    BtnColumnas = barButton(ImaBottom, QStringLiteral("BtnColumnas"), QStringLiteral("Tabla_de_datos"));
    BtnFiltrar = barButton(ImaBottom, QStringLiteral("BtnFiltrar"), QStringLiteral("Filtro"));
    BtnListado = barButton(ImaBottom, QStringLiteral("BtnListado"), QStringLiteral("Impresora"));
    BtnVrCargar = barButton(ImaBottom, QStringLiteral("BtnVrCargar"), QStringLiteral("_Cargar"));
    BtnVrGuardar = barButton(ImaBottom, QStringLiteral("BtnVrGuardar"), QStringLiteral("_Guardar"));
    BtnVrBorrar = barButton(ImaBottom, QStringLiteral("BtnVrBorrar"), QStringLiteral("_Eliminar"));
    BtnVrExportar = barButton(ImaBottom, QStringLiteral("BtnVrExportar"), QStringLiteral("Exportar"));
    BtnVrWhatsApp = barButton(ImaBottom, QStringLiteral("BtnVrWhatsApp"), QStringLiteral("WhatsApp"));
    // The list's buttons sit in the bottom bar on one row, or on two where
    // one row would make the window wider than its screen (`FitBottomBar`).
    m_listBar = new QWidget(ImaBottom);
    m_listBar->setObjectName(QStringLiteral("PnlBotonesLista"));
    auto* rows = new QVBoxLayout(m_listBar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kListBarSpacing);
    m_barRows[0] = new QHBoxLayout;
    m_barRows[1] = new QHBoxLayout;
    for (QHBoxLayout* row : m_barRows) {
        row->setSpacing(kListBarSpacing);
        rows->addLayout(row);
    }
    for (PaintedImageButton* b : ListBarButtons())
        m_barRows[0]->addWidget(b);
    // Until the bar is split, this stretch is the second row's one item. FitBottomBar relies on
    // that: a count above 1 tells it that buttons have already moved there.
    m_barRows[1]->addStretch(1);
    BottomLayout()->insertWidget(0, m_listBar);
    BtnCancelar->hide();

    connect(BtnColumnas, &PaintedImageButton::clicked, this, [this] { ColumnChooser(); });
    connect(BtnFiltrar, &PaintedImageButton::clicked, this, [this] { ShowFilterMenu(); });
    connect(BtnListado, &PaintedImageButton::clicked, this, [this] {
        if (IsEnabled(BtnListado))
            ShowListing();
    });
    connect(BtnVrCargar, &PaintedImageButton::clicked, this, [this] { CargarEstilo(); });
    connect(BtnVrGuardar, &PaintedImageButton::clicked, this, [this] { GuardarEstilo(); });
    connect(BtnVrBorrar, &PaintedImageButton::clicked, this, [this] { BorrarEstilo(); });
    connect(BtnVrExportar, &PaintedImageButton::clicked, this, [this] { Exportar(); });
    connect(BtnVrWhatsApp, &PaintedImageButton::clicked, this, [this] { WhatsApp(); });
    // The click position is not passed on; ShowFilterMenu takes the column from the grid's current
    // cell.
    connect(Dbg, &QTableView::customContextMenuRequested, this, [this] { ShowFilterMenu(); });
    connect(Dbg, &QTableView::doubleClicked, this, [this] { OpenPatientOfRow(); });
    // A click with Ctrl held is passed to SortBy as such. A section without a column yields an
    // empty name, which SortBy ignores.
    connect(Dbg->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        SortBy(Model->columns().value(section), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    // Grid row 4 is record 5. The comparison skips a move to the record that is already current,
    // as when the modelReset handler below selects the row of that very record. The selection
    // model belongs to the model set above, so a later setModel on the grid would lose this
    // connection.
    connect(Dbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && Cds.active() && current.row() + 1 != Cds.recNo())
                    Cds.setRecNo(current.row() + 1);
                updateRowButtons();
                UpdateCounter();
            });
    // The view has dropped its selection by now, since setModel connected it to this signal
    // earlier, so the row can be selected again from the dataset's record number. With record 0
    // nothing is selected, but the buttons and the counter are still refreshed.
    connect(Model, &QAbstractItemModel::modelReset, this, [this] {
        if (Cds.active() && Cds.recNo() > 0)
            Dbg->selectRow(Cds.recNo() - 1);
        updateRowButtons();
        UpdateCounter();
    });
}

// The model is a child of the window, so without these deletes Qt's base destructor would remove
// it after this class's own members are gone, while its destructor still has to unsubscribe from
// Cds. The view goes first because it uses the model.
TDlgListaConfigurable::~TDlgListaConfigurable()
{
    // The grid and its model go before the table they listen to.
    delete Dbg;
    delete Model;
}

// Client owns the new button, but it is not placed in any layout here; the caller has to do that.
PaintedImageButton* TDlgListaConfigurable::ToolButton(const QString& name, const QString& icon, const QString& hint)
{
    PaintedImageButton* b = barButton(Client, name, icon);
    TraHintsAndAutoSize(b, hint);
    return b;
}

// The first two captions are translated before the dots are added, so that the dots are not part
// of the text looked up.
void TDlgListaConfigurable::TraducirSiCambioIdioma()
{
    TraHintsAndAutoSize(BtnColumnas, Tra(QStringLiteral("Columnas")) + QStringLiteral("..."));
    TraHintsAndAutoSize(BtnFiltrar, Tra(QStringLiteral("Filtro")) + QStringLiteral("..."));
    TraHintsAndAutoSize(BtnListado, QStringLiteral("Listado"));
    TraHintsAndAutoSize(BtnVrCargar, QStringLiteral("Cargar Plantilla"));
    TraHintsAndAutoSize(BtnVrGuardar, QStringLiteral("Guardar Plantilla"));
    TraHintsAndAutoSize(BtnVrBorrar, QStringLiteral("Eliminar Plantilla"));
    TraHintsAndAutoSize(BtnVrExportar, QStringLiteral("Exportación"));
    TraHintsAndAutoSize(BtnVrWhatsApp, QStringLiteral("Enviar un WhatsApp al Paciente"));
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Cerrar"));
}

void TDlgListaConfigurable::Execute(QWidget* anchor)
{
    if (anchor)
        ColocaSegunControl(anchor, TAlign::alRight);
    exec();
}

// The order matters twice: it is the order of the buttons from left to right, and FitBottomBar
// moves the second half of it, the last four of eight, to the lower row.
QList<PaintedImageButton*> TDlgListaConfigurable::ListBarButtons() const
{
    return {BtnColumnas, BtnFiltrar, BtnListado, BtnVrCargar, BtnVrGuardar, BtnVrBorrar, BtnVrExportar, BtnVrWhatsApp};
}

// Splits the bar at most once: afterwards the second row holds four buttons and the stretch, so
// the count of 5 ends later calls at once. The layout is activated before measuring, since the
// minimum width would otherwise not yet reflect the translated captions.
void TDlgListaConfigurable::FitBottomBar()
{
    const QScreen* where = screen();
    if (!where || m_barRows[1]->count() > 1)
        return;
    layout()->activate();
    if (minimumSizeHint().width() <= where->availableGeometry().width())
        return;
    // The second half of the buttons goes to a row of its own under the first.
    const QList<PaintedImageButton*> buttons = ListBarButtons();
    // Inserting at count - 1 keeps the stretch last: the first button goes to position 0, the next
    // to 1, and so on. Qt takes a widget out of its former layout when it is added to another one,
    // so no removal from the first row is needed.
    for (qsizetype i = buttons.size() / 2; i < buttons.size(); ++i)
        m_barRows[1]->insertWidget(m_barRows[1]->count() - 1, buttons[i]);
    m_barRows[0]->addStretch(1);
    // The bar grows by one row and the gap above it: 38 pixels for buttons 33 pixels high.
    ImaBottom->setFixedHeight(ImaBottom->height() + buttons.first()->height() + kListBarSpacing);
    layout()->activate();
    const QRect room = where->availableGeometry();
    if (width() > room.width())
        resize(room.width(), height());
}

// Runs at each show, but the first load is scheduled once. The short delay lets the window appear
// before the rows are read; as the timer is bound to this window, it does not fire after the
// window is destroyed.
void TDlgListaConfigurable::showEvent(QShowEvent* event)
{
    TPatronDlgConEstilos::showEvent(event);
    FitBottomBar();
    setWindowTitle(WindowTitle());
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(10, this, [this] { start(); });
    }
}

// The empty name stands for the working layout, the one SaveWorkingLayout writes. An empty text is
// a valid start too: ApplyLayoutText then falls back to the visible fields and the default order.
void TDlgListaConfigurable::start()
{
    ApplyLayoutText(StyleFiles(StyleFileOperationsOfTheRun(), Estilo_ExtensionActual).CargarEnString(QString()));
    ActualizarBotonesDeEstilos();
}

void TDlgListaConfigurable::done(int result)
{
    // However the window closes (its button, Escape, the title bar), a
    // named layout loaded in it leaves its arrangement as the working layout.
    if (Estilo_HayCambios)
        SaveWorkingLayout();
    // CargarEstilo sets this flag. Clearing it keeps a further call of done from saving the layout
    // again.
    Estilo_HayCambios = false;
    TPatronDlgConEstilos::done(result);
}

void TDlgListaConfigurable::SaveWorkingLayout()
{
    try {
        StyleFiles(StyleFileOperationsOfTheRun(), Estilo_ExtensionActual).Guardar(QString(), BuildLayoutText());
    } catch (const Q11Error& e) {
        // The working layout is a convenience: the window closes anyway.
        qWarning("%s", qUtf8Printable(e.message()));
    }
}

bool TDlgListaConfigurable::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_F5) {
        Reload();
        return true;
    }
    return TPatronDlgConEstilos::ControlKeyDown(receiver, key);
}

void TDlgListaConfigurable::NotAvailable(const QString& what)
{
    CallMessageDlgChoice(what, Tra(QStringLiteral("Esta función no está disponible.")), QString(), 1, false);
}

// ---- layout

QStringList TDlgListaConfigurable::visibleFields() const
{
    // Gives the fields a user may choose from, in the dataset's order, whether or not the grid
    // shows them now. Hidden names are compared with case, unlike the lookup in setColumns.
    QStringList out;
    const QStringList hidden = HiddenFields();
    for (const dataset::FieldDef& d : Cds.fieldDefs())
        if (!hidden.contains(d.name))
            out << d.name;
    return out;
}

// The width is in characters; SetColumns multiplies it by the width of an "o". A text field
// follows its size within 4 to 20, so size 2 gives 4 and size 60 gives 20; a date gets 11, and
// other types and unknown fields get 10.
int TDlgListaConfigurable::DefaultWidth(const QString& field) const
{
    for (const dataset::FieldDef& d : Cds.fieldDefs())
        if (d.name == field)
            return d.type == FieldType::String ? qBound(4, d.size, 20) : d.type == FieldType::Date ? 11 : 10;
    return 10;
}

// Reads the widths from the grid itself, so columns the user has dragged are stored as they stand.
QList<listwin::LayoutColumn> TDlgListaConfigurable::Columns() const
{
    QList<listwin::LayoutColumn> out;
    for (int i = 0; i < Model->columns().size(); ++i)
        out << listwin::LayoutColumn{Model->columns().at(i), !Dbg->isColumnHidden(i), Dbg->columnWidth(i)};
    return out;
}

// The model must get its fields first, because widths are set on existing sections. A width of 0
// means none was stored. With an "o" of 7 pixels, a text field of size 30 needs 20 * 7 = 140
// pixels; a title of 60 pixels needs 60 + 14 = 74, so the column gets 140.
void TDlgListaConfigurable::SetColumns(const QList<listwin::LayoutColumn>& columns)
{
    QStringList fields;
    for (const listwin::LayoutColumn& c : columns)
        fields << c.field;
    Model->setColumns(fields);
    const int o = QFontMetrics(Dbg->font()).horizontalAdvance(u'o');
    QFont bold = Dbg->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics titles(bold);
    for (int i = 0; i < columns.size(); ++i) {
        // A column without a width of its own is wide enough for its values and its title.
        const QString& f = columns.at(i).field;
        const int fallback = qMax(o * DefaultWidth(f), titles.horizontalAdvance(FieldTitle(f)) + 14);
        Dbg->setColumnWidth(i, columns.at(i).width > 0 ? columns.at(i).width : fallback);
    }
    Model->setSort(m_sort);
}

// Besides returning the text it leaves it in Estilo_Estilo. GuardarEstilo depends on this: it
// ignores the result and opens the save menu right after the call. WriteLayoutExtras comes before
// the text is built so that its additions are included.
QString TDlgListaConfigurable::BuildLayoutText()
{
    listwin::Layout l;
    l.filtro = FiltroActual;
    l.sort = m_sort;
    l.columns = Columns();
    WriteLayoutExtras(l);
    Estilo_Estilo = listwin::BuildLayout(l, LayoutHasCashBookIndexes());
    return Estilo_Estilo;
}

// Filter, order, extras and columns are all in place before Reload, which has to stay last. A text
// without an order gets DefaultSort, and one without columns gets every visible field at its
// default width.
void TDlgListaConfigurable::ApplyLayoutText(const QString& text)
{
    const listwin::Layout l = listwin::ParseLayout(text, visibleFields());
    FiltroActual = l.filtro;
    m_sort = l.sort.isEmpty() ? DefaultSort() : l.sort;
    ReadLayoutExtras(l);
    QList<listwin::LayoutColumn> columns = l.columns;
    if (columns.isEmpty())
        for (const QString& f : visibleFields())
            columns << listwin::LayoutColumn{f, true, 0};
    SetColumns(columns);
    Reload();
}

// Splitting an empty list still yields one empty piece, so counting the pieces would not do; at
// least one name with text is needed to enable loading and deleting.
void TDlgListaConfigurable::ActualizarBotonesDeEstilos()
{
    const QString list = StyleFiles(StyleFileOperationsOfTheRun(), Estilo_ExtensionActual).ObtenerLista();
    bool named = false;
    for (const QString& name : list.split(u'|'))
        named = named || !name.isEmpty();
    SetEnabledLook(BtnVrCargar, named);
    SetEnabledLook(BtnVrBorrar, named);
}

void TDlgListaConfigurable::CargarEstilo()
{
    if (!IsEnabled(BtnVrCargar))
        return;
    // After a load the chosen layout is in Estilo_Estilo. The flag makes done save it as the
    // working layout on closing. The buttons are refreshed even when nothing was loaded.
    Estilo_MenuCargar(BtnVrCargar, [this](bool changed) {
        if (changed) {
            ApplyLayoutText(Estilo_Estilo);
            Estilo_HayCambios = true;
        }
        ActualizarBotonesDeEstilos();
    });
}

void TDlgListaConfigurable::GuardarEstilo()
{
    BuildLayoutText();
    Estilo_MenuGuardar(BtnVrGuardar, [this](bool) { ActualizarBotonesDeEstilos(); });
}

void TDlgListaConfigurable::BorrarEstilo()
{
    if (!IsEnabled(BtnVrBorrar))
        return;
    Estilo_MenuBorrar(BtnVrBorrar, [this](bool) { ActualizarBotonesDeEstilos(); });
}

// ---- columns, sorting, filtering

void TDlgListaConfigurable::ColumnChooser()
{
    TDlgSelectCds* dlg = DlgSelectCds();
    // The selector is shared: its size saving is left as other callers set it.
    const bool keepSize = dlg->GuardarTamanoAlSalir;
    dlg->GuardarTamanoAlSalir = false;
    // Restores the shared dialog's setting on every way out, including the early return when the
    // user cancels.
    const auto restore = qScopeGuard([dlg, keepSize] { dlg->GuardarTamanoAlSalir = keepSize; });
    dlg->ResetDlgSelectCds();
    const QStringList fields = visibleFields();
    // Each entry's Id is its position in fields plus 1, which is how the choice is turned back
    // into field names below. Fields the grid has now go to the visible list, the rest to the
    // hidden one.
    for (int i = 0; i < fields.size(); ++i) {
        dataset::DataSet& list = Model->columns().contains(fields.at(i)) ? dlg->CdsI() : dlg->CdsE();
        TwoListSelection::AppendRow(list, i + 1, FieldTitle(fields.at(i)));
    }
    dlg->setWindowTitle(Tra(QStringLiteral("Seleccionar Columnas...")));
    dlg->LblSI->setText(Tra(QStringLiteral("Campos Visibles")));
    dlg->LblNO->setText(Tra(QStringLiteral("Campos Ocultos")));
    dlg->ColocaSegunControl(BtnColumnas, TAlign::alRight);
    if (dlg->exec() != QDialog::Accepted)
        return;
    QStringList chosen;
    dataset::DataSet& in = dlg->CdsI();
    QList<int> indexes;
    for (int r = 0; r < in.recordCount(); ++r)
        indexes << in.rowAt(r).at(in.fieldByName(u"Id").index()).toInt();
    // Sorting the Ids returns the columns to the dataset's order, however they were picked: 5 and
    // 2 become 2 and 5, that is, fields.at(1) and fields.at(4). Ids outside the list are skipped.
    std::sort(indexes.begin(), indexes.end());
    for (int i : indexes)
        if (i >= 1 && i <= fields.size())
            chosen << fields.at(i - 1);
    ColumnsChosen(chosen);
}

// The current widths are noted by field name before SetColumns replaces the columns, so a column
// that stays keeps its width. A newly shown one gets 0 and thereby its default width. The order
// follows visibleFields, not the list passed in.
void TDlgListaConfigurable::ApplyChosenColumns(const QStringList& chosen)
{
    QHash<QString, int> widths;
    for (const listwin::LayoutColumn& c : Columns())
        widths.insert(c.field, c.width);
    QList<listwin::LayoutColumn> columns;
    for (const QString& f : visibleFields())
        if (chosen.contains(f))
            columns << listwin::LayoutColumn{f, true, widths.value(f, 0)};
    SetColumns(columns);
}

// Changes m_sort and leaves the sorting to AplicarFiltro, which sees that it differs from the
// order last applied.
void TDlgListaConfigurable::SortBy(const QString& field, bool ctrl)
{
    if (field.isEmpty())
        return;
    m_sort = listwin::SortClick(m_sort, field, ctrl);
    Model->setSort(m_sort);
    Cds.first();
    AplicarFiltro();
}

// Builds the menu from the current record, whose value goes both into the captions and into the
// terms. The four terms run parallel to the first four items, so item n uses terms[n - 1]. Without
// a record, or with an invalid value, the conditions compare with an empty text.
TDlgListaConfigurable::FilterMenu TDlgListaConfigurable::FilterMenuFor(int column) const
{
    FilterMenu m;
    const QString field = Model->columns().value(column);
    const QString d = FieldTitle(field);
    QString v;
    const int row = Cds.recNo() - 1;
    if (const dataset::Field* f = const_cast<dataset::DataSet&>(Cds).findField(field); f && row >= 0) {
        const QVariant value = Cds.rowAt(row).at(f->index());
        if (value.isValid()) {
            if (f->dataType() == FieldType::Date || f->dataType() == FieldType::DateTime)
                v = FormatDateTime(QStringLiteral("dd/mm/yyyy"), value.toDouble());
            else if (f->valueClass() == dataset::ValueClass::Number)
                v = cash::MoneyRecordText(cash::MoneyFromDouble(value.toDouble()));
            else
                v = value.toString();
        }
    }
    const QString q = u'"' + v + u'"';
    m.title = Tra(QStringLiteral("Filtro Columna")) + QStringLiteral(": ") + d;
    m.items = {d + QStringLiteral(" >= ") + q,
               d + QStringLiteral(" <= ") + q,
               d + QStringLiteral(" = ") + q,
               d + QStringLiteral(" <> ") + q,
               Tra(QStringLiteral("Quitar Filtro para")) + QStringLiteral(" \"") + d + u'"',
               Tra(QStringLiteral("Quitar todos los filtros"))};
    // The comparisons can be chosen at any time; removing this column's filter needs a condition
    // that names the field, and removing everything needs at least one condition.
    m.enabled = {true, true, true, true, listwin::FilterNamesField(FiltroActual, field),
                 !listwin::FilterConditions(FiltroActual).isEmpty()};
    for (listwin::FilterOp op : {listwin::FilterOp::Ge, listwin::FilterOp::Le, listwin::FilterOp::Eq, listwin::FilterOp::Ne})
        m.terms << listwin::FilterTerm{field, op, v, false, u'"'};
    return m;
}

// Choices count from 1, and a number outside 1 to 6 or a disabled item does nothing. Choice 3
// takes terms.at(2), the "=" condition. The menu is built again here, so the current record must
// still be the one it was shown for.
void TDlgListaConfigurable::FilterMenuChoice(int column, int choice)
{
    const QString field = Model->columns().value(column);
    if (field.isEmpty())
        return;
    const FilterMenu m = FilterMenuFor(column);
    if (choice < 1 || choice > 6 || !m.enabled.at(choice - 1))
        return;
    if (choice <= 4) {
        // The condition written from its term: the row's value, whatever it
        // holds, stays the value of this one condition.
        FiltroActual = listwin::AddCondition(FiltroActual, listwin::ConditionText(m.terms.at(choice - 1)));
    } else if (choice == 5) {
        // The notice is given while FiltroActual still holds the conditions about to be removed;
        // the same order is kept below when all filters go.
        FieldFilterRemoved(field);
        FiltroActual = listwin::RemoveFieldConditions(FiltroActual, field);
    } else {
        AllFiltersRemoved();
        FiltroActual.clear();
    }
    AplicarFiltro();
}

void TDlgListaConfigurable::ShowFilterMenu()
{
    const int column = Dbg->currentIndex().isValid() ? Dbg->currentIndex().column() : 0;
    if (Model->columns().isEmpty())
        return;
    const FilterMenu m = FilterMenuFor(column);
    int choice = 0;
    // When this callback is set it replaces the menu dialog and gets the same title, items and
    // enabled flags.
    if (ChooseFromMenu) {
        choice = ChooseFromMenu(m.title, m.items, m.enabled);
    } else {
        // One letter per item: with no filter set, the menu receives T|T|T|T|F|F.
        QStringList enables;
        for (bool e : m.enabled)
            enables << (e ? QStringLiteral("T") : QStringLiteral("F"));
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        menu->ColocaSegunControl(BtnFiltrar, TAlign::alRight);
        choice = menu->Execute(m.title, m.items.join(u'|'), enables.join(u'|'), this);
    }
    FilterMenuChoice(column, choice);
}

QString TDlgListaConfigurable::StatusLabelText() const
{
    listwin::StatusWords w;
    w.ordenadoPor = Tra(QStringLiteral("Ordenado por"));
    w.sinOrden = Tra(QStringLiteral("sin orden"));
    w.filtradoPor = Tra(QStringLiteral("Filtrado por"));
    w.sinFiltro = Tra(QStringLiteral("sin filtro"));
    return listwin::StatusText(m_sort, FiltroActual, [this](const QString& f) { return FieldTitle(f); }, w);
}

void TDlgListaConfigurable::FilterProblems(const QStringList& problems)
{
    for (const QString& p : problems)
        qWarning("List filter condition left out: %s", qUtf8Printable(p));
}

// Brings the dataset in line with FiltroActual and m_sort, and has to be called after either
// changes. A closed dataset is left alone, including the status line.
void TDlgListaConfigurable::AplicarFiltro()
{
    if (!Cds.active())
        return;
    // Record numbers change with order and filter, so the row is remembered by its first field.
    // That field must therefore identify the row for selectRowById to find it again.
    const QVariant current = Cds.recNo() > 0 ? Cds.rowAt(Cds.recNo() - 1).at(0) : QVariant();
    QStringList dropped, problems;
    const QList<listwin::FilterTerm> terms = listwin::ParseFilter(FiltroActual, &dropped);
    const dataset::RowFilter filter = listwin::BuildRowFilter(Cds, terms, &problems);
    if (!dropped.isEmpty() || !problems.isEmpty())
        FilterProblems(dropped + problems);
    {
        dataset::ControlsDisabled quiet(Cds);
        // Sorting 100,000 rows takes a while: only when the order changed or the rows were loaded again.
        if (m_sort != m_appliedSort || Cds.indexName() != m_appliedIndex || m_rowsReloaded) {
            Cds.setIndexFieldNames(m_sort);
            m_appliedSort = m_sort;
            // The name is read after the sort, as the dataset then has it. If the index is later
            // changed elsewhere, the names differ and the next call sorts again.
            m_appliedIndex = Cds.indexName();
            m_rowsReloaded = false;
        }
        Cds.setFilter(filter);
        // An empty filter switches filtering off instead of testing each row.
        Cds.setFiltered(bool(filter));
        AfterFilter();
        selectRowById(current);
    }
    Lbl->setText(StatusLabelText());
    Model->setSort(m_sort);
    UpdateCounter();
}

// Goes through the rows one by one comparing the first field. If the id is invalid or its row has
// been filtered out, the first record stays current.
void TDlgListaConfigurable::selectRowById(const QVariant& id)
{
    Cds.first();
    if (!id.isValid())
        return;
    for (int i = 0; i < Cds.recordCount(); ++i)
        if (Cds.rowAt(i).at(0) == id) {
            Cds.setRecNo(i + 1);
            return;
        }
}

Qt::Alignment TDlgListaConfigurable::FieldAlignment(const QString& field) const
{
    for (const dataset::FieldDef& d : Cds.fieldDefs())
        if (d.name == field) {
            const dataset::ValueClass c = dataset::valueClassOf(d.type);
            if ((c == dataset::ValueClass::Number || c == dataset::ValueClass::Integer) && d.type != FieldType::Date)
                return Qt::AlignRight | Qt::AlignVCenter;
        }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Gives the text for both the grid and the listing. Null values become empty rather than 0; dates
// are stored as numbers and written as day, month and year. A field the dataset does not define
// falls back to its plain text.
QString TDlgListaConfigurable::FormatValue(const QString& field, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    for (const dataset::FieldDef& d : Cds.fieldDefs()) {
        if (d.name != field)
            continue;
        switch (d.type) {
        case FieldType::Currency: return cash::MoneyDisplayText(cash::MoneyFromDouble(value.toDouble()));
        case FieldType::Date: return FormatDateTime(QStringLiteral("dd/mm/yyyy"), value.toDouble());
        case FieldType::Float: return FloatToGeneralText(value.toDouble());
        case FieldType::Integer: return NumToText(0, true, value.toDouble());
        default: return value.toString();
        }
    }
    return value.toString();
}

// ---- rows

QString TDlgListaConfigurable::PatientIdOfRow() const
{
    // An empty result means that the row has no patient, and the callers test for just that. A
    // text that is not a number converts to 0, so "abc", "0" and "-3" all give an empty id, while
    // " 12 " gives "12".
    const dataset::Field* f = const_cast<dataset::DataSet&>(Cds).findField(RefField());
    const int row = Cds.recNo() - 1;
    if (!f || row < 0 || row >= Cds.recordCount())
        return {};
    const QString id = Cds.rowAt(row).at(f->index()).toString().trimmed();
    return id.toLongLong() > 0 ? id : QString();
}

void TDlgListaConfigurable::updateRowButtons()
{
    SetEnabledLook(BtnVrWhatsApp, !PatientIdOfRow().isEmpty());
}

void TDlgListaConfigurable::OpenPatientOfRow()
{
    const QString id = PatientIdOfRow();
    if (id.isEmpty())
        return;
    // Where the main window is of this type, its redraw lock is held until the patient has been
    // loaded; the load itself is the same in both branches.
    if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow())) {
        ClientRedrawLocker lock(main->RedrawLock());
        m_context.facade().CargarPacienteID(id, true);
    } else {
        m_context.facade().CargarPacienteID(id, true);
    }
}

void TDlgListaConfigurable::WhatsApp()
{
    const QString id = PatientIdOfRow();
    if (id.isEmpty() || !IsEnabled(BtnVrWhatsApp))
        return;
    ::OpenWhatsApp(m_context, id, QString(), QString());
}

// The hook receives the grid itself and can read stored values, field names and types through the
// model's export roles. Without a hook the user is told that the function is not available.
void TDlgListaConfigurable::Exportar()
{
    // The rows of the list as the grid shows them, filtered and sorted.
    if (ExchangeHook* exchange = m_context.moduleHooks().exchange)
        return exchange->exportGrid(Dbg);
    NotAvailable(Tra(QStringLiteral("Exportación")));
}

void TDlgListaConfigurable::UpdateCounter()
{
    const int count = Cds.active() ? Cds.recordCount() : 0;
    const int row = Cds.active() ? Cds.recNo() : 0;
    LbCount->setText(NumToText(0, true, row) + u'/' + NumToText(0, true, count));
}

// ---- listing

std::unique_ptr<report::Report> TDlgListaConfigurable::BuildListing()
{
    // The report keeps a pointer to Cds and a callback that uses this window, so it must not
    // outlive the window.
    auto rep = std::make_unique<report::Report>();
    report::ReportPage& page = rep->addPage(QStringLiteral("Page1"));
    QList<int> widths;
    QList<int> shown;
    const QList<listwin::LayoutColumn> columns = Columns();
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).visible) {
            // widths and shown hold printed columns only. With three columns and the middle one
            // hidden, shown is {0, 2}: the second printed column, Txt2, comes from columns.at(2).
            // The positions in m_listing.lefts follow the same numbering.
            widths << columns.at(i).width;
            shown << i;
        }
    m_listing = listwin::LayOutListing(widths);
    page.landscape = m_listing.landscape;
    page.columns = m_listing.columns;
    page.leftMarginMm = page.rightMarginMm = page.topMarginMm = page.bottomMarginMm = 10;
    const qreal pageWidth = page.printableRect().width();

    const QString title = WindowTitle();
    // The 82 units hold the title from 0, the practice line from 22, the filter line from 40 to 60
    // and the column titles from 62 to 78. Moving one of them means checking the others and the
    // height.
    report::Band& header = page.addBand(report::BandKind::PageHeader, QStringLiteral("PageHeader1"), 82);
    auto& memo2 = header.addMemo(QStringLiteral("Memo2"), QRectF(0, 0, pageWidth * 0.6, 22), title);
    memo2.font.setPointSize(13);
    memo2.font.setBold(true);
    memo2.allowExpressions = false;
    // This memo must keep expressions enabled, because the page numbers are filled in from the
    // bracketed fields. The memos with titles, names or filter texts turn them off so that
    // brackets in them are printed as written.
    auto& memo1 = header.addMemo(QStringLiteral("Memo1"), QRectF(pageWidth * 0.6, 0, pageWidth * 0.4, 18),
                                 Tra(QStringLiteral("Página [Page#] de [TotalPages#]")));
    memo1.alignment = Qt::AlignRight | Qt::AlignTop;
    const TSES& ses = m_context.session();
    QStringList practice;
    for (const QString& s : {ses.Centro(), ses.Doctor()})
        if (!s.trimmed().isEmpty())
            practice << s.trimmed();
    auto& memo4 = header.addMemo(QStringLiteral("Memo4"), QRectF(0, 22, pageWidth, 18), practice.join(QStringLiteral(" - ")));
    memo4.allowExpressions = false;
    auto& filtro = header.addMemo(QStringLiteral("TxtFiltro"), QRectF(0, 40, pageWidth, 20), Lbl->text());
    filtro.allowExpressions = false;
    filtro.font.setPointSize(8);

    report::Band& data = page.addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 16);
    data.dataSet = &Cds;
    for (int k = 0; k < shown.size(); ++k) {
        const listwin::LayoutColumn& c = columns.at(shown.at(k));
        const QRectF r(m_listing.lefts.at(k), 0, c.width, 16);
        // The column titles close the page header.
        auto& lbl = header.addMemo(QStringLiteral("Lbl%1").arg(k + 1), r.translated(0, 62), FieldTitle(c.field));
        lbl.frame.bottom = true;
        lbl.font.setBold(true);
        lbl.font.setPointSize(8);
        lbl.alignment = FieldAlignment(c.field);
        lbl.allowExpressions = false;
        lbl.wordWrap = false;
        auto& txt = data.addMemo(QStringLiteral("Txt%1").arg(k + 1), r);
        txt.font.setPointSize(8);
        txt.alignment = FieldAlignment(c.field);
        txt.allowExpressions = false; // the cells are data, never expressions
        txt.wordWrap = false;
    }
    // Each row's cells, formatted as the grid shows them.
    rep->onBeforePrint = [this, shown, columns](report::ReportComponent& c) {
        // The callback is called for other components too, and just the data band has cells to
        // fill. It holds copies of shown and columns because it runs after this method has
        // returned.
        if (c.name() != QLatin1String("MasterData1"))
            return;
        auto& band = static_cast<report::Band&>(c);
        const int row = Cds.recNo() - 1;
        for (int k = 0; k < shown.size(); ++k) {
            // Finds the memo by the name given when the band was built; the result is used
            // unchecked, so both places must number the names alike.
            auto* memo = static_cast<report::MemoObject*>(band.findObject(QStringLiteral("Txt%1").arg(k + 1)));
            const QString field = columns.at(shown.at(k)).field;
            const dataset::Field* f = Cds.findField(field);
            memo->text = f && row >= 0 ? FormatValue(field, Cds.rowAt(row).at(f->index())) : QString();
        }
    };
    AddListingSummary(*rep, pageWidth);
    return rep;
}

// Printing moves through the dataset's records, so the current one is noted before and restored
// after the preview. The preview's callback refers to the local report, which therefore has to
// live until the preview call returns.
void TDlgListaConfigurable::ShowListing()
{
    std::unique_ptr<report::Report> rep = BuildListing();
    const int keep = Cds.recNo();
    practice::ShowReportPreview(m_context, this, [&rep] { return report::prepareReport(*rep); },
                                StyleFiles::NombreDeFichero(WindowTitle()), practice::PreviewEmail::NotAvailable);
    Cds.setRecNo(keep);
}
