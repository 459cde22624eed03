#pragma once
// TDlgDieta3ABS: the new-diet wizard. A painted form of collapsible sections
// (characteristics, daily energy, nutrient distribution, per-meal shares and
// the exclusions) with clickable zones and draggable handles; "Crear Dieta"
// builds the diet in the diet window, names and saves it, and closes.

#include "diet/NewDietCreation.h"

#include "uikit/ui/UnitPatronDlg2.h"

#include <QRect>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

class ShellContext;
class TDlgDietaFitness;
class TFrmMainABS;
class WizardCanvas;

class TDlgDieta3ABS : public TPatronDlg2
{
    Q_OBJECT
public:
    TDlgDieta3ABS(TFrmMainABS& window, ShellContext* context, QWidget* parent = nullptr);

    // Set by the opener: 0 no patient, -1 a new patient (asked first), else the patient id.
    int IdPaciente = 0;
    QString StrFilename;
    int NewNumDias = 7;
    QString Formato = QStringLiteral("Normal");
    TDateTime Fecha = 0;
    NewDietForm::Valores valores;
    std::array<std::array<double, MealSlotCount>, 4> Repartos{};
    int IdBebidaDesayuno = 0;
    int IdPlatoDesayuno = 0;
    QString Condiciones = QStringLiteral(".");
    QString CondicionesHeredadadas;
    bool EsDietaFitness = false;

    // The file name of a diet without patient; nullopt when cancelled.
    // By default the one-line text dialog.
    std::function<std::optional<QString>(const QString& propuesto)> pedirNombreFichero;
    // The new patient's personal data (record editor): true when a patient was created.
    std::function<bool()> pedirPacienteNuevo;
    // After a patient's diet was saved: the shell marks it as the current diet.
    std::function<void()> marcarDietaActual;
    // Gives the fitness plan its template menu and synchronisation when created.
    std::function<void(TDlgDietaFitness&)> prepararPlan;
    // The patient of the file page is a man (the fitness diet's fixed minimums).
    std::function<bool()> esMasculino;

    // The fitness plan, created on first use.
    TDlgDietaFitness& PlanFitness();
    // Loads the bank of the kind chosen: fitness or normal (`CargaBancoDeDieta`).
    void CargaBancoDeDieta(bool fitness);

    // The showing's reset of the inputs (energy from the patient, exclusions).
    void Preparar();
    // Creates, names and saves the diet; true when done. Errors go to the caller.
    bool Crear();

    // The form's layout of the last paint, for tests and the pointer.
    struct Zona
    {
        int id = 0;
        QRect rect;
    };
    const QVector<Zona>& zonas() const { return m_zonas; }
    // The meal slots the template uses: (kind, name), each kind once.
    QList<QPair<int, QString>> ComidasDelFormato() const;
    bool ComidaActiva(const QString& nombre) const;
    void CambiaComida(const QString& nombre);
    // A press on a zone as the pointer gives it.
    void PulsaZona(int id, QPoint global);

    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    friend class WizardCanvas;
    void pintar(QPainter& p, int ancho);
    void arrastrar(int zona, QPoint delta);
    void soltar();
    QString nombreReceta(int id) const;
    void elegirDesayuno(bool bebida);
    void editarExclusiones(int zona);
    NewDietCreation::Inputs inputs() const;

    TFrmMainABS& m_window;
    ShellContext* m_context = nullptr;
    WizardCanvas* m_canvas = nullptr;
    QVector<Zona> m_zonas;
    std::array<bool, 8> m_plegada{};
    double m_kcalPorPixel = 1;
    double m_porcentajePorPixel = 1;
    double m_factorReparto = 1;
    TDlgDietaFitness* m_plan = nullptr;
};
