// The first consultation of a new practice, walked through the real windows
// as a user clicks them: the first administrator logs in, adds a female
// patient and an anthropometry record, finds the patient shown and marked,
// opens a diet, runs the generator, saves with F8, leaves and reopens the
// diet, and the module window fills the main window at two sizes. What is
// stored is read back from the files, with sqlite3 too.
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsModel.h"
#include "diet/DietFile.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "patients/ui/PnlAntropometria.h"
#include "patients/ui/PnlDatosPersonales.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "patients/ui/UnitFramePacientes.h"
#include "reports/ui/UnitDlgImprimirDieta.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"
#include "core/ui/ScreenPlacement.h"
#include "uikit/PatronDlgRules.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QProcess>

namespace {

// Counts the paintings of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

QStringList Plates(const TDieta_Q11& dieta)
{
    QStringList out;
    for (size_t d = 0; d < dieta.Platos.size(); ++d)
        for (size_t j = 0; j < dieta.Platos[d].size(); ++j)
            out << QStringLiteral("Plato%1:%2=").arg(d).arg(j) + DietFile::plateText(dieta.Platos[d][j]);
    out.sort();
    return out;
}

class FirstConsultationTest : public ProgramFixture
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
            return answers.value(title, 1);
        };
        Hooks().showText = [this](const QString& title, const QString& text) {
            notices << title + QStringLiteral(": ") + text;
        };
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }

    QString DataFile() const { return QDir(root.path()).filePath(QStringLiteral("Datos/Datos.QB11")); }

    // Chooses an entry of the menu bar button's menu, then of the sub-menus
    // that follow, by caption.
    void ChooseFromMenus(PaintedImageButton* button, const QStringList& captions)
    {
        emit button->clicked();
        for (const QString& caption : captions) {
            TDlgMenu* menu = nullptr;
            int n = 0;
            ASSERT_TRUE(WaitFor([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* m = qobject_cast<TDlgMenu*>(w); m && m->isVisible() && (n = MenuItem(*m, caption)) > 0) {
                        menu = m;
                        return true;
                    }
                return false;
            })) << caption.toStdString() << " " << notices.join(u'\n').toStdString();
            menu->ClickItem(n);
            // A user's pace: the menu closes and the next one opens.
            WaitFor([] { return false; }, 300);
        }
    }

    // Opens the record editor on a new record from the Add menu; `fill`
    // runs once it shows and ends by pressing OK.
    void AddFromMenu(const QString& caption, std::function<void(TDlgEditComun&)> fill)
    {
        bool filled = false;
        WhenShown([&] {
            auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            fill(*editor);
            filled = true;
        });
        ChooseFromMenus(window->BarraMenu->BtnMenuAnadir, {caption});
        ASSERT_TRUE(WaitFor([&] { return filled && !QApplication::activeModalWidget(); }, 30000)) << caption.toStdString();
    }

    void Shot(const QString& name) { SaveScreenshot(window.get(), QStringLiteral("FirstConsultation-") + name); }

    TFrmMainABS* Diet() const { return window->findChild<TFrmMainABS*>(); }

    void OpenDemoDiet()
    {
        ChooseFromMenus(window->BarraMenu->BtnMenuVelmora,
                        {QStringLiteral("Buscar Dieta..."), QStringLiteral("Paciente Actual"),
                         QStringLiteral("Dieta semanal.VM11D")});
        ASSERT_TRUE(WaitFor([this] { return Diet() && Diet()->isVisible(); }, 30000));
    }

    // Runs the generator with F5 on its fixed seed until it stops (Escape
    // stops it when it has not reached its target meanwhile).
    void RunGenerator(TFrmMainABS& diet, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        PressKeyAsUser(&diet, Qt::Key_F5, mods);
        ASSERT_TRUE(WaitFor([&] { return diet.BtnAutomataDown(); }, 30000)) << "F5 did not start the generator";
        if (!WaitFor([&] { return !diet.BtnAutomataDown(); }, 3000))
            PressKeyAsUser(&diet, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !diet.BtnAutomataDown() && !diet.TimBrain->isActive(); }, 30000));
    }

    QStringList notices;
    QHash<QString, int> answers;
    std::unique_ptr<TFrmMDI> window;
};

