// The patient list frame and the patient picker on a real data file.
#include "patients/ui/UnitDlgPacientesSelect.h"
#include "patients/ui/UnitFramePacientes.h"
#include "patients/ui/PnlDatosPersonales.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitDlgEditComun.h"

#include "core/RecordText.h"
#include "shell/ModuleHooks.h"
#include "shell/StartupModules.h"
#include "shell/PatientBarHost.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace {

class FramePacientesTest : public ProgramFixture
{
protected:
    void AddPatient(qint64 id, const QString& nombre, const QString& apellidos, int consulta = 0)
    {
        QString s;
        SetRegStr(s, QStringLiteral("Nombre"), nombre);
        SetRegStr(s, QStringLiteral("Apellidos"), apellidos);
        SetRegStr(s, QStringLiteral("Consulta"), QString::number(consulta));
        context->data().PostRecord(id, s);
    }

    void AddMany(int n)
    {
        for (int i = 0; i < n; ++i)
            AddPatient(12000100 + i, QStringLiteral("Paciente %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("Prueba"),
                       i % 2 + 1);
    }

    static void Key(QWidget* w, int key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }

    // Typing as the keyboard does: each character a key press with its text.
    static void Type(QWidget* w, const QString& text)
    {
        for (QChar c : text)
            Key(w, c.toUpper().unicode(), QString(c));
    }
};

TEST_F(FramePacientesTest, FiltersSelectsAndNavigates)
{
    AddMany(40);
    AddPatient(12000001, QStringLiteral("Bartolomé Esteban Murillo de la Concepción"), QStringLiteral("Fernández-Ordóñez"));
    TFramePacientes frame(*context);
    frame.resize(260, 420);
    frame.show();
    QApplication::processEvents();
    ASSERT_TRUE(frame.AbsPacNA().IsOpen());
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 41);
    // The first row is drawn highlighted while nothing is selected.
    frame.FptLista->ImaBitmapResize();
    EXPECT_EQ(frame.SelectedRecNo, 1);
    EXPECT_EQ(frame.SelectedId, 0);
    EXPECT_GT(frame.PixelsYLinea, 0);
    // Only the visible rows were read.
    EXPECT_LT(frame.AbsPacNA().RowsRead(), 41 + 1);
    SaveScreenshot(&frame, QStringLiteral("FramePacientes-all"));

    // Down selects the second row.
    Key(frame.TxtFiltro, Qt::Key_Down);
    EXPECT_EQ(frame.SelectedRecNo, 2);
    EXPECT_EQ(frame.SelectedId, frame.IdAt(2));
    // Page Down near the end stops at the last row, which stays three rows
    // above the bottom edge.
    for (int i = 0; i < 6; ++i)
        Key(frame.TxtFiltro, Qt::Key_PageDown);
    EXPECT_EQ(frame.SelectedRecNo, 41);
    const int h = frame.PixelsYLinea;
    EXPECT_LE(frame.FptLista->Offset + 40 * h, frame.FptLista->height() - 3 * h);
    Key(frame.TxtFiltro, Qt::Key_Home);
    EXPECT_EQ(frame.SelectedRecNo, 1);
    EXPECT_EQ(frame.FptLista->Offset, 0);

    // A click on the third row selects it.
    frame.FptLista->ImaBitmapResize();
    frame.FptListaImaMouseDown(QPoint(30, int(2.5 * h)));
    EXPECT_EQ(frame.SelectedRecNo, 3);
    EXPECT_EQ(frame.SelectedId, frame.IdAt(3));

    // Typing filters as a plain substring; a filter that finds nothing
    // refuses more typing unless text is selected.
    Type(frame.TxtFiltro, QStringLiteral("murillo"));
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 1);
    EXPECT_EQ(frame.SelectedId, 0);
    SaveScreenshot(&frame, QStringLiteral("FramePacientes-filtered"));
    frame.TxtFiltro->setText(QStringLiteral("zzz"));
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 0);
    Type(frame.TxtFiltro, QStringLiteral("q"));
    EXPECT_EQ(frame.TxtFiltro->text(), QStringLiteral("zzz"));
    int key = Qt::Key_Down;
    frame.TxtFiltroKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0); // consumed also on an empty list
    EXPECT_EQ(frame.SelectedRecNo, 0);
    frame.TxtFiltro->selectAll();
    Type(frame.TxtFiltro, QStringLiteral("%"));
    EXPECT_EQ(frame.TxtFiltro->text(), QStringLiteral("%"));
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 0);
}

