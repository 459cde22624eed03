// The control-value and survey-characteristic definition dialogs.
#include "patients/ui/UnitDlgEditDefiniciones.h"

#include "core/ProcessHooks.h"
#include "patients/RecordEditorRules.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QLineEdit>

namespace {

TEST(DefinitionChecksTest, ControlValueFaultsInOrder)
{
    using P = QList<QPair<QString, QString>>;
    EXPECT_EQ(DefinitionChecks::ControlValue(QStringLiteral("  "), P{{QStringLiteral("TxtEscMin"), QStringLiteral("abc")}}),
              QStringLiteral("El \"Nombre\" no puede estar en blanco"));
    EXPECT_EQ(DefinitionChecks::ControlValue(QStringLiteral("Glucosa"),
                                             P{{QStringLiteral("TxtEscMin"), QString()},
                                               {QStringLiteral("TxtEscMax"), QStringLiteral("abc")},
                                               {QStringLiteral("TxtRefMin"), QStringLiteral("x")}}),
              QStringLiteral("Invalid Value in \"TxtEscMax\""));
    EXPECT_TRUE(DefinitionChecks::ControlValue(QStringLiteral("Glucosa"),
                                               P{{QStringLiteral("TxtEscMin"), QStringLiteral("70")},
                                                 {QStringLiteral("TxtEscMax"), QStringLiteral("110,5")}})
                    .isEmpty());
}

class DlgEditDefinicionesTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            messages << text;
            return 1;
        };
    }
    QStringList messages;
};

TEST_F(DlgEditDefinicionesTest, ControlValueRefusesBlankNameAndBadNumbers)
{
    TDlgEditParametroAnalitica dlg;
    dlg.Nuevo();
    EXPECT_EQ(dlg.TxtFormato->text(), QStringLiteral("#,##0.##"));
    EXPECT_EQ(dlg.TxtUnidad->text(), QStringLiteral("kg"));
    dlg.show();
    dlg.BtnOKClick();
    EXPECT_TRUE(dlg.isVisible());
    dlg.TxtNombre->setText(QStringLiteral("Glucosa"));
    dlg.TxtEscMin->setText(QStringLiteral("abc"));
    dlg.BtnOKClick();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("Invalid Value in \"TxtEscMin\""));
    dlg.TxtEscMin->clear();
    SaveScreenshot(&dlg, QStringLiteral("DlgEditParametroAnalitica"));
    dlg.BtnOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(DlgEditDefinicionesTest, CharacteristicNeedsOnlyAName)
{
    TDlgEditCaracteristicas dlg;
    dlg.TxtNombre->setText(QStringLiteral("Hábitos"));
    dlg.EditarGrupo(true);
    EXPECT_EQ(dlg.TxtNombre->text(), QStringLiteral("HÁBITOS"));
    EXPECT_FALSE(dlg.PnlValores->isVisibleTo(&dlg));
    dlg.EditarGrupo(false);
    dlg.TxtNombre->setText(QStringLiteral("  "));
    dlg.show();
    dlg.BtnOKClick();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages.size(), 1);
    dlg.TxtNombre->setText(QStringLiteral("Fuma"));
    SaveScreenshot(&dlg, QStringLiteral("DlgEditCaracteristicas"));
    dlg.BtnOKClick(); // an empty list of values is accepted
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

} // namespace
