// The ViScan and medications sections of the record editor on a real data
// file with a loaded patient.
#include "patients/ui/PnlMedicamentos.h"
#include "patients/ui/PnlViscan.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "patients/MedicinesSelection.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Drives the ViScan and medicines sections of the record editor as a user would: prepare the
// editor, fill in fields or click zones, press OK, then read the record back from the data file.
// Both tests start from one patient whose card holds a medicines list. Questions and refusals are
// caught by hooks, so no dialog waits for a person, and their texts are collected for checking.
// The clock is fixed, which makes "the same day" a known day. The editor is built on the fixture's
// context and has to be destroyed before it.
class PatientSectionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Answers each message with 1 and keeps it as "title:text", so a refusal can be recognised
        // by its wording and an empty list means nothing was reported.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [] {};
        editor = NewRecordEditor(*context);
        // Both readings saved by the ViScan test fall on 4 March 2026, whatever day the test runs;
        // the one-per-day check depends on it.
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        // Medicines are ids each closed by "~", here 7 and 99. The drug table set below names 7
        // and 12, so 99 stays without a name.
        post(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Luis|Sexo:1|Medicamentos:7~99~|"));
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
        context->moduleTable<InteractionDrugsLink>().drugs = [] {
            return std::vector<InteractionDrug>{{7, QStringLiteral("Warfarina")}, {12, QStringLiteral("Levotiroxina")}};
        };
    }
    void TearDown() override
    {
        // The editor was created from the context, so it goes first, while the fixture still holds
        // that context.
        editor.reset();
        ProgramFixture::TearDown();
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }
    QString card() { return context->facade().GetReg(QStringLiteral("12000001")); }
    // The condition is joined to the SQL as it stands, so it must be complete and correctly
    // quoted.
    int count(const QString& where)
    {
        return context->data().Db().scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE ") + where).toInt();
    }

    std::unique_ptr<TDlgEditComun> editor;
    QStringList messages;
};

TEST_F(PatientSectionsTest, ViScanChecksInOrderSavesAndKeepsOnePerDay)
{
    // An earlier reading on 1 February. It must neither fill the new form nor block a reading in
    // March.
    post(QStringLiteral("13000001"), QStringLiteral("|Ref:12000001|Tabla:ViScan|Fecha:")
                                         + FloatToGeneralText(EncodeDate(2026, 2, 1)) + QStringLiteral("|WC:90|IF:9|FT:30|"));
    auto* v = static_cast<TPnlViscan*>(editor->Section(QStringLiteral("PnlViscan")));
    ASSERT_TRUE(v);
    // A type with id 0 starts a new record for the loaded patient; -1 is the result of a Prepare
    // that worked.
    ASSERT_EQ(editor->Prepare(QStringLiteral("ViScan"), 0), -1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Añadir... ViScan"));
    // Nothing carried over: the three values start at 0.
    EXPECT_EQ(v->TxtWC->text(), QStringLiteral("0"));
    EXPECT_EQ(v->TxtIF->text(), QStringLiteral("0"));
    EXPECT_EQ(v->TxtFT->text(), QStringLiteral("0"));
    EXPECT_EQ(v->LblFT->text(), QStringLiteral("% Grasa en el Tronco"));
    // All zero: refused at the trunk fat first, then waist, then visceral level.
    editor->BtnOKClick();
    // One click gives one message: checking stops at the first bad value, so each value has to be
    // corrected before the next is reached.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("\"% Grasa en el Tronco\""))) << messages.last().toStdString();
    v->TxtFT->setText(QStringLiteral("28,5"));
    editor->BtnOKClick();
    EXPECT_TRUE(messages.last().contains(QString::fromUtf8("\"Perímetro Cintura\"")));
    v->TxtWC->setText(QStringLiteral("95"));
    editor->BtnOKClick();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("\"Nivel de Grasa Visceral\"")));
    v->TxtIF->setText(QStringLiteral("11"));
    // Emptied so that the check after OK sees only what this last, complete save reports.
    messages.clear();
    editor->BtnOKClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    // After the save sID names the stored record; it is needed again below to reopen it.
    const QString id = editor->sID;
    const QString reg = context->facade().GetReg(id);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("ViScan"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Ref")), QStringLiteral("12000001"));
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("FT")), 28.5);
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("WC")), 95);
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("IF")), 11);

    // A second reading the same day is refused; the record itself passes.
    ASSERT_EQ(editor->Prepare(QStringLiteral("ViScan"), 0), -1);
    // All three values are valid, so the refusal can only come from the date.
    v->TxtFT->setText(QStringLiteral("27"));
    v->TxtWC->setText(QStringLiteral("94"));
    v->TxtIF->setText(QStringLiteral("10"));
    editor->BtnOKClick();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Ya existe un registro de este tipo")));
    // February's reading and the first one of March; the refused one left no record.
    EXPECT_EQ(count(QStringLiteral("Campos LIKE '%|Tabla:ViScan|%'")), 2);
    // With an empty type and a record's id the editor opens that record and finds the section from
    // its contents.
    ASSERT_EQ(editor->Prepare(QString(), id.toLongLong()), -1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar... ViScan"));
    EXPECT_EQ(v->TxtFT->text(), QStringLiteral("28,5"));
    messages.clear();
    // Saving a record on its own date must pass, so the day check may not count the record being
    // edited.
    editor->BtnOKClick();
    EXPECT_TRUE(messages.isEmpty());
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("record_editor_viscan"));
    editor->hide();
}

