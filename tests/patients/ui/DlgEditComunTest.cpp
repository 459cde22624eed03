// The record editor and its personal-data section on a real data file.
#include "patients/ui/PnlDatosPersonales.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "core/TextRoutines.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitDlgEmail.h"
#include "support/ProgramFixture.h"
#include "shell/ModuleHooks.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"
#include "uikit/PaintedButtonRules.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "shell/PatientLinks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QTextCursor>
#include <QComboBox>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

class DlgEditComunTest : public ProgramFixture
{
protected:
    // The base fixture runs first because the editor is built on its context. The message hook is
    // in place before the editor exists, so even a message raised while it is being built would be
    // recorded instead of opening a box.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Each message is kept as "title:text" and answered with the current value of answer.
        // Tests that count messages depend on this one list, so they clear it before the step they
        // want to observe.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u':' + text;
            return answer;
        };
        editor = NewRecordEditor(*context);
        // The clock stands at 4 March 2026, 10:00. Several expectations hang on that day: a
        // patient born on 5 March 1985 is still 40, 05/03/2026 counts as tomorrow, and a record
        // dated 09:00 falls on the same day. Moving the clock means revising them.
        editor->Now = [] { return EncodeDateTime(2026, 3, 4, 10, 0, 0, 0); };
        pnl = static_cast<TPnlDatosPersonales*>(editor->Section(QStringLiteral("PnlDatosPersonales")));
        pnl->DebugFill = [] { return false; };
    }
    void TearDown() override
    {
        // The editor was given the base fixture's context by reference, so it is destroyed before
        // the base class takes its own things down.
        editor.reset();
        ProgramFixture::TearDown();
    }

    // Counts rows by id range alone, straight from the table and not through the facade. A card
    // written with only a password, or without its "Tabla" item, is therefore counted too, which
    // is what the "nothing written" checks need.
    int PatientCount()
    {
        return context->data().Db().scalar(QStringLiteral("SELECT count(*) FROM Main WHERE Id BETWEEN 12000000 AND 12999999")).toInt();
    }

    std::unique_ptr<TDlgEditComun> editor;
    // Borrowed from the editor, which owns the section. It is valid only while the fixture's first
    // editor lives, so a test that assigns a new editor must not use it afterwards.
    TPnlDatosPersonales* pnl = nullptr;
    QStringList messages;
    // The button the replaced message box reports: 1 accepts, 2 is "No". It stays as a test leaves
    // it, so a test that sets 2 puts 1 back before a step that needs a yes.
    int answer = 1;
};

// Follows a new card from its defaults to the stored record. The fields are typed the way a user
// might, with a short year, a decimal point and line breaks, and the second half checks the form
// each of them takes in the file.
TEST_F(DlgEditComunTest, NewPatientIsSavedWithItsDefaultsAndLoaded)
{
    // The user signs in before Prepare because the section takes the room from the session: the
    // room button comes up disabled and the saved card carries "02" in "Consulta".
    context->session().EntrarComoUsuario(QStringLiteral("Consulta2"), 5, QStringLiteral("AC02"));
    // Record id 0 asks for a new record. Prepare answers -1 when a section is ready for input and
    // 0 when nothing opens, so the assertion stops the test before it touches fields that were
    // never loaded.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Añadir... Datos Personales"));
    EXPECT_FALSE(editor->BtnEliminar->isVisibleTo(editor.get()));
    EXPECT_EQ(pnl->BtnConsulta->BtnState, BtnTag::Disabled); // the user's own room
    EXPECT_EQ(pnl->BtnVrSexoFemenino->BtnState, BtnTag::Pressed);
    // The chosen sex shows a ticked box, the other an empty one; a click on
    // the other swaps them.
    const auto drawnIcon = [](const PaintedImageButton* b) { return NameIcon(b->objectName(), b->IconName); };
    // The checks below compare icon names only. This one makes sure both names exist in the
    // library, as otherwise they could match while nothing is drawn.
    ASSERT_TRUE(DlgVectorRenders()->HasIcon(QStringLiteral("On")) && DlgVectorRenders()->HasIcon(QStringLiteral("Off")));
    EXPECT_EQ(drawnIcon(pnl->BtnVrSexoFemenino), QStringLiteral("On"));
    EXPECT_EQ(drawnIcon(pnl->BtnVrSexoMasculino), QStringLiteral("Off"));
    pnl->BtnVrSexoMasculino->Click();
    EXPECT_EQ(drawnIcon(pnl->BtnVrSexoMasculino), QStringLiteral("On"));
    EXPECT_EQ(drawnIcon(pnl->BtnVrSexoFemenino), QStringLiteral("Off"));
    EXPECT_EQ(pnl->BtnVrSexoFemenino->BtnState, BtnTag::AtRest);
    pnl->BtnVrSexoFemenino->Click();
    EXPECT_EQ(drawnIcon(pnl->BtnVrSexoFemenino), QStringLiteral("On"));
    EXPECT_EQ(pnl->TxtAltura->text(), QStringLiteral("0"));
    pnl->TxtNombre->setText(QStringLiteral("Lucía"));
    pnl->TxtApellidos->setText(QStringLiteral("Fernández"));
    // Read day first with a two-digit year, so this is 5 March 1985. On the fixture's 4 March 2026
    // the 41st birthday is one day away: 2026 - 1985 = 41, less one, gives the 40 expected in the
    // age box.
    pnl->TxtFechaNacimiento->setText(QStringLiteral("5/3/85"));
    // Typed with a point but stored with the decimal comma, as "172,5". Both the text and the
    // number are checked below, because the record must read back as 172.5 and not as 172 or 1725.
    pnl->TxtAltura->setText(QStringLiteral("172.5"));
    pnl->MmoDireccion->setPlainText(QStringLiteral("Calle Mayor 1\n2º B\nMadrid"));
    EXPECT_EQ(pnl->TxtEdad->text(), QStringLiteral("40"));
    editor->show();
    // Lets the pending layout and paint events run, so that the screenshot and the search for
    // cut-off texts see the dialog at its final size.
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-DatosPersonales-new"));
    EXPECT_TRUE(textfit::CutControls(editor.get()).isEmpty()) << textfit::CutControls(editor.get()).join(u'\n').toStdString();

    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(editor->sID.startsWith(QStringLiteral("12")));
    const QString reg = context->facade().GetReg(editor->sID);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Sexo")), QStringLiteral("2"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("Paciente"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Consulta")), QStringLiteral("02"));
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("FechaRGPD")), 0);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("SinAvisos")), QStringLiteral("False"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Altura")), QStringLiteral("172,5"));
    EXPECT_DOUBLE_EQ(GetRegFloat(reg, QStringLiteral("Altura")), 172.5);
    EXPECT_EQ(GetRegFloat(reg, QStringLiteral("FechaNacimiento")), EncodeDate(1985, 3, 5));
    EXPECT_TRUE(reg.contains(QStringLiteral("|Direccion:Calle Mayor 1<13><10>2º B<13><10>Madrid|")));
    // A random web password, in the portal's reversible form with its check value.
    const QString password = ScrambleLinkText(HexToStr(GetRegStr(reg, QStringLiteral("Clave"))), 1);
    // Six characters is also the least a typed password may have, so a random one has to meet the
    // same limit.
    EXPECT_GE(password.size(), 6);
    // The check value is taken over the readable password, not over the hexadecimal text kept in
    // "Clave". Changing one item without the other would break this pair.
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("HashClave")), ChecksumText6(password));
    // Saving a new card also loads that patient, so the program goes on working with the person
    // just added.
    EXPECT_EQ(QString::number(context->facade().IdPacienteActual()), editor->sID);
}

