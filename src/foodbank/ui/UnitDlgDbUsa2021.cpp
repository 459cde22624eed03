/*
 * Shows tables of the USDA FoodData Central database and of the editor's bank side by side, on
 * four tabs of read-only grids. Each grid has its own Tabla, which counts the rows in recarga and
 * then reads them in pages as the view asks for them. Filter boxes and header clicks change a
 * Tabla's filter or order and call recarga again. The grids stay empty until Abrir has loaded the
 * data and switched their tables on. Importando is set during loads and holds back the handlers
 * that read the data or refresh the counts. Corrige997 is the path here that can change the bank,
 * after which the nutrients are paired again.
 */
#include "foodbank/ui/UnitDlgDbUsa2021.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ui/ProgressPanel.h"
#include "foodbank/BankEditorEngine.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

const QString kSeccion = QStringLiteral("DlgDbUsa2021");
// Rows read by one query. Row 600 is in page 2 (600 / 256), at position 88 (600 % 256).
constexpr int kPagina = 256;

// Up to 10 significant digits with a decimal comma: 1234.5 becomes "1234,5".
QString numero(double v)
{
    return QString::number(v, 'g', 10).replace(u'.', u',');
}

} // namespace

// One table of a database shown a page at a time: a fixed list of columns
// (ordering takes the column from this list, never a text of the grid), the
// current filter as a condition with parameters, and calculated columns
// filled from the row read.
class TDlgDbUsa2021::Tabla : public QAbstractTableModel
{
public:
    struct Columna
    {
        QString sql; // empty for a calculated column
        QString titulo;
    };

    // desde and the columns' sql go into the statements as they are, so they must be fixed texts
    // of the program; typed text belongs in the filter's parameters. The database is not owned and
    // must outlive the table.
    Tabla(db::Database* db, const QString& desde, QList<Columna> columnas, QObject* parent)
        : QAbstractTableModel(parent), m_db(db), m_desde(desde), m_columnas(std::move(columnas))
    {
    }

    // Gives the value of a column without sql. It receives the whole row as read, with nulls in
    // the calculated positions, and the column's index. Without it those cells stay empty.
    std::function<QVariant(const QVariantList& fila, int columna)> calcula;
    // The order before any column is chosen (and after the chosen one): the
    // first column unless set.
    QString ordenInicial;
    // Setting the filter, the order or activa has no visible effect until recarga is called, and
    // pages already read would still belong to the old settings.
    Usda::Filtro filtro;
    // Index into the column list, or -1 for the initial order alone.
    int orden = -1;
    // While false, recarga reports zero rows and runs no query, so the view asks for no page of a
    // database that is not ready.
    bool activa = false;

    const QList<Columna>& columnas() const { return m_columnas; }
    qint64 total() const { return m_total; }

    // Drops the cached pages and counts the rows again under the current filter. The reset also
    // clears the view's current row, which is why most callers select row 0 afterwards when there
    // is one.
    void recarga()
    {
        beginResetModel();
        m_paginas.clear();
        m_total = 0;
        if (activa && m_db && m_db->isOpen()) {
            // The count uses the same condition and parameters as the page query in fila. If they
            // differed, the view would ask for rows that no page holds.
            db::Query q(*m_db, QStringLiteral("SELECT count(*) FROM ") + m_desde + donde(), filtro.parametros);
            if (q.next())
                m_total = q.integer(0);
        }
        endResetModel();
    }

