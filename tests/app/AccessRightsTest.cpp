// A user's rights hold on every way into an action: through the real main
// window on the demo root, for each privilege string and each entry point
// (the menus, the Add menu, the page's buttons, the shortcuts, the double
// click on a record, and the report module's ways in as any caller reaches
// them), the action runs, or it is refused with the privilege that keeps it
// from the user (a greyed entry says it in its hint) and nothing is written.
#include "core/ProcessHooks.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "diet/DemoData.h"
#include "filepage/SectionReports.h"
#include "patients/ui/PatientsLinks.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Cursor.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/TextCommandService.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/QStringPrinter.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What came of one try.
struct Outcome
{
    bool ran = false;   // the action went on (its window opened, its entry is offered)
    QString refusal;    // the reason given (notice or greyed entry's hint)
};

class AccessRightsTest : public DemoRootWindowTest
{
protected:
    void SetUp() override
    {
        DemoRootWindowTest::SetUp();
        // A weight check of the patient, with the weight and height the
        // record editor would show.
        QString reg = QStringLiteral("|Tabla:PesoIdeal|Peso:72|Altura:168|");
        SetRegStr(reg, QStringLiteral("Ref"), DemoData::PatientId);
        SetRegDate(reg, QStringLiteral("Fecha"), NowLocal() - 7);
        ASSERT_TRUE(context->facade().PostReg(context->facade().GetNextId(QStringLiteral("13000000")), reg));
        ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
        window->ActualizaBotones();
    }

    void logInAs(const QString& privileges)
    {
        context->session().EntrarComoUsuario(QStringLiteral("auxiliar"), 11000002, privileges);
        ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
        window->ActualizaBotones();
    }

    TDlgMenu& mainMenu() { return *window->MenuDispatch->MainMenu; }
    // Closes the menu as a click outside does; its caller hears of it once
    // the event loop runs.
    void closeMenu()
    {
        mainMenu().close();
        QCoreApplication::processEvents();
    }

    // The records of the data file and the diet files of the data root.
    int records() { return int(context->data().TbMain().recordCount()); }
    int dietFiles()
    {
        int n = 0;
        QDirIterator it(root.path(), {QStringLiteral("*.VM11D")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++n;
        }
        return n;
    }

    // Runs `act`; a modal window it opens is closed, a refusal it shows is
    // kept. With `later`, what `act` starts happens once the event loop runs
    // (a menu's choice): its window or notice is waited for.
    Outcome run(const std::function<void()>& act, bool later = false)
    {
        notices.clear();
        Outcome out;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The receipt-or-invoice choice is a pop-up menu of its own.
            if (TDlgMenu* choice = DlgMenu(); choice && choice != &mainMenu() && choice->isVisible()) {
                out.ran = true;
                choice->close();
                return;
            }
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w == window.get() || !w->isVisible())
                return;
            out.ran = true;
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        });
        poll.start();
        act();
        if (later)
            WaitFor([&] { return out.ran || !notices.isEmpty(); }, 30000);
        poll.stop();
        for (const QString& n : notices)
            if (n.contains(QStringLiteral("privilegio")))
                out.refusal = n;
        if (out.refusal.isEmpty() && !notices.isEmpty())
            out.ran = true; // the action asked its own question
        return out;
    }

    // An entry of a menu-bar button's menu: offered (and, with `click`,
    // chosen), or greyed with its hint.
    Outcome menuEntry(PaintedImageButton* button, const QString& caption, bool click)
    {
        Outcome out;
        // A button greyed for the user's rights says why in its hint.
        if (button->BtnState == -1) {
            out.refusal = button->Hint();
            return out;
        }
        emit button->clicked();
        EXPECT_TRUE(WaitFor([this] { return mainMenu().isVisible(); }));
        for (const MenuEntry& e : mainMenu().Entries()) {
            if (e.text != caption)
                continue;
            if (!e.enabled) {
                out.refusal = mainMenu().HintOf(e.number);
                closeMenu();
                return out;
            }
            if (!click) {
                mainMenu().close();
                out.ran = true;
                return out;
            }
            return run([&] { mainMenu().ClickItem(e.number); }, true);
        }
        ADD_FAILURE() << "no entry " << caption.toStdString();
        closeMenu();
        return out;
    }

    Outcome key(int key, Qt::KeyboardModifiers modifiers)
    {
        return run([&] {
            window->activateWindow();
            QApplication::setActiveWindow(window.get());
            window->setFocus();
            // As typed: a shortcut of the window takes it first.
            QTest::keyClick(window.get(), Qt::Key(key), modifiers);
        });
    }

    // A clinical record of the demo patient (its newest weight check).
    qint64 clinicalRecord()
    {
        dataset::DataSet rows;
        rows.cloneCursor(context->facade().Registros());
        for (rows.first(); !rows.eof(); rows.next())
            if (rows.fieldByName(u"Tabla").asString().startsWith(QStringLiteral("PesoIdeal")))
                return rows.fieldByName(u"LineId").asInteger();
        return 0;
    }
};