// Deleting the patient from the editor closes the patient's windows, as the
// main window's command does; deleting one of its records reloads it.
TEST_F(DlgEditComunTest, DeletingThePatientClosesItsWindows)
{
    // The main window is created although the test never shows it, because its background form
    // tells whether the closing of the patient's windows ran: it is null here and exists after
    // that closing.
    TFrmMDI window(*context);
    ASSERT_EQ(window.FrmFondo, nullptr);
    struct Case
    {
        const char* name;
        bool deleteThePatient;
        bool loadedAfter;
        bool backgroundInFront; // the main window's closing of the patient's windows ran
    };
    // The order of the rows matters. The background form is not removed between passes, so the row
    // that expects none has to come before the one that creates it.
    const Case cases[] = {{"a record of the patient", false, true, false}, {"the patient", true, false, true}};
    for (const Case& c : cases) {
        // Each pass gets its own patient and record, since the second pass deletes the patient
        // itself and nothing may depend on what an earlier pass left behind.
        const QString patient = context->facade().GetNextId(QStringLiteral("12000000"));
        ASSERT_TRUE(context->facade().PostReg(patient, QStringLiteral("|Tabla:Paciente|Nombre:Borrable|Sexo:2|")));
        const QString record = context->facade().GetNextId(QStringLiteral("13000000"));
        ASSERT_TRUE(context->facade().PostReg(record, QStringLiteral("|Tabla:PesoIdeal|Ref:") + patient
                                                          + QStringLiteral("|Fecha:46000|Peso:70|")));
        ASSERT_TRUE(context->facade().CargarPacienteID(patient, false));
        const QString target = c.deleteThePatient ? patient : record;
        // The id is set directly, without Prepare, because the delete button works on the editor's
        // current id. The same handler thus removes a record or the whole patient, depending on
        // which id it finds.
        editor->sID = target;
        answer = 1;
        editor->BtnEliminarClick();
        EXPECT_TRUE(context->facade().GetReg(target).isEmpty()) << c.name;
        // An id of 0 means that no patient is loaded. After a record is deleted the same patient
        // must still be the current one; after the patient is deleted none may be.
        EXPECT_EQ(context->facade().IdPacienteActual(), c.loadedAfter ? patient.toLongLong() : 0) << c.name;
        EXPECT_EQ(window.FrmFondo != nullptr, c.backgroundInFront) << c.name;
    }
}

