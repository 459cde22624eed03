/*
 * Lists contacts and lets the user write to the one on the current row or delete that patient.
 * Reload takes a ticket from NumProceso and asks LoadContacts only for the computed columns that
 * are showing, so ColumnsChosen loads again when one more of them appears. updateButtons ties the
 * two actions to the current row and the user's privileges. Column widths live in m_widths: read
 * from the ini file on construction, used as defaults while showing, and written back when the
 * dialog ends.
 */
#include "practice/ui/UnitDlgGestionDeContactos.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {
const QString Section = QStringLiteral("DlgGestionDeContactos");
}

TDlgGestionDeContactos::TDlgGestionDeContactos(ShellContext& context, QWidget* parent)
    : TDlgListaConfigurable(context, QStringLiteral("QBF"), parent)
{
    setObjectName(QStringLiteral("DlgGestionDeContactos"));
    cash::DefineContactFields(Cds);
    Cds.createDataSet();
    for (const dataset::FieldDef& d : Cds.fieldDefs()) {
        // A missing entry reads as 0 and is left out of m_widths, which is how fitColumnsToValues
        // later knows that the column has no kept width.
        const int w = context.appIni().ReadInteger(Section, d.name + QStringLiteral("_Width"), 0);
        if (w > 0)
            m_widths.insert(d.name, w);
    }
    BtnVrEmail = ToolButton(QStringLiteral("BtnVrEmail"), QStringLiteral("eMail"), QString());
    BtnQuitarPaciente = ToolButton(QStringLiteral("BtnQuitarPaciente"), QStringLiteral("_Eliminar"), QString());
    ToolRow()->addWidget(BtnVrEmail);
    ToolRow()->addStretch(1);
    ToolRow()->addWidget(BtnQuitarPaciente);
    connect(BtnVrEmail, &PaintedImageButton::clicked, this, [this] { Email(); });
    connect(BtnQuitarPaciente, &PaintedImageButton::clicked, this, [this] { QuitarPaciente(); });
    connect(Dbg->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
    // A model reset clears the current row without emitting currentRowChanged, so without this
    // second connection the buttons would keep the state of a row that is gone.
    connect(Model, &QAbstractItemModel::modelReset, this, [this] { updateButtons(); });
    TraducirSiCambioIdioma();
}

TDlgGestionDeContactos::~TDlgGestionDeContactos() = default;

QString TDlgGestionDeContactos::WindowTitle() const
{
    return Tra(QStringLiteral("Gestión de Contactos"));
}

void TDlgGestionDeContactos::TraducirSiCambioIdioma()
{
    TDlgListaConfigurable::TraducirSiCambioIdioma();
    // This button is the last one created, so once it is set BtnVrEmail exists too.
    if (!BtnQuitarPaciente)
        return;
    TraHintsAndAutoSize(BtnVrEmail, QStringLiteral("Email"));
    TraHintsAndAutoSize(BtnQuitarPaciente, QStringLiteral("Eliminar Paciente"));
}

QString TDlgGestionDeContactos::FieldTitle(const QString& field) const
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("Paciente"), QStringLiteral("Paciente")},   {QStringLiteral("Sexo"), QStringLiteral("Sexo")},
        {QStringLiteral("Aniv"), QStringLiteral("Aniv.")},          {QStringLiteral("Saldo"), QStringLiteral("Saldo")},
        {QStringLiteral("Email"), QStringLiteral("Email")},         {QStringLiteral("Diagnostico"), QStringLiteral("Diagnóstico")},
        {QStringLiteral("Telefono"), QStringLiteral("Teléfono")},   {QStringLiteral("CP"), QStringLiteral("CP")},
        {QStringLiteral("DiaUV"), QStringLiteral("Última Visita")}, {QStringLiteral("Consulta"), QStringLiteral("Consulta")},
        {QStringLiteral("Estado"), QStringLiteral("Estado")},       {QStringLiteral("NumVisitas"), QStringLiteral("Núm. Visitas")}};
    return titles.contains(field) ? Tra(titles.value(field)) : field;
}

QStringList TDlgGestionDeContactos::HiddenFields() const
{
    return cash::ContactHiddenFields();
}

// A kept width wins over the base default. It is counted in widths of the letter 'o', the unit in
// which saveWidths stores it.
int TDlgGestionDeContactos::DefaultWidth(const QString& field) const
{
    return m_widths.value(field, TDlgListaConfigurable::DefaultWidth(field));
}

QString TDlgGestionDeContactos::FormatValue(const QString& field, const QVariant& value) const
{
    // Shows the day and short month name and drops the year, so a date on the 5th of the third
    // month gives 5 and the short name of month 3. Null values go to the base formatting.
    if (field == u"Aniv" && value.isValid() && !value.isNull())
        return QString::number(ToQDate(value.toDouble()).day()) + u' ' + ShortMonthName(ToQDate(value.toDouble()).month());
    return TDlgListaConfigurable::FormatValue(field, value);
}

