// The settings dialog on a real program context: pages and their error,
// exclusive buttons, privilege and proxy enabling, message texts and their
// revert buttons, the QR code read back by a barcode reader, logos stored
// and registered, links the dialog opens, and Cargar/Grabar through the model;
// and the dialog opened from the main window's menu on the demo root,
// driven by clicks.
#include "shell/ui/UnitDlgConfigurar.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsDialogRules.h"
#include "shell/SettingsStore.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"
#include "uikit/ui/ButtonAnimation.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>

using namespace settings;

namespace {

// The dialog is built directly on the program context, without a main window, and what it would
// open outside the program is recorded instead.
class DlgConfigurarTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Starts with the master key so that privileges do not get in the way; tests about
        // privileges log in again as an ordinary user.
        context->session().EntrarComoMasterKey();
        dialog = std::make_unique<TDlgConfigurar>(*context);
        dialog->AbrirConShell = [this](const QString& target) { opened.append(target); };
        // A fixed link, so the QR test can compare what the reader decodes with a known text.
        dialog->ObtenerLinkParaAgendaWeb = [] { return QStringLiteral("http://agenda.example.test:9003/?AW=K7Q2M9X4TZ.END"); };
    }

    void TearDown() override
    {
        // The dialog was built on the context, so it must be destroyed before the base class takes
        // the program down.
        dialog.reset();
        ProgramFixture::TearDown();
    }

    // Uses show() and not exec(), which keeps control in the test. InitTimer is then called
    // directly rather than waited for; once this returns, a page requested in PaginaAMostrar is on
    // screen.
    void showDialog()
    {
        dialog->show();
        QCoreApplication::processEvents();
        dialog->InitTimer();
    }

    std::unique_ptr<TDlgConfigurar> dialog;
    // Targets handed to the shell, in the order the dialog asked for them.
    QStringList opened;
};

TEST_F(DlgConfigurarTest, EveryPageOnScreen)
{
    showDialog();
    // Stops here if the number of pages changes, since the names and buttons below are indexed up
    // to 7.
    ASSERT_EQ(dialog->PageControl->count(), 8);
    const char* names[] = {"Programa", "Ajustes", "Email", "Factura", "Velmora", "OrvaneWeb", "Mensajes", "Proxy"};
    // Turns the alternative currencies on so that their table is visible in the screenshots.
    dialog->BtnChkMonedasAlternativas->Click();
    for (int i = 0; i < 8; ++i) {
        dialog->BtnMenu[i]->Click();
        EXPECT_EQ(dialog->PageControl->currentIndex(), i);
        EXPECT_EQ(dialog->BtnMenu[i]->BtnState, PaintedButtonState::Pressed);
        SaveScreenshot(dialog.get(), QStringLiteral("DlgConfigurar-") + QString::fromLatin1(names[i]));
    }
    // Only the last clicked bar button stays marked.
    for (int i = 0; i < 7; ++i)
        EXPECT_NE(dialog->BtnMenu[i]->BtnState, PaintedButtonState::Pressed) << i;
}

TEST_F(DlgConfigurarTest, ShowingAtAPageAndTheUnknownPageError)
{
    // Written in lower case on purpose: page names are matched without regard to case.
    dialog->PaginaAMostrar = QStringLiteral("email");
    showDialog();
    EXPECT_EQ(dialog->PaginaActiva(), "Email");
    // The request serves one showing and is then emptied, which is why the second showing below
    // stays where it was.
    EXPECT_TRUE(dialog->PaginaAMostrar.isEmpty());
    dialog->hide();
    showDialog();
    EXPECT_EQ(dialog->PaginaActiva(), "Email"); // no caller's page: the active one stays

    // The error must name the page asked for. FAIL is reached only if no exception comes.
    try {
        dialog->MostrarPagina(QStringLiteral("Impresora"));
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "No existe \"Impresora\"");
    }
    dialog->MostrarPagina(QStringLiteral("ORVANE WEB"));
    EXPECT_EQ(dialog->PaginaActiva(), "Orvane Web");
}

