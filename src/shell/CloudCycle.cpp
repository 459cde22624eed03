#include "shell/CloudCycle.h"

#include "core/RecordText.h"
#include "core/TextChecksums.h"
#include "platform/db/Cursor.h"
#include "shell/CloudSyncService.h"
#include "shell/UnitData_Q11.h"

#include <algorithm>
#include <exception>

namespace {

constexpr qint64 kSincroRecord = 14000007;
constexpr qint64 kSincroRecord2 = 14000008;
constexpr double kEndOfTime = 2958465.99999;

} // namespace

QString HashPcAndPath(const QString& machineId, const QString& dataRoot)
{
    return QString::number(quint32(TextHash(machineId + u'_' + dataRoot)));
}

qint64 CountChangesSince(TData_Q11& data, TDateTime since)
{
    auto lock = data.LockStore();
    qint64 count = 0;
    for (const char* base : {"TbBorrados", "TbMain"}) {
        std::unique_ptr<db::Cursor> cursor = data.NewTbWithIndex(QStringLiteral("FechaRecUtc"), QLatin1String(base));
        cursor->setRange({since}, {kEndOfTime});
        count += cursor->recordCount();
    }
    return count;
}

TNubeRTCycle::TNubeRTCycle(CycleTimer& timer, CloudCycleWorld& world) : m_timer(timer), m_world(world) {}

int TNubeRTCycle::NextInterval(int current)
{
    const qint64 doubled = qint64(current) * 2;
    return int(std::clamp<qint64>(doubled, ShortestMs, LongestMs));
}

void TNubeRTCycle::ResetTimer()
{
    m_timer.stop();
    m_timer.start(ShortestMs);
}

void TNubeRTCycle::StartAtStartup(bool userSwitchedOff)
{
    if (!m_world.buttonVisible())
        return;
    if (userSwitchedOff) {
        Estado = eNubeRt::enInactivo;
        m_world.repaintButton();
        return;
    }
    m_world.repaintButton();
    m_timer.stop();
    m_timer.start(AtStartMs);
}

void TNubeRTCycle::rearmAfterWrite()
{
    if (!m_world.buttonVisible() || Estado == eNubeRt::enInactivo)
        return;
    m_timer.stop();
    m_timer.start(AfterWriteMs);
}

void TNubeRTCycle::SwitchLive(bool on)
{
    Estado = on ? eNubeRt::enActivo : eNubeRt::enInactivo;
    if (!on)
        UltimoFueOk = false;
    m_world.repaintButton();
    ResetTimer();
    m_timer.start(AfterWriteMs);
    // On, a pass runs at once; it asks for a background pass when one is
    // due. (A pause held by a manual pass or an import stays theirs.)
    if (on)
        Pass();
}

bool TNubeRTCycle::ButtonVisible() const { return m_world.buttonVisible(); }
bool TNubeRTCycle::TimerEnabled() const { return m_timer.isActive(); }
int TNubeRTCycle::TimerInterval() const { return m_timer.interval(); }

void TNubeRTCycle::armNext()
{
    m_timer.start(NextInterval(m_timer.interval()));
}

void TNubeRTCycle::Pass()
{
    try {
        pass();
    } catch (const std::exception& e) {
        // A failing pass must not end the cycle for the run: it is logged
        // and tried again after the next, longer interval.
        m_world.log(QStringLiteral("Cloud-status pass failed: ") + QString::fromUtf8(e.what()));
        armNext();
    }
}

void TNubeRTCycle::ProbeDone(const CloudProbeOutcome& outcome)
{
    UltimoFueOk = outcome.ultimoFueOk;
    switch (outcome.interval) {
    case CloudProbeOutcome::Interval::Keep:
        break;
    case CloudProbeOutcome::Interval::AddTenSeconds:
        // A failed connection: the next pass waits ten seconds longer.
        if (m_timer.isActive())
            m_timer.start(std::min(m_timer.interval() + ProbeFailureStepMs, LongestMs));
        break;
    case CloudProbeOutcome::Interval::OneSecond:
        if (m_timer.isActive() || Estado != eNubeRt::enInactivo)
            ResetTimer();
        break;
    }
    m_world.repaintButton();
}

void TNubeRTCycle::pass()
{
    m_timer.stop();
    if (!m_world.buttonVisible() || Estado == eNubeRt::enInactivo)
        return;
    CloudSyncService* workers = m_world.workers();
    if (workers && workers->manualRunning()) {
        // The synchronisation window does the work.
        ResetTimer();
        return;
    }
    const QPoint mouse = m_world.mousePosition();
    if (LastMousePost.isNull())
        LastMousePost = mouse;
    const int interval = m_timer.interval();
    if (interval != AfterWriteMs && interval != AtStartMs && mouse != LastMousePost) {
        LastMousePost = mouse;
        ResetTimer();
        return;
    }
    if (HashPcAndPath_EnMDI.isEmpty())
        HashPcAndPath_EnMDI = m_world.computeHashPcAndPath();

    TDateTime r = 0;
    const QString sincro = m_world.record(kSincroRecord);
    if (GetRegStr(sincro, QStringLiteral("PCID")) == HashPcAndPath_EnMDI)
        r = GetRegDate(sincro, QStringLiteral("LastSincro"));
    const int aBajar = workers ? workers->aBajar() : -1;
    if (aBajar != -1) {
        if (r == 0) {
            // Never synchronised from this computer and installation: a
            // manual synchronisation is required; the cycle waits for it.
            Estado = eNubeRt::enRequiereFull;
            m_world.repaintButton();
            return;
        }
        if (Estado == eNubeRt::enRequiereFull)
            Estado = eNubeRt::enDesconocido;
    }
    const QString sincro2 = m_world.record(kSincroRecord2);
    if (GetRegStr(sincro2, QStringLiteral("PCID")) == HashPcAndPath_EnMDI) {
        const TDateTime r2 = GetRegDate(sincro2, QStringLiteral("LastSincro"));
        if (r2 > r)
            r = r2;
    }
    LastSincro = r;
    aSubir = m_world.countChangesSince(r);

    if (!workers) {
        if (!m_loggedNoWorkers)
            m_world.log(QStringLiteral("Cloud-status cycle: no synchronisation workers registered; counting only."));
        m_loggedNoWorkers = true;
    } else {
        // A worker is started only when it is idle, never twice for one pass.
        if (!workers->probeRunning())
            workers->requestProbe(r);
        if (aBajar >= 0 && aBajar + aSubir > 0 && !workers->backgroundRunning())
            workers->requestBackgroundPass(m_world.patientOnScreen());
        const qint64 onScreen = m_world.patientOnScreen();
        if (onScreen > 0 && workers->takeIdRegistroConCambios(onScreen) == onScreen)
            m_world.showChangedElsewhere();
    }
    m_world.repaintButton();
    armNext();
}
