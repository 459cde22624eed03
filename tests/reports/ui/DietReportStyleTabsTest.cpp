// The diet report dialog's "Estilos" and "Portada" tabs on the demo diet:
// the style buttons' menus and colour dialog (a closed menu changes nothing),
// style files saved, chosen and deleted, the cover texts stored in the
// linked user's or patient's own settings, the logo switches, and the cover
// as the PDF prints it.

#include "core/RecordText.h"
#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "diet/ui/DietWindowView.h"
#include "platform/ini/IniFile.h"
#include "reports/DietReportCover.h"
#include "reports/ReportStyles.h"
#include "reports/ui/UnitDlgImprimirDieta.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "support/DemoDietFixture.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace dietreport;

namespace {

// Types the text into the edit key by key, as the keyboard does (accented letters too).
void Type(QLineEdit* edit, const QString& text)
{
    // Each UTF-16 unit goes out as one press event with key code 0, so the edit takes the
    // character from the event's text. sendEvent returns after the edit has handled the key, so
    // the caller can check the result at once.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Each test gets its own dialog over the demo diet and calls the click handlers directly. What
// would ask the user something is replaced by a function member of the dialog that the test sets,
// so a run never waits for an answer.
class DietReportStyleTabsTest : public DemoDietFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only leaves that function. The macro makes this one
        // return too, before the context and the window are used below.
        ASSERT_NO_FATAL_FAILURE(DemoDietFixture::SetUp());
        // The demo diet on the demo bank.
        ASSERT_EQ(QFileInfo(context->moduleHooks().dietWindow->currentBank()).fileName(), DemoData::BankName);
        dialog = std::make_unique<TDlgImprimirDieta>(*context);
        dialog->SetVentana(window);
        dialog->abrirFichero = [](const QString&) {};
        // The hook is global to the program, not part of the dialog. Its lambda captures nothing,
        // so it holds no reference to this fixture once the test is over.
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 0; };
    }
    void TearDown() override
    {
        // The dialog was built on the context and given the window, so it goes before the base
        // class takes those down. Left to the unique_ptr, it would be destroyed only with the
        // fixture, after TearDown.
        dialog.reset();
        DemoDietFixture::TearDown();
    }
    // Builds the path only; the folder itself is not created here.
    QString recursos(const QString& name) const { return QDir(root.path()).filePath(QStringLiteral("Recursos/") + name); }
    // The menu a style button opens, once it shows.
    TDlgMenu* menuOf(const QString& button)
    {
        // The click returns with the choice still open, so the menu is fetched afterwards. A null
        // result means that no menu appeared, which callers check before using it. A menu closed
        // without a choice is spent: call this again for a new one.
        dialog->BtnEstiloClick(dialog->BotonEstilo(button));
        return WaitForMenu();
    }
    QStringList texts(const TDlgMenu& menu)
    {
        QStringList out;
        for (const MenuEntry& e : menu.Entries())
            out << e.text;
        return out;
    }
    void closeMenu(TDlgMenu* menu)
    {
        // Hiding stands for closing without a choice. The events are then processed so that a
        // change wrongly made on closing would already show in the caller's next check.
        menu->hide();
        QApplication::processEvents();
    }

    std::unique_ptr<TDlgImprimirDieta> dialog;
};

} // namespace

