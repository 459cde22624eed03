// No command does nothing: every entry of the menu bar's menus, every
// button of the diet window's toolbar and panels, every button of the
// patient page's management section and of the settings dialog either does
// its work (a menu, a window, a change the user sees) or says that it is
// not available. Each is pressed on a demo-like root with its patient and
// diet open, and what came of it is read from the screen.
#include "core/ProcessHooks.h"
#include "diet/ui/TotalsStripFrame.h"
#include "diet/ui/PyramidChartFrame.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "filepage/ui/UnitChdScroll.h"
#include "shell/RecordFacade.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QSet>

namespace {

class CommandTableTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ResetProgramState();
        SeedDemoRoot(root.path());
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            notices << title + QStringLiteral(": ") + text;
            return 0; // closed without a choice: nothing goes on from a question
        };
        Hooks().showText = [this](const QString& title, const QString& text) {
            notices << title + QStringLiteral(": ") + text;
        };
        context->session().EntrarComoUsuario(QStringLiteral("Demo"), 11000001, QStringLiteral("AGEDPW"));
        window = std::make_unique<TFrmMDI>(*context);
        window->resize(1600, 1000);
        window->show();
        ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
        window->ActualizaBotones();
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }

    // Runs the command and says what came of it: "notice: <text>", "menu",
    // "window:<name>" (closed again at once), "change" (the predicate), or
    // "" when nothing happened.
    QString React(const std::function<void()>& command, const std::function<bool()>& changed = {})
    {
        notices.clear();
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        QString seen;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                // The menu bar's own menu is how a command is reached, not its outcome.
                if (!w->isVisible() || before.contains(w) || w == window.get() || w == window->MenuDispatch->MainMenu)
                    continue;
                if (qobject_cast<TDlgMenu*>(w) || qobject_cast<QMenu*>(w))
                    seen = QStringLiteral("menu");
                else
                    seen = QStringLiteral("window:") + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
                w->close();
            }
        });
        poll.start();
        // A sub-menu the command opened is its outcome even when a loaded machine
        // lets it close again before the poll looks.
        const TDlgMenu* subMenuBefore = window->MenuDispatch->SubMenu.data();
        const auto openedSubMenu = [&] {
            const TDlgMenu* now = window->MenuDispatch->SubMenu.data();
            if (now && now != subMenuBefore && seen.isEmpty())
                seen = QStringLiteral("menu");
            return !seen.isEmpty();
        };
        command();
        // Returns as soon as the outcome shows: the cap only matters on a heavily loaded machine.
        WaitFor([&] { return openedSubMenu() || !notices.isEmpty() || (changed && changed()); }, 30000);
        poll.stop();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && w != window.get())
                w->close();
        // A sub-menu still opening goes too, so that the next press meets no menu.
        if (QPointer<TDlgMenu> sub = window->MenuDispatch->SubMenu) {
            WaitFor([&] { return !sub || sub->isVisible(); }, 30000);
            if (sub)
                sub->close();
            WaitFor([&] { return !sub || !sub->isVisible(); }, 30000);
        }
        window->MenuDispatch->MainMenu->close();
        WaitFor([] { return !VisibleMenu(); }, 30000);
        if (!notices.isEmpty())
            return QStringLiteral("notice: ") + notices.join(u'\n');
        if (!seen.isEmpty())
            return seen;
        return changed && changed() ? QStringLiteral("change") : QString();
    }

    QStringList notices;
    std::unique_ptr<TFrmMDI> window;
};

// What a "not available" notice looks like.
bool SaysNotAvailable(const QString& outcome)
{
    return outcome.startsWith(QStringLiteral("notice: ")) && outcome.contains(QStringLiteral("no está disponible"));
}

TEST_F(CommandTableTest, EveryEntryOfTheMenuBarsMenusDoesItsWorkOrSaysItIsNotAvailable)
{
    TDlgMenu& menu = *window->MenuDispatch->MainMenu;
    TBarraMenu& bar = *window->BarraMenu;
    // The support menu opens the practice's links and programs outside this
    // one; its entries have their own tests.
    for (PaintedImageButton* button : {bar.BtnMenuAnadir, bar.BtnMenuVelmora, bar.BtnMenuUtilidades}) {
        emit button->clicked();
        ASSERT_TRUE(WaitFor([&] { return menu.isVisible(); })) << button->objectName().toStdString();
        const QList<MenuEntry> entries = menu.Entries();
        menu.close();
        WaitFor([&] { return !menu.isVisible(); });
        for (int i = 0; i < entries.size(); ++i) {
            if (entries[i].separator || !entries[i].enabled)
                continue;
            const QString outcome = React([&] {
                emit button->clicked();
                ASSERT_TRUE(WaitFor([&] { return menu.isVisible(); }));
                WaitFor([&] { return !menu.Opening(); }, 30000);
                menu.ClickItem(i + 1);
            });
            EXPECT_FALSE(outcome.isEmpty()) << button->objectName().toStdString() << ": " << entries[i].text.toStdString()
                                            << " does nothing";
            window->OcultaBarraPacientes();
        }
    }
}

