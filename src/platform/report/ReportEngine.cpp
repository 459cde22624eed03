#include "platform/report/ReportEngine.h"

#include "platform/dataset/DataSet.h"
#include "platform/report/ReportText.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <memory>

namespace report {

namespace {

constexpr qreal kFitTolerance = 0.01;

// An object as it prints this time: its rectangle (grown when it
// stretches) and, for a memo, its laid-out lines.
struct Placed
{
    ReportObject* object = nullptr;
    QRectF rect;
    std::vector<LaidLine> lines;
};

struct BandLayout
{
    Band* band = nullptr;
    std::vector<Placed> objects;
    qreal height = 0;
};

// The heights and positions a band had before its events, put back after it prints.
class GeometrySnapshot
{
public:
    explicit GeometrySnapshot(Band& band) : m_band(band), m_height(band.height)
    {
        for (const auto& object : band.objects())
            m_rects.push_back(object->rect);
    }
    void restore()
    {
        m_band.height = m_height;
        for (size_t i = 0; i < m_rects.size() && i < m_band.objects().size(); ++i)
            m_band.objects()[i]->rect = m_rects[i];
    }

private:
    Band& m_band;
    qreal m_height;
    std::vector<QRectF> m_rects;
};

// A memo turned by a quarter or three quarters of a turn lays its lines
// along the box's height.
bool isTurned(const MemoObject& memo)
{
    const int r = ((memo.rotation % 360) + 360) % 360;
    return r == 90 || r == 270;
}

int turnOf(const MemoObject& memo)
{
    const int r = ((memo.rotation % 360) + 360) % 360;
    return r == 90 || r == 180 || r == 270 ? r : 0;
}

qreal linesHeight(const std::vector<LaidLine>& lines)
{
    qreal height = 0;
    for (const LaidLine& line : lines)
        height += line.height;
    return height;
}

// The top of a memo's first line in its content box: the lines' height
// placed by the memo's vertical alignment.
qreal firstLineTop(const MemoObject& memo, const std::vector<LaidLine>& lines, const QRectF& content)
{
    const qreal textHeight = linesHeight(lines);
    if (memo.alignment & Qt::AlignVCenter)
        return content.top() + (content.height() - textHeight) / 2;
    if (memo.alignment & Qt::AlignBottom)
        return content.top() + content.height() - textHeight;
    return content.top();
}

// Where a laid line of a memo begins inside its content box, by the line's
// own alignment or else the memo's.
qreal lineStart(const MemoObject& memo, const LaidLine& line, const QRectF& content)
{
    const Qt::Alignment alignment = line.alignment ? line.alignment : memo.alignment;
    if (alignment & Qt::AlignHCenter)
        return content.left() + (content.width() - line.width) / 2;
    if (alignment & Qt::AlignRight)
        return content.left() + content.width() - line.width;
    return content.left();
}

} // namespace

class ReportEngine
{
public:
    ReportEngine(Report& report, bool finalPass, int totalPages) : m_report(report), m_final(finalPass)
    {
        m_report.m_engine = EngineState{};
        m_report.m_engine.finalPass = finalPass;
        m_report.m_engine.totalPages = totalPages;
    }

    PreparedReport run();
    static PreparedReport prepare(Report& report);

private:
    enum class Placement { Flow, PageHeader, PageFooter };

    EngineState& state() { return m_report.m_engine; }
    bool stopped() const { return m_report.m_stopRequested; }
    void fireBefore(ReportComponent& component)
    {
        if (m_report.onBeforePrint)
            m_report.onBeforePrint(component);
    }
    void fireAfter(ReportComponent& component)
    {
        if (m_report.onAfterPrint)
            m_report.onAfterPrint(component);
    }

    // The value of a bracketed name; `markup` tells whether it is the report
    // code's own text (a report variable), which may carry HTML-lite tags,
    // rather than data (a field, a get-value answer), which never does.
    QString resolve(const QString& name, bool* markup = nullptr);
    QString expand(const QString& text)
    {
        return expandText(text, [this](const QString& name) { return resolve(name); });
    }
    // For an HTML-lite memo: data values are escaped before the markup is
    // read, so a patient's "<br>" or "<img ...>" prints as the text it is.
    // A memo whose answers are markup takes get-value answers as they are.
    QString expandForHtml(const QString& text, bool valuesAreMarkup = false)
    {
        return expandText(text, [this, valuesAreMarkup](const QString& name) {
            bool markup = false;
            const QString value = resolve(name, &markup);
            return markup || (valuesAreMarkup && m_lastFromGetValue) ? value : value.toHtmlEscaped();
        });
    }
    // Forgets what the suppress-repeated memos of the band and its children printed.
    void resetRepeated(const Band& band)
    {
        for (const Band* b = &band; b; b = b->child)
            for (const auto& object : b->objects())
                m_lastPrinted.remove(object.get());
    }

