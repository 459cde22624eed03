#include "core/ui/FrmTraslate.h"

#include "core/ColourGeometry.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"
#include "core/UnitModDic.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/ini/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

TFrmTraslate* g_frm = nullptr;

const char* const ColumnSwitchNames[8] = {"Columna CATALÀ",   "Columna FRANCES", "Columna ITALIANO",
                                           "Columna INGLÉS",   "Columna EUSKERA", "Columna PORTUGUES",
                                           "Columna ALEMÁN",   "Columna AYUDA"};

QColor StatusTint(const QString& stat)
{
    if (stat == QLatin1String("N"))
        return QColor(255, 128, 0);
    if (stat == QLatin1String("Z") || stat == QLatin1String("S"))
        return QColor(128, 128, 128);
    if (stat == QLatin1String("T"))
        return QColor(0, 128, 0);
    if (stat == QLatin1String("B"))
        return Qt::red;
    if (stat == QLatin1String("V"))
        return Qt::black;
    if (stat == QLatin1String("A"))
        return Qt::magenta;
    return QColor();
}

// Questions go through the process hook so that automated runs answer them.
int Choice(const QString& title, const QString& text, const QString& buttons)
{
    if (Hooks().unattended)
        return CallMessageDlgChoice(title, text, buttons, 1, false);
    if (Hooks().messageDlgChoice)
        return Hooks().messageDlgChoice(title, text, buttons, 1, false);
    return MessageDlgChoice(title, text, buttons, 1, false);
}

void Beep()
{
    if (Hooks().beep)
        Hooks().beep();
}

// Cells tinted by the row's status, word-wrapped with 4 and 2 pixel margins,
// the current cell outlined in red twice, the sort column's header bold.
class TraslateDelegate : public QStyledItemDelegate
{
public:
    TraslateDelegate(TFrmTraslate* frm) : QStyledItemDelegate(frm), m_frm(frm) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto& rows = m_frm->Master.Rows;
        const int row = index.row() + 1;
        const QColor base = m_frm->grid()->palette().color(QPalette::Base);
        QColor fill = base;
        if (row < rows.size()) {
            const QColor tint = StatusTint(rows[row][TraslateMaster::ColStat]);
            if (tint.isValid())
                fill = MixColor(base, 20, tint);
        }
        if (index.column() == 0)
            fill = m_frm->grid()->palette().color(QPalette::Button);
        p->fillRect(option.rect, fill);
        p->setPen(m_frm->grid()->palette().color(QPalette::Text));
        QString text = index.data().toString();
        text.replace(QStringLiteral("<13><10>"), QStringLiteral("\n"));
        p->drawText(option.rect.adjusted(4, 2, -4, -2), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        if (m_frm->grid()->currentIndex() == index) {
            p->setPen(Qt::red);
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
            p->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QString text = index.data().toString();
        text.replace(QStringLiteral("<13><10>"), QStringLiteral("\n"));
        const int w = qMax(10, m_frm->grid()->columnWidth(index.column()) - 8);
        const QRect r = option.fontMetrics.boundingRect(QRect(0, 0, w, 10000), Qt::TextWordWrap, text);
        return QSize(w, qMax(18, r.height() + 4));
    }

private:
    TFrmTraslate* m_frm;
};

} // namespace

TFrmTraslate* FrmTraslate() { return g_frm; }

