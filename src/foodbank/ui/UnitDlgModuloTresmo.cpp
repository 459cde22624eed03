/*
 * Edits a bank of drugs, foods and interactions, joined by a relation table, with one grid for
 * each table and the fields of the current rows in editors below. A new row in the drug or
 * relation grid lets the bank follow it, and mostrarFilas then copies the current rows into the
 * editors. Edited text goes back through guardarCampo when an editor is left, and once more before
 * saving or closing. m_mostrando keeps grid signals caused by the window's own work from starting
 * another round, and EstaCargado holds back the drug and relation handlers until alMostrar has
 * run. Changes stay in the bank, marked by HayCambios, until Guardar writes the file.
 */
#include "foodbank/ui/UnitDlgModuloTresmo.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "platform/ini/IniFile.h"
#include "uikit/ui/DataSetGrid.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// INI section that holds LastId, the drug to return to at the next show.
const QString kSeccion = QStringLiteral("DlgModuloTresmo");

// Record numbers count from 1, so 0 or less means there is no current row; the answer is then 0
// and no field is read.
int idDe(dataset::DataSet& ds, const char* campo = "Id")
{
    return ds.recNo() > 0 ? ds.fieldByName(QString::fromLatin1(campo)).asInteger() : 0;
}

// The same guard as idDe: with no current row the text is empty, which blanks the editor that
// shows it.
QString textoDe(dataset::DataSet& ds, const char* campo)
{
    return ds.recNo() > 0 ? ds.fieldByName(QString::fromLatin1(campo)).asString() : QString();
}

} // namespace

