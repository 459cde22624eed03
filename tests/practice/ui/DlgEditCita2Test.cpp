// The appointment editor offscreen on a real data file: what it opens with
// from the agenda, the extra dates and what clears them, the save checks,
// and the records the agenda writes (read back with sqlite3).

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "practice/ui/UnitDlgEditCita2.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/Screenshot.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QSet>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

using namespace agenda;

namespace {

// Each test starts from the same small data file: two patients, one appointment and three rooms,
// with an agenda dialog built on that context. Tests either take the agenda's own editor and call
// it directly, or go through runEditor, which acts inside the editor while EditarCita waits.
// Message boxes never appear: their text is collected in `messages` and `answer` decides what they
// return, while citas() reads the outcome from the database file.
class DlgEditCita2Test : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The lambda captures the fixture, so `answer` is read when the message comes up and a
        // test can change it between two calls.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + u'|' + text;
            return answer;
        };
        // Ana has a room of her own and Luis has none, which lets a test see the room change when
        // the patient does.
        post(12000001, "Nombre:Ana|Apellidos:Vega|Consulta:02|");
        post(12000002, "Nombre:Luis|Apellidos:Soto|");
        // The appointment is in room 3 although its patient belongs to room 2, so an editor
        // showing 3 must have taken it from the appointment.
        post(19000001, "Cita:" + FloatToStrComma(At(2024, 5, 20, 10, 30))
                           + "|Ref:12000001|Texto:Control de peso|Minutos:45|Avisado:True|Consulta:03|");
        rooms(3);
        agendaDlg = std::make_unique<TDlgAgendaAbs>(*context);
    }
    void TearDown() override
    {
        // The agenda was built on the context, so it goes before the base fixture tears down; left
        // to the member's destructor it would outlive that step.
        agendaDlg.reset();
        ProgramFixture::TearDown();
    }
    void rooms(int n)
    {
        // This replaces the whole session, not just the room count: everything else goes back to
        // what a default installation gives.
        TSESInstalacion inst;
        inst.NumConsultas = n;
        context->session() = TSES(inst);
    }
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // carries on.
    void post(qint64 id, const QString& reg) { ASSERT_TRUE(context->data().PostRecord(id, reg)); }
    static TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return EncodeDateTime(y, m, d, h, n, 0, 0); }
    // Runs the agenda's editor flow; `inEditor` acts in the shown editor, then saves or cancels.
    bool runEditor(const QString& id, const std::function<void(TDlgEditCita2&)>& inEditor, bool save = true)
    {
        TDlgEditCita2* ed = agendaDlg->EditorDeCitas();
        // The action has to be queued before EditarCita is called, because that call returns only
        // once the editor is closed. The zero timer fires when the event loop next runs, with the
        // editor already up.
        QTimer::singleShot(0, ed, [ed, inEditor, save] {
            inEditor(*ed);
            if (save)
                ed->BtnOKClick();
            // This is the cancel path when `save` is false. It also closes an editor whose save
            // was refused, since otherwise EditarCita would keep waiting and the test would hang.
            if (ed->isVisible())
                ed->reject();
        });
        return agendaDlg->EditarCita(id, nullptr);
    }
    QStringList citas() const
    {
        QStringList list;
        // Each row comes back as Id=Campos. Ordering by Id puts the fixture's own appointment,
        // 19000001, first in the list.
        const QString rows = Sqlite3(context->data().FileName(),
                                     "SELECT Id || '=' || Campos FROM Main WHERE Id BETWEEN 19000001 AND 19999999 ORDER BY Id");
        for (const QString& row : rows.split(u'\n', Qt::SkipEmptyParts))
            list << row;
        return list;
    }

    // 1 is "Mantener" in the question about a missing patient, so by default an appointment
    // without one can be saved.
    int answer = 1;
    QStringList messages;
    std::unique_ptr<TDlgAgendaAbs> agendaDlg;
};

