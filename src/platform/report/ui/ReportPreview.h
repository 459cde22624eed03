#pragma once
// The preview of a prepared report: the pages one under the other (or
// several side by side) at a zoom, a strip of page thumbnails, an outline
// of the report's headings, and page navigation. Windows add their own
// toolbar around it.

#include "platform/report/PreparedReport.h"
#include "platform/report/PreviewZoom.h"

#include <QWidget>

class QListWidget;
class QScrollArea;
class QSplitter;
class QTreeWidget;

namespace report {

class PreviewPages;

class ReportPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setReport(PreparedReport report);
    const PreparedReport& report() const { return m_report; }
    void clear() { setReport(PreparedReport()); }
    int pageCount() const { return m_report.pageCount(); }

    // 1-based; 0 when there are no pages.
    int currentPage() const { return m_current; }
    void setPage(int page);
    void first() { setPage(1); }
    void prior() { setPage(m_current - 1); }
    void next() { setPage(m_current + 1); }
    void last() { setPage(pageCount()); }
    // Scrolls to a point of a page (0-based page, top in screen pixels from its top).
    void setPosition(int page, int top);

    qreal zoom() const { return m_zoom; }
    // A fixed zoom (leaves the fitting modes).
    void setZoom(qreal zoom);
    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    void zoomIn() { setZoom(report::zoomIn(m_zoom)); }
    void zoomOut() { setZoom(report::zoomOut(m_zoom)); }

    bool thumbnailsVisible() const;
    void setThumbnailsVisible(bool visible);
    int thumbnailWidth() const { return m_thumbnailWidth; }
    void setThumbnailWidth(int width);
    bool outlineVisible() const;
    void setOutlineVisible(bool visible);

    // The page rectangles in the pages view, in pixels (for tests and painting).
    QRect pageRect(int index) const;
    QWidget* pagesView() const;
    QListWidget* thumbnails() const { return m_thumbnailList; }
    QTreeWidget* outline() const { return m_outlineTree; }

signals:
    void pageChanged(int page);
    void zoomChanged(qreal zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void fitToView();
    void applyModeZoom();
    void updateCurrentFromScroll();
    void fillThumbnails();
    void fillOutline();

    PreparedReport m_report;
    qreal m_zoom = 1;
    ZoomMode m_mode = ZoomMode::Fixed;
    int m_current = 0;
    int m_thumbnailWidth = 150;
    bool m_fitting = false;
    bool m_thumbnailsStale = false;
    QSplitter* m_splitter = nullptr;
    QTreeWidget* m_outlineTree = nullptr;
    QListWidget* m_thumbnailList = nullptr;
    QScrollArea* m_scroll = nullptr;
    PreviewPages* m_pages = nullptr;
};

} // namespace report