TEST_F(CommandTableTest, EveryButtonOfTheDietWindowDoesItsWorkOrSaysItIsNotAvailable)
{
    window->AbrirVelmora(QStringLiteral("Datos\\12000001_Dieta semanal.VM11D"), false, false);
    TFrmMainABS* diet = window->findChild<TFrmMainABS*>();
    ASSERT_NE(diet, nullptr);
    QApplication::processEvents();
    // Every toolbar button shows its icon in every state (undo, cut, copy
    // and paste are disabled here) and its hint.
    const std::pair<const char*, const char*> hints[] = {
        {"BtnVrDieta", "Dieta"},       {"BtnVrBanco", "BDA"},          {"BtnVrCeldas", "Celdas"},
        {"BtnVrInforme", "Informes"},  {"BtnVrAspecto", "Apariencia"}, {"BtnVrUndo", "Deshacer"},
        {"BtnVrCut", "Cortar"},        {"BtnVrCopy", "Copiar"},     {"BtnVrPaste", "Pegar"},
        {"BtnIcoAutomata", "Autómata (F5)"}, {"BtnIcoPiramide", "Pirámide de los Alimentos"},
        {"BtnVrCerrar", "Cerrar"},
    };
    for (const auto& [name, hint] : hints) {
        PaintedImageButton* b = diet->boton(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->toolTip(), QString::fromUtf8(hint)) << name;
        // The icon shows: the button drawn with it differs from the button
        // drawn without it.
        const QImage face = b->grab().toImage();
        const QString icon = b->IconName;
        b->IconName = QStringLiteral("SinIcono"); // no such icon
        const QImage plate = b->grab().toImage();
        b->IconName = icon;
        int differing = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                differing += face.pixel(x, y) != plate.pixel(x, y);
        EXPECT_GT(differing, face.width() * face.height() / 100)
            << name << " is a blank box (state " << b->BtnState << ")";
    }
    SaveScreenshot(diet->PnlMenu, QStringLiteral("FrmMainABS-toolbar"));

    // A change first, so that undo has a step.
    diet->DownUndo(QStringLiteral("Prueba"));
    const int undoBefore = diet->undo.LastUndo();
    const struct
    {
        const char* button;
        const char* expected; // "menu", "not available", "change"
        std::function<bool()> changed;
    } rows[] = {
        {"BtnVrDieta", "menu", {}},
        {"BtnVrBanco", "menu", {}},
        {"BtnVrCeldas", "menu", {}},
        {"BtnVrInforme", "window", {}},
        {"BtnVrAspecto", "menu", {}},
        {"BtnVrUndo", "change", [&] { return diet->undo.LastUndo() != undoBefore; }},
        {"BtnIcoAutomata", "menu", {}},
        {"BtnIcoPiramide", "change", [&] { return static_cast<QWidget*>(diet->ChPiramide)->isVisible(); }},
        {"BtnVRPlantillasPremisas", "menu", {}},
        {"BtnLista", "menu", {}},
        {"BtnDia_o_Media", "change", [&] { return diet->VistaDia(); }},
        {"BtnVrBloqueoPremisas_DER", "change", [&] { return diet->PremisasBloqueadas(); }},
        {"BtnVrVerTotales", "change", [&] { return diet->FlaPremisasTotales->isHidden(); }},
        {"BtnFechaInicial", "window", {}},
        // The diet has a change: leaving it asks first.
        {"BtnVrCerrar", "question", {}},
    };
    for (const auto& r : rows) {
        PaintedImageButton* b = diet->boton(QString::fromLatin1(r.button));
        ASSERT_NE(b, nullptr) << r.button;
        ASSERT_NE(b->BtnState, PaintedButtonState::Disabled) << r.button;
        const QString outcome = React([b] { emit b->clicked(); }, r.changed);
        const QString expected = QString::fromLatin1(r.expected);
        if (expected == QLatin1String("not available"))
            EXPECT_TRUE(SaysNotAvailable(outcome)) << r.button << ": " << outcome.toStdString();
        else if (expected == QLatin1String("question"))
            EXPECT_TRUE(outcome.contains(QStringLiteral("Antes de salir..."))) << r.button << ": " << outcome.toStdString();
        else if (expected == QLatin1String("window"))
            EXPECT_TRUE(outcome.startsWith(QStringLiteral("window:"))) << r.button << ": " << outcome.toStdString();
        else
            EXPECT_EQ(outcome, expected) << r.button;
    }
}

