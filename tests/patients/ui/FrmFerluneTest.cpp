// The home measurements window on a real data file: the timer-stepped load
// and its superseding, Escape, marking, deleting, the buttons' enabling, and
// the portal invitation by WhatsApp and e-mail.
#include "patients/ui/UnitFrmFerlune.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextRoutines.h"
#include "patients/ui/HomeMeasurementsWindow.h"
#include "platform/ini/IniFile.h"
#include "shell/ChoiceMenus.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTest>

namespace {

// Holds one window at a time over a data file with a single patient, and stands in for the message
// dialog and the beep. Tests post measurements with Add, open the window, act on it, and call
// WaitLoaded after whatever starts a load. The messages list and the beep counter then show what
// the user would have been told.
class FrmFerluneTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QString p;
        SetRegStr(p, QStringLiteral("Nombre"), QStringLiteral("Ana"));
        // The trailing space is deliberate: the list and the e-mail recipient are expected to show
        // "Ana Ruiz" without it.
        SetRegStr(p, QStringLiteral("Apellidos"), QStringLiteral("Ruiz "));
        SetRegStr(p, QStringLiteral("Email"), QStringLiteral("ana@example.org"));
        context->data().PostRecord(12000001, p);
        // Records each message as title, bar, text, so a message with an empty title starts with
        // the bar. The returned answer is read at the time of the call, which lets a test change
        // it between clicks.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u'|' + text;
            return answer;
        };
        Hooks().beep = [this] { ++beeps; };
    }
    void TearDown() override
    {
        // The window works on the fixture's context, so it has to go before the base class takes
        // the context down.
        window.reset();
        ProgramFixture::TearDown();
    }
    // Posts a measurement of the fixture's patient directly to the data layer. An empty
    // supervisado leaves the item out altogether, which is a different record from one holding
    // "No".
    void Add(qint64 id, const QString& supervisado, double peso = 70.5)
    {
        QString s;
        SetRegStr(s, QStringLiteral("TipoEquipo"), QStringLiteral("OrvaneWeb"));
        SetRegStr(s, QStringLiteral("Ref"), QStringLiteral("12000001"));
        // The last three digits of the id choose the day, so ascending ids get ascending dates:
        // 15000001 falls on day 46001 and 15000600 on day 46600.
        SetRegFloat(s, QStringLiteral("Fecha"), 46000 + double(id % 1000));
        SetRegFloat(s, QStringLiteral("Peso"), peso);
        SetRegFloat(s, QStringLiteral("Altura"), 165);
        if (!supervisado.isEmpty())
            SetRegStr(s, QStringLiteral("Supervisado"), supervisado);
        context->data().PostRecord(id, s);
    }
    // Replaces any earlier window and returns once its first load is complete. Tests that need to
    // act during the first load build the window themselves.
    TFrmFerlune& Open()
    {
        window = std::make_unique<TFrmFerlune>(*context, nullptr);
        window->show();
        WaitLoaded();
        return *window;
    }
    // NumProceso is also zero before the first load has begun, so the count of complete loads is
    // needed to tell "not started" from "finished". On later loads that count is no longer zero
    // and only NumProceso decides, so the action before the call must already have started the
    // load.
    void WaitLoaded()
    {
        QElapsedTimer t;
        t.start();
        while ((window->NumProceso != 0 || window->cargasCompletas() == 0) && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Being fatal only inside this helper, a timeout marks the test as failed but returns to
        // the caller, which goes on.
        ASSERT_EQ(window->NumProceso, 0);
    }
    QString Supervisado(qint64 id) { return GetRegStr(context->facade().GetReg(id), QStringLiteral("Supervisado")); }
    // Delivers the key at once to the table, not to the window, since that is where the focus is
    // when the user presses it. The handler has run when this returns.
    void Key(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window->Dbg, &e);
    }

    std::unique_ptr<TFrmFerlune> window;
    QStringList messages;
    // 2 answers "No" and 1 answers "Sí", so nothing is deleted unless a test asks for it.
    int answer = 2;
    int beeps = 0;
};

// With no rows there is no current record for any button to act on. The stored width must be
// written before Open, because it is read during the first load.
TEST_F(FrmFerluneTest, EmptyListDisablesEveryActionAndHasNothingPending)
{
    // Column widths come from the INI file on the first complete load.
    context->appIni().WriteInteger(QStringLiteral("FrmFerlune"), QStringLiteral("Column_Width_Peso"), 77);
    TFrmFerlune& w = Open();
    // Column 3 is the weight, the column whose width was stored under Column_Width_Peso.
    EXPECT_EQ(w.Dbg->columnWidth(3), 77);
    EXPECT_EQ(w.Cds->rowCount(), 0);
    for (PaintedImageButton* b : {w.BtnMarcar, w.BtnEliminar, w.BtnVrWhatsApp, w.BtnVrEmail})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(context->moduleHooks().homeMeasurements->hasPending());
    // The invitation does nothing while its button is disabled.
    bool opened = false;
    // Replaced with a flag so that the click can be shown to stop before it reaches WhatsApp; the
    // empty message list shows that it stops silently.
    w.AbrirWhatsApp = [&](const QString&, const QString&) { opened = true; };
    w.BtnVrEmailClick(true);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(messages.isEmpty());
}

