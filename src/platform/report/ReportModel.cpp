#include "platform/report/ReportModel.h"

#include <QImage>

namespace report {

namespace {

// A 96-dpi image that the default metrics measure text for, so that the
// layout matches the preview at 100 % and the PDF written at 96 dpi.
const QPaintDevice* layoutDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMetre = qRound(kUnitsPerInch / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return &device;
}

template<class Owner>
auto findByName(const Owner& items, const QString& name) -> decltype(items.front().get())
{
    for (const auto& item : items)
        if (item->name().compare(name, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

} // namespace

template<class T>
T& Band::add(std::unique_ptr<T> object, const QRectF& rect)
{
    object->rect = rect;
    object->m_band = this;
    T& added = *object;
    m_objects.push_back(std::move(object));
    return added;
}

MemoObject& Band::addMemo(const QString& name, const QRectF& rect, const QString& text)
{
    MemoObject& memo = add(std::make_unique<MemoObject>(name), rect);
    memo.text = text;
    return memo;
}

PictureObject& Band::addPicture(const QString& name, const QRectF& rect)
{
    return add(std::make_unique<PictureObject>(name), rect);
}

LineObject& Band::addLine(const QString& name, const QRectF& rect)
{
    return add(std::make_unique<LineObject>(name), rect);
}

ShapeObject& Band::addShape(const QString& name, const QRectF& rect, ShapeObject::Shape shape)
{
    ShapeObject& object = add(std::make_unique<ShapeObject>(name), rect);
    object.shape = shape;
    return object;
}

ReportObject* Band::findObject(const QString& name) const
{
    return findByName(m_objects, name);
}

bool Band::removeObject(const QString& name)
{
    ReportObject* found = findObject(name);
    if (!found)
        return false;
    for (const auto& object : m_objects)
        if (object->below == found)
            object->below = nullptr;
    std::erase_if(m_objects, [found](const std::unique_ptr<ReportObject>& object) { return object.get() == found; });
    return true;
}

QSizeF ReportPage::pageSize() const
{
    const QSizeF portrait(paperWidthMm * kUnitsPerMm, paperHeightMm * kUnitsPerMm);
    return landscape ? portrait.transposed() : portrait;
}

QRectF ReportPage::printableRect() const
{
    const QSizeF size = pageSize();
    return QRectF(QPointF(leftMarginMm * kUnitsPerMm, topMarginMm * kUnitsPerMm),
                  QPointF(size.width() - rightMarginMm * kUnitsPerMm, size.height() - bottomMarginMm * kUnitsPerMm));
}

qreal ReportPage::columnWidth() const
{
    if (columns <= 1 || columnWidthMm <= 0)
        return printableRect().width() / qMax(1, columns);
    return columnWidthMm * kUnitsPerMm;
}

Band& ReportPage::addBand(BandKind kind, const QString& name, qreal height)
{
    m_bands.push_back(std::make_unique<Band>(kind, name, height));
    return *m_bands.back();
}

Band* ReportPage::findBand(const QString& name) const
{
    return findByName(m_bands, name);
}

Band* ReportPage::bandOf(BandKind kind) const
{
    for (const auto& band : m_bands)
        if (band->bandKind == kind && band->visible)
            return band.get();
    return nullptr;
}

Report::Report() : m_metrics(std::make_shared<QtFontMetrics>(layoutDevice())) {}

Report::~Report() = default;

ReportPage& Report::addPage(const QString& name)
{
    m_pages.push_back(std::make_unique<ReportPage>(name));
    return *m_pages.back();
}

ReportPage* Report::findPage(const QString& name) const
{
    return findByName(m_pages, name);
}

Band* Report::findBand(const QString& name) const
{
    for (const auto& page : m_pages)
        if (Band* band = page->findBand(name))
            return band;
    return nullptr;
}

ReportObject* Report::findObject(const QString& name) const
{
    for (const auto& page : m_pages)
        for (const auto& band : page->bands())
            if (ReportObject* object = band->findObject(name))
                return object;
    return nullptr;
}

void Report::setVariable(const QString& name, const QVariant& value)
{
    m_variables.insert(name.toLower(), value);
}

QVariant Report::variable(const QString& name) const
{
    return m_variables.value(name.toLower());
}

void Report::registerDataSet(const QString& name, dataset::DataSet* data)
{
    m_dataSets.insert(name.toLower(), data);
}

dataset::DataSet* Report::dataSet(const QString& name) const
{
    return m_dataSets.value(name.toLower(), nullptr);
}

void Report::setImage(const QString& name, const QImage& image)
{
    m_images.insert(name.toLower(), image);
}

QImage Report::image(const QString& name) const
{
    return m_images.value(name.toLower());
}

void Report::setMetrics(std::shared_ptr<const FontMetricsSource> metrics)
{
    m_metrics = metrics ? std::move(metrics) : std::make_shared<QtFontMetrics>(layoutDevice());
}

} // namespace report