TEST_F(CommandTableTest, EveryButtonOfThePatientsManagementSectionOpensItsEditorOrSaysItIsNotAvailable)
{
    auto* page = window->findChild<TChdScroll*>();
    ASSERT_NE(page, nullptr);
    int pressed = 0;
    // The lists, surveys and diet conditions open the record editor on the
    // patient; the others say they are not available.
    const QStringList editors{QStringLiteral("BtnEditApuntesCaja"), QStringLiteral("BtnEditCitasAgenda"),
                              QStringLiteral("BtnEditAdjuntos"), QStringLiteral("BtnEditEncuesta"),
                              QStringLiteral("BtnEditEncuestaFitness"), QStringLiteral("BtnEditCondicionesDieta")};
    for (const char* name : {"BtnMenuFotoFicha", "BtnEditFichaPaciente", "BtnEditApuntesCaja", "BtnEditCitasAgenda",
                             "BtnEditAdjuntos", "BtnEditNotasG", "BtnEditNotasP", "BtnEditEncuesta",
                             "BtnEditEncuestaFitness", "BtnEditCondicionesDieta", "BtnEditMedicamentos"}) {
        auto* b = page->findChild<PageButton*>(QString::fromLatin1(name));
        if (!b)
            continue; // a sheet this patient's page does not hold
        ASSERT_TRUE(b->onClick) << name << " does nothing";
        const QString outcome = React([b] { b->onClick(Qt::NoModifier); });
        if (editors.contains(QString::fromLatin1(name)))
            EXPECT_EQ(outcome, QStringLiteral("window:DlgEditComun")) << name;
        else if (QLatin1String(name) == QLatin1String("BtnEditMedicamentos")) // the interaction bank's drugs
            EXPECT_EQ(outcome, QStringLiteral("window:DlgSelectCds")) << name;
        else // the record editor on its section, the photo's menu, or what is missing
            EXPECT_TRUE(SaysNotAvailable(outcome) || outcome == QStringLiteral("window:DlgEditComun")
                        || outcome == QStringLiteral("menu"))
                << name << ": " << outcome.toStdString();
        ++pressed;
    }
    EXPECT_GE(pressed, 10) << "the section's ten buttons and the photo's";
}

TEST_F(CommandTableTest, EveryButtonOfTheSettingsDialogDoesItsWorkOrSaysItIsNotAvailable)
{
    TDlgConfigurar dialog(*context);
    dialog.show();
    QApplication::processEvents();
    QStringList silent, notAvailable;
    int pressed = 0;
    for (int p = 0; p < dialog.PageControl->count(); ++p) {
        // Each page is reached by its own button ("BtnMenu" + its number).
        auto* pageButton = dialog.findChild<PaintedImageButton*>(QStringLiteral("BtnMenu%1").arg(p));
        ASSERT_NE(pageButton, nullptr) << p;
        const QString shown = React([pageButton] { pageButton->Click(); },
                                    [&] { return dialog.PageControl->currentIndex() == p; });
        ASSERT_EQ(shown, QStringLiteral("change")) << "page " << p;
        for (PaintedImageButton* b : dialog.PageControl->currentWidget()->findChildren<PaintedImageButton*>()) {
            if (!b->isVisibleTo(&dialog) || b->BtnState == PaintedButtonState::Disabled)
                continue;
            const QString check = b->CheckState;
            const QString hint = b->Hint();
            QString outcome;
            if (b->objectName().startsWith(QLatin1String("BtnVrVerPassword"))) {
                // Shows the password while the mouse button is held on it.
                const auto shownPasswords = [&] {
                    int n = 0;
                    for (QLineEdit* e : dialog.findChildren<QLineEdit*>())
                        n += e->echoMode() == QLineEdit::Normal;
                    return n;
                };
                const int before = shownPasswords();
                outcome = React([b] { QTest::mousePress(b, Qt::LeftButton); }, [&] { return shownPasswords() > before; });
                QTest::mouseRelease(b, Qt::LeftButton);
            } else {
                outcome = React([b] { b->Click(); }, [&] { return b->CheckState != check || b->Hint() != hint; });
            }
            ++pressed;
            if (outcome.isEmpty())
                silent << b->objectName();
            if (SaysNotAvailable(outcome))
                notAvailable << b->objectName();
            // Back on the page whatever the button did.
            dialog.PageControl->setCurrentIndex(p);
        }
    }
    EXPECT_GT(pressed, 10);
    EXPECT_TRUE(silent.isEmpty()) << "buttons that do nothing: " << silent.join(u' ').toStdString();
    EXPECT_FALSE(notAvailable.contains(QStringLiteral("BtnImportar"))) << notAvailable.join(u' ').toStdString();
    dialog.close();
}

} // namespace
