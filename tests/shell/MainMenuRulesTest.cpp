// The menu bar's decisions: how a press starts, the save-before-leaving
// outcomes, the enabling of the diet, utilities and Add menus, the diet file
// numbering and lists, the number entry and the CSV cell.
#include "shell/MainMenuRules.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(MainMenuRules, PressPlanFollowsButtonTagAndSecondClick)
{
    struct Case
    {
        MenuButton button;
        int tag;
        bool closingPress;
        bool same;
        bool bar;
        MenuPressStart start;
        bool hideBar;
        bool closeDiet;
    };
    const Case cases[] = {
        {MenuButton::Velmora, -1, false, false, true, MenuPressStart::Ignore, false, false},
        // The press that closed the menu, on the button that opened it, only closes it.
        {MenuButton::Velmora, 0, true, true, false, MenuPressStart::CloseMenu, false, false},
        // Any later press opens it again at once.
        {MenuButton::Velmora, 0, false, true, false, MenuPressStart::Proceed, false, true},
        // A press on another button opens that one's menu.
        {MenuButton::Velmora, 0, true, false, false, MenuPressStart::Proceed, false, true},
        // The agenda opens on every click.
        {MenuButton::Agenda, 0, true, true, false, MenuPressStart::Proceed, false, true},
        // Any button but Pacientes hides the open patient bar.
        {MenuButton::Utilidades, 99, false, false, true, MenuPressStart::Proceed, true, true},
        {MenuButton::Pacientes, 99, false, false, true, MenuPressStart::Proceed, false, true},
        // Informes asks to save but keeps the diet window open.
        {MenuButton::Informes, 0, false, false, false, MenuPressStart::Proceed, false, false},
    };
    for (const Case& c : cases) {
        MenuPressState s;
        s.button = c.button;
        s.tag = c.tag;
        s.pressClosedMenu = c.closingPress;
        s.menuOpenedBySameButton = c.same;
        s.patientBarVisible = c.bar;
        const MenuPressPlan p = PlanMenuPress(s);
        SCOPED_TRACE(int(c.button) * 100 + c.tag);
        EXPECT_EQ(p.start, c.start);
        EXPECT_EQ(p.hidePatientBar, c.hideBar);
        EXPECT_EQ(p.closeDietWindow, c.closeDiet);
    }
}

TEST(MainMenuRules, SaveBeforeLeavingOutcomes)
{
    struct Case
    {
        bool active, modified, close;
        int answer;
        bool stillModified;
        bool cancelled, closeWindow, asked, saved;
    };
    const Case cases[] = {
        {false, true, true, 1, false, false, false, false, false}, // no diet window
        {true, false, true, 0, false, false, true, false, false},  // nothing to save: closes
        {true, true, true, 1, false, false, true, true, true},     // saved, closes
        {true, true, true, 1, true, true, false, true, true},      // save failed: cancels
        {true, true, true, 2, false, false, true, true, false},    // no save, closes
        {true, true, false, 2, false, false, false, true, false},  // Informes keeps it
        {true, true, true, 3, false, true, false, true, false},    // Cancelar
        {true, true, true, 0, false, true, false, true, false},    // Escape
    };
    for (const Case& c : cases) {
        bool asked = false, saved = false;
        const SaveBeforeLeavingOutcome out = GuardarDietaActualOutcome(
            c.active, c.modified, c.close, [&] { asked = true; return c.answer; },
            [&] { saved = true; return c.stillModified; });
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(out.cancelled, c.cancelled);
        EXPECT_EQ(out.closeDietWindow, c.closeWindow);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(saved, c.saved);
    }
}

