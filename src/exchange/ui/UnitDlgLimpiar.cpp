/*
 * Lets the user choose which old data to delete and from what age, counts it, asks for a
 * confirmation, deletes it and reports the result. Each choice is a check box with a list of one
 * to nine years, read from the ini when the dialog is shown and written back when it is hidden.
 * BtnProcesarClick turns the choices into a plan and carries out that same plan after the
 * confirmation, with one progress callback watching both passes. An empty choice or a cancel ends
 * the run with an AppError, which leaves the dialog open.
 */
#include "exchange/ui/UnitDlgLimpiar.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace exchange;

namespace {

const QString Section = u"DlgLimpiar"_s;

// check and list are the object names of the two widgets. caption and explanation are UTF-8
// Spanish and serve both as the first text and as the key for Tra.
struct PurgeRow
{
    const char* check;
    const char* list;
    const char* caption;
    const char* explanation;
};

// The order has to match the arrays checks and lists in the constructor, which pair entry i with
// member i.
const PurgeRow Rows[] = {
    {"ChkPacientes", "CbxPacientes",
     "Eliminar pacientes sin visitas en . . . . . . . . . . . . . . . . . . .",
     "Elimina los pacientes y sus visitas cuya última visita tenga una antigüedad igual o superior a la "
     "seleccionada."},
    {"ChkVisitas", "CbxVisitas", "Eliminar visitas con una antigüedad superior a . . . . . . . . . . . . . . . . . . .",
     "Elimina las visitas y registros, pertenecientes a cualquier paciente, con una antigüedad igual o superior a la "
     "seleccionada."},
    {"ChkCitasAgenda", "CbxCitasAgenda", "Eliminar citas en la agenda de hace mas de  . . . . . . . . . . . . . . . . . . .",
     "Elimina las citas en la agenda, pertenecientes a cualquier paciente, con una antigüedad igual o superior a la "
     "seleccionada."},
};

} // namespace

TDlgLimpiar::TDlgLimpiar(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(u"DlgLimpiar"_s);
    Hoy = [] { return Today(); };
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(16, 12, 16, 12);
    // These hold the addresses of the member pointers, so that the loop can set the members
    // themselves.
    QCheckBox** checks[] = {&ChkPacientes, &ChkVisitas, &ChkCitasAgenda};
    QComboBox** lists[] = {&CbxPacientes, &CbxVisitas, &CbxCitasAgenda};
    for (int i = 0; i < 3; ++i) {
        auto* line = new QHBoxLayout;
        auto* check = new QCheckBox(QString::fromUtf8(Rows[i].caption), Client);
        check->setObjectName(QString::fromLatin1(Rows[i].check));
        // Once translated, the widget's own text is no longer the Spanish key, so the key is kept
        // in a property for the next change of language.
        check->setProperty("spanish", QString::fromUtf8(Rows[i].caption));
        auto* list = new QComboBox(Client);
        list->setObjectName(QString::fromLatin1(Rows[i].list));
        list->setEditable(false);
        line->addWidget(check, 1);
        line->addWidget(list);
        column->addLayout(line);
        auto* label = new QLabel(QString::fromUtf8(Rows[i].explanation), Client);
        label->setProperty("spanish", label->text());
        label->setWordWrap(true);
        label->setIndent(24);
        m_explanations.append(label);
        column->addWidget(label);
        column->addSpacing(8);
        *checks[i] = check;
        *lists[i] = list;
    }
    column->addStretch(1);
    BtnProcesar = new PaintedImageButton(u"BtnProcesar"_s, this);
    BtnProcesar->SetHint(u"Procesar"_s);
    BtnProcesar->setFixedHeight(28);
    BtnProcesar->setMinimumWidth(100);
    BottomLayout()->insertWidget(0, BtnProcesar);
    // The action of this dialog is BtnProcesar, which takes the first place in the bottom row, so
    // the inherited button is hidden.
    BtnOK->hide();
    connect(BtnProcesar, &PaintedImageButton::clicked, this, [this] { BtnProcesarClick(); });
    resize(640, 330);
    FormCreate();
}

