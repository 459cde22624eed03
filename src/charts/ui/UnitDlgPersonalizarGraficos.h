#pragma once
// The evolution-chart customiser (`TDlgPersonalizarGraficos`, "Personalizar
// Gráficos Evolutivos..."): the fields a chart plots (each with its legend,
// unit and colour, in order), the chart type, the two scales, the title and
// the reference background, kept as named styles ".QBG" under "Recursos".
// An evolution chart of the current patient previews the style as it is
// edited.

#include "charts/ChartFieldCatalogue.h"
#include "charts/ChartStyleFormat.h"
#include "uikit/ui/UnitPatronDlgConEstilos.h"

#include <functional>
#include <memory>
#include <vector>

class PaintedImageButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QTimer;
class ShellContext;
class TFrameGraficoEvolutivo;
class FacadeRecordSource;

class TDlgPersonalizarGraficos : public TPatronDlgConEstilos
{
    Q_OBJECT

public:
    explicit TDlgPersonalizarGraficos(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgPersonalizarGraficos() override;

    QLabel* Label3 = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* TxtTitulo = nullptr;
    QTableView* Dbg = nullptr;
    QStandardItemModel* Cds = nullptr; // columns "Nombre" and "Color", one row per field in order
    TFrameGraficoEvolutivo* FGE = nullptr; // the live preview
    PaintedImageButton* BtnVrAnadirCampo = nullptr;
    PaintedImageButton* BtnVrQuitarCampo = nullptr;
    PaintedImageButton* BtnVrSubirCampo = nullptr;
    PaintedImageButton* BtnVrBajarCampo = nullptr;
    PaintedImageButton* BtnCargar = nullptr;
    PaintedImageButton* BtnGuardar = nullptr;
    PaintedImageButton* BtnBorrar = nullptr;
    PaintedImageButton* CbxTipoDeGrafico = nullptr;
    PaintedImageButton* CbxEscalaHorizontal = nullptr;
    PaintedImageButton* CbxEscalaVertical = nullptr;
    QCheckBox* CbxFondoDeReferencia = nullptr;
    QTimer* TimInit = nullptr;

    // The style being edited, as the controls show it.
    const ChartStyle& Estilo() const { return m_style; }
    // The current row (its 0-based place in the list), -1 when empty.
    int FilaActual() const;
    void SetFilaActual(int row);

    // Loads the last accepted style ("UltimoGraficoEvolutivo") into the controls.
    void CargarUltimoEstilo();
    // Moves the style between Estilo_Estilo and the controls (Get: read it).
    void GetSetEstiloString(bool get);
    // The style written from the controls, marked as changed.
    void AplicarCambios();
    // Asks what to do with unsaved changes; false when the user cancels.
    bool ConfirmarCambiosDeEstilo();
    // The two-level field picker for the row (adding: a new last row, which
    // a closed menu drops again).
    void ElegirCampo(int row, bool adding);

    // Handlers.
    void BtnCargarClick();
    void BtnGuardarClick();
    void BtnBorrarClick();
    void BtnOKClick() override;
    void BtnCancelarClick() override;
    void BtnVrAnadirCampoClick();
    void BtnVrQuitarCampoClick();
    void BtnVrMoverCampoClick(bool up);
    void CbxClick(PaintedImageButton* button, bool fromUser);
    void DbgDblClick(int row, int column);

    // Seams: a menu (title, entries; the 1-based entry chosen or 0), the
    // colour dialog (false when cancelled) and the control-value parameters.
    std::function<int(const QString& title, const QStringList& entries, QWidget* at)> Menu;
    std::function<bool(TColor& colour)> ElegirColor;
    std::function<std::vector<ControlParameter>()> Parametros;

protected:
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildGrid();
    void updateButtons();
    void hint(PaintedImageButton* button);
    std::vector<ChartCatalogueField> catalogue() const;

    ShellContext& m_context;
    std::unique_ptr<FacadeRecordSource> m_source;
    ChartStyle m_style;
    int m_row = -1;
    bool m_loading = false;
};

// Registers the shell's list of saved evolution-chart styles (ChartStylesHook).
void RegisterChartStyles(ShellContext& context);