void ToggleFrmTraslate()
{
    if (!g_frm) {
        g_frm = new TFrmTraslate(ModDic().Link2MainFormIni);
        g_frm->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    if (g_frm->isVisible()) {
        g_frm->hide();
    } else {
        // Opened from a dialog that waits for its answer (Ctrl+A in one of
        // its fields), the editor stands over that dialog and takes the input
        // until it closes; opened from the main window it leaves the program
        // usable beside it.
        g_frm->setWindowModality(QApplication::activeModalWidget() ? Qt::ApplicationModal : Qt::NonModal);
        g_frm->show();
        g_frm->raise();
        g_frm->activateWindow();
    }
}

void DestroyFrmTraslate()
{
    delete g_frm;
    g_frm = nullptr;
}

TFrmTraslate::TFrmTraslate(ini::IniFile* appIni, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), Link2MainFormIni(appIni)
{
    setObjectName(QStringLiteral("FrmTraslate"));
    setWindowTitle(QStringLiteral("Diccionario"));
    // The master folder is a developer setting of the application INI file;
    // without one the master lives beside the dictionary files.
    const QString defaultFolder = QDir(ModDic().Carpeta()).filePath(QStringLiteral("Traslate"));
    const QString folder = appIni ? appIni->ReadString(QStringLiteral("FrmTraslate"), QStringLiteral("CarpetaMaster"),
                                                       defaultFolder)
                                  : defaultFolder;
    QDir().mkpath(folder);
    FileMaster = QDir(folder).filePath(QStringLiteral("MASTER.TRA"));
    CarpetaCodigo = appIni ? appIni->ReadString(QStringLiteral("FrmTraslate"), QStringLiteral("CarpetaCodigo"),
                                                QDir(folder).filePath(QStringLiteral("Codigo Orvane")))
                           : QDir(folder).filePath(QStringLiteral("Codigo Orvane"));

    Master.Ask = [this](const QString& title, const QString& text, const QString& buttons) {
        SetDialogAnchor(this);
        return Choice(title, text, buttons);
    };
    Master.Tell = [](const QString& title, const QString& text) {
        Choice(title.isEmpty() ? QStringLiteral("Q11") : title, text, QString());
    };
    Master.Halt = [] { RequestApplicationTerminate(); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PnlBuscar = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(PnlBuscar);
    searchLayout->addWidget(new QLabel(QStringLiteral("Texto a Buscar"), PnlBuscar));
    EdtBuscar = new QLineEdit(PnlBuscar);
    EdtBuscar->installEventFilter(this);
    searchLayout->addWidget(EdtBuscar);
    PnlBuscar->hide();
    layout->addWidget(PnlBuscar);

    G = new QTableWidget(this);
    G->setColumnCount(TraslateMaster::ColumnCount);
    G->setEditTriggers(QAbstractItemView::NoEditTriggers);
    G->setSelectionMode(QAbstractItemView::SingleSelection);
    G->setItemDelegate(new TraslateDelegate(this));
    G->verticalHeader()->setDefaultSectionSize(18);
    G->verticalHeader()->hide();
    G->setWordWrap(true);
    G->installEventFilter(this);
    G->viewport()->installEventFilter(this);
    G->horizontalHeader()->setHighlightSections(false);
    G->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(G->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int c) { OrdenaPorColumna(c); });
    connect(G, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        PnlBuscar->hide();
        if (Mem->isVisible())
            CommitCellEditor();
        updatePosition();
    });
    layout->addWidget(G, 1);

    Mem = new QPlainTextEdit(G->viewport());
    Mem->hide();
    Mem->installEventFilter(this);

    auto* status = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(4, 1, 4, 1);
    for (int i = 0; i < 3; ++i) {
        Panels[i] = new QLabel(status);
        statusLayout->addWidget(Panels[i], i == 2 ? 1 : 0);
    }
    Panels[0]->setMinimumWidth(80);
    Panels[0]->setAlignment(Qt::AlignCenter);
    Panels[0]->setStyleSheet(QStringLiteral("font-weight: bold"));
    Panels[1]->setMinimumWidth(120);
    Panels[2]->setTextFormat(Qt::RichText);
    Panels[2]->setText(QStringLiteral("Leyenda: <b>N</b>uevo, <b>Z</b>=Sin traducción, <b>T</b>raducir, "
                                      "<b>B</b>orrar, <b>V</b>iejo, <b>A</b>tención.    -    Enter: Editar.   "
                                      "Ctrl+C: Cambiar Key.   Ctrl+I: Insertar Key.   Ctrl+B: Buscar"));
    layout->addWidget(status);

    buildMenu();
    Master.LastOrdenCol = Link2MainFormIni ? Link2MainFormIni->ReadInteger(settingsSection(QStringLiteral("Last")),
                                                                           QStringLiteral("LastOrdenCol"), -1)
                                           : -1;
    Master.LoadMaster(FileMaster);
    FillGrid();
    restoreRowCol();

    if (Link2MainFormIni) {
        const QString s = settingsSection(QString());
        if (!Link2MainFormIni->ReadBool(s, QStringLiteral("Maximizada"), true))
            setGeometry(Link2MainFormIni->ReadInteger(s, QStringLiteral("Left"), 50),
                        Link2MainFormIni->ReadInteger(s, QStringLiteral("Top"), 50),
                        Link2MainFormIni->ReadInteger(s, QStringLiteral("Width"), 900),
                        Link2MainFormIni->ReadInteger(s, QStringLiteral("Height"), 600));
        else
            setWindowState(Qt::WindowMaximized);
    } else {
        resize(900, 600);
    }

    // Keys the dictionary lacks reach Add while this window is shown: a
    // hidden editor asks nothing (saving one record looks up dozens of keys).
    // A refusal or "Detener" ends only the offer: the lookup that offered the
    // key may run inside any event handler, which an exception must not cross.
    ModDic().EditorAdd = [this](const QString& key, const QString& def) {
        if (!isVisible())
            return;
        try {
            Add(key, def);
        } catch (const Q11Error&) {
        }
    };
}