// Builds the widgets but leaves filling them to alMostrar, which runs when the window is shown.
// The ini may be null: the last drug is then neither read nor remembered.
TDlgModuloTresmo::TDlgModuloTresmo(InteractionBank& bank, const QString& path, ini::IniFile* ini, QWidget* parent)
    : TPatronDlg2(parent), banco(bank), PathFileFicheroTresmo(path), m_ini(ini)
{
    setObjectName(QStringLiteral("DlgModuloTresmo"));
    setWindowTitle(QStringLiteral("Modulo Tresmo"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    construir();
    resize(1250, 720);
    FormCreate();
}

TDlgModuloTresmo::~TDlgModuloTresmo()
{
    // The children outlive this body: a field losing the focus as it goes
    // must not run a handler of this half-destroyed window (which would
    // write into the bank).
    for (QObject* child : findChildren<QObject*>()) {
        // Two ways lead back into this object and both are cut: eventFilter, which stores a memo
        // on FocusOut, and the connections, such as editingFinished, which store a line edit.
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

// Lays out four columns (drugs, relations, foods, interactions) by four rows (title, filter, grid,
// editors). The connections come last, when the widgets their handlers use exist.
void TDlgModuloTresmo::construir()
{
    auto* g = new QGridLayout(Client);
    g->setContentsMargins(6, 6, 6, 0);
    auto titulo = [this](const QString& t) {
        auto* l = new QLabel(QStringLiteral("<b>") + t + QStringLiteral("</b>"), Client);
        return l;
    };
    auto filtro = [this](const QString& nombre) {
        auto* e = new QLineEdit(Client);
        e->setObjectName(nombre);
        e->setPlaceholderText(QStringLiteral("Filtro"));
        e->setClearButtonEnabled(true);
        return e;
    };
    auto grid = [this](dataset::DataSet& ds, const QStringList& campos, const QString& nombre) {
        auto* d = new DataSetGrid(ds, campos, Client);
        d->setObjectName(nombre);
        d->verticalHeader()->hide();
        d->horizontalHeader()->setStretchLastSection(true);
        // Lets eventFilter see the events of the grid itself; it hands on key presses only for
        // DbgF and DbgR.
        d->installEventFilter(this);
        return d;
    };
    auto memo = [this](const QString& nombre, int alto = 70) {
        auto* m = new QPlainTextEdit(Client);
        m->setObjectName(nombre);
        m->setMaximumHeight(alto);
        return m;
    };
    TxtFiltroF = filtro(QStringLiteral("TxtFiltroF"));
    TxtFiltroA = filtro(QStringLiteral("TxtFiltroA"));
    TxtFiltroI = filtro(QStringLiteral("TxtFiltroI"));
    DbgF = grid(banco.CdsF, {QStringLiteral("Id"), QStringLiteral("Nombre")}, QStringLiteral("DbgF"));
    DbgR = grid(banco.CdsR, {QStringLiteral("IdF"), QStringLiteral("IdA"), QStringLiteral("IdI")}, QStringLiteral("DbgR"));
    DbgA = grid(banco.CdsA, {QStringLiteral("Id"), QStringLiteral("Alimento")}, QStringLiteral("DbgA"));
    DbgI = grid(banco.CdsI, {QStringLiteral("Id"), QStringLiteral("Interaccion"), QStringLiteral("Recomendacion")},
                QStringLiteral("DbgI"));

    // A click on a column title orders the drug, food or interaction list by it.
    for (DataSetGrid* d : {DbgF, DbgA, DbgI}) {
        d->horizontalHeader()->setSectionsClickable(true);
        // The grid is captured by value, because the loop variable is gone when a click arrives. A
        // column with no field behind it gives a negative index and leaves the order as it was.
        connect(d->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, d](int column) {
            dataset::DataSet& ds = d->dataSet();
            const int field = d->dataSetModel()->fieldOfColumn(column);
            if (field >= 0)
                ds.setIndexFieldNames(ds.field(field).fieldName());
            mostrarFilas();
        });
    }
    // Three id columns as wide as their ids.
    DbgR->horizontalHeader()->setStretchLastSection(false);
    DbgR->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Food names and interaction texts run longer than their columns: their
    // rows wrap the words and grow as tall as their texts need.
    for (DataSetGrid* d : {DbgA, DbgI}) {
        d->setWordWrap(true);
        d->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    }
    // The viewport is what changes size when the room for columns changes, so its resize events
    // are the ones eventFilter uses to share out the two text columns.
    DbgI->viewport()->installEventFilter(this);
    g->addWidget(titulo(QStringLiteral("Fármacos")), 0, 0);
    g->addWidget(titulo(QStringLiteral("Relaciones")), 0, 1);
    g->addWidget(titulo(QStringLiteral("Alimentos")), 0, 2);
    g->addWidget(titulo(QStringLiteral("Interacciones")), 0, 3);
    g->addWidget(TxtFiltroF, 1, 0);
    g->addWidget(TxtFiltroA, 1, 2);
    g->addWidget(TxtFiltroI, 1, 3);
    g->addWidget(DbgF, 2, 0);
    // Relations have no filter box, so their grid starts in the filter row and spans two rows.
    g->addWidget(DbgR, 1, 1, 2, 1);
    g->addWidget(DbgA, 2, 2);
    g->addWidget(DbgI, 2, 3);
    g->setRowStretch(2, 1);
    // Spare width is shared 3:2:3:5. With 1300 pixels to share that is about 300, 200, 300 and
    // 500, unless a minimum width asks for more.
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(2, 3);
    g->setColumnStretch(3, 5);

    // Under the drugs: the name, the medicines and the drug's navigator.
    auto* colF = new QVBoxLayout;
    TxtNombre = new QLineEdit(Client);
    TxtNombre->setObjectName(QStringLiteral("TxtNombre"));
    colF->addWidget(TxtNombre);
    colF->addWidget(new QLabel(QStringLiteral("Medicamentos"), Client));
    MemoMedicamentos = memo(QStringLiteral("MemoMedicamentos"), 120);
    colF->addWidget(MemoMedicamentos);
    BtnBorrarFarmaco = new PaintedImageButton(PaintedButtonKind::Generic, Client);
    BtnBorrarFarmaco->setObjectName(QStringLiteral("BtnBorrarFarmaco"));
    BtnBorrarFarmaco->SetHint(QStringLiteral("Borrar Fármaco"));
    BtnBorrarFarmaco->setMinimumSize(120, 24);
    colF->addWidget(BtnBorrarFarmaco);
    g->addLayout(colF, 3, 0);
    auto* colR = new QVBoxLayout;
    BtnBorrarRelacion = new PaintedImageButton(PaintedButtonKind::Generic, Client);
    BtnBorrarRelacion->setObjectName(QStringLiteral("BtnBorrarRelacion"));
    BtnBorrarRelacion->SetHint(QStringLiteral("Borrar Relación"));
    BtnBorrarRelacion->setMinimumSize(120, 24);
    colR->addWidget(BtnBorrarRelacion);
    colR->addStretch();
    g->addLayout(colR, 3, 1);
    auto* colA = new QVBoxLayout;
    TxtAlimento = new QLineEdit(Client);
    TxtAlimento->setObjectName(QStringLiteral("TxtAlimento"));
    colA->addWidget(TxtAlimento);
    colA->addWidget(new QLabel(QStringLiteral("Lista"), Client));
    MemoLista = memo(QStringLiteral("MemoLista"), 45);
    colA->addWidget(MemoLista);
    colA->addWidget(new QLabel(QStringLiteral("Implicitas"), Client));
    MemoImplicitas = memo(QStringLiteral("MemoImplicitas"), 45);
    // The implicit text comes from the exclusions dialog and is not typed here. Like
    // MemoExclusiones, this memo gets no "Tabla" property, so leaving it stores nothing.
    MemoImplicitas->setReadOnly(true);
    colA->addWidget(MemoImplicitas);
    colA->addWidget(new QLabel(QStringLiteral("Condiciones y Exclusiones"), Client));
    MemoExclusiones = memo(QStringLiteral("MemoExclusiones"), 45);
    MemoExclusiones->setReadOnly(true);
    // A scroll area gets its mouse events through its viewport, so the double click that opens
    // EditarExclusiones has to be caught there.
    MemoExclusiones->viewport()->installEventFilter(this);
    colA->addWidget(MemoExclusiones);
    g->addLayout(colA, 3, 2);
    auto* colI = new QVBoxLayout;
    colI->addWidget(new QLabel(QStringLiteral("Interaccion"), Client));
    MemoInteraccion = memo(QStringLiteral("MemoInteraccion"), 90);
    colI->addWidget(MemoInteraccion);
    colI->addWidget(new QLabel(QStringLiteral("Recomendación"), Client));
    MemoRecomendacion = memo(QStringLiteral("MemoRecomendacion"), 90);
    colI->addWidget(MemoRecomendacion);
    g->addLayout(colI, 3, 3);

    // The search and link panel, over the relation list.
    PnlBuscar = new QWidget(Client);
    PnlBuscar->setObjectName(QStringLiteral("PnlBuscar"));
    PnlBuscar->setAutoFillBackground(true);
    auto* pb = new QVBoxLayout(PnlBuscar);
    TxtBuscar = new QLineEdit(PnlBuscar);
    TxtBuscar->setObjectName(QStringLiteral("TxtBuscar"));
    LbxBuscar = new QListWidget(PnlBuscar);
    LbxBuscar->setObjectName(QStringLiteral("LbxBuscar"));
    pb->addWidget(TxtBuscar);
    pb->addWidget(LbxBuscar);
    // The panel belongs to no layout and can therefore lie over the grids; AbrirBusqueda places it
    // each time it opens.
    PnlBuscar->hide();
    // The focus stays in the text box while the user moves through the list: its arrow, page,
    // Enter and Escape keys are taken by ControlKeyDown.
    TxtBuscar->installEventFilter(this);

    BtnQuitarFiltros = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnQuitarFiltros->setObjectName(QStringLiteral("BtnQuitarFiltros"));
    BtnQuitarFiltros->SetHint(QStringLiteral("Quitar Filtros"));
    BtnQuitarFiltros->setMinimumSize(120, 30);
    BtnVerifica = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    BtnVerifica->setObjectName(QStringLiteral("BtnVerifica"));
    BtnVerifica->SetHint(QStringLiteral("Verifica..."));
    BtnVerifica->setMinimumSize(100, 30);
    LbBanco = new QLabel(ImaBottom);
    LbBanco->setObjectName(QStringLiteral("LbBanco"));
    BottomLayout()->insertWidget(0, BtnQuitarFiltros);
    BottomLayout()->insertWidget(1, BtnVerifica);
    BottomLayout()->insertWidget(2, LbBanco, 1);

    // Signals that arrive while m_mostrando is up come from the window's own row moves; acting on
    // them would start the same work again from inside itself.
    connect(DbgF, &DataSetGrid::dataOrRowChanged, this, [this] {
        if (!m_mostrando)
            FarmacoCambiado();
    });
    connect(DbgR, &DataSetGrid::dataOrRowChanged, this, [this] {
        if (m_mostrando || !EstaCargado)
            return;
        // SeguirRelacion may move rows in the other tables. The flag silences their grids
        // meanwhile, and a single mostrarFilas afterwards shows the result.
        m_mostrando = true;
        banco.SeguirRelacion();
        m_mostrando = false;
        mostrarFilas();
    });
    connect(DbgA, &DataSetGrid::dataOrRowChanged, this, [this] {
        if (!m_mostrando)
            mostrarFilas();
    });
    connect(DbgI, &DataSetGrid::dataOrRowChanged, this, [this] {
        if (!m_mostrando)
            mostrarFilas();
    });
    connect(DbgF, &QTableView::clicked, this, [this] {
        // Only a click is remembered; reaching a drug with the keyboard leaves LastId as it was.
        if (m_ini)
            m_ini->WriteInteger(kSeccion, QStringLiteral("LastId"), idDe(banco.CdsF));
        FarmacoCambiado();
    });
    connect(DbgA, &QTableView::clicked, this, [this] {
        // Shift+click: the first relation that names the food, and from it the drug.
        if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier))
            return;
        // Taken before the filters are removed, since the current food row may change with them.
        const int a = idDe(banco.CdsA);
        banco.QuitarFiltros();
        for (int r = 0; r < banco.CdsR.recordCount(); ++r)
            if (banco.CdsR.rowAt(r).at(banco.CdsR.fieldByName(u"IdA").index()).toInt() == a) {
                // rowAt counts from 0 and setRecNo from 1: a match at r = 4 is record 5. The row
                // from filaDe below is shifted in the same way, and a negative one means the drug
                // was not found.
                banco.CdsR.setRecNo(r + 1);
                const int f = banco.CdsR.fieldByName(u"IdF").asInteger();
                const int fila = banco.filaDe(banco.CdsF, f);
                if (fila >= 0)
                    banco.CdsF.setRecNo(fila + 1);
                banco.SeguirRelacion();
                break;
            }
        mostrarFilas();
    });
    connect(TxtFiltroF, &QLineEdit::textChanged, this, [this](const QString& t) {
        banco.SetFiltroFarmacos(t);
        mostrarFilas();
    });
    connect(TxtFiltroA, &QLineEdit::textChanged, this, [this](const QString& t) {
        banco.SetFiltroAlimentos(t);
        mostrarFilas();
    });
    connect(TxtFiltroI, &QLineEdit::textChanged, this, [this](const QString& t) {
        banco.SetFiltroInteracciones(t);
        mostrarFilas();
    });
    connect(TxtNombre, &QLineEdit::editingFinished, this,
            [this] { guardarCampo(banco.CdsF, QStringLiteral("Nombre"), TxtNombre->text()); });
    connect(TxtAlimento, &QLineEdit::editingFinished, this,
            [this] { guardarCampo(banco.CdsA, QStringLiteral("Alimento"), TxtAlimento->text()); });
    // QPlainTextEdit has no editingFinished signal, so each memo carries its table and field as
    // properties and eventFilter stores it on FocusOut. The table is kept as a raw pointer into
    // the bank, which must therefore outlive the memo's use.
    auto alSalir = [this](QPlainTextEdit* m, dataset::DataSet& ds, const QString& campo) {
        m->installEventFilter(this);
        m->setProperty("Campo", campo);
        m->setProperty("Tabla", QVariant::fromValue<void*>(&ds));
    };
    alSalir(MemoMedicamentos, banco.CdsF, QStringLiteral("Medicamentos"));
    alSalir(MemoLista, banco.CdsA, QStringLiteral("Lista"));
    alSalir(MemoInteraccion, banco.CdsI, QStringLiteral("Interaccion"));
    alSalir(MemoRecomendacion, banco.CdsI, QStringLiteral("Recomendacion"));
    connect(TxtBuscar, &QLineEdit::textChanged, this, [this] { llenarBusqueda(); });
    connect(LbxBuscar, &QListWidget::itemDoubleClicked, this, [this] { ElegirEnBusqueda(); });
    connect(BtnQuitarFiltros, &PaintedImageButton::clicked, this, [this] { QuitarFiltrosClick(); });
    connect(BtnVerifica, &PaintedImageButton::clicked, this, [this] { VerificaClick(); });
    connect(BtnBorrarRelacion, &PaintedImageButton::clicked, this, [this] {
        if (banco.CdsR.recNo() <= 0)
            return;
        // The relation leaves the table only; the file keeps it until Guardar runs.
        banco.CdsR.remove();
        banco.HayCambios = true;
        FarmacoCambiado();
    });
    connect(BtnBorrarFarmaco, &PaintedImageButton::clicked, this, [this] {
        if (banco.CdsF.recNo() <= 0)
            return;
        banco.CdsF.remove();
        banco.HayCambios = true;
        FarmacoCambiado();
    });
}

// Stores an editor's text in the current row of ds. The same text can arrive twice, on leaving the
// editor and again from confirmarEdiciones; the second time it equals the stored value and nothing
// happens.
void TDlgModuloTresmo::guardarCampo(dataset::DataSet& ds, const QString& campo, const QString& texto)
{
    // The bank keeps Windows line breaks; the editors show plain ones.
    QString valor = texto;
    // Existing pairs are reduced first so that they are not doubled: "a\r\nb" becomes "a\nb" and
    // then "a\r\nb" again. With the second replacement alone it would end as "a\r\r\nb".
    valor.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    // The comparison comes after the conversion, so text that was only looked at matches the bank
    // and does not raise HayCambios. With no current row there is nowhere to write.
    if (ds.recNo() <= 0 || ds.fieldByName(campo).asString() == valor)
        return;
    ds.edit();
    ds.fieldByName(campo).setAsString(valor);
    ds.post();
    banco.HayCambios = true;
}

// Brings the editors and column widths in line with the current rows. It moves no row itself, so
// callers position the tables first and call it last.
void TDlgModuloTresmo::mostrarFilas()
{
    // The flag is a plain bool, not a counter: it is down when this function returns, even if the
    // caller had raised it. Code that needs it up must raise it again after this call.
    m_mostrando = true;
    // Setting a text moves the cursor, so an editor that already shows the right one is left
    // alone.
    auto poner = [](QLineEdit* e, const QString& t) {
        if (e->text() != t)
            e->setText(t);
    };
    auto ponerMemo = [](QPlainTextEdit* m, QString t) {
        // The reverse of guardarCampo. The memo gives its text back with plain line breaks, so
        // without this step a text of several lines would look different every time and be set
        // again.
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (m->toPlainText() != t)
            m->setPlainText(t);
    };
    poner(TxtNombre, textoDe(banco.CdsF, "Nombre"));
    ponerMemo(MemoMedicamentos, textoDe(banco.CdsF, "Medicamentos"));
    poner(TxtAlimento, textoDe(banco.CdsA, "Alimento"));
    ponerMemo(MemoLista, textoDe(banco.CdsA, "Lista"));
    ponerMemo(MemoImplicitas, textoDe(banco.CdsA, "Implicitas"));
    ponerMemo(MemoExclusiones, textoDe(banco.CdsA, "Exclusiones"));
    ponerMemo(MemoInteraccion, textoDe(banco.CdsI, "Interaccion"));
    ponerMemo(MemoRecomendacion, textoDe(banco.CdsI, "Recomendacion"));
    // The id columns as narrow as their numbers, so that the names beside
    // them get the room.
    for (DataSetGrid* d : {DbgF, DbgA, DbgI}) {
        d->resizeColumnToContents(0);
        GenDbgAjustaColumnaAlAncho(d, -1);
    }
    // The relation list at least as wide as its id columns want.
    DbgR->setMinimumWidth(DbgR->horizontalHeader()->length() + 2 * DbgR->frameWidth()
                          + DbgR->verticalScrollBar()->sizeHint().width());
    // The interaction and its recommendation share the room beside the id.
    ajustarColumnasDeInteracciones();
    m_mostrando = false;
}

// Column 1 gets half of what the id column leaves, and the last column stretches over the rest. A
// viewport of 800 with an id column of 50 leaves 750, so column 1 takes 375. If nothing is left,
// the widths stay as they are.
void TDlgModuloTresmo::ajustarColumnasDeInteracciones()
{
    const int resto = DbgI->viewport()->width() - DbgI->columnWidth(0);
    if (resto > 0)
        DbgI->setColumnWidth(1, resto / 2);
}

// Lets the bank follow the current drug with the grids silenced, then shows the rows once. Calls
// made before alMostrar has raised EstaCargado do nothing.
void TDlgModuloTresmo::FarmacoCambiado()
{
    if (!EstaCargado)
        return;
    m_mostrando = true;
    banco.VerFarmaco();
    m_mostrando = false;
    mostrarFilas();
}

// Every show passes through alMostrar, not just the first, so a window shown again starts with
// empty filters and looks up its drug anew.
void TDlgModuloTresmo::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    alMostrar();
}