TEST_F(FirstConsultationTest, FromTheFirstLoginToASavedDiet)
{
    // The first administrator, named at the first login.
    LoginHook* login = context->moduleHooks().login;
    ASSERT_NE(login, nullptr);
    login->useCredentials(QStringLiteral("Ana"), QStringLiteral("clave-de-prueba-1"));
    ASSERT_TRUE(login->login());
    EXPECT_EQ(context->session().NombreUsuario, QStringLiteral("Ana"));
    EXPECT_TRUE(Sqlite3(DataFile(), QStringLiteral("SELECT Campos FROM Main WHERE Id BETWEEN 11000001 AND 11999999"))
                    .contains(QStringLiteral("|Nombre:Ana|")));

    window = std::make_unique<TFrmMDI>(*context);
    window->resize(1600, 1000);
    window->show();
    QApplication::setActiveWindow(window.get());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Orvane 11  (rev.1)"))) << window->windowTitle().toStdString();
    Shot(QStringLiteral("1-logged-in"));

    // A new female patient: the sex she was given is the sex stored, and she
    // is shown in the title bar as soon as she is saved.
    PaintCounter titlePaints;
    window->BarraTitulo->installEventFilter(&titlePaints);
    AddFromMenu(QStringLiteral("Nuevo Paciente"), [](TDlgEditComun& editor) {
        auto* pnl = static_cast<TPnlDatosPersonales*>(editor.Section(QStringLiteral("PnlDatosPersonales")));
        pnl->TxtNombre->setText(QStringLiteral("Elena"));
        pnl->TxtApellidos->setText(QStringLiteral("Soto Prieto"));
        pnl->TxtFechaNacimiento->setText(QStringLiteral("12/04/1990"));
        pnl->TxtAltura->setText(QStringLiteral("164"));
        // Changed her mind: male, then female.
        pnl->BtnVrSexoMasculino->Click();
        pnl->BtnVrSexoFemenino->Click();
        // The click's release runs on a timer at most 100 ms after the press:
        // wait until a timer started later than it has fired.
        bool released = false;
        QTimer::singleShot(200, Qt::PreciseTimer, qApp, [&released] { released = true; });
        WaitFor([&released] { return released; }, 30000);
        EXPECT_EQ(pnl->BtnVrSexoFemenino->BtnState, PaintedButtonState::Pressed) << "the chosen button looks chosen";
        EXPECT_NE(pnl->BtnVrSexoMasculino->BtnState, PaintedButtonState::Pressed);
        SaveScreenshot(&editor, QStringLiteral("FirstConsultation-2-new-patient"));
        editor.BtnOKClick();
    });
    const qint64 patient = context->facade().IdPacienteActual();
    ASSERT_GT(patient, 12000000);
    EXPECT_EQ(Sqlite3(DataFile(), QStringLiteral("SELECT Campos FROM Main WHERE Id=%1").arg(patient))
                  .contains(QStringLiteral("|Sexo:2|")),
              true);
    EXPECT_EQ(GetRegStr(context->facade().GetReg(patient), QStringLiteral("Sexo")), QStringLiteral("2"));
    EXPECT_EQ(context->facade().NombrePaciente, QStringLiteral("Elena Soto Prieto"));
    QApplication::processEvents();
    EXPECT_GT(titlePaints.paints, 0) << "the title bar shows the loaded patient without a resize";
    Shot(QStringLiteral("3-patient-loaded"));

    // An anthropometry record from the Add menu.
    AddFromMenu(QStringLiteral("Antropometría"), [](TDlgEditComun& editor) {
        auto* antro = static_cast<TPnlAntropometria*>(editor.Section(QStringLiteral("PnlAntropometria")));
        antro->Edit(QStringLiteral("Peso"))->setText(QStringLiteral("61"));
        antro->Edit(QStringLiteral("Altura"))->setText(QStringLiteral("164"));
        antro->Edit(QStringLiteral("Cintura"))->setText(QStringLiteral("72"));
        antro->Edit(QStringLiteral("Cadera"))->setText(QStringLiteral("96"));
        SaveScreenshot(&editor, QStringLiteral("FirstConsultation-4-anthropometry"));
        editor.BtnOKClick();
    });
    const QString antro = Sqlite3(
        DataFile(), QStringLiteral("SELECT Campos FROM Main WHERE Id BETWEEN 13000001 AND 13999999 AND Campos LIKE "
                                   "'%|Ref:%1|%' AND Campos LIKE '%|Tabla:Antropometria|%'")
                        .arg(patient));
    EXPECT_TRUE(antro.contains(QStringLiteral("|Cintura:72|"))) << antro.toStdString();
    EXPECT_EQ(context->facade().IdPacienteActual(), patient);

    // The patient list marks the loaded patient, not its first row.
    emit window->BarraMenu->BtnMenuPacientes->clicked();
    ASSERT_TRUE(WaitFor([this] { return window->BarraPacientes->isVisible(); }));
    auto* list = window->findChild<TFramePacientes*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SelectedId, patient);
    EXPECT_NE(list->SelectedRecNo, 1) << "Elena is not the first of the demo patients";
    Shot(QStringLiteral("5-patient-list"));

    // The demo patient with her diet, picked in the list by the filter.
    const QString demoName = context->facade().GetNombrePaciente(DemoData::PatientId);
    list->TxtFiltro->setText(demoName);
    PressKey(list->TxtFiltro, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([this] { return context->facade().IdPacienteActual() == DemoData::PatientId.toLongLong(); }));
    window->OcultaBarraPacientes();

    // The diet window on the patient's diet fills the module area.
    OpenDemoDiet();
    TFrmMainABS* diet = Diet();
    ASSERT_NE(diet, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(diet->geometry(), window->ClientArea->rect());
    EXPECT_FALSE(diet->undo.canUndo());
    EXPECT_FALSE(diet->accion(QStringLiteral("ActGuardar"))->isEnabled());
    Shot(QStringLiteral("6-diet-opened"));

    // A generator run marks the diet modified: save is offered by F8 and by
    // the diet menu, and undo is there.
    diet->semilla = [] { return quint64(20261218); };
    RunGenerator(*diet);
    EXPECT_TRUE(diet->accion(QStringLiteral("ActGuardar"))->isEnabled());
    EXPECT_TRUE(diet->EstadoMenuDieta().saveEnabled);
    EXPECT_TRUE(diet->undo.canUndo());
    EXPECT_EQ(diet->boton(QStringLiteral("BtnVrUndo"))->BtnState, PaintedButtonState::AtRest);
    Shot(QStringLiteral("7-generated"));
    const QStringList generated = Plates(diet->VM_Q11->Dieta);

    PressKeyAsUser(diet, Qt::Key_F8);
    EXPECT_FALSE(diet->accion(QStringLiteral("ActGuardar"))->isEnabled()) << "F8 saved the diet";
    const QString dietFile = QDir(root.path()).filePath(DemoData::DietPath);
    const QString onDisk = Sqlite3(dietFile, QStringLiteral("SELECT Key || '=' || Texto FROM Lineas WHERE Key LIKE "
                                                            "'Plato%' ORDER BY Key"));
    QStringList diskPlates = onDisk.split(u'\n');
    diskPlates.sort();
    EXPECT_EQ(diskPlates, generated);

    // Closing a saved diet asks nothing; reopened it is the saved one and
    // has no undo step.
    notices.clear();
    diet->boton(QStringLiteral("BtnVrCerrar"))->Click();
    ASSERT_TRUE(WaitFor([diet] { return !diet->isVisible(); }));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    OpenDemoDiet();
    EXPECT_EQ(Plates(diet->VM_Q11->Dieta), generated);
    EXPECT_FALSE(diet->undo.canUndo());
    EXPECT_FALSE(diet->accion(QStringLiteral("EditUndo"))->isEnabled());
    EXPECT_EQ(diet->boton(QStringLiteral("BtnVrUndo"))->BtnState, PaintedButtonState::Disabled);

    // Changed again and closed with "No guardar": the question is asked,
    // and the reopened diet is the saved one, with no way back to the
    // discarded state.
    // Ctrl+F5: the generator empties the cells and fills them again.
    diet->semilla = [] { return quint64(7); };
    RunGenerator(*diet, Qt::ControlModifier);
    ASSERT_NE(Plates(diet->VM_Q11->Dieta), generated);
    answers[QStringLiteral("Antes de salir...")] = 2;
    diet->boton(QStringLiteral("BtnVrCerrar"))->Click();
    ASSERT_TRUE(WaitFor([diet] { return !diet->isVisible(); }));
    EXPECT_TRUE(notices.join(u'\n').contains(QStringLiteral("Antes de salir...")));
    Shot(QStringLiteral("8-diet-closed"));
    OpenDemoDiet();
    EXPECT_EQ(Plates(diet->VM_Q11->Dieta), generated);
    EXPECT_FALSE(diet->undo.canUndo());

    // The module window follows the main window's size.
    SaveScreenshot(window.get(), QStringLiteral("FrmMainABS-1600x1000"));
    window->resize(1031, 700);
    QApplication::processEvents();
    EXPECT_EQ(diet->geometry(), window->ClientArea->rect());
    // The grid takes the width the right panel leaves.
    const QWidget* grid = diet->gridFrame();
    EXPECT_LE(grid->mapTo(diet, QPoint(grid->width(), 0)).x(), diet->PnlDerecha->x());
    EXPECT_GT(grid->width(), 300);
    SaveScreenshot(window.get(), QStringLiteral("FrmMainABS-1031x700"));
}