TEST_F(DlgEditCita2Test, OpensPerCallerAndSavesAnExistingAppointmentInPlace)
{
    agendaDlg->show(); // the agenda itself offers the times: no search button
    // A free slot: its time and an empty concept, the filter's room.
    agendaDlg->FechaHoraNuevaCita = At(2024, 5, 21, 10, 30);
    agendaDlg->FiltroConsulta = 1;
    runEditor({}, [](TDlgEditCita2& ed) {
        EXPECT_EQ(ed.TxtFecha->text(), "21/05/2024 10:30");
        EXPECT_TRUE(ed.TxtConcepto->toPlainText().isEmpty());
        EXPECT_EQ(ed.Consulta(), 1);
        EXPECT_FALSE(ed.BtnVrFechaHora->isVisible());
        SaveScreenshot(&ed, QStringLiteral("DlgEditCita2-new"));
    }, false);
    // The calendar's menu: the day at 0:00.
    agendaDlg->FechaHoraNuevaCita = 0;
    // With the slot time set to 0 the editor falls back on the agenda's day, hence 00:00 in the
    // text.
    agendaDlg->DiaAgenda = At(2024, 5, 22);
    runEditor({}, [](TDlgEditCita2& ed) { EXPECT_EQ(ed.TxtFecha->text(), "22/05/2024 00:00"); }, false);

    // An existing one: its values; the edit keeps items the editor does not name.
    post(19000001, "Cita:" + FloatToStrComma(At(2024, 5, 20, 10, 30))
                       + "|Ref:12000001|Texto:Control de peso|Minutos:45|Avisado:True|Consulta:03|Extra:x|");
    const bool saved = runEditor("19000001", [this](TDlgEditCita2& ed) {
        EXPECT_EQ(ed.TxtPaciente->text(), context->facade().GetNombrePaciente("12000001"));
        EXPECT_EQ(ed.TxtFecha->text(), "20/05/2024 10:30");
        EXPECT_EQ(ed.TxtConcepto->toPlainText(), "Control de peso");
        EXPECT_EQ(ed.TxtMinutos->text(), "45");
        EXPECT_TRUE(ed.CbxAvisado->isChecked());
        EXPECT_EQ(ed.Consulta(), 3);
        SaveScreenshot(&ed, QStringLiteral("DlgEditCita2-existing"));
        // Only the minutes change, so finding Extra still at x afterwards shows that the save
        // alters the stored record rather than rebuilding it from the editor's fields.
        ed.TxtMinutos->setText("30");
    });
    EXPECT_TRUE(saved);
    const QString reg = context->facade().GetReg("19000001");
    EXPECT_EQ(GetRegStr(reg, "Minutos"), "30");
    EXPECT_EQ(GetRegStr(reg, "Extra"), "x");
    // Still one record: the edit reused its Id, and the two cancelled editors before it wrote
    // nothing.
    EXPECT_EQ(citas().size(), 1);
}

TEST_F(DlgEditCita2Test, ExtraDatesAreClearedByADateEditOrAPatientChoice)
{
    TDlgEditCita2* ed = agendaDlg->EditorDeCitas();
    ed->TxtFecha->setText("20/05/2024 10:30");
    // Three dates, 14 days apart, counted from the date in the box: 20/05 gives 03/06, 17/06 and
    // 01/07. The label names just the first and the last.
    ASSERT_TRUE(ed->AsignarMasFechas(14, 3));
    EXPECT_EQ(ed->MasFechas.size(), 3);
    // This dialog is never shown here, so isVisible() would be false in any case; isHidden() tells
    // whether the label itself was hidden.
    EXPECT_FALSE(ed->LbMasFechas->isHidden());
    EXPECT_EQ(ed->LbMasFechas->text(), "3 citas adicionales entre el día 03/06/2024 y el día 01/07/2024");
    // Setting the text from code counts as an edit too. The extra dates were worked out from the
    // old date, so they are dropped and their label hidden.
    ed->TxtFecha->setText("21/05/2024 10:30");
    EXPECT_TRUE(ed->MasFechas.isEmpty());
    EXPECT_TRUE(ed->LbMasFechas->isHidden());

    // One date has its own wording, and it starts from the edited date: 21/05 plus 7 days is
    // 28/05.
    ASSERT_TRUE(ed->AsignarMasFechas(7, 1));
    EXPECT_EQ(ed->LbMasFechas->text(), "1 cita adicional el día 28/05/2024");
    ed->AsignarPaciente(12000001);
    EXPECT_TRUE(ed->MasFechas.isEmpty());
    EXPECT_EQ(ed->Consulta(), 2); // the patient's room
    ed->AsignarPaciente(12000002);
    EXPECT_EQ(ed->Consulta(), 0); // a patient without one: none

    // Without a readable first date there is nothing to count from, so the call returns false,
    // tells the user and leaves the list empty.
    ed->TxtFecha->setText("mañana");
    EXPECT_FALSE(ed->AsignarMasFechas(7, 2));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains("Indique primero la fecha inicial"));
    EXPECT_TRUE(ed->MasFechas.isEmpty());
}

