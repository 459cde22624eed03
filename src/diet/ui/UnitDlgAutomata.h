#pragma once
// TDlgAutomata: the small borderless status window of the automatic
// generator: the totals (score and energy) on the left, the map of the grid
// on the right and "Detener Autómata". Its OK button, Escape and losing
// activation all stop the generator.

#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QLabel;
class TVM_Q11;

class TDlgAutomata : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgAutomata(QWidget* parent = nullptr);

    // The module whose diet and results it shows.
    TVM_Q11* vm = nullptr;
    bool ModoVertical = false;
    // The score to show (the window's: of the diet, or of its day in Día mode).
    std::function<double()> acierto;
    // PararAutomata of the diet window.
    std::function<void()> parar;
    // A recipe's display colour in the grid (`BuscaColorReceta`); the map's
    // cells take its hue.
    std::function<QColor(int idReceta)> colorReceta;

    QWidget* ImaTotal = nullptr;
    QWidget* ImaMapa = nullptr;
    QLabel* LblAviso = nullptr;

    void Repintar();
    // A text under the images (the end of a run that found no further
    // improvement); empty hides it.
    void MostrarAviso(const QString& texto);
    QString Aviso() const;

public slots:
    void BtnOKClick() override;

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    void paintTotal(QWidget* w);
    void paintMap(QWidget* w);
    void stop();
};