// A diet whose bank was saved since opens read-only; adapted to the bank
// ("Salir del modo solo lectura") and saved, it names the bank's own file and
// reopens editable. Writing its PDF leaves it as it was: no undo step, no
// save offered, no question at the closing.
TEST_F(FirstConsultationTest, AReadOnlyDietAdaptedSavedAndReopenedAndAPdfThatChangesNothing)
{
    context->session().EntrarComoMasterKey();
    window = std::make_unique<TFrmMDI>(*context);
    window->resize(1600, 1000);
    window->show();
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    // The bank was saved after the diet (its date is what the diet recorded).
    const QString bank = QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
    {
        QFile f(bank);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    }
    const QString dietFile = QDir(root.path()).filePath(DemoData::DietPath);
    const auto storedBank = [&] {
        return Sqlite3(dietFile, QStringLiteral("SELECT Texto FROM Lineas WHERE Key = 'DataBank.Fichero'"));
    };
    OpenDemoDiet();
    TFrmMainABS* diet = Diet();
    ASSERT_TRUE(diet->doc.ModoReadOnly);

    // The generator asks to leave the read-only mode; "Sí" adapts the diet.
    diet->semilla = [] { return quint64(20261218); };
    RunGenerator(*diet);
    EXPECT_TRUE(notices.join(u'\n').contains(QStringLiteral("Salir del \"Modo solo lectura\"")));
    ASSERT_FALSE(diet->doc.ModoReadOnly);
    PressKeyAsUser(diet, Qt::Key_F8);
    ASSERT_FALSE(diet->accion(QStringLiteral("ActGuardar"))->isEnabled());
    EXPECT_EQ(storedBank(), DemoData::BankName);

    // Reopened: editable at once, no question.
    diet->boton(QStringLiteral("BtnVrCerrar"))->Click();
    ASSERT_TRUE(WaitFor([diet] { return !diet->isVisible(); }));
    notices.clear();
    OpenDemoDiet();
    EXPECT_FALSE(diet->doc.ModoReadOnly);
    diet->semilla = [] { return quint64(7); };
    RunGenerator(*diet, Qt::ControlModifier);
    EXPECT_FALSE(notices.join(u'\n').contains(QStringLiteral("Modo solo lectura"))) << notices.join(u'\n').toStdString();
    EXPECT_TRUE(diet->accion(QStringLiteral("ActGuardar"))->isEnabled());
    PressKeyAsUser(diet, Qt::Key_F8);
    EXPECT_EQ(storedBank(), DemoData::BankName);
    // The first undo after the save goes back a step.
    const QStringList saved = Plates(diet->VM_Q11->Dieta);
    ASSERT_TRUE(diet->undo.canUndo());
    diet->boton(QStringLiteral("BtnVrUndo"))->Click();
    EXPECT_NE(Plates(diet->VM_Q11->Dieta), saved) << "the first undo press after a save acts";
    diet->boton(QStringLiteral("BtnVrCerrar"))->Click();
    ASSERT_TRUE(WaitFor([diet] { return !diet->isVisible(); }));

    // The PDF of the saved diet, written from the toolbar.
    OpenDemoDiet();
    ASSERT_FALSE(diet->accion(QStringLiteral("ActGuardar"))->isEnabled());
    const QString pdf = QDir(root.path()).filePath(QStringLiteral("dieta.pdf"));
    TDlgImprimirDieta& report = DlgImprimirDieta(*context);
    report.pedirFicheroPdf = [pdf](const QString&) { return pdf; };
    report.abrirFichero = [](const QString&) {};
    diet->boton(QStringLiteral("BtnVrPDF"))->Click();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(pdf); }, 20000));
    QApplication::processEvents();
    EXPECT_FALSE(diet->accion(QStringLiteral("ActGuardar"))->isEnabled()) << "the PDF marked the diet modified";
    EXPECT_FALSE(diet->undo.canUndo());
    notices.clear();
    diet->boton(QStringLiteral("BtnVrCerrar"))->Click();
    ASSERT_TRUE(WaitFor([diet] { return !diet->isVisible(); }));
    EXPECT_FALSE(notices.join(u'\n').contains(QStringLiteral("Antes de salir..."))) << notices.join(u'\n').toStdString();
}

