#pragma once
// An explorer of the USDA FoodData Central files of October 2021 beside the
// bank editor: foods with their Spanish names from the translation lists,
// nutrients matched to the bank's nutrients, values, foundation and SR
// legacy foods, and the bank's own nutrients and ingredients. Every table
// has its filter, its position ("n de m") and its ordering by a click on a
// column title. Opening reads the bank only; the bank's nutrient 997 whose
// USDA number is not the FoodData Central one (314) is shown, and changed
// only by its own command.

#include "foodbank/UsdaConverters.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class ShellContext;

namespace BankEditor {
class Motor;
}

class TDlgDbUsa2021 : public QWidget
{
    Q_OBJECT
public:
    TDlgDbUsa2021(ShellContext& context, BankEditor::Motor& motor, QWidget* parent = nullptr);
    ~TDlgDbUsa2021() override;

    // The folder of the CSV files, the translation lists and the cache: the
    // setting `Carpeta` of the tool's section of the application INI file
    // (default: "USDA/FDC2021" in the data root).
    static QString Carpeta(ShellContext& context);
    // Opens the cache, or imports the files once; false with a message when
    // a file is missing, the lists differ in length, or Escape stopped it.
    bool Abrir();
    Usda::FoodDataCentral2021& fdc() { return m_fdc; }

    // Told when the bank ingredients' grid is reordered (the editor shows
    // its Ingredientes tab) and when a command changed the bank.
    std::function<void()> alMostrarIngredientesDelBanco;
    std::function<void()> alCambiarBanco;

    // The filters (texts as typed).
    void FiltraIngredientes(const QString& texto);
    void FiltraNutrientes(const QString& texto);
    void FiltraValores(const QString& texto);
    // A click on a column title: orders that grid's table by the column;
    // calculated columns are not ordered.
    void OrdenaPor(QTableView* grid, int columna);
    // A double click on the values count of a nutrient: its values.
    void MuestraValoresDeNutriente(int fila);
    // "Corregir": nutrient 997 takes the USDA number 314.
    void Corrige997();
    // The memo of the current food's values.
    void MuestraValoresDelIngrediente();
    // "Importar..." of the SR legacy foods.
    void ImportaLeg();
    // "n de m" under a grid.
    QString cuenta(QTableView* grid) const;

    QTabWidget* Paginas = nullptr;
    QTableView* GridNut = nullptr;
    QTableView* GridNutBDA = nullptr;
    QTableView* GridIng = nullptr;
    QTableView* GridIngBDA = nullptr;
    QTableView* GridVal = nullptr;
    QTableView* GridRel = nullptr;
    QTableView* GridLeg = nullptr;
    QLineEdit* TxtFiltroIng = nullptr;
    QLineEdit* TxtFiltroNut = nullptr;
    QLineEdit* TxtFiltroVal = nullptr;
    QLabel* LbAvisoVal = nullptr;
    QPlainTextEdit* MemoValores = nullptr;
    QPlainTextEdit* MemoBDA = nullptr;
    QLabel* Lb997 = nullptr;
    QPushButton* Btn997 = nullptr;
    QPushButton* BtnImportarLeg = nullptr;
    bool Importando = false;

private:
    class Tabla;
    Tabla* tabla(QTableView* grid) const;
    QTableView* grid(QWidget* parent, Tabla* t);
    QWidget* conTitulo(const QString& titulo, QWidget* w, QLabel** cuenta = nullptr);
    void actualizaCuentas();
    void muestra997();
    void muestraValoresBDA();

    ShellContext& m_context;
    BankEditor::Motor& m_motor;
    Usda::FoodDataCentral2021 m_fdc;
    QHash<QTableView*, QLabel*> m_cuentas;
};
