// The batch reminders window against a real SMTP server on 127.0.0.1: one
// message per patient with the appointments listed, the marks written only
// for messages sent, a refused recipient stopping the batch, a malformed
// address skipped and named, Escape between patients; the range moved to
// today at show, the sample of an empty list, the text and date zones, and
// the agenda's "Lote eMails".

#include "core/CommandLine.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "practice/ReminderRules.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "practice/ui/UnitDlgAvisarPorEmail.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/BarraMenu.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitFrmMDI.h"
#include "shell/ui/UnitDlgEmail.h"
#include "support/MimeReader.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/Screenshot.h"
#include "support/SmtpTestServer.h"
#include "support/WidgetDriver.h"
#include "uikit/FrameZones.h"
#include "uikit/ui/UnitDlgEditText.h"
#include "uikit/ui/UnitDlgFecha.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>

namespace {

// Drives the batch reminders window from its start button to what reaches the mail server, the
// data file and the settings. The fixture stores four patients and six appointments, and replaces
// the program's message boxes, error texts and beeps with lists and counters. A test points the
// mail settings at its own server with Configure, then RunBatch opens the window, starts the batch
// and returns the dialog's result. Since exec and the zone clicks block until their window closes,
// the callback that answers a window is always registered before the call that opens it. Marks are
// read from the file itself, not from the program's memory.
class DlgAvisarPorEmailTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Answers 1 to each question. The one about an unencrypted connection is only counted, so
        // that notes holds just the batch's own messages.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            if (title != QStringLiteral("Conexión sin cifrar"))
                notes << text;
            else
                ++plainQuestions;
            return 1;
        };
        Hooks().showText = [this](const QString&, const QString& text) { errors << text; };
        Hooks().beep = [this] { ++beeps; };
        windows = ShellWindows(*context);
        ASSERT_NE(windows, nullptr);
        today = Today();
        patient(12000001, "Ana", "Ruiz", "ana@example.com");
        patient(12000002, "Luis", "Soto", "luis@example.com");
        // This address has no @ sign. It is the one the batch must skip.
        patient(12000003, "Pedro", "Vidal", "pedro(at)example");
        patient(12000004, "Sara", "Mora", "sara@example.com");
        // Within the starting range, today and tomorrow, Ana has two appointments and the others
        // one each. By time the patients come as Ana, Pedro, Luis, Sara, which is the order the
        // lists are expected in.
        cita(19000001, today + 9.0 / 24, "Ref:12000001|");
        cita(19000002, today + 10.0 / 24, "Ref:12000003|");
        cita(19000003, today + 11.0 / 24, "Ref:12000002|");
        cita(19000004, today + 1 + 12.5 / 24, "Ref:12000001|");
        cita(19000005, today + 1 + 13.0 / 24, "Ref:12000004|");
        cita(19000006, today + 8 + 9.0 / 24, "Ref:12000001|"); // later than the range
        dlg = std::make_unique<TDlgAvisarPorEmail>(*context);
        // Gives the window the day the appointments were built on, so that both agree even if
        // midnight passes during a test.
        dlg->Hoy = [this] { return today; };
    }
    void TearDown() override
    {
        // The dialog was built on the context, so it goes first.
        dlg.reset();
        ProgramFixture::TearDown();
    }

    void patient(qint64 id, const char* nombre, const char* apellidos, const char* email)
    {
        ASSERT_TRUE(context->data().PostRecord(
            id, QStringLiteral("Nombre:%1|Apellidos:%2|EMail:%3|").arg(nombre, apellidos, email)));
    }
    void cita(qint64 id, TDateTime when, const char* rest)
    {
        ASSERT_TRUE(context->data().PostRecord(id, QStringLiteral("Cita:") + FloatToStrComma(when) + u'|'
                                                       + QString::fromUtf8(rest)));
    }
    void Configure(int port)
    {
        settings::TEmail& e = context->settings().Live().Email;
        UseTestSmtpServer(e, port);
        // Without a copy address an envelope holds only the sender and one recipient.
        e.TxtEmailConCopia.clear();
        e.TxtFinalDeTexto = QStringLiteral("Consulta Norte");
        windows->SmtpPrueba.useTLS = 3;
    }
    // The reminded appointments, read from the data file with sqlite3.
    QString Avisadas()
    {
        // The bars on both sides of the pattern make it match the whole field. When no appointment
        // is marked the query gives no text, so the result is empty.
        return Sqlite3(context->data().FileName(),
                       "SELECT group_concat(Id, ' ') FROM Main WHERE Id BETWEEN 19000001 AND 19999999 "
                       "AND Campos LIKE '%|Avisado:True|%'")
            .trimmed();
    }
    // Runs "Procesar" from the shown dialog; the dialog is closed by the
    // test when the batch stops and leaves it open.
    int RunBatch(const std::function<void()>& atShow = {})
    {
        QObject::connect(dlg.get(), &TDlgAvisarPorEmail::loteTerminado, dlg.get(), [this] {
            // Copied when the batch ends, before the window closes: the patients still waiting.
            pendingAfter = dlg->ListaDeRef;
            // Put off until the batch's own call has returned. A window that already closed itself
            // is no longer visible and keeps its Accepted result, so Rejected from RunBatch means
            // that the batch was stopped.
            QTimer::singleShot(0, dlg.get(), [this] {
                if (dlg->isVisible())
                    dlg->reject();
            });
        });
        // Registered before exec, which blocks. The caller's checks in atShow see the window
        // before the batch starts.
        WhenShown([this, atShow] {
            if (atShow)
                atShow();
            dlg->BtnOKClick();
        });
        return dlg->exec();
    }

    // Obtained from the context and not owned here.
    TShellWindows* windows = nullptr;
    std::unique_ptr<TDlgAvisarPorEmail> dlg;
    TDateTime today = 0;
    QStringList notes;
    QStringList errors;
    // Ids between bars, as in ListaDeRef: "|12000003|" is one patient.
    QString pendingAfter;
    int beeps = 0;
    int plainQuestions = 0;
};

} // namespace

