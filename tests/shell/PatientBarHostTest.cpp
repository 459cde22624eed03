// The main window's side of the patient bar, with a recording list frame.
#include "shell/PatientBarHost.h"
#include "shell/RedrawLock.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct RecordingFrame : PatientListFrame
{
    QStringList calls;
    int zone = -1;
    int recNo = 0;
    void listMouseDown(const QPoint&) override { calls << "down"; }
    int zoneAt(const QPoint&) override { return zone; }
    int selectedRecNo() const override { return recNo; }
    QString patientIdAt(int n) override { return QStringLiteral("1200000%1").arg(n); }
    void focusFilter() override { calls << "focus"; }
    void clearHover() override { calls << "clear"; }
    void filterKeyDown(int& key, Qt::KeyboardModifiers) override
    {
        calls << "key";
        if (key == Qt::Key_Down) {
            ++recNo;
            key = 0;
        }
    }
    void filterKeyPress(QChar& key) override { calls << QStringLiteral("press %1").arg(key.isNull() ? 0 : key.unicode()); }
};

class PatientBar : public ::testing::Test
{
protected:
    PatientBar()
    {
        PatientBarActions a;
        a.frame = &frame;
        a.redrawLock = &lock;
        a.barVisible = [this] { return visible; };
        a.hideBar = [this] {
            visible = false;
            events << "hide";
        };
        a.loadPatient = [this](const QString& id) { events << QStringLiteral("load %1 lock %2").arg(id).arg(lock.Count()); };
        a.patientOnScreen = [this] { return onScreen; };
        a.pressPatientsButton = [this] { events << "pacientes"; };
        host = std::make_unique<PatientBarHost>(a);
    }

    RecordingFrame frame;
    ClientRedrawLock lock{[](bool) {}};
    bool visible = true;
    QString onScreen;
    QStringList events;
    std::unique_ptr<PatientBarHost> host;
};

TEST_F(PatientBar, ClickOnAPatientRowLoadsItAndHidesTheBar)
{
    frame.zone = 5;
    frame.recNo = 3;
    host->FptListaImaMouseDown({10, 40});
    EXPECT_EQ(events, (QStringList{"load 12000003 lock 1", "hide"}));
    EXPECT_EQ(frame.calls, (QStringList{"down", "focus", "clear"}));
    EXPECT_EQ(lock.Count(), 0);
}

TEST_F(PatientBar, ClickOnTheListsOwnControlsOrNowhereDoesNothingMore)
{
    for (int zone : {999000, 999500, 999999, -1}) {
        frame.calls.clear();
        frame.zone = zone;
        host->FptListaImaMouseDown({10, 40});
        EXPECT_TRUE(events.isEmpty()) << zone;
        EXPECT_EQ(frame.calls, QStringList{"down"}) << zone;
        EXPECT_TRUE(visible);
    }
    // A hidden bar ignores clicks.
    visible = false;
    frame.calls.clear();
    frame.zone = 5;
    host->FptListaImaMouseDown({10, 40});
    EXPECT_TRUE(frame.calls.isEmpty());
    EXPECT_EQ(lock.Count(), 0);
}

TEST_F(PatientBar, EnterLoadsTheSelectedPatientOnceAndShowsTheFilePage)
{
    int key = Qt::Key_Down;
    host->FramePacientes2TxtFiltroKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(events.isEmpty());

    key = Qt::Key_Return;
    host->FramePacientes2TxtFiltroKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(events, (QStringList{"load 12000001 lock 0", "pacientes"}));

    // The patient on screen already selected: no reload, still the file page.
    events.clear();
    onScreen = "12000001";
    key = Qt::Key_Enter;
    host->FramePacientes2TxtFiltroKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(events, QStringList{"pacientes"});

    QChar enter(u'\r');
    host->FramePacientes2TxtFiltroKeyPress(enter);
    EXPECT_TRUE(enter.isNull());
    QChar letter(u'a');
    host->FramePacientes2TxtFiltroKeyPress(letter);
    EXPECT_EQ(frame.calls.last(), "press 97");
}

} // namespace