TEST_F(PatientSectionsTest, MedicinesListUnchangedWritesNothingAndTheActionsWork)
{
    auto* m = static_cast<TPnlMedicamentos*>(editor->Section(QStringLiteral("PnlMedicamentos")));
    ASSERT_TRUE(m);
    // Here the second argument is the patient's id, because the list lives in the patient's card
    // and not in a record of its own.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Medicamentos"), 12000001), -1);
    EXPECT_EQ(editor->BtnOK->Hint(), QStringLiteral("Cerrar"));
    EXPECT_TRUE(m->LblLista->text().contains(QStringLiteral("Warfarina")));
    // An id without a name is shown as <99>, escaped because the label holds HTML.
    EXPECT_TRUE(m->LblLista->text().contains(QStringLiteral("&lt;99&gt;")));
    EXPECT_TRUE(m->LblLista->text().contains(QStringLiteral("Borrar todo")));
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("record_editor_medicines"));
    // The card's time stamp serves as the sign of a write: the same text before and after OK means
    // the card was left alone.
    const QString stamp = GetRegStr(card(), QStringLiteral("FechaRecUTC"));
    editor->BtnOKClick();
    EXPECT_EQ(GetRegStr(card(), QStringLiteral("FechaRecUTC")), stamp) << "unchanged: nothing written";

    // "Añadir" runs the selector; what it wrote shows.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Medicamentos"), 12000001), -1);
    // Stands in for the selector, which writes the card itself. The section must read the card
    // again after true, or it would go on showing the old list.
    m->SeleccionarMedicamentos = [this] {
        QString c = card();
        SetRegStr(c, QStringLiteral("Medicamentos"), QStringLiteral("7~99~12~"));
        context->facade().PostReg(QStringLiteral("12000001"), c, false);
        return true;
    };
    m->ZoneClick(1000);
    EXPECT_EQ(editor->sReg, QStringLiteral("7~99~12~"));
    EXPECT_TRUE(m->LblLista->text().contains(QStringLiteral("Levotiroxina")));
    // "Borrar todo" asks; "No" keeps the list, "Sí" empties it and "Cerrar" writes it.
    m->ConfirmClear = [](const QString&, const QString&, const QString&) { return 2; };
    m->ZoneClick(9999);
    EXPECT_EQ(editor->sReg, QStringLiteral("7~99~12~"));
    m->ConfirmClear = [](const QString&, const QString&, const QString&) { return 1; };
    m->ZoneClick(9999);
    // The working copy is emptied at once, while the card changes only with OK below.
    EXPECT_EQ(editor->sReg, QString());
    EXPECT_FALSE(m->LblLista->text().contains(QStringLiteral("Borrar todo")));
    editor->BtnOKClick();
    EXPECT_EQ(GetRegStr(card(), QStringLiteral("Medicamentos")), QString());
    // Clearing the list must leave the card's other fields in place.
    EXPECT_EQ(GetRegStr(card(), QStringLiteral("Nombre")), QStringLiteral("Luis"));
}

} // namespace
