#pragma once
// TFrmFFRecetasABS_v2, the recipe finder ("Selector de Recetas"): the
// recipes of the diet window's bank for one cell, with their states, the
// proposed portion and its fit or the amount of a chosen nutrient, narrowed
// by "+"/"-" terms, with a details pane. The engine is RecipeFinder; this
// window drives its passes from a timer, a few rows per tick, so the window
// stays live and a newer pass, Cancel, Escape or hiding it stops the old one.
// One instance per diet window, kept for the run with its list and modes.

#include "diet/ui/UnitFrameGridDietaABS.h"
#include "foodbank/RecipeFinder.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QAbstractListModel>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QTableWidget;
class QTextEdit;
class QTimer;
class DietWindowView;
namespace ini {
class IniFile;
}

class FinderRowsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FinderRowsModel(RecipeFinder& finder, QObject* parent = nullptr) : QAbstractListModel(parent), m_f(finder) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    void refrescar();
    const FinderRow* fila(int row) const;
    int filaDeId(int id) const;

private:
    RecipeFinder& m_f;
    std::vector<int> m_rows;
};

class TFrmFFRecetasABS_v2 : public TPatronDlg2
{
    Q_OBJECT
public:
    // window: the diet window whose bank, diet and active cell the finder
    // reads; ini: the application INI file (null: modes not kept).
    TFrmFFRecetasABS_v2(DietWindowView& window, ini::IniFile* ini, QWidget* parent = nullptr);
    ~TFrmFFRecetasABS_v2() override;

    RecipeFinder finder;

    PaintedImageButton* BtnVisibles = nullptr;
    PaintedImageButton* BtnOrden = nullptr;
    PaintedImageButton* BtnGrupo = nullptr;
    PaintedImageButton* BtnDetalles = nullptr;
    PaintedImageButton* BtnChkRecetaRepetida = nullptr;
    QLabel* LblFiltro = nullptr;
    QLineEdit* TxtFiltro = nullptr;
    QLabel* LbNumRec = nullptr;
    QLabel* LbNutriente = nullptr;
    QLineEdit* TxtNutriente = nullptr;
    QListView* Dbg = nullptr;
    QTextEdit* Rtf = nullptr;
    QTableWidget* GrdDiferencias = nullptr;
    QProgressBar* Pbr = nullptr;
    QWidget* PaintBox1 = nullptr;

    int aDia = 0;
    int aPlato = 0;
    int Detalles = 0;

    // The caller's steps: mode forcing, group and energy target, the filter,
    // placement; shows the finder modally and returns the chosen recipe and grams.
    std::optional<DietGridRecipeChoice> Ejecutar(const DietGridRecipeRequest& request);

    // The mode buttons: with a sender, the menu of options; without, only the
    // hint and the enabling.
    void BtnGrupoClick(QObject* sender);
    void BtnOrdenClick(QObject* sender);
    void BtnVisiblesClick(QObject* sender);
    void BtnDetallesClick(QObject* sender);

    // `CboChange`: a new pass, then the filter.
    void CboChange();
    void LlenarTabla();
    void TxtFiltroChange();
    void MostrarDetalles(int modo);
    // The current row; null when none.
    const FinderRow* FilaActual() const;
    void SetFilaActual(int id);
    // The list's visible rows.
    int NumVisibles() const;
    // `Nutriente_Formato`: the chosen nutrient's format, "0.00" when it has none.
    QString FormatoNutriente() const;

    void BtnOKClick() override;
    void BtnCancelarClick() override;

signals:
    // A pass reached its end.
    void pasadaTerminada();

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void construir();
    void leerIni();
    void escribirIni(const QString& clave, int valor);
    void refrescarBoton(PaintedImageButton* b, const QString& titulo, const QStringList& opciones, const QString& tecla);
    void refrescarBotones();
    void menuDeModo(PaintedImageButton* b, const QString& titulo, const QStringList& opciones);
    void AfterShowTimer();
    void pasoDePasada();
    void finDePasada(bool completa);
    void elegirNutriente(const QString& filtro);
    void pintarLeyenda(QWidget* w);
    int& modo(PaintedImageButton* b);

    DietWindowView& m_window;
    ini::IniFile* m_ini = nullptr;
    FinderRowsModel* m_model = nullptr;
    QTimer* m_afterShow = nullptr;
    QTimer* m_pasada = nullptr;
    std::shared_ptr<FinderSources> m_sources;
    int m_iniOrden = 1;
    int m_iniGrupo = 1;
};
