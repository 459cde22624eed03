/*
 * Dialog that brings patients, agenda, recipes and related files from an older program's data into
 * the current one. The source is found among known paths, by scanning a folder or by picking a
 * file; all three routes end in AbrirOrigen, which builds m_import and fills the grid from its
 * rows. BtnImportarClick then runs the record steps, the file steps and the summary, while a
 * double click imports one patient. The grid only mirrors m_import's rows, so code that changes
 * those rows must refill it. Background cloud sync is paused from the moment the dialog shows
 * until it closes.
 */
#include "exchange/ui/UnitDlgImportar.h"

#include "core/CommandLine.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "exchange/DataFileMaintenance.h"
#include "platform/ini/IniFile.h"
#include "shell/CloudSyncService.h"
#include "shell/FitnessPatterns.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/UnitDlgSelect.h"

#include <QCheckBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Doubles as the dialog's object name and the ini section for its stored settings, so changing it
// would make the dialog forget the options, the last file and the last scanned folder.
const QString Section = u"DlgImportar"_s;

// The titles are narrow UTF-8 strings and must be read with fromUtf8, or the accent in "Acción"
// would be garbled. They also serve as translation keys.
struct Column
{
    const char* title;
    int width;
};
// The order is a contract: rellenarRejilla builds its cells in this order, and OrdenarPorColumna
// picks its comparison by the same 0 to 5 index. A column added here needs a change in both, and
// in the literal 6 of the constructor.
const Column Columns[] = {{"Id", 80}, {"Nombre", 215}, {"IdLocal", 80}, {"Registros", 70}, {"Adjuntos", 73}, {"Acción", 80}};

// Fills the %s marks from left to right, each value taking the first mark still left. "%s of %s"
// with {"2", "5"} becomes "2 of 5". Values beyond the last mark are dropped, and marks without a
// value stay in the text.
QString Fill(QString text, const QStringList& values)
{
    for (const QString& v : values) {
        const qsizetype at = text.indexOf(u"%s"_s);
        if (at >= 0)
            text.replace(at, 2, v);
    }
    return text;
}

// The start date offered when none is stored: 1 January of the year that lies 1825 days before a
// fixed day. From 2023-02-06 that goes back to 2018-02-07, so the result is 2018-01-01, whatever
// today's date is.
QDate DefaultDesde()
{
    return QDate(QDate(2023, 2, 6).addDays(-1825).year(), 1, 1);
}

} // namespace