    // The row's values (calculated columns empty).
    QVariantList fila(int r) const
    {
        // Finds the page of the row and reads it only if it is not cached. A position past the end
        // of a short page gives an empty list, whose values are invalid variants.
        const int p = r / kPagina;
        auto it = m_paginas.constFind(p);
        if (it == m_paginas.constEnd()) {
            // Bounds the memory used when scrolling through a large table: at most 65 pages, or
            // 16640 rows, are held. All are dropped together, and the pages on screen are simply
            // read again.
            if (m_paginas.size() > 64)
                m_paginas.clear();
            QStringList sel;
            // A calculated column is selected as NULL so that position c of a row is still column
            // c of the list. The calcula functions and the callers that read value(0) rely on
            // this.
            for (const Columna& c : m_columnas)
                sel << (c.sql.isEmpty() ? QStringLiteral("NULL") : c.sql);
            QString sql = QStringLiteral("SELECT ") + sel.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                          m_desde + donde();
            QString por;
            // The chosen column comes first and the initial order follows it to settle ties.
            // Ordering the ingredients by column 1 gives "ORDER BY NombreUSDA, FDC_ID", and page 2
            // adds "LIMIT 256 OFFSET 512". Rows in an unsettled order could appear on two pages or
            // on none.
            if (orden >= 0 && orden < m_columnas.size() && !m_columnas[orden].sql.isEmpty())
                por = m_columnas[orden].sql + QStringLiteral(", ");
            sql += QStringLiteral(" ORDER BY ") + por + (ordenInicial.isEmpty() ? m_columnas[0].sql : ordenInicial) +
                   QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPagina).arg(qint64(p) * kPagina);
            QList<QVariantList> filas;
            db::Query q(*m_db, sql, filtro.parametros);
            while (q.next()) {
                QVariantList v;
                for (int c = 0; c < m_columnas.size(); ++c)
                    v << q.value(c);
                filas << v;
            }
            it = m_paginas.insert(p, filas);
        }
        return it->value(r % kPagina);
    }

    int rowCount(const QModelIndex& p = {}) const override
    {
        // Qt counts rows with int, so a larger total is cut to the int maximum.
        return p.isValid() ? 0 : int(qMin<qint64>(m_total, std::numeric_limits<int>::max()));
    }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(m_columnas.size()); }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < m_columnas.size())
            return m_columnas[s].titulo;
        return {};
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid() || role != Qt::DisplayRole)
            return {};
        const QVariantList f = fila(i.row());
        // The calculated value is not cached: the function runs each time the view asks for the
        // cell's text.
        if (m_columnas[i.column()].sql.isEmpty())
            return calcula ? calcula(f, i.column()) : QVariant();
        const QVariant v = f.value(i.column());
        // Only floating-point values are given the decimal comma; integers, texts and nulls pass
        // through as read.
        if (v.typeId() == QMetaType::Double)
            return numero(v.toDouble());
        return v;
    }

private:
    // The leading space matters, because the result is appended directly to the table name.
    QString donde() const { return filtro.donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filtro.donde; }

    db::Database* m_db;
    QString m_desde;
    QList<Columna> m_columnas;
    qint64 m_total = 0;
    // Mutable because fila is const, being called from the const data(), yet fills the cache. The
    // key is the page number.
    mutable QHash<int, QList<QVariantList>> m_paginas;
};

