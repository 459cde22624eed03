#pragma once
// What the patient module gives the shell of its patient list: every list
// frame of the run, whose searches the record store closes after a patient
// is written (so each reads its table again when next shown), and the main
// window's own list of its patient bar.

#include "shell/ModuleHooks.h"
#include "shell/PatientBarHost.h"

#include <QList>
#include <QPointer>

#include <memory>

class QTimer;

class ShellContext;
class TFramePacientes;

class PatientListFrames : public PatientListHook
{
public:
    PatientListFrames();
    ~PatientListFrames() override;

    void Add(TFramePacientes* frame);
    // Whether the main window's list has its search open.
    bool isDatasetOpen() const override;
    // After a patient was written: every hidden list closes its search
    // (read again when it shows); the lists on screen read their table again
    // shortly, once for a burst of writes (a synchronisation writes many).
    void closeDataset() override;
    // How long the lists on screen wait for further writes.
    static constexpr int ReloadDelayMs = 150;
    // The main window's list, made on first use.
    void SetMain(TFramePacientes* frame) { m_main = frame; }

private:
    void reloadVisible();

    QList<QPointer<TFramePacientes>> m_frames;
    std::unique_ptr<QTimer> m_reload;
    QPointer<TFramePacientes> m_main;
};

// The main window's patient list, reached by the shell's patient bar.
class MainPatientListFrame : public PatientListFrame
{
public:
    MainPatientListFrame(ShellContext& context, PatientListFrames& frames);
    ~MainPatientListFrame() override;

    TFramePacientes& Frame();
    QWidget* embed(QWidget* parent, PatientListEvents events) override;
    void listMouseDown(const QPoint& point) override;
    int zoneAt(const QPoint& point) override;
    int selectedRecNo() const override;
    QString patientIdAt(int recNo) override;
    void focusFilter() override;
    void clearHover() override;
    void filterKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;
    void filterKeyPress(QChar& key) override;

private:
    ShellContext& m_context;
    PatientListFrames& m_frames;
    QPointer<TFramePacientes> m_frame;
};