TDlgImportar::TDlgImportar(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(Section);
    // The two pickers are held as replaceable functions, and their callers treat an empty result
    // as a cancel.
    ElegirCarpeta = [this](const QString& start) { return QFileDialog::getExistingDirectory(this, windowTitle(), start); };
    // The start value is a file or a mask, so absolutePath drops its last part and the dialog
    // opens in the folder that held the last source. The extensions are listed in both cases
    // because name filters can be case-sensitive.
    ElegirFichero = [this](const QString& start) {
        return QFileDialog::getOpenFileName(this, windowTitle(), QFileInfo(start).absolutePath(),
                                            Tra(u"Datos de Orvane 8, 7.0 y 7.1"_s)
                                                + u" (*.QBD *.QB8 *.BFF *.qbd *.qb8 *.bff)"_s);
    };
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(12, 10, 12, 10);
    LblOrigen = new QLabel(Client);
    column->addWidget(LblOrigen);
    auto* sourceRow = new QHBoxLayout;
    EdtOrigen = new QLineEdit(Client);
    EdtOrigen->setObjectName(u"EdtOrigen"_s);
    EdtOrigen->setReadOnly(true);
    sourceRow->addWidget(EdtOrigen, 1);
    auto button = [&](const QString& name) {
        auto* b = new QPushButton(Client);
        b->setObjectName(name);
        sourceRow->addWidget(b);
        return b;
    };
    BtnAutomatico = button(u"BtnAutomatico"_s);
    BtnScan = button(u"BtnScan"_s);
    BtnManual = button(u"BtnManual"_s);
#ifdef Q11_DEVELOPER_TOOLS
    // The data-file maintenance exists in the developer build only, and
    // shows there with the option /Debug.
    BtnDebug = button(u"BtnDebug"_s);
    BtnDebug->setText(u"DEBUG"_s);
    BtnDebug->setVisible(IsDebugOption());
#endif
    column->addLayout(sourceRow);

    auto* body = new QHBoxLayout;
    DBGrid1 = new QTableWidget(0, 6, Client);
    DBGrid1->setObjectName(u"DBGrid1"_s);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    for (int i = 0; i < 6; ++i)
        DBGrid1->setColumnWidth(i, Columns[i].width);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    body->addWidget(DBGrid1, 1);

    auto* opts = new QVBoxLayout;
    // Builds one option box and its row. The caption is kept as a property, not set as the text,
    // because contarContenido rebuilds the visible text from it with a count in front. The object
    // name is also the ini key of the option, so renaming a box loses its stored value.
    auto check = [&](const QString& name, const QString& caption, bool indented) {
        auto* c = new QCheckBox(Client);
        c->setObjectName(name);
        c->setProperty("caption", caption);
        c->setChecked(true);
        if (indented)
            c->setContentsMargins(18, 0, 0, 0);
        auto* row = new QHBoxLayout;
        row->addSpacing(indented ? 18 : 0);
        row->addWidget(c);
        opts->addLayout(row);
        return c;
    };
    CbxIncluirUsuarios = check(u"CbxIncluirUsuarios"_s, u"Usuarios"_s, false);
    CbxIncluirNombresDeConsulta = check(u"CbxIncluirNombresDeConsulta"_s, u"Nombres de Consultas"_s, false);
    CbxIncluirCitasSinPaciente = check(u"CbxIncluirCitasSinPaciente"_s, u"Citas sin Paciente"_s, false);
    CbxIncluirPacientes = check(u"CbxIncluirPacientes"_s, u"Pacientes"_s, false);
    CbxIncluirVisitas = check(u"CbxIncluirVisitas"_s, u"Visitas"_s, true);
    CbxIncluirValoresDeControl = check(u"CbxIncluirValoresDeControl"_s, u"Valores de Control"_s, true);
    CbxIncluirApuntesContables = check(u"CbxIncluirApuntesContables"_s, u"Apuntes de Caja"_s, true);
    CbxIncluirCitas = check(u"CbxIncluirCitas"_s, u"Citas de Agenda"_s, true);
    CbxIncluirCaracteristicasNutricionales =
        check(u"CbxIncluirCaracteristicasNutricionales"_s, u"Encuestas de Hábitos"_s, true);
    CbxIncluirCaracteristicasFitness = check(u"CbxIncluirCaracteristicasFitness"_s, u"Encuestas de Fitness"_s, true);
    CbxIncluirBancosDeRecetas = check(u"CbxIncluirBancosDeRecetas"_s, u"Bancos de Recetas"_s, false);
    CbxIncluirFotosDeRecetas = check(u"CbxIncluirFotosDeRecetas"_s, u"Fotos de Recetas"_s, false);
    CbxIncluirHojasDePremisas = check(u"CbxIncluirHojasDePremisas"_s, u"Hojas de Premisas"_s, false);
    CbxIncluirDietasDeCarpeta = check(u"CbxIncluirDietasDeCarpeta"_s, u"Dietas de Carpeta"_s, false);
    auto* desde = new QHBoxLayout;
    CbxFechaDesde = new QCheckBox(Client);
    CbxFechaDesde->setObjectName(u"CbxFechaDesde"_s);
    DtFechaDesde = new QDateEdit(Client);
    DtFechaDesde->setObjectName(u"DtFechaDesde"_s);
    DtFechaDesde->setCalendarPopup(true);
    desde->addWidget(CbxFechaDesde);
    desde->addWidget(DtFechaDesde, 1);
    opts->addLayout(desde);
    opts->addStretch(1);
    body->addLayout(opts);
    column->addLayout(body, 1);

    // Restore the options.
    auto& ini = m_context.appIni();
    // Restored before the click handlers below are connected, with a missing key meaning checked.
    // The date filter is read apart because it starts off by default.
    for (QCheckBox* c : options())
        c->setChecked(ini.ReadBool(Section, c->objectName(), true));
    CbxFechaDesde->setChecked(ini.ReadBool(Section, CbxFechaDesde->objectName(), false));
    // A missing or unreadable date gives an invalid QDate, which falls back to the default start
    // date.
    const QDate stored = QDate::fromString(ini.ReadString(Section, DtFechaDesde->objectName(), QString()), Qt::ISODate);
    DtFechaDesde->setDate(stored.isValid() ? stored : DefaultDesde());
    DtFechaDesde->setEnabled(CbxFechaDesde->isChecked());
    // Uses toggled, not clicked, so the date field follows the box even when code changes it. The
    // line above sets the starting state, since no signal has been connected until now.
    connect(CbxFechaDesde, &QCheckBox::toggled, DtFechaDesde, &QWidget::setEnabled);
    // Coupling: a patient option checks "Pacientes"; "Pacientes" sets all six.
    connect(CbxIncluirPacientes, &QCheckBox::clicked, this, [this](bool on) {
        for (QCheckBox* c : patientOptions())
            c->setChecked(on);
    });
    // Both directions listen to clicked, which only user action emits, not setChecked. With
    // toggled, checking one patient option would check "Pacientes", whose handler would then check
    // the other five too. Unchecking an option leaves "Pacientes" as it was.
    for (QCheckBox* c : patientOptions())
        connect(c, &QCheckBox::clicked, this, [this](bool on) {
            if (on)
                CbxIncluirPacientes->setChecked(true);
        });

    connect(BtnAutomatico, &QPushButton::clicked, this, [this] { BtnAutomaticoClick(true); });
    connect(BtnScan, &QPushButton::clicked, this, [this] { BtnScanClick(); });
    connect(BtnManual, &QPushButton::clicked, this, [this] { BtnManualClick(); });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGrid1DblClick(row); });
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { OrdenarPorColumna(c); });
#ifdef Q11_DEVELOPER_TOOLS
    PumDEBUG = new QMenu(BtnDebug);
    PumDEBUG->setObjectName(u"PumDEBUG"_s);
    for (const QString& entry : DebugEntries())
        PumDEBUG->addAction(entry, this, [this, entry] { DebugAction(entry); });
    connect(BtnDebug, &QPushButton::clicked, this, [this] { PumDEBUG->popup(QCursor::pos()); });