TEST_F(FramePacientesTest, RoomFilterStartsFromTheUsersRoom)
{
    AddMany(6);
    context->session().EntrarComoUsuario(QStringLiteral("Consulta2"), 5, QStringLiteral("AC02"));
    TFramePacientes frame(*context);
    QString offered;
    int answer = 1;
    frame.ChooseFromMenu = [&](const QString&, const QString& items) {
        offered = items;
        return answer;
    };
    frame.resize(260, 300);
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(frame.IntConsultaFiltrada, 2);
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 3);
    EXPECT_TRUE(frame.BtnConsulta->IsPressed());

    frame.BtnMenuFiltroClick(frame.BtnConsulta); // "Todas"
    EXPECT_TRUE(offered.startsWith(QStringLiteral("Todas|")));
    EXPECT_EQ(frame.IntConsultaFiltrada, 0);
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 6);
    EXPECT_FALSE(frame.BtnConsulta->IsPressed());
    answer = 0; // cancelled: the filter stays
    frame.BtnMenuFiltroClick(frame.BtnConsulta);
    EXPECT_EQ(frame.IntConsultaFiltrada, 0);
    answer = 2; // room 1
    frame.BtnMenuFiltroClick(frame.BtnMenuFiltro); // only the room button acts
    EXPECT_EQ(frame.IntConsultaFiltrada, 0);
    frame.BtnMenuFiltroClick(frame.BtnConsulta);
    EXPECT_EQ(frame.IntConsultaFiltrada, 1);
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 3);
}

TEST_F(FramePacientesTest, NewPatientShowsAtOnceOrWhenTheListShows)
{
    AddMany(3);
    ASSERT_NE(context->moduleHooks().patientList, nullptr);
    TFramePacientes frame(*context);
    frame.resize(260, 300);
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 3);
    // Through the facade, as the record editor writes a patient.
    QString s;
    SetRegStr(s, QStringLiteral("Nombre"), QStringLiteral("Nueva"));
    context->facade().PostReg(QStringLiteral("12000050"), s);
    context->facade().PostReg(QStringLiteral("12000052"), s);
    QApplication::processEvents();
    // A list on screen keeps its rows and reads its table again shortly,
    // once for a burst of writes; a hidden one when it shows.
    ASSERT_TRUE(frame.AbsPacNA().IsOpen());
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 3);
    EXPECT_TRUE(WaitFor([&frame] { return frame.AbsPacNA().RecordCount() == 5; }));
    frame.hide();
    context->facade().PostReg(QStringLiteral("12000051"), s);
    QApplication::processEvents();
    EXPECT_FALSE(frame.AbsPacNA().IsOpen());
    frame.show();
    EXPECT_EQ(frame.AbsPacNA().RecordCount(), 6);
}

TEST_F(FramePacientesTest, ListOnScreenKeepsItsSelectionWhenItReadsAgain)
{
    AddMany(3);
    TFramePacientes frame(*context);
    frame.resize(260, 300);
    frame.show();
    QApplication::processEvents();
    int key = Qt::Key_Home;
    frame.TxtFiltroKeyDown(key, Qt::NoModifier);
    key = Qt::Key_Down;
    frame.TxtFiltroKeyDown(key, Qt::NoModifier);
    ASSERT_EQ(frame.SelectedId, 12000101);

    // A patient written ahead of it (a synchronisation, another desk): the
    // highlighted row is still the selected patient, who Enter would open.
    QString s;
    SetRegStr(s, QStringLiteral("Nombre"), QStringLiteral("Aaron"));
    context->facade().PostReg(QStringLiteral("12000050"), s);
    ASSERT_TRUE(WaitFor([&frame] { return frame.AbsPacNA().RecordCount() == 4; }));
    EXPECT_EQ(frame.SelectedId, 12000101);
    EXPECT_EQ(frame.SelectedRecNo, 3);
    EXPECT_EQ(frame.IdAt(frame.SelectedRecNo), frame.SelectedId);
    SaveScreenshot(&frame, "FramePacientes-selection-after-reload");

    // The selected patient deleted meanwhile: nothing stays selected.
    context->facade().DeleteReg(QStringLiteral("12000101"), false);
    ASSERT_TRUE(WaitFor([&frame] { return frame.AbsPacNA().RecordCount() == 3; }));
    EXPECT_EQ(frame.SelectedId, 0);
}