TEST_F(DlgEditCita2Test, SaveChecksLeaveTheDialogOpen)
{
    TDlgEditCita2* ed = agendaDlg->EditorDeCitas();
    // A patient is set so that the question about a missing one does not add a message to the
    // cases below.
    ed->SetPacienteId(12000001);
    // A null `says` marks a case whose messages are not checked. Blank minutes are accepted, while
    // 9999 is refused although it is a number, and 31/02 is refused because no such day exists.
    const struct { const char* fecha; const char* minutos; bool ok; const char* says; } cases[] = {
        {"20/05/2024 10:30", "", true, nullptr},
        {"20/05/2024 10:30", "30", true, nullptr},
        {"20/05/2024 10:30", "abc", false, "Minuto"},
        {"20/05/2024 10:30", "9999", false, "Minuto"},
        {"31/02/2024 10:30", "30", false, "d/m/aaaa hh:mm"},
        {"", "30", false, "FECHA"},
    };
    for (const auto& c : cases) {
        messages.clear();
        ed->TxtFecha->setText(c.fecha);
        ed->TxtMinutos->setText(c.minutos);
        EXPECT_EQ(ed->Validar(), c.ok) << c.fecha << " " << c.minutos;
        if (c.says) {
            // Exactly one message per refusal; the list is cleared at the start of each case so
            // that earlier ones do not count.
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.says))) << messages[0].toStdString();
        }
    }
    // Without a patient: "Editar" (2) stays, "Mantener" (1) goes on.
    ed->SetPacienteId(0);
    // The last case left the date empty. With both boxes valid again, only the missing patient can
    // hold up the save.
    ed->TxtMinutos->setText("30");
    ed->TxtFecha->setText("20/05/2024 10:30");
    answer = 2;
    EXPECT_FALSE(ed->Validar());
    answer = 1;
    EXPECT_TRUE(ed->Validar());
}

TEST_F(DlgEditCita2Test, NewAppointmentWithTwoExtraDatesWritesThreeRecords)
{
    agendaDlg->FechaHoraNuevaCita = At(2024, 6, 3, 9, 0);
    const bool saved = runEditor({}, [](TDlgEditCita2& ed) {
        ed.TxtConcepto->setPlainText("Primera visita");
        ed.CbxTerminada->setChecked(true);
        ed.CbxAvisado->setChecked(true);
        // The extra dates come last because a later change of date or patient would clear them.
        ASSERT_TRUE(ed.AsignarMasFechas(14, 2));
        SaveScreenshot(&ed, QStringLiteral("DlgEditCita2-new-with-extra-dates"));
    }); // no patient: "Mantener"
    ASSERT_TRUE(saved);
    const QStringList rows = citas();
    // The fixture's appointment, the new one and its two extra dates make four.
    ASSERT_EQ(rows.size(), 4) << rows.join('\n').toStdString();
    // The map sorts by date, so its first entry is the original appointment whatever order the Ids
    // were given in. Two records on the same date would collapse into one and fail the key
    // comparison.
    QMap<TDateTime, QString> byDate; // the new ones, by their date
    QSet<QString> ids;
    // Row 0 is the fixture's appointment, so the new ones start at 1.
    for (int i = 1; i < rows.size(); ++i) {
        byDate.insert(GetRegFloat(rows[i].section(u'=', 1), "Cita"), rows[i].section(u'=', 1));
        ids.insert(rows[i].section(u'=', 0, 0));
    }
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(byDate.keys(), (QList<TDateTime>{At(2024, 6, 3, 9, 0), At(2024, 6, 17, 9, 0), At(2024, 7, 1, 9, 0)}));
    for (auto it = byDate.cbegin(); it != byDate.cend(); ++it) {
        const QString& reg = it.value();
        EXPECT_FALSE(reg.contains("|Ref:")) << reg.toStdString();
        EXPECT_EQ(GetRegStr(reg, "Texto"), "Primera visita");
        // Finished and notified describe the first visit only; the extra dates share its text but
        // must not carry either mark.
        const bool original = it == byDate.cbegin();
        EXPECT_EQ(reg.contains("Terminada:True"), original) << reg.toStdString();
        EXPECT_EQ(reg.contains("Avisado:True"), original) << reg.toStdString();
    }
}