TEST_F(DlgConfigurarTest, ALanguageChangeTranslatesTheNextShowing)
{
    // The entries arrive after SetUp has built the dialog, so the texts must be translated on
    // showing and not just at construction. Keys are the Spanish text or, as with 530, a number
    // standing for a longer one.
    context->dictionary().SetEntries({QStringLiteral("Configurar=Settings"), QStringLiteral("Ajustes=Preferences"),
                                      QStringLiteral("530=Uses the WHO classification."),
                                      QStringLiteral("Hora de Inicio de la Jornada=First hour of the day")},
                                     QStringLiteral("English"));
    showDialog();
    EXPECT_EQ(dialog->windowTitle(), "Settings");
    EXPECT_EQ(dialog->BtnMenu[1]->Hint(), "Preferences");
    EXPECT_EQ(dialog->BtnChkCriterioWHO_OMS->Caption(), "Uses the WHO classification.");
    // The caption is translated first and the value added after it, so the hint still ends in the
    // current hour.
    EXPECT_EQ(dialog->ValueButtons.at(QStringLiteral("BtnHoraInicio"))->Hint(), "First hour of the day: 9");
    // Pages are still found by their Spanish captions.
    dialog->MostrarPagina(QStringLiteral("Ajustes"));
    EXPECT_EQ(dialog->PageControl->currentIndex(), 1);
}

TEST_F(DlgConfigurarTest, ExclusiveButtons)
{
    PaintedImageButton* who = dialog->BtnChkCriterioWHO_OMS;
    PaintedImageButton* seedo = dialog->BtnChkCriterioSEEDO2000;
    PaintedImageButton* nih = dialog->BtnChkCriterioNIH;
    EXPECT_EQ(dialog->GetCriterioObesidad(), coSEEDO2000);
    // Two of the steps click a button that is already on: it must stay on, as a radio button
    // would, and not switch itself off.
    const struct
    {
        PaintedImageButton* click;
        int criterion;
    } steps[] = {{who, coWHO_OMS}, {seedo, coSEEDO2000}, {seedo, coSEEDO2000}, {nih, coNIH}, {nih, coNIH}};
    for (const auto& step : steps) {
        step.click->Click();
        EXPECT_EQ(dialog->GetCriterioObesidad(), step.criterion);
        // Adding the three states and expecting 1 catches both two criteria on at once and none at
        // all.
        EXPECT_EQ(int(BtnChkIsOn(*who)) + int(BtnChkIsOn(*seedo)) + int(BtnChkIsOn(*nih)), 1);
    }

    PaintedImageButton* abreviado = dialog->BtnChkModoAbreviado;
    PaintedImageButton* nutrientes = dialog->BtnChkSoloNutrientes;
    // This pair differs from the criteria above: turning one on turns the other off, but both may
    // be off together.
    abreviado->Click();
    EXPECT_TRUE(BtnChkIsOn(*abreviado));
    nutrientes->Click();
    EXPECT_TRUE(BtnChkIsOn(*nutrientes));
    EXPECT_FALSE(BtnChkIsOn(*abreviado));
    abreviado->Click();
    EXPECT_FALSE(BtnChkIsOn(*nutrientes));
    abreviado->Click(); // turning one off leaves the other off
    EXPECT_FALSE(BtnChkIsOn(*abreviado));
    EXPECT_FALSE(BtnChkIsOn(*nutrientes));
    // Any other painted check only toggles.
    PaintedImageButton* gramos = dialog->Checks.at(QStringLiteral("BtnChkGramosBase"));
    gramos->Click();
    EXPECT_TRUE(BtnChkIsOn(*gramos));
    gramos->Click();
    EXPECT_FALSE(BtnChkIsOn(*gramos));
}

