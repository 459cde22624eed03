#pragma once
// TDlgHorasYComidas: the meal editor. Two painted columns, "En Uso" and
// "Disponibles", hold the twelve meal slots; the user drags them between and
// within the columns and renames them with a double click. OK needs at least
// one slot in use. The rules live in diet/MealSlots.

#include "diet/MealSlots.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QCheckBox;
class QLabel;
class TFramePaint32;
class FramePaint32Page;

class TDlgHorasYComidas : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgHorasYComidas(QWidget* parent = nullptr);

    std::vector<MealSlots::tElemento> Elemento;
    int ElementoSeleccionado = -1;
    QPoint CursorPos;
    QPoint DesPos;

    TFramePaint32* Fpt = nullptr;
    TFramePaint32* FptTop = nullptr;
    QLabel* Label1 = nullptr;
    QCheckBox* CbxIncluirHora = nullptr;

    // Asks for an entry's new name (the text dialog by default); false on cancel.
    std::function<bool(QString& nombre)> PideNombre;
    // Told before a rename is stored (the window's undo step).
    std::function<void()> AntesDeRenombrar;

    // Fills the entries from the slots in use and the diet's names.
    void Llenar(const std::array<bool, MealSlotCount>& enUso, const QString& ComidasTextos);
    void Recolocar();

    void FptImaMouseDown(const QPoint& pos, bool doble);
    void FptImaMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    void FptImaMouseUp();

public slots:
    void BtnOKClick() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    void FptImaEndDrag(FramePaint32Page& page);
    void FptTopImaEndDrag(FramePaint32Page& page);
    void repaintFrame();
};

TDlgHorasYComidas* DlgHorasYComidas();

// The diet window's "Editor de Horas y Comidas...": shows the editor on the
// diet and, on OK, rebuilds its columns and premise rows. `antes` runs just
// before the change (the window's undo step). True when the diet changed.
bool EditorDeHorasYComidas(TDieta_Q11& dieta, tArrayCCa& cca, bool modoDeportivo, const std::function<void()>& antes);