TEST_F(DlgEditComunTest, TypingRulesOfTheBoundFields)
{
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    editor->show();
    QApplication::processEvents();
    // Sends a key press straight to the widget through the application, so event filters see it as
    // they would a real key, and it has been handled by the time the call returns. The focus is
    // set first, since typing belongs to the focused field.
    const auto type = [](QWidget* w, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w->setFocus();
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
    };
    // A point in a number field becomes the decimal comma; letters are refused.
    pnl->TxtAltura->setText(QStringLiteral("172"));
    // Puts the cursor behind the text with nothing selected, so the keys that follow are added to
    // "172" and do not replace it.
    pnl->TxtAltura->end(false);
    type(pnl->TxtAltura, Qt::Key_Period, QStringLiteral("."));
    type(pnl->TxtAltura, Qt::Key_A, QStringLiteral("a"));
    // The point arrived as a comma and the letter left no trace: "172" plus "." plus "a" gives
    // "172,".
    EXPECT_EQ(pnl->TxtAltura->text(), QStringLiteral("172,"));
    // A date field takes its separators.
    pnl->TxtFechaNacimiento->setText(QStringLiteral("5"));
    pnl->TxtFechaNacimiento->end(false);
    type(pnl->TxtFechaNacimiento, Qt::Key_Period, QStringLiteral("."));
    EXPECT_EQ(pnl->TxtFechaNacimiento->text(), QStringLiteral("5/"));
    // Ctrl+Enter starts a new line of the address, and so does Enter alone,
    // as in every multi-line field of a dialog.
    pnl->MmoDireccion->setPlainText(QStringLiteral("Calle Mayor 1"));
    pnl->MmoDireccion->moveCursor(QTextCursor::End);
    type(pnl->MmoDireccion, Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    type(pnl->MmoDireccion, Qt::Key_M, QStringLiteral("M"));
    type(pnl->MmoDireccion, Qt::Key_Return, QStringLiteral("\r"));
    type(pnl->MmoDireccion, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(pnl->MmoDireccion->toPlainText(), QStringLiteral("Calle Mayor 1\nM\n2"));
    // Enter must not reach the dialog's OK button from this field. If it did, the editor would try
    // to save, or close, in the middle of an address.
    EXPECT_TRUE(editor->isVisible());
    editor->BtnCancelarClick();
}

// Every refused save has to leave three things alone: the dialog stays open, no id is drawn and
// the number of patients does not change.
TEST_F(DlgEditComunTest, RefusalsKeepTheDialogOpenAndStoreNothing)
{
    const int before = PatientCount();
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    editor->show();
    struct Case
    {
        // The first three are the texts typed into the panel; message is only a fragment that the
        // shown text must contain, so the full wording can change without breaking the test.
        QString nombre, fecha, altura, message;
    };
    // Each row spoils one field and keeps the others good, so the message can only come from that
    // field. A birth date in 1880 is a valid date but makes the patient 146 years old on the
    // fixture's day, hence the complaint about the age and not about the format.
    for (const Case& c : QList<Case>{
             {QString(), QStringLiteral("01/01/1980"), QStringLiteral("170"), QStringLiteral("no puede estar vacio")},
             {QStringLiteral("Ana"), QStringLiteral("nada"), QStringLiteral("170"), QStringLiteral("no parece correcto")},
             {QStringLiteral("Ana"), QStringLiteral("01/01/1880"), QStringLiteral("170"), QStringLiteral("edad")},
             {QStringLiteral("Ana"), QStringLiteral("01/01/1980"), QStringLiteral("0"), QStringLiteral("Altura")},
             {QStringLiteral("Ana"), QStringLiteral("01/01/1980"), QStringLiteral("abc"), QStringLiteral("Altura")},
         }) {
        messages.clear();
        pnl->TxtNombre->setText(c.nombre);
        pnl->TxtFechaNacimiento->setText(c.fecha);
        pnl->TxtAltura->setText(c.altura);
        editor->BtnOKClick();
        EXPECT_TRUE(editor->isVisible());
        // Exactly one message: the first failed check ends the save, and the user isn't taken
        // through a series of boxes.
        ASSERT_EQ(messages.size(), 1) << c.message.toStdString();
        EXPECT_TRUE(messages.first().contains(c.message)) << messages.first().toStdString();
    }
    // A birth date tomorrow fails the binding's range check with a beep only.
    messages.clear();
    // The last row of the table left "abc" here. With the height good again and the name still
    // "Ana", the birth date is the only thing left that can stop the save.
    pnl->TxtAltura->setText(QStringLiteral("170"));
    pnl->TxtFechaNacimiento->setText(QStringLiteral("05/03/2026"));
    editor->BtnOKClick();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(messages.isEmpty());
    // The id is still "0", so a refused save draws no number for a card that may never be written.
    EXPECT_EQ(editor->sID, QStringLiteral("0"));
    EXPECT_EQ(PatientCount(), before);

    editor->BtnCancelarClick();
    EXPECT_EQ(editor->result(), 2);
    EXPECT_EQ(PatientCount(), before);
}

// Separates two cases. For a new patient the password waits in the editor until the card is saved,
// and is lost on Cancel; for a stored patient it is written as soon as it is confirmed.
TEST_F(DlgEditComunTest, PasswordOfANewPatientIsWrittenWithTheCardOnly)
{
    const int before = PatientCount();
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    // Eight characters as typed, but five once the blanks around them are cut, so the length check
    // must run on the trimmed text to refuse it.
    pnl->AskNewPassword = [](QString& typed) {
        typed = QStringLiteral("  abcde ");
        return true;
    };
    pnl->BtnVrPasswordClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("menos de 6")));
    messages.clear();
    pnl->AskNewPassword = [](QString& typed) {
        typed = QStringLiteral(" secreto1 ");
        return true;
    };
    pnl->BtnVrPasswordClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().endsWith(QStringLiteral(":secreto1"))); // shown once to confirm
    EXPECT_EQ(PatientCount(), before); // no card holding only a password
    EXPECT_EQ(editor->sID, QStringLiteral("0"));
    editor->BtnCancelarClick();
    EXPECT_EQ(PatientCount(), before);

    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    // Cancel dropped the first password together with the card, so it is entered again here. The
    // menu-free entry still returns " secreto1 ", and the saved card must hold it without its
    // blanks.
    pnl->BtnVrPasswordClick();
    pnl->TxtNombre->setText(QStringLiteral("Eva"));
    pnl->TxtFechaNacimiento->setText(QStringLiteral("01/01/1990"));
    pnl->TxtAltura->setText(QStringLiteral("165"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    const QString reg = context->facade().GetReg(editor->sID);
    EXPECT_EQ(ScrambleLinkText(HexToStr(GetRegStr(reg, QStringLiteral("Clave"))), 1), QStringLiteral("secreto1"));

    // An existing patient's new password is written at once, the card's
    // other items kept.
    const QString id = editor->sID;
    ASSERT_EQ(editor->Prepare(QString(), id.toLongLong()), 0); // the card alone opens nothing
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), id.toLongLong()), -1);
    EXPECT_TRUE(editor->BtnEliminar->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Editar... Datos Personales"));
    pnl->AskNewPassword = [](QString& typed) {
        typed.clear(); // empty: a random one
        return true;
    };
    messages.clear();
    pnl->BtnVrPasswordClick();
    ASSERT_EQ(messages.size(), 1);
    // Messages are kept as "title:text", so everything after the first colon is the password
    // shown. Taking the rest of the string, and not just the next piece, keeps a password that
    // itself contains a colon whole.
    const QString shown = messages.first().section(u':', 1);
    const QString stored = context->facade().GetReg(id);
    EXPECT_EQ(ScrambleLinkText(HexToStr(GetRegStr(stored, QStringLiteral("Clave"))), 1), shown);
    EXPECT_EQ(GetRegStr(stored, QStringLiteral("Nombre")), QStringLiteral("Eva"));
    // The entry is still empty, so this press prepares another random password. Had it been
    // written in spite of the "No", the record would differ from the copy read before, and the
    // whole record is compared for that reason.
    answer = 2; // "No": nothing changes
    pnl->BtnVrPasswordClick();
    EXPECT_EQ(context->facade().GetReg(id), stored);

    // A password the stored form cannot hold (characters outside the
    // practice's code page) is refused rather than written altered; the
    // code page's own letters are kept exactly.
    answer = 1;
    // The refused password comes first on purpose: its check compares with the "Clave" read
    // earlier, which the accepted password in the second pass overwrites.
    for (const auto& [typed, kept] : {std::pair{QStringLiteral("パスワード12"), false},
                                      std::pair{QStringLiteral("Contraseña€1"), true}}) {
        // The value is copied into the lambda under the same name, because a name from a
        // structured binding cannot be captured directly in C++17.
        pnl->AskNewPassword = [typed = typed](QString& t) {
            t = typed;
            return true;
        };
        messages.clear();
        pnl->BtnVrPasswordClick();
        const QString clave = GetRegStr(context->facade().GetReg(id), QStringLiteral("Clave"));
        if (kept) {
            EXPECT_EQ(StoredPatientPassword(clave), typed);
        } else {
            EXPECT_EQ(clave, GetRegStr(stored, QStringLiteral("Clave"))) << "nothing written";
            ASSERT_EQ(messages.size(), 1);
        }
    }
}