TEST_F(DlgConfigurarTest, PrivilegesEnableTheAdministratorControls)
{
    // The first set contains the A that marks an administrator, the second does not; the same
    // controls must be on in the first round and off in the second.
    for (const QString& privileges : {QStringLiteral("AGEPD"), QStringLiteral("SW")}) {
        // The user changes before the dialog is shown, because showing it is what applies the
        // privileges to the controls.
        context->session().EntrarComoUsuario(QStringLiteral("ana"), 5, privileges);
        showDialog();
        const bool admin = privileges.contains(u'A');
        for (const QString& name : AdministratorControls()) {
            QWidget* control = dialog->findChild<QWidget*>(name);
            ASSERT_NE(control, nullptr) << name.toStdString();
            // Painted buttons carry an enabled state of their own, so they are asked through
            // BtnImaEnabled and ordinary widgets through isEnabled.
            const auto* painted = qobject_cast<PaintedImageButton*>(control);
            EXPECT_EQ(painted ? BtnImaEnabled(*painted) : control->isEnabled(), admin) << name.toStdString();
        }
        // One consulting room: the rooms button stays off even for an administrator.
        EXPECT_FALSE(BtnImaEnabled(*dialog->BtnConsultas));
        if (!admin) {
            // Disabled buttons ignore clicks.
            QStringList windows;
            // Records requests to open a window, so an empty list after the click proves that the
            // disabled button did nothing.
            dialog->AbrirVentana = [&](const QString& button, QWidget*) { windows.append(button); };
            dialog->BtnUsuarios->Click();
            EXPECT_TRUE(windows.isEmpty());
            SaveScreenshot(dialog.get(), QStringLiteral("DlgConfigurar-Programa-sin-privilegios"));
        }
        // Hidden so that the next round is a fresh showing with the next user's privileges.
        dialog->hide();
    }
}

TEST_F(DlgConfigurarTest, EyeButtonsShowThePasswordWhileHeld)
{
    showDialog();
    const struct
    {
        PaintedImageButton* eye;
        QLineEdit* field;
    } cases[] = {{dialog->BtnVrVerPasswordEmail, dialog->TxtEmailPassword},
                 {dialog->BtnVrVerPasswordProxy, dialog->TxtProxyPassword}};
    // setChecked does not emit clicked(), so the handler is called by hand to bring the proxy
    // controls up to date.
    dialog->CbxProxyEnabled->setChecked(true);
    dialog->CbxProxyEnabledClick();
    for (const auto& c : cases) {
        const QPointF at(5, 5);
        // Press and release are sent as separate events because the password must be readable
        // between them, which a complete click would not let the test see. The release carries no
        // held buttons, as a real one would.
        QMouseEvent press(QEvent::MouseButtonPress, at, c.eye->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, c.eye->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(c.eye, &press);
        EXPECT_EQ(c.field->echoMode(), QLineEdit::Normal);
        QCoreApplication::sendEvent(c.eye, &release);
        EXPECT_EQ(c.field->echoMode(), QLineEdit::Password);
        SetBtnImaEnabled(*c.eye, false); // a disabled eye does nothing
        QCoreApplication::sendEvent(c.eye, &press);
        EXPECT_EQ(c.field->echoMode(), QLineEdit::Password);
        // Pairs the last press with a release, so the button is not left held down.
        QCoreApplication::sendEvent(c.eye, &release);
    }
}

TEST_F(DlgConfigurarTest, ProxyFieldsFollowTheirBoxes)
{
    // The host, the port and the authentication box need the proxy on; the user and password need
    // both boxes. In the second case authentication is ticked without a proxy and nothing is
    // enabled.
    const struct
    {
        bool enabled, auth, hostOn, userOn;
    } cases[] = {{false, false, false, false}, {false, true, false, false}, {true, false, true, false}, {true, true, true, true}};
    for (const auto& c : cases) {
        dialog->CbxProxyEnabled->setChecked(c.enabled);
        dialog->CbxProxyRequireAuthentication->setChecked(c.auth);
        dialog->CbxProxyEnabledClick();
        EXPECT_EQ(dialog->TxtProxyHost->isEnabled(), c.hostOn);
        EXPECT_EQ(dialog->TxtProxyPort->isEnabled(), c.hostOn);
        EXPECT_EQ(dialog->CbxProxyRequireAuthentication->isEnabled(), c.hostOn);
        EXPECT_EQ(dialog->TxtProxyUser->isEnabled(), c.userOn);
        EXPECT_EQ(dialog->TxtProxyPassword->isEnabled(), c.userOn);
    }
    EXPECT_EQ(dialog->TxtProxyPort->text(), "1080");
}

TEST_F(DlgConfigurarTest, MessageTextsAndTheirRevertButtons)
{
    dialog->PaginaAMostrar = QStringLiteral("Mensajes");
    showDialog();
    // Message fields and their revert buttons sit in two maps under the same key, the name of the
    // field.
    QLineEdit* citas = dialog->Mensajes.at(QStringLiteral("TxtTextoWhatsAppCitas"));
    PaintedImageButton* revert = dialog->BtnVrRevertir.at(QStringLiteral("TxtTextoWhatsAppCitas"));
    const QString original = citas->text();
    // The button is on exactly when the text differs from its default, so it starts disabled here.
    EXPECT_FALSE(BtnImaEnabled(*revert));
    citas->setText(QStringLiteral("Cita el %1"));
    EXPECT_TRUE(BtnImaEnabled(*revert));
    SaveScreenshot(dialog.get(), QStringLiteral("DlgConfigurar-Mensajes-editado"));
    citas->setText(original); // typed back to exactly its default
    EXPECT_FALSE(BtnImaEnabled(*revert));

    citas->setText(QStringLiteral("Cita el %1"));
    // Picks item 1 only if the menu offers exactly this entry. Any other menu gets 0, no choice,
    // and the text would stay edited and fail the check after the click.
    dialog->ElegirDeMenu = [](const QString& items, QWidget*) { return items == "Revertir al texto original" ? 1 : 0; };
    revert->Click();
    EXPECT_EQ(citas->text(), original);

    try {
        // BtnOK belongs to no message text, so the handler finds nothing to revert and must raise
        // an error, not ignore the call.
        dialog->BtnVrRevertirTexto(dialog->BtnOK);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "E2245UDC: Internal Error");
    }
}

