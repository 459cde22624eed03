// The icon editor's drawing: the edit canvas and the previews, and the
// handles that drag the current line's points.
#include "uikit/ui/VectorEditorWindowParts.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/VectorEditorRules.h"
#include "platform/canvas/ImageCanvas.h"

#include <QListWidget>
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

using namespace vectoredit;

// ----------------------------------------------------------------- drawing

void TDlgVectorRendersEdit::renderInto(QImage& image, const QSize& size, bool editCanvas)
{
    if (size.width() <= 0 || size.height() <= 0 || IxIcono < 0) {
        image = QImage();
        return;
    }
    ImageCanvas canvas(size);
    TDlgVectorRenders::Background background = TDlgVectorRenders::Background::Checkerboard;
    const int side = std::min(size.width(), size.height());
    if (editCanvas) {
        if (CbxVisibleCalco->isChecked() && !m_calco.isNull()) {
            canvas.clear(Qt::white);
            background = TDlgVectorRenders::Background::Keep;
            const double zoom = SbrCalcoZoom->value() / 100.0;
            canvas.save();
            canvas.setOpacity(SbrCalcoAlpha->value() / 255.0);
            canvas.drawImage(QRectF(SbrCalcoOffsetX->value(), SbrCalcoOffsetY->value(),
                                    double(RoundHalfEvenInt(m_calco.width() * zoom)),
                                    double(RoundHalfEvenInt(m_calco.height() * zoom))),
                             m_calco);
            canvas.restore();
        }
        Factor = side;
    }
    const bool mirror = CurrentMacroName.startsWith(QLatin1String("Sim_"), Qt::CaseInsensitive);
    m_renders.RenderMacro(canvas, m_renders.ListaDeIconos().value(IxIcono), side, side, false, mirror, background);
    if (editCanvas && BtnGrid->isChecked()) {
        const QPen guide(QColor(0, 0, 0, 0x3E), 1);
        for (int units : {200, 800}) {
            const int px = toPixels(units, Factor);
            canvas.drawLine(QPointF(px + 0.5, 0), QPointF(px + 0.5, size.height()), guide);
            canvas.drawLine(QPointF(0, px + 0.5), QPointF(size.width(), px + 0.5), guide);
        }
    }
    image = canvas.takeImage();
}

void TDlgVectorRendersEdit::RepaintViews()
{
    if (!ImaEdit)
        return;
    renderInto(m_canvasImage, ImaEdit->size(), true);
    for (int i = 0; i < 6; ++i)
        renderInto(m_previewImages[i], QSize(kPreviewSizes[i], kPreviewSizes[i]), false);
    placeHandles();
    ImaEdit->update();
    for (Preview* p : m_previews)
        p->update();
}

void TDlgVectorRendersEdit::paintCanvas(QPainter& painter)
{
    if (!m_canvasImage.isNull())
        painter.drawImage(0, 0, m_canvasImage);
    else
        painter.fillRect(ImaEdit->rect(), palette().color(QPalette::Window));
}

void TDlgVectorRendersEdit::placeHandles()
{
    for (Handle* h : m_handles)
        h->hide();
    if (IxLinea < 0 || Linea.isEmpty() || Linea.join(u':').isEmpty())
        return;
    const QString kind = Linea.value(0).trimmed().toUpper();
    auto place = [this](int n, double ux, double uy) {
        Handle* h = m_handles[n - 1];
        h->move(int(RoundHalfEvenInt(ux / 1000.0 * Factor)) - kHandleSize / 2,
                int(RoundHalfEvenInt(uy / 1000.0 * Factor)) - kHandleSize / 2);
        h->show();
        h->update();
    };
    if (kind == QLatin1String("L") || kind == QLatin1String("R")) {
        place(1, fieldValue(Linea, 1), fieldValue(Linea, 2));
        place(2, fieldValue(Linea, 3), fieldValue(Linea, 4));
    } else if (kind == QLatin1String("A")) {
        const QPointF centre(fieldValue(Linea, 1), fieldValue(Linea, 2));
        const float r = float(fieldValue(Linea, 3));
        const int start = fieldValue(Linea, 4);
        const int end = fieldValue(Linea, 5);
        place(1, centre.x(), centre.y());
        QPointF p;
        PointOnCircleF(centre, p, r, float((start + end) / 2) / 1000.0f);
        place(2, p.x(), p.y());
        PointOnCircleF(centre, p, r, float(start) / 1000.0f);
        place(3, p.x(), p.y());
        PointOnCircleF(centre, p, r, float(end) / 1000.0f);
        place(4, p.x(), p.y());
    }
}

void TDlgVectorRendersEdit::handlePressed(int n)
{
    m_dragHandle = n;
}

void TDlgVectorRendersEdit::DragHandleTo(int n, const QPoint& canvasPixel)
{
    if (m_pintando || IxLinea < 0 || Linea.isEmpty())
        return;
    m_pintando = true;
    m_dragHandle = n;
    m_handles[n - 1]->move(canvasPixel - QPoint(kHandleSize / 2, kHandleSize / 2));
    const int ux = toUnits(canvasPixel.x(), Factor);
    const int uy = toUnits(canvasPixel.y(), Factor);
    const QString kind = Linea.value(0).trimmed().toUpper();
    auto set = [this](int i, int v) {
        while (Linea.size() <= i)
            Linea.append(QString());
        Linea[i] = QString::number(v);
    };
    if (kind == QLatin1String("A")) {
        if (n == 1) {
            set(1, ux);
            set(2, uy);
        } else if (n == 2) {
            // The radius follows the handle's distance from the centre.
            const double r = std::hypot(ux - fieldValue(Linea, 1), uy - fieldValue(Linea, 2));
            set(3, int(RoundHalfEvenInt(r)));
        }
    } else if (kind == QLatin1String("L") || kind == QLatin1String("R")) {
        if (n == 1) {
            set(1, ux);
            set(2, uy);
        } else if (n == 2) {
            set(3, ux);
            set(4, uy);
        }
    }
    m_pintando = false;
}

void TDlgVectorRendersEdit::ReleaseHandle()
{
    m_dragHandle = 0;
    if (IxLinea >= 0 && IxLinea < MacrosDelIconoActual.size() && Linea.join(u':') == MacrosDelIconoActual.at(IxLinea))
        placeHandles(); // nothing changed: the handle goes back to its point
    else
        commitLinea();
}

#endif