TEST(MainMenuRules, DietAndUtilitiesMenusEnableByPrivilegeAndContext)
{
    EXPECT_EQ(VelmoraMenu(false, false).enables, "T|T|F|F");
    EXPECT_EQ(VelmoraMenu(true, false).enables, "T|T|T|T");
    EXPECT_EQ(VelmoraMenu(false, true).enables, "T|T|T|T");
    EXPECT_EQ(CrearDietaMenu(false).enables, "F|T|T");
    EXPECT_EQ(CrearDietaMenu(true).enables, "T|T|T");
    EXPECT_EQ(BuscarDietaMenu(false, false).enables, "F|F");
    EXPECT_EQ(BuscarDietaMenu(true, true).enables, "T|T");

    UtilidadesContext c;
    QString privileges;
    c.hasPrivilege = [&privileges](const QString& p) { return privileges.contains(p); };
    EXPECT_EQ(UtilidadesMenu(c).enables, "T|F|F|F|F|T|F|F|F|F");
    privileges = "GAEDX";
    c.consultingRoom = 2;
    c.syncEnabled = true;
    c.languages = 3;
    EXPECT_EQ(UtilidadesMenu(c).enables, "T|T|T|T|T|F|T|T|T|T");
    c.serverCopy = true; // updates come from the server copy
    EXPECT_EQ(UtilidadesMenu(c).enables.split('|').at(6), "F");
    // Each item greyed for a right says in its hint which privilege it needs.
    privileges = "F";
    c.syncEnabled = false;
    c.syncMissing = "falta D";
    const QStringList hints = UtilidadesHints(c).split('|');
    EXPECT_EQ(hints.value(0), "");
    EXPECT_EQ(hints.value(1), "Su usuario no tiene el privilegio \"Gestión de Contactos\".");
    EXPECT_EQ(hints.value(2), "Su usuario no tiene el privilegio \"Gestión de Contactos\".");
    EXPECT_EQ(hints.value(3), "Su usuario no tiene el privilegio \"Administrador\".");
    EXPECT_EQ(hints.value(4), "Su usuario no tiene el privilegio \"Estadísticas\".");
    EXPECT_EQ(hints.value(6), "Su usuario no tiene el privilegio \"Administrador\".");
    EXPECT_EQ(hints.value(7), "falta D");
    EXPECT_EQ(hints.value(8), "Su usuario no tiene el privilegio \"Permite Sincronizar Datos\".");
    privileges = "GF";
    EXPECT_EQ(UtilidadesHints(c).split('|').value(2), "Su usuario tiene el privilegio \"Ocultar Facturación\".");
    EXPECT_EQ(UtilidadesMenu(c).enables.split('|').value(2), "F");
    privileges = "S";
    EXPECT_EQ(UtilidadesMenu(c).enables.split('|').value(5), "F"); // no patient photos
    EXPECT_EQ(VelmoraMenu(c.hasPrivilege).enables, "F|F|F|F");
    EXPECT_EQ(VelmoraHints(c.hasPrivilege).split('|').value(0), "Su usuario tiene el privilegio \"Solo Agenda y Pacientes\".");
    EXPECT_EQ(VelmoraHints(c.hasPrivilege).split('|').value(2),
              "Su usuario no tiene el privilegio \"Permite Personalizar BDA\" ni el de administrador.");
    EXPECT_EQ(UtilidadesMenu(c).items.split('|').size(), UtilidadesMenu(c).icons.split('|').size());

    // The language in use is never offered.
    const MenuLists lang = IdiomaMenu({"Castellano.Traslate_Q11", "English.traslate_q11"}, "Castellano");
    EXPECT_EQ(lang.items, "Castellano|English");
    EXPECT_EQ(lang.enables, "F|T");
}

QString Enabled(const QList<AddMenuItem>& items)
{
    QString out;
    for (const AddMenuItem& i : items)
        out += QString::number(i.id) + (i.enabled ? "+" : "-") + " ";
    return out.trimmed();
}

TEST(MainMenuRules, SectionOfARecordAddedFromTheAddMenu)
{
    const std::pair<int, const char*> rows[] = {
        {1, "TiFichaPaciente"}, {19, "TiFichaPaciente"}, {21, "TitCC1"},        {22, "TitCC1"},
        {23, "TiControlDePeso"}, {24, "TiPlanDeObjetivos"}, {26, "TiAntropometria"}, {27, "TiPlanDeEjercicios"},
        {30, "TiRiesgo"},        {31, "TiValoresDeControl"}, {32, "TiPercentiles"}, {29, ""},
        {41, ""},                {91, ""},
    };
    for (const auto& [id, title] : rows)
        EXPECT_EQ(AddMenuSectionTitle(id), QString::fromLatin1(title)) << id;
}

TEST(MainMenuRules, AddMenuOffersAndEnablesByPatient)
{
    AddMenuContext c;
    EXPECT_EQ(Enabled(AddMenuItems(c)), "1+ 91+");
    c.patientLoaded = true;
    c.age = 30;
    EXPECT_EQ(Enabled(AddMenuItems(c)), "1+ 91+ 0+ 51+ 52+ 53+ 0+ 23+ 29+ 21+ 22+ 32- 24+ 26+ 30+ 27+ 31+ 41+");
    // Billing hidden: no cash entry, and the entry says why; agenda and
    // patients only: no clinical record, no diet and no cash entry.
    QString privileges = "F";
    c.hasPrivilege = [&privileges](const QString& p) { return privileges.contains(p); };
    EXPECT_EQ(AddMenuItems(c).at(3).enabled, false);
    EXPECT_TRUE(AddMenuItems(c).at(3).refusal.contains("\"Ocultar Facturación\""));
    privileges = "S";
    EXPECT_EQ(Enabled(AddMenuItems(c)), "1+ 91+ 0+ 51- 52+ 53+ 0+ 23- 29- 21- 22- 32- 24- 26- 30- 27- 31- 41-");
    for (const AddMenuItem& i : AddMenuItems(c))
        EXPECT_EQ(i.refusal.contains("\"Solo Agenda y Pacientes\""), !i.enabled) << i.id;
    privileges.clear();
    c.isCompany = true; // no calorimetry; clinical items disabled
    EXPECT_EQ(Enabled(AddMenuItems(c)), "1+ 91+ 0+ 51+ 52+ 53+ 0+ 23- 21- 22- 32- 24- 26- 30- 27- 31- 41+");
    c.isCompany = false;
    auto enabledOf = [&c](int age, int id) {
        c.age = age;
        for (const AddMenuItem& i : AddMenuItems(c))
            if (i.id == id)
                return i.enabled;
        return false;
    };
    EXPECT_FALSE(enabledOf(4, 21));
    EXPECT_TRUE(enabledOf(4, 22));
    EXPECT_TRUE(enabledOf(5, 21));
    EXPECT_TRUE(enabledOf(18, 32));
    EXPECT_FALSE(enabledOf(19, 32));
}