// Puts the window in its starting state: no filters, drugs ordered by name, the remembered drug
// current. Guardar also calls it after a successful save.
void TDlgModuloTresmo::alMostrar()
{
    EstaCargado = true;
    {
        // Clearing the boxes would otherwise run each filter handler and redraw the rows every
        // time. Since the signals are blocked, the bank's own filters have to be emptied
        // explicitly below.
        const QSignalBlocker b1(TxtFiltroF), b2(TxtFiltroA), b3(TxtFiltroI);
        TxtFiltroF->clear();
        TxtFiltroA->clear();
        TxtFiltroI->clear();
    }
    banco.SetFiltroAlimentos({});
    banco.SetFiltroInteracciones({});
    banco.SetFiltroFarmacos({});
    // The order is set before the search, because it decides which record number each drug has.
    banco.CdsF.setIndexFieldNames(QStringLiteral("Nombre"));
    // Without an INI file or a stored value the id sought is 1. If no drug has the id, the loop
    // ends without moving the current row.
    const int last = m_ini ? m_ini->ReadInteger(kSeccion, QStringLiteral("LastId"), 1) : 1;
    for (int r = 0; r < banco.CdsF.recordCount(); ++r)
        if (banco.CdsF.rowAt(r).at(banco.CdsF.fieldByName(u"Id").index()).toInt() == last) {
            banco.CdsF.setRecNo(r + 1);
            break;
        }
    FarmacoCambiado();
    // The two standard buttons change roles here: the OK position closes through the close query
    // and the Cancel position saves. They are resized once their new texts are set.
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")));
    BtnCancelar->SetHint(Tra(QStringLiteral("Guardar")));
    BtnVrAutoSize(BtnOK);
    BtnVrAutoSize(BtnCancelar);
    LbBanco->setText(QFileInfo(PathFileFicheroTresmo).fileName());
}

