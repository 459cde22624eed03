#pragma once
// TFrameBioText: a small frame showing a painted page of texts and values
// with click zones. On every paint it asks its host to paint the page
// (RepaintAsked, with the write cursor of FrameBioText over the paint box's
// canvas) and shows a placeholder when nobody did; it reports the zone under
// the mouse and the clicks by zone id, outlines the zone under the mouse
// with a one-pixel frame laid over the page, and shows the hand cursor over
// zones.

#include "patients/FrameBioText.h"

#include <QWidget>

#include <array>

class TFrameBioText : public QWidget, public FrameBioText
{
    Q_OBJECT
public:
    explicit TFrameBioText(QWidget* parent = nullptr);

    // The focus frame around the zone's rectangle, drawn over the page.
    void DrawFocus(const QRect& r);
    void HideFocus();
    // The page shown; repaints.
    void SetPageNumber(int Pn) override;

    // The four one-pixel edges of the focus frame: bottom, top, left, right.
    const std::array<QWidget*, 4>& FocusLines() const { return m_lines; }

signals:
    // The page must be painted now through the cursor (canvas() is set);
    // a host that paints sets *painted.
    void RepaintAsked(bool* painted);
    // The mouse entered a zone with a positive id; 0 when it left one.
    void Hint(int id);
    void Click(int id);
    void DblClick(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::array<QWidget*, 4> m_lines{};
};