// Runs the WhatsApp menu through each choice. The two link choices synchronise first, free text
// opens an empty message, a closed menu does nothing, and the fourth choice sends the password.
TEST_F(DlgEditComunTest, WhatsAppButtonSendsLinksFreeTextAndThePassword)
{
    QString card;
    SetRegStr(card, QStringLiteral("Nombre"), QStringLiteral("Ana"));
    SetRegStr(card, QStringLiteral("Telefono"), QStringLiteral("+34 600 11 22 33"));
    context->facade().PostReg(QStringLiteral("12000005"), card);
    int syncs = 0;
    QStringList sent;
    QString enables;
    int choice = 0;
    editor->SincronizaNube = [&syncs] { ++syncs; };
    editor->WebAreaLink = [](const QString& id, const QString&) { return QStringLiteral("https://portal.example/?SW=") + id; };
    editor->OpenWhatsApp = [&sent](const QString& id, const QString& telefono, const QString& text) {
        sent << id + u'/' + telefono + u'/' + text;
    };
    pnl->ChooseFromMenu = [&](const QString&, const QString&, const QString& e, const QString&, QWidget*) {
        enables = e;
        return choice;
    };
    settings::TMensajes& m = context->settings().Live().Mensajes;
    // "<13>" marks a line break and "%1" the place of the link. "Informe<13>%1" therefore goes out
    // as "Informe", a carriage return with line feed, and the link.
    m.TxtTextoWhatsAppInformes = QStringLiteral("Informe<13>%1");
    m.TxtTextoWhatsAppEncuesta = QStringLiteral("Encuesta<13>%1");
    m.TxtTextoWhatsAppPassword = QStringLiteral("Clave<13>%1");
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 12000005), -1);
    pnl->txtTelefono->setText(QStringLiteral("+34 699 00 00 00")); // the number typed is the one used
    struct Case
    {
        int choice;
        QString text; // empty: no message opened
        int syncs;
    };
    // For choice 3 the "/" is not the text expected. It only keeps the field from being empty,
    // which would mean that no message opens; the comparison below replaces it with an empty text.
    for (const Case& c : QList<Case>{
             {1, QStringLiteral("Informe\r\nhttps://portal.example/?SW=12000005"), 1},
             {2, QStringLiteral("Encuesta\r\nhttps://portal.example/?SH=12000005"), 1},
             {3, QStringLiteral("/"), 0},
             {0, QString(), 0},
         }) {
        sent.clear();
        syncs = 0;
        choice = c.choice;
        pnl->BtnWhatsAppClick();
        EXPECT_EQ(syncs, c.syncs) << c.choice;
        // What was sent is noted as id, telephone and text joined by slashes. The leading slash
        // shows that the id is passed empty: the number comes from the field on the panel, not
        // from the stored card, which has another one.
        if (c.text.isEmpty())
            EXPECT_TRUE(sent.isEmpty());
        else
            EXPECT_EQ(sent, QStringList{QStringLiteral("/+34 699 00 00 00/") + (c.choice == 3 ? QString() : c.text)});
    }
    // One flag for each menu entry, in menu order, with T for enabled. The fourth entry is the
    // password.
    EXPECT_EQ(enables, QStringLiteral("T|T|T|T|"));

    // A card without a password gets a random one, written at once and sent.
    sent.clear();
    choice = 4;
    pnl->BtnWhatsAppClick();
    ASSERT_EQ(sent.size(), 1);
    // Cuts off everything up to the template's line break, which leaves just the password the
    // patient would read. It is compared with the stored one, since the two must not differ.
    const QString password = sent.first().section(QStringLiteral("Clave\r\n"), 1);
    EXPECT_GE(password.size(), 6);
    EXPECT_EQ(StoredPatientPassword(GetRegStr(context->facade().GetReg(QStringLiteral("12000005")),
                                                        QStringLiteral("Clave"))),
              password);
    // Sent again: the same password.
    sent.clear();
    pnl->BtnWhatsAppClick();
    EXPECT_EQ(sent.first().section(QStringLiteral("Clave\r\n"), 1), password);

    // A template without "%1" fails before WhatsApp opens; with passwords
    // in the links the password entry is disabled.
    sent.clear();
    choice = 1;
    m.TxtTextoWhatsAppInformes = QStringLiteral("Informe<13>");
    // The exception is caught by hand so that its code can be checked as well as its type.
    // Reaching the line after the click means that nothing was thrown, and counts as a failure.
    try {
        pnl->BtnWhatsAppClick();
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("E1579UDEC"))) << e.message().toStdString();
    }
    EXPECT_TRUE(sent.isEmpty());
    context->settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = true;
    // Free text is chosen because the report template still lacks its "%1" and would throw again
    // before the flags could be compared.
    choice = 3;
    pnl->BtnWhatsAppClick();
    EXPECT_EQ(enables, QStringLiteral("T|T|T|F|"));

    // Through a server copy on the practice's network: no menu, an empty
    // message to the number typed.
    TSESInstalacion installation;
    installation.ConServidorLocal = true;
    // A copy of the session is kept and put back at the end, because the context belongs to the
    // fixture and its tear-down should find the session it started with.
    const TSES kept = context->session();
    context->session() = TSES(installation);
    sent.clear();
    enables.clear();
    pnl->BtnWhatsAppClick();
    EXPECT_EQ(sent, QStringList{QStringLiteral("/+34 699 00 00 00/")});
    EXPECT_TRUE(enables.isEmpty());
    context->session() = kept;
}

// A message about an unsaved patient needs an id for its link, so the button draws one early. The
// card must later be saved under that same id, or the link already sent would lead nowhere.
TEST_F(DlgEditComunTest, ContactButtonsOnANewPatientDrawItsIdAndWriteNothing)
{
    const int before = PatientCount();
    QStringList sent;
    editor->WebAreaLink = [](const QString& id, const QString&) { return QStringLiteral("https://portal.example/?SW=") + id; };
    editor->OpenWhatsApp = [&sent](const QString&, const QString&, const QString& text) { sent << text; };
    pnl->ChooseFromMenu = [](const QString&, const QString&, const QString&, const QString&, QWidget*) { return 4; };
    context->settings().Live().Mensajes.TxtTextoWhatsAppPassword = QStringLiteral("Clave<13>%1");
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    pnl->BtnWhatsAppClick();
    ASSERT_TRUE(editor->sID.startsWith(QStringLiteral("12"))) << editor->sID.toStdString();
    const QString id = editor->sID;
    ASSERT_EQ(sent.size(), 1);
    const QString password = sent.first().section(QStringLiteral("\r\n"), 1);
    EXPECT_EQ(PatientCount(), before); // the password waits for the card

    // The card is saved under the id drawn, with the password sent.
    pnl->TxtNombre->setText(QStringLiteral("Eva"));
    pnl->TxtFechaNacimiento->setText(QStringLiteral("01/01/1990"));
    pnl->TxtAltura->setText(QStringLiteral("165"));
    editor->BtnOKClick();
    ASSERT_EQ(editor->result(), 1);
    EXPECT_EQ(editor->sID, id);
    EXPECT_EQ(StoredPatientPassword(GetRegStr(context->facade().GetReg(id), QStringLiteral("Clave"))),
              password);

    // Cancelled after a message: nothing written.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    pnl->BtnWhatsAppClick();
    editor->BtnCancelarClick();
    // One more than at the start: the card saved for "Eva". The second new patient had an id and a
    // password sent, yet Cancel leaves no row behind.
    EXPECT_EQ(PatientCount(), before + 1);
}