// Does for all the editable fields what leaving them would do; unchanged ones are skipped by
// guardarCampo. The two read-only memos are absent because EditarExclusiones writes their fields
// itself.
void TDlgModuloTresmo::confirmarEdiciones()
{
    // An editor still holding the focus has not handed its text over yet.
    guardarCampo(banco.CdsF, QStringLiteral("Nombre"), TxtNombre->text());
    guardarCampo(banco.CdsA, QStringLiteral("Alimento"), TxtAlimento->text());
    for (QPlainTextEdit* m : {MemoMedicamentos, MemoLista, MemoInteraccion, MemoRecomendacion}) {
        auto* ds = static_cast<dataset::DataSet*>(m->property("Tabla").value<void*>());
        guardarCampo(*ds, m->property("Campo").toString(), m->toPlainText());
    }
}

// Returns true only when the bank has written the file without an exception. On false HayCambios
// keeps its value, and PuedeCerrar passes the false on so that the window stays open.
bool TDlgModuloTresmo::Guardar()
{
    confirmarEdiciones();
    try {
        // Escape pressed during the relation check stops the save; a press
        // from before the save does not count.
        (void)KeyIsDown(Qt::Key_Escape);
        // The bank calls the function while it works; a true answer asks it to stop, and the stop
        // comes back here as AbortError.
        banco.Guardar(PathFileFicheroTresmo, [](const QString&) { return KeyIsDown(Qt::Key_Escape); });
    } catch (const AbortError&) {
        // The user stopped the save, so no message is needed; the changes are still pending.
        return false;
    } catch (const Q11Error& e) {
        // The cursor stays on the drug whose relations do not match.
        mostrarFilas();
        CallBeep();
        CallMessageDlgChoice(QStringLiteral("Modulo Tresmo"), QString::fromUtf8(e.what()), QStringLiteral("Ok"), 1, false);
        return false;
    }
    banco.HayCambios = false;
    // Back to the starting state: the filters are emptied and the drug with the stored LastId is
    // sought, which need not be the one just edited.
    alMostrar();
    return true;
}

