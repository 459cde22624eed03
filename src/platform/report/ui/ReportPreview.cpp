#include "platform/report/ui/ReportPreview.h"

#include "platform/canvas/ImageCanvas.h"
#include "platform/report/ReportRenderer.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QScopedValueRollback>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeWidget>

namespace report {

// The pages at the zoom, laid out by the preview.
class PreviewPages : public QWidget
{
public:
    explicit PreviewPages(const ReportPreview& preview) : m_preview(preview) {}

    std::vector<QRect> rects;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), QColor(128, 128, 128));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const PreparedReport& report = m_preview.report();
        for (size_t i = 0; i < rects.size() && i < report.pages.size(); ++i) {
            const QRect& rect = rects[i];
            if (!rect.intersects(event->rect()))
                continue;
            painter.fillRect(rect.translated(3, 3), QColor(80, 80, 80));
            painter.save();
            painter.setClipRect(rect);
            painter.translate(rect.topLeft());
            painter.scale(m_preview.zoom(), m_preview.zoom());
            PainterCanvas canvas(painter, report.pages[i].size.toSize());
            renderPage(report.pages[i], canvas);
            painter.restore();
            painter.setPen(Qt::black);
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        }
    }

private:
    const ReportPreview& m_preview;
};

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent)
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_outlineTree = new QTreeWidget(m_splitter);
    m_outlineTree->setHeaderHidden(true);
    m_thumbnailList = new QListWidget(m_splitter);
    m_thumbnailList->setViewMode(QListView::IconMode);
    m_thumbnailList->setFlow(QListView::TopToBottom);
    m_thumbnailList->setMovement(QListView::Static);
    m_thumbnailList->setWrapping(false);
    m_thumbnailList->hide();
    m_scroll = new QScrollArea(m_splitter);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_pages = new PreviewPages(*this);
    m_scroll->setWidget(m_pages);
    m_splitter->setStretchFactor(2, 1);
    m_splitter->setSizes({120, m_thumbnailWidth, 600});
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateCurrentFromScroll(); });
    connect(m_thumbnailList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row + 1 != m_current)
            setPage(row + 1);
    });
    connect(m_outlineTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        setPosition(item->data(0, Qt::UserRole).toInt(), qRound(item->data(0, Qt::UserRole + 1).toReal() * m_zoom));
    });
}

ReportPreview::~ReportPreview() = default;

QWidget* ReportPreview::pagesView() const
{
    return m_pages;
}

void ReportPreview::setReport(PreparedReport report)
{
    m_report = std::move(report);
    m_current = m_report.pages.empty() ? 0 : 1;
    applyModeZoom();
    relayout();
    fillThumbnails();
    fillOutline();
    m_scroll->verticalScrollBar()->setValue(0);
    emit pageChanged(m_current);
}

void ReportPreview::setPage(int page)
{
    if (m_report.pages.empty())
        return;
    page = qBound(1, page, pageCount());
    const QRect rect = pageRect(page - 1);
    m_scroll->verticalScrollBar()->setValue(rect.top() - kPreviewGap);
    m_scroll->horizontalScrollBar()->setValue(qMax(0, rect.left() - kPreviewGap));
    if (m_current != page) {
        m_current = page;
        emit pageChanged(m_current);
    }
}

void ReportPreview::setPosition(int page, int top)
{
    if (m_report.pages.empty())
        return;
    page = qBound(0, page, pageCount() - 1);
    m_scroll->verticalScrollBar()->setValue(pageRect(page).top() + top);
    updateCurrentFromScroll();
}

void ReportPreview::setZoom(qreal zoom)
{
    m_mode = ZoomMode::Fixed;
    const int page = m_current;
    m_zoom = clampZoom(zoom);
    relayout();
    setPage(page);
    emit zoomChanged(m_zoom);
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    const int page = m_current;
    m_mode = mode;
    applyModeZoom();
    relayout();
    setPage(page);
    emit zoomChanged(m_zoom);
}

bool ReportPreview::thumbnailsVisible() const
{
    return !m_thumbnailList->isHidden();
}

void ReportPreview::setThumbnailsVisible(bool visible)
{
    m_thumbnailList->setVisible(visible);
    if (visible && m_thumbnailsStale)
        fillThumbnails();
}

void ReportPreview::setThumbnailWidth(int width)
{
    m_thumbnailWidth = qMax(40, width);
    QList<int> sizes = m_splitter->sizes();
    sizes[1] = m_thumbnailWidth;
    m_splitter->setSizes(sizes);
    fillThumbnails();
}