TFrmTraslate::~TFrmTraslate()
{
    ModDic().EditorAdd = nullptr;
    if (g_frm == this)
        g_frm = nullptr;
}

QString TFrmTraslate::settingsSection(const QString& s) const
{
    return s.isEmpty() ? QStringLiteral("FrmTraslate") : QStringLiteral("FrmTraslate.") + s;
}

void TFrmTraslate::buildMenu()
{
    auto add = [this](const QString& caption, const QKeySequence& keys, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        if (!keys.isEmpty()) {
            a->setShortcut(keys);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        connect(a, &QAction::triggered, this, [run] {
            try {
                run();
            } catch (const AbortError&) {
            } catch (const Q11Error& e) {
                Choice(QStringLiteral("Error"), e.message(), QString());
            }
        });
        G->addAction(a);
        return a;
    };
    add(QStringLiteral("Buscar repetidos..."), QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
        if (Master.rowCount() > 1 && Master.Rows[1][2] != QLatin1String("- - -"))
            OrdenaPorColumna(2);
        for (int r = qMax(2, G->currentRow() + 2); r < Master.rowCount(); ++r) {
            if (Master.Rows[r][2] == Master.Rows[r - 1][2] &&
                Master.Rows[r][1].compare(Master.Rows[r - 1][1], Qt::CaseInsensitive) == 0) {
                Beep();
                G->setCurrentCell(r - 1, qMax(1, G->currentColumn()));
                return;
            }
        }
        Master.Tell(QString(), QStringLiteral("Se llego al final."));
    });
    add(QStringLiteral("Adquirir Idioma desde LNG..."), {}, [] {})->setEnabled(false);
    add(QStringLiteral("Adquirir desde CSV..."), {}, [this] {
        const QString dir = Link2MainFormIni ? Link2MainFormIni->ReadString(QStringLiteral("FrmTraslate"),
                                                                            QStringLiteral("LastCsvDir"), QString())
                                             : QString();
        const QString f =
            QFileDialog::getOpenFileName(this, QString(), dir, QStringLiteral("Ficheros CSV (*.CSV)"));
        if (!f.isEmpty())
            AdquirirDesdeCsv(f);
    });
    add(QStringLiteral("Guardar al fichero Master"), QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        ShowProgress(QStringLiteral("Guardando..."), 1);
        GuardaMaster();
        ShowProgressFor(QStringLiteral("Se Guardó."), 600);
    });
    add(QStringLiteral("Crear Ficheros..."), {}, [this] {
        Master.CrearFicheros(QFileInfo(FileMaster).absolutePath(), ModDic().Carpeta());
    });
    add(QStringLiteral("Buscar en el código..."), QKeySequence(Qt::CTRL | Qt::Key_A), [this] { BuscarEnElCodigo(); });
    add(QStringLiteral("Marcar como de Velmora"), QKeySequence(Qt::CTRL | Qt::Key_D), [this] {
        Master.MarcarVelmora(G->currentRow() + 1);
        FillGrid();
        SetCambiado(true);
    });
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    G->addAction(sep);
    add(QStringLiteral("Crear CSV para supervisar..."), {}, [] {});
    auto* sep2 = new QAction(this);
    sep2->setSeparator(true);
    G->addAction(sep2);
    for (int i = 0; i < 8; ++i) {
        MnuColumna[i] = add(QString::fromUtf8(ColumnSwitchNames[i]), {}, [this] { FormResize(); });
        MnuColumna[i]->setCheckable(true);
        MnuColumna[i]->setObjectName(QStringLiteral("MnuColumna%1").arg(i + 3));
        MnuColumna[i]->setChecked(!Link2MainFormIni ||
                                  Link2MainFormIni->ReadBool(settingsSection(QStringLiteral("Last")),
                                                             MnuColumna[i]->objectName(), true));
    }
    add(QStringLiteral("Auto Formato"), QKeySequence(Qt::Key_F4), [this] { AutoFormato(); });
}