TEST(MainMenuRules, DietNumberingAndLists)
{
    const QSet<QString> present{"Datos\\00000007_Dieta 1.VM11D", "Datos\\00000007_Dieta 3.VM11D"};
    EXPECT_EQ(FirstFreeDietName("00000007", "Dieta", [&](const QString& n) { return present.contains(n); }),
              "Datos\\00000007_Dieta 2.VM11D");
    EXPECT_EQ(FirstFreeDietName("8", "Diet", [](const QString&) { return false; }), "Datos\\8_Diet 1.VM11D");

    const QStringList attached{"7_Dieta 2.vm11d", "7_Foto.jpg", "7_Vieja.VMD", "7_Antigua.VM8D", "../x.VM11D"};
    EXPECT_EQ(EarlierDiets(attached), QStringList{"7_Dieta 2.vm11d"});
    // An older ".VMD" does not open, and a name with a folder is never offered.
    EXPECT_EQ(PatientDietFiles(attached), (QStringList{"7_Dieta 2.vm11d", "7_Antigua.VM8D"}));
    EXPECT_EQ(DietCaption("7_Dieta 2.VM11D"), "Dieta 2");
    EXPECT_EQ(DietCreationChoiceCount(0), 1);
    EXPECT_EQ(DietCreationChoiceCount(1), 2);
    EXPECT_EQ(DietCreationChoiceCount(12), 3);

    EXPECT_EQ(FolderDietNames({"A.VM11D", "B.VM11D"}, {"a.VM8D", "C.VM8D"}), (QStringList{"A", "B", "C"}));
    // Both files of a name usable: the current format wins.
    EXPECT_EQ(FolderDietFile("A", [](const QString&) { return true; }), "DietasCarpeta\\A.VM11D");
    EXPECT_EQ(FolderDietFile("A", [](const QString& f) { return f.endsWith(".VM8D"); }), "DietasCarpeta\\A.VM8D");
    EXPECT_EQ(FolderDietFile("..\\A", [](const QString&) { return true; }), "");
}

