#include "shell/PatientBarHost.h"

#include "shell/RedrawLock.h"

void PatientBarHost::OcultaBarraPacientes()
{
    if (m_a.hideBar)
        m_a.hideBar();
}

void PatientBarHost::FptListaImaMouseDown(const QPoint& point)
{
    if (!m_a.frame || !m_a.barVisible || !m_a.barVisible())
        return;
    ClientRedrawLocker locked(*m_a.redrawLock);
    m_a.frame->listMouseDown(point);
    const int zone = m_a.frame->zoneAt(point);
    if (zone < 0)
        return;
    if (zone >= FirstListControlZone && zone <= LastListControlZone)
        return;
    const QString id = m_a.frame->patientIdAt(m_a.frame->selectedRecNo());
    if (m_a.loadPatient)
        m_a.loadPatient(id);
    m_a.frame->focusFilter();
    m_a.frame->clearHover();
    OcultaBarraPacientes();
}

void PatientBarHost::FramePacientes2TxtFiltroKeyDown(int& key, Qt::KeyboardModifiers modifiers)
{
    if (!m_a.frame)
        return;
    m_a.frame->filterKeyDown(key, modifiers);
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    const int recNo = m_a.frame->selectedRecNo();
    if (recNo > 0) {
        const QString id = m_a.frame->patientIdAt(recNo);
        const QString onScreen = m_a.patientOnScreen ? m_a.patientOnScreen() : QString();
        if (id != onScreen && m_a.loadPatient)
            m_a.loadPatient(id);
    }
    if (m_a.pressPatientsButton)
        m_a.pressPatientsButton();
    key = 0;
}

void PatientBarHost::FramePacientes2TxtFiltroKeyPress(QChar& key)
{
    if (key == QChar(u'\r'))
        key = QChar();
    if (m_a.frame)
        m_a.frame->filterKeyPress(key);
}