void TFrmTraslate::FillGrid()
{
    const auto& rows = Master.Rows;
    G->setRowCount(qMax(0, int(rows.size()) - 1));
    QStringList headers = rows[0];
    headers[0] = QStringLiteral("Key");
    headers[1] = QStringLiteral("Stat");
    G->setHorizontalHeaderLabels(headers);
    for (int c = 0; c < TraslateMaster::ColumnCount; ++c) {
        if (auto* h = G->horizontalHeaderItem(c)) {
            QFont f = G->font();
            f.setBold(c == Master.LastOrdenCol);
            h->setFont(f);
        }
    }
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 0; c < TraslateMaster::ColumnCount; ++c) {
            auto* item = G->item(r - 1, c);
            if (!item) {
                item = new QTableWidgetItem;
                G->setItem(r - 1, c, item);
            }
            item->setText(rows[r][c]);
        }
    FormResize();
    SetCambiado(Master.HayCambios);
    updatePosition();
}

void TFrmTraslate::SetCambiado(bool b)
{
    Master.HayCambios = b;
    Panels[0]->setText(b ? QStringLiteral("Cambiado") : QString());
}

void TFrmTraslate::updatePosition()
{
    const int count = G->rowCount();
    const int row = G->currentRow() + 1;
    Panels[1]->setText(QStringLiteral("%1 de %2  %3%")
                           .arg(row)
                           .arg(count)
                           .arg(count > 0 ? qRound(row * 100.0 / count) : 0));
}

void TFrmTraslate::FormResize()
{
    const int line = G->showGrid() ? 1 : 0;
    G->setColumnWidth(0, 100);
    G->setColumnWidth(1, 35);
    int visible = 1;
    for (int c = 3; c < TraslateMaster::ColumnCount; ++c) {
        const bool on = MnuColumna[c - 3]->isChecked();
        G->setColumnHidden(c, !on);
        visible += on ? 1 : 0;
    }
    const int left = G->viewport()->width() - 100 - 35 - 2 * line;
    const int share = qMax(20, left / visible - line);
    G->setColumnWidth(2, share);
    for (int c = 3; c < TraslateMaster::ColumnCount; ++c)
        if (MnuColumna[c - 3]->isChecked())
            G->setColumnWidth(c, share);
    G->resizeRowsToContents();
}

void TFrmTraslate::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    FormResize();
}