TEST_F(DlgEditComunTest, EmailButtonChecksTheAddressAndSendsTheLinkOrAPlainMessage)
{
    QList<TDlgEditComun::EmailRequest> requests;
    bool goesOut = true;
    int choice = 1;
    editor->WebAreaLink = [](const QString& id, const QString&) { return QStringLiteral("https://portal.example/?SW=") + id; };
    editor->SendEmail = [&](const TDlgEditComun::EmailRequest& r) {
        requests << r;
        return goesOut;
    };
    pnl->ChooseFromMenu = [&choice](const QString&, const QString&, const QString&, const QString&, QWidget*) { return choice; };
    // The first line of the template becomes the subject and the rest the body. Here "Su informe"
    // is the subject, and the body starts at "Véalo:" with the link in place of "%1".
    context->settings().Live().Mensajes.TxtTextoWhatsAppInformes = QStringLiteral("Su informe<13>Véalo: %1<13>Gracias");
    context->settings().Live().Email.TxtFinalDeTexto = QStringLiteral("Clínica");
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    pnl->TxtNombre->setText(QStringLiteral("Ana"));
    pnl->TxtApellidos->setText(QStringLiteral("García, Ruiz"));

    pnl->txtEmail->setText(QStringLiteral("ana@"));
    pnl->BtnEnviarClick(true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Invalid Email:")));
    EXPECT_TRUE(requests.isEmpty());
    // The address is checked before an id is drawn, so a mistyped address does not use up a
    // number.
    EXPECT_EQ(editor->sID, QStringLiteral("0"));

    pnl->txtEmail->setText(QStringLiteral(" ana@example.com "));
    pnl->BtnEnviarClick(true);
    ASSERT_EQ(requests.size(), 1);
    const QString id = editor->sID;
    ASSERT_TRUE(id.startsWith(QStringLiteral("12")));
    EXPECT_EQ(requests[0].caption, QStringLiteral("Enviar Email a... Ana García, Ruiz"));
    // The comma of the name does not split the recipient.
    EXPECT_EQ(requests[0].recipient, QStringLiteral("\"Ana García, Ruiz\" <ana@example.com>"));
    EXPECT_EQ(requests[0].subject, QStringLiteral("Su informe"));
    // Traced through: the text after the first "<13>", the link put in, the second "<13>" as a
    // line feed, then a blank line and the closing text from the settings.
    EXPECT_EQ(requests[0].body, QStringLiteral("Véalo: https://portal.example/?SW=") + id + QStringLiteral("\nGracias\n\nClínica"));
    EXPECT_TRUE(editor->RecordarSincroNube);

    // The flag is lowered by hand after the link e-mail raised it. Only then does the check below
    // show that a plain message leaves it down.
    editor->RecordarSincroNube = false;
    choice = 2;
    pnl->BtnEnviarClick(true);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[1].subject.isEmpty());
    EXPECT_EQ(requests[1].body, QStringLiteral("\n\nClínica"));
    EXPECT_FALSE(editor->RecordarSincroNube);

    // A link e-mail that did not go out offers no synchronisation; a closed
    // menu sends nothing.
    goesOut = false;
    choice = 1;
    pnl->BtnEnviarClick(true);
    EXPECT_FALSE(editor->RecordarSincroNube);
    choice = 0;
    pnl->BtnEnviarClick(true);
    // Three requests in all: the first link, the plain message and the link that did not go out.
    // The closed menu added none.
    EXPECT_EQ(requests.size(), 3);
    editor->BtnCancelarClick();
}

TEST_F(DlgEditComunTest, PatientsEmailOpensTheProgramsEmailWindowFilledIn)
{
    // The default sender: the shell's e-mail window, shown to the user.
    TDlgEditComun::EmailRequest request;
    request.caption = QStringLiteral("Enviar Email a... Ana García");
    request.recipient = QStringLiteral("Ana García <ana@example.com>");
    request.subject = QStringLiteral("Su informe");
    request.body = QStringLiteral("Véalo\n\nClínica");
    QString caption, to, subject, body;
    // Scheduled before the call because SendEmail does not return while the window is open. The
    // timer fires inside the window's own event loop, copies the fields and rejects the window,
    // which lets the call return false.
    QTimer::singleShot(50, [&] {
        auto* dlg = qobject_cast<TDlgEmail*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        caption = dlg->windowTitle();
        to = dlg->TxtDestinatario->text();
        subject = dlg->TxtAsunto->text();
        body = dlg->TxtCuerpo->toPlainText();
        SaveScreenshot(dlg, QStringLiteral("DlgEmail-patient"));
        dlg->reject();
    });
    EXPECT_FALSE(editor->SendEmail(request)); // closed without sending
    EXPECT_EQ(caption, request.caption);
    EXPECT_EQ(to, request.recipient);
    EXPECT_EQ(subject, request.subject);
    EXPECT_EQ(body, request.body);
}