// Each pop-up menu of the diet window opens beside the button that opened
// it (below it for the toolbar and the premises panel, on its right for the
// lower panel's view button), kept on the button's screen.
TEST_F(FirstConsultationTest, PopUpMenusOpenBesideTheirButtons)
{
    context->session().EntrarComoMasterKey();
    window = std::make_unique<TFrmMDI>(*context);
    window->resize(1600, 1000);
    window->show();
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->AbrirVelmora(QStringLiteral("Datos\\12000001_Dieta semanal.VM11D"), false, false);
    TFrmMainABS* diet = Diet();
    ASSERT_NE(diet, nullptr);
    QApplication::processEvents();

    const auto besideButton = [](QWidget* button, TAlign side, TDlgMenu* menu) {
        const QPoint at = button->mapToGlobal(PlacementPointInControl(button->size(), menu->size(), side));
        return KeepRectOnScreen(QRect(at, menu->size()), button->screen()->availableGeometry(), true).topLeft();
    };
    const struct
    {
        const char* button;
        TAlign side;
        const char* shot;
        bool waitsForAnswer; // the menu waits in a local loop for its answer
    } menus[] = {
        {"BtnIcoAutomata", TAlign::alBottom, "FrmMainABS-menu-Automata", true},
        {"BtnVRPlantillasPremisas", TAlign::alBottom, "FrmMainABS-menu-Condiciones", true},
        {"BtnLista", TAlign::alRight, "FrmMainABS-menu-Ver", true},
        {"BtnVrDieta", TAlign::alBottom, "FrmMainABS-menu-Dieta", false},
        {"BtnVrBanco", TAlign::alBottom, "FrmMainABS-menu-Banco", false},
    };
    for (const auto& m : menus) {
        PaintedImageButton* button = diet->boton(QString::fromLatin1(m.button));
        ASSERT_NE(button, nullptr) << m.button;
        bool checked = false;
        const auto check = [&](TDlgMenu* menu) {
            const QPoint expected = besideButton(button, m.side, menu);
            EXPECT_EQ(menu->pos(), expected) << m.button;
            EXPECT_TRUE(button->screen()->availableGeometry().contains(menu->frameGeometry())) << m.button;
            SaveScreenshotWithMenu(window.get(), menu, QString::fromLatin1(m.shot));
            checked = true;
            menu->close();
        };
        if (m.waitsForAnswer) {
            WhenMenuShown(check);
            emit button->clicked();
        } else {
            emit button->clicked();
            TDlgMenu* menu = WaitForMenu();
            ASSERT_NE(menu, nullptr) << m.button;
            check(menu);
        }
        ASSERT_TRUE(WaitFor([&] { return checked && !VisibleMenu(); })) << m.button;
    }
    // A menu placed beside the generator button where it fits shows right
    // under it, not at a corner of the screen.
    WhenMenuShown([&](TDlgMenu* menu) {
        PaintedImageButton* b = diet->boton(QStringLiteral("BtnIcoAutomata"));
        EXPECT_EQ(menu->pos(), b->mapToGlobal(QPoint(0, b->height())));
        menu->close();
    });
    emit diet->boton(QStringLiteral("BtnIcoAutomata"))->clicked();
    ASSERT_TRUE(WaitFor([] { return !VisibleMenu(); }));
}

