/*
 * Lets the user pick an older data file, lists in a grid what importing each of its rows would do,
 * and imports the whole list or one row. A chosen path is stored in the ini and goes to
 * CargarLista, which builds a fresh m_import and fills the grid from its rows, so a grid row
 * number is also an index into those rows. Both ways of importing pass through importar, which
 * does nothing before a load has created m_import, and which reports the counts and repaints the
 * grid.
 */
#include "exchange/ui/UnitDlgImportarDe71.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using legacy::ImportAction;

namespace {

const QString Section = u"DlgImportarDe71"_s;
const QString LastDirKey = u"LastDirImport71"_s;

// The title is UTF-8 and doubles as the Spanish key given to Tra. The order of the entries has to
// match the order of the cells in rellenarFila.
struct Column
{
    const char* title;
    int width;
};
const Column Columns[] = {{"Id", 62},         {"Nombre", 215},  {"IdLocal", 66},
                          {"Registros", 71},  {"Adjuntos", 73}, {"Acción", 80}};

} // namespace

TDlgImportarDe71::TDlgImportarDe71(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(u"DlgImportarDe71"_s);
    // Just the folder of the current path is used: the dialog proposes Datos.QBD in it, whatever
    // file was chosen before.
    ElegirFichero = [this](const QString& start) {
        return QFileDialog::getOpenFileName(
            this, m_context.dictionary().Str(138, u"Indique donde se encuentra el fichero DATOS.QBD a importar..."_s),
            QFileInfo(start).absolutePath() + u"/Datos.QBD"_s,
            u"BD Orvane 7.1 y 8.0 (*.QBD *.QB8);;BD Orvane 7.1 (*.QBD);;BD Orvane 8.0 (*.QB8)"_s);
    };
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(12, 10, 12, 10);
    Label1 = new QLabel(Client);
    Label1->setObjectName(u"Label1"_s);
    column->addWidget(Label1);
    txtdir = new QLabel(Client);
    txtdir->setObjectName(u"txtdir"_s);
    txtdir->setStyleSheet(u"color: navy;"_s);
    txtdir->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter turns its mouse events into the underline and
    // the click.
    txtdir->installEventFilter(this);
    column->addWidget(txtdir);
    DBGrid1 = new QTableWidget(0, 6, Client);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // The designed widths, widened where this font needs more for an id.
    const int idWidth = DBGrid1->fontMetrics().horizontalAdvance(u"00000000"_s) + 14;
    // Columns 0 and 2 hold ids. If eight digits measure 60, idWidth is 74 and beats the designed
    // 62 and 66; a narrower font leaves those as they are.
    for (int i = 0; i < 6; ++i)
        DBGrid1->setColumnWidth(i, i == 0 || i == 2 ? std::max(Columns[i].width, idWidth) : Columns[i].width);
    // The grid stays out of sight until CargarLista has a loaded file to show.
    DBGrid1->hide();
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGrid1DblClick(row); });
    column->addWidget(DBGrid1, 1);
    // The timeout is delivered by the event loop, so the last path is restored after the
    // constructor has built the widgets.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    resize(640, 420);
    FormCreate();
    Timer1->start();
}

TDlgImportarDe71::~TDlgImportarDe71() = default;

void TDlgImportarDe71::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(u"Importar de 7.1"_s));
    Label1->setText(Tra(u"Fichero / Directorio de Origen"_s) + u':');
    BtnOK->SetHint(Tra(u"Importar"_s));
    BtnCancelar->SetHint(Tra(u"Cancelar"_s));
    BtnVrAutoSize(BtnOK);
    BtnVrAutoSize(BtnCancelar);
    QStringList titles;
    for (const Column& c : Columns)
        titles << (QLatin1String(c.title) == QLatin1String("Id") || QLatin1String(c.title) == QLatin1String("IdLocal")
                       ? QString::fromUtf8(c.title)
                       : Tra(QString::fromUtf8(c.title)));
    DBGrid1->setHorizontalHeaderLabels(titles);
    // Showing the same path again renews the prompt, which is translated text, when no file has
    // been chosen yet.
    mostrarRuta(m_path);
}

void TDlgImportarDe71::mostrarRuta(const QString& path)
{
    m_path = path;
    if (path.isEmpty()) {
        txtdir->setText(u"< "_s + Tra(u"clique aqui para seleccionar fichero a importar y directorio"_s) + u" >"_s);
        return;
    }
    // m_path and the tooltip keep the full path and just the label is shortened. A Client 600 wide
    // leaves 560 for the text; below 160 the minimum of 120 applies.
    const int room = std::max(120, Client->width() - 40);
    txtdir->setText(QFontMetrics(txtdir->font()).elidedText(path, Qt::ElideMiddle, room));
    txtdir->setToolTip(path);
}