TEST_F(DlgAvisarPorEmailTest, ABatchSendsOneMessagePerPatientMarksThemAndSkipsAMalformedAddress)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    Configure(server.port());
    // The option "Debug" sends a batch to the practice itself only in a
    // developer build; a release build writes to the patients.
    tMyCommandLine& options = MyCommandLine();
    options.InicializaTRV();
    options.Elementos.append({QStringLiteral("Debug"), true});
    EXPECT_EQ(RunBatch([this] {
                  // Each patient appears once, placed by the first appointment in the range, so
                  // Ana's second one adds nothing.
                  EXPECT_EQ(dlg->ListaDeRef, "|12000001|12000003|12000002|12000004|");
                  EXPECT_EQ(dlg->ListaDeNombres, "Ana Ruiz, Pedro Vidal, Luis Soto, Sara Mora, ");
                  SaveScreenshot(dlg.get(), "DlgAvisarPorEmail-batch");
              }),
              QDialog::Accepted);
    // The options object is shared by the program, so the entry is taken out again for whatever
    // runs next.
    options.Elementos.removeLast();

#ifdef Q11_DEVELOPER_TOOLS
    // To the practice itself: no patient's address is used, so all four go.
    ASSERT_TRUE(server.waitForMessage(4));
    EXPECT_EQ(server.messageCount(), 4);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(server.envelope(n), (QStringList{"consulta@example.com", "consulta@example.com"})) << n;
    // The checks below describe a batch that writes to the patients themselves.
    return;