TEST_F(DlgEditComunTest, ConsentDateSurvivesSavesAndCompaniesSkipPersonalChecks)
{
    QString card;
    SetRegStr(card, QStringLiteral("Nombre"), QStringLiteral("Ana"));
    SetRegStr(card, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
    SetRegFloat(card, QStringLiteral("FechaNacimiento"), EncodeDate(1980, 1, 1));
    SetRegStr(card, QStringLiteral("Altura"), QStringLiteral("170"));
    // A date from before the fixture's day, so a save that stamped the consent anew would be
    // noticed. Saving an untouched card must keep 45000, and only clearing the box sets it to 0.
    SetRegFloat(card, QStringLiteral("FechaRGPD"), 45000);
    SetRegStr(card, QStringLiteral("Clave"), QStringLiteral("00"));
    context->facade().PostReg(QStringLiteral("12000001"), card);

    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 12000001), -1);
    EXPECT_EQ(pnl->BtnCbxFirmaRGPD->CheckState, QStringLiteral("On"));
    editor->BtnOKClick();
    EXPECT_EQ(GetRegFloat(context->facade().GetReg(12000001), QStringLiteral("FechaRGPD")), 45000);
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 12000001), -1);
    pnl->BtnCbxFirmaRGPD->CheckState = QStringLiteral("Off");
    editor->BtnOKClick();
    EXPECT_EQ(GetRegFloat(context->facade().GetReg(12000001), QStringLiteral("FechaRGPD")), 0);
    // Room menu: "Sin Asignar" stores 0.
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 12000001), -1);
    pnl->ChooseFromMenu = [](const QString&, const QString&, const QString&, const QString&, QWidget*) { return 1; };
    pnl->BtnConsultaClick(true);
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("Consulta")), QStringLiteral("0"));
    EXPECT_EQ(pnl->BtnConsulta->Hint(), QStringLiteral("Sin Asignar"));
    // State button: its icon and hint follow "Estado"; the menu offers the
    // four states with their icons.
    EXPECT_EQ(pnl->BtnVrEstado->IconName, QStringLiteral("BolaVerde"));
    QString icons;
    pnl->ChooseFromMenu = [&icons](const QString&, const QString&, const QString&, const QString& i, QWidget*) {
        icons = i;
        // The menu counts its entries from 1 while the stored state counts from 0: choice 4 is the
        // red icon, the last in the list, and is saved as "3".
        return 4;
    };
    pnl->BtnVrEstadoClick(true);
    EXPECT_EQ(icons, QStringLiteral("BolaVerde|BolaNaranja|BolaGris|BolaRoja"));
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("Estado")), QStringLiteral("3"));
    EXPECT_EQ(pnl->BtnVrEstado->IconName, QStringLiteral("BolaRoja"));
    EXPECT_EQ(pnl->BtnVrEstado->Hint(), QStringLiteral("Alerta"));
    // Until OK is pressed the room and the state live only in the editor's copy of the record.
    // This save is what takes them to the file.
    editor->BtnOKClick();
    EXPECT_EQ(GetRegStr(context->facade().GetReg(12000001), QStringLiteral("Estado")), QStringLiteral("3"));

    // A company: only its name is checked.
    editor->ElProximoSeraEmpresa = true;
    ASSERT_EQ(editor->Prepare(QStringLiteral("Datos Personales"), 0), -1);
    EXPECT_FALSE(editor->ElProximoSeraEmpresa);
    EXPECT_TRUE(editor->EsEmpresa);
    EXPECT_EQ(pnl->LblNombre->text(), QStringLiteral("Razón Social"));
    EXPECT_FALSE(pnl->TxtAltura->isVisibleTo(pnl));
    pnl->TxtNombre->setText(QStringLiteral("Clínica S.L."));
    // An empty height would stop a person's card. For a company the field is hidden and must not
    // be checked, as the user would have no way to correct it.
    pnl->TxtAltura->setText(QString());
    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1) << messages.join(u'\n').toStdString();
    EXPECT_EQ(GetRegStr(context->facade().GetReg(editor->sID), QStringLiteral("EsEmpresa")), QStringLiteral("True"));
}

TEST_F(DlgEditComunTest, ComboBoxesOfOtherDialogsDrawTheirItemsThroughTheEditor)
{
    QComboBox box;
    box.addItems({QStringLiteral("Todas"), QStringLiteral("Consulta 1"), QStringLiteral("Consulta 2")});
    QPalette pal = box.palette();
    // The colours are fixed here so that the pixel comparisons at the end don't depend on the
    // desktop's theme.
    pal.setColor(QPalette::Active, QPalette::Base, Qt::white);
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(0, 0, 200));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    box.setPalette(pal);
    TDlgEditComun::CbxConsultaDrawItem(&box);
    // The list as the box's pop-up shows it, with the box's item drawing.
    QListView list;
    QListView* view = &list;
    view->setModel(box.model());
    // The list only borrows the box's model and item delegate. It is declared after the box and so
    // destroyed before it, which keeps both valid for as long as the list exists.
    view->setItemDelegate(box.itemDelegate());
    view->setPalette(pal);
    view->resize(160, 80);
    view->setCurrentIndex(view->model()->index(1, 0));
    view->show();
    QApplication::processEvents();
    const QImage image = view->viewport()->grab().toImage();
    SaveScreenshot(view, QStringLiteral("CbxConsulta-items"));
    const QRect selected = view->visualRect(view->model()->index(1, 0));
    const QRect plain = view->visualRect(view->model()->index(2, 0));
    // Past the text, the selected row shows the selection colour and the others the box's.
    EXPECT_EQ(image.pixelColor(selected.right() - 2, selected.center().y()), QColor(0, 0, 200));
    // The sample lies two pixels inside the right edge at half height, beyond the end of the short
    // item text, so it reads the row's background and not a letter.
    EXPECT_EQ(image.pixelColor(plain.right() - 2, plain.center().y()), QColor(Qt::white));
}

TEST_F(DlgEditComunTest, SharedFieldChecksGiveTheValueOrRefuseWithTheirMessage)
{
    QLineEdit edit(editor.get());
    struct Case
    {
        char kind; // 'D' date, 'F' number, 'T' required text
        QString text;
        QString message; // empty: accepted
    };
    // Accepted rows of one kind all stand for the same value, so the switch needs one expected
    // result each: 9:30 on 4 March 2026, 72.5 with comma or point, and "Ana" without its blanks.
    for (const Case& c : QList<Case>{
             {'D', QStringLiteral("04/03/2026 9:30"), QString()},
             {'D', QString(), QStringLiteral("No parece que la \"FECHA\" sea válida\nEl formato de fecha debe ser")},
             {'D', QStringLiteral("ayer"), QStringLiteral("FECHA")},
             {'F', QStringLiteral("72,5"), QString()},
             {'F', QStringLiteral("72.5"), QString()},
             {'F', QStringLiteral("0"), QStringLiteral("Error. El campo \"Peso\" no parece correcto.")},
             {'F', QStringLiteral("abc"), QStringLiteral("\"Peso\" no parece correcto")},
             {'F', QString(), QStringLiteral("\"Peso\" no parece correcto")},
             {'T', QStringLiteral(" Ana "), QString()},
             {'T', QStringLiteral("   "), QStringLiteral("Error. El campo \"Peso\" no puede estar vacio.")},
         }) {
        messages.clear();
        edit.setText(c.text);
        // Both outcomes share this block. A check that returns requires an empty expected message,
        // and one that throws requires a filled one, so a row can fail in either direction.
        try {
            switch (c.kind) {
            case 'D': EXPECT_EQ(editor->CheckDateField(&edit), EncodeDateTime(2026, 3, 4, 9, 30, 0, 0)); break;
            case 'F': EXPECT_DOUBLE_EQ(editor->CheckNumberField(&edit, QStringLiteral("Peso")), 72.5); break;
            default: EXPECT_EQ(editor->CheckRequiredField(&edit, QStringLiteral("Peso")), QStringLiteral("Ana")); break;
            }
            EXPECT_TRUE(c.message.isEmpty()) << c.text.toStdString();
        } catch (const AbortError&) {
            // The user has already been told by the time AbortError arrives, which is why the text
            // is looked for in the recorded messages and not in the exception.
            ASSERT_EQ(messages.size(), 1) << c.text.toStdString();
            EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Error:"))) << messages.first().toStdString();
            EXPECT_TRUE(messages.first().contains(c.message)) << messages.first().toStdString();
            EXPECT_FALSE(c.message.isEmpty()) << c.text.toStdString();
        }
    }
}

