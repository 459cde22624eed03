/*
 * Compares a USDA SR 2016 table with the nutrients of the bank's current ingredient. Abrir loads
 * the USDA values into m_sr, then Refresca fills the model's look-ups from the bank and
 * AplicaFiltro puts the chosen rows into the model. Modelo works out the bank columns on request
 * through compara, and the change search uses that same comparison, so the grid and the search
 * agree. The search runs on a zero-interval timer, with m_filaBusqueda holding the next row to
 * test between steps.
 */
#include "foodbank/ui/UnitDlgDbUsa2016.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ui/ProgressPanel.h"
#include "foodbank/BankEditorEngine.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSeccion = QStringLiteral("DlgDbUsa2016");

} // namespace

// The rows of the filter with their calculated columns: the bank nutrient of
// the USDA number and its value in the current ingredient.
class TDlgDbUsa2016::Modelo : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    struct NutBanco
    {
        QString nombre, campo;
    };
    QList<Usda::ValorSR> filas;
    QHash<int, NutBanco> nutrientes; // by USDA number
    QVariantMap ingrediente;         // field (lower case) → value

    // Replaces the whole row list inside a model reset, so the view drops its current index.
    // AplicaFiltro therefore selects a row again afterwards.
    void pon(QList<Usda::ValorSR> l)
    {
        beginResetModel();
        filas = std::move(l);
        endResetModel();
    }
    // Repaints the columns from Nutriente on after the look-ups change. The rows stay as they are,
    // so the current row and the scroll position are kept, which a reset would lose.
    void recalcula()
    {
        if (!filas.isEmpty())
            emit dataChanged(index(0, 2), index(int(filas.size()) - 1, 4));
    }

    // Joins a USDA row to the bank in two look-ups: USDA number to bank nutrient, then that
    // nutrient's field to the ingredient's value. A number the bank lacks leaves nutriente and bda
    // unset, and a null field leaves bda unset, so "no value" stays distinct from 0. The index
    // must be a valid row.
    Usda::FilaComparada compara(int i) const
    {
        Usda::FilaComparada f;
        const Usda::ValorSR& v = filas.at(i);
        f.idNut = v.idNut;
        f.usda = v.cantidad;
        const auto it = nutrientes.constFind(v.idNut);
        if (it != nutrientes.constEnd()) {
            f.nutriente = it->nombre;
            const QVariant x = ingrediente.value(it->campo.toLower());
            if (x.isValid() && !x.isNull())
                f.bda = x.toDouble();
        }
        return f;
    }

    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(filas.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 5; }
    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        static const char* t[] = {"IdUsa", "IdNut", "Nutriente", "USDA", "BDA"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && s >= 0 && s < 5)
            return QString::fromLatin1(t[s]);
        return {};
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid() || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
            return {};
        if (role == Qt::TextAlignmentRole)
            return i.column() == 2 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        const Usda::ValorSR& v = filas.at(i.row());
        switch (i.column()) {
        case 0: return v.idUsa;
        case 1: return v.idNut;
        case 2: return compara(i.row()).nutriente;
        case 3: return QString::number(v.cantidad, 'g', 10).replace(u'.', u',');
        default: {
            const auto f = compara(i.row());
            // An unset bank value gives an empty cell, while a stored zero shows as "0".
            return f.bda ? QString::number(*f.bda, 'g', 10).replace(u'.', u',') : QString();
        }
        }
    }
};

