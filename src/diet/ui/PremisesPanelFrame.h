#pragma once
// The premises panel (`FptPremisas`) of the diet window: paints the premise
// rows from the last evaluation and turns presses, drags and the two menus
// into edits of the diet's premises. Every edit follows the window's order:
// the read-only guard, one undo step, the change, the recalculation.

#include "diet/DietModel.h"

#include "uikit/ui/UnitFramePaint32.h"

#include <QStringList>

#include <functional>

class TFrmMainABS;
class TDlgCondicion4ABS;
class QTimer;
class DataFolderFilesHook;

class PremisesPanelFrame : public TFramePaint32
{
    Q_OBJECT
public:
    PremisesPanelFrame(TFrmMainABS& window, QWidget* parent = nullptr);

    // The premise editor on a row: QDialog::Accepted, TDlgCondicion4ABS::ModalQuitar
    // or anything else for no change. The dialog by default.
    std::function<int(tCcaRegQ11& row)> editar;
    // The number entry: true when accepted with v set.
    std::function<bool(double vMin, double vMax, double& v, const QString& caption)> ajustaValor;

    // A left press on a zone (what the mouse does after the guard).
    void LeftPress(int zone);
    // The title menu (`PumNutriente`) and the target menu (`PumReparto`).
    void MenuNutriente(int q);
    void MenuReparto(int q, int slot);
    // One drag step from the zone where the drag started, with the pointer's
    // travel since the last step.
    void DragStep(int zone, int slot, const QPoint& delta);
    // `Ni2Resize`: the zone under the pointer while no button is held.
    int Ni2Resize = -1;
    int Ni2ResizeNcom = -1;
    bool EstaMoviendoElRango = false;
    // The page is scrolling: pointer moves are ignored.
    bool PnlAutoRight_EnScroll = false;
    // The tool-tip of a target drag ("" when none is shown).
    QString DragHint;
    // A right press on a zone: the target's menu, or the title's menu after
    // the double-click time; a right double click on a title edits it.
    void RightPress(int zone, bool doubleClick);
    // A single right press on a title waits for the double-click time.
    bool TitleMenuPending() const;

    TDlgCondicion4ABS* editor();

    // `CargarRepartosFijos`: merges the fixed premises of every patient, of
    // the open patient and of the diet's situations into the premises. No
    // undo step and no repaint: callers recalculate.
    void CargarRepartosFijos();

    // The conditions menu of `BtnVRPlantillasPremisas`: load, save and
    // delete condition sets, "Vaciar" and "Condiciones Base".
    void MenuCondiciones();
    // The folder of the sets ("Recursos" of the data folder).
    QString CarpetaCondiciones() const;
    // The sets' names (non-empty "Recursos\*.VM8C" files) in name order.
    // Sets are listed, read, written and deleted through the data-folder
    // file operations and registered for synchronisation.
    QStringList NombresCondiciones() const;
    void GuardarFicheroCondiciones(const QString& name);
    // Reads a set into the diet after an undo step; a missing or emptied set
    // is refused with a message and changes nothing. True when loaded.
    bool CargarFicheroCondiciones(const QString& name);
    // Empties the set's file (a deleted set) and registers it.
    void BorrarFicheroCondiciones(const QString& name);

protected:
    DataFolderFilesHook* ficherosDeDatos() const;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paintPanel(FramePaint32Page& page);
    int abrirEditor(tCcaRegQ11& row);
    void fijar(qint64 record, const QString& key, const QString& token);
    void guarded(const std::function<void()>& edit);

    TFrmMainABS& m_window;
    TDlgCondicion4ABS* m_editor = nullptr;
    QPoint m_ini;
    QTimer* m_menuTimer = nullptr;
    int m_menuRow = -1;
};