#endif

    // Callbacks through which the file import asks its questions and reports progress, so that the
    // import itself needs no window. ImportarBancos and ImportarFotosDeRecetas receive the whole
    // set.
    PreguntasFicheros.elegir = [](const QString& title, const QString& text, const QString& buttons) {
        return CallMessageDlgChoice(title, text, buttons, 1, false);
    };
    PreguntasFicheros.buscarBanco = [this](const QString& start, const QString& filter, const QString& title) {
        return QFileDialog::getOpenFileName(this, title, start, FileDialogFilter(filter));
    };
    // Lets the user sort the banks between two lists. Returns nothing on cancel, which differs
    // from an accepted but empty list: that one means no bank was chosen.
    PreguntasFicheros.elegirBancos = [this](const QStringList& banks) -> std::optional<QStringList> {
        TDlgSelect* d = DlgSelect();
        d->ResetDlgSelect();
        // Every bank starts on the side to be imported, so accepting at once takes them all.
        d->LbxSi->addItems(banks);
        // The chooser translates its own captions when shown: ours go after.
        QTimer::singleShot(0, d, [this, d] {
            d->setWindowTitle(Tra(u"Seleccione los Bancos que desea importar..."_s));
            d->LblSi->setText(Tra(u"Bancos a Importar"_s));
            d->LblNO->setText(Tra(u"Bancos que no se importarán"_s));
            d->TraHintsAndAutoSize(d->BtnOK, u"Importar Bancos"_s);
        });
        const bool accepted = d->exec() == QDialog::Accepted;
        // The OK button gets its usual caption back on both outcomes, before the cancel check,
        // because the dialog is not destroyed here and a later user would otherwise find "Importar
        // Bancos" on it.
        d->TraHintsAndAutoSize(d->BtnOK, u"Guardar"_s);
        if (!accepted)
            return std::nullopt;
        QStringList chosen;
        for (int i = 0; i < d->LbxSi->count(); ++i)
            chosen << d->LbxSi->item(i)->text();
        return chosen;
    };
    PreguntasFicheros.mostrarBanco = [](const QString& name) { ShowProgressFor(name, 600); };
    // Returns true to go on and false once the user has cancelled. Between refreshes, 250 apart by
    // WaitPanelElapsed, it returns true without looking at the cancel state, so a cancel takes
    // effect at the next refresh.
    PreguntasFicheros.progreso = [](const QString& text) {
        if (!WaitPanelElapsed(WaitPanel, 250))
            return true;
        WaitPanelShow(WaitPanel, text);
        return !WaitPanelCancelled(WaitPanel);
    };
    PreguntasFicheros.ocultarProgreso = [] { WaitPanelHide(WaitPanel); };
    // The same contract as the file progress, for the record steps: the panel reads like "Visitas:
    // 3 / 10" for index 3 of 10, and a false result asks the run to stop.
    ProgresoPasos = [this](const QString& step, int index, int total) {
        if (!WaitPanelElapsed(WaitPanel, 250))
            return true;
        WaitPanelShow(WaitPanel, Tra(step) + u": "_s + NumToTextFixed(0, index) + u" / "_s + NumToTextFixed(0, total)
                                     + u"\n\n"_s + Tra(u"Pulse \"Escape\" para cancelar"_s));
        return !WaitPanelCancelled(WaitPanel);
    };

    // Defers the opening work until the event loop runs again after showEvent, so the message box
    // of the automatic search does not open inside the show handling.
    TimerInicio = new QTimer(this);
    TimerInicio->setSingleShot(true);
    TimerInicio->setInterval(1);
    connect(TimerInicio, &QTimer::timeout, this, [this] {
        // The flag is copied and cleared before the search starts, so one request gives one search
        // even if the dialog is shown again later.
        const bool search = HacerBusquedaAutomaticaAlAbrir;
        HacerBusquedaAutomaticaAlAbrir = false;
        if (search)
            BtnAutomaticoClick(true);
#ifdef Q11_DEVELOPER_TOOLS
        else if (IsDebugOption() && !m_import) {
            const QString last = m_context.appIni().ReadString(Section, u"LastFile"_s, QString());
            if (!last.isEmpty())
                AbrirOrigen(last);
        }
#endif
    });
    resize(900, 520);
    FormCreate();
    // Nothing can be imported yet; AbrirOrigen enables the button once a source has given at least
    // one row.
    BtnOK->BtnState = PaintedButtonState::Disabled;
}

TDlgImportar::~TDlgImportar()
{
    // Covers a dialog destroyed without passing through done. After a normal close it does
    // nothing, because m_paused is already false.
    setPaused(false);
}

// The six options that depend on "Pacientes". The constructor couples exactly these, so a new
// per-patient option belongs here to take part in the coupling.
QList<QCheckBox*> TDlgImportar::patientOptions() const
{
    return {CbxIncluirVisitas,      CbxIncluirValoresDeControl,           CbxIncluirApuntesContables,
            CbxIncluirCitas,        CbxIncluirCaracteristicasNutricionales, CbxIncluirCaracteristicasFitness};
}

// The boxes whose state is stored, used for both reading and writing so that the two cannot drift
// apart. CbxFechaDesde is left out because its default differs, and is handled separately in both
// places.
QList<QCheckBox*> TDlgImportar::options() const
{
    return QList<QCheckBox*>{CbxIncluirUsuarios, CbxIncluirNombresDeConsulta, CbxIncluirCitasSinPaciente,
                             CbxIncluirPacientes}
           + patientOptions()
           + QList<QCheckBox*>{CbxIncluirBancosDeRecetas, CbxIncluirFotosDeRecetas, CbxIncluirHojasDePremisas,
                               CbxIncluirDietasDeCarpeta};
}

