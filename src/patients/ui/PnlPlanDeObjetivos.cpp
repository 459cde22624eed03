#include "patients/ui/PnlPlanDeObjetivos.h"

#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "patients/CurrentPatientState.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"

#include <QLabel>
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