TDlgDbUsa2016::TDlgDbUsa2016(ShellContext& context, BankEditor::Motor& motor, QWidget* parent)
    : QWidget(parent, Qt::Tool), m_context(context), m_motor(motor)
{
    setObjectName(QStringLiteral("DlgDbUsa2016"));
    setWindowTitle(QStringLiteral("USDA 2016"));
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    TxtFiltro = new QLineEdit(this);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->setPlaceholderText(QStringLiteral("IdUsa"));
    BtnBuscaCambios = new QPushButton(QStringLiteral("[F3] Busca Cambios..."), this);
    BtnBuscaCambios->setObjectName(QStringLiteral("BtnBuscaCambios"));
    LbFinal = new QLabel(QStringLiteral("Final"), this);
    LbFinal->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    LbFinal->hide();
    top->addWidget(TxtFiltro);
    top->addWidget(BtnBuscaCambios);
    top->addWidget(LbFinal);
    top->addStretch();
    v->addLayout(top);
    LbIngrediente = new QLabel(this);
    LbIngrediente->setObjectName(QStringLiteral("LbIngrediente"));
    LbIngrediente->hide();
    v->addWidget(LbIngrediente);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    m_modelo = new Modelo(this);
    Grid->setModel(m_modelo);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 4);
    Grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    v->addWidget(Grid, 1);
    LbCuenta = new QLabel(this);
    v->addWidget(LbCuenta);
    // This must follow setModel, because the view gets a new selection model with each model.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { actualizaCuenta(); });

    m_busqueda = new QTimer(this);
    // With interval 0 the timer fires whenever the event loop is idle, so search steps alternate
    // with painting and key presses.
    m_busqueda->setInterval(0);
    connect(m_busqueda, &QTimer::timeout, this, &TDlgDbUsa2016::pasoDeBusqueda);
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { AplicaFiltro(); });
    connect(BtnBuscaCambios, &QPushButton::clicked, this, &TDlgDbUsa2016::BuscaCambios);
    resize(420, 600);
}

TDlgDbUsa2016::~TDlgDbUsa2016() = default;

QString TDlgDbUsa2016::Carpeta(ShellContext& context)
{
    return context.appIni().ReadString(kSeccion, QStringLiteral("Carpeta"),
                                       QDir(context.dataRoot()).filePath(QStringLiteral("USDA/SR2016")));
}

bool TDlgDbUsa2016::Abrir()
{
    const QString carpeta = Carpeta(m_context);
    ShowProgress(QStringLiteral("Loading file..."), ProgressShowText);
    bool ok = false;
    try {
        ok = m_sr.Abrir(carpeta, [](qint64 linea, qint64 total) {
            return WaitPanelStep(WaitPanel, QStringLiteral("Registro: ") + NumToText(0, true, double(linea)) +
                                                QStringLiteral(" de ") + NumToText(0, true, double(total)) +
                                                QStringLiteral("\r\n\r\nPulse \"Escape\" para cancelar"));
        });
    } catch (const Q11Error& e) {
        // The wait panel goes away before the message box opens, so the two are not on screen
        // together.
        WaitPanelHide(WaitPanel);
        ShowProgress(QString(), ProgressShowText);
        QMessageBox::warning(this, windowTitle(), e.message());
        return false;
    }
    WaitPanelHide(WaitPanel);
    ShowProgress(ok ? QStringLiteral("Sorting file...") : QString(), ProgressShowText);
    if (ok) {
        // The look-ups are filled before the rows arrive, so the first paint already has the bank
        // columns.
        Refresca();
        AplicaFiltro();
    }
    ShowProgress(QString(), ProgressShowText);
    // At the right edge of the screen.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. On an area from 0
        // to 1919, a frame 420 wide goes to x = 1500. The qMax keeps the title bar from lying
        // above the available area.
        move(r.right() - frameGeometry().width() + 1, qMax(r.top(), y()));
    }
    return ok;
}

// Empties both look-ups first, so without a loaded bank or a current ingredient the bank columns
// go blank instead of keeping old values.
void TDlgDbUsa2016::Refresca()
{
    m_modelo->nutrientes.clear();
    m_modelo->ingrediente.clear();
    if (m_motor.bancoCargado()) {
        db::Database& banco = m_motor.vm().database();
        db::Query q(banco, QStringLiteral("SELECT \"IdUsa\", \"Nombre\", \"Campo\" FROM \"Nut\" "
                                          "WHERE \"IdUsa\" IS NOT NULL AND \"IdUsa\" <> 0 ORDER BY \"Id\""));
        // When several bank nutrients share a USDA number, the one with the lowest Id wins,
        // because the query is ordered by Id and later ones are passed over.
        while (q.next())
            if (!m_modelo->nutrientes.contains(int(q.integer(0))))
                m_modelo->nutrientes.insert(int(q.integer(0)), {q.text(1), q.text(2)});
        const int id = ingredienteActual ? ingredienteActual() : 0;
        if (id != 0) {
            // The keys are stored in lower case because compara lowers the nutrient's field name
            // before looking it up.
            const QVariantMap r = m_motor.Registro(BankEditor::Tabla::Ing, id);
            for (auto it = r.constBegin(); it != r.constEnd(); ++it)
                m_modelo->ingrediente.insert(it.key().toLower(), it.value());
        }
    }
    m_modelo->recalcula();
}