// Reapplies the texts in the current language. "Id" and "IdLocal" are kept as they are; the other
// column titles go through Tra.
void TDlgImportar::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(u"Importar Datos"_s));
    LblOrigen->setText(Tra(u"Fichero / Directorio de Origen:"_s));
    BtnAutomatico->setText(Tra(u"Búsqueda Automática"_s));
    BtnScan->setText(Tra(u"Scan"_s));
    BtnManual->setText(Tra(u"Manual"_s));
    BtnOK->SetHint(Tra(u"Importar Selección"_s));
    BtnCancelar->SetHint(Tra(u"Cerrar"_s));
    BtnVrAutoSize(BtnOK);
    BtnVrAutoSize(BtnCancelar);
    CbxFechaDesde->setText(Tra(u"Desde"_s));
    QStringList titles;
    for (const Column& c : Columns)
        titles << (QLatin1String(c.title) == QLatin1String("Id") || QLatin1String(c.title) == QLatin1String("IdLocal")
                       ? QString::fromUtf8(c.title)
                       : Tra(QString::fromUtf8(c.title)));
    DBGrid1->setHorizontalHeaderLabels(titles);
    // The counted captions and the rows' actions are in the language too.
    contarContenido();
    rellenarRejilla();
}

// Pauses or resumes background sync, but only on a real change, so showEvent, done and the
// destructor may call it in any combination without sending the same request twice in a row. The
// state is recorded even when there is no sync service.
void TDlgImportar::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    if (CloudSyncService* sync = m_context.moduleHooks().cloudSync)
        sync->setBackgroundPaused(paused);
    m_paused = paused;
}

// Runs on every show, so a dialog shown again after done pauses the sync once more and restarts
// the opening timer.
void TDlgImportar::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setPaused(true);
    TimerInicio->start();
}

// The options are stored whatever the result, so cancelling keeps them too. The sync is resumed
// before the base class finishes the dialog.
void TDlgImportar::done(int result)
{
    guardarOpciones();
    setPaused(false);
    TPatronDlg2::done(result);
}

void TDlgImportar::guardarOpciones()
{
    auto& ini = m_context.appIni();
    for (QCheckBox* c : options())
        ini.WriteBool(Section, c->objectName(), c->isChecked());
    ini.WriteBool(Section, CbxFechaDesde->objectName(), CbxFechaDesde->isChecked());
    ini.WriteString(Section, DtFechaDesde->objectName(), DtFechaDesde->date().toString(Qt::ISODate));
}

// Shows a one-button message. The text is recorded first, so UltimoMensaje already holds it while
// the message is open.
void TDlgImportar::avisar(const QString& title, const QString& text)
{
    UltimoMensaje = text;
    CallMessageDlgChoice(title, text, Tra(u"Cerrar"_s), 1, false);
}

// Each entry has the form "label=path", where the path may be a mask such as *.BFF. A non-empty
// stored setting, with entries separated by '|', replaces the built-in list instead of adding to
// it.
QStringList TDlgImportar::Candidatos() const
{
    const QString stored = m_context.appIni().ReadString(Section, u"Candidatos"_s, QString());
    if (!stored.isEmpty())
        return stored.split(u'|', Qt::SkipEmptyParts);
    // The older installations' folders, as they would lie under this system's
    // shared data folder and the user's home.
    const QString shared = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString home = QDir::homePath();
    return {u"Orvane 8.0="_s + shared + u"/Velmora/Orvane/8/Datos/Datos.QB8"_s,
            u"Orvane 7.1="_s + home + u"/Orvane/Orvane7/Datos.QBD"_s,
            u"Orvane 7.1="_s + home + u"/Orvane/Orvane7.1/Datos.QBD"_s,
            u"Orvane 7.0="_s + home + u"/Orvane/Orvane7/Datos/*.BFF"_s,
            u"Orvane 7.0="_s + home + u"/Orvane/Orvane7.0/Datos/*.BFF"_s};
}

// Looks for the known sources and offers those found. With interactive false nothing is shown or
// opened: the choices are only left in LastBtnAutomaticoClickResult, each followed by '|'.
void TDlgImportar::BtnAutomaticoClick(bool interactive)
{
    QStringList choices;
    QStringList paths;
    for (const QString& candidate : Candidatos()) {
        // Candidates are tested one by one so that each hit keeps its own label. The path kept is
        // the candidate's own, mask included, and AbrirOrigen resolves it later.
        const QStringList found = exchange::ImportOlder::BuscarCandidatos({candidate});
        if (found.isEmpty())
            continue;
        const QString label = candidate.section(u'=', 0, 0);
        const QString path = candidate.section(u'=', 1);
        const QFileInfo info(path);
        // choices and paths grow together, and the answer below is used as an index into paths, so
        // an entry must be added to both or to neither.
        choices << info.fileName() + u'='
                       + Fill(m_context.dictionary().Str(467, u"Se encontró un fichero %s en el directorio %s de tipo %s."_s),
                              {info.fileName(), QDir::toNativeSeparators(info.absolutePath()), label});
        paths << path;
    }
    if (!interactive) {
        LastBtnAutomaticoClickResult.clear();
        for (const QString& c : choices)
            LastBtnAutomaticoClickResult += c + u'|';
        return;
    }
    QString buttons;
    for (const QString& c : choices)
        buttons += c + u'|';
    buttons += m_context.dictionary().Str(
        468, u"Escanear=Buscará ficheros en la unidad de disco o directorio que indique|Manual=Buscar manualmente en las "
             "unidades de disco del sistema|Cerrar|"_s);
    const int answer = CallMessageDlgChoice(
        windowTitle(),
        Fill(m_context.dictionary().Str(469, u"Se localizaron %s ficheros de datos. ¿Que desea hacer ahora?"_s),
             {QString::number(paths.size())}),
        buttons, 1, false);
    // Answers count from 1: first the sources found, then the fixed buttons. With two sources, 1
    // and 2 open them, 3 scans, 4 goes to the manual picker and 5 closes. The dictionary text must
    // therefore keep its buttons in this order.
    if (answer >= 1 && answer <= paths.size())
        AbrirOrigen(paths[answer - 1]);
    else if (answer == paths.size() + 1)
        BtnScanClick();
    else if (answer == paths.size() + 2)
        BtnManualClick();
}