#ifdef Q11_PROGRAM_EXE

// The real program: the dictionary editor opened once (as Ctrl+A does) and
// closed again before the main window closes, or still shown when it closes.
// Either way the process ends with its main window, releases the data root,
// and the next start on the same root runs.
TEST(FirstConsultationRun, TheProgramEndsWithItsMainWindowAfterTheDictionaryEditorWasOpened)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Nobody answers the backup reminder of the closing.
    ini::IniFile(QDir(root.path()).filePath(QFileInfo(QStringLiteral(Q11_PROGRAM_EXE)).baseName() + QStringLiteral(".INI")))
        .WriteInteger(QStringLiteral("DlgConfigurar"), QStringLiteral("BackUpAvisar"), settings::baNunca);
    const auto run = [&](const QStringList& extra) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(Q11_PROGRAM_EXE),
                      QStringList{QStringLiteral("--data-root"), root.path(), QStringLiteral("--login-user"),
                                  QStringLiteral("Ana"), QStringLiteral("--password-stdin")}
                          + extra);
        EXPECT_TRUE(program.waitForStarted(10000));
        program.write("clave-de-prueba-1\n");
        program.closeWriteChannel();
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(5000);
            ADD_FAILURE() << "the program stayed in its event loop";
            return -1;
        }
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_FALSE(errors.contains(QStringLiteral("E4332UFM"))) << "the data root was still held";
        return program.exitCode();
    };
    const struct
    {
        const char* editorMs;
        const char* closeMs;
    } cases[] = {
        {"200", "800"},  // opened, closed, then the main window closes
        {"5000", "800"}, // still shown when the main window closes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editorMs);
        EXPECT_EQ(run({QStringLiteral("--dictionary-editor-for-ms"), QString::fromLatin1(c.editorMs),
                       QStringLiteral("--close-after-ms"), QString::fromLatin1(c.closeMs)}),
                  0);
        EXPECT_FALSE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("Orvane11.lock"))));
    }
    // A plain start on the same root after those runs.
    EXPECT_EQ(run({QStringLiteral("--close-after-ms"), QStringLiteral("200")}), 0);
}

#endif

} // namespace