TEST(MainMenuRules, CsvCellQuotesAndDefusesFormulas)
{
    EXPECT_EQ(CsvCell("plain"), "plain");
    EXPECT_EQ(CsvCell("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvCell("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvCell("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(CsvCell("=SUM(A1)"), "\"'=SUM(A1)\"");
    EXPECT_EQ(CsvCell("+34"), "\"'+34\"");
    EXPECT_EQ(CsvCell("-5"), "\"'-5\"");
    EXPECT_EQ(CsvCell("@x"), "\"'@x\"");
}

} // namespace

#include "shell/LocalDataFolderFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(MainMenuRules, DietCopyRefusesAnUnreadableSourceAndTakesTheFirstFreeNumber)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("Datos");
    auto write = [&root](const QString& name, const QByteArray& bytes) {
        QFile f(root.filePath("Datos/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("7_Dieta 1.VM11D", "diet one");
    write("7_Dieta 3.VM11D", "");
    LocalDataFolderFiles files(root.path() + '/');
    // A zero-byte file counts as taken.
    const QString target =
        FirstFreeDietName("7", "Dieta", [&files](const QString& f) { return files.fileExists(f, false); });
    EXPECT_EQ(target, "Datos\\7_Dieta 2.VM11D");
    EXPECT_EQ(FirstFreeDietName("7", "Dieta",
                                [&files](const QString& f) { return files.fileExists(f, false) || f.contains(" 2."); }),
              "Datos\\7_Dieta 4.VM11D");

    EXPECT_FALSE(CopyDietFile(files, "Datos\\7_Missing.VM11D", target));
    EXPECT_FALSE(CopyDietFile(files, "Datos\\7_Dieta 3.VM11D", target)); // empty source
    EXPECT_FALSE(QFile::exists(root.filePath("Datos/7_Dieta 2.VM11D")));

    ASSERT_TRUE(CopyDietFile(files, "Datos\\7_Dieta 1.VM11D", target));
    QFile copy(root.filePath("Datos/7_Dieta 2.VM11D"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "diet one");
}

} // namespace

namespace {

TEST(MainMenuRules, WindowCaption)
{
    CaptionParts p;
    p.version = QStringLiteral("11.2.0.345");
    EXPECT_EQ(MainWindowCaption(p), "Orvane 11  (rev.345)");
    p.sessionExists = true;
    p.usuarioWord = QStringLiteral("User");
    p.userName = QStringLiteral("Ana");
    EXPECT_EQ(MainWindowCaption(p), "Orvane 11  (rev.345) - User: Ana");
    p.consultingRoom = 2;
    p.roomName = QStringLiteral("Sala Norte");
    p.serverCopyHost = QStringLiteral("servidor");
    p.showPath = true;
    p.programFolder = QStringLiteral("/srv/q11");
    EXPECT_EQ(MainWindowCaption(p), "Orvane 11  (rev.345)  HOST:servidor - User: Ana - Sala Norte   /srv/q11");
    // A room number 0 names no room even when a name is given.
    p.consultingRoom = 0;
    p.showPath = false;
    p.serverCopyHost.clear();
    EXPECT_EQ(MainWindowCaption(p), "Orvane 11  (rev.345) - User: Ana");
}

TEST(MainMenuRules, OptionButtonHint)
{
    EXPECT_EQ(GenBtnMenuHint("Uno|Dos|Tres", 1, "Modo"), "Modo: Dos");
    EXPECT_EQ(GenBtnMenuHint("Uno|Dos|Tres", 0, ""), "Uno");
    // A stored choice beyond the list gives an empty field, not a crash.
    EXPECT_EQ(GenBtnMenuHint("Uno", 5, "Modo"), "Modo: ");
}

} // namespace

namespace {

TEST(MainMenuRules, SupportTexts)
{
    EXPECT_EQ(SupportChatText("C-77", "4711"), "(Ref:C-77/4711) Mi consulta es... \r\n");
    const QString hidden = SupportEmailHiddenText("C-77", "11.2.0.345");
    EXPECT_EQ(hidden, QString(31, u'=') + "\r\nCliente: C-77   Version: 11.2.0.345\r\n" + QString(30, u'=') + "\r\n");
}

} // namespace

#include "core/Identifiers.h"
#include "core/RecordText.h"

namespace {

TEST(MainMenuRules, PostStartCommandsStartTheChosenText)
{
    EXPECT_EQ(PostStartCommands("agenda"), QStringList{"Agenda"});
    EXPECT_EQ(PostStartCommands("Gestión de Caja"), QStringList{"Gestión de Caj"});
    EXPECT_EQ(PostStartCommands("Personalizar Informe"), QStringList{"Personalizar Informe"});
    // "AutoStart" and a synchronisation are not in the list.
    EXPECT_TRUE(PostStartCommands("AutoStart").isEmpty());
    EXPECT_TRUE(PostStartCommands("Sincroniza").isEmpty());
}

TEST(MainMenuRules, TestCashEntriesStayWithinTheirRanges)
{
    RandomSource random(7);
    const QStringList patients{"12000001", "12000002"};
    const double now = 46000.5;
    int partial = 0;
    for (int i = 0; i < 500; ++i) {
        const QString reg = TestCashEntry(patients, now, random);
        EXPECT_TRUE(patients.contains(GetRegStr(reg, "Ref")));
        const QString concepto = GetRegStr(reg, "Concepto");
        EXPECT_TRUE(concepto.startsWith("Concepto del apunte ") && concepto.size() == 28) << concepto.toStdString();
        const double debe = GetRegFloat(reg, "Debe"), paga = GetRegFloat(reg, "Paga");
        EXPECT_TRUE(debe >= 0 && debe < 100) << debe;
        EXPECT_DOUBLE_EQ(std::round(debe * 100), debe * 100);
        EXPECT_TRUE(paga <= debe + 1e-9 && paga >= debe * 0.5 - 0.006) << debe << " " << paga;
        partial += paga < debe;
        const double fecha = GetRegDate(reg, "Fecha");
        EXPECT_TRUE(fecha <= now - 1 && fecha > now - 1001) << fecha;
    }
    // About one in five is paid in part (seeded: the same every run).
    EXPECT_GT(partial, 50);
    EXPECT_LT(partial, 150);
    // No patients: the entry has no reference but is still made.
    EXPECT_TRUE(GetRegStr(TestCashEntry({}, now, random), "Ref").isEmpty());
}

} // namespace