// Builds one Tabla per grid, then the four tabs, then the connections. The order matters: the
// grids need their tables, and the selection models used at the end exist only once grid() has set
// the model.
TDlgDbUsa2021::TDlgDbUsa2021(ShellContext& context, BankEditor::Motor& motor, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_context(context), m_motor(motor)
{
    setObjectName(QStringLiteral("DlgDbUsa2021"));
    setWindowTitle(QStringLiteral("USDA FoodData Central 2021"));
    // The tables keep these two addresses for the life of the window, so neither database object
    // may be replaced by another while it exists.
    db::Database* fdc = &m_fdc.database();
    db::Database* banco = &m_motor.vm().database();
    using C = Tabla::Columna;
    auto* ing = new Tabla(fdc, QStringLiteral("Ing"),
                          {C{QStringLiteral("FDC_ID"), QStringLiteral("FDC_ID")},
                           C{QStringLiteral("NombreUSDA"), QStringLiteral("NombreUSDA")},
                           C{QStringLiteral("NombreSp"), QStringLiteral("NombreSp")}, C{{}, QStringLiteral("NumValores")}},
                          this);
    // Counts the values of one ingredient, with a query for each cell shown. f.value(0) is FDC_ID,
    // the first column of the list above.
    ing->calcula = [fdc](const QVariantList& f, int) {
        return fdc->scalar(QStringLiteral("SELECT count(*) FROM Valores WHERE FDC_ID = ?"), {f.value(0)});
    };
    auto* nut = new Tabla(fdc, QStringLiteral("temp.NutVista"),
                          {C{QStringLiteral("IdUsa"), QStringLiteral("IdUsa")},
                           C{QStringLiteral("NombreUsa"), QStringLiteral("NombreUsa")},
                           C{QStringLiteral("NutNBR"), QStringLiteral("NutNBR")},
                           C{QStringLiteral("Unit_USA"), QStringLiteral("Unit_USA")}, C{QStringLiteral("Id"), QStringLiteral("Id")},
                           C{QStringLiteral("Nombre"), QStringLiteral("Nombre")},
                           C{QStringLiteral("Unit_BDA"), QStringLiteral("Unit_BDA")},
                           C{QStringLiteral("NumValores"), QStringLiteral("NumValores")}},
                          this);
    nut->ordenInicial = QStringLiteral("rowid"); // the USDA nutrients, then the bank's unmatched ones
    auto* val = new Tabla(fdc, QStringLiteral("Valores"),
                          {C{QStringLiteral("Id"), QStringLiteral("Id")}, C{QStringLiteral("FDC_ID"), QStringLiteral("FDC_ID")},
                           C{QStringLiteral("Nutrient_Id"), QStringLiteral("Nutrient_Id")},
                           C{QStringLiteral("Valor"), QStringLiteral("Valor")}, C{{}, QStringLiteral("LookNutriente")},
                           C{{}, QStringLiteral("LookIngrediente")}},
                          this);
    // The numbers follow the column list above: column 4 looks up the name of the nutrient at
    // position 2, and column 5 that of the ingredient at position 1. Moving a column means
    // changing them here as well.
    val->calcula = [fdc](const QVariantList& f, int c) {
        return c == 4 ? fdc->scalar(QStringLiteral("SELECT NombreUsa FROM Nut WHERE IdUsa = ?"), {f.value(2)})
                      : fdc->scalar(QStringLiteral("SELECT NombreUSDA FROM Ing WHERE FDC_ID = ?"), {f.value(1)});
    };
    auto* rel = new Tabla(fdc, QStringLiteral("Relaciones"),
                          {C{QStringLiteral("fdc_id"), QStringLiteral("fdc_id")},
                           C{QStringLiteral("NDB_number"), QStringLiteral("NDB_number")}},
                          this);
    auto* leg = new Tabla(fdc, QStringLiteral("Leg"),
                          {C{QStringLiteral("fdc_id"), QStringLiteral("fdc_id")},
                           C{QStringLiteral("NDB_number"), QStringLiteral("NDB_number")}},
                          this);
    // The bank's table and column names carry their quotes in the sql text, while the titles are
    // plain.
    auto* nutBda = new Tabla(banco, QStringLiteral("\"Nut\""),
                             {C{QStringLiteral("\"Id\""), QStringLiteral("Id")}, C{QStringLiteral("\"Nombre\""), QStringLiteral("Nombre")},
                              C{QStringLiteral("\"Campo\""), QStringLiteral("Campo")},
                              C{QStringLiteral("\"Formato\""), QStringLiteral("Formato")},
                              C{QStringLiteral("\"IdUsa\""), QStringLiteral("IdUsa")}},
                             this);
    auto* ingBda = new Tabla(banco, QStringLiteral("\"Ing\""),
                             {C{QStringLiteral("\"Id\""), QStringLiteral("Id")}, C{QStringLiteral("\"Nombre\""), QStringLiteral("Nombre")},
                              C{QStringLiteral("\"Activo\""), QStringLiteral("Activo")},
                              C{QStringLiteral("\"IdUsa\""), QStringLiteral("IdUsa")}},
                             this);

    auto* v = new QVBoxLayout(this);
    Paginas = new QTabWidget(this);
    v->addWidget(Paginas);

    // Nutrientes
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        auto* fila997 = new QHBoxLayout;
        TxtFiltroNut = new QLineEdit(page);
        TxtFiltroNut->setObjectName(QStringLiteral("TxtFiltroNut"));
        TxtFiltroNut->setPlaceholderText(QStringLiteral("Filtro"));
        Lb997 = new QLabel(page);
        Btn997 = new QPushButton(QStringLiteral("Corregir..."), page);
        Btn997->setObjectName(QStringLiteral("Btn997"));
        fila997->addWidget(TxtFiltroNut);
        fila997->addWidget(Lb997, 1);
        fila997->addWidget(Btn997);
        l->addLayout(fila997);
        auto* split = new QSplitter(Qt::Vertical, page);
        // The grids are created inside the splitter, but conTitulo moves each into its own panel.
        // The order on screen is therefore that of the addWidget calls below.
        GridNut = grid(split, nut);
        GridNutBDA = grid(split, nutBda);
        // Filled by MuestraValoresDelIngrediente from the current row of GridIng, which is on the
        // Ingredientes tab.
        MemoValores = new QPlainTextEdit(split);
        MemoValores->setReadOnly(true);
        split->addWidget(conTitulo(QStringLiteral("NUTRIENTES en USDA"), GridNut, nullptr));
        split->addWidget(conTitulo(QStringLiteral("NUTRIENTES en BDA"), GridNutBDA, nullptr));
        split->addWidget(conTitulo(QStringLiteral("Campos Ejemplo"), MemoValores));
        l->addWidget(split, 1);
        Paginas->addTab(page, QStringLiteral("Nutrientes"));
    }
    // Ingredientes
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        TxtFiltroIng = new QLineEdit(page);
        TxtFiltroIng->setObjectName(QStringLiteral("TxtFiltroIng"));
        TxtFiltroIng->setPlaceholderText(QStringLiteral("Filtro"));
        l->addWidget(TxtFiltroIng);
        auto* split = new QSplitter(Qt::Vertical, page);
        GridIng = grid(split, ing);
        GridIngBDA = grid(split, ingBda);
        split->addWidget(conTitulo(QStringLiteral("INGREDIENTES en USDA"), GridIng));
        split->addWidget(conTitulo(QStringLiteral("INGREDIENTES en BDA"), GridIngBDA));
        l->addWidget(split, 1);
        Paginas->addTab(page, QStringLiteral("Ingredientes"));
    }
    // Valores
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        auto* h = new QHBoxLayout;
        TxtFiltroVal = new QLineEdit(page);
        TxtFiltroVal->setObjectName(QStringLiteral("TxtFiltroVal"));
        TxtFiltroVal->setPlaceholderText(QStringLiteral("Filtro"));
        LbAvisoVal = new QLabel(page);
        LbAvisoVal->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
        h->addWidget(TxtFiltroVal);
        h->addWidget(LbAvisoVal, 1);
        l->addLayout(h);
        auto* split = new QSplitter(Qt::Vertical, page);
        GridVal = grid(split, val);
        // Filled by muestraValoresBDA from the current row of GridIngBDA, on the Ingredientes tab.
        MemoBDA = new QPlainTextEdit(split);
        MemoBDA->setReadOnly(true);
        split->addWidget(conTitulo(QStringLiteral("Campos en USDA"), GridVal));
        split->addWidget(conTitulo(QStringLiteral("Campos en BDA"), MemoBDA));
        l->addWidget(split, 1);
        Paginas->addTab(page, QStringLiteral("Valores"));
    }
    // Relacion
    {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        auto* split = new QSplitter(Qt::Horizontal, page);
        GridRel = grid(split, rel);
        GridLeg = grid(split, leg);
        split->addWidget(conTitulo(QStringLiteral("Relaciones de Ingredientes"), GridRel));
        auto* legPanel = conTitulo(QStringLiteral("Sr_Legacy_Food"), GridLeg);
        BtnImportarLeg = new QPushButton(QStringLiteral("Importar..."), legPanel);
        BtnImportarLeg->setObjectName(QStringLiteral("BtnImportarLeg"));
        // Position 1 puts the button between the title and the grid. The cast depends on conTitulo
        // giving its panel a QVBoxLayout.
        static_cast<QVBoxLayout*>(legPanel->layout())->insertWidget(1, BtnImportarLeg);
        split->addWidget(legPanel);
        l->addWidget(split, 1);
        Paginas->addTab(page, QStringLiteral("Relacion"));
    }

    connect(TxtFiltroIng, &QLineEdit::textChanged, this, &TDlgDbUsa2021::FiltraIngredientes);
    connect(TxtFiltroNut, &QLineEdit::textChanged, this, &TDlgDbUsa2021::FiltraNutrientes);
    connect(TxtFiltroVal, &QLineEdit::textChanged, this, &TDlgDbUsa2021::FiltraValores);
    connect(GridNut, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        // Column 7 is NumValores in the column list of the nutrient table; a double click on
        // another column does nothing.
        if (i.column() == 7)
            MuestraValoresDeNutriente(i.row());
    });
    connect(Btn997, &QPushButton::clicked, this, &TDlgDbUsa2021::Corrige997);
    connect(BtnImportarLeg, &QPushButton::clicked, this, &TDlgDbUsa2021::ImportaLeg);
    connect(GridIng->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TDlgDbUsa2021::MuestraValoresDelIngrediente);
    connect(GridIngBDA->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TDlgDbUsa2021::muestraValoresBDA);
    resize(900, 650);
}