// Searches a chosen folder for older data files and lets the user pick one. The folder is
// remembered as soon as it is chosen, whatever the scan finds.
void TDlgImportar::BtnScanClick()
{
    auto& ini = m_context.appIni();
    const QString folder = ElegirCarpeta ? ElegirCarpeta(ini.ReadString(Section, u"LastScanDir"_s, QDir::homePath())) : QString();
    if (folder.isEmpty())
        return;
    ini.WriteString(Section, u"LastScanDir"_s, folder);
    QStringList found;
    {
        // The inner block ends before the question is asked, so the wait panel is gone by then,
        // and it is also hidden if the scan throws.
        const auto hide = qScopeGuard([] { WaitPanelHide(WaitPanel); });
        found = exchange::ImportOlder::Escanear(folder, [](const QString& dir) {
            if (!WaitPanelElapsed(WaitPanel, 250))
                return true;
            QString mask = dir + u"/*.*"_s;
            // Long paths are cut in the middle so the panel shows both ends: the first 3
            // characters, "..." and the last 21. A mask of 40 characters is shown as 27.
            if (mask.size() > 25)
                mask = mask.left(3) + u"..."_s + mask.right(21);
            WaitPanelShow(WaitPanel, u"Path: "_s + mask + u"\n\nPulse \"Escape\" para cancelar"_s);
            return !WaitPanelCancelled(WaitPanel);
        });
    }
    QString buttons;
    // Buttons are numbered from 1 to match the answer, so button 3 opens found[2].
    for (int i = 0; i < found.size(); ++i)
        buttons += QString::number(i + 1) + u'=' + QDir::toNativeSeparators(found[i]) + u'|';
    const int answer = CallMessageDlgChoice(
        windowTitle(),
        Fill(m_context.dictionary().Str(477, u"Se localizaron %s ficheros de datos. ¿Cual elije?"_s),
             {QString::number(found.size())}),
        buttons, 1, false);
    if (answer >= 1 && answer <= found.size())
        AbrirOrigen(found[answer - 1]);
}

void TDlgImportar::BtnManualClick()
{
    const QString chosen =
        ElegirFichero ? ElegirFichero(m_context.appIni().ReadString(Section, u"LastFile"_s, QDir::homePath())) : QString();
    if (!chosen.isEmpty())
        AbrirOrigen(chosen);
}

// Makes the progress callback handed to CargarLineas. With an empty step the panel shows the text
// alone, otherwise "step: text". As with the other callbacks, false means the user cancelled.
exchange::ImportOlder::Progress TDlgImportar::progreso(const QString& step)
{
    return [step](const QString& text) {
        if (!WaitPanelElapsed(WaitPanel, 250))
            return true;
        WaitPanelShow(WaitPanel, (step.isEmpty() ? text : step + u": "_s + text) + u"\n\nPulse \"Escape\" para cancelar"_s);
        return !WaitPanelCancelled(WaitPanel);
    };
}