TEST_F(DietReportStyleTabsTest, SizeFontAndAlignmentMenusChangeOnlyOnAChoice)
{
    dialog->show();
    dialog->FormShow();
    EXPECT_TRUE(dialog->EstiloNombre.isEmpty()) << "no style file in a fresh root";
    EXPECT_EQ(dialog->estiloDieta, EstiloDieta::Defaults(dialog->font().family())) << "the defaults without a style file";
    EXPECT_EQ(dialog->estilo.cfp, QColor(0, 0, 0x80)) << "the report takes the default navy cover";

    // The value is a pointer into the dialog's own estiloDieta, so reading it after a click gives
    // the current size. It is valid as long as the dialog lives.
    struct Case
    {
        const char* button;
        QStringList offered;
        int* value;
    };
    const Case cases[] = {
        {"BtnTTM", {"8", "9", "10"}, &dialog->estiloDieta.ttm},
        {"BtnTTD", {"14", "16", "18", "20", "22", "24", "26"}, &dialog->estiloDieta.ttd},
        {"BtnTTN", {"8", "9", "10", "11", "12"}, &dialog->estiloDieta.ttn},
    };
    for (const Case& c : cases) {
        const int before = *c.value;
        TDlgMenu* menu = menuOf(QString::fromLatin1(c.button));
        ASSERT_NE(menu, nullptr) << c.button;
        EXPECT_EQ(texts(*menu), c.offered) << c.button;
        closeMenu(menu);
        EXPECT_EQ(*c.value, before) << c.button << ": a closed menu leaves the size";
        menu = menuOf(QString::fromLatin1(c.button));
        ASSERT_NE(menu, nullptr);
        // ClickItem counts from 1 and the list from 0, so item 2 is offered[1]: 9 for BtnTTM, 16
        // for BtnTTD and 9 for BtnTTN.
        menu->ClickItem(2);
        QApplication::processEvents();
        EXPECT_EQ(*c.value, c.offered[1].toInt()) << c.button;
        EXPECT_EQ(dialog->BotonEstilo(QString::fromLatin1(c.button))->Hint(), c.offered[1]);
    }
    // The style is held twice: estiloDieta has the plain numbers that are edited and stored,
    // estilo the form the report uses, with QColor values. A choice has to reach both.
    EXPECT_EQ(dialog->estilo.ttm, 9) << "the report takes the new size";

    // The font menu lists the installed fonts; closed, the font stays.
    const QString font = dialog->estiloDieta.fuentes;
    TDlgMenu* menu = menuOf(QStringLiteral("BtnFuentes"));
    ASSERT_NE(menu, nullptr);
    // The entries are read with first() below, which needs a list that is not empty.
    ASSERT_GE(menu->Entries().size(), 1);
    closeMenu(menu);
    EXPECT_EQ(dialog->estiloDieta.fuentes, font);
    EXPECT_FALSE(dialog->estiloDieta.fuentes.isEmpty());
    menu = menuOf(QStringLiteral("BtnFuentes"));
    // The fonts differ from one machine to the next, so the expected name is taken from the menu
    // itself, before the click that chooses it.
    const QString first = menu->Entries().first().text;
    menu->ClickItem(1);
    QApplication::processEvents();
    EXPECT_EQ(dialog->estiloDieta.fuentes, first);
    EXPECT_EQ(dialog->estilo.fuentes, first);

    // Alignment: Centro 0, Izquierda 1.
    menu = menuOf(QStringLiteral("BtnAT"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(texts(*menu), (QStringList{"Centro", "Izquierda"}));
    closeMenu(menu);
    EXPECT_EQ(dialog->estiloDieta.at, 0);
    menu = menuOf(QStringLiteral("BtnAT"));
    // The stored value is one less than the item number: item 2, "Izquierda", gives 1.
    menu->ClickItem(2);
    QApplication::processEvents();
    EXPECT_EQ(dialog->estiloDieta.at, 1);

    // Colour: a cancelled dialog changes nothing; a colour chosen is kept as $BBGGRR.
    dialog->elegirColor = [](const QColor&) { return QColor(); };
    // An invalid QColor from the chooser counts as cancelled, so the value checked next is still
    // the default.
    dialog->BtnEstiloClick(dialog->BotonEstilo(QStringLiteral("BtnCFS")));
    // Read as blue, green, red: 00, 80, FF. That is the QColor(0xFF, 0x80, 0) the chooser must be
    // given as its start below.
    EXPECT_EQ(dialog->estiloDieta.cfs, 0x0080FF);
    dialog->elegirColor = [](const QColor& start) {
        EXPECT_EQ(start, QColor(0xFF, 0x80, 0)) << "opens on the button's colour";
        return QColor(0x12, 0x34, 0x56);
    };
    dialog->BtnEstiloClick(dialog->BotonEstilo(QStringLiteral("BtnCFS")));
    // Red 12, green 34 and blue 56 are packed with blue in the high byte, giving 0x563412. The
    // report's copy, checked next, turns it back into the same colour.
    EXPECT_EQ(dialog->estiloDieta.cfs, 0x563412);
    EXPECT_EQ(dialog->estilo.cfs, QColor(0x12, 0x34, 0x56));

    // The style tab is brought to the front and its events processed first, so that the picture
    // shows the new colour.
    dialog->BtnVrTabClick(1);
    QApplication::processEvents();
    SaveScreenshot(dialog.get(), QStringLiteral("DlgImprimirDieta_Estilos-colour-chosen"));
}

TEST_F(DietReportStyleTabsTest, StyleSavedChosenAndDeleted)
{
    dialog->FormShow();
    QString target = recursos(QStringLiteral("Mi estilo.QBE"));
    // The target is captured by reference: assigning it later changes what the chooser answers
    // without replacing the function. The same function serves saving and choosing, and an empty
    // answer means cancelled.
    dialog->elegirEstilo = [&target](tMenuPlantilla) { return target; };
    // A value other than the default of 32, so a file written with the defaults would be noticed.
    dialog->estiloDieta.ttp = 44;
    dialog->BtnVrEstiloGuardarClick();
    // The size is 0 for a missing file as well, so this one check covers both a file not written
    // and an empty one.
    ASSERT_GT(QFileInfo(target).size(), 0);
    EXPECT_EQ(CargarEstiloDieta(target, QStringLiteral("x")).ttp, 44);
    EXPECT_EQ(dialog->EstiloNombre, QStringLiteral("Mi estilo"));
    EXPECT_EQ(dialog->BtnEstiloElegir->Hint(), QStringLiteral("ESTILO: Mi estilo"));
    dialog->GuardarOpciones();
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("DlgImprimirDieta"), QStringLiteral("EstiloInforme"), QString()),
              QStringLiteral("Mi estilo"));

    // Another style chosen through the menu replaces every value.
    EstiloDieta other = EstiloDieta::Defaults(QStringLiteral("DejaVu Sans"));
    other.ctt = 0x0000FF;
    // Written without the dialog, whose own style is still "Mi estilo" with ttp 44 until the menu
    // is used.
    ASSERT_TRUE(GuardarEstiloDieta(recursos(QStringLiteral("Rojo.QBE")), other));
    target = recursos(QStringLiteral("Rojo.QBE"));
    dialog->BtnEstiloElegirClick(true);
    EXPECT_EQ(dialog->EstiloNombre, QStringLiteral("Rojo"));
    // Only ctt was changed in this file, so ttp is back at the default 32 and the 44 of the
    // earlier style is gone.
    EXPECT_EQ(dialog->estiloDieta.ttp, 32);
    EXPECT_EQ(dialog->estilo.ctt, QColor(0xFF, 0, 0));

    // Deleted: an empty file; the values shown stay and the style has no name.
    dialog->BtnVrEstiloQuitarClick();
    // The file stays in place with no bytes in it, so existence alone does not tell whether a
    // style can be used; its size does.
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QFileInfo(target).size(), 0);
    EXPECT_TRUE(dialog->EstiloNombre.isEmpty());
    EXPECT_EQ(dialog->estiloDieta.ctt, 0x0000FF);
    // A cancelled menu changes nothing.
    target.clear();
    dialog->BtnEstiloElegirClick(true);
    EXPECT_TRUE(dialog->EstiloNombre.isEmpty());
    // At the next show the first non-empty style file is chosen.
    dialog->GuardarOpciones();
    // The empty name has just been stored, so a style has to be looked for. Rojo.QBE has 0 bytes
    // and is passed over, which leaves "Mi estilo" and its ttp of 44.
    dialog->FormShow();
    EXPECT_EQ(dialog->EstiloNombre, QStringLiteral("Mi estilo"));
    EXPECT_EQ(dialog->estiloDieta.ttp, 44);
}