TEST_F(DlgConfigurarTest, ValueButtonsTakeTheChosenItem)
{
    PaintedImageButton* hora = dialog->ValueButtons.at(QStringLiteral("BtnHoraInicio"));
    PaintedImageButton* semanas = dialog->ValueButtons.at(QStringLiteral("BtnNumeroDeSemanas"));
    PaintedImageButton* redondeo = dialog->ValueButtons.at(QStringLiteral("BtnRedondeoMinutos"));
    EXPECT_EQ(hora->Hint(), "Hora de Inicio de la Jornada: 9");
    EXPECT_EQ(dialog->ValueButtons.at(QStringLiteral("BtnDiferenciaInicial"))->Hint(), "Diferencia inicial: 800 gramos");
    // The same position stands for different values: the third item is 8 in the list of hours but
    // 3 in the list of weeks, so the dialog must map the position through each button's own list.
    int item = 3;
    // Reads item at the moment of the click, so the test changes the choice by changing the
    // variable.
    dialog->ElegirDeMenu = [&](const QString&, QWidget*) { return item; };
    hora->Click();
    EXPECT_EQ(hora->Hint(), "Hora de Inicio de la Jornada: 8");
    semanas->Click();
    EXPECT_EQ(semanas->Hint(), "Número de Semanas: 3");
    item = 1;
    redondeo->Click(); // the first item of the rounding list is 0
    EXPECT_EQ(redondeo->Hint(), "Redondeo en minutos: 0");
    item = 0; // menu closed without a choice
    hora->Click();
    EXPECT_EQ(hora->Hint(), "Hora de Inicio de la Jornada: 8");

    dialog->Grabar();
    // Opened after Grabar, so the values come from the saved file and not from the controls.
    ini::IniFile ini(AppIniFileName());
    EXPECT_EQ(ini.ReadInteger("DlgConfigurar", "BtnHoraInicio", 0), 8);
    EXPECT_EQ(ini.ReadInteger("DlgConfigurar", "BtnNumeroDeSemanas", 0), 3);
    // Zero is the expected value here, so the fallback is -1 to tell it from a missing key.
    EXPECT_EQ(ini.ReadInteger("DlgConfigurar", "BtnRedondeoMinutos", -1), 0);
}