TDlgDbUsa2021::~TDlgDbUsa2021() = default;

QString TDlgDbUsa2021::Carpeta(ShellContext& context)
{
    return context.appIni().ReadString(kSeccion, QStringLiteral("Carpeta"),
                                       QDir(context.dataRoot()).filePath(QStringLiteral("USDA/FDC2021")));
}

// Makes a read-only grid over one table. Header clicks go to OrdenaPor, so the database sorts the
// whole table and not just the pages read. The selection model is connected after setModel, which
// creates it.
QTableView* TDlgDbUsa2021::grid(QWidget* parent, Tabla* t)
{
    auto* g = new QTableView(parent);
    g->setModel(t);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    g->horizontalHeader()->setSectionsClickable(true);
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this, g](int c) { OrdenaPor(g, c); });
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { actualizaCuentas(); });
    return g;
}

// Wraps a widget in a panel under a bold title and makes the panel its parent. A table view also
// gets a count label, entered in m_cuentas so that actualizaCuentas keeps it current; a text box
// gets none. The panel has no parent yet, so the caller has to add it to a splitter or layout.
// cuenta, when given, receives the label.
QWidget* TDlgDbUsa2021::conTitulo(const QString& titulo, QWidget* w, QLabel** cuenta)
{
    auto* panel = new QWidget;
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    auto* t = new QLabel(titulo, panel);
    QFont f = t->font();
    f.setBold(true);
    t->setFont(f);
    l->addWidget(t);
    w->setParent(panel);
    l->addWidget(w, 1);
    if (auto* g = qobject_cast<QTableView*>(w)) {
        auto* c = new QLabel(panel);
        l->addWidget(c);
        m_cuentas.insert(g, c);
        if (cuenta)
            *cuenta = c;
    }
    return panel;
}