TEST_F(DlgEditComunTest, KindsWithoutASectionOpenNothing)
{
    EXPECT_EQ(editor->Execute(QStringLiteral("Pliegues"), 0), 0);
    EXPECT_EQ(editor->Execute(QStringLiteral("Plan de Dieta"), 0), 0);
    EXPECT_FALSE(editor->isVisible());
}

// A stand-in section for the protocol: counts the modes it receives.
class CountingSection : public EditorSection
{
public:
    explicit CountingSection(const QString& name)
    {
        panel.setObjectName(name);
    }
    QWidget* Panel() override { return &panel; }
    void Load(TDlgEditComun&) override { modes << 1; }
    void Validate(TDlgEditComun&) override
    {
        // Logged before the refusal, so a failed check still leaves its 0 and can be told apart
        // from a check that was never made.
        modes << 0;
        if (refuse)
            throw AbortError();
    }
    void Store(TDlgEditComun&) override { modes << 2; }
    void Cancel(TDlgEditComun&) override { modes << 4; }
    QWidget panel;
    // The calls in the order received: 1 for Load, 0 for Validate, 2 for Store and 4 for Cancel.
    QList<int> modes;
    bool refuse = false;
};

TEST_F(DlgEditComunTest, ModeSequenceAndPanelSizes)
{
    // An editor without the program's sections: the stand-in is the notes panel.
    editor = std::make_unique<TDlgEditComun>(*context);
    auto owned = std::make_unique<CountingSection>(QStringLiteral("PnlNotas"));
    // The plain pointer is taken before ownership moves to the editor. It stays usable as long as
    // that editor lives.
    CountingSection* notes = owned.get();
    editor->AddSection(std::move(owned));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Notas Privadas"), 0), -1);
    EXPECT_EQ(editor->BorderStyle(), TBorderStyle::bsSizeable);
    editor->show();
    notes->refuse = true;
    editor->BtnOKClick(); // refused: no store, still open
    EXPECT_TRUE(editor->isVisible());
    notes->refuse = false;
    editor->resize(900, 450);
    editor->BtnOKClick();
    EXPECT_EQ(editor->result(), 1);
    // One load, the refused check, the check that passed, then the store. No 2 stands between the
    // zeros, so a refusal really does stop before storing.
    EXPECT_EQ(notes->modes, (QList<int>{1, 0, 0, 2}));

    notes->modes.clear();
    ASSERT_EQ(editor->Prepare(QStringLiteral("Notas"), 0), -1);
    // As it was when last closed (notes: at least 800 wide), within the screen.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The notes panel reopens at the 900 by 450 it had when it closed, although this time it was
    // asked for under its other name. The width is capped to the screen so the test also holds on
    // small displays.
    EXPECT_EQ(editor->size(), QSize(std::min(900, screen.width()), 450));
    editor->show();
    editor->BtnCancelarClick();
    EXPECT_EQ(editor->result(), 2);
    EXPECT_EQ(notes->modes, (QList<int>{1, 4}));
}

// A section that stores or drops its record while it loads (an analyser
// reading) closes the editor before it shows; Execute gives 1 when stored.
class ClosingSection : public CountingSection
{
public:
    using CountingSection::CountingSection;
    void Load(TDlgEditComun& editor) override
    {
        // The load is logged before the section closes the editor, so the 1 comes first in the
        // list, ahead of whatever the nested OK or Cancel adds.
        CountingSection::Load(editor);
        if (store)
            editor.BtnOKClick();
        else
            editor.BtnCancelarClick();
    }
    bool store = true;
};

TEST_F(DlgEditComunTest, ASectionThatClosesWhileLoadingGivesItsResult)
{
    TDlgEditComun bare(*context);
    auto owned = std::make_unique<ClosingSection>(QStringLiteral("PnlBioimpedancia"));
    ClosingSection* bio = owned.get();
    bare.AddSection(std::move(owned));
    EXPECT_EQ(bare.Execute(QStringLiteral("Bioimpedancia"), 0), 1);
    EXPECT_FALSE(bare.isVisible());
    // OK pressed from inside Load goes through the full save: a check and then a store. The
    // cancelling case below gets only a 4 after its 1.
    EXPECT_EQ(bio->modes, (QList<int>{1, 0, 2}));

    bio->modes.clear();
    bio->store = false;
    EXPECT_EQ(bare.Execute(QStringLiteral("Bioimpedancia"), 0), 2);
    EXPECT_FALSE(bare.isVisible());
    EXPECT_EQ(bio->modes, (QList<int>{1, 4}));

    // A refused store leaves the editor to the section, which cancels.
    bio->modes.clear();
    bio->store = true;
    bio->refuse = true;
    // Prepare is used here and not Execute because the refused save leaves the editor open for
    // input, as the -1 shows, and this test has nobody to close it.
    EXPECT_EQ(bare.Prepare(QStringLiteral("Bioimpedancia"), 0), -1);
    EXPECT_EQ(bio->modes, (QList<int>{1, 0}));
}

TEST_F(DlgEditComunTest, PatientRecordSaveRefusedOnTheSameDayKeepsItsId)
{
    QString card;
    SetRegStr(card, QStringLiteral("Nombre"), QStringLiteral("Ana"));
    context->facade().PostReg(QStringLiteral("12000001"), card);
    QString check;
    SetRegStr(check, QStringLiteral("Ref"), QStringLiteral("12000001"));
    SetRegStr(check, QStringLiteral("Tabla"), QStringLiteral("PesoIdeal"));
    // Nine in the morning of the fixture's day. The new record gets ten o'clock, so the times
    // differ and only the day can make the two clash.
    SetRegFloat(check, QStringLiteral("Fecha"), EncodeDateTime(2026, 3, 4, 9, 0, 0, 0));
    SetRegStr(check, QStringLiteral("Altura"), QStringLiteral("168,5"));
    context->facade().PostReg(QStringLiteral("13000001"), check);
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));

    editor->sID = QStringLiteral("0");
    editor->sReg.clear();
    // "Fecha" := now (the same day, 10:00); the height carried over as written.
    editor->LoadPatientRecord({QStringLiteral("Altura"), QStringLiteral("Peso")});
    EXPECT_EQ(GetRegStr(editor->sReg, QStringLiteral("Altura")), QStringLiteral("168,5"));
    // The earlier record has no weight, so none is carried over. The colon in the search matters,
    // as it keeps the kind name "PesoIdeal" from matching.
    EXPECT_FALSE(editor->sReg.contains(QStringLiteral("Peso:")));
    SetRegStr(editor->sReg, QStringLiteral("Peso"), QStringLiteral("70"));
    EXPECT_THROW(editor->StorePatientRecord(QStringLiteral("PesoIdeal"), true), AbortError);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Ya existe un registro")));
    // The number is drawn before the same-day check refuses the save. The editor keeps it, so a
    // corrected second attempt uses it again and does not take another.
    const QString drawn = editor->sID;
    EXPECT_NE(drawn, QStringLiteral("0"));
    EXPECT_TRUE(context->facade().GetReg(drawn).isEmpty());

    // Another kind that day, or the next day, passes; the drawn id is reused.
    SetRegFloat(editor->sReg, QStringLiteral("Fecha"), EncodeDateTime(2026, 3, 5, 9, 0, 0, 0));
    editor->StorePatientRecord(QStringLiteral("PesoIdeal"), true);
    EXPECT_EQ(editor->sID, drawn);
    EXPECT_EQ(GetRegStr(context->facade().GetReg(drawn), QStringLiteral("Ref")), QStringLiteral("12000001"));
    // Saving the stored record again on its own day passes.
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    editor->sReg = context->facade().GetReg(QStringLiteral("13000001"));
    editor->sID = QStringLiteral("13000001");
    // The record finds itself on that day. The check must leave out the record's own id, or no
    // stored record could ever be edited again.
    editor->StorePatientRecord(QStringLiteral("PesoIdeal"), true);
}