TEST_F(FramePacientesTest, MainWindowListLoadsThePatientOnEnter)
{
    AddMany(3);
    PatientListFrame* list = context->moduleHooks().patientListFrame;
    ASSERT_NE(list, nullptr);
    QWidget bar;
    QString loaded;
    PatientListEvents events;
    events.keyDown = [&](int& key, Qt::KeyboardModifiers m) {
        list->filterKeyDown(key, m);
        if (key == Qt::Key_Return)
            loaded = list->patientIdAt(list->selectedRecNo());
    };
    QWidget* w = list->embed(&bar, events);
    ASSERT_NE(w, nullptr);
    w->resize(260, 300);
    bar.show();
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(context->moduleHooks().patientList->isDatasetOpen());
    auto* frame = static_cast<TFramePacientes*>(w);
    Key(frame->TxtFiltro, Qt::Key_Down);
    Key(frame->TxtFiltro, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(loaded, QString::number(frame->IdAt(2)));
}

TEST_F(FramePacientesTest, PickerReturnsTheChosenOrNewPatient)
{
    AddMany(5);
    TDlgPacientesSelect dlg(*context);
    dlg.show();
    QApplication::processEvents();
    TFramePacientes* frame = dlg.FramePacientes1;
    ASSERT_TRUE(frame->AbsPacNA().IsOpen());
    EXPECT_NE(dlg.BtnOK->BtnState, BtnTag::Disabled);
    SaveScreenshot(&dlg, QStringLiteral("DlgPacientesSelect"));

    // Enter with nothing selected leaves the dialog open.
    Key(frame->TxtFiltro, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(dlg.isVisible());
    // A filter that finds nothing disables OK.
    frame->TxtFiltro->setText(QStringLiteral("nadie"));
    EXPECT_EQ(dlg.BtnOK->BtnState, BtnTag::Disabled);
    frame->TxtFiltro->clear();
    EXPECT_NE(dlg.BtnOK->BtnState, BtnTag::Disabled);
    // Down then Enter returns that patient.
    Key(frame->TxtFiltro, Qt::Key_Down);
    Key(frame->TxtFiltro, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedId(), frame->IdAt(2));

    // Cancelling the editor keeps the picker open with its selection.
    dlg.setResult(0);
    dlg.show();
    QApplication::processEvents();
    Key(frame->TxtFiltro, Qt::Key_Down);
    const qint64 before = frame->SelectedId;
    dlg.CreatePatient = [] { return qint64(0); };
    dlg.BtnVrNuevoPacienteClick();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(frame->SelectedId, before);
    // A created patient closes the picker as OK with its id.
    dlg.CreatePatient = [] { return qint64(12000077); };
    dlg.BtnVrNuevoPacienteClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedId(), 12000077);
}

TEST_F(FramePacientesTest, PickerCreatesThePatientInTheRunsOneEditor)
{
    AddMany(3);
    // The start-up's step creates the one editor of the run.
    StartupModuleHook* step = context->moduleHooks().recordEditor;
    ASSERT_NE(step, nullptr);
    EXPECT_FALSE(step->exists());
    step->create();
    ASSERT_TRUE(step->exists());
    TDlgEditComun* editor = DlgEditComun(*context);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(DlgEditComun(*context), editor);

    TDlgPacientesSelect dlg(*context);
    dlg.show();
    QApplication::processEvents();
    QTimer::singleShot(0, editor, [editor] {
        auto* pnl = static_cast<TPnlDatosPersonales*>(editor->Section(QStringLiteral("PnlDatosPersonales")));
        pnl->TxtNombre->setText(QStringLiteral("Zoe"));
        pnl->TxtFechaNacimiento->setText(QStringLiteral("02/02/1992"));
        pnl->TxtAltura->setText(QStringLiteral("160"));
        editor->BtnOKClick();
    });
    dlg.BtnVrNuevoPacienteClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    const qint64 id = dlg.SelectedId();
    ASSERT_GT(id, 0);
    EXPECT_EQ(QString::number(id), editor->sID);
    // The new patient is listed at once.
    dlg.FramePacientes1->TxtFiltro->setText(QStringLiteral("zoe"));
    ASSERT_EQ(dlg.FramePacientes1->AbsPacNA().RecordCount(), 1);
    EXPECT_EQ(dlg.FramePacientes1->IdAt(1), id);

    // The Add menu opens records in the same editor.
    NewRecordRequest request;
    request.kind = QStringLiteral("Pliegues");
    EXPECT_EQ(context->moduleHooks().recordEditorWindow->newRecord(request), 0);
    EXPECT_EQ(editor->Kind, QStringLiteral("Pliegues"));
}

} // namespace

#include "shell/ui/UnitFrmMDI.h"

namespace {

TEST_F(FramePacientesTest, MainWindowPatientBarHoldsTheListAndLoadsAClickedPatient)
{
    AddMany(4);
    TFrmMDI window(*context);
    auto* frame = window.BarraPacientes->findChild<TFramePacientes*>(QStringLiteral("FramePacientes2"));
    ASSERT_NE(frame, nullptr);
    window.show();
    window.BarraPacientes->setGeometry(0, 60, 280, 400);
    window.BarraPacientes->show();
    window.BarraPacientes->raise();
    QApplication::processEvents();
    ASSERT_TRUE(frame->AbsPacNA().IsOpen());
    SaveScreenshot(&window, QStringLiteral("FrmMDI-patient-bar-four-patients"));

    // A click on the second row loads that patient and hides the bar.
    const int h = frame->PixelsYLinea;
    const QPoint at(30, int(1.5 * h));
    QMouseEvent press(QEvent::MouseButtonPress, at, frame->FptLista->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame->FptLista, &press);
    QApplication::processEvents();
    EXPECT_EQ(context->facade().IdPacienteActual(), frame->IdAt(2));
    EXPECT_FALSE(window.BarraPacientes->isVisible());
}

} // namespace