// Opens a source and makes it the current one. Throws AppError when the file is missing or
// unreadable, or when the data folders are unavailable.
void TDlgImportar::AbrirOrigen(const QString& given)
{
    // The grid and the button are reset before anything can fail, so after an error
    // BtnImportarClick still refuses to run.
    DBGrid1->setRowCount(0);
    BtnOK->BtnState = PaintedButtonState::Disabled;
    BtnOK->update();
    const QString path = exchange::ImportOlder::SourceMask(given);
    QString checked = path;
    // A 7.0 source is a set of files named by a mask, which cannot be tested as a file itself. The
    // first match by name stands in for it: with A.BFF and B.BFF, A.BFF is checked while path
    // stays the mask. With no match the mask is checked and fails as not found.
    if (path.endsWith(u"*.BFF"_s)) {
        const QFileInfo mask(path);
        const QStringList files = QDir(mask.absolutePath()).entryList({u"*.BFF"_s}, QDir::Files, QDir::Name);
        checked = files.isEmpty() ? path : QDir(mask.absolutePath()).filePath(files.first());
    }
    const QFileInfo info(checked);
    if (!info.isFile())
        throw AppError(u"E97UDI: File not found. \""_s + checked + u'"');
    if (!info.isReadable())
        throw AppError(u"E96UDI: File is not Readable \""_s + checked + u'"');
    EdtOrigen->setText(QDir::toNativeSeparators(path));
    // Stored before the lines are loaded, so a source that then fails to load is still the
    // starting point of the next manual pick.
    m_context.appIni().WriteString(Section, u"LastFile"_s, path);
    ModuleHooks& hooks = m_context.moduleHooks();
    if (!hooks.dataFolderFiles)
        throw AppError(Tra(u"Las carpetas de datos no están disponibles."_s));
    m_import = std::make_unique<exchange::ImportOlder>(m_context.facade(), *hooks.dataFolderFiles);
    // The old folders belong to the previous source. They are cleared now because the new ones are
    // worked out only after loading, and a failed load must not leave them behind.
    m_carpetas = {};
    // Set before CargarLineas, so that a notice raised during loading already has somewhere to go.
    m_import->AvisoSinAdjuntos = [this](const QString& folder) {
        avisar(Tra(u"Aviso"_s),
               Fill(m_context.dictionary().Str(478, u"Al no existir (o estar vacia) la carpeta \"%s\" no podrán "
                                                    "importarse los ficheros adjuntos de los pacientes."_s),
                    {QDir::toNativeSeparators(folder)}));
    };
    {
        const auto hide = qScopeGuard([] { WaitPanelHide(WaitPanel); });
        m_import->CargarLineas(path, progreso(QString()));
    }
    m_carpetas = exchange::CarpetasDeOrigen(m_import->TipoOrigen(), path);
    // The new rows come in load order, so an arrow left over from sorting the previous source
    // would be false.
    DBGrid1->horizontalHeader()->setSortIndicatorShown(false);
    rellenarRejilla();
    contarContenido();
    if (DBGrid1->rowCount() > 0) {
        BtnOK->BtnState = PaintedButtonState::AtRest;
        BtnOK->update();
    }
}

// Rebuilds the grid from the import's rows. Grid row i must stay row i of rows(), because a double
// click passes its row number straight to ImportarPaciente.
void TDlgImportar::rellenarRejilla()
{
    if (!m_import)
        return;
    const auto& rows = m_import->rows();
    DBGrid1->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const exchange::ImportRow& row = rows[i];
        QString accion = Tra(row.Accion);
        const QStringList cells = {QString::number(row.Id), row.NombreApellidos, row.IdLocal,
                                   row.Registros(),         row.Adjuntos(),      accion};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c != 1 && c != 5)
                item->setTextAlignment(Qt::AlignCenter);
            if (c == 5 && !row.Parecido.isEmpty())
                item->setToolTip(Tra(u"Parecido a"_s) + u' ' + row.Parecido);
            // The table takes ownership of the item and deletes the one it replaces, so refilling
            // does not pile up cells.
            DBGrid1->setItem(i, c, item);
        }
    }
}

// Puts the number of items available in front of each caption, such as "12 x Visitas". Record
// counts come from the import and file counts from the source folders. With no source open the
// record counts start from an empty set, so the captions can be built at any time.
void TDlgImportar::contarContenido()
{
    const exchange::ImportContentCounts n = m_import ? m_import->ContentCounts() : exchange::ImportContentCounts{};
    const exchange::OlderFileCounts files = exchange::ContarFicheros(m_carpetas);
    const std::pair<QCheckBox*, int> counts[] = {
        {CbxIncluirUsuarios, n.Usuarios},
        {CbxIncluirNombresDeConsulta, n.NombresDeConsultas},
        {CbxIncluirCitasSinPaciente, n.CitasSinPaciente},
        {CbxIncluirPacientes, n.Pacientes},
        {CbxIncluirVisitas, n.Visitas},
        {CbxIncluirValoresDeControl, n.ValoresDeControl},
        {CbxIncluirApuntesContables, n.ApuntesDeCaja},
        {CbxIncluirCitas, n.CitasDeAgenda},
        {CbxIncluirCaracteristicasNutricionales, n.EncuestasDeHabitos},
        {CbxIncluirCaracteristicasFitness, n.EncuestasDeFitness},
        {CbxIncluirBancosDeRecetas, files.Bancos},
        {CbxIncluirFotosDeRecetas, files.FotosDeRecetas},
        {CbxIncluirHojasDePremisas, files.HojasDePremisas},
        {CbxIncluirDietasDeCarpeta, files.DietasDeCarpeta},
    };
    for (const auto& [box, count] : counts) {
        const QString caption = box->property("caption").toString();
        box->setText(NumToTextFixed(0, count) + u" x "_s
                     + (caption == u"Citas sin Paciente" ? caption : Tra(caption)));
    }
}

// Takes a snapshot of the boxes, so changing them during a run does not affect it.
exchange::ImportOptions TDlgImportar::opciones() const
{
    exchange::ImportOptions o;
    o.Usuarios = CbxIncluirUsuarios->isChecked();
    o.NombresDeConsulta = CbxIncluirNombresDeConsulta->isChecked();
    o.CitasSinPaciente = CbxIncluirCitasSinPaciente->isChecked();
    o.Pacientes = CbxIncluirPacientes->isChecked();
    o.Visitas = CbxIncluirVisitas->isChecked();
    o.ValoresDeControl = CbxIncluirValoresDeControl->isChecked();
    o.ApuntesContables = CbxIncluirApuntesContables->isChecked();
    o.Citas = CbxIncluirCitas->isChecked();
    o.CaracteristicasNutricionales = CbxIncluirCaracteristicasNutricionales->isChecked();
    o.CaracteristicasFitness = CbxIncluirCaracteristicasFitness->isChecked();
    o.UsarFechaDesde = CbxFechaDesde->isChecked();
    // A date as a count of days from 1899-12-30: 2018-01-01 gives 43101. The value is filled in
    // even when the filter is off; UsarFechaDesde tells whether it counts.
    o.FechaDesde = QDate(1899, 12, 30).daysTo(DtFechaDesde->date());
    return o;
}