void TDlgDbUsa2016::AplicaFiltro()
{
    if (!m_sr.abierto())
        return;
    // A running search holds a row number of the old list, so it has to stop before the list is
    // replaced.
    m_busqueda->stop();
    const QString texto = TxtFiltro->text().trimmed();
    QList<Usda::ValorSR> l;
    if (texto.isEmpty()) {
        db::Query q(m_sr.database(), QStringLiteral("SELECT IdUsa, IdNut, Cantidad FROM Cds ORDER BY IdUsa, IdNut"));
        while (q.next())
            l.append({int(q.integer(0)), int(q.integer(1)), q.real(2)});
    } else {
        // Text that is not a whole number, such as "12a", leaves the list empty.
        bool ok = false;
        const int id = texto.toInt(&ok);
        if (ok)
            l = m_sr.Valores(id);
    }
    m_modelo->pon(l);
    if (!l.isEmpty())
        irAFila(0);
    YaHeBuscadoEnEnPrimero = false;
    actualizaCuenta();
}

int TDlgDbUsa2016::filas() const
{
    return int(m_modelo->filas.size());
}

int TDlgDbUsa2016::filaActual() const
{
    return Grid->currentIndex().isValid() ? Grid->currentIndex().row() : -1;
}

// Out-of-range rows are ignored, so callers may pass -1 for an empty list. Changing the current
// row also refreshes the count label through currentRowChanged.
void TDlgDbUsa2016::irAFila(int fila)
{
    if (fila < 0 || fila >= filas())
        return;
    Grid->setCurrentIndex(m_modelo->index(fila, 0));
    Grid->scrollTo(m_modelo->index(fila, 0));
}

Usda::FilaComparada TDlgDbUsa2016::fila(int i) const
{
    return m_modelo->compara(i);
}

bool TDlgDbUsa2016::buscando() const
{
    return m_busqueda->isActive();
}

// Picks the first row to test, then leaves the work to the timer. With 10 rows and the current row
// 3, a first search tests row 3 itself; if it stops there, the next one starts at row 4. From row
// 9, the last, it wraps to row 0 and clears the flag so that row 0 is tested too.
void TDlgDbUsa2016::BuscaCambios()
{
    if (filas() == 0 || buscando())
        return;
    Refresca();
    int f = filaActual();
    if (f < 0 || f >= filas() - 1) {
        // At the end: start again at the first row.
        f = 0;
        YaHeBuscadoEnEnPrimero = false;
    }
    if (YaHeBuscadoEnEnPrimero)
        ++f;
    YaHeBuscadoEnEnPrimero = true;
    m_filaBusqueda = f;
    LbFinal->hide();
    m_busqueda->start();
}

// One step of the change search: rows for at most 10 ms, then the window
// stays responsive until the next step.
void TDlgDbUsa2016::pasoDeBusqueda()
{
    QElapsedTimer t;
    t.start();
    while (m_filaBusqueda < filas()) {
        if (Usda::EsCambio(m_modelo->compara(m_filaBusqueda))) {
            m_busqueda->stop();
            irAFila(m_filaBusqueda);
            emit busquedaTerminada(m_filaBusqueda);
            return;
        }
        ++m_filaBusqueda;
        if (t.elapsed() >= 10) {
            // Moving the selection along shows the progress. The index can already equal filas()
            // here, hence the qMin; the next step then skips the loop and ends the search.
            irAFila(qMin(m_filaBusqueda, filas() - 1));
            return;
        }
    }
    // No further change was found. The last row stays current, so the next search begins again at
    // the top.
    m_busqueda->stop();
    irAFila(filas() - 1);
    LbFinal->show();
    QTimer::singleShot(100, LbFinal, &QWidget::hide);
    emit busquedaTerminada(-1);
}

void TDlgDbUsa2016::actualizaCuenta()
{
    const int f = filaActual();
    LbCuenta->setText(NumToText(0, true, f + 1) + QStringLiteral(" de ") + NumToText(0, true, filas()));
}

void TDlgDbUsa2016::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F3) {
        BuscaCambios();
        return;
    }
    // Escape is taken only while a search runs, and then busquedaTerminada is not emitted.
    // Otherwise the key goes on to the base class.
    if (e->key() == Qt::Key_Escape && buscando()) {
        m_busqueda->stop();
        return;
    }
    QWidget::keyPressEvent(e);
}