// The window is built by hand here, not with Open, because the keys must arrive while the first
// load is still running.
TEST_F(FrmFerluneTest, ListsRowsWithTheirFormatsAndShowsOnlyTheNewestLoad)
{
    // Every third record is supervised, and the weights rise by 0.01 from 70.01 to 76.00, so the
    // first row has a known weight to compare.
    for (int i = 1; i <= 600; ++i)
        Add(15000000 + i, i % 3 == 0 ? QStringLiteral("Si") : QString(), 70 + i / 100.0);
    window = std::make_unique<TFrmFerlune>(*context, nullptr);
    // Set before show, which starts the load. At seven rows a step, 600 records take 86 steps,
    // enough for the F5 keys to land in the middle.
    window->FilasPorPaso = 7;
    window->show();
    // F5 three times while the first load runs: one complete list.
    for (int k = 0; k < 3; ++k) {
        // Lets some steps run, for at most 20 ms, so that each F5 supersedes a load already in
        // progress.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        Key(Qt::Key_F5);
    }
    WaitLoaded();
    TFrmFerlune& w = *window;
    // A superseded load is not counted as complete, and its rows must not remain beside the new
    // ones: the total is 600, not 600 plus leftovers.
    EXPECT_EQ(w.cargasCompletas(), 1);
    EXPECT_EQ(w.Cds->rowCount(), 600);
    EXPECT_FALSE(w.LblStatus->isVisible());
    const QAbstractItemModel& m = *w.Cds;
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), QStringLiteral("165"));
    // The expected text goes through the same FormatFloat as the program's formats, so the check
    // does not fix a decimal mark.
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), FormatFloat(QStringLiteral("0.00"), 70.01));
    EXPECT_EQ(m.headerData(7, Qt::Horizontal).toString(), QStringLiteral("M.M."));
    for (PaintedImageButton* b : {w.BtnMarcar, w.BtnEliminar, w.BtnVrWhatsApp, w.BtnVrEmail})
        EXPECT_TRUE(b->isEnabled());

    // Escape stops a load under way; the list stays part-filled.
    w.FilasPorPaso = 1;
    // One row a step makes the load long enough for Escape to catch it part-way.
    w.Recargar(false);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    Key(Qt::Key_Escape);
    QElapsedTimer t;
    t.start();
    while (w.NumProceso != 0 && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(w.NumProceso, 0);
    // Escape has two meanings, chosen by whether a load is running. Here it must stop the load
    // without leaving the window flagged as closing.
    EXPECT_FALSE(w.Saliendo);
    EXPECT_LT(w.Cds->rowCount(), 600);
    EXPECT_TRUE(w.isVisible()); // Escape stopped the load, not the window
    SaveScreenshot(&w, QStringLiteral("FrmFerlune-list"));
    // With no load under way Escape closes the window.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

// Each click that changes a record or the filter starts a reload, so WaitLoaded stands between the
// action and the checks on the rows.
TEST_F(FrmFerluneTest, MarkingHidingAndDeleting)
{
    Add(15000001, QString());
    Add(15000002, QStringLiteral("Si"));
    TFrmFerlune& w = Open();
    ASSERT_EQ(w.Cds->rowCount(), 2);
    w.setFilaActual(0);
    // The hint follows the current row: a record without the Supervisado item offers marking, one
    // holding "Si" offers unmarking.
    EXPECT_EQ(w.BtnMarcar->Hint(), QStringLiteral("Marcar"));
    w.setFilaActual(1);
    EXPECT_EQ(w.BtnMarcar->Hint(), QStringLiteral("Desmarcar"));

    // Marking twice returns the row to "No"; the position is kept.
    w.setFilaActual(0);
    w.BtnMarcarClick();
    WaitLoaded();
    EXPECT_EQ(Supervisado(15000001), QStringLiteral("Si"));
    EXPECT_EQ(w.filaActual(), 0);
    w.BtnMarcarClick();
    WaitLoaded();
    // Unmarking writes "No" and does not remove the item, so a record once marked never goes back
    // to its first state here.
    EXPECT_EQ(Supervisado(15000001), QStringLiteral("No"));

    // Hiding the supervised, then marking, removes the row at the reload.
    w.CbxOcultarSupervisados->click();
    WaitLoaded();
    // Only the record holding "No" is left; 15000002 holds "Si" and is filtered out.
    ASSERT_EQ(w.Cds->rowCount(), 1);
    EXPECT_EQ(w.Cds->rows()[0].Id, 15000001);
    w.BtnMarcarClick();
    WaitLoaded();
    // The row just marked no longer passes the filter, so the list empties and its buttons lose
    // their record.
    EXPECT_EQ(w.Cds->rowCount(), 0);
    EXPECT_FALSE(w.BtnMarcar->isEnabled());
    w.CbxOcultarSupervisados->click();
    WaitLoaded();
    // Both records are back, so hiding had only filtered them.
    ASSERT_EQ(w.Cds->rowCount(), 2);

    // "No" to the deletion changes nothing; "Sí" deletes the record.
    w.setFilaActual(1);
    answer = 2;
    w.BtnEliminarClick();
    WaitLoaded();
    // Exactly one message so far: marking and filtering asked nothing, only the deletion does.
    ASSERT_EQ(messages.size(), 1);
    // The bar is the separator put in by the fixture's hook, between the question's title and its
    // text.
    EXPECT_TRUE(messages[0].startsWith(QString::fromUtf8("¿Eliminar medición?|Dia: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\r\nPaciente: Ana Ruiz\r\nPeso: ")));
    EXPECT_FALSE(context->facade().GetReg(15000002).isEmpty());
    EXPECT_EQ(w.Cds->rowCount(), 2);
    answer = 1;
    w.BtnEliminarClick();
    WaitLoaded();
    EXPECT_TRUE(context->facade().GetReg(15000002).isEmpty());
    EXPECT_EQ(w.Cds->rowCount(), 1);
    // The deleted row was the last one, so the position moves back to the row that remains.
    EXPECT_EQ(w.filaActual(), 0);

    // A double click loads the row's patient.
    w.DbgDblClick();
    EXPECT_EQ(context->facade().IdPacienteActual(), 12000001);
}

// Goes through the refusals one by one, removing the cause of each before the next click: no
// password, no portal marker, a template without its link. Only then are the two invitations sent.
// The messages are cleared between stages so that each count belongs to one click.
TEST_F(FrmFerluneTest, InvitationByWhatsAppAndEmail)
{
    Add(15000001, QString());
    // The session is rebuilt with a known installation number before the window opens; the number
    // returns in the first field of the link.
    TSESInstalacion installation;
    installation.Numero = QStringLiteral("4321");
    context->session() = TSES(installation);
    // A reference to the settings in use, so the template changes further down reach the open
    // window.
    settings::TSettings& live = context->settings().Live();
    live.Instalacion.PortalWeb = QStringLiteral("portal.example.org");
    live.Email.TxtEmailRemitente = QStringLiteral("consulta@example.org");
    live.Email.TxtFinalDeTexto = QString::fromUtf8("Clínica");
    TFrmFerlune& w = Open();
    // Fixes the letters that start the link, which otherwise could not be compared.
    w.LetrasAleatorias = [] { return QStringLiteral("QXZ"); };
    QStringList chats;
    QList<FerluneEmail> emails;
    int syncs = 0;
    // These three callbacks collect what would be opened, sent or synchronised, so the test has no
    // outside effect.
    w.AbrirWhatsApp = [&](const QString& id, const QString& text) { chats << id + u'|' + text; };
    w.EnviarEmail = [&](const FerluneEmail& e) { emails << e; };
    w.Sincronizar = [&] { ++syncs; };

    // A card without a password of its own is refused: no id-derived default.
    w.BtnVrEmailClick(true);
    EXPECT_TRUE(chats.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    // The bar comes first because this message has no title.
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("|E587ufp"))) << messages[0].toStdString();
    EXPECT_EQ(beeps, 1);

    QString card = context->facade().GetReg(12000001);
    // The card keeps the password encrypted and written in hexadecimal; the third field of the
    // link is expected to hold the readable text again.
    SetRegStr(card, QStringLiteral("Clave"), StrToHex(EncriptaLocal_ProcedenteDe_SDS_dat(QStringLiteral("secreta9"), false)));
    context->facade().PostReg(QStringLiteral("12000001"), card);

    // Without the portal's marker the invitation says it is not configured.
    messages.clear();
    w.BtnVrEmailClick(true);
    EXPECT_TRUE(chats.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("no está configurada")));
    context->appIni().WriteString(QStringLiteral("Instalacion"), QStringLiteral("MarcaPortalWeb"), QStringLiteral("MK1234567"));

    // A template lacking "%2": the tagged error, and nothing opens.
    messages.clear();
    live.Mensajes.TxtTextoWhatsAppFerlune = QStringLiteral("Hola<13>Medida del %1");
    w.BtnVrEmailClick(true);
    EXPECT_TRUE(chats.isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("E149UFFRL: Text \"%2\" not found in message.")));
    // The same template fails for e-mail with a tag of its own. The messages were not cleared,
    // hence last().
    w.BtnVrEmailClick(false);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("E175UFFRL")));
    EXPECT_TRUE(emails.isEmpty());

    // WhatsApp: the synchronisation first, the date and the link filled once.
    messages.clear();
    live.Mensajes.TxtTextoWhatsAppFerlune = QStringLiteral("Hola<13>Medida del %1: %2");
    // The refused attempts may have synchronised too, so only the increase is checked.
    const int before = syncs;
    w.BtnVrEmailClick(true);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(syncs, before + 1);
    ASSERT_EQ(chats.size(), 1);
    // Day 46001 is the date Add gives to record 15000001.
    const QString fecha = FormatDateTime(QStringLiteral("dd/mm/yyyy"), 46001);
    // Shows the template worked out: "<13>" has become a line break, "%1" the measurement's day
    // and "%2" the portal's address, whose AE parameter carries the rest.
    const QString prefix = QStringLiteral("12000001|Hola\r\nMedida del ") + fecha + QStringLiteral(": http://portal.example.org:9006/?AE=");
    ASSERT_TRUE(chats[0].startsWith(prefix)) << chats[0].toStdString();
    // Undoes the link's coding in reverse: hexadecimal to text, then the scrambling, then the
    // bars. The sixth field is counted but its value is not compared.
    const QStringList fields = ScrambleLinkText(HexToStr(chats[0].mid(prefix.size())), 1).split(u'|');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[0], QStringLiteral("QXZ4321"));
    EXPECT_EQ(fields[1], QStringLiteral("12000001"));
    EXPECT_EQ(fields[2], QStringLiteral("secreta9"));
    // A day number ten days after today, so the link's text changes from one day to the next.
    EXPECT_EQ(fields[3], QString::number(qint64(Today()) + 10));
    EXPECT_EQ(fields[4], QStringLiteral("MK1234567"));

    // E-mail: subject up to the first line break, the rest and the closing text.
    w.BtnVrEmailClick(false);
    ASSERT_EQ(emails.size(), 1);
    EXPECT_EQ(emails[0].sender, QStringLiteral("consulta@example.org"));
    EXPECT_EQ(emails[0].recipient, QStringLiteral("\"Ana Ruiz\" <ana@example.org>"));
    // The first line of the filled template becomes the subject and is not repeated in the body,
    // which starts at the second line.
    EXPECT_EQ(emails[0].subject, QStringLiteral("Hola"));
    EXPECT_TRUE(emails[0].body.startsWith(QStringLiteral("Medida del ") + fecha + QStringLiteral(": http://")));
    EXPECT_TRUE(emails[0].body.endsWith(QString::fromUtf8("\r\n\r\n\r\nClínica")));
}