    void runTemplate(ReportPage& page);
    void runData(Band& band, Band* master);
    void showGroupHeader(Band& header, Band& data);
    void showBand(Band& band, Placement placement = Placement::Flow);
    void showChainTogether(Band& first);
    BandLayout measure(Band& band);
    // Moves the objects of a band whose rows follow under the rows above
    // them; answers how far the band's end moves (the most any object grew or moved).
    qreal followRows(BandLayout& layout) const;
    void place(BandLayout& layout);
    void placeSplit(BandLayout& layout);
    BandLayout takePart(BandLayout& layout, qreal available);
    void output(const BandLayout& layout, const QPointF& origin);
    void emitObject(const Placed& placed, const QPointF& origin);
    void emitMemo(const MemoObject& memo, const Placed& placed, const QRectF& rect);
    void emitTurnedMemo(const MemoObject& memo, const Placed& placed, const QRectF& rect, int turn);
    void emitFrame(const ReportObject& object, const QRectF& rect);
    void addItem(DisplayItem item);

    void newPage();
    void endPage();
    // Opens the last page again for a template that prints on the previous
    // page; false when it must start a page of its own.
    bool continuePreviousPage(ReportPage& page);
    void nextColumnOrPage();
    // Goes on to the next column (or, with newPageOnly, the next page) for a
    // band that does not start here, taking the bands kept with it along.
    void breakBefore(bool newPageOnly = false);
    bool fits(qreal height) const { return m_y + height <= m_bottom + kFitTolerance; }
    bool atColumnTop() const { return m_y <= m_columnTop + kFitTolerance; }
    qreal bandLeft(const Band& band) const;
    void updateFreeSpace() { state().freeSpace = qMax<qreal>(0, m_bottom - m_y); }