void TDlgLimpiar::TraducirSiCambioIdioma()
{
    TPatronDlg2::TraducirSiCambioIdioma();
    setWindowTitle(Tra(u"Limpiar"_s));
    BtnCancelar->SetHint(Tra(u"Cerrar"_s) + u'|');
    BtnVrAutoSize(BtnCancelar);
    BtnProcesar->SetHint(Tra(u"Procesar"_s));
    for (QCheckBox* c : {ChkPacientes, ChkVisitas, ChkCitasAgenda})
        c->setText(Tra(c->property("spanish").toString()));
    for (QLabel* l : m_explanations)
        l->setText(Tra(l->property("spanish").toString()));
    const QString years = Tra(u"Años"_s);
    for (QComboBox* list : {CbxPacientes, CbxVisitas, CbxCitasAgenda}) {
        // Clearing the list loses the selection, so the position is saved and put back: index 2,
        // three years, stays index 2. On the first filling there is none (-1), and index 8, nine
        // years, is taken.
        const int at = list->currentIndex();
        list->clear();
        for (int n = 1; n <= 9; ++n)
            list->addItem(QString::number(n) + u' ' + years);
        list->setCurrentIndex(at < 0 ? 8 : at);
    }
}

void TDlgLimpiar::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    LeerOpciones();
}

void TDlgLimpiar::hideEvent(QHideEvent* event)
{
    // Saving here keeps the choices however the dialog was closed, a cancel included.
    GrabarOpciones();
    TPatronDlg2::hideEvent(event);
}

void TDlgLimpiar::LeerOpciones()
{
    // An index cannot be selected in an empty list, so the nine entries must exist before the
    // stored positions are set.
    if (CbxPacientes->count() == 0)
        TraducirSiCambioIdioma();
    const ini::IniFile& ini = m_context.appIni();
    // The ini holds the list position, not the years: 3 means four years. A missing value or one
    // outside 0 to 8, such as 12, becomes 8, the longest age and so the one that selects the least
    // data.
    const auto position = [&ini](const QString& key) {
        const int at = ini.ReadInteger(Section, key, 8);
        return at < 0 || at > 8 ? 8 : at;
    };
    CbxVisitas->setCurrentIndex(position(u"CbxVisitas"_s));
    CbxPacientes->setCurrentIndex(position(u"CbxPacientes"_s));
    CbxCitasAgenda->setCurrentIndex(position(u"CbxCitasAgenda"_s));
    // The boxes start unchecked when nothing is stored, so a purge has to be chosen on purpose.
    ChkVisitas->setChecked(ini.ReadBool(Section, u"ChkVisitas"_s, false));
    ChkPacientes->setChecked(ini.ReadBool(Section, u"ChkPacientes"_s, false));
    ChkCitasAgenda->setChecked(ini.ReadBool(Section, u"ChkCitasAgenda"_s, false));
}

void TDlgLimpiar::GrabarOpciones()
{
    ini::IniFile& ini = m_context.appIni();
    ini.WriteInteger(Section, u"CbxVisitas"_s, CbxVisitas->currentIndex());
    ini.WriteInteger(Section, u"CbxPacientes"_s, CbxPacientes->currentIndex());
    ini.WriteInteger(Section, u"CbxCitasAgenda"_s, CbxCitasAgenda->currentIndex());
    ini.WriteBool(Section, u"ChkVisitas"_s, ChkVisitas->isChecked());
    ini.WriteBool(Section, u"ChkPacientes"_s, ChkPacientes->isChecked());
    ini.WriteBool(Section, u"ChkCitasAgenda"_s, ChkCitasAgenda->isChecked());
}

PurgeChoice TDlgLimpiar::Eleccion() const
{
    PurgeChoice choice;
    choice.patients = ChkPacientes->isChecked();
    choice.records = ChkVisitas->isChecked();
    choice.appointments = ChkCitasAgenda->isChecked();
    // Position 0 stands for one year and 8 for nine. A list without a selection (-1) counts as
    // position 0, so the years are never below 1. They are filled in for unchecked purges too.
    choice.patientYears = qMax(0, CbxPacientes->currentIndex()) + 1;
    choice.recordYears = qMax(0, CbxVisitas->currentIndex()) + 1;
    choice.appointmentYears = qMax(0, CbxCitasAgenda->currentIndex()) + 1;
    return choice;
}