// Asks whether the window may close, and saves or discards the changes on the way. The editors
// hand over their texts first, so that a change still being typed counts in HayCambios.
bool TDlgModuloTresmo::PuedeCerrar()
{
    confirmarEdiciones();
    auto editando = [](dataset::DataSet& ds) {
        return ds.state() == dataset::DataSetState::Edit || ds.state() == dataset::DataSetState::Insert;
    };
    // A table still in Edit or Insert state holds a change not yet posted, which HayCambios may
    // not show, so it also leads to the question.
    if (!banco.HayCambios && !editando(banco.CdsF) && !editando(banco.CdsA) && !editando(banco.CdsI)
        && !editando(banco.CdsR))
        return true;
    // Answers count from 1 in the order of the buttons: 1 saves and closes only if the save
    // succeeds, 2 discards, and anything else keeps the window open.
    const int r = CallMessageDlgChoice(
        QStringLiteral("¿Guardar Cambios?"),
        QStringLiteral("Desea guardar los cambios en el fichero \"") + QFileInfo(PathFileFicheroTresmo).fileName().toUpper()
            + QStringLiteral("\"."),
        QStringLiteral("Sí|No|Cancelar"), 3, false);
    if (r == 1)
        return Guardar();
    if (r == 2) {
        // Closing without saving: the tables go back to the file.
        banco.Cargar(PathFileFicheroTresmo);
        banco.HayCambios = false;
        return true;
    }
    return false;
}