TEST_F(DlgConfigurarTest, OkSavesTheControlsAndCancelReloadsTheFiles)
{
    showDialog();
    dialog->TxtEmailHost->setText(QStringLiteral("smtp.example.test"));
    dialog->txtPieFactura->setPlainText(QStringLiteral("Gracias\npor su visita"));
    dialog->BtnChkMonedasAlternativas->Click();
    EXPECT_FALSE(dialog->DbgMonedas->isHidden());
    EXPECT_TRUE(dialog->DbgMonedas->isEnabled());
    // Row 0 already holds the dollar, so the pound goes into row 1. The table takes ownership of
    // the items passed to setItem.
    dialog->DbgMonedas->setItem(1, 0, new QTableWidgetItem(QStringLiteral("Libra")));
    dialog->DbgMonedas->setItem(1, 1, new QTableWidgetItem(QStringLiteral("£#,##0.00")));
    dialog->DbgMonedas->setItem(1, 2, new QTableWidgetItem(QStringLiteral("0,86")));
    dialog->Checks.at(QStringLiteral("BtnChkGramosBase"))->Click();
    dialog->BtnChkCriterioNIH->Click();
    dialog->BtnOK->Click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // Saving must reach two places, the live settings in memory and the file, so both are checked.
    const TSettings& s = context->settings().Live();
    EXPECT_EQ(s.Email.TxtEmailHost, "smtp.example.test");
    EXPECT_TRUE(s.Velmora.BtnChkGramosBase);
    EXPECT_EQ(context->settings().GetCriterioObesidad(), coNIH);
    ini::IniFile ini(AppIniFileName());
    // A line break would split the value in the settings file, so it is written as the codes
    // <13><10>.
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "txtPieFactura", {}), "Gracias<13><10>por su visita");
    // The table is stored as one text of three fields a row: name, format and rate. Rates are kept
    // as they stand, one with a point and one with a comma.
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "CdsMonedas", {}), "|Dolar|$#,##0.00|1.2953|Libra|£#,##0.00|0,86|");
    EXPECT_EQ(ini.ReadString("DlgConfigurarVM2", "BtnChkGramosBase", {}), "1");

    // The edit is visible in the field when Cancelar is clicked; it must be replaced by the saved
    // host, and the live settings must not change at any point.
    showDialog();
    dialog->TxtEmailHost->setText(QStringLiteral("otro.example.test"));
    dialog->BtnCancelar->Click();
    EXPECT_EQ(dialog->TxtEmailHost->text(), "smtp.example.test");
    EXPECT_EQ(context->settings().Live().Email.TxtEmailHost, "smtp.example.test");
}

TEST_F(DlgConfigurarTest, QrCodeScalingAndTheCodeReadBack)
{
    // The scale is the smaller of the two ratios, cut to a whole number when it is above 1 so that
    // modules stay equal in width: 90 / 29 is 3.1, drawn at 3, giving 87. An empty code gives an
    // empty size.
    const struct
    {
        QSize code, box, drawn;
    } cases[] = {
        {{29, 29}, {150, 150}, {145, 145}}, // 5.17: 5 whole pixels a module
        {{29, 29}, {150, 90}, {87, 87}},    // the smaller ratio decides: 3 pixels a module
        {{33, 33}, {33, 33}, {33, 33}},
        {{41, 41}, {20, 20}, {20, 20}},     // shrinks when the box is smaller
        {{0, 0}, {150, 150}, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QrScaledSize(c.code, c.box), c.drawn) << c.code.width() << "x" << c.box.width() << "," << c.box.height();

    const QString link = QStringLiteral("http://agenda.example.test:9003/?AW=K7Q2M9X4TZ.END");
    const QImage code = QrCodeImage(link);
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.width(), code.height());
    EXPECT_EQ(code.pixelColor(0, 0), QColor(Qt::black)); // quiet zone 0: a finder pattern at the corner

    showDialog();
    // The box is photographed from the screen further down, so its page must be the one showing.
    dialog->MostrarPagina(QStringLiteral("Programa"));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->PbxQR_Agenda->Link(), link);
    // The painted box, with the white margin a reader needs around it.
    const QImage box = dialog->PbxQR_Agenda->grab().toImage();
    EXPECT_EQ(box.pixelColor(0, 0), QColor(Qt::black));
    // Twenty white pixels on each side, because the code is painted right up to the edge of its
    // box.
    QImage framed(box.width() + 40, box.height() + 40, QImage::Format_RGB32);
    framed.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter p(&framed);
        p.drawImage(20, 20, box);
    }
    const QString file = QDir(root.path()).filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(framed.save(file));
    // A missing reader makes the test fail rather than skip, so the decoding is never passed over
    // unnoticed.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    ASSERT_FALSE(zbarimg.isEmpty()) << "zbar-tools is not installed (scripts/install-deps.sh)";
    QProcess reader;
    // With --raw the program prints just the decoded text and with -q no statistics; trimming
    // removes the line end it adds.
    reader.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), file});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(), link);

    // With privilege "W" a click opens the link.
    context->session().EntrarComoUsuario(QStringLiteral("ana"), 5, QStringLiteral("W"));
    dialog->TxtLinkAgendaWebClick();
    EXPECT_EQ(opened, QStringList{link});
}