TEST_F(DlgEditCita2Test, OneRoomHidesTheRoomLabelButKeepsTheButton)
{
    TDlgEditCita2* ed = agendaDlg->EditorDeCitas();
    // The room count changes while the editor is hidden, and the same editor is shown again later
    // with three rooms: the label has to follow the count at each showing.
    rooms(1);
    ed->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ed->LblConsulta->isVisible());
    EXPECT_TRUE(ed->BtnConsultaCita->isEnabled());
    // Room 2 does not exist with a single room, so the choice ends up as 1.
    ed->ElegirConsulta(2);
    EXPECT_EQ(ed->Consulta(), 1);
    ed->hide();
    rooms(3);
    ed->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ed->LblConsulta->isVisible());
    ed->hide();
}

TEST_F(DlgEditCita2Test, PatientFileOpensTheEditorThroughTheHook)
{
    AppointmentEditorHook* hook = context->moduleHooks().appointmentEditor;
    ASSERT_NE(hook, nullptr);
    // Queued before the hook's call, which waits for the editor to close. The editor is looked up
    // among the top-level windows because the hook does not hand it out.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* ed = qobject_cast<TDlgEditCita2*>(w); ed && ed->isVisible()) {
                // The patient is fixed by the caller, so there is no search to offer.
                EXPECT_FALSE(ed->BtnVrBuscarPaciente->isVisible());
                ed->TxtFecha->setText("04/06/2024 12:00");
                ed->BtnOKClick();
            }
    });
    ASSERT_TRUE(hook->edit(nullptr, 12000001, {}));
    const QStringList rows = citas();
    ASSERT_EQ(rows.size(), 2);
    const QString reg = rows[1].section(u'=', 1);
    EXPECT_EQ(GetRegStr(reg, "Ref"), "12000001");
    // Nothing here sets a room: the 2 comes from the patient's Consulta:02.
    EXPECT_EQ(GetRegInt(reg, "Consulta", 0), 2);
}

} // namespace

TEST_F(DlgEditCita2Test, EveryIconButtonNamesAnIconOfTheLibrary)
{
    // An unknown name draws an empty square.
    TDlgEditCita2 ed(*context);
    const QList<PaintedImageButton*> buttons = ed.findChildren<PaintedImageButton*>();
    // Without this check the loop would pass on an empty list.
    ASSERT_FALSE(buttons.isEmpty());
    for (PaintedImageButton* b : buttons) {
        // A button can combine several icons joined by '+', each looked up separately. "Fade" is
        // skipped because it is not looked up as an icon.
        for (const QString& part : b->IconName.split(u'+', Qt::SkipEmptyParts)) {
            if (part != QLatin1String("Fade")) {
                EXPECT_TRUE(DlgVectorRenders()->HasIcon(part)) << b->objectName().toStdString() << ": "
                                                               << part.toStdString();
            }
        }
    }
}