void TDlgModuloTresmo::BtnOKClick()
{
    if (PuedeCerrar())
        accept();
}

void TDlgModuloTresmo::BtnCancelarClick()
{
    // The Cancel position holds "Guardar".
    Guardar();
}

void TDlgModuloTresmo::reject()
{
    // The base class runs only after a yes from PuedeCerrar, so this way out asks the same
    // question as the close button.
    if (PuedeCerrar())
        TPatronDlg2::reject();
}

void TDlgModuloTresmo::closeEvent(QCloseEvent* event)
{
    // Visibility is tested first, so closing an already hidden window neither asks nor stores
    // anything.
    if (!isVisible() || PuedeCerrar())
        event->accept();
    else
        event->ignore();
}

void TDlgModuloTresmo::QuitarFiltrosClick()
{
    banco.QuitarFiltros();
    mostrarFilas();
}

void TDlgModuloTresmo::VerificaClick()
{
    const bool hay = banco.Verifica();
    // The rows are refreshed before the message, so that it appears over whatever food the bank
    // has left current.
    mostrarFilas();
    if (hay) {
        DbgA->setFocus();
        CallMessageDlgChoice(QStringLiteral("Verifica..."), QStringLiteral("No tiene exclusiones!!"), QStringLiteral("Ok"),
                             1, false);
    }
}