void TDlgImportar::BtnOKClick()
{
    BtnImportarClick();
}

// Runs the full import: records first, then files, then the summary. The summary appears after a
// cancel or an AppError too, since part of the data may already be in.
void TDlgImportar::BtnImportarClick()
{
    if (!m_import || BtnOK->BtnState == PaintedButtonState::Disabled)
        return;
    // Disabled for the run and not enabled again afterwards. AbrirOrigen does that, so importing
    // again with this button means opening a source first.
    BtnOK->BtnState = PaintedButtonState::Disabled;
    BtnOK->update();
    // A double click may already have imported single patients from the same source, and the
    // summary must count this run alone.
    m_import->ResetCounters();
    if (m_context.session().SincroEnVivo()) {
        const int answer = CallMessageDlgChoice(
            Tra(u"Aviso"_s),
            m_context.dictionary().Str(
                470, u"Los datos importados en otro ordenador que comparta la misma cuenta de sincronización llegarán "
                     "a este ordenador al sincronizar, por lo que no es necesario importarlos de nuevo. ¿Que desea hacer?"_s),
            m_context.dictionary().Str(471, u"Continuar=Procede a la importación de todos modos.|Cancelar=Cancelar la "
                                            "importación para realizar una \"Sincronización de Datos\"."_s),
            1, false);
        // Any answer but "Continuar" counts as a cancel. The dialog is closed before the sync
        // window opens, and done lifts the background pause on the way, so the sync does not start
        // while still held back by this dialog.
        if (answer != 1) {
            hide();
            done(QDialog::Rejected);
            if (SyncDialogHook* sync = m_context.moduleHooks().syncDialog)
                sync->open(false, false);
            return;
        }
    }
    try {
        bool completo = false;
        {
            // The guard hides the panel and refreshes the grid on every way out, including an
            // exception, because rows imported before an error have changed as well.
            const auto after = qScopeGuard([this] {
                WaitPanelHide(WaitPanel);
                rellenarRejilla();
            });
            completo = m_import->ImportarTodo(opciones(), ProgresoPasos);
        }
        // Escape in a record step skips the files as well.
        if (completo)
            importarFicheros();
    } catch (const AppError& e) {
        // The run ends at the error; the summary still says what was brought over.
        ShowExceptionReport(e);
    }
    // Lines the import did not recognise are shown together, separated by blank lines, if the
    // program has a text viewer installed.
    if (!m_import->UnknownLines().isEmpty() && Hooks().showText)
        Hooks().showText(windowTitle(), m_import->UnknownLines().join(u"\n\n"_s));
    resumen();
}

// Imports the banks, photos, premise sheets and folder diets that are checked. Runs only after the
// record steps have finished, as it relies on the source type and folders of the open source.
void TDlgImportar::importarFicheros()
{
    DataFolderFilesHook* hook = m_context.moduleHooks().dataFolderFiles;
    if (!hook)
        return;
    exchange::ImportOlderFiles files(m_context.facade(), *hook, m_context.dictionary(), m_context.dataRoot(),
                                     m_import->TipoOrigen(), m_carpetas, m_import->ConFic);
    // A converter set on the dialog replaces the importer's own; left empty, the importer's stays
    // in place.
    if (ConvertirBancoQ8)
        files.ConvertirBancoQ8 = ConvertirBancoQ8;
    if (ConvertirBanco70)
        files.ConvertirBanco70 = ConvertirBanco70;
    if (CbxIncluirBancosDeRecetas->isChecked()) {
        const exchange::OlderBanksEnd end = files.ImportarBancos(PreguntasFicheros);
        // Both endings also skip the photos, sheets and diets. Only the cancelled one is reported.
        // The caller still shows the summary.
        if (end == exchange::OlderBanksEnd::SinMasPasos)
            return;
        if (end == exchange::OlderBanksEnd::Cancelado) {
            ShowExceptionReport(u"L426: Canceled bu user"_s);
            return;
        }
    }
    if (CbxIncluirFotosDeRecetas->isChecked())
        files.ImportarFotosDeRecetas(PreguntasFicheros);
    if (CbxIncluirHojasDePremisas->isChecked())
        files.ImportarHojasDePremisas();
    if (CbxIncluirDietasDeCarpeta->isChecked())
        files.ImportarDietasDeCarpeta();
}

// The values follow the order of the %s marks, so a translation has to keep patients, records,
// files and others in that order.
void TDlgImportar::resumen()
{
    avisar(Tra(u"Importación Finalizada"_s),
           Fill(Tra(u"Se importaron %s Pacientes, %s registros %s ficheros y %s otros."_s),
                {NumToTextFixed(0, m_import->ConPac), NumToTextFixed(0, m_import->ConReg),
                 NumToTextFixed(0, m_import->ConFic), NumToTextFixed(0, m_import->ConOtros)}));
}

