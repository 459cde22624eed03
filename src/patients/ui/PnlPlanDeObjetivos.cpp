#include "patients/ui/PnlPlanDeObjetivos.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ui/MessageDlgChoice.h"
#include "uikit/ui/UnitDlgFecha.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitDlgValor.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "patients/CurrentPatientState.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

TPnlPlanDeObjetivos::TPnlPlanDeObjetivos(TDlgEditComun& editor) : m_editor(editor)
{
    setObjectName(QStringLiteral("PnlPlanDeObjetivos"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    LblResumen = new QLabel(this);
    LblResumen->setObjectName(QStringLiteral("LblResumen"));
    LblResumen->setTextFormat(Qt::PlainText);
    LblResumen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(LblResumen);
    column->addStretch(1);

    Dialogs.askDate = [](QString& text) {
        TDlgFecha* dlg = DlgFecha();
        dlg->Txt->setText(text);
        dlg->Txt->selectAll();
        dlg->ColocaSegunRaton();
        if (dlg->exec() != QDialog::Accepted)
            return false;
        text = dlg->Txt->text();
        return true;
    };
    Dialogs.askNumber = [](const QString& caption, double min, double max, double& value) {
        return AjustaValor(min, max, value, caption, QStringLiteral("0.##"));
    };
    Dialogs.choose = [this](const QString& title, const QStringList& items) {
        QString buttons;
        for (const QString& item : items)
            buttons += item + u'|';
        // Anchored at the clicked frame's line: the mouse stands on it.
        SetDialogAnchorFrom(nullptr);
        const int k = CallMessageDlgChoice(title, QString(), buttons, 0, false);
        (void)this;
        return k >= 1 ? k - 1 : -1;
    };
    Dialogs.chooseWeeks = [this](const QStringList& items) {
        TDlgMenu* menu = DlgMenu();
        menu->ResetMenu();
        for (const QString& item : items)
            menu->AddMenu(item, true, QString(), QString());
        menu->ColocaSegunRaton();
        return menu->ExecuteListas(this);
    };
    Dialogs.beep = [] { CallBeep(); };
}

QString TPnlPlanDeObjetivos::FrameMessage(PlanFrame frame, const QString& message)
{
    const qsizetype colon = message.indexOf(u':');
    const QString verb = message.left(colon).trimmed();
    bool ok = false;
    const int line = message.mid(colon + 1).trimmed().toInt(&ok);
    if (colon < 0 || !ok)
        return QString();
    if (verb.compare(QStringLiteral("Hint"), Qt::CaseInsensitive) == 0)
        return ComoSeObtuvoLinea(m_row, frame, line);
    if (verb.compare(QStringLiteral("Click"), Qt::CaseInsensitive) != 0)
        return QString();
    FacadePlanSources sources(m_editor.Context().facade());
    const PlanContext c = planContext(sources);
    PlanDeEjerciciosActual ejercicio;
    const PlanSources::Hit hit = sources.buscaValor(QStringLiteral("Consumo"), QStringLiteral("PlanEjercicios"), 0, 0);
    ejercicio.consumo = hit.value;
    ejercicio.fecha = GetRegDate(hit.record, QStringLiteral("Fecha"));
    PlanDeObjetivos edited = m_row;
    if (!EditaLineaDelPlan(edited, frame, line, Dialogs, c, ejercicio, DateOf(m_editor.Now())))
        return QString();
    PostRow([&edited](PlanDeObjetivos& row) { row = edited; });
    return QString();
}

PlanContext TPnlPlanDeObjetivos::planContext(FacadePlanSources& sources) const
{
    ShellContext& context = m_editor.Context();
    const SexoYNacimiento patient = SexoYNacimientoDelPacienteActual(context.facade());
    const auto& ajustes = context.settings().Live().Ajustes;
    PlanContext c;
    c.sources = &sources;
    c.hombre = patient.esMasculino;
    c.nacimiento = patient.fechaNacimiento;
    c.criterioObesidad = context.settings().GetCriterioObesidad();
    c.diferenciaInicial = ajustes.BtnDiferenciaInicial;
    c.numeroDeSemanas = ajustes.BtnNumeroDeSemanas;
    c.tra = [this](const QString& key, const QString& def) { return m_editor.Tra(key, def); };
    return c;
}

void TPnlPlanDeObjetivos::Load(TDlgEditComun& editor)
{
    editor.HelpContext = 1033;
    RecordFacade& facade = editor.Context().facade();
    FacadePlanSources sources(facade);
    const PlanContext c = planContext(sources);
    const PlanLoad plan = editor.sID == QStringLiteral("0")
                              ? NuevoPlanDeObjetivos(c, editor.Now(), QString::number(facade.IdPacienteActual()))
                              : CargaPlanDeObjetivos(facade.GetReg(editor.sID), c);
    if (!plan.ok) {
        // No current weight or height: the editor does not show and nothing is created.
        CallMessageDlgChoice(editor.Tra(QStringLiteral("Error")), plan.message, QString(), 1, false);
        editor.setResult(2);
        return;
    }
    editor.sReg = plan.reg;
    m_row = PlanDeObjetivos::FromReg(editor.sReg);
    editor.TimerParpadeo->start();
    editor.GenDockDrop(EditorMode::Load);
    refresh();
}

void TPnlPlanDeObjetivos::Validate(TDlgEditComun& editor) { editor.GenDockDrop(EditorMode::Validate); }

void TPnlPlanDeObjetivos::Store(TDlgEditComun& editor)
{
    editor.StorePatientRecord(QStringLiteral("PlanDeObjetivos"), false);
}

void TPnlPlanDeObjetivos::PostRow(const std::function<void(PlanDeObjetivos&)>& change)
{
    if (change)
        change(m_row);
    FacadePlanSources sources(m_editor.Context().facade());
    CalculaPlanDeObjetivos(m_row, planContext(sources));
    m_row.Ref = QString::number(m_editor.Context().facade().IdPacienteActual());
    m_editor.sReg = m_row.ToReg();
    refresh();
}

void TPnlPlanDeObjetivos::refresh()
{
    const auto tra = [this](const char* text) { return m_editor.Tra(QString::fromUtf8(text)); };
    const auto kg = [&tra](double v) { return FormatFloat(QStringLiteral("0.0#"), v) + u' ' + tra("kg"); };
    const auto kcal = [](double v) { return FormatFloat(QStringLiteral("#,##0 \"kcal.\""), v); };
    const PlanDeObjetivos& p = m_row;
    QStringList lines{
        tra("Peso Actual") + QStringLiteral(": ") + kg(p.PesoInicial),
        tra("Peso Deseado") + QStringLiteral(": ") + kg(p.PesoDeseado),
        tra("Consumo de Mantenimiento") + QStringLiteral(": ") + kcal(p.KcMantenimiento),
        tra("Consumo Dieta") + QStringLiteral(": ") + kcal(p.KcDieta) + QStringLiteral(" (") + p.KcDietaMO + u')',
    };
    const double d = p.PesoDeseado - p.PesoInicial;
    if (d >= -1 && d <= 1) {
        lines << tra("Mantenimiento del Peso");
    } else {
        lines << tra(d > 0 ? "Ganancia por Semana" : "Pérdida por Semana") + QStringLiteral(": ")
                     + FormatFloat(QStringLiteral("#,##0 \"g\""), p.GramosPorSemana);
        lines << tra("Número de Semanas") + QStringLiteral(": ") + FormatFloat(QStringLiteral("0"), p.SemanasPlan);
    }
    lines << QString() << tra("Evolución Estimada") + u':';
    const QStringList weeks = p.EvolucionPlan.split(u'~', Qt::SkipEmptyParts);
    for (int i = 0; i < weeks.size(); ++i)
        lines << tra("Final Semana") + u' ' + QString::number(i + 1) + QStringLiteral(": ") + weeks[i] + u' '
                     + tra("kg");
    LblResumen->setText(lines.join(u'\n'));
}