    Report& m_report;
    bool m_final;
    PreparedReport m_out;
    ReportPage* m_template = nullptr;
    int m_pagesOfTemplate = 0;
    bool m_pageOpen = false;
    QRectF m_printable;
    qreal m_y = 0;
    qreal m_bottom = 0;
    qreal m_columnTop = 0;
    int m_column = 0;
    int m_outlineLevel = 0;
    // The page open was opened by an earlier template (print on previous page).
    bool m_continued = false;
    // The last page's state when it ended.
    qreal m_lastY = 0;
    qreal m_lastBottom = 0;
    qreal m_lastColumnTop = 0;
    // Whether the last name resolved was answered by the get-value event.
    bool m_lastFromGetValue = false;
    // The last text each suppress-repeated memo printed.
    QHash<const ReportObject*, QString> m_lastPrinted;
    // The bands kept with the next one (keepWithNext) that printed last,
    // while no other band printed after them: where they start and their
    // first display item on the open page.
    struct Kept
    {
        const Band* band = nullptr;
        qreal top = 0;
        qreal left = 0;
        size_t firstItem = 0;
    };
    Kept m_kept;
};

QString ReportEngine::resolve(const QString& rawName, bool* markup)
{
    if (markup)
        *markup = false;
    m_lastFromGetValue = false;
    const QString name = rawName.trimmed();
    const QString key = name.toLower();
    if (key == QLatin1String("page#") || key == QLatin1String("page"))
        return QString::number(state().page);
    if (key == QLatin1String("totalpages#") || key == QLatin1String("totalpages"))
        return QString::number(state().totalPages);
    if (key == QLatin1String("line"))
        return QString::number(state().line);
    if (key == QLatin1String("line#"))
        return QString::number(state().absoluteLine);
    if (key == QLatin1String("date"))
        return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (key == QLatin1String("time"))
        return QTime::currentTime().toString(QStringLiteral("hh:mm"));
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        if (dataset::DataSet* data = m_report.dataSet(name.left(dot).trimmed())) {
            QString field = name.mid(dot + 1).trimmed();
            if (field.size() >= 2 && field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                field = field.mid(1, field.size() - 2);
            if (data->active() && !data->isEmpty())
                if (dataset::Field* found = data->findField(field))
                    return found->asString();
            return {};
        }
    }
    if (m_report.m_variables.contains(key)) {
        if (markup)
            *markup = true;
        return m_report.m_variables.value(key).toString();
    }
    QVariant value;
    if (m_report.onGetValue)
        m_report.onGetValue(name, value);
    m_lastFromGetValue = true;
    return value.toString();
}

PreparedReport ReportEngine::run()
{
    if (m_report.onBeginDoc)
        m_report.onBeginDoc();
    for (const auto& page : m_report.pages()) {
        if (stopped())
            break;
        if (page->visible)
            runTemplate(*page);
    }
    if (m_report.onEndDoc)
        m_report.onEndDoc();
    return std::move(m_out);
}

void ReportEngine::runTemplate(ReportPage& page)
{
    m_template = &page;
    m_pagesOfTemplate = 0;
    m_kept = {};
    m_printable = page.printableRect();
    if (!continuePreviousPage(page))
        newPage();
    if (!page.outlineText.isEmpty() && m_final
        && (m_out.outline.empty() || m_out.outline.back().text != page.outlineText || m_out.outline.back().level != 0))
        m_out.outline.push_back(OutlineEntry{page.outlineText, m_out.pageCount() - 1, m_continued ? m_y : m_printable.top(), 0});
    if (Band* title = page.bandOf(BandKind::ReportTitle))
        showBand(*title);
    for (const auto& band : page.bands())
        if (band->bandKind == BandKind::MasterData && !stopped())
            runData(*band, nullptr);
    if (Band* summary = page.bandOf(BandKind::ReportSummary))
        showBand(*summary);
    endPage();
}

void ReportEngine::runData(Band& band, Band* master)
{
    dataset::DataSet* data = band.dataSet;
    const bool linked = master && master->dataSet && data && !band.masterField.isEmpty()
                        && !band.detailField.isEmpty();
    const QVariant masterKey = linked ? master->dataSet->fieldByName(band.masterField).value() : QVariant();
    const EngineState saved = state();
    const int baseLevel = m_outlineLevel;
    const size_t groupCount = band.groups.size();
    std::vector<QString> lastValues(groupCount);
    bool first = true;
    int line = 0;
    int absolute = 0;
    if (master)
        resetRepeated(band);

    auto showRow = [&] {
        std::vector<QString> values(groupCount);
        for (size_t g = 0; g < groupCount; ++g)
            values[g] = expand(band.groups[g]->condition);
        size_t changed = first ? 0 : groupCount;
        for (size_t g = 0; g < groupCount && changed == groupCount; ++g)
            if (values[g] != lastValues[g])
                changed = g;
        if (!first)
            for (size_t g = groupCount; g-- > changed;)
                if (band.groups[g]->groupFooter)
                    showBand(*band.groups[g]->groupFooter);
        if (changed < groupCount)
            line = 0;
        for (size_t g = changed; g < groupCount; ++g) {
            m_outlineLevel = baseLevel + int(g);
            showGroupHeader(*band.groups[g], band);
        }
        lastValues = values;
        first = false;
        state().line = ++line;
        state().absoluteLine = ++absolute;
        m_outlineLevel = baseLevel + int(groupCount);
        showBand(band);
        for (Band* detail : band.details) {
            m_outlineLevel = baseLevel + int(groupCount) + 1;
            runData(*detail, &band);
            state().line = line;
            state().absoluteLine = absolute;
        }
    };

    if (data) {
        if (data->active())
            for (data->first(); !data->eof() && !stopped(); data->next()) {
                if (linked && data->fieldByName(band.detailField).value() != masterKey)
                    continue;
                showRow();
            }
    } else {
        for (int row = 0; row < band.rowCount && !stopped(); ++row)
            showRow();
    }
    if (!first)
        for (size_t g = groupCount; g-- > 0;)
            if (band.groups[g]->groupFooter)
                showBand(*band.groups[g]->groupFooter);
    if (!first && band.footer)
        showBand(*band.footer);
    m_outlineLevel = baseLevel;
    state().line = saved.line;
    state().absoluteLine = saved.absoluteLine;
}

void ReportEngine::showGroupHeader(Band& header, Band& data)
{
    // A header kept with its data waits for room for the first row too.
    if (header.keepWithData && header.visible && !fits(header.height + data.height) && !atColumnTop())
        breakBefore();
    showBand(header);
}

void ReportEngine::showBand(Band& band, Placement placement)
{
    if (stopped())
        return;
    if (placement == Placement::Flow && band.keepChildTogether && band.child) {
        showChainTogether(band);
        return;
    }
    updateFreeSpace();
    GeometrySnapshot snapshot(band);
    fireBefore(band);
    if (!band.visible) {
        snapshot.restore();
        return;
    }
    if (placement == Placement::Flow && band.startNewPage && !atColumnTop())
        breakBefore(true);
    BandLayout layout = measure(band);
    switch (placement) {
    case Placement::Flow:
        if (!band.outlineText.isEmpty() && m_final)
            m_out.outline.push_back(OutlineEntry{expand(band.outlineText), m_out.pageCount() - 1, m_y, m_outlineLevel});
        place(layout);
        break;
    case Placement::PageHeader:
        output(layout, QPointF(m_printable.left(), m_y));
        m_y += layout.height;
        break;
    case Placement::PageFooter:
        output(layout, QPointF(m_printable.left(), m_printable.bottom() - layout.height));
        break;
    }
    for (const Placed& placed : layout.objects)
        fireAfter(*placed.object);
    fireAfter(band);
    snapshot.restore();
    if (band.child)
        showBand(*band.child, placement);
}

void ReportEngine::showChainTogether(Band& first)
{
    // Each band of the chain gets its before-print and is measured; the
    // chain then starts in the next column or page when it does not fit
    // whole here, and the bands are placed one under the other.
    struct Link
    {
        Band* band;
        std::unique_ptr<GeometrySnapshot> snapshot;
        BandLayout layout;
    };
    std::vector<Link> chain;
    qreal total = 0;
    for (Band* band = &first; band && !stopped(); band = band->child) {
        updateFreeSpace();
        auto snapshot = std::make_unique<GeometrySnapshot>(*band);
        fireBefore(*band);
        if (!band->visible) {
            snapshot->restore();
            break;
        }
        BandLayout layout = measure(*band);
        total += layout.height;
        chain.push_back(Link{band, std::move(snapshot), std::move(layout)});
    }
    if (chain.empty())
        return;
    if (first.startNewPage && !atColumnTop())
        breakBefore(true);
    else if (!fits(total) && !atColumnTop())
        breakBefore();
    for (Link& link : chain) {
        if (!link.band->outlineText.isEmpty() && m_final)
            m_out.outline.push_back(OutlineEntry{expand(link.band->outlineText), m_out.pageCount() - 1, m_y, m_outlineLevel});
        place(link.layout);
        for (const Placed& placed : link.layout.objects)
            fireAfter(*placed.object);
        fireAfter(*link.band);
        link.snapshot->restore();
    }
}

BandLayout ReportEngine::measure(Band& band)
{
    BandLayout layout;
    layout.band = &band;
    // By index: the before-print event may add objects to the band.
    for (size_t i = 0; i < band.objects().size(); ++i) {
        ReportObject& object = *band.objects()[i];
        if (!object.visible)
            continue;
        fireBefore(object);
        if (!object.visible)
            continue;
        Placed placed{&object, object.rect, {}};
        if (object.kind() == ReportComponent::Kind::Memo) {
            const auto& memo = static_cast<const MemoObject&>(object);
            QString text = !memo.allowExpressions ? memo.text
                           : memo.allowHtml       ? expandForHtml(memo.text, memo.valuesAreMarkup)
                                                  : expand(memo.text);
            if (memo.suppressRepeated) {
                const auto last = m_lastPrinted.constFind(&object);
                const bool repeated = last != m_lastPrinted.constEnd() && *last == text;
                m_lastPrinted.insert(&object, text);
                if (repeated)
                    text.clear();
            }
            const std::vector<TextRun> runs =
                memo.document ? documentRuns(*memo.document, memo.font, memo.colour)
                : memo.allowHtml
                    ? htmlRuns(text, memo.font, memo.colour, [this](const QString& name) { return m_report.image(name); })
                    : plainRuns(text, memo.font, memo.colour);
            const bool turned = isTurned(memo);
            const qreal length = turned ? memo.rect.height() : memo.rect.width();
            placed.lines = layoutRuns(runs, length - 2 * memo.gapX, memo.wordWrap, m_report.metrics());
            if (memo.stretch && !turned)
                placed.rect.setHeight(qMax(memo.rect.height(), linesHeight(placed.lines) + 2 * memo.gapY));
        }
        if (object.below)
            for (const Placed& earlier : layout.objects)
                if (earlier.object == object.below)
                    placed.rect.moveTop(earlier.rect.bottom() + object.belowGap);
        layout.objects.push_back(std::move(placed));
    }
    layout.height = band.height;
    if (band.stretch) {
        if (band.rowsFollow)
            layout.height += followRows(layout);
        for (const Placed& placed : layout.objects)
            layout.height = qMax(layout.height, placed.rect.bottom());
        const qreal grown = layout.height - band.height;
        for (Placed& placed : layout.objects) {
            if (grown <= 0 || placed.object->kind() != ReportComponent::Kind::Memo
                || !static_cast<const MemoObject&>(*placed.object).growWithBand)
                continue;
            qreal bottom = placed.object->rect.bottom() + grown;
            if (band.rowsFollow) {
                // Down to the nearest object under it, keeping the gap the layout has.
                const QRectF& own = placed.object->rect;
                for (const Placed& other : layout.objects)
                    if (other.object->rect.top() >= own.bottom() - kFitTolerance)
                        bottom = qMin(bottom, other.rect.top() - (other.object->rect.top() - own.bottom()));
            }
            placed.rect.setHeight(qMax(placed.rect.height(), bottom - placed.rect.top()));
        }
    }
    return layout;
}

qreal ReportEngine::followRows(BandLayout& layout) const
{
    // Objects by their top in the layout: each moves down by the most that an
    // object ending above it grew or moved, whichever column that object is in.
    std::vector<size_t> order(layout.objects.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return layout.objects[a].object->rect.top() < layout.objects[b].object->rect.top();
    });
    for (size_t k = 0; k < order.size(); ++k) {
        Placed& placed = layout.objects[order[k]];
        const qreal top = placed.object->rect.top();
        qreal shift = 0;
        for (size_t j = 0; j < k; ++j) {
            const Placed& above = layout.objects[order[j]];
            if (above.object->rect.bottom() <= top + kFitTolerance)
                shift = qMax(shift, above.rect.bottom() - above.object->rect.bottom());
        }
        placed.rect.translate(0, shift);
    }
    // The band's end follows its lowest row, keeping the gap under it.
    qreal end = 0;
    for (const Placed& placed : layout.objects)
        end = qMax(end, placed.rect.bottom() - placed.object->rect.bottom());
    return end;
}