TEST_F(DietReportStyleTabsTest, CoverTextsFollowTheUserOrPatientLink)
{
    RecordFacade& facade = context->facade();
    TSES& ses = context->session();
    // The ids also name the settings: the prefix is the id followed by an underscore, as in
    // "12000042_".
    const qint64 userId = 11000077, patientId = 12000042;
    ASSERT_TRUE(facade.PostReg(QString::number(userId), QStringLiteral("|Nombre:admin|")));
    ASSERT_TRUE(facade.PostReg(QString::number(patientId), QStringLiteral("|Nombre:Ana|Apellidos:Ruiz|")));
    // The session's user is set directly, without a login. The id fits an int.
    ses.IdUsuario = int(userId);
    ses.NombreUsuario = QStringLiteral("admin");
    // Both records must be stored by now: this opens the patient that the link menu offers.
    ASSERT_TRUE(facade.CargarPacienteID(QString::number(patientId), false));

    dialog->show();
    dialog->FormShow();
    EXPECT_TRUE(dialog->PrefijoIdVinculado.isEmpty());
    EXPECT_EQ(dialog->BtnVrVincular->Hint(), QStringLiteral("Vincular estilo..."));
    EXPECT_EQ(dialog->TxtLinea[0]->text(), QStringLiteral("Linea 1"));
    EXPECT_EQ(dialog->TxtLinea[7]->text(), QStringLiteral("Informe de Dieta Personalizado"));
    // The keys go in at the cursor, at the end of the text shown, so the line becomes "Linea 1
    // común". Typing reaches portada by itself, with no call to GenChange.
    Type(dialog->TxtLinea[0], QStringLiteral(" común"));
    EXPECT_EQ(dialog->portada.lineas[0], QStringLiteral("Linea 1 común")) << "typing keeps the text";
    // With no link, this stores the texts in the practice's INI. The checks below compare against
    // this value.
    dialog->GuardarOpciones();

    // Entries are found by the start of their text, since the rest may vary, and clicked by their
    // own number. An ASSERT in here leaves only the lambda; the test itself goes on to its next
    // check.
    auto pick = [this](const QString& prefix) {
        dialog->BtnVrVincularClick(true);
        TDlgMenu* menu = WaitForMenu();
        ASSERT_NE(menu, nullptr);
        for (const MenuEntry& e : menu->Entries())
            if (e.text.startsWith(prefix)) {
                EXPECT_TRUE(e.enabled) << e.text.toStdString();
                menu->ClickItem(e.number);
                QApplication::processEvents();
                // Leaves the loop at once, so the entries are not read again after the click has
                // been handled.
                return;
            }
        ADD_FAILURE() << prefix.toStdString();
    };

    // Linked to the patient: the cover belongs to the patient's own settings.
    pick(QStringLiteral("Vincular estilo al paciente"));
    EXPECT_EQ(dialog->PrefijoIdVinculado, QStringLiteral("12000042_"));
    // The default passed is the opposite of what is expected, so a field missing from the record
    // fails the check.
    EXPECT_TRUE(GetRegBool(facade.GetReg(patientId), QStringLiteral("EstiloVinculado"), false));
    EXPECT_TRUE(dialog->BtnVrVincular->Hint().startsWith(QStringLiteral("Vinculado a Paciente: ")));
    dialog->TxtLinea[0]->setText(QStringLiteral("Del paciente"));
    // setText does not send textEdited, as typing does, so the edits are taken over into portada
    // by this call.
    dialog->GenChange();
    dialog->GuardarOpciones();
    const QString patientIni = recursos(QStringLiteral("12000042_EstiloDieta.INI"));
    // The keys count from 1 and the edits from 0: TxtLinea[0] is stored as "TxtLinea1".
    EXPECT_EQ(ini::IniFile(patientIni).ReadString(QStringLiteral("Portada"), QStringLiteral("TxtLinea1"), QString()),
              QStringLiteral("Del paciente"));
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("Portada"), QStringLiteral("TxtLinea1"), QString()),
              QStringLiteral("Linea 1 común")) << "the practice's cover is untouched";

    // Linking the user removes the patient's link first.
    pick(QStringLiteral("Vincular estilo al usuario"));
    // A patient's link takes precedence, so if it stayed stored the user's new link would have no
    // effect.
    EXPECT_EQ(dialog->PrefijoIdVinculado, QStringLiteral("11000077_"));
    // The default is true here, so the check passes only if the record really holds a false value.
    EXPECT_FALSE(GetRegBool(facade.GetReg(patientId), QStringLiteral("EstiloVinculado"), true));
    EXPECT_TRUE(GetRegBool(facade.GetReg(userId), QStringLiteral("EstiloVinculado"), false));
    EXPECT_EQ(dialog->BtnVrVincular->Hint(), QStringLiteral("Vinculado a usuario: ADMIN"));

    // Linking the patient keeps the user's link stored, but the patient's wins.
    pick(QStringLiteral("Vincular estilo al paciente"));
    EXPECT_TRUE(GetRegBool(facade.GetReg(userId), QStringLiteral("EstiloVinculado"), false));
    EXPECT_EQ(dialog->PrefijoIdVinculado, QStringLiteral("12000042_"));
    // Read back from the patient's INI, which kept its text while the user's link was in force.
    EXPECT_EQ(dialog->TxtLinea[0]->text(), QStringLiteral("Del paciente"));

    // Unlinked: the practice's texts again.
    pick(QStringLiteral("Desvincular estilo"));
    EXPECT_EQ(dialog->PrefijoIdVinculado, QStringLiteral("11000077_")) << "the user's link remains";
    // One call removes only the link in force. The patient's went first and uncovered the user's,
    // so a second call is needed to get back to the practice's cover.
    pick(QStringLiteral("Desvincular estilo"));
    EXPECT_TRUE(dialog->PrefijoIdVinculado.isEmpty());
    EXPECT_EQ(dialog->TxtLinea[0]->text(), QStringLiteral("Linea 1 común"));
}