TDlgDbUsa2021::Tabla* TDlgDbUsa2021::tabla(QTableView* grid) const
{
    // The unchecked cast holds because grid() sets a Tabla directly as the model. A proxy model in
    // between would break it.
    return grid ? static_cast<Tabla*>(grid->model()) : nullptr;
}

bool TDlgDbUsa2021::Abrir()
{
    const QString carpeta = Carpeta(m_context);
    // Until this is cleared, actualizaCuentas and MuestraValoresDelIngrediente return at once, so
    // neither touches the data being loaded.
    Importando = true;
    setEnabled(false);
    bool ok = false;
    QString error;
    try {
        ShowProgress(QStringLiteral("Loading file..."), ProgressShowText);
        ok = m_fdc.Abrir(carpeta, [](qint64 linea, qint64 total) {
            return WaitPanelStep(WaitPanel, QStringLiteral("Registro: ") + NumToText(0, true, double(linea)) +
                                                QStringLiteral(" de ") + NumToText(0, true, double(total)) +
                                                QStringLiteral("\r\n\r\nPulse \"Escape\" para cancelar"));
        });
        // The pairing needs both the loaded USDA data and the bank. An error here also sets ok to
        // false, and the USDA grids then stay empty.
        if (ok)
            m_fdc.EmparejaNutrientes(m_motor.vm().database());
    } catch (const Q11Error& e) {
        // The text is kept and shown later, once the wait panel is hidden and the window is
        // enabled again.
        error = e.message();
        ok = false;
    }
    WaitPanelHide(WaitPanel);
    ShowProgress(QString(), ProgressShowText);
    Importando = false;
    setEnabled(true);
    if (!error.isEmpty())
        QMessageBox::warning(this, windowTitle(), error);
    // Importando has to be false by now: selecting the first ingredient calls
    // MuestraValoresDelIngrediente, which would otherwise return without filling the text.
    for (QTableView* g : {GridIng, GridNut, GridVal, GridRel, GridLeg, GridNutBDA, GridIngBDA}) {
        Tabla* t = tabla(g);
        const bool banco = g == GridNutBDA || g == GridIngBDA;
        // The bank's grids depend only on a loaded bank, so they fill even when the USDA data
        // could not be opened.
        t->activa = banco ? m_motor.bancoCargado() : ok;
        t->recarga();
        if (t->total() > 0)
            g->setCurrentIndex(t->index(0, 0));
        // Each column as wide as its texts (a long description to a limit,
        // the grid scrolls sideways).
        g->resizeColumnsToContents();
        // A column of 500 pixels is cut to 320, while one of 90 keeps its width.
        for (int c = 0; c < t->columnCount(); ++c)
            g->setColumnWidth(c, std::min(g->columnWidth(c), 320));
    }
    muestra997();
    actualizaCuentas();
    return ok;
}

