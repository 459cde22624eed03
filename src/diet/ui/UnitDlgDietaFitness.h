#pragma once
// TDlgDietaFitness: the editor of the two-week fitness plan. One painted
// grid of 14 days by the plan's rows (day header, meals, the three training
// slots, protein source, grams and kcal) and the catalogue of training
// kinds, dragged onto a day's training slots with a preview; menus on the
// cells, gram entry, training row names and the template commands.

#include "diet/FitnessPlan.h"

#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class FitnessGrid;
class ShellContext;

class TDlgDietaFitness : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgDietaFitness(ShellContext* context, QWidget* parent = nullptr);

    Fitness::Plan plan;
    int vPeso = 0;
    int vPorFat = 0;

    // Rows of the grid, top to bottom (row 0 is the day header).
    enum Fila { Cabecera, Desayuno, EjercicioUno, MediaManana, EjercicioDos, Almuerzo, Merienda, EjercicioTre, Cena,
                Contenido, Protidos, Glucidos, Lipidos, Calorias, NumFilas };
    static constexpr int AnchoEtiqueta = 105, X0 = 114, AnchoDia = 56, Separacion = 5;
    static int AltoFila(int fila);
    static int TopFila(int fila);
    static QRect Celda(int fila, int dia); // dia -1: the row label
    // The training slot (0..2) of a row, -1 for the others.
    static int SlotDeFila(int fila);

    // Reads weight and body fat of the patient; raises when unknown.
    void FormShow();
    // The template commands: 0 empty, 1 read, 2 save, 3 delete.
    void Plantilla(int comando);
    QString NombrePlantillaActual() const { return plan.NombrePlantillaActual; }
    // The row names, the translation of "ENTRENAMIENTO" when not set.
    std::array<QString, 3> NombresFilas() const;

    // The shell's template menu (mode 0 open, 1 save, 2 delete): a full path or empty.
    std::function<QString(int modo)> menuPlantilla;
    // A choice among entries (text and icon); 0-based, -1 none.
    std::function<int(const QString& titulo, const QStringList& textos, const QStringList& iconos)> elegir;
    // Registers a written template for synchronisation.
    std::function<void(const QString& ruta)> registrarParaSincro;

    // Drag of kind k from the catalogue: its preview over a cell, then the drop.
    void ArrastraSobre(int kind, int dia, int slot);
    void Suelta(int kind);
    int diaPreview() const { return m_diaPreview; }
    const std::array<QString, 3>& preview() const { return m_preview; }

    // Clicks on the cells.
    void ClickCelda(int fila, int dia);

    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    friend class FitnessGrid;
    QString personalizada() const;
    int elige(const QString& titulo, const QStringList& textos, const QStringList& iconos);
    // True, after a beep and the warning, when some day of the plan is not complete.
    bool avisaDiasIncompletos();

    ShellContext* m_context = nullptr;
    FitnessGrid* m_grid = nullptr;
    int m_diaPreview = -1;
    int m_slotPreview = -1;
    std::array<QString, 3> m_preview;
    QList<PaintedImageButton*> m_botones;
};