TEST_F(DietReportStyleTabsTest, LogoSwitchesFollowTheLogoFile)
{
    dialog->show();
    dialog->FormShow();
    EXPECT_FALSE(BtnImaEnabled(*dialog->BtnChkUsarLogotipo)) << "no logo file";
    EXPECT_FALSE(BtnImaEnabled(*dialog->BtnChkLogoALaDerecha));

    const QString logo = recursos(QStringLiteral("LogoDietas.JPG"));
    // Stands for the file chooser: it writes an 80 by 40 JPEG where the dialog asks for the logo
    // and returns whether that worked. The folder is made first because QImage::save does not
    // create one.
    dialog->elegirLogo = [](const QString&, const QString& file) {
        QImage image(80, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        QDir().mkpath(QFileInfo(file).path());
        return image.save(file, "JPG");
    };
    dialog->BtnVrBuscarLogotipoClick();
    ASSERT_GT(QFileInfo(logo).size(), 0);
    // Finding a logo also turns its switch on, without a click.
    EXPECT_TRUE(BtnChkIsOn(*dialog->BtnChkUsarLogotipo));
    EXPECT_TRUE(BtnImaEnabled(*dialog->BtnChkLogoALaDerecha));

    // "Mostrar Logotipo" off makes the right-hand switch unavailable; that switch turned on brings the logo back.
    dialog->BtnChkUsarLogotipo->Click();
    EXPECT_FALSE(BtnChkIsOn(*dialog->BtnChkUsarLogotipo));
    EXPECT_FALSE(BtnImaEnabled(*dialog->BtnChkLogoALaDerecha));
    // Enabled by hand, because turning the logo off has just made this switch unavailable.
    SetBtnImaEnabled(*dialog->BtnChkLogoALaDerecha, true);
    dialog->BtnChkLogoALaDerecha->Click();
    EXPECT_TRUE(BtnChkIsOn(*dialog->BtnChkUsarLogotipo));
    EXPECT_TRUE(dialog->Entradas().usarLogo);
    EXPECT_TRUE(dialog->Entradas().logoALaDerecha);
    dialog->GuardarOpciones();
    dialog->FormShow();
    EXPECT_TRUE(BtnChkIsOn(*dialog->BtnChkUsarLogotipo)) << "stored and read back";

    // The logo removed: off and unavailable, both of them.
    dialog->elegirLogo = [](const QString&, const QString& file) { return QFile::remove(file); };
    // The same button as before, but this time the file is gone when the chooser returns. The
    // switches follow the file's presence, not the button pressed.
    dialog->BtnVrBuscarLogotipoClick();
    EXPECT_FALSE(BtnChkIsOn(*dialog->BtnChkUsarLogotipo));
    EXPECT_FALSE(BtnImaEnabled(*dialog->BtnChkUsarLogotipo));
    EXPECT_FALSE(BtnImaEnabled(*dialog->BtnChkLogoALaDerecha));
    EXPECT_FALSE(dialog->Entradas().usarLogo);

    // An image quality outside 0..3 in the INI gives a factor within 1..4.
    for (const auto& [stored, factor] : {std::pair{7, 4}, {-3, 1}, {1, 2}}) {
        // The stored index is brought into 0..3 and one is added: 7 becomes 3 and gives 4, -3
        // becomes 0 and gives 1, and 1 gives 2. FormShow has to run again to read it.
        context->appIni().WriteInteger(QStringLiteral("DlgImprimirDieta"), QStringLiteral("CbxImageQuality"), stored);
        dialog->FormShow();
        EXPECT_EQ(dialog->FactorCalidadImagenes, factor) << stored;
    }
}

TEST_F(DietReportStyleTabsTest, CoverTextsTypedReachThePdf)
{
    dialog->show();
    dialog->FormShow();
    dialog->BtnVrTabClick(0);
    QApplication::processEvents();
    // Cleared first, because typing adds to the text already there. Index 7 is the line that the
    // report's title is checked against below.
    dialog->TxtLinea[7]->clear();
    Type(dialog->TxtLinea[7], QStringLiteral("Plan de Verano"));
    dialog->TxtLinea[0]->clear();
    Type(dialog->TxtLinea[0], QStringLiteral("Clínica Norte"));
    SaveScreenshot(dialog.get(), QStringLiteral("DlgImprimirDieta_Portada-texts-typed"));
    for (CheckItem& k : dialog->choices.kinds)
        k.checked = false;
    // With the cover as the one kind printed, the texts found in the PDF can come from no other
    // part of the report.
    dialog->choices.kinds[KindPortada].checked = true;
    const QString file = QDir(root.path()).filePath(QStringLiteral("portada.pdf"));
    dialog->pedirFicheroPdf = [file](const QString&) { return file; };
    ASSERT_TRUE(dialog->BtnAClick(dialog->BtnVrPDF));
    QProcess p;
    // The "-" sends the text to standard output. The program must be installed: if it cannot
    // start, waitForFinished returns false and the test stops there.
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Plan de Verano"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Clínica Norte"))) << text.toStdString();
    EXPECT_TRUE(dialog->Titulo().contains(QStringLiteral("Plan de Verano")));
    // Stored with the output: the next show reads them back.
    dialog->FormShow();
    EXPECT_EQ(dialog->TxtLinea[0]->text(), QStringLiteral("Clínica Norte"));
}