void TFrmTraslate::Add(const QString& key, const QString& def)
{
    const int before = Master.rowCount();
    const bool changedBefore = Master.HayCambios;
    Master.Add(key, def);
    // Only what changed is copied into the grid: keys are offered while the
    // program runs, and refilling thousands of rows each time would stall it.
    for (int r = before; r < Master.rowCount(); ++r) {
        G->insertRow(r - 1);
        for (int c = 0; c < TraslateMaster::ColumnCount; ++c)
            G->setItem(r - 1, c, new QTableWidgetItem(Master.Rows[r][c]));
        G->resizeRowToContents(r - 1);
    }
    if (Master.rowCount() == before && Master.HayCambios != changedBefore) {
        for (int r = 1; r < Master.rowCount(); ++r)
            if (G->item(r - 1, 1)->text() != Master.Rows[r][1])
                G->item(r - 1, 1)->setText(Master.Rows[r][1]);
    }
    SetCambiado(Master.HayCambios);
    updatePosition();
}

void TFrmTraslate::GuardaMaster()
{
    Master.GuardaMaster(FileMaster, ModDic().Carpeta());
    if (Link2MainFormIni)
        Link2MainFormIni->WriteInteger(settingsSection(QStringLiteral("Last")), QStringLiteral("LastOrdenCol"),
                                       Master.LastOrdenCol);
    SetCambiado(false);
}

void TFrmTraslate::Reload()
{
    saveState();
    GuardaMaster();
    Master.CrearFicheros(QFileInfo(FileMaster).absolutePath(), ModDic().Carpeta());
    Master.LoadMaster(FileMaster);
    FillGrid();
    restoreRowCol();
    Beep();
}

void TFrmTraslate::OrdenaPorColumna(int col)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Master.OrdenaPorColumna(col);
    FillGrid();
    QApplication::restoreOverrideCursor();
}