qreal ReportEngine::bandLeft(const Band& band) const
{
    const bool flowsInColumns = band.bandKind != BandKind::ReportTitle && band.bandKind != BandKind::ReportSummary
                                && band.bandKind != BandKind::PageHeader && band.bandKind != BandKind::PageFooter;
    return m_printable.left() + (flowsInColumns ? m_column * m_template->columnWidth() : 0);
}

void ReportEngine::place(BandLayout& layout)
{
    if (!fits(layout.height) && layout.band->allowSplit) {
        placeSplit(layout);
    } else {
        // A band taller than a whole page prints from the top and is cut at the page's end.
        if (!fits(layout.height) && !atColumnTop())
            breakBefore();
        const Kept kept = m_kept;
        const qreal top = m_y;
        const size_t firstItem = m_out.pages.empty() ? 0 : m_out.pages.back().items.size();
        output(layout, QPointF(bandLeft(*layout.band), m_y));
        m_y += layout.height;
        if (layout.band->keepWithNext) {
            // Kept with the bands before it that are kept too.
            m_kept = kept.band ? kept : Kept{layout.band, top, bandLeft(*layout.band), firstItem};
            return;
        }
    }
    m_kept = {};
}

void ReportEngine::placeSplit(BandLayout& layout)
{
    while (!stopped()) {
        const qreal available = m_bottom - m_y;
        if (fits(layout.height)) {
            output(layout, QPointF(bandLeft(*layout.band), m_y));
            m_y += layout.height;
            return;
        }
        BandLayout part = takePart(layout, available);
        if (part.objects.empty() && atColumnTop()) {
            // Nothing fits even on an empty page: print what is left and let the page cut it.
            output(layout, QPointF(bandLeft(*layout.band), m_y));
            m_y += layout.height;
            return;
        }
        if (part.objects.empty() && m_kept.band) {
            // Nothing of it fits here: the headings before it go on with it.
            breakBefore();
            continue;
        }
        m_kept = {};
        output(part, QPointF(bandLeft(*layout.band), m_y));
        m_y += part.height;
        if (layout.objects.empty())
            return;
        nextColumnOrPage();
    }
}