TEST_F(DlgConfigurarTest, AgendaLinkWithoutPrivilegeNamesTheAuthorisedUsers)
{
    context->session().EntrarComoUsuario(QStringLiteral("ana"), 5, QStringLiteral("S"));
    showDialog();
    QString shown;
    int answer = 1;
    // Keeps the last message and replies with the current value of answer, which the test changes
    // later on.
    Hooks().messageDlgChoice = [&](const QString&, const QString& text, const QString&, int, bool) {
        shown = text;
        return answer;
    };
    dialog->TxtLinkAgendaWebClick();
    // No stored user holds the W privilege yet, so there is nobody to name and the message is a
    // different one.
    EXPECT_TRUE(shown.startsWith("Parece que no existe ningún usuario")) << shown.toStdString();
    EXPECT_TRUE(opened.isEmpty());

    // Luis has the W and Eva does not. The expected text has a line break straight after LUIS,
    // which shows that Eva is not listed behind him.
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("11000001"), QStringLiteral("|Nombre:Luis|Privilegios:SW|")));
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("11000002"), QStringLiteral("|Nombre:Eva|Privilegios:S|")));
    dialog->TxtLinkAgendaWebClick();
    EXPECT_TRUE(shown.startsWith("El usuario actual ANA no tiene permisos")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Los usuarios autorizados son: LUIS\r\n")) << shown.toStdString();
    EXPECT_TRUE(opened.isEmpty()); // "Cerrar"
    // The second button opens the link despite the missing privilege, and the message comes first.
    answer = 2;
    dialog->TxtLinkAgendaWebClick();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(DlgConfigurarTest, TheWebLinkTestOpensOnlyWebAddresses)
{
    // Every question gets the first button, so a link that does not open was stopped by the
    // dialog's own check and not by the answer.
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    // What decides is the scheme: http and https pass, with or without port and query. Other
    // schemes, a bare path, a host without a scheme and an empty text open nothing.
    const struct
    {
        const char* link;
        bool opens;
    } cases[] = {
        {"https://consulta.example.test/", true},
        {"http://consulta.example.test:8080/a?b=1", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"consulta.example.test", false},
        {"smb://servidor/compartido", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // The list grows across the test, so it is emptied for each case to make the count refer
        // to one click.
        opened.clear();
        dialog->TxtLinkOrvaneWeb->setText(QString::fromUtf8(c.link));
        dialog->BtnProbarLinkOrvaneWeb->Click();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.link;
    }
}

TEST_F(DlgConfigurarTest, LogosAreShrunkIntoResourcesAndRegistered)
{
    // Larger than the limit and twice as wide as high, so the result shows both the shrinking and
    // the kept proportion: 2600 by 1300 becomes 1300 by 650.
    QImage big(2600, 1300, QImage::Format_RGB32);
    big.fill(QColor(30, 120, 200));
    const QString source = QDir(root.path()).filePath(QStringLiteral("grande.png"));
    ASSERT_TRUE(big.save(source));
    QString title;
    // Stands in for the file picker: notes the title and stores the big image at the target the
    // dialog chose. The folder is created first, as it may not exist in a fresh root.
    dialog->MenuSelectImagenFile = [&](const QString& t, const QString& target) {
        title = t;
        QDir().mkpath(QFileInfo(target).absolutePath());
        ShrinkImageFile(source, target, LogoMaxSide);
        return true;
    };
    dialog->BtnVrLogoFactura->Click();
    EXPECT_EQ(title, "Logo Factura");
    const QString target = QDir(root.path()).filePath(QStringLiteral("Recursos/LogoFactura.JPG"));
    QImageReader reader(target);
    // The source is a PNG, so this shows that the image was converted and not just copied under a
    // JPG name.
    EXPECT_EQ(reader.format(), "jpeg");
    EXPECT_EQ(reader.size(), QSize(1300, 650));
    // Exactly one record must have been added for the logo, its File pointing at the stored image.
    // PipeItem counts from 1.
    const QString ids = context->facade().GetList(26, 0, QString(), QString(), QString());
    ASSERT_EQ(PipeCount(ids), 1);
    EXPECT_TRUE(GetRegStr(context->facade().GetReg(PipeItem(ids, 1)), "File").endsWith("LogoFactura.JPG"));

    // The e-mail logo is for administrators only.
    context->session().EntrarComoUsuario(QStringLiteral("ana"), 5, QStringLiteral("S"));
    showDialog();
    // Emptied first, so a title still empty after the click proves that the picker was never
    // reached.
    title.clear();
    dialog->BtnVrLogoEmail->Click();
    EXPECT_TRUE(title.isEmpty());
}

} // namespace

namespace {

// As the user reaches it: the Utilities menu of the main window on the demo
// root, a click on the bar button of the "Email" page and on its TLS check,
// and "Cerrar", which saves.
class DlgConfigurarOnDemoRoot : public DemoRootWindowTest
{
};

TEST_F(DlgConfigurarOnDemoRoot, OpensFromTheUtilitiesMenuAndSavesAClickedCheck)
{
    // Read before the dialog opens. The test compares against this value, so it holds whether the
    // demo root starts with TLS on or off.
    const bool tls = context->settings().Live().Email.BtnChkTLS;
    QString page;
    const OpenedWindow opened = OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Configurar")},
                                                 [&](QWidget* w) {
                                                     // The bar buttons are numbered from 0, so BtnMenu2
                                                     // belongs to the third page, Email.
                                                     ASSERT_TRUE(ClickPaintedButton(w, QStringLiteral("BtnMenu2")));
                                                     page = qobject_cast<TDlgConfigurar*>(w)->PaginaActiva();
                                                     ASSERT_TRUE(ClickPaintedButton(w, QStringLiteral("BtnChkTLS")));
                                                     SaveScreenshot(w, QStringLiteral("Demo-DlgConfigurar-Email"));
                                                     // Saves and closes the window, which lets
                                                     // OpenModuleWindow return; the checks on the result
                                                     // follow outside.
                                                     ASSERT_TRUE(ClickPaintedButton(w, QStringLiteral("BtnOK")));
                                                 });
    EXPECT_TRUE(opened.modal);
    EXPECT_EQ(opened.name, QStringLiteral("DlgConfigurar"));
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.toStdString();
    EXPECT_EQ(page, QStringLiteral("Email"));
    EXPECT_NE(context->settings().Live().Email.BtnChkTLS, tls);
}

} // namespace