void TFrmTraslate::OpenCellEditor()
{
    const int r = G->currentRow();
    const int c = G->currentColumn();
    if (r < 0 || c < 1)
        return;
    MemRow = r;
    MemCol = c;
    QRect rect = G->visualRect(G->model()->index(r, c));
    Mem->setGeometry(rect);
    Mem->setVerticalScrollBarPolicy(c == 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    QString text = Master.Rows[r + 1][c];
    text.replace(QStringLiteral("<13><10>"), QStringLiteral("\n"));
    Mem->setPlainText(text);
    Mem->selectAll();
    Mem->show();
    Mem->setFocus();
}

void TFrmTraslate::CommitCellEditor()
{
    if (!Mem->isVisible() || MemRow < 0)
        return;
    QString text = Mem->toPlainText();
    text.replace(QStringLiteral("\n"), QStringLiteral("<13><10>"));
    QString& cell = Master.Rows[MemRow + 1][MemCol];
    Mem->hide();
    if (text != cell) {
        cell = text;
        G->item(MemRow, MemCol)->setText(text);
        SetCambiado(true);
        G->resizeRowToContents(MemRow);
    }
    MemRow = MemCol = -1;
    G->setFocus();
}

void TFrmTraslate::moveEditor(int dRow, int dCol)
{
    const int r = MemRow + dRow;
    const int c = MemCol + dCol;
    if (r < 0 || r >= G->rowCount() || c < 1 || c >= TraslateMaster::ColumnCount)
        return;
    CommitCellEditor();
    G->setCurrentCell(r, c);
    OpenCellEditor();
}

void TFrmTraslate::AutoFormato()
{
    if (!Mem->isVisible() || Mem->toPlainText().isEmpty())
        return;
    QString es = Master.Rows[MemRow + 1][TraslateMaster::ColSpanish];
    es.replace(QStringLiteral("<13><10>"), QStringLiteral("\n"));
    Mem->setPlainText(TraslateMaster::AutoFormato(es, Mem->toPlainText()));
}

void TFrmTraslate::moveColumn(int step)
{
    int c = G->currentColumn() + step;
    while (c >= 1 && c < TraslateMaster::ColumnCount && (G->isColumnHidden(c) || G->columnWidth(c) <= 5))
        c += step;
    if (c >= 1 && c < TraslateMaster::ColumnCount)
        G->setCurrentCell(G->currentRow(), c);
}

void TFrmTraslate::Buscar(const QString& text, bool keysOnly)
{
    if (text.isEmpty() || G->rowCount() == 0)
        return;
    const int rows = G->rowCount();
    const int cols = TraslateMaster::ColumnCount;
    const int startRow = qMax(0, G->currentRow());
    const int startCol = keysOnly ? 0 : qMax(0, G->currentColumn());
    int r = startRow;
    int c = startCol;
    for (;;) {
        if (keysOnly) {
            ++r;
        } else if (++c >= cols) {
            c = 0;
            ++r;
        }
        if (r >= rows) {
            Beep();
            r = 0;
        }
        if (r == startRow && c == startCol)
            return;
        if (!keysOnly && G->isColumnHidden(c))
            continue;
        if (Master.Rows[r + 1][c].contains(text, Qt::CaseInsensitive)) {
            const bool keepPanel = true;
            G->setCurrentCell(r, c == 0 ? 1 : c);
            G->scrollToItem(G->item(r, c == 0 ? 1 : c));
            PnlBuscar->setVisible(keepPanel);
            EdtBuscar->setFocus();
            return;
        }
    }
}

void TFrmTraslate::AdquirirDesdeCsv(const QString& fileName)
{
    const int col = qMax(2, G->currentColumn());
    int count = 0;
    try {
        count = Master.ImportCsv(fileName, col);
    } catch (...) {
        FillGrid();
        throw;
    }
    FillGrid();
    if (count > 0 && Link2MainFormIni)
        Link2MainFormIni->WriteString(QStringLiteral("FrmTraslate"), QStringLiteral("LastCsvDir"),
                                      QFileInfo(fileName).absolutePath());
}

void TFrmTraslate::BuscarEnElCodigo()
{
    try {
        ShowProgress(QStringLiteral("Buscando en ") + CarpetaCodigo, 1);
        Master.BuscarEnCodigo(CarpetaCodigo);
    } catch (...) {
        ShowProgress(QString(), 0);
        FillGrid();
        throw;
    }
    ShowProgress(QString(), 0);
    FillGrid();
}

void TFrmTraslate::saveState()
{
    if (!Link2MainFormIni)
        return;
    const QString last = settingsSection(QStringLiteral("Last"));
    Link2MainFormIni->WriteInteger(last, QStringLiteral("Row"), G->currentRow());
    Link2MainFormIni->WriteInteger(last, QStringLiteral("Col"), G->currentColumn());
    Link2MainFormIni->WriteInteger(last, QStringLiteral("TopRow"), G->rowAt(0));
    for (QAction* a : MnuColumna)
        Link2MainFormIni->WriteBool(last, a->objectName(), a->isChecked());
    const QString s = settingsSection(QString());
    const bool maximized = isMaximized();
    Link2MainFormIni->WriteBool(s, QStringLiteral("Maximizada"), maximized);
    if (!maximized && !isMinimized()) {
        Link2MainFormIni->WriteInteger(s, QStringLiteral("Left"), x());
        Link2MainFormIni->WriteInteger(s, QStringLiteral("Top"), y());
        Link2MainFormIni->WriteInteger(s, QStringLiteral("Width"), width());
        Link2MainFormIni->WriteInteger(s, QStringLiteral("Height"), height());
    }
}

void TFrmTraslate::restoreRowCol()
{
    if (!Link2MainFormIni || G->rowCount() == 0)
        return;
    const QString last = settingsSection(QStringLiteral("Last"));
    const int r = qBound(0, Link2MainFormIni->ReadInteger(last, QStringLiteral("Row"), 0), G->rowCount() - 1);
    const int c = qBound(1, Link2MainFormIni->ReadInteger(last, QStringLiteral("Col"), 2), TraslateMaster::ColumnCount - 1);
    G->setCurrentCell(r, c);
    const int top = Link2MainFormIni->ReadInteger(last, QStringLiteral("TopRow"), 0);
    if (top >= 0 && top < G->rowCount())
        G->scrollToItem(G->item(top, 0), QAbstractItemView::PositionAtTop);
}

void TFrmTraslate::closeEvent(QCloseEvent* e)
{
    CommitCellEditor();
    saveState();
    if (Master.HayCambios) {
        SetDialogAnchor(this);
        const int answer = Choice(QStringLiteral("Q11"),
                                  QStringLiteral("¿Desea guardar los cambios del diccionario en el disco?"),
                                  QStringLiteral("Sí|No|Cancelar"));
        if (answer == 0 || answer == 3) {
            e->ignore();
            return;
        }
        if (answer == 1) {
            try {
                GuardaMaster();
            } catch (const Q11Error& err) {
                Choice(QStringLiteral("Error"), err.message(), QString());
                e->ignore();
                return;
            }
        }
    }
    e->accept();
}

bool TFrmTraslate::eventFilter(QObject* o, QEvent* e)
{
    if (o == G->viewport() && e->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool ctrl = k->modifiers() & Qt::ControlModifier;
    if (o == Mem) {
        if (k->key() == Qt::Key_Escape) {
            Mem->hide();
            MemRow = MemCol = -1;
            G->setFocus();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier)) {
            CommitCellEditor();
            return true;
        }
        if (k->key() == Qt::Key_F4) {
            AutoFormato();
            return true;
        }
        if (ctrl && (k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Up ||
                     k->key() == Qt::Key_Down)) {
            moveEditor(k->key() == Qt::Key_Up ? -1 : k->key() == Qt::Key_Down ? 1 : 0,
                       k->key() == Qt::Key_Left ? -1 : k->key() == Qt::Key_Right ? 1 : 0);
            return true;
        }
        if (MemCol == 1 && !k->text().isEmpty() && k->text()[0].isLetter() && k->text() != k->text().toUpper()) {
            Mem->insertPlainText(k->text().toUpper());
            return true;
        }
        return false;
    }
    if (o == EdtBuscar) {
        if (k->key() == Qt::Key_Escape) {
            PnlBuscar->hide();
            G->setFocus();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Buscar(EdtBuscar->text(), ctrl);
            return true;
        }
        return false;
    }
    if (o == G) {
        switch (k->key()) {
        case Qt::Key_Right:
        case Qt::Key_Left:
            if (ctrl)
                break;
            moveColumn(k->key() == Qt::Key_Right ? 1 : -1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OpenCellEditor();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_F5:
            try {
                Reload();
            } catch (const Q11Error& err) {
                Choice(QStringLiteral("Error"), err.message(), QString());
            }
            return true;
        case Qt::Key_B:
            if (!ctrl)
                break;
            PnlBuscar->show();
            EdtBuscar->setFocus();
            EdtBuscar->selectAll();
            return true;
        case Qt::Key_C:
            if (!ctrl || G->currentRow() < 0)
                break;
            {
                bool ok = false;
                const QString key =
                    QInputDialog::getText(this, QStringLiteral("Cambiar KEY"), QStringLiteral("Escriba el nuevo KEY..."),
                                          QLineEdit::Normal, Master.Rows[G->currentRow() + 1][0], &ok);
                if (ok && !key.contains(u'=') && !key.trimmed().isEmpty()) {
                    Master.Rows[G->currentRow() + 1][0] = key;
                    G->item(G->currentRow(), 0)->setText(key);
                    SetCambiado(true);
                }
            }
            return true;
        case Qt::Key_I:
            if (!ctrl)
                break;
            {
                bool ok = false;
                const QString key =
                    QInputDialog::getText(this, QStringLiteral("Insertar KEY"), QStringLiteral("Escriba el nuevo KEY..."),
                                          QLineEdit::Normal, Master.NextNumericKey(), &ok);
                if (ok && !key.contains(u'=') && !key.trimmed().isEmpty()) {
                    QStringList row(TraslateMaster::ColumnCount);
                    row[0] = key;
                    row[1] = QStringLiteral("N");
                    row[2] = key;
                    Master.Rows.append(row);
                    Master.HayCambios = true;
                    FillGrid();
                    G->setCurrentCell(G->rowCount() - 1, 2);
                }
            }
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(o, e);
}
