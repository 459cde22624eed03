#pragma once
// The painted list of the family diet tab (`FpFam`): one line per person
// (name, sex, weight, age, height, activity and daily need), each value a
// click zone that edits it, a "-" that removes a person other than the
// patient and a "+" that adds one.

#include "reports/FamilyDiet.h"

#include <QWidget>

#include <functional>
#include <map>

class TFamilyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TFamilyPanel(QWidget* parent = nullptr);

    std::vector<dietreport::PersonaFamilia> Fam;
    // Computes the need of a person (row 0 is the patient) and the family factor after every change.
    std::function<void()> alCambiar;
    // Translations of the interface and of the bank.
    std::function<QString(const QString&)> tra = [](const QString& s) { return s; };

    // The editors, replaceable by tests: a name (false cancels), a menu's
    // 1-based item (0: none), a whole number within a range, a yes/no question.
    std::function<bool(const QString& title, const QString& question, QString& text)> pedirTexto;
    std::function<int(const QString& items)> elegirMenu;
    std::function<bool(int vMin, int vMax, int& v, const QString& caption, const QString& format)> pedirValor;
    std::function<bool(const QString& title, const QString& text)> confirmar;
    std::function<void(const QString& text)> error;
    // The command-line option "Debug": a new person's name gets five random capitals.
    bool depuracion = false;

    // The zone at a point of the list, 0 for none.
    int ZonaEn(const QPoint& p) const;
    // The rectangle of a zone (empty when the list has none).
    QRect RectDeZona(int zona) const;
    // What a click on a zone does (`FpFamImaMouseDown`).
    void ClickZona(int zona);
    void Repintar();

    static QString TextoActividad(int nivel, const std::function<QString(const QString&)>& tra);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void layoutZones();
    void cambio();
    std::map<int, QRect> m_zonas;
    int m_hover = 0;
};