void TDlgGestionDeContactos::showEvent(QShowEvent* event)
{
    TDlgListaConfigurable::showEvent(event);
    updateButtons();
}

void TDlgGestionDeContactos::updateButtons()
{
    const auto look = [](PaintedImageButton* b, bool on) {
        const auto state = on ? BtnTag::AtRest : BtnTag::Disabled;
        // This runs at every row change, so a button is repainted only when its state really
        // differs.
        if (b->BtnState != state) {
            b->BtnState = state;
            b->RepaintButton();
        }
    };
    look(BtnQuitarPaciente, Context().session().TienePrivilegios(QStringLiteral("A")) && !PatientIdOfRow().isEmpty());
    const dataset::Field* email = Cds.findField(u"Email");
    // recNo counts from 1 and rowAt from 0. A recNo of 0 becomes -1, which the range test below
    // rejects before any row is read.
    const int row = Cds.recNo() - 1;
    look(BtnVrEmail, email && row >= 0 && row < Cds.recordCount()
                         && !Cds.rowAt(row).at(email->index()).toString().trimmed().isEmpty());
}

// The flags are filled by position, in the order last visit, number of visits, balance, and must
// follow the member order of ContactComputed.
cash::ContactComputed TDlgGestionDeContactos::ShownComputed() const
{
    const QStringList c = Model->columns();
    return {c.contains(QStringLiteral("DiaUV")), c.contains(QStringLiteral("NumVisitas")), c.contains(QStringLiteral("Saldo"))};
}

void TDlgGestionDeContactos::Reload()
{
    // Each load takes a new ticket, and starting another makes this one stale. The ticket is
    // tested after the pending events and is also handed to LoadContacts.
    const int ticket = NumProceso.start();
    BtnListado->BtnState = BtnTag::Disabled;
    BtnListado->RepaintButton();
    const cash::ContactComputed shown = ShownComputed();
    // A load asked for while this one waits for pending events supersedes it.
    QCoreApplication::processEvents();
    // A Reload started by one of those events ran inside processEvents, so this older call leaves
    // without touching the rows or the button.
    if (!NumProceso.current(ticket))
        return;
    RecordFacade& facade = Context().facade();
    const QString record = Tra(QStringLiteral("Registro: "));
    const QString escape = Tra(QStringLiteral("Pulse \"Escape\" para cancelar"));
    qint64 last = 0;
    const auto progress = [&](int done, int total) {
        if (LoadProgress)
            return LoadProgress(done, total);
        // Updates the panel at most once every 250 ms; calls in between return true and let the
        // load go on. The panel's answer is negated because it is true when the user cancels.
        if (TickCountMs() - last < 250)
            return true;
        last = TickCountMs();
        return !WaitPanelStep(WaitPanel, record + NumToText(0, true, done) + QStringLiteral(" de ")
                                             + NumToText(0, true, total) + QStringLiteral("\r\n\r\n") + escape);
    };
    try {
        LastLoad = cash::LoadContacts(
            Context().data(), &facade, Cds, shown, NumProceso, ticket,
            [&facade](int n) { return n > 0 ? facade.GetNombreConsulta(n) : QString(); },
            [&facade](int n) { return facade.GetNombreEstado(n); }, progress);
    } catch (...) {
        WaitPanelHide(WaitPanel);
        throw;
    }
    WaitPanelHide(WaitPanel);
    // A superseded load must not filter, move the cursor or enable the button, since the rows now
    // belong to the newer one.
    if (LastLoad.superseded)
        return;
    m_rowsReloaded = true;
    BtnListado->BtnState = BtnTag::AtRest;
    BtnListado->RepaintButton();
    Cds.first();
    AplicarFiltro();
    // Runs after the filter so that the values measured are those the model shows.
    fitColumnsToValues();
}

void TDlgGestionDeContactos::fitColumnsToValues()
{
    // A column without a width kept from an earlier showing grows to hold its
    // longest value (an e-mail address, a diagnosis), within half the grid.
    const int room = std::max(Dbg->viewport()->width() / 2, 1);
    const QFontMetrics metrics(Dbg->font());
    for (int c = 0; c < Model->columnCount(); ++c) {
        if (Dbg->isColumnHidden(c) || m_widths.contains(Model->columns().at(c)))
            continue;
        int widest = 0;
        for (int r = 0; r < Model->rowCount(); ++r)
            widest = std::max(widest, metrics.horizontalAdvance(Model->index(r, c).data(Qt::DisplayRole).toString()));
        // Adds 12 pixels of margin and caps the result: in a 500 pixel viewport, a longest value
        // of 300 asks for 312 and gets 250. The next test only widens, so a column that is already
        // wider keeps its width.
        const int wanted = std::min(widest + 12, room);
        if (wanted > Dbg->columnWidth(c))
            Dbg->setColumnWidth(c, wanted);
    }
}