// Opens the panel to link a food (true) or an interaction (false) to the current relation.
// ElegirEnBusqueda finishes the job with the two values kept here.
void TDlgModuloTresmo::AbrirBusqueda(bool alimentos)
{
    m_buscaAlimentos = alimentos;
    // The relation is fixed at this moment, so the link goes to this record even if another
    // becomes current while the panel is open.
    m_recnoAlPulsarEnter = banco.CdsR.recNo();
    {
        // Clearing a box that is already empty sends no signal, so the list is filled by the
        // direct call below; the blocker avoids filling it twice when there was text.
        const QSignalBlocker b(TxtBuscar);
        TxtBuscar->clear();
    }
    llenarBusqueda();
    // Panel and grid share the same parent, so the grid's coordinates can be used as they are. The
    // panel is 260 wider: over a grid of 200 it measures 460 and covers part of the foods.
    PnlBuscar->setGeometry(DbgR->geometry().adjusted(0, 0, 260, 0));
    PnlBuscar->show();
    PnlBuscar->raise();
    TxtBuscar->setFocus();
}

// Rebuilds the list for the typed text. The first match becomes current so that Enter takes it at
// once; with no match there is no current item, which ElegirEnBusqueda reads as a wish to add one.
void TDlgModuloTresmo::llenarBusqueda()
{
    LbxBuscar->clear();
    for (const InteractionBank::Encontrado& e : banco.Buscar(m_buscaAlimentos, TxtBuscar->text())) {
        auto* item = new QListWidgetItem(QString::number(e.Id) + QStringLiteral("  ") + e.Texto, LbxBuscar);
        // The id travels with the item, so choosing it does not depend on the text shown.
        item->setData(Qt::UserRole, e.Id);
    }
    if (LbxBuscar->count() > 0)
        LbxBuscar->setCurrentRow(0);
}

// Links the chosen item to the relation remembered by AbrirBusqueda, or offers to create one from
// the typed text when the list has no current item.
void TDlgModuloTresmo::ElegirEnBusqueda()
{
    int id = 0;
    if (QListWidgetItem* item = LbxBuscar->currentItem()) {
        id = item->data(Qt::UserRole).toInt();
    } else {
        id = banco.SiguienteId(m_buscaAlimentos);
        const QString texto = TxtBuscar->text();
        const int r = CallMessageDlgChoice(QStringLiteral("Añadir Elemento"),
                                           QStringLiteral("Desea añadir un elemento nuevo con id ") + QString::number(id)
                                               + QStringLiteral(" y nombre \"") + texto.toUpper() + u'"',
                                           QStringLiteral("Sí|No"), 2, false);
        // Any answer but the first adds and links nothing, and the panel stays open with its text.
        if (r != 1)
            return;
        banco.AnadirElemento(m_buscaAlimentos, id, texto);
    }
    // Enlazar works on the tables behind the grids, so their signals are ignored until it is done
    // and the rows are shown once.
    m_mostrando = true;
    banco.Enlazar(m_recnoAlPulsarEnter, m_buscaAlimentos, id);
    m_mostrando = false;
    PnlBuscar->hide();
    mostrarFilas();
    DbgR->setFocus();
}

// Edits the exclusions of the current food in a dialog that needs the food bank of the diet
// module. It does nothing but give a message when that module is absent or closed, or when no food
// is current.
void TDlgModuloTresmo::EditarExclusiones()
{
    TVM_Q11* vm = moduloDeDieta ? moduloDeDieta() : nullptr;
    if (!vm || !vm->estaAbierta() || banco.CdsA.recNo() <= 0) {
        CallMessageDlgChoice(QStringLiteral("Modulo Tresmo"),
                             QStringLiteral("No hay un banco de alimentos cargado en la ventana de dietas."),
                             QStringLiteral("Ok"), 1, false);
        return;
    }
    // exec runs its own event loop, so the current food is compared with this number before
    // anything is written.
    const int fila = banco.CdsA.recNo();
    // The label names the food bank in use from here on, until alMostrar puts the name of the
    // Tresmo file back.
    LbBanco->setText(QFileInfo(vm->BancoActual).fileName());
    // One dialog is kept between calls. QPointer turns null if it is destroyed, and the next call
    // then makes a new one.
    static QPointer<TDlgExclusiones3ABS> dlg;
    if (!dlg)
        dlg = new TDlgExclusiones3ABS;
    dlg->Vm_q11_aUsarEnDlgExclusiones = vm;
    dlg->Explicitas = banco.CdsA.fieldByName(u"Exclusiones").asString();
    // The dialog is reused, so additions left from an earlier food must go before it opens.
    dlg->StrExclusionesAdicionales.clear();
    dlg->ColocaSegunRaton();
    // Writes only after an accepted dialog, on the same record number, and if either text differs;
    // accepting without a change does not mark the bank as changed.
    if (dlg->exec() == QDialog::Accepted && banco.CdsA.recNo() == fila
        && (dlg->Explicitas != banco.CdsA.fieldByName(u"Exclusiones").asString()
            || dlg->Implicitas != banco.CdsA.fieldByName(u"Implicitas").asString())) {
        banco.CdsA.edit();
        banco.CdsA.fieldByName(u"Exclusiones").setAsString(dlg->Explicitas);
        banco.CdsA.fieldByName(u"Implicitas").setAsString(dlg->Implicitas);
        banco.CdsA.post();
        banco.HayCambios = true;
    }
    if (fila <= banco.CdsA.recordCount())
        banco.CdsA.setRecNo(fila);
    mostrarFilas();
}