bool TDlgImportarDe71::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtdir) {
        QFont font = txtdir->font();
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
            font.setUnderline(event->type() == QEvent::Enter);
            txtdir->setFont(font);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            txtdirClick();
            // The release is consumed here, while the hover events still go on to the base class.
            return true;
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgImportarDe71::Timer1Timer()
{
    Timer1->stop();
    const QString last = m_context.appIni().ReadString(Section, LastDirKey, QString());
    if (!last.isEmpty())
        mostrarRuta(last);
    // Normally the restored path is just shown and the file is not opened; the debug option loads
    // it at once.
    if (!last.isEmpty() && IsDebugOption())
        CargarLista();
}

void TDlgImportarDe71::txtdirClick()
{
    const QString chosen = ElegirFichero ? ElegirFichero(m_path) : QString();
    if (chosen.isEmpty())
        return;
    mostrarRuta(chosen);
    // The path is stored before the load, so it is remembered even if CargarLista fails on the
    // file.
    m_context.appIni().WriteString(Section, LastDirKey, chosen);
    CargarLista();
}

void TDlgImportarDe71::avisar(const QString& title, const QString& text)
{
    UltimoMensaje = text;
    CallMessageDlgChoice(title, text, Tra(u"Cerrar"_s), 1, false);
}

QString TDlgImportarDe71::accionTexto(ImportAction action) const
{
    switch (action) {
    case ImportAction::Nuevo: return Tra(u"Nuevo"_s);
    case ImportAction::Mezclar: return Tra(u"Mezclar"_s);
    case ImportAction::Nada: return Tra(u"Nada"_s);
    case ImportAction::Ok: return Tra(u"Ok"_s);
    case ImportAction::Ambiguo: return Tra(u"Ambiguo"_s);
    }
    // Reached by a value outside the enum, which gives an empty cell.
    return {};
}

void TDlgImportarDe71::CargarLista()
{
    // The old rows go first, so a file that is not found leaves an empty grid instead of the
    // previous list.
    DBGrid1->setRowCount(0);
    if (!QFileInfo(m_path).isFile()) {
        CallBeep();
        const QString folder = QFileInfo(m_path).absolutePath().toUpper();
        QString text = m_context.dictionary().Str(
            137, u"No se encontro un fichero con el nombre \"DATOS.QBD\" en el directorio \"%s\", indique la ubicación correcta."_s);
        avisar(Tra(u"Fichero no encontrado"_s), text.replace(u"%s"_s, folder));
        return;
    }
    ModuleHooks& hooks = m_context.moduleHooks();
    if (!hooks.dataFolderFiles)
        throw AppError(Tra(u"Las carpetas de datos no están disponibles."_s));
    m_import = std::make_unique<legacy::ImportDe71>(m_context.facade(), *hooks.dataFolderFiles);
    {
        // The guard hides the panel on a normal end and also when Load throws.
        const auto hide = qScopeGuard([] { WaitPanelHide(WaitPanel); });
        m_import->Load(m_path, [this](int i, int n) {
            // When this test says no, the callback answers "go on" without drawing, which keeps
            // the load quick; a cancel is therefore noticed on the next call that gets past it.
            if (!WaitPanelElapsed(WaitPanel, 250))
                return true;
            WaitPanelShow(WaitPanel, u"Registro: "_s + NumToTextFixed(0, i) + u" de "_s + NumToTextFixed(0, n)
                                         + u"\n\nPulse \"Escape\" para cancelar"_s);
            return !WaitPanelCancelled(WaitPanel);
        });
    }
    DBGrid1->show();
    // setItem needs an existing row, so the grid is sized before the cells are filled.
    DBGrid1->setRowCount(int(m_import->rows().size()));
    for (int i = 0; i < m_import->rows().size(); ++i)
        rellenarFila(i);
    if (DBGrid1->rowCount() > 0)
        DBGrid1->selectRow(0);
}

void TDlgImportarDe71::rellenarFila(int index)
{
    const legacy::ImportDe71Row& row = m_import->rows().at(index);
    const QStringList cells = {QString::number(row.Id), row.Nombre,     row.IdLocal,
                               row.Registros(),         row.Adjuntos(), accionTexto(row.Accion)};
    for (int c = 0; c < cells.size(); ++c) {
        // The table owns its items and deletes the one it replaces, so this method can be run
        // again on a filled row, as importar does.
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == 3 || c == 4)
            item->setTextAlignment(Qt::AlignCenter);
        DBGrid1->setItem(index, c, item);
    }
}

void TDlgImportarDe71::importar(const std::function<void()>& work)
{
    if (!m_import)
        return;
    m_import->ResetCounts();
    // The guard runs on leaving the function, after the message call has returned, and also when
    // work throws, so the grid shows the state of the rows either way.
    const auto refresh = qScopeGuard([this] {
        for (int i = 0; i < m_import->rows().size(); ++i)
            rellenarFila(i);
    });
    work();
    const legacy::ImportCounts& n = m_import->counts();
    // Each count replaces the first marker still left: 3, 40 and 2 give "Se importaron 3 Pacientes
    // con 40 registros y 2 ficheros." A translation must keep three markers in this order.
    QString text = Tra(u"Se importaron %s Pacientes con %s registros y %s ficheros."_s);
    for (const int value : {n.patients, n.records, n.files})
        text.replace(text.indexOf(u"%s"_s), 2, QString::number(value));
    avisar(Tra(u"Importación Finalizada"_s), text);
}

// This override and the public BtnOkClick differ in the case of one letter; the other one does the
// work.
void TDlgImportarDe71::BtnOKClick()
{
    BtnOkClick();
}

void TDlgImportarDe71::BtnOkClick()
{
    importar([this] { m_import->ImportAll(); });
}

void TDlgImportarDe71::DBGrid1DblClick(int row)
{
    // importar has checked m_import by the time this runs. A row outside the list imports nothing,
    // and the message then shows the counts as reset.
    importar([this, row] {
        if (row >= 0 && row < m_import->rows().size())
            m_import->ImportRow(row);
    });
}
