/*
 * Connects the shell to the practice windows by filling the shell's module hooks with small opener
 * objects. SetupPractice creates the openers and leaves them with the context, and the shell then
 * reaches the windows through the hook interfaces. An opener builds its dialog at the first call
 * and keeps it in a QPointer for later calls, while the picture preview builds its report anew.
 * Where a user right applies, it is checked before the dialog is built. The two editors also store
 * the accepted record through the record facade.
 */
#include "practice/ModuleSetup.h"

#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "practice/CashEntry.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "practice/ui/UnitDlgEditApunte2.h"
#include "practice/ui/UnitDlgEditCita2.h"
#include "practice/ui/UnitDlgEstadisticas.h"
#include "practice/ui/UnitDlgEstadisticasABS.h"
#include "practice/ui/UnitDlgGestionDeCaja.h"
#include "practice/ui/UnitDlgGestionDeContactos.h"
#include "practice/ui/ReportPreview.h"
#include "platform/report/ReportEngine.h"
#include "shell/AccessRights.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QPointer>

#include <algorithm>

namespace {

// The agenda window of the run: created on first use and kept.
class AgendaOpener : public AgendaHook
{
public:
    explicit AgendaOpener(ShellContext& context) : m_context(context) {}
    // The dialog has no parent, so it is deleted here; the QPointer is null if it was never opened
    // or is already gone, and deleting null does nothing.
    ~AgendaOpener() override { delete m_dialog; }

    void open(QWidget* anchor) override
    {
        // Reusing the window means that it opens again on the day it last showed, because the day
        // is set to today in its constructor and not at each opening.
        if (!m_dialog)
            m_dialog = new TDlgAgendaAbs(m_context);
        m_dialog->Execute(anchor);
    }

private:
    ShellContext& m_context;
    QPointer<TDlgAgendaAbs> m_dialog;
};

// The contact list and the cash book: created on first use and kept with
// their data for the rest of the run; both need the privilege "G", and the
// cash book is hidden from a user without billing.
class PracticeListsOpener : public PracticeListsHook
{
public:
    explicit PracticeListsOpener(ShellContext& context) : m_context(context) {}
    ~PracticeListsOpener() override
    {
        delete m_contacts;
        delete m_cashBook;
    }

    void openContacts(QWidget* anchor) override
    {
        // The right is asked for at every call and not just at creation, so a kept window does not
        // open for a later user who lacks it.
        if (RefuseAction(m_context, GuardedAction::Contacts))
            return;
        if (!m_contacts)
            m_contacts = new TDlgGestionDeContactos(m_context);
        m_contacts->Execute(anchor);
    }
    void openCashBook(QWidget* anchor) override
    {
        if (RefuseAction(m_context, GuardedAction::CashBook))
            return;
        if (!m_cashBook)
            m_cashBook = new TDlgGestionDeCaja(m_context);
        m_cashBook->Execute(anchor);
    }

private:
    ShellContext& m_context;
    QPointer<TDlgGestionDeContactos> m_contacts;
    QPointer<TDlgGestionDeCaja> m_cashBook;
};

// The statistics window: created on first use and kept for the run; it
// needs the privilege "E". In a developer build, with the option "Debug"
// and Shift held, the clinical statistics window opens instead, likewise kept.
class StatisticsOpener : public StatisticsHook
{
public:
    explicit StatisticsOpener(ShellContext& context) : m_context(context) {}
    ~StatisticsOpener() override
    {
        delete m_dialog;
        delete m_clinical;
    }