#endif
    // Four patients less Pedro, whose address can't be used.
    ASSERT_TRUE(server.waitForMessage(3));
    EXPECT_EQ(server.messageCount(), 3);
    EXPECT_EQ(server.envelope(1), (QStringList{"consulta@example.com", "ana@example.com"}));
    EXPECT_EQ(server.envelope(2), (QStringList{"consulta@example.com", "luis@example.com"}));
    EXPECT_EQ(server.envelope(3), (QStringList{"consulta@example.com", "sara@example.com"}));
    const QByteArray first = server.message(1);
    EXPECT_TRUE(first.contains("Subject: Recordatorio de Citas")) << first.constData();
    const QString text = QString::fromUtf8(FindMimePart(first, "text/plain").body);
    EXPECT_TRUE(text.contains("Paciente: Ana Ruiz")) << text.toStdString();
    // Ana's two in the range and the one eight days ahead. The box that limits the message to the
    // range is off here.
    EXPECT_EQ(text.count(" > Cita: "), 3) << text.toStdString(); // the later one listed too
    EXPECT_TRUE(text.contains(" a las 09:00")) << text.toStdString();
    // The closing text set in Configure ends the message.
    EXPECT_TRUE(text.trimmed().endsWith("Consulta Norte"));

    // Only the sent ones inside the range are marked; Pedro is named in a note.
    EXPECT_EQ(Avisadas(), "19000001 19000003 19000004 19000005");
    // A patient leaves the list once the message is sent. Pedro stays, yet the batch still ends as
    // Accepted.
    EXPECT_EQ(pendingAfter, "|12000003|");
    ASSERT_EQ(notes.size(), 1) << notes.join("##").toStdString();
    EXPECT_TRUE(notes[0].contains("Pedro Vidal <pedro(at)example>")) << notes[0].toStdString();
    EXPECT_TRUE(errors.isEmpty());
    // A plain connection is questioned once for the whole batch.
    EXPECT_EQ(plainQuestions, 1);
}

TEST_F(DlgAvisarPorEmailTest, ARefusedRecipientStopsTheBatchWithTheRestStillListed)
{
    SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("luis@example.com")});
    ASSERT_TRUE(server.started());
    Configure(server.port());
    // With the box on, the message is limited to the range; the marks are limited to it either
    // way.
    dlg->CbxSoloVisitasEnELRango->setChecked(true);
    EXPECT_EQ(RunBatch(), QDialog::Rejected);
    // Ana's message goes out, Pedro is skipped, Luis is refused and ends the batch, and Sara is
    // never tried.
    EXPECT_EQ(server.messageCount(), 1);
    ASSERT_EQ(errors.size(), 1);
    // 550 is the SMTP reply code for a recipient the server won't take.
    EXPECT_TRUE(errors[0].contains("550")) << errors[0].toStdString();
    EXPECT_EQ(Avisadas(), "19000001 19000004");
    // Both the skipped and the refused patient stay listed, along with the one not reached.
    EXPECT_EQ(pendingAfter, "|12000003|12000002|12000004|");
}