void TDlgGestionDeContactos::ColumnsChosen(const QStringList& fields)
{
    // Must be read before ApplyChosenColumns, which changes the columns that ShownComputed looks
    // at.
    const cash::ContactComputed before = ShownComputed();
    ApplyChosenColumns(fields);
    const cash::ContactComputed now = ShownComputed();
    // Only a computed column that was hidden and now shows needs a load, as its values were not
    // asked for before. Hiding columns or showing ordinary ones uses the rows already there.
    if ((now.diaUV && !before.diaUV) || (now.numVisitas && !before.numVisitas) || (now.saldo && !before.saldo))
        Reload();
}

void TDlgGestionDeContactos::Email()
{
    const dataset::Field* email = Cds.findField(u"Email");
    const dataset::Field* name = Cds.findField(u"Paciente");
    const int row = Cds.recNo() - 1;
    // The row and the button state are tested again because Email is a method of its own and does
    // not rely on being reached through an enabled button.
    if (!email || row < 0 || row >= Cds.recordCount() || BtnVrEmail->BtnState == BtnTag::Disabled)
        return;
    const QString address = Cds.rowAt(row).at(email->index()).toString().trimmed();
    if (address.isEmpty())
        return;
    TShellWindows* windows = ShellWindows(Context());
    if (!windows) {
        NotAvailable(Tra(QStringLiteral("Email")));
        return;
    }
    const QString contact = Cds.rowAt(row).at(name->index()).toString() + QStringLiteral(" <") + address + u'>';
    TDlgEmail& dlg = windows->DlgEmail();
    dlg.ModoAutomatico = false;
    // The title is set from the event loop, once exec is running, so it replaces one set while the
    // dialog opens. The caption is captured by value because the local text is needed later, and
    // the dialog as context cancels the call if it is destroyed first.
    QTimer::singleShot(0, &dlg, [&dlg, caption = Tra(QStringLiteral("Enviar Email a...")) + u' ' + contact] {
        dlg.setWindowTitle(caption);
    });
    // The dialog is obtained by reference from the shell's windows and could still hold an earlier
    // message, so recipient, subject and body are all set. The body starts with two line breaks,
    // leaving room to write above the configured closing text.
    dlg.TxtDestinatario->setText(contact);
    dlg.TxtAsunto->clear();
    dlg.TxtCuerpo->setPlainText(QStringLiteral("\r\n\r\n") + Context().settings().Live().Email.TxtFinalDeTexto);
    dlg.ColocaSegunControl(BtnVrEmail, TAlign::alRight);
    dlg.exec();
}

void TDlgGestionDeContactos::QuitarPaciente()
{
    // The privilege is checked again at this point, since the button only shows what was true at
    // the last updateButtons.
    if (BtnQuitarPaciente->BtnState == BtnTag::Disabled
        || !Context().session().TienePrivilegios(QStringLiteral("A")))
        return;
    // The id is fixed before the question is asked, so the deletion applies to the patient named
    // in it even if the current row changes meanwhile.
    const QString id = PatientIdOfRow();
    if (id.isEmpty())
        return;
    const dataset::Field* name = Cds.findField(u"Paciente");
    const QString patient = Cds.rowAt(Cds.recNo() - 1).at(name->index()).toString().toUpper();
    TModDic& dic = Context().dictionary();
    const QString text = dic.Str(351, QStringLiteral("Se procede a eliminar, de forma permanente e irrecuperable, toda la "
                                                     "información referente al paciente que se indica. ¿Quiere continuar "
                                                     "con el borrado?"))
                         + QStringLiteral("\r\n\r\n") + Tra(QStringLiteral("Paciente")) + QStringLiteral(": ") + patient;
    const int answer = CallMessageDlgChoice(Tra(QStringLiteral("Atención")), text,
                                            dic.Str(352, QStringLiteral("Sí=Se elimina la información.|No=Cancela el borrado.")),
                                            2, false);
    // Only answer 1, the first option, deletes; any other result leaves the data as it is.
    if (answer != 1)
        return;
    Context().facade().BorraRegistroYRelacionados(id);
    Reload();
}

// Turns pixels into widths of the letter 'o', so 160 pixels with an 8 pixel 'o' are stored as 20.
// The minimum of 1 matters because the constructor treats 0 as no width kept, and the inner qMax
// prevents a division by zero.
void TDlgGestionDeContactos::saveWidths()
{
    const int o = QFontMetrics(Dbg->font()).horizontalAdvance(u'o');
    for (const listwin::LayoutColumn& c : Columns())
        m_widths.insert(c.field, qMax(1, c.width / qMax(1, o)));
    // Writes the whole map, so fields that are not among the current columns keep the width they
    // had.
    for (auto it = m_widths.cbegin(); it != m_widths.cend(); ++it)
        Context().appIni().WriteInteger(Section, it.key() + QStringLiteral("_Width"), it.value());
}

// Accepting and rejecting a dialog both end in done, so this one place covers them. The widths are
// read first, while the grid is still as the user left it.
void TDlgGestionDeContactos::done(int result)
{
    saveWidths();
    TDlgListaConfigurable::done(result);
}
