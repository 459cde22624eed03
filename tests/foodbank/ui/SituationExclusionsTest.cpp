// A situation's exclusions edited from the bank editor's situation panel, as
// a user clicks its lines: the exclusions editor opens on the clicked kind
// with S.I.N. greyed, OK with a change stores it and marks the bank
// modified, OK without a change and Cancel leave the bank as it was.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "foodbank/BankPanelRules.h"
#include "foodbank/ui/BankPanelFrames.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

using namespace BankEditor;

namespace {

class SituationExclusionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
        dlg = std::make_unique<TDlgPersonalizarABS>(*context);
        dlg->resize(1300, 800);
        dlg->motor().peticion = {DemoData::BankName, 0, 0};
        dlg->show();
        ASSERT_TRUE(WaitFor([&] { return dlg->motor().bancoCargado() && dlg->pestanaActual() == Pestana::Sit; }));
    }
    void TearDown() override
    {
        dlg->motor().SetModificado(false);
        dlg.reset();
        delete DlgExclusiones3ABS();
        ProgramFixture::TearDown();
    }

    bool clickZone(int id)
    {
        TFramePaint32* f = dlg->paneles().detalle(Tabla::Sit);
        const int i = f->Focos.BuscarPorId(id);
        if (i < 0)
            return false;
        const QPoint p = f->Focos.Zonas.at(i).r.center();
        QTest::mouseMove(f, p);
        QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, p);
        return true;
    }

    // Clicks the zone; the editor, when it shows, runs the action.
    void edit(int zone, const std::function<void(TDlgExclusiones3ABS&)>& action)
    {
        // The editor is acted on once it is the modal dialog on screen.
        shown = false;
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [this, poll, action] {
            auto* d = qobject_cast<TDlgExclusiones3ABS*>(QApplication::activeModalWidget());
            if (!d)
                return;
            poll->stop();
            poll->deleteLater();
            shown = d->isVisible();
            action(*d);
        });
        poll->start();
        ASSERT_TRUE(clickZone(zone));
        if (!shown) {
            poll->stop();
            delete poll;
        }
    }

    std::unique_ptr<TDlgPersonalizarABS> dlg;
    bool shown = false;
};

TEST_F(SituationExclusionsTest, LinesOpenTheirKindAndOnlyARealChangeIsStored)
{
    const int sit = dlg->motor().NuevoId(Tabla::Sit);
    dlg->motor().Anadir(Tabla::Sit, sit, QStringLiteral("Celiaquía"));
    dlg->BtnClick(Pestana::Sit);
    dlg->refrescaTabla(Tabla::Sit, sit);
    ASSERT_EQ(dlg->idActual(), sit);
    dlg->motor().SetModificado(false);

    // Line 6 (ingredients): one ingredient excluded, then OK.
    QString token;
    edit(6, [&](TDlgExclusiones3ABS& d) {
        EXPECT_EQ(d.Prefijo, QStringLiteral("ING"));
        EXPECT_EQ(d.BtnSIT->BtnState, PaintedButtonState::Disabled);
        EXPECT_TRUE(d.StrExclusionesAdicionales.isEmpty());
        d.Lbx->setCurrentRow(0);
        token = ExclusionEditor::TokenDeItem(d.Lbx->currentItem()->text());
        d.LbxDblClick(d.Lbx);
        d.BtnOKClick();
    });
    EXPECT_TRUE(shown);
    ASSERT_TRUE(token.startsWith(QStringLiteral(".I")));
    EXPECT_EQ(dlg->motor().Valor(Tabla::Sit, sit, "Exclusiones").toString(), token);
    EXPECT_TRUE(dlg->motor().Modificado());
    EXPECT_EQ(DlgExclusiones3ABS()->BtnSIT->BtnState, PaintedButtonState::AtRest);

    // Lines 5 to 9 open families, ingredients, typologies, recipes, allergens.
    const char* prefijos[] = {"FAM", "ING", "PAL", "REC", "ALE"};
    for (int zone = 5; zone <= 9; ++zone) {
        dlg->motor().SetModificado(false);
        QString prefijo;
        edit(zone, [&](TDlgExclusiones3ABS& d) {
            prefijo = d.Prefijo;
            if (zone == 8) {
                d.Lbx->setCurrentRow(0);
                d.LbxDblClick(d.Lbx); // a change, then Cancel
                d.BtnCancelarClick();
            } else {
                d.BtnOKClick(); // OK without a change
            }
        });
        EXPECT_EQ(prefijo, QString::fromLatin1(prefijos[zone - 5])) << zone;
        EXPECT_EQ(dlg->motor().Valor(Tabla::Sit, sit, "Exclusiones").toString(), token) << zone;
        EXPECT_FALSE(dlg->motor().Modificado()) << zone;
    }
}

} // namespace