TEST_F(DlgAvisarPorEmailTest, EscapeBetweenPatientsStopsAfterTheCurrentOne)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    Configure(server.port());
    // Escape reaches the window while the first e-mail is going out.
    QObject::connect(&windows->DlgEmail(), &QDialog::finished, dlg.get(), [this] {
        // The composer is shared with the rest of the program, so the key is sent only while a
        // batch is running.
        if (dlg->Procesando())
            QTest::keyClick(dlg.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(RunBatch(), QDialog::Rejected);
    EXPECT_EQ(server.messageCount(), 1);
    // The message under way is completed and both of Ana's appointments in the range are marked
    // before the batch stops.
    EXPECT_EQ(Avisadas(), "19000001 19000004");
    EXPECT_EQ(pendingAfter, "|12000003|12000002|12000004|");
}

TEST_F(DlgAvisarPorEmailTest, ShowMovesAnOldRangeToTodayAndTheSampleOfAnEmptyListMarksNothing)
{
    ini::IniFile& ini = context->appIni();
    // The window was built in SetUp, so these dates count only because the range is read at show.
    // It spans three days, -7 to -4, and moves to today up to today + 3 with its length kept.
    ini.WriteString("DlgAvisarPorEmail", "FechaInicial", FormatDateTime("dd/mm/yyyy", today - 7));
    ini.WriteString("DlgAvisarPorEmail", "FechaFinal", FormatDateTime("dd/mm/yyyy", today - 4));
    // A week later nobody has appointments: today + 3 is empty.
    for (qint64 id = 19000001; id <= 19000006; ++id)
        context->facade().DeleteReg(QString::number(id));
    // No server is started: the sample is only looked at and then cancelled.
    Configure(1);
    TDlgEmail& email = windows->DlgEmail();
    QString shownTo, shownSubject, shownBody;
    // Starts as true, so that the false expected later proves the composer was reached.
    bool automatic = true;
    WhenShown([&] {
        EXPECT_EQ(dlg->FechaInicial, today);
        EXPECT_EQ(dlg->FechaFinal, today + 3);
        // An empty list is a single bar, not an empty text.
        EXPECT_EQ(dlg->ListaDeRef, "|");
        // Waits for a modal window other than the reminders, here the composer that the sample
        // button opens.
        WhenModalOtherThan(dlg.get(), [&] {
            shownTo = email.TxtDestinatario->text();
            shownSubject = email.TxtAsunto->text();
            shownBody = email.TxtCuerpo->toPlainText();
            automatic = email.ModoAutomatico;
            // In a sample the subject and the recipient can't be changed.
            EXPECT_TRUE(email.TxtAsunto->isReadOnly());
            EXPECT_FALSE(email.TxtDestinatario->isEnabled());
            email.reject();
        });
        dlg->BtnVrMuestraClick();
        dlg->reject();
    });
    dlg->exec();
    EXPECT_FALSE(automatic);
    EXPECT_EQ(shownTo, "consulta@example.com");
    // The first line of the reminder text is the subject and the rest begins the body, so
    // "Recordatorio de Citas" is split from "Nos permitimos".
    EXPECT_EQ(shownSubject, "Recordatorio de Citas");
    EXPECT_TRUE(shownBody.startsWith("Nos permitimos recordarle")) << shownBody.toStdString();
    // With nobody listed, the name after "Paciente:" is empty and no appointment lines follow.
    EXPECT_TRUE(shownBody.contains("Paciente: \n"));
    EXPECT_FALSE(shownBody.contains(" > Cita"));
    // The same composer serves the whole program, so the sample must hand it back editable.
    EXPECT_TRUE(email.TxtDestinatario->isEnabled());
    EXPECT_FALSE(email.TxtAsunto->isReadOnly());
    EXPECT_TRUE(Avisadas().isEmpty());
}

TEST_F(DlgAvisarPorEmailTest, TheTextAndDateZonesEditAndSaveTheSettings)
{
    WhenShown([&] {
        // The text: the memo shows its lines; OK stores them coded.
        WhenModalOtherThan(dlg.get(), [] {
            TDlgEditText* edit = DlgEditText();
            EXPECT_EQ(edit->windowTitle(), "Editar texto email...");
            EXPECT_TRUE(edit->M->toPlainText().startsWith("Recordatorio de Citas\nNos permitimos"));
            // Enter breaks the line instead of closing the memo.
            edit->M->setPlainText("Aviso");
            // Replacing the text puts the cursor at the start; typing has to go on after "Aviso".
            edit->M->moveCursor(QTextCursor::End);
            QTest::keyClick(edit->M, Qt::Key_Return);
            QTest::keyClicks(edit->M, "Sus citas:");
            QTest::keyClick(edit->M, Qt::Key_Return);
            EXPECT_TRUE(edit->isVisible());
            SaveScreenshot(edit, "DlgEditText-reminder");
            edit->accept();
        });
        dlg->ClickZona(TDlgAvisarPorEmail::ZonaTextoEmail);
        // The memo held "Aviso", a break, "Sus citas:" and a last break. Inner breaks are stored
        // as <13><10> and the trailing one is dropped.
        EXPECT_EQ(dlg->TextoEmail, "Aviso<13><10>Sus citas:");

        // The start date: the end follows, keeping the range's length.
        WhenModalOtherThan(dlg.get(), [this] {
            DlgFecha()->Txt->setText(FormatDateTime("dd/mm/yyyy", today + 7));
            DlgFecha()->accept();
        });
        dlg->ClickZona(TDlgAvisarPorEmail::ZonaFechaInicial);
        EXPECT_EQ(dlg->FechaInicial, today + 7);
        // The range was today to today + 1, one day long, so a start at today + 7 puts the end at
        // today + 8.
        EXPECT_EQ(dlg->FechaFinal, today + 8);
        // Ana's appointment at 09:00 on the last day is found, so the end date counts as a whole
        // day.
        EXPECT_EQ(dlg->ListaDeRef, "|12000001|");

        // An end date before the start, or unreadable, beeps and keeps the old one.
        for (const QString& typed : {FormatDateTime("dd/mm/yyyy", today + 6), QStringLiteral("31/02/xx")}) {
            WhenModalOtherThan(dlg.get(), [&typed] {
                // The same date window serves both dates; its title tells which one is being asked
                // for.
                EXPECT_EQ(DlgFecha()->windowTitle(), "Fecha Final");
                DlgFecha()->Txt->setText(typed);
                DlgFecha()->accept();
            });
            dlg->ClickZona(TDlgAvisarPorEmail::ZonaFechaFinal);
        }
        // One beep for the readable date before the start and one for the text that is no date.
        EXPECT_EQ(beeps, 2);
        EXPECT_EQ(dlg->FechaFinal, today + 8);
        dlg->reject();
    });
    dlg->exec();
    // The title set for this use must not stay on the shared date window.
    EXPECT_TRUE(DlgFecha()->CaptionAlternativo.isEmpty());
    const ini::IniFile& ini = context->appIni();
    // The settings are stored even though the window was closed with reject.
    EXPECT_EQ(ini.ReadString("DlgAvisarPorEmail", "TextoEmail", ""), "Aviso<13><10>Sus citas:");
    EXPECT_EQ(ini.ReadString("DlgAvisarPorEmail", "FechaInicial", ""), FormatDateTime("dd/mm/yyyy", today + 7));
    EXPECT_EQ(ini.ReadString("DlgAvisarPorEmail", "FechaFinal", ""), FormatDateTime("dd/mm/yyyy", today + 8));
    // The default passed is the opposite of what is expected, so a missing key would fail too.
    EXPECT_FALSE(ini.ReadBool("DlgAvisarPorEmail", "CbxSoloVisitasEnELRango", true));

    // The page's zones are where the page drew them.
    const tFocos& zones = dlg->Fpt->Focos;
    EXPECT_GE(zones.BuscarPorId(TDlgAvisarPorEmail::ZonaFechaInicial), 0);
    EXPECT_GE(zones.BuscarPorId(TDlgAvisarPorEmail::ZonaFechaFinal), 0);
    // Gives an index into Zonas, negative when the page drew no such zone.
    const int text = zones.BuscarPorId(TDlgAvisarPorEmail::ZonaTextoEmail);
    ASSERT_GE(text, 0);
    EXPECT_EQ(zones.Zonas[text].Tx, "Editar texto email...");
}

TEST_F(DlgAvisarPorEmailTest, ATextWithLineBreaksIsSavedCodedAndReadBackEqual)
{
    // The default text as a loaded dictionary gives it: with real line breaks.
    dlg->TextoEmail = QStringLiteral("Recordatorio de Citas\r\nNos permitimos\nrecordarle:\rfin");
    // Only the end date is edited, yet the text is saved along with it. Its three kinds of break,
    // CR LF, LF alone and CR alone, each become one <13><10>.
    WhenShown([&] {
        WhenModalOtherThan(dlg.get(), [this] {
            DlgFecha()->Txt->setText(FormatDateTime("dd/mm/yyyy", today + 3));
            DlgFecha()->accept();
        });
        dlg->ClickZona(TDlgAvisarPorEmail::ZonaFechaFinal);
        EXPECT_EQ(dlg->FechaFinal, today + 3);
        dlg->reject();
    });
    dlg->exec();
    const QString coded = QStringLiteral("Recordatorio de Citas<13><10>Nos permitimos<13><10>recordarle:<13><10>fin");
    EXPECT_EQ(context->appIni().ReadString("DlgAvisarPorEmail", "TextoEmail", ""), coded);
    EXPECT_EQ(context->appIni().ReadString("DlgAvisarPorEmail", "FechaFinal", ""), FormatDateTime("dd/mm/yyyy", today + 3));
    // A second window, never shown, already has the text: the constructor reads it and leaves it
    // coded. Only the conversion for the memo turns the codes into line breaks.
    TDlgAvisarPorEmail again(*context);
    EXPECT_EQ(again.TextoEmail, coded);
    EXPECT_EQ(agenda::TextoEmailParaMemo(again.TextoEmail), QStringLiteral("Recordatorio de Citas\nNos permitimos\nrecordarle:\nfin"));
}

TEST_F(DlgAvisarPorEmailTest, TheAgendasBatchButtonOpensTheRemindersAndReloadsAfterwards)
{
    TDlgAgendaAbs agenda(*context);
    agenda.resize(1000, 700);
    agenda.show();
    QCoreApplication::processEvents();
    // Looks at the rows the agenda holds in memory, not at the file, so a change shows only after
    // a reload.
    const auto avisado = [&agenda](qint64 id) {
        for (const agenda::AgendaRow& row : agenda.Agenda().rows())
            if (row.Id == id)
                return row.Avisado;
        return false;
    };
    EXPECT_FALSE(avisado(19000001));
    bool opened = false;
    WhenModalOtherThan(&agenda, [&] {
        // The agenda's own reminders window, not the fixture's dlg.
        TDlgAvisarPorEmail* reminders = agenda.DlgAvisarPorEmail();
        opened = reminders->isVisible();
        EXPECT_EQ(reminders->windowTitle(), "Avisa por Email");
        // What a batch would write while the window is open.
        QString reg = context->facade().GetReg(19000001);
        SetRegBool(reg, "Avisado", true);
        context->facade().PostReg("19000001", reg);
        reminders->reject();
    });
    // Returns once the reminders window has closed. It was rejected, so the reload checked below
    // doesn't depend on how it closes.
    agenda.BtnVrLoteEmailsClick();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(avisado(19000001));
    agenda.hide();
}

TEST_F(DlgAvisarPorEmailTest, InTheMainWindowTheAgendaOpensTheRemindersWithTodaysPatients)
{
    TFrmMDI main(*context);
    main.resize(1400, 900);
    main.show();
    QString listed;
    bool agendaUp = false;
    // Three levels nest here: the menu bar's click opens the agenda, whose button opens the
    // reminders. Each callback is registered before the click that needs it, and the windows close
    // from the inside out.
    WhenShown([&] {
        // The main window creates the agenda itself, so the test finds it as the active modal
        // window.
        auto* agenda = qobject_cast<TDlgAgendaAbs*>(QApplication::activeModalWidget());
        ASSERT_NE(agenda, nullptr);
        agendaUp = true;
        WhenModalOtherThan(agenda, [&] {
            auto* reminders = qobject_cast<TDlgAvisarPorEmail*>(QApplication::activeModalWidget());
            ASSERT_NE(reminders, nullptr);
            listed = reminders->ListaDeNombres;
            SaveScreenshot(reminders, "DlgAvisarPorEmail-from-agenda");
            reminders->BtnCancelar->Click();
        });
        agenda->BtnVrLoteEmails->Click();
        agenda->reject();
    });
    main.BarraMenu->BtnMenuAgenda->Click();
    EXPECT_TRUE(agendaUp);
    // This window wasn't given the fixture's day; it lists the same four patients from its own
    // idea of today.
    EXPECT_EQ(listed, "Ana Ruiz, Pedro Vidal, Luis Soto, Sara Mora, ");
}