    void openStatistics(QWidget* anchor, bool clinical) override
    {
        if (RefuseAction(m_context, GuardedAction::Statistics))
            return;
#ifdef Q11_DEVELOPER_TOOLS
        if (clinical && IsDebugOption()) {
            if (!m_clinical)
                m_clinical = new TDlgEstadisticas(m_context);
            m_clinical->Execute(anchor);
            return;
        }
#else
        Q_UNUSED(clinical);
#endif
        if (!m_dialog)
            m_dialog = new TDlgEstadisticasABS(m_context);
        m_dialog->Execute(anchor);
    }

private:
    ShellContext& m_context;
    QPointer<TDlgEstadisticasABS> m_dialog;
    QPointer<TDlgEstadisticas> m_clinical;
};

// The cash-entry editor as the patient's cash panel calls it: one dialog for
// the run; the caller's record text in, the edited text stored on OK.
class CashEntryEditor : public CashEntryEditorHook
{
public:
    explicit CashEntryEditor(ShellContext& context) : m_context(context) {}
    ~CashEntryEditor() override { delete m_dialog; }

    bool addEntry(const QString& patientId, QWidget* anchor) override
    {
        // Text that is empty or not a number converts to 0 and is refused like 0 itself; the right
        // is then not asked for.
        if (patientId.trimmed().toLongLong() <= 0 || RefuseAction(m_context, GuardedAction::CashEntry))
            return false;
        TDlgEditApunte2& dlg = dialog();
        // The choice counts from 1: 1 is Recibo and 2 is Factura, so `kind == 2` below means an
        // invoice, and 0 or less ends without an entry.
        const int kind = ElegirDeDlgMenu(dlg.Tra(QStringLiteral("Recibo")) + u'|' + dlg.Tra(QStringLiteral("Factura")), anchor);
        if (kind <= 0)
            return false;
        QString reg;
        // A new record starts with just the patient's id in Ref; the empty id passed to run()
        // tells it to fetch a new one on OK.
        SetRegStr(reg, QStringLiteral("Ref"), patientId.trimmed());
        return run(QString(), reg, kind == 2, anchor);
    }

    bool editEntry(const QString& entryId, QWidget* anchor) override
    {
        if (RefuseAction(m_context, GuardedAction::CashEntry))
            return false;
        const QString reg = m_context.facade().GetReg(entryId);
        if (reg.isEmpty())
            return false;
        // The user is not asked for the kind of an existing entry: a Numero that is not a receipt
        // number opens it as an invoice.
        return run(entryId, reg, !cash::IsReceiptNumber(GetRegStr(reg, QStringLiteral("Numero"))), anchor);
    }

private:
    TDlgEditApunte2& dialog()
    {
        if (!m_dialog)
            m_dialog = new TDlgEditApunte2(m_context);
        return *m_dialog;
    }

    bool run(const QString& id, const QString& reg, bool invoice, QWidget* anchor)
    {
        TDlgEditApunte2& dlg = dialog();
        // The dialog is reused, so text, id and kind must be set each time or those of the
        // previous entry would remain.
        dlg.StrReg = reg;
        dlg.IdReg = id;
        dlg.SetEsFactura(invoice);
        dlg.setWindowTitle(dlg.Tra(id.isEmpty() ? QStringLiteral("Añadir") : QStringLiteral("Editar")) + u' '
                           + dlg.Tra(invoice ? QStringLiteral("Factura") : QStringLiteral("Recibo")));
        if (anchor)
            dlg.ColocaSegunControl(anchor, TAlign::alRight);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        RecordFacade& facade = m_context.facade();
        // The new id is fetched after OK, so a cancelled entry asks for none. StrReg is both input
        // and output: the record text to store is read back from the dialog.
        const QString target = id.isEmpty() ? facade.GetNextId(cash::EntryMillion) : id;
        return facade.PostReg(target, dlg.StrReg);
    }

    ShellContext& m_context;
    QPointer<TDlgEditApunte2> m_dialog;
};

// The appointment editor for the patient file: the patient is given, so its
// chooser is hidden while the editor is shown.
class AppointmentEditor : public AppointmentEditorHook
{
public:
    explicit AppointmentEditor(ShellContext& context) : m_context(context) {}
    ~AppointmentEditor() override { delete m_dialog; }

