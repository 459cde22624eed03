#pragma once
// The chart zoom dialog (`TDlgGrafic`, "Zoom en Gráfico"): one chart element
// of the file page painted at twice its size by the page's own painters,
// with its hover hints, copied to the clipboard as a picture on white or
// printed through a one-page report in the program's preview.

#include "uikit/ui/UnitPatronDlg2.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class PaintedImageButton;
class QLabel;
class QTimer;
class ShellContext;

// One hover hint of the enlarged chart.
struct ZoomZone
{
    QRect rect;
    QString hint;
};

// The enlarged chart: the picture painted at the size asked (on a
// transparent or page-coloured background) and its hover zones.
struct ZoomPicture
{
    QImage image;
    std::vector<ZoomZone> zones;
};

class TDlgGrafic : public TPatronDlg2
{
    Q_OBJECT

public:
    // Paints the element at the size given with the chart scale given.
    using Renderer = std::function<ZoomPicture(const QSize& size, int escala)>;

    explicit TDlgGrafic(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgGrafic() override;

    PaintedImageButton* BtnVrCopy = nullptr;
    PaintedImageButton* BtnVrPreview = nullptr;
    QWidget* Panel1 = nullptr;
    QWidget* Pt = nullptr;
    // The element's label lines (hidden; the charts read their parameters there).
    QLabel* Lbl = nullptr;
    QTimer* Timer1 = nullptr;

    // Prepares the dialog for an element of `elementSize` whose label is
    // `label`: the zoom factor in Tag (2), the picture twice as large,
    // painted once, and the dialog placed right of `element`.
    void Abrir(const QString& label, const QSize& elementSize, Renderer render, QWidget* element);
    // Abrir, then shows the dialog modally.
    void Mostrar(const QString& label, const QSize& elementSize, Renderer render, QWidget* element);

    // The chart painted again at the picture's size (`Timer1Timer`).
    void Timer1Timer();
    // Copies the chart on white to the clipboard and says so.
    void BtnVrCopyClick();
    // Shows the chart on white in the report preview, from which it prints.
    void BtnVrPreviewClick();

    // The chart as shown, and the same picture on white.
    const ZoomPicture& Picture() const { return m_picture; }
    QImage ImagenEnBlanco() const;
    // The hint of the zone under a point of the picture; empty when none.
    QString HintAt(const QPoint& point) const;
    int Tag = 0;

protected:
    void TraducirSiCambioIdioma() override;

private:
    ShellContext& m_context;
    Renderer m_render;
    ZoomPicture m_picture;
};
