#pragma once
// The USDA SR 2016 values beside the bank editor: one row per food and
// nutrient, with the bank nutrient of that USDA number and its value in the
// editor's current ingredient, a filter by USDA food number and the change
// search ([F3]) that walks on, in timer steps, to the next row whose value
// differs from the bank's. The bank editor also uses its table as the look-up
// of USDA values by food and nutrient. Nothing here writes to the bank.

#include "foodbank/UsdaConverters.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class ShellContext;

namespace BankEditor {
class Motor;
}

class TDlgDbUsa2016 : public QWidget
{
    Q_OBJECT
public:
    TDlgDbUsa2016(ShellContext& context, BankEditor::Motor& motor, QWidget* parent = nullptr);
    ~TDlgDbUsa2016() override;

    // The folder of NUT_DATA.txt and its cache: the setting `Carpeta` of the
    // tool's section of the application INI file (default: "USDA/SR2016" in
    // the data root).
    static QString Carpeta(ShellContext& context);
    // Loads the values (the cache, or the text file once); false with a
    // message when the file is missing or the import was stopped.
    bool Abrir();
    bool abierto() const { return m_sr.abierto(); }
    Usda::ValoresSR2016& valores() { return m_sr; }

    // The bank editor's current ingredient (0 when none).
    std::function<int()> ingredienteActual;
    // Reads the bank's nutrients and the current ingredient again.
    void Refresca();
    // The filter box: a USDA food number limits the rows to that food; blank
    // shows every row; other text shows none.
    void AplicaFiltro();
    // [F3]: starts the change search from the current row.
    void BuscaCambios();
    bool buscando() const;

    int filas() const;
    int filaActual() const;
    void irAFila(int fila);
    // The row as compared with the bank.
    Usda::FilaComparada fila(int i) const;

    QLineEdit* TxtFiltro = nullptr;
    QLabel* LbIngrediente = nullptr;
    QLabel* LbFinal = nullptr;
    QLabel* LbCuenta = nullptr;
    QPushButton* BtnBuscaCambios = nullptr;
    QTableView* Grid = nullptr;
    // The search has looked at the current row already.
    bool YaHeBuscadoEnEnPrimero = false;

signals:
    // The change search stopped at a row, or reached the end (-1, "Final").
    void busquedaTerminada(int fila);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Modelo;
    void pasoDeBusqueda();
    void actualizaCuenta();

    ShellContext& m_context;
    BankEditor::Motor& m_motor;
    Usda::ValoresSR2016 m_sr;
    Modelo* m_modelo = nullptr;
    QTimer* m_busqueda = nullptr;
    int m_filaBusqueda = -1;
};