// The side menu shows the page on screen, and only that one: opened at a
// page after another was shown, and after a click on a page button once the
// click's release has run.
TEST_F(DlgConfigurarTest, TheSideMenuMarksThePageShownOnly)
{
    // Collects the pressed buttons and also fails for one in any state other than pressed or at
    // rest, so a button caught half released is noticed too.
    const auto marked = [this] {
        QList<int> pressed;
        for (int i = 0; i < dialog->BtnMenu.size(); ++i) {
            const int state = dialog->BtnMenu[i]->BtnState;
            if (state == PaintedButtonState::Pressed)
                pressed << i;
            else
                EXPECT_EQ(state, PaintedButtonState::AtRest) << "button " << i;
        }
        return pressed;
    };
    dialog->PaginaAMostrar = QStringLiteral("Velmora");
    showDialog();
    EXPECT_EQ(marked(), QList<int>{4});
    // The dialog is reused, so the mark left on Velmora by the first showing must be removed when
    // it opens at Email.
    dialog->close();
    dialog->PaginaAMostrar = QStringLiteral("Email");
    showDialog();
    EXPECT_EQ(dialog->PageControl->currentIndex(), 2);
    EXPECT_EQ(marked(), QList<int>{2});
    bool released = false;
    dialog->BtnMenu[1]->Click();
    // Queued after the click, this callback serves as a marker: once it has run, the press has
    // been seen and the button's release can be checked.
    ButtonAnimation().AfterPressSeen(dialog.get(), [&released] { released = true; });
    ASSERT_TRUE(WaitFor([&released] { return released; }));
    // Lets events still waiting after the callback run, so the states read next are the final
    // ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog->PageControl->currentIndex(), 1);
    EXPECT_EQ(marked(), QList<int>{1});
}