BandLayout ReportEngine::takePart(BandLayout& layout, qreal available)
{
    BandLayout part;
    part.band = layout.band;
    part.height = available;
    std::vector<Placed> rest;
    if (layout.band->rowsFollow) {
        // A band of rows breaks between rows: at the lowest top that fits
        // with a gap above it (no object above reaches it, so that a cell
        // stays with the heading it touches), the rows below going on whole.
        qreal cut = 0;
        for (const Placed& placed : layout.objects) {
            const qreal top = placed.rect.top();
            if (top <= cut || top > available + kFitTolerance)
                continue;
            bool reached = false;
            for (const Placed& other : layout.objects)
                reached = reached || (other.rect.top() < top - kFitTolerance && other.rect.bottom() > top - kFitTolerance);
            if (!reached)
                cut = top;
        }
        if (cut > 0) {
            for (Placed& placed : layout.objects) {
                if (placed.rect.top() < cut) {
                    part.objects.push_back(std::move(placed));
                } else {
                    placed.rect.translate(0, -cut);
                    rest.push_back(std::move(placed));
                }
            }
            part.height = cut;
            qreal restHeight = qMax<qreal>(0, layout.height - cut);
            for (const Placed& placed : rest)
                restHeight = qMax(restHeight, placed.rect.bottom());
            layout.objects = std::move(rest);
            layout.height = restHeight;
            return part;
        }
    }
    for (Placed& placed : layout.objects) {
        if (placed.rect.bottom() <= available + kFitTolerance) {
            part.objects.push_back(std::move(placed));
            continue;
        }
        // A turned memo moves whole.
        const bool memo = placed.object->kind() == ReportComponent::Kind::Memo && !placed.lines.empty()
                          && turnOf(static_cast<const MemoObject&>(*placed.object)) == 0;
        if (memo) {
            const auto& object = static_cast<const MemoObject&>(*placed.object);
            qreal used = placed.rect.top() + object.gapY;
            size_t count = 0;
            while (count < placed.lines.size() && used + placed.lines[count].height + object.gapY <= available + kFitTolerance)
                used += placed.lines[count++].height;
            if (count > 0) {
                Placed head{placed.object, placed.rect, {}};
                head.lines.assign(placed.lines.begin(), placed.lines.begin() + qsizetype(count));
                head.rect.setHeight(used + object.gapY - placed.rect.top());
                part.objects.push_back(std::move(head));
                placed.lines.erase(placed.lines.begin(), placed.lines.begin() + qsizetype(count));
                const qreal restHeight = linesHeight(placed.lines) + 2 * object.gapY;
                placed.rect = QRectF(placed.rect.left(), 0, placed.rect.width(), restHeight);
                rest.push_back(std::move(placed));
                continue;
            }
        }
        placed.rect.moveTop(qMax<qreal>(0, placed.rect.top() - available));
        rest.push_back(std::move(placed));
    }
    qreal restHeight = qMax<qreal>(0, layout.height - available);
    for (const Placed& placed : rest)
        restHeight = qMax(restHeight, placed.rect.bottom());
    layout.objects = std::move(rest);
    layout.height = restHeight;
    if (layout.objects.empty())
        part.height = qMin(part.height, available);
    return part;
}