int TDlgLimpiar::ask(const QString& text, const QString& buttons)
{
    // Without a message hook the answer is 0. BtnProcesarClick deletes on answer 1 alone, so
    // nothing is deleted when nobody could be asked.
    return Hooks().messageDlgChoice ? Hooks().messageDlgChoice(windowTitle(), text, buttons, 1, false) : 0;
}

PurgeProgress TDlgLimpiar::progressPanel()
{
    // The returned function captures this dialog and must not outlive it. It answers false just
    // for a cancelled panel, and true without looking while the panel is not yet due.
    return [this](const QString& what, int index, int total) {
        if (!WaitPanelElapsed(WaitPanel, 250))
            return true;
        WaitPanelShow(WaitPanel, Tra(what) + u' ' + QString::number(index) + u' ' + Tra(u"de"_s) + u' '
                                     + QString::number(total));
        return !WaitPanelCancelled(WaitPanel);
    };
}

void TDlgLimpiar::BtnProcesarClick()
{
    TModDic& dic = m_context.dictionary();
    const PurgeChoice choice = Eleccion();
    if (!choice.any())
        throw AppError(dic.Str(344, u"Seleccione primero la operación a realizar"_s));
    const QString cancelled = dic.Str(345, u"Operación Cancelada por el usuario."_s);

    bool stopped = false;
    PurgeProgress progress = progressPanel();
    // A stop is remembered: after one false answer the panel is not asked again and each later
    // call also returns false, so a pass that goes on calling cannot resume. The function refers
    // to locals and is valid only inside this method.
    const PurgeProgress watch = [&](const QString& what, int index, int total) {
        stopped = stopped || !progress(what, index, total);
        return !stopped;
    };
    PurgePlan plan;
    {
        // The block closes before the question is asked, so the panel is gone by then, and also
        // when PlanPurge throws.
        const auto hide = qScopeGuard([] { WaitPanelHide(WaitPanel); });
        plan = PlanPurge(m_context.data(), choice, Hoy(), watch);
    }
    // The counts of a stopped pass are dropped instead of being offered for confirmation.
    if (stopped)
        throw AppError(cancelled);

    // The deletions reach every computer of the practice: the user sees
    // what will go before anything does.
    const QString question = Tra(u"Se eliminarán"_s) + u":\n"_s + QString::number(plan.patients.size()) + u' '
                             + Tra(u"Pacientes"_s) + u'\n' + QString::number(plan.otherCount()) + u' '
                             + dic.Str(347, u"Visitas, Citas, Apuntes y otros"_s) + u"\n\n"_s
                             + Tra(u"Los registros se eliminarán también en los demás ordenadores que sincronizan "
                                   u"con éste. ¿Desea continuar?"_s);
    if (ask(question, Tra(u"Eliminar"_s) + u'|' + Tra(u"Cancelar"_s)) != 1)
        return;

    PurgeCounts counts;
    {
        const auto hide = qScopeGuard([] { WaitPanelHide(WaitPanel); });
        // The plan whose counts were confirmed is passed on as it is; neither the choice nor the
        // date is read again, so the user's answer applies to what is carried out.
        counts = CarryOutPurge(m_context.facade(), m_context.data(), plan, watch);
    }
    if (counts.cancelled)
        throw AppError(cancelled);

    // These numbers come from the deletion itself, not from the plan shown in the question.
    QString report = dic.Str(346, u"El número total registros eliminados es"_s) + u":\n"_s
                     + QString::number(counts.patients) + u' ' + Tra(u"Pacientes"_s) + u'\n'
                     + QString::number(counts.others) + u' ' + dic.Str(347, u"Visitas, Citas, Apuntes y otros"_s)
                     + u"..."_s;
    if (!plan.keptWithAmount.isEmpty()) {
        report += u"\n\n"_s + Tra(u"Registros con importe que se han conservado"_s) + u':';
        // Each kept record gets its own line, with its number and the patient's name, so that the
        // user can find it.
        for (const auto& [record, patient] : plan.keptWithAmount)
            report += u'\n' + QString::number(record) + u" - "_s + m_context.facade().GetNombrePaciente(QString::number(patient));
    }
    UltimoInforme = report;
    ask(report, Tra(u"Cerrar"_s));
    // Reached after a completed purge whatever the answer to the report; hiding the dialog then
    // saves the choices.
    accept();
}