    bool edit(QWidget* anchor, qint64 patientId, const QString& citaId) override
    {
        if (!m_dialog)
            m_dialog = new TDlgEditCita2(m_context);
        RecordFacade& facade = m_context.facade();
        agenda::CitaEditorCaller caller;
        caller.citaReg = citaId.isEmpty() ? QString() : facade.GetReg(citaId);
        caller.pacienteReg = facade.GetReg(QString::number(patientId));
        caller.diaAgenda = Today();
        caller.consultaUsuario = m_context.session().GetConsultaInt();
        agenda::CitaEditorValues values = agenda::InitialCitaValues(caller, !citaId.isEmpty());
        // The caller's patient replaces whatever the initial values hold, since the user cannot
        // pick another with the chooser hidden.
        values.pacienteId = patientId;
        // A new appointment has no room of its own, so 0 is passed for it along with the patient's
        // Consulta field, 0 if absent, and the user's room.
        if (citaId.isEmpty())
            values.consulta = agenda::RoomOfExistingCita(0, GetRegInt(caller.pacienteReg, QStringLiteral("Consulta"), 0),
                                                         caller.consultaUsuario);
        m_dialog->SetValues(values);
        if (anchor)
            m_dialog->ColocaSegunControl(anchor, TAlign::alRight);
        m_dialog->BtnVrBuscarPaciente->hide();
        const bool saved = m_dialog->exec() == QDialog::Accepted;
        // Shown again before the result is looked at, so that cancel and OK both restore the
        // button on the kept dialog.
        m_dialog->BtnVrBuscarPaciente->show();
        if (!saved)
            return false;
        agenda::CitaEdit e = m_dialog->Values();
        e.id = citaId;
        agenda::GuardarCita(facade, e);
        return true;
    }

private:
    ShellContext& m_context;
    QPointer<TDlgEditCita2> m_dialog;
};

} // namespace

namespace {

// A picture alone on an A4 page, as wide as the page allows.
class PicturePreview : public ReportPreviewHook
{
public:
    explicit PicturePreview(ShellContext& context) : m_context(context) {}

    void showPicture(QWidget* parent, const QImage& picture, const QString& title) override
    {
        practice::ShowReportPreview(
            m_context, parent,
            [picture] {
                report::Report r;
                report::ReportPage& page = r.addPage(QStringLiteral("Page1"));
                const QRectF area = page.printableRect();
                // The height follows the picture's proportions at full width and stops at the page
                // height: on an area of 190 by 277, a picture of 1000 by 500 gets 95, and one of
                // 1000 by 2000 would need 380 and gets 277. A width of 0 gives 0 instead of a
                // division by zero.
                const qreal height = picture.width() > 0
                                         ? std::min(area.height(), area.width() * picture.height() / picture.width())
                                         : 0;
                report::Band& band = page.addBand(report::BandKind::ReportTitle, QStringLiteral("ReportTitle1"), height);
                band.addPicture(QStringLiteral("Picture1"), QRectF(0, 0, area.width(), height)).image = picture;
                r.doublePass = false;
                return report::prepareReport(r);
            },
            title, practice::PreviewEmail::Hidden);
    }

private:
    ShellContext& m_context;
};

} // namespace

void SetupPractice(ShellContext& context)
{
    // The hooks hold plain pointers, so the openers must live as long as the hooks are in use; the
    // context takes them over through keep(). No dialog is built here.
    ModuleHooks& hooks = context.moduleHooks();
    hooks.agenda = &context.keep(std::make_unique<AgendaOpener>(context));
    hooks.appointmentEditor = &context.keep(std::make_unique<AppointmentEditor>(context));
    hooks.practiceLists = &context.keep(std::make_unique<PracticeListsOpener>(context));
    hooks.cashEntryEditor = &context.keep(std::make_unique<CashEntryEditor>(context));
    hooks.statistics = &context.keep(std::make_unique<StatisticsOpener>(context));
    hooks.reportPreview = &context.keep(std::make_unique<PicturePreview>(context));
}