// Sorts the import's rows, not the table, to keep grid and import indexes equal. The order is
// always ascending; a second click on the same title does not reverse it.
void TDlgImportar::OrdenarPorColumna(int column)
{
    if (!m_import || column < 0 || column > 5)
        return;
    auto& rows = m_import->rows();
    const auto less = [this, column](const exchange::ImportRow& a, const exchange::ImportRow& b) {
        switch (column) {
        case 0: return a.Id < b.Id;
        case 1: return QString::localeAwareCompare(a.NombreApellidos, b.NombreApellidos) < 0;
        // An unmatched row (no local id) comes first, as a null does.
        case 2: return a.IdLocal.toLongLong() < b.IdLocal.toLongLong();
        // Compares new items first and totals only on a tie: 2 new of 10 comes before 2 of 15, and
        // both before 3 of 3.
        case 3: return std::pair(a.RegNuevos, a.RegTotales) < std::pair(b.RegNuevos, b.RegTotales);
        case 4: return std::pair(a.AdjNuevos, a.AdjTotales) < std::pair(b.AdjNuevos, b.AdjTotales);
        default: return QString::localeAwareCompare(Tra(a.Accion), Tra(b.Accion)) < 0;
        }
    };
    // Being stable, it keeps the previous order among equal rows: sorting by name and then by
    // action lists each action's patients by name.
    std::stable_sort(rows.begin(), rows.end(), less);
    DBGrid1->horizontalHeader()->setSortIndicatorShown(true);
    DBGrid1->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    rellenarRejilla();
}

// Imports the one patient of that row with the current options, without the file steps or the sync
// question of the full import.
void TDlgImportar::DBGrid1DblClick(int row)
{
    if (!m_import || row < 0 || row >= m_import->rows().size())
        return;
    m_import->ResetCounters();
    {
        // Refreshes the row's counts and action even if the import throws. The error then goes on
        // to the caller and no summary is shown.
        const auto after = qScopeGuard([this] { rellenarRejilla(); });
        m_import->ImportarPaciente(row, opciones());
    }
    avisar(Tra(u"Importación Finalizada"_s),
           Fill(Tra(u"Se importaron %s Pacientes con %s registros %s ficheros y %s otros."_s),
                {NumToTextFixed(0, m_import->ConPac), NumToTextFixed(0, m_import->ConReg),
                 NumToTextFixed(0, m_import->ConFic), NumToTextFixed(0, m_import->ConOtros)}));
}

#ifdef Q11_DEVELOPER_TOOLS
// The position of each entry matters: DebugAction compares the chosen text with entries 0 to 4 by
// index, so a new entry goes at the end or the indexes there must be moved.
const QStringList& TDlgImportar::DebugEntries()
{
    static const QStringList entries{u"Borra TODO el fichero!!"_s, u"Recargar Lineas"_s, u"Borra tabla BORRADOS"_s,
                                     u"Compactar fichero datos.qb11"_s, u"Volver al Datos.QB11 de instalación"_s};
    return entries;
}

// Only the first button, "Sí", gives true; any other answer counts as a refusal.
bool TDlgImportar::confirmar(const QString& title, const QString& question)
{
    return CallMessageDlgChoice(title, question, Tra(u"Sí"_s) + u'|' + Tra(u"No"_s), 2, false) == 1;
}

// Builds the import again from the last source, since its rows were worked out against data that
// maintenance has just changed. Does nothing if no source has been opened.
void TDlgImportar::recargarLineas()
{
    if (!m_import)
        return;
    const QString last = m_context.appIni().ReadString(Section, u"LastFile"_s, QString());
    if (!last.isEmpty())
        AbrirOrigen(last);
}

void TDlgImportar::DebugAction(const QString& entry)
{
    const QStringList& entries = DebugEntries();
    exchange::DataFileMaintenance maintenance(m_context.data(), m_context.facade(), m_context.dataRoot());
    if (entry == entries.at(0)) {
        if (!confirmar(entry, u"Borrará todo el fichero y creará uno en blanco. ¿Esta seguro?"_s))
            return;
        maintenance.emptyDataFile();
        avisar(entry, u"Finalizado!!"_s);
        recargarLineas();
    } else if (entry == entries.at(1)) {
        recargarLineas();
    } else if (entry == entries.at(2)) {
        const exchange::SizeChange n = maintenance.clearDeletedTable();
        avisar(entry, u"La tabla BORRADOS tenia "_s + QString::number(n.before) + u" registros y ahora tiene "_s
                          + QString::number(n.after));
    } else if (entry == entries.at(3)) {
        const exchange::SizeChange n = maintenance.compact();
        avisar(entry, u"La DB ocupaba "_s + SizeToText(n.before) + u" y ahora ocupa "_s + SizeToText(n.after));
    } else if (entry == entries.at(4)) {
        const QString source = m_context.appIni().ReadString(Section, u"DatosDeInstalacion"_s, QString());
        // Checked before the question, so the user is not asked to confirm a restore that has no
        // file to restore from.
        if (source.isEmpty())
            throw AppError(u"DlgImportar, DatosDeInstalacion: no configurado."_s);
        if (!confirmar(entry, u"¿Esta seguro?"_s))
            return;
        maintenance.restoreFrom(source);
        // The installation file may predate the fitness patterns every data file holds.
        AnadePatronesDeCaracteristicasFitnessTRV(m_context.facade());
        avisar(entry, u"Finalizado!!"_s);
        recargarLineas();
    }
}
#endif