void ReportEngine::addItem(DisplayItem item)
{
    if (m_final && !m_out.pages.empty())
        m_out.pages.back().items.push_back(std::move(item));
}

void ReportEngine::output(const BandLayout& layout, const QPointF& origin)
{
    if (!m_final)
        return;
    for (const Placed& placed : layout.objects)
        emitObject(placed, origin);
}

void ReportEngine::emitObject(const Placed& placed, const QPointF& origin)
{
    const QRectF rect = placed.rect.translated(origin);
    const ReportObject& object = *placed.object;
    if (object.fill.alpha() > 0)
        addItem(DisplayItem{DisplayItem::Kind::FillRect, rect, {}, {}, {}, Qt::NoPen, object.fill, 0, {}, object.name()});
    switch (object.kind()) {
    case ReportComponent::Kind::Memo:
        emitMemo(static_cast<const MemoObject&>(object), placed, rect);
        break;
    case ReportComponent::Kind::Picture: {
        const auto& picture = static_cast<const PictureObject&>(object);
        if (picture.image.isNull() || rect.isEmpty())
            break;
        QRectF target = rect;
        if (picture.keepAspectRatio) {
            QSizeF size = QSizeF(picture.image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF(0, 0), size);
            target.moveCenter(rect.center());
        }
        DisplayItem item{DisplayItem::Kind::Image, target, {}, {}, {}, Qt::NoPen, Qt::NoBrush, 0, picture.image, object.name()};
        addItem(std::move(item));
        break;
    }
    case ReportComponent::Kind::Line: {
        const auto& line = static_cast<const LineObject&>(object);
        addItem(DisplayItem{DisplayItem::Kind::Line, rect, {}, {}, {}, line.pen, Qt::NoBrush, 0, {}, object.name()});
        break;
    }
    case ReportComponent::Kind::Shape: {
        const auto& shape = static_cast<const ShapeObject&>(object);
        const DisplayItem::Kind kind = shape.shape == ShapeObject::Shape::Ellipse ? DisplayItem::Kind::Ellipse
                                       : shape.shape == ShapeObject::Shape::RoundRectangle ? DisplayItem::Kind::RoundRect
                                                                                            : DisplayItem::Kind::Rect;
        addItem(DisplayItem{kind, rect, {}, {}, {}, shape.pen, shape.brush, shape.radius, {}, object.name()});
        break;
    }
    case ReportComponent::Kind::Band:
        break;
    }
    emitFrame(object, rect);
}