// Runs on each change of the text. Usda::FiltroIngredientes turns it into a condition with
// parameters, and the table is counted again from the start.
void TDlgDbUsa2021::FiltraIngredientes(const QString& texto)
{
    Tabla* t = tabla(GridIng);
    t->filtro = Usda::FiltroIngredientes(texto);
    t->recarga();
    if (t->total() > 0)
        GridIng->setCurrentIndex(t->index(0, 0));
    // Needed when nothing matches: no row becomes current then, so no signal would bring the label
    // to "0 de 0".
    actualizaCuentas();
}

// Follows the same steps as FiltraIngredientes, on the USDA nutrient grid.
void TDlgDbUsa2021::FiltraNutrientes(const QString& texto)
{
    Tabla* t = tabla(GridNut);
    t->filtro = Usda::FiltroNutrientes(texto);
    t->recarga();
    if (t->total() > 0)
        GridNut->setCurrentIndex(t->index(0, 0));
    actualizaCuentas();
}

void TDlgDbUsa2021::FiltraValores(const QString& texto)
{
    const Usda::Filtro f = Usda::FiltroValores(texto);
    // Invalid text changes only the warning. The last valid filter and its rows stay in place
    // until the text can be used again.
    if (!f.valido) {
        LbAvisoVal->setText(QStringLiteral("SOLO ENTEROS!!"));
        return;
    }
    LbAvisoVal->clear();
    Tabla* t = tabla(GridVal);
    t->filtro = f;
    t->recarga();
    if (t->total() > 0)
        GridVal->setCurrentIndex(t->index(0, 0));
    actualizaCuentas();
}

