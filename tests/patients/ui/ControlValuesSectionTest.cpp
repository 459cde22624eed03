// The control-values section's save rules on a real data file: a set with
// no value is refused, one value is enough, sets of the same day are all
// kept, and records of the older kinds and item names still open.
#include "patients/ui/PnlValoresdeControl.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QLineEdit>
#include <QTableWidget>

namespace {

class ControlValuesSectionTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return 1;
        };
        Hooks().beep = [] {};
        editor = NewRecordEditor(*context);
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        post(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Luis|"));
        post(QStringLiteral("17000001"), QStringLiteral("|Nombre:Glucosa|Unidad:mg/dl|Orden:0001|"));
        post(QStringLiteral("17000002"), QStringLiteral("|Nombre:Ferritina|Unidad:ng/ml|Orden:0002|"));
        ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
        vda = static_cast<TPnlValoresdeControl*>(editor->Section(QStringLiteral("PnlValoresdeControl")));
        ASSERT_TRUE(vda);
    }
    void TearDown() override
    {
        editor.reset();
        ProgramFixture::TearDown();
    }
    void post(const QString& id, const QString& reg) { ASSERT_TRUE(context->facade().PostReg(id, reg, false)); }
    int sets()
    {
        return context->data().Db().scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Campos LIKE '%|Tabla:Valores|%'")).toInt();
    }
    void type(int gridRow, const QString& text)
    {
        vda->SelectGridRow(gridRow);
        vda->AbreEditor();
        vda->TxtVDA->setText(text);
        ASSERT_TRUE(vda->CommitEditor());
    }

    std::unique_ptr<TDlgEditComun> editor;
    TPnlValoresdeControl* vda = nullptr;
    QStringList messages;
};

TEST_F(ControlValuesSectionTest, EmptySetRefusedOneValueEnoughAndTwoSetsADay)
{
    ASSERT_EQ(editor->Prepare(QStringLiteral("Valores de Control"), 0), -1);
    EXPECT_EQ(editor->HelpContext, 1036);
    // Only the date changed: refused, nothing written.
    type(1, QStringLiteral("04/03/2026 09:00"));
    editor->BtnOKClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Error:E5313UDEC: Empty Reg invalid. El registro no puede estar vacio"));
    EXPECT_EQ(sets(), 0);
    // One value of 0,5: saved, the other parameter left out.
    type(3, QStringLiteral("0,5"));
    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1);
    ASSERT_EQ(sets(), 1);
    const QString first = context->facade().GetReg(editor->sID);
    EXPECT_EQ(GetRegStr(first, QStringLiteral("17000002")), QStringLiteral("0,5"));
    EXPECT_EQ(GetRegStr(first, QStringLiteral("Tabla")), QStringLiteral("Valores"));
    // A second set on the same day is kept too.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Valores de Control"), 0), -1);
    type(2, QStringLiteral("98"));
    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1);
    EXPECT_EQ(sets(), 2);
}

TEST_F(ControlValuesSectionTest, OlderKindAndNameKeyedRecordsOpenWithTheirValues)
{
    // An earlier generation's set: a kind-18 id, items named by the parameter.
    post(QStringLiteral("18000005"), QStringLiteral("|Ref:12000001|Fecha:46000|Glucosa:101|Ferritina:35|"));
    ASSERT_EQ(editor->Prepare(QString(), 18000005), -1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar... Valores de Control"));
    ASSERT_EQ(vda->GrdVDA->rowCount(), 3);
    EXPECT_EQ(vda->GrdVDA->item(1, 1)->text(), QStringLiteral("101"));
    EXPECT_EQ(vda->GrdVDA->item(2, 1)->text(), QStringLiteral("35"));
}

} // namespace