void ReportEngine::emitMemo(const MemoObject& memo, const Placed& placed, const QRectF& rect)
{
    const int turn = turnOf(memo);
    if (turn != 0) {
        emitTurnedMemo(memo, placed, rect, turn);
        return;
    }
    const QRectF content = rect.adjusted(memo.gapX, memo.gapY, -memo.gapX, -memo.gapY);
    qreal y = firstLineTop(memo, placed.lines, content);
    for (const LaidLine& line : placed.lines) {
        // A memo that does not stretch shows the lines that start inside it.
        if (!memo.stretch && y >= content.bottom() - kFitTolerance && y > content.top())
            break;
        if (memo.clip && !memo.stretch && y + line.height > content.bottom() + kFitTolerance)
            break;
        const qreal x = lineStart(memo, line, content);
        for (const LaidPiece& piece : line.pieces) {
            const QRectF box(x + piece.x, y + line.ascent - piece.ascent, piece.width, piece.height);
            if (!piece.image.isNull())
                addItem(DisplayItem{DisplayItem::Kind::Image, box, {}, {}, {}, Qt::NoPen, Qt::NoBrush, 0, piece.image, memo.name()});
            else if (!piece.text.isEmpty())
                addItem(DisplayItem{DisplayItem::Kind::Text, box, piece.text, piece.font, piece.colour, Qt::NoPen,
                                    Qt::NoBrush, 0, {}, memo.name()});
        }
        y += line.height;
    }
}

void ReportEngine::emitTurnedMemo(const MemoObject& memo, const Placed& placed, const QRectF& rect, int turn)
{
    // The lines are placed in the memo's own turned frame, as an unturned
    // memo of the turned box would place them, then each text's corner is
    // carried onto the page.
    const QSizeF local = turn == 180 ? rect.size() : rect.size().transposed();
    const QRectF content = QRectF(QPointF(0, 0), local).adjusted(memo.gapX, memo.gapY, -memo.gapX, -memo.gapY);
    const auto toPage = [&](const QPointF& p) {
        switch (turn) {
        case 90:
            return QPointF(rect.left() + p.y(), rect.bottom() - p.x());
        case 180:
            return QPointF(rect.right() - p.x(), rect.bottom() - p.y());
        default: // 270
            return QPointF(rect.right() - p.y(), rect.top() + p.x());
        }
    };
    qreal y = firstLineTop(memo, placed.lines, content);
    for (const LaidLine& line : placed.lines) {
        if (y >= content.bottom() - kFitTolerance && y > content.top())
            break;
        if (memo.clip && y + line.height > content.bottom() + kFitTolerance)
            break;
        const qreal x = lineStart(memo, line, content);
        for (const LaidPiece& piece : line.pieces) {
            if (piece.text.isEmpty() || !piece.image.isNull())
                continue;
            const QPointF corner = toPage(QPointF(x + piece.x, y + line.ascent - piece.ascent));
            DisplayItem item{DisplayItem::Kind::Text, QRectF(corner, QSizeF(piece.width, piece.height)), piece.text,
                             piece.font, piece.colour, Qt::NoPen, Qt::NoBrush, 0, {}, memo.name()};
            item.rotation = turn;
            addItem(std::move(item));
        }
        y += line.height;
    }
}

void ReportEngine::emitFrame(const ReportObject& object, const QRectF& rect)
{
    const FrameLines& frame = object.frame;
    auto line = [&](const QPointF& from, const QPointF& to) {
        addItem(DisplayItem{DisplayItem::Kind::Line, QRectF(from, to), {}, {}, {}, frame.pen, Qt::NoBrush, 0, {}, object.name()});
    };
    if (frame.top)
        line(rect.topLeft(), rect.topRight());
    if (frame.bottom)
        line(rect.bottomLeft(), rect.bottomRight());
    if (frame.left)
        line(rect.topLeft(), rect.bottomLeft());
    if (frame.right)
        line(rect.topRight(), rect.bottomRight());
}