TEST_F(DlgEditComunTest, ToolbarFollowsThePanelAndTheRecordTextShowsReadOnly)
{
    editor->AddSection(std::make_unique<CountingSection>(QStringLiteral("PnlEncuesta")));
    editor->AddSection(std::make_unique<CountingSection>(QStringLiteral("PnlValoresdeControl")));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Encuesta"), 0), -1);
    EXPECT_TRUE(editor->BtnCAR->isVisibleTo(editor.get()));
    EXPECT_TRUE(editor->BtnVrWhatsAppEncuesta->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->BtnCampos->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->BtnCarFit->isVisibleTo(editor.get()));
    EXPECT_EQ(editor->BtnVerRegistro->isVisibleTo(editor.get()), IsDebugOption());
    // With no section name given, the kind comes from the id, whose leading 18 opens the control
    // values. No record with this id was posted by the test, and the panel opens all the same.
    ASSERT_EQ(editor->Prepare(QString(), 18000001), -1);
    EXPECT_TRUE(editor->BtnCampos->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->BtnCAR->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->BtnVrWhatsAppEncuesta->isVisibleTo(editor.get()));
    int campos = 0;
    editor->OnCampos = [&campos](TDlgEditComun&) { ++campos; };
    editor->BtnCampos->Click();
    EXPECT_EQ(campos, 1);

    QString shown;
    Hooks().showText = [&shown](const QString&, const QString& text) { shown = text; };
    editor->sID = QStringLiteral("13000007");
    editor->sReg = QStringLiteral("|Peso:70|");
    // The button shows the editor's current id and text, which were set by hand just above, and
    // not what the file holds. Click works here even when the button is hidden.
    editor->BtnVerRegistro->Click();
    EXPECT_EQ(shown, QStringLiteral("sId=13000007\n\nsReg=|Peso:70|"));
    editor->show();
    QApplication::processEvents();
    SaveScreenshot(editor.get(), QStringLiteral("DlgEditComun-ValoresDeControl-toolbar"));
}

TEST_F(DlgEditComunTest, SurveyLinkSyncsFirstAndClosingOffersTheSync)
{
    editor->AddSection(std::make_unique<CountingSection>(QStringLiteral("PnlEncuestaFitness")));
    // Synchronising and sending write to the same list, so their order can be checked: the patient
    // must not get a link before the data behind it is online.
    QStringList steps;
    editor->SincronizaNube = [&steps] { steps << QStringLiteral("sync"); };
    editor->WebAreaLink = [](const QString& id, const QString&) { return QStringLiteral("https://portal.example/?SW=") + id; };
    editor->OpenWhatsApp = [&steps](const QString& id, const QString& telefono, const QString& text) {
        steps << id + u'/' + telefono + u'/' + text;
    };
    ASSERT_EQ(editor->Prepare(QStringLiteral("EncuestaFitness"), 0), -1);
    editor->show();
    EXPECT_TRUE(editor->TimerAfterShow->isActive());
    context->settings().Live().Mensajes.TxtTextoWhatsAppEncuesta = QStringLiteral("Hola<13>%1");
    editor->BtnVrWhatsAppEncuesta->Click();
    EXPECT_EQ(steps, (QStringList{QStringLiteral("sync"), QStringLiteral("0//Hola\r\nhttps://portal.example/?SF=0")}));

    // A template without "%1" sends nothing.
    steps.clear();
    context->settings().Live().Mensajes.TxtTextoWhatsAppEncuesta = QStringLiteral("Hola<13>");
    // The handler is called directly so that the exception reaches the test. The empty list
    // afterwards shows that the template is checked before the synchronisation starts.
    EXPECT_THROW(editor->BtnVrWhatsAppEncuestaClick(), AppError);
    EXPECT_TRUE(steps.isEmpty());

    // Closing with a link sent offers the sync once; "No" does nothing.
    editor->TimerParpadeo->start();
    editor->RecordarSincroNube = true;
    answer = 2;
    editor->BtnOKClick();
    EXPECT_FALSE(editor->TimerParpadeo->isActive());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Sincronizar Datos ahora:")));
    EXPECT_TRUE(steps.isEmpty());
    // The flag falls even after a "No", so the question is asked once for each link sent and not
    // at every later closing.
    EXPECT_FALSE(editor->RecordarSincroNube);

    ASSERT_EQ(editor->Prepare(QStringLiteral("EncuestaFitness"), 0), -1);
    editor->show();
    editor->RecordarSincroNube = true;
    answer = 1;
    editor->BtnCancelarClick();
    EXPECT_EQ(steps, QStringList{QStringLiteral("sync")});
    // One question from the OK earlier and one from this Cancel: both ways of closing make the
    // offer.
    EXPECT_EQ(messages.size(), 2);

    // Another panel refuses the survey link.
    messages.clear();
    editor->AddSection(std::make_unique<CountingSection>(QStringLiteral("PnlNotas")));
    ASSERT_EQ(editor->Prepare(QStringLiteral("Notas"), 0), -1);
    editor->BtnVrWhatsAppEncuestaClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("E7501: Invalid Panel")));
}

TEST_F(DlgEditComunTest, SurveyMessageNeedsThePatientsInternationalTelephone)
{
    QString card;
    SetRegStr(card, QStringLiteral("Nombre"), QStringLiteral("Ana"));
    SetRegStr(card, QStringLiteral("Telefono"), QStringLiteral("600 11 22 33"));
    context->facade().PostReg(QStringLiteral("12000001"), card);
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), false));
    editor->OpenWhatsApp(QStringLiteral("12000001"), QString(), QStringLiteral("Hola"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("formato internacional")));
}

} // namespace