TEST_F(DietReportStyleTabsTest, TemplateKeepsStyleNameCoverTextsAndLogoSwitches)
{
    EstiloDieta rojo = EstiloDieta::Defaults(QStringLiteral("DejaVu Sans"));
    rojo.cft = 0x0000FF;
    ASSERT_TRUE(GuardarEstiloDieta(recursos(QStringLiteral("Rojo.QBE")), rojo));
    // A second usable style, so that the dialog can be moved away from "Rojo" before the template
    // is read.
    ASSERT_TRUE(GuardarEstiloDieta(recursos(QStringLiteral("Azul.QBE")), EstiloDieta::Defaults(QStringLiteral("DejaVu Sans"))));
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Saved after the styles, whose writing creates the folder, and before FormShow, which makes
    // the logo switches unavailable when there is no logo file.
    ASSERT_TRUE(image.save(recursos(QStringLiteral("LogoDietas.JPG")), "JPG"));
    context->appIni().WriteString(QStringLiteral("DlgImprimirDieta"), QStringLiteral("EstiloInforme"), QStringLiteral("Rojo"));
    dialog->FormShow();
    ASSERT_EQ(dialog->EstiloNombre, QStringLiteral("Rojo"));
    dialog->TxtLinea[2]->setText(QStringLiteral("Tercera"));
    dialog->TxtTextoAPieDePagina->setText(QStringLiteral("Pie propio"));
    dialog->GenChange();
    SetBtnChk(*dialog->BtnChkUsarLogotipo, true);
    SetBtnChk(*dialog->BtnChkLogoALaDerecha, true);
    const QString file = recursos(QStringLiteral("Verano.PID_Q11"));
    // One path for both buttons: the template is saved there and later read from there.
    dialog->elegirPlantilla = [file](tMenuPlantilla) { return file; };
    dialog->PlantillaClick(dialog->BtnVrPlantillaGuardar);

    // Everything changed, then the template read back.
    dialog->EstiloNombre = QStringLiteral("Azul");
    // Setting the name alone loads nothing; this call reads the values of the style named.
    dialog->CargarEstiloDieta();
    dialog->TxtLinea[2]->setText(QStringLiteral("Otra"));
    dialog->TxtTextoAPieDePagina->clear();
    dialog->GenChange();
    SetBtnChk(*dialog->BtnChkUsarLogotipo, false);
    SetBtnChk(*dialog->BtnChkLogoALaDerecha, false);
    dialog->PlantillaClick(dialog->BtnVrPlantillaLeer);
    EXPECT_EQ(dialog->EstiloNombre, QStringLiteral("Rojo"));
    EXPECT_EQ(dialog->estiloDieta.cft, 0x0000FF);
    EXPECT_EQ(dialog->TxtLinea[2]->text(), QStringLiteral("Tercera")) << "the edit shows the template's text";
    // The stored text and the edit are checked separately, since reading a template has to update
    // both.
    EXPECT_EQ(dialog->portada.textoAPieDePagina, QStringLiteral("Pie propio"));
    EXPECT_EQ(dialog->TxtTextoAPieDePagina->text(), QStringLiteral("Pie propio"));
    EXPECT_TRUE(BtnChkIsOn(*dialog->BtnChkUsarLogotipo));
    EXPECT_TRUE(BtnChkIsOn(*dialog->BtnChkLogoALaDerecha));
}

