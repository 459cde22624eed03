/*
 * Connects the shell to the patient list frames. One class keeps a register of the frames, closes
 * the datasets of the hidden ones and reloads the visible ones a little later through a timer. The
 * other builds the main list on first use, registers it as the main frame and forwards the shell's
 * mouse, keyboard and selection requests to it.
 */
#include "patients/ui/PatientListHooks.h"

#include "patients/ui/UnitFramePacientes.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QLineEdit>
#include <QTimer>

PatientListFrames::PatientListFrames() : m_reload(std::make_unique<QTimer>())
{
    // Starting a running timer restarts it, so several closes within ReloadDelayMs end in one
    // reload after the last. The timer is a member, so its connection cannot outlive the captured
    // object.
    m_reload->setSingleShot(true);
    m_reload->setInterval(ReloadDelayMs);
    QObject::connect(m_reload.get(), &QTimer::timeout, [this] { reloadVisible(); });
}

PatientListFrames::~PatientListFrames() = default;

void PatientListFrames::Add(TFramePacientes* frame)
{
    // Frames destroyed since the last call have become null pointers and are dropped here; the
    // loops still test for null because a frame can go at any time.
    m_frames.removeAll(nullptr);
    m_frames << frame;
}

bool PatientListFrames::isDatasetOpen() const
{
    return m_main && m_main->AbsPacNA().IsOpen();
}

void PatientListFrames::closeDataset()
{
    bool onScreen = false;
    for (const QPointer<TFramePacientes>& frame : m_frames) {
        if (!frame)
            continue;
        if (frame->isVisible())
            onScreen = true; // keeps showing its rows until it reads again
        else
            frame->AbsPacNA().Close();
    }
    if (onScreen)
        m_reload->start();
}

void PatientListFrames::reloadVisible()
{
    for (const QPointer<TFramePacientes>& frame : m_frames)
        if (frame && frame->isVisible())
            frame->ResetFiltros();
}

MainPatientListFrame::MainPatientListFrame(ShellContext& context, PatientListFrames& frames)
    : m_context(context), m_frames(frames)
{
}

MainPatientListFrame::~MainPatientListFrame()
{
    // A frame that no window took over is ours to free.
    if (m_frame && !m_frame->parent())
        delete m_frame.data();
}

TFramePacientes& MainPatientListFrame::Frame()
{
    if (!m_frame) {
        m_frame = new TFramePacientes(m_context);
        m_frame->setObjectName(QStringLiteral("FramePacientes2"));
        m_frames.SetMain(m_frame);
    }
    return *m_frame;
}

QWidget* MainPatientListFrame::embed(QWidget* parent, PatientListEvents events)
{
    TFramePacientes& frame = Frame();
    frame.setParent(parent);
    // The check keeps an empty function from being wrapped: the wrapper would look set and throw
    // when called.
    if (events.mouseDown)
        frame.OnListMouseDown = [down = events.mouseDown](const QPoint& p, bool) { down(p); };
    frame.OnFilterKeyDown = std::move(events.keyDown);
    frame.OnFilterKeyPress = std::move(events.keyPress);
    return &frame;
}

void MainPatientListFrame::listMouseDown(const QPoint& point) { Frame().FptListaImaMouseDown(point); }

int MainPatientListFrame::zoneAt(const QPoint& point)
{
    TFramePaint32& list = *Frame().FptLista;
    // Buscar's result is kept as an index into Zonas, while the caller gets that zone's Id, or -1
    // when the index is negative.
    list.ZonaBajoElRaton = list.Focos.Buscar(point.x(), point.y());
    return list.ZonaBajoElRaton < 0 ? -1 : list.Focos.Zonas[list.ZonaBajoElRaton].Id;
}

// Reads the pointer instead of calling Frame(), so that asking for the selection does not build
// the list; 0 until it exists.
int MainPatientListFrame::selectedRecNo() const { return m_frame ? m_frame->SelectedRecNo : 0; }

QString MainPatientListFrame::patientIdAt(int recNo)
{
    const qint64 id = Frame().IdAt(recNo);
    return id > 0 ? QString::number(id) : QString();
}

void MainPatientListFrame::focusFilter()
{
    Frame().TxtFiltro->setFocus();
    Frame().TxtFiltro->selectAll();
}

void MainPatientListFrame::clearHover()
{
    Frame().FptLista->QuitaFoco();
    Frame().FptLista->ImaBitmapResize();
}

void MainPatientListFrame::filterKeyDown(int& key, Qt::KeyboardModifiers modifiers)
{
    Frame().TxtFiltroKeyDown(key, modifiers);
}

void MainPatientListFrame::filterKeyPress(QChar& key) { Frame().TxtFiltroKeyPress(key); }
