// Every list and text section of the record editor on a seeded demo
// patient, shot offscreen; and the cash section's captions and balance.
#include "patients/ui/PnlListasPaciente.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "patients/DemoPatients.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>

namespace {

class SectionScreenshotsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 0; };
        patients = DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
        ASSERT_FALSE(patients.isEmpty());
        ASSERT_TRUE(context->facade().CargarPacienteID(patients.first(), false));
        editor = NewRecordEditor(*context);
        editor->Now = [] { return EncodeDateTime(2026, 12, 18, 10, 0, 0, 0); };
    }
    void TearDown() override
    {
        editor.reset();
        ProgramFixture::TearDown();
    }

    QStringList patients;
    std::unique_ptr<TDlgEditComun> editor;
};

TEST_F(SectionScreenshotsTest, EverySectionOfTheDemoPatient)
{
    const qint64 id = patients.first().toLongLong();
    const QStringList sections = {QStringLiteral("Notas"),          QStringLiteral("Citas en la Agenda"),
                                  QStringLiteral("Ficheros Adjuntos"), QStringLiteral("Apuntes de Caja"),
                                  QStringLiteral("Encuesta"),       QStringLiteral("EncuestaFitness"),
                                  QStringLiteral("CondicionesDieta"), QStringLiteral("Medicamentos"),
                                  QStringLiteral("Valores de Control"), QStringLiteral("ViScan")};
    for (const QString& s : sections) {
        SCOPED_TRACE(s.toStdString());
        const bool ownRecord = s != QStringLiteral("Valores de Control") && s != QStringLiteral("ViScan");
        ASSERT_EQ(editor->Prepare(s, ownRecord ? id : 0), -1);
        editor->show();
        QApplication::processEvents();
        SaveScreenshot(editor.get(), QStringLiteral("DemoSection-") + QString(s).remove(u' '));
        editor->hide();
    }
}

TEST_F(SectionScreenshotsTest, CashCaptionsAndTheBalanceOfThePage)
{
    PatientPageState* state = context->moduleHooks().patientState;
    ASSERT_NE(state, nullptr);
    state->Caja_Saldo = -45.5;
    auto* caja = static_cast<TPnlApuntesDeCaja*>(editor->Section(QStringLiteral("PnlApuntesDeCaja")));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Apuntes de Caja"), patients.first().toLongLong()), -1);
    QStringList headers;
    for (int c = 0; c < caja->Grd->columnCount(); ++c)
        headers << caja->Grd->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Fecha"), QStringLiteral("Concepto"), QStringLiteral("Debe"),
                                    QStringLiteral("Paga")}));
    EXPECT_EQ(caja->LbSaldo->text(), QStringLiteral("Saldo ") + CurrencyText(-45.5));
    EXPECT_EQ(editor->BtnOK->Hint(), QStringLiteral("Cerrar"));
    EXPECT_FALSE(editor->BtnCancelar->isVisibleTo(editor.get()));
}

} // namespace