bool ReportPreview::outlineVisible() const
{
    return !m_outlineTree->isHidden();
}

void ReportPreview::setOutlineVisible(bool visible)
{
    m_outlineTree->setVisible(visible);
}

QRect ReportPreview::pageRect(int index) const
{
    if (index < 0 || size_t(index) >= m_pages->rects.size())
        return {};
    return m_pages->rects[size_t(index)];
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToView();
}

bool ReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    // The view also changes size when the outline or the thumbnails show or hide.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitToView();
    return QWidget::eventFilter(watched, event);
}

void ReportPreview::fitToView()
{
    // A scroll bar that comes or goes while fitting resizes the view again: fit once.
    if (m_fitting)
        return;
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    if (m_mode != ZoomMode::Fixed) {
        const int page = m_current;
        applyModeZoom();
        relayout();
        setPage(page);
    } else {
        relayout();
    }
}

void ReportPreview::applyModeZoom()
{
    if (m_report.pages.empty() || m_mode == ZoomMode::Fixed)
        return;
    m_zoom = zoomForMode(m_mode, m_report.pages.front().size, m_scroll->viewport()->size(), m_zoom);
}

void ReportPreview::relayout()
{
    auto& rects = m_pages->rects;
    rects.clear();
    const int across = m_mode == ZoomMode::ManyPages ? kManyPagesAcross : 1;
    int widest = 0;
    int y = kPreviewGap;
    for (size_t i = 0; i < m_report.pages.size(); i += size_t(across)) {
        int x = kPreviewGap;
        int rowHeight = 0;
        for (size_t j = i; j < i + size_t(across) && j < m_report.pages.size(); ++j) {
            const QSize size = (m_report.pages[j].size * m_zoom).toSize().expandedTo(QSize(1, 1));
            rects.emplace_back(QPoint(x, y), size);
            x += size.width() + kPreviewGap;
            rowHeight = qMax(rowHeight, size.height());
        }
        widest = qMax(widest, x);
        y += rowHeight + kPreviewGap;
    }
    // Centre a narrow column of pages in the view.
    const int viewWidth = m_scroll->viewport()->width();
    const int shift = widest < viewWidth ? (viewWidth - widest) / 2 : 0;
    for (QRect& rect : rects)
        rect.translate(shift, 0);
    m_pages->resize(qMax(widest + shift, viewWidth), qMax(y, 1));
    m_pages->update();
}

void ReportPreview::updateCurrentFromScroll()
{
    if (m_report.pages.empty())
        return;
    // The page under the upper third of the view.
    const int probe = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    int page = 1;
    for (size_t i = 0; i < m_pages->rects.size(); ++i)
        if (m_pages->rects[i].top() <= probe)
            page = int(i) + 1;
    if (page != m_current) {
        m_current = page;
        const QSignalBlocker blocker(m_thumbnailList);
        m_thumbnailList->setCurrentRow(page - 1);
        emit pageChanged(m_current);
    }
}

void ReportPreview::fillThumbnails()
{
    const QSignalBlocker blocker(m_thumbnailList);
    m_thumbnailList->clear();
    // Drawn only while the strip shows: a long report's pages cost time to draw.
    m_thumbnailsStale = m_thumbnailList->isHidden();
    if (m_thumbnailsStale)
        return;
    const int width = m_thumbnailWidth - 30;
    QSize iconSize;
    for (int i = 0; i < pageCount(); ++i) {
        const QImage image = renderPageImage(m_report.pages[size_t(i)], qMax(10, width));
        iconSize = iconSize.expandedTo(image.size());
        m_thumbnailList->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString::number(i + 1)));
    }
    m_thumbnailList->setIconSize(iconSize);
    if (m_current > 0)
        m_thumbnailList->setCurrentRow(m_current - 1);
}

void ReportPreview::fillOutline()
{
    m_outlineTree->clear();
    std::vector<QTreeWidgetItem*> parents;
    for (const OutlineEntry& entry : m_report.outline) {
        const int level = qMax(0, entry.level);
        parents.resize(size_t(qMin<int>(level, int(parents.size()))));
        QTreeWidgetItem* item = parents.empty() ? new QTreeWidgetItem(m_outlineTree) : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.text);
        item->setData(0, Qt::UserRole, entry.page);
        item->setData(0, Qt::UserRole + 1, entry.top);
        parents.push_back(item);
    }
    m_outlineTree->expandAll();
}

} // namespace report