// Returns true when the key has been used and must go no further. eventFilter calls it for DbgF,
// DbgR and TxtBuscar.
bool TDlgModuloTresmo::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (receiver == TxtBuscar && PnlBuscar->isVisible()) {
        const int n = LbxBuscar->count();
        const int actual = LbxBuscar->currentRow();
        // Moves stop at the ends of the list: with 10 items, page down from row 7 asks for 13 and
        // gets 9, and page up from row 2 asks for -4 and gets 0. An empty list is left alone, as
        // it has no valid range.
        auto mover = [&](int d) {
            if (n > 0)
                LbxBuscar->setCurrentRow(std::clamp(actual + d, 0, n - 1));
        };
        switch (key->key()) {
        case Qt::Key_PageUp: mover(-6); return true;
        case Qt::Key_PageDown: mover(6); return true;
        case Qt::Key_Up: mover(-1); return true;
        case Qt::Key_Down: mover(1); return true;
        case Qt::Key_Escape: PnlBuscar->hide(); return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: ElegirEnBusqueda(); return true;
        default: break;
        }
    }
    // Escape closes through the close query (the Cancel position saves here).
    if (key->key() == Qt::Key_Escape && !(PnlBuscar->isVisible() && receiver == TxtBuscar)) {
        if (PnlBuscar->isVisible())
            PnlBuscar->hide();
        else
            BtnOKClick();
        return true;
    }
    // As in an editable grid: Insert, or Down on the last row, appends a drug.
    if (receiver == DbgF
        && (key->key() == Qt::Key_Insert
            || (key->key() == Qt::Key_Down && banco.CdsF.recNo() == banco.CdsF.recordCount()))) {
        // One above the highest id in use: after 57 comes 58.
        const int id = InteractionBank::MaxId(banco.CdsF) + 1;
        banco.CdsF.append();
        banco.CdsF.fieldByName(u"Id").setAsInteger(id);
        banco.CdsF.post();
        banco.HayCambios = true;
        // The drugs may be ordered by name, so the new record need not be the last one; it is
        // found again by its id.
        const int fila = banco.filaDe(banco.CdsF, id);
        if (fila >= 0)
            banco.CdsF.setRecNo(fila + 1);
        FarmacoCambiado();
        // The new drug has only an id so far; the focus goes where its name is typed.
        TxtNombre->setFocus();
        return true;
    }
    if (receiver == DbgR
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
        // Column 1 is the food id and column 2 the interaction id. On the drug column the key is
        // used up without opening anything.
        const int col = DbgR->currentIndex().column();
        if (col == 1 || col == 2) {
            AbrirBusqueda(col == 1);
            return true;
        }
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

// Handles what no signal reports: viewport events, memos losing the focus, and keys of the watched
// widgets. Resize and FocusOut are passed on afterwards, since the widgets still need them.
bool TDlgModuloTresmo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DbgI->viewport() && event->type() == QEvent::Resize)
        ajustarColumnasDeInteracciones();
    if (watched == MemoExclusiones->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        EditarExclusiones();
        // Used up here, so the memo does not also select the word under the mouse.
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // Only the memos prepared by alSalir carry "Tabla"; others lose the focus without storing
        // anything.
        if (auto* m = qobject_cast<QPlainTextEdit*>(watched); m && m->property("Tabla").isValid()) {
            auto* ds = static_cast<dataset::DataSet*>(m->property("Tabla").value<void*>());
            guardarCampo(*ds, m->property("Campo").toString(), m->toPlainText());
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == DbgR || watched == DbgF || watched == TxtBuscar)) {
        if (ControlKeyDown(watched, static_cast<QKeyEvent*>(event)))
            return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}