void ReportEngine::newPage()
{
    if (m_pageOpen)
        endPage();
    m_pageOpen = true;
    PreparedPage page;
    page.size = m_template->pageSize();
    page.templateName = m_template->name();
    m_out.pages.push_back(std::move(page));
    ++m_pagesOfTemplate;
    state().page = m_out.pageCount();
    m_column = 0;
    m_y = m_printable.top();
    m_bottom = m_printable.bottom();
    if (Band* footer = m_template->bandOf(BandKind::PageFooter))
        m_bottom -= footer->height;
    Band* header = m_template->bandOf(BandKind::PageHeader);
    if (header && (m_pagesOfTemplate > 1 || header->printOnFirstPage))
        showBand(*header, Placement::PageHeader);
    m_columnTop = m_y;
}

void ReportEngine::endPage()
{
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    // Where a template that prints on the previous page would go on.
    m_lastY = m_y;
    m_lastBottom = m_bottom;
    m_lastColumnTop = m_columnTop;
    if (m_continued) {
        // The page keeps the footer of the template that opened it.
        m_continued = false;
        return;
    }
    if (Band* footer = m_template->bandOf(BandKind::PageFooter))
        showBand(*footer, Placement::PageFooter);
}

bool ReportEngine::continuePreviousPage(ReportPage& page)
{
    if (!page.printOnPreviousPage || page.columns > 1 || m_pageOpen || m_out.pages.empty())
        return false;
    const QSizeF last = m_out.pages.back().size;
    const QSizeF own = page.pageSize();
    if (qAbs(last.width() - own.width()) > kFitTolerance || qAbs(last.height() - own.height()) > kFitTolerance)
        return false;
    m_pageOpen = true;
    m_continued = true;
    ++m_pagesOfTemplate;
    state().page = m_out.pageCount();
    m_column = 0;
    m_y = m_lastY;
    m_bottom = m_lastBottom;
    m_columnTop = m_lastColumnTop;
    return true;
}

void ReportEngine::breakBefore(bool newPageOnly)
{
    const Kept kept = m_kept;
    m_kept = {};
    // Bands at the top of their column stay: going on would not bring them nearer.
    const bool move = kept.band && kept.top > m_columnTop + kFitTolerance;
    const qreal height = m_y - kept.top;
    const int fromPage = m_out.pageCount() - 1;
    std::vector<DisplayItem> items;
    if (move && !m_out.pages.empty()) {
        std::vector<DisplayItem>& open = m_out.pages.back().items;
        const auto first = open.begin() + qsizetype(qMin(kept.firstItem, open.size()));
        items.assign(std::make_move_iterator(first), std::make_move_iterator(open.end()));
        open.erase(first, open.end());
        m_y = kept.top;
    }
    if (newPageOnly)
        newPage();
    else
        nextColumnOrPage();
    if (!move)
        return;
    const QPointF shift(bandLeft(*kept.band) - kept.left, m_y - kept.top);
    for (DisplayItem& item : items) {
        item.rect.translate(shift);
        addItem(std::move(item));
    }
    // Their outline entries (and those of the band that follows them) go along.
    for (OutlineEntry& entry : m_out.outline)
        if (entry.page == fromPage && entry.top >= kept.top - kFitTolerance) {
            entry.page = m_out.pageCount() - 1;
            entry.top += shift.y();
        }
    m_y += height;
}

void ReportEngine::nextColumnOrPage()
{
    if (m_column + 1 < m_template->columns) {
        ++m_column;
        m_y = m_columnTop;
        return;
    }
    newPage();
}

PreparedReport ReportEngine::prepare(Report& report)
{
    report.m_stopRequested = false;
    report.m_running = true;
    int totalPages = 0;
    if (report.doublePass) {
        ReportEngine firstPass(report, false, 0);
        totalPages = firstPass.run().pageCount();
    }
    PreparedReport prepared;
    if (!report.m_stopRequested) {
        ReportEngine finalPass(report, true, totalPages);
        prepared = finalPass.run();
    }
    report.m_running = false;
    return prepared;
}

PreparedReport prepareReport(Report& report)
{
    return ReportEngine::prepare(report);
}

} // namespace report