TEST(DietReportCover, LinkPrecedenceQualityAndColourNames)
{
    const QString on = QStringLiteral("|EstiloVinculado:True|");
    EXPECT_EQ(PrefijoVinculo(on, 11000001, on, 12000002), QStringLiteral("12000002_")) << "the patient's link wins";
    EXPECT_EQ(PrefijoVinculo(on, 11000001, QString(), 12000002), QStringLiteral("11000001_"));
    // The patient's record says linked, but an id of 0 means that there is no patient, so the
    // user's link applies.
    EXPECT_EQ(PrefijoVinculo(on, 11000001, on, 0), QStringLiteral("11000001_")) << "no patient open";
    EXPECT_EQ(PrefijoVinculo(QString(), 0, QString(), 0), QString());
    for (const auto& [index, factor] : {std::pair{-1, 1}, {0, 1}, {3, 4}, {9, 4}})
        EXPECT_EQ(FactorCalidad(index), factor) << index;
    // The colour names follow the same blue, green, red order: 80 in the high byte is blue, hence
    // Navy, and 80 in the low byte is red, hence Maroon. A value without a name is written as "$"
    // and six hex digits.
    EXPECT_EQ(NombreColor(0x800000), QStringLiteral("Navy"));
    EXPECT_EQ(NombreColor(0x000080), QStringLiteral("Maroon"));
    EXPECT_EQ(NombreColor(0x0080FF), QStringLiteral("$0080FF"));
    EXPECT_EQ(NombreColor(0xFFFFFF), QStringLiteral("White"));
}

