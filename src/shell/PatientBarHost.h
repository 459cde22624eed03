#pragma once
// The main window's side of the patient bar (`BarraPacientes`): a click on
// the patient list or Enter in its filter box loads that patient, and the
// bar hides (`OcultaBarraPacientes`). The list itself is the patient-records
// module's frame (`TFramePacientes`), reached through PatientListFrame.

#include <QPoint>
#include <QString>

#include <functional>

class ClientRedrawLock;
class QWidget;

// Where an embedded list sends the events of its list and filter box.
struct PatientListEvents
{
    std::function<void(const QPoint& point)> mouseDown;
    std::function<void(int& key, Qt::KeyboardModifiers modifiers)> keyDown;
    std::function<void(QChar& key)> keyPress;
};

// What the host uses of the patient list frame.
class PatientListFrame
{
public:
    virtual ~PatientListFrame() = default;
    // The frame's own handling of a press on its list.
    virtual void listMouseDown(const QPoint& point) = 0;
    // The click zone under the point (`tFocos.Buscar`), kept as the zone
    // under the mouse; -1 when there is none.
    virtual int zoneAt(const QPoint& point) = 0;
    // The row selected by the keyboard, 1-based (`SelectedRecNo`).
    virtual int selectedRecNo() const = 0;
    // The patient id of that row of the search table (`AbsPacNAId`).
    virtual QString patientIdAt(int recNo) = 0;
    virtual void focusFilter() = 0;
    // Removes the list's hover highlight and repaints it (`QuitaFoco`).
    virtual void clearHover() = 0;
    // The frame's own handling of a key of the filter box: arrows, page
    // keys, Home and End move the selection and clear the key.
    virtual void filterKeyDown(int& key, Qt::KeyboardModifiers modifiers) = 0;
    virtual void filterKeyPress(QChar& key) = 0;
    // Puts the list's widget into the window's patient bar and sends its
    // events to the window's handlers; null when there is no widget.
    virtual QWidget* embed(QWidget* parent, PatientListEvents events)
    {
        (void)parent;
        (void)events;
        return nullptr;
    }
};

struct PatientBarActions
{
    PatientListFrame* frame = nullptr;
    ClientRedrawLock* redrawLock = nullptr;
    std::function<bool()> barVisible;
    // Hides the bar and moves it left by its own width; a patients button
    // showing pressed goes to 99 and fades.
    std::function<void()> hideBar;
    // Loads a patient with showing (`CargarPacienteID` with `AndShow`).
    std::function<void(const QString& id)> loadPatient;
    // The patient on screen (`Registros.Tag`).
    std::function<QString()> patientOnScreen;
    // Presses the patients button (closes the bar, shows the file page).
    std::function<void()> pressPatientsButton;
};

// Click zones of the list's own controls.
constexpr int FirstListControlZone = 999000;
constexpr int LastListControlZone = 999999;

class PatientBarHost
{
public:
    explicit PatientBarHost(PatientBarActions actions) : m_a(std::move(actions)) {}

    void OcultaBarraPacientes();
    void FptListaImaMouseDown(const QPoint& point);
    void FramePacientes2TxtFiltroKeyDown(int& key, Qt::KeyboardModifiers modifiers);
    void FramePacientes2TxtFiltroKeyPress(QChar& key);

private:
    PatientBarActions m_a;
};