// Orders a grid by the clicked column, ascending, and goes back to the first row. Calculated
// columns are refused because the database has no column to sort by.
void TDlgDbUsa2021::OrdenaPor(QTableView* g, int columna)
{
    Tabla* t = tabla(g);
    if (!t || columna < 0 || columna >= t->columnas().size() || t->columnas()[columna].sql.isEmpty())
        return;
    // The hook runs before the reload, so the rows are read from the bank as the hook leaves it.
    if (g == GridIngBDA && alMostrarIngredientesDelBanco)
        alMostrarIngredientesDelBanco();
    t->orden = columna;
    t->recarga();
    if (t->total() > 0)
        g->setCurrentIndex(t->index(0, 0));
    actualizaCuentas();
}

void TDlgDbUsa2021::MuestraValoresDeNutriente(int fila)
{
    const QVariant id = tabla(GridNut)->fila(fila).value(0);
    // A row without a USDA number has no values to look for.
    if (id.isNull())
        return;
    // Setting the text runs FiltraValores through textChanged. If the box already holds this
    // number no signal comes, but that filter is then already in place. Index 2 is the Valores
    // tab, counting from 0.
    TxtFiltroVal->setText(id.toString());
    Paginas->setCurrentIndex(2);
}

// Corrects nutrient 997 in the bank and tells the editor only when the call reports a change. The
// pairing is repeated afterwards so that it sees the corrected number. After an error the message
// is shown and both nutrient grids and the notice are still brought up to date.
void TDlgDbUsa2021::Corrige997()
{
    try {
        if (Usda::CorrigeNutriente997(m_motor) && alCambiarBanco)
            alCambiarBanco();
        m_fdc.EmparejaNutrientes(m_motor.vm().database());
    } catch (const Q11Error& e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
    tabla(GridNut)->recarga();
    tabla(GridNutBDA)->recarga();
    muestra997();
    actualizaCuentas();
}

// Shows the notice and the button together, and only when a bank is loaded, it has nutrient 997
// and a differing number was found. In all other cases both disappear, as after a successful
// correction.
void TDlgDbUsa2021::muestra997()
{
    const auto d = m_motor.bancoCargado() ? Usda::Nutriente997Discrepante(m_motor.vm().database()) : std::nullopt;
    const bool hay = m_motor.bancoCargado() && m_motor.Existe(BankEditor::Tabla::Nut, 997);
    if (d && hay) {
        Lb997->setText(QStringLiteral("Nutriente 997: IdUsa %1, en FoodData Central 314").arg(*d));
        Lb997->setStyleSheet(QStringLiteral("color: red"));
    } else {
        Lb997->clear();
    }
    Btn997->setVisible(d && hay);
}

void TDlgDbUsa2021::MuestraValoresDelIngrediente()
{
    if (Importando || !GridIng->currentIndex().isValid())
        return;
    const QVariant fdcId = tabla(GridIng)->fila(GridIng->currentIndex().row()).value(0);
    QString texto;
    // The LEFT JOIN keeps values whose nutrient is not in Nut. n.IdUsa is read as a fifth column
    // to recognise them: it is the join key, so it is null only when no nutrient matched.
    db::Query q(m_fdc.database(), QStringLiteral("SELECT v.Nutrient_Id, v.Valor, n.NombreUsa, n.Unit_USA, n.IdUsa "
                                                 "FROM Valores v LEFT JOIN Nut n ON n.IdUsa = v.Nutrient_Id "
                                                 "WHERE v.FDC_ID = ? ORDER BY v.Id"),
                {fdcId});
    while (q.next()) {
        // A matched nutrient is written with name and unit, as in "Nombre=1,5 g, ". An unmatched
        // one shows its number, as in "1234=1,5, ".
        if (!q.isNull(4))
            texto += q.text(2) + u'=' + numero(q.real(1)) + u' ' + q.text(3) + QStringLiteral(", ");
        else
            texto += q.text(0) + u'=' + numero(q.real(1)) + QStringLiteral(", ");
    }
    MemoValores->setPlainText(texto);
}

// Lists the bank ingredient's values in the order of the nutrients' Id. Each nutrient's Campo
// names the ingredient field that holds its value, and nutrients with a null or absent field are
// left out.
void TDlgDbUsa2021::muestraValoresBDA()
{
    if (!GridIngBDA->currentIndex().isValid() || !m_motor.bancoCargado())
        return;
    const int id = tabla(GridIngBDA)->fila(GridIngBDA->currentIndex().row()).value(0).toInt();
    const QVariantMap r = m_motor.Registro(BankEditor::Tabla::Ing, id);
    QHash<QString, QVariant> porCampo;
    // Field names are compared in lower case, so a Campo of "Prot" finds a column called "PROT".
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        porCampo.insert(it.key().toLower(), it.value());
    QString texto = r.value(QStringLiteral("Nombre")).toString() + QStringLiteral(": ");
    db::Query q(m_motor.vm().database(), QStringLiteral("SELECT \"Nombre\", \"Campo\", \"IdUsa\" FROM \"Nut\" ORDER BY \"Id\""));
    while (q.next()) {
        const QVariant v = porCampo.value(q.text(1).toLower());
        if (v.isValid() && !v.isNull())
            texto += q.text(0) + u'=' + numero(v.toDouble()) + QStringLiteral(", ");
    }
    MemoBDA->setPlainText(texto);
}

void TDlgDbUsa2021::ImportaLeg()
{
    // Holds back the count labels during the import, and the disabled button keeps a second import
    // from being started by a click.
    Importando = true;
    BtnImportarLeg->setEnabled(false);
    try {
        m_fdc.ReimportaLeg(Carpeta(m_context), [](qint64 linea, qint64 total) {
            return WaitPanelStep(WaitPanel, QStringLiteral("Registro: ") + NumToText(0, true, double(linea)) +
                                                QStringLiteral(" de ") + NumToText(0, true, double(total)) +
                                                QStringLiteral("\r\n\r\nPulse \"Escape\" para cancelar"));
        });
    } catch (const Q11Error& e) {
        QMessageBox::warning(this, windowTitle(), e.message());
    }
    WaitPanelHide(WaitPanel);
    BtnImportarLeg->setEnabled(true);
    Importando = false;
    // The grid is reloaded after an error too, so it shows what the table now holds. Importando is
    // cleared before this point because actualizaCuentas would otherwise do nothing.
    tabla(GridLeg)->recarga();
    actualizaCuentas();
}

// Gives the current row counted from 1 and the table's total: row index 4 of 40 reads "5 de 40".
// Without a current row the first number is 0.
QString TDlgDbUsa2021::cuenta(QTableView* g) const
{
    const Tabla* t = static_cast<const Tabla*>(g->model());
    const int f = g->currentIndex().isValid() ? g->currentIndex().row() + 1 : 0;
    return NumToText(0, true, f) + QStringLiteral(" de ") + NumToText(0, true, double(t->total()));
}

// Refreshes the label of every grid, not only the one that changed. Code that sets Importando
// clears it first and then calls this, so the labels catch up after a load.
void TDlgDbUsa2021::actualizaCuentas()
{
    if (Importando)
        return;
    for (auto it = m_cuentas.constBegin(); it != m_cuentas.constEnd(); ++it)
        it.value()->setText(cuenta(it.key()));
}