TEST(DietReportCover, StyleNamesStayInsideTheirFolder)
{
    // Refused are both kinds of slash, whatever the platform, names starting with a dot, and the
    // empty name. Spaces and digits inside a name are accepted.
    for (const char* bad : {"../x", "..", ".", "a/b", "a\\b", ".oculto", ""})
        EXPECT_FALSE(NombreDeEstiloValido(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(NombreDeEstiloValido(QStringLiteral("Orvane11 Moderno")));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString recursos = QDir(dir.path()).filePath(QStringLiteral("Recursos"));
    // A real style file one level above the folder, so "../Fuera" is refused for its path and not
    // because nothing is there. The choice then falls on the style inside, "Dentro".
    ASSERT_TRUE(GuardarEstiloDieta(QDir(dir.path()).filePath(QStringLiteral("Fuera.QBE")), EstiloDieta::Defaults(QStringLiteral("x"))));
    ASSERT_TRUE(GuardarEstiloDieta(QDir(recursos).filePath(QStringLiteral("Dentro.QBE")), EstiloDieta::Defaults(QStringLiteral("x"))));
    EXPECT_EQ(EstiloAlCargar(recursos, QStringLiteral("../Fuera")), QStringLiteral("Dentro")) << "a name leaving the folder is not used";
    EXPECT_EQ(EstiloAlCargar(recursos, QStringLiteral("Dentro")), QStringLiteral("Dentro"));
}