// The utilities menu's entry opens the list through the module's hook; the
// count is taken again afterwards. The hook asks the user's rights itself:
// an agenda-only user is refused the list, whoever opens it.
TEST_F(FrmFerluneTest, HookOpensTheKeptWindowForWhomMayReviewMeasurements)
{
    Add(15000001, QString());
    // The context exposes the hook by its interface; the cast reaches Mostrar and window(), which
    // belong to the concrete class.
    auto* hook = dynamic_cast<HomeMeasurementsWindow*>(context->moduleHooks().homeMeasurements);
    ASSERT_NE(hook, nullptr);
    int shown = 0;
    // Shows the window without waiting for it to close, so openList returns to the test.
    hook->Mostrar = [&](TFrmFerlune& w) {
        ++shown;
        w.show();
    };
    context->session().EntrarComoUsuario(QStringLiteral("auxiliar"), 11000002, QStringLiteral("SD"));
    // True is returned even when the user is refused, so the result does not say that a list was
    // shown; the counter and the null window do.
    EXPECT_TRUE(hook->openList(nullptr, nullptr));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(hook->window(), nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"Solo Agenda y Pacientes\""))) << messages[0].toStdString();

    // Without the S the same user is let in, so it is the rights text that decides and not the
    // user's id.
    context->session().EntrarComoUsuario(QStringLiteral("auxiliar"), 11000002, QStringLiteral("D"));
    EXPECT_TRUE(hook->openList(nullptr, nullptr));
    TFrmFerlune* first = hook->window();
    EXPECT_TRUE(hook->openList(nullptr, nullptr));
    // The second call shows the window kept from the first one, so pointers to it stay valid
    // between openings.
    EXPECT_EQ(hook->window(), first);
    EXPECT_EQ(shown, 2);
    // Opening the list marks nothing: the record still waits.
    EXPECT_TRUE(hook->hasPending());
}

} // namespace