TEST_F(AccessRightsTest, EveryEntryPointRunsOrIsRefusedWithItsReasonAndWritesNothingWhenRefused)
{
    TBarraMenu& bar = *window->BarraMenu;
    FilePagePanelsHook* panels = context->moduleHooks().filePagePanels;
    PatientFilePageHook* page = context->moduleHooks().filePage;
    ASSERT_NE(panels, nullptr);
    ASSERT_NE(page, nullptr);
    const qint64 weightCheck = clinicalRecord();
    ASSERT_GT(weightCheck, 0);

    const QString agendaOnly = QStringLiteral("\"Solo Agenda y Pacientes\"");
    const QString noBilling = QStringLiteral("\"Ocultar Facturación\"");
    const QString contacts = QStringLiteral("\"Gestión de Contactos\"");
    const QString admin = QStringLiteral("\"Administrador\"");
    const QString sync = QStringLiteral("\"Permite Sincronizar Datos\"");

    struct EntryPoint
    {
        const char* name;
        std::function<Outcome()> tryIt;
    };
    const EntryPoint entries[] = {
        {"Añadir > Calorimetría", [&] { return menuEntry(bar.BtnMenuAnadir, QStringLiteral("Calorimetría"), true); }},
        {"Añadir > Control de Peso", [&] { return menuEntry(bar.BtnMenuAnadir, QStringLiteral("Control de Peso"), true); }},
        {"Añadir > Dieta Velmora", [&] { return menuEntry(bar.BtnMenuAnadir, QStringLiteral("Dieta Velmora"), false); }},
        {"Añadir > Apunte de Caja", [&] { return menuEntry(bar.BtnMenuAnadir, QStringLiteral("Apunte de Caja"), false); }},
        {"Velmora > Crear Dieta...", [&] { return menuEntry(bar.BtnMenuVelmora, QStringLiteral("Crear Dieta..."), false); }},
        {"Utilidades > Gestión de Caja",
         [&] { return menuEntry(bar.BtnMenuUtilidades, QStringLiteral("Gestión de Caja"), false); }},
        {"Utilidades > Actividad de Usuarios",
         [&] { return menuEntry(bar.BtnMenuUtilidades, QStringLiteral("Gestión de Actividad de Usuarios"), false); }},
        {"page: cash button", [&] { return run([&] { page->pressButton(QStringLiteral("BtnEditApuntesCaja")); }); }},
        {"page: new cash entry", [&] { return run([&] { page->pressButton(QStringLiteral("BtnMasApunte")); }); }},
        {"double-click on a record", [&] { return run([&] { EditRecordAtPointer(*context, window.get(), weightCheck); }); }},
        {"F4", [&] { return key(Qt::Key_F4, Qt::NoModifier); }},
        {"Ctrl+H", [&] {
             const bool shown = panels->historyPanelVisible();
             Outcome o = key(Qt::Key_H, Qt::ControlModifier);
             o.ran = panels->historyPanelVisible() != shown;
             if (o.ran)
                 key(Qt::Key_H, Qt::ControlModifier); // as it was, for the next user
             return o;
         }},
        {"diet from the history", [&] {
             Outcome o = run([&] {
                 window->AbrirVelmora(QStringLiteral("Datos\\12000001_Dieta semanal.VM11D"), false, false);
             });
             DietWindowHook* diet = context->moduleHooks().dietWindow;
             o.ran = o.ran || (diet && diet->exists());
             return o;
         }},
        {"text command HacerBackUp", [&] {
             QString user;
             const QString reply = context->data().ProcesaComando(QStringLiteral("HacerBackUp"), user, QString());
             Outcome o;
             if (reply.contains(QStringLiteral("privilegio")))
                 o.refusal = reply;
             else
                 o.ran = true;
             return o;
         }},
        {"Utilidades > Ferlune", [&] { return menuEntry(bar.BtnMenuUtilidades, QStringLiteral("Ferlune"), true); }},
        {"Informes > Personalizar Informes...",
         [&] { return menuEntry(bar.BtnMenuInformes, QStringLiteral("Personalizar Informes..."), true); }},
        {"report customiser, whoever opens it",
         [&] { return run([&] { context->moduleHooks().patientReports->customise(nullptr); }); }},
        {"section report, whoever asks for it", [&] {
             return run([&] { context->moduleTable<SectionReportLink>().imprimirSeccion(QStringLiteral("|CbxMCC:3|")); });
         }},
        {"exclusions form, whoever asks for it",
         [&] { return run([&] { PatientsLinksOf(*context).formularioExclusiones(); }); }},
    };

    // Per privilege string, the reason each entry point gives ("" runs), in
    // the order of the entries above.
    struct Case
    {
        const char* privileges;
        QStringList reasons;
    };
    const QString ok;
    const Case cases[] = {
        {"S", {agendaOnly, agendaOnly, agendaOnly, agendaOnly, agendaOnly, contacts, admin, agendaOnly, agendaOnly,
               agendaOnly, agendaOnly, agendaOnly, agendaOnly, admin, sync, agendaOnly, agendaOnly, agendaOnly,
               agendaOnly}},
        {"SF", {agendaOnly, agendaOnly, agendaOnly, agendaOnly, agendaOnly, contacts, admin, agendaOnly, agendaOnly,
                agendaOnly, agendaOnly, agendaOnly, agendaOnly, admin, sync, agendaOnly, agendaOnly, agendaOnly,
                agendaOnly}},
        // Home measurements need "D", and "S" bars them as every clinical record.
        {"SD", {agendaOnly, agendaOnly, agendaOnly, agendaOnly, agendaOnly, contacts, admin, agendaOnly, agendaOnly,
                agendaOnly, agendaOnly, agendaOnly, agendaOnly, admin, agendaOnly, agendaOnly, agendaOnly, agendaOnly,
                agendaOnly}},
        {"F", {ok, ok, ok, noBilling, ok, contacts, admin, noBilling, noBilling, ok, ok, ok, ok, admin, sync, ok, ok, ok,
               ok}},
        {"", {ok, ok, ok, ok, ok, contacts, admin, ok, ok, ok, ok, ok, ok, admin, sync, ok, ok, ok, ok}},
        {"A", {ok, ok, ok, ok, ok, contacts, ok, ok, ok, ok, ok, ok, ok, ok, sync, ok, ok, ok, ok}},
        {"GF", {ok, ok, ok, noBilling, ok, noBilling, admin, noBilling, noBilling, ok, ok, ok, ok, admin, sync, ok, ok,
                ok, ok}},
        {"D", {ok, ok, ok, ok, ok, contacts, admin, ok, ok, ok, ok, ok, ok, admin, ok, ok, ok, ok, ok}},
    };
    for (const Case& c : cases) {
        const QString privileges = QString::fromLatin1(c.privileges);
        logInAs(privileges);
        ASSERT_EQ(c.reasons.size(), qsizetype(std::size(entries)));
        // The restricted user's page shows no history to double-click.
        if (privileges.contains(u'S')) {
            EXPECT_FALSE(panels->historyPanelVisible());
        }
        for (size_t i = 0; i < std::size(entries); ++i) {
            SCOPED_TRACE(std::string(c.privileges) + " / " + entries[i].name);
            const int recordsBefore = records();
            const int dietsBefore = dietFiles();
            const Outcome out = entries[i].tryIt();
            const QString& reason = c.reasons.at(qsizetype(i));
            if (reason.isEmpty()) {
                EXPECT_TRUE(out.refusal.isEmpty()) << out.refusal.toStdString();
                // F4 without a report printed before only beeps.
                if (std::string_view(entries[i].name) != "F4") {
                    EXPECT_TRUE(out.ran);
                }
            } else {
                EXPECT_FALSE(out.ran);
                EXPECT_TRUE(out.refusal.contains(reason)) << out.refusal.toStdString();
                EXPECT_EQ(records(), recordsBefore);
                EXPECT_EQ(dietFiles(), dietsBefore);
            }
            // Whatever ran is closed before the next try.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            if (mainMenu().isVisible())
                closeMenu();
        }
    }
}

} // namespace
