#include "uikit/UnitDlgVectorRenders.h"

#include "core/ColourScheme.h"
#include "core/Errors.h"
#include "core/LogFile.h"
#include "core/NumberText.h"
#include "core/TextRoutines.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QFile>

#include <memory>

namespace {

// The two library colours that the main window recolours.
constexpr TColor kLibraryMain1 = 0x996416;
constexpr TColor kLibraryMain2 = 0xE3A23E;
constexpr TColor32 kOpaqueWhite = 0xFFFFFFFF;
constexpr TColor32 kNoColour = 0;
constexpr int kDesignUnits = 1000;
// Fade leaves at most this alpha.
constexpr int kFadeAlpha = 0x80;

std::unique_ptr<TDlgVectorRenders>& instance()
{
    static std::unique_ptr<TDlgVectorRenders> renderer;
    return renderer;
}

int field(const QStringList& fields, int i)
{
    if (i >= fields.size())
        return 0;
    bool ok = false;
    const int value = fields.at(i).trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString normalisedName(const QString& name)
{
    QString n = name.isEmpty() ? QStringLiteral("Default") : name;
    n.replace(u' ', u'_');
    return n;
}

// Every pixel above the fade alpha drops to it, its colour kept.
void fade(QImage& image)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) > kFadeAlpha)
                line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), kFadeAlpha);
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The drawing state of one icon text.
struct MacroState
{
    MacroState(Canvas& target, double unitScale, double width)
        : canvas(target), scale(unitScale), strokeWidth(width)
    {
    }

    Canvas& canvas;
    double scale;          // pixels per design unit: H / 1000
    double strokeWidth;    // grown on each side of a line
    TColor32 line = kNoColour;
    TColor32 fill = kNoColour;
    bool polygonMode = false;
    QPolygonF polygon;

    QPointF point(int x, int y) const { return QPointF(x * scale, y * scale); }

    QPen pen() const
    {
        return QPen(QColor::fromRgba(line), 2.0 * strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    }

    void segment(const QPointF& a, const QPointF& b)
    {
        if (polygonMode) {
            polygon << a << b;
            return;
        }
        if (qAlpha(line) != 0)
            canvas.drawLine(a, b, pen());
    }

    void closePolygon()
    {
        if (polygon.size() >= 2) {
            if (fill != kNoColour)
                canvas.fillPolygon(polygon, QColor::fromRgba(fill), Qt::WindingFill);
            if (qAlpha(line) != 0)
                canvas.strokePolyline(polygon, pen(), true);
        }
        polygon.clear();
    }
};

} // namespace

size_t qHash(const TDlgVectorRenders::CacheKey& key, size_t seed)
{
    return qHashMulti(seed, key.name, key.w, key.h, key.disabled, key.main1, key.main2, key.white);
}

TDlgVectorRenders::TDlgVectorRenders()
    : DefaultIconMacro(QStringLiteral("N:Nombre|C:Red|R:200:200:800:800|"))
{
    m_reporter = [](const QString& problem) {
        try {
            AppendToLog(problem);
        } catch (const AppError&) {
            DebugOut(problem); // a log that cannot be written must not stop painting
        }
    };
}

void TDlgVectorRenders::SetListaDeIconos(const QString& s)
{
    m_library = s.split(u'\r');
    if (!m_library.isEmpty() && m_library.last().isEmpty())
        m_library.removeLast();
    Reindex();
}

void TDlgVectorRenders::SetIcono(int index, const QString& text)
{
    if (index < 0 || index >= m_library.size())
        return;
    m_library[index] = text;
    Reindex();
}

void TDlgVectorRenders::AddIcono(const QString& text)
{
    m_library.append(text);
    Reindex();
}

void TDlgVectorRenders::DeleteIcono(int index)
{
    if (index < 0 || index >= m_library.size())
        return;
    m_library.removeAt(index);
    Reindex();
}

void TDlgVectorRenders::Reindex()
{
    m_index.clear();
    for (int i = 0; i < m_library.size(); ++i) {
        const QString& entry = m_library.at(i);
        if (!entry.startsWith(QLatin1String("N:")))
            continue;
        const int bar = entry.indexOf(u'|');
        if (bar < 0)
            continue;
        const QString key = entry.mid(2, bar - 2).toLower();
        if (!m_index.contains(key))
            m_index.insert(key, i);
    }
}

QStringList TDlgVectorRenders::IconNames() const
{
    QStringList names;
    for (const QString& entry : m_library) {
        const int bar = entry.indexOf(u'|');
        if (entry.startsWith(QLatin1String("N:")) && bar > 2)
            names << entry.mid(2, bar - 2);
    }
    return names;
}

int TDlgVectorRenders::BuscaIcono(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

TColor TDlgVectorRenders::ColorDeTexto(const QString& text)
{
    return ColorFromText(text);
}

QString TDlgVectorRenders::TextOfIcon(const QString& name) const
{
    int i = BuscaIcono(name);
    if (i < 0)
        i = BuscaIcono(QStringLiteral("Default"));
    return i < 0 ? DefaultIconMacro : m_library.at(i);
}

void TDlgVectorRenders::SetProblemReporter(std::function<void(const QString&)> reporter)
{
    m_reporter = std::move(reporter);
}

void TDlgVectorRenders::ReportOnce(const QString& problem)
{
    if (m_reported.contains(problem))
        return;
    m_reported.insert(problem);
    if (m_reporter)
        m_reporter(problem);
}

TColor32 TDlgVectorRenders::ItemColour(const QString& text, bool disabled, bool& ok)
{
    ok = true;
    TColor colour = 0;
    try {
        colour = ColorDeTexto(text);
    } catch (const ColorConversionError&) {
        ok = false;
        return kNoColour;
    }
    // clNone stays "no colour" in the disabled form too: silver applies to
    // what is drawn, so outlines without a fill do not turn into discs.
    if (colour == Colors::clNone)
        return kNoColour;
    if (ColorMain1 != 0 && colour == kLibraryMain1)
        colour = ColorMain1;
    if (ColorMain2 != 0 && colour == kLibraryMain2)
        colour = ColorMain2;
    // The disabled form draws in silver and keeps the white fills white, so
    // that the greyed picture still shows its drawing instead of a flat
    // silver shape.
    if (disabled && colour != Colors::clWhite)
        colour = Colors::clSilver;
    TColor32 result = ColorToColor32(colour);
    if (result == kOpaqueWhite && SustituirBlancoPor != Colors::clNone)
        result = ColorToColor32(SustituirBlancoPor);
    return result;
}

void TDlgVectorRenders::RenderMacro(Canvas& canvas, const QString& text, int w, int h, bool disabled, bool mirror,
                                    Background background)
{
    Q_UNUSED(w);
    switch (background) {
    case Background::Clear:
        canvas.clear(Qt::transparent);
        break;
    case Background::Keep:
        break;
    case Background::Checkerboard: {
        canvas.clear(Qt::white);
        const QColor square(0, 0, 0, 0x14);
        for (int row = 0; row * 10 < canvas.size().height(); ++row)
            for (int col = 0; col * 10 < canvas.size().width(); ++col)
                if ((row + col) % 2 != 0)
                    canvas.fillRect(QRectF(col * 10, row * 10, 10, 10), square);
        break;
    }
    }

    MacroState state(canvas, double(h) / kDesignUnits, h / 60.0);
    const QStringList items = text.split(u'|');
    QList<QStringList> lines; // the L items, for the mirror pass
    const bool muting = !MuteList.isEmpty();
    for (const QString& item : items) {
        const QStringList f = item.split(u':');
        const QString command = f.first();
        if (command.isEmpty())
            continue;
        if (muting && MuteList.contains(MuteIconName + u'_' + item))
            continue;
        if (command == QLatin1String("P")) {
            const QString widthField = f.value(2).trimmed();
            if (!widthField.isEmpty() && widthField != QLatin1String("0"))
                state.strokeWidth = StrToFloatAny(widthField, 0.0) / 100.0 * h / 40.0;
            if (state.polygonMode)
                state.closePolygon();
            // Any second field but "1" starts a new polygon: points an arc
            // left behind outside polygon mode do not join it.
            state.polygonMode = f.value(1) != QLatin1String("1");
            if (state.polygonMode)
                state.polygon.clear();
        } else if (command == QLatin1String("C") || command == QLatin1String("F")) {
            bool ok = true;
            const TColor32 colour = ItemColour(f.value(1), disabled, ok);
            if (!ok) {
                ReportOnce(QStringLiteral("Vector icon \"%1\": colour \"%2\" is not a colour; item skipped")
                               .arg(SepField(text, 1, u'|').mid(2), f.value(1)));
                continue;
            }
            (command == QLatin1String("C") ? state.line : state.fill) = colour;
        } else if (command == QLatin1String("L")) {
            state.segment(state.point(field(f, 1), field(f, 2)), state.point(field(f, 3), field(f, 4)));
            lines << f;
        } else if (command == QLatin1String("R")) {
            const QPointF a = state.point(field(f, 1), field(f, 2));
            const QPointF b = state.point(field(f, 3), field(f, 2));
            const QPointF c = state.point(field(f, 3), field(f, 4));
            const QPointF d = state.point(field(f, 1), field(f, 4));
            state.segment(a, b);
            state.segment(b, c);
            state.segment(c, d);
            state.segment(d, a);
        } else if (command == QLatin1String("A")) {
            if (!state.polygonMode)
                state.polygon.clear();
            const QPointF centre = state.point(field(f, 1), field(f, 2));
            AñadeArcoAlPoligono(state.polygon, centre.x(), centre.y(), field(f, 3) * state.scale,
                                field(f, 4) / double(kDesignUnits), field(f, 5) / double(kDesignUnits));
            if (!state.polygonMode) {
                if (state.fill != kNoColour)
                    canvas.fillPolygon(state.polygon, QColor::fromRgba(state.fill), Qt::OddEvenFill);
                if (qAlpha(state.line) != 0)
                    canvas.strokePolyline(state.polygon, state.pen(), false);
            }
        }
    }
    if (mirror) {
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const QStringList& f = *it;
            state.segment(state.point(kDesignUnits - field(f, 3), field(f, 4)),
                          state.point(kDesignUnits - field(f, 1), field(f, 2)));
        }
    }
    if (state.polygonMode)
        state.closePolygon();
}

void TDlgVectorRenders::DrawComposition(Canvas& canvas, const QString& name, int w, int h, bool disabled)
{
    const QString drawn = normalisedName(name);
    if (!drawn.contains(u'+')) {
        const bool mirror = drawn.startsWith(QLatin1String("Sim_"), Qt::CaseInsensitive);
        RenderMacro(canvas, TextOfIcon(drawn), w, h, disabled, mirror, Background::Keep);
        return;
    }
    const QStringList parts = drawn.split(u'+');
    // What was drawn before the latest Fade, faded. A Fade at the end fades
    // the whole icon too: callers write "TresPuntos+Fade" for faded dots.
    QImage base;
    QStringList since;
    for (int i = 0; i < parts.size(); ++i) {
        const bool isFade = parts[i].compare(QLatin1String("Fade"), Qt::CaseInsensitive) == 0;
        if (!isFade) {
            since << parts[i];
            continue;
        }
        ImageCanvas layer(QSize(w, h));
        if (!base.isNull())
            layer.drawImage(QPointF(0, 0), base);
        for (const QString& part : std::as_const(since))
            RenderMacro(layer, TextOfIcon(part), w, h, disabled, false, Background::Keep);
        base = layer.takeImage();
        fade(base);
        since.clear();
    }
    if (!base.isNull())
        canvas.drawImage(QPointF(0, 0), base);
    for (const QString& part : std::as_const(since))
        RenderMacro(canvas, TextOfIcon(part), w, h, disabled, false, Background::Keep);
}

void TDlgVectorRenders::DrawIcon(Canvas& canvas, const QString& nombre, int w, int h, bool disabled)
{
    DrawComposition(canvas, nombre, w, h, disabled);
}

QImage TDlgVectorRenders::Render(const QString& name, int w, int h, bool disabled)
{
    ImageCanvas canvas(QSize(qMax(1, w), qMax(1, h)));
    DrawComposition(canvas, name, w, h, disabled);
    return canvas.takeImage();
}

QImage TDlgVectorRenders::Icon(const QString& nombre, int w, int h, bool disabled, bool rePintar)
{
    const CacheKey key{normalisedName(nombre).toLower(), w, h, disabled, ColorMain1, ColorMain2, SustituirBlancoPor};
    auto found = m_cacheIndex.find(key);
    if (found != m_cacheIndex.end()) {
        if (!rePintar) {
            m_cache.splice(m_cache.begin(), m_cache, found.value());
            return m_cache.front().image;
        }
        m_cache.erase(found.value());
        m_cacheIndex.erase(found);
    }
    m_cache.push_front(CacheEntry{key, Render(nombre, w, h, disabled)});
    m_cacheIndex.insert(key, m_cache.begin());
    while (int(m_cache.size()) > m_cacheLimit) {
        m_cacheIndex.remove(m_cache.back().key);
        m_cache.pop_back();
    }
    return m_cache.front().image;
}

void TDlgVectorRenders::RenderIcon(Canvas& dest, const QString& nombre, int w, int h, int offsetX, int offsetY,
                                   bool disabled, bool rePintar)
{
    if (w <= 0 || h <= 0)
        return;
    dest.drawImage(QPointF(offsetX, offsetY), Icon(nombre, w, h, disabled, rePintar));
}

void TDlgVectorRenders::LiberaRenders()
{
    m_cache.clear();
    m_cacheIndex.clear();
}

void TDlgVectorRenders::SetCacheLimit(int entries)
{
    m_cacheLimit = qMax(1, entries);
    while (int(m_cache.size()) > m_cacheLimit) {
        m_cacheIndex.remove(m_cache.back().key);
        m_cache.pop_back();
    }
}

void TDlgVectorRenders::RenderCompo(Canvas& dest, bool esHombre, int alto, int offsetX, int offsetY,
                                    double porcentaje, TColor32 color32)
{
    const QString name = esHombre ? QStringLiteral("Sim_Hombre") : QStringLiteral("Sim_Mujer");
    const int index = BuscaIcono(name);
    if (index < 0)
        throw AppError(QStringLiteral("E1626udvr: Not found\"%1\"").arg(name));
    auto map = [&](double x, double y) {
        return QPointF(offsetX + (x - 330) * alto / kDesignUnits, offsetY + y * alto / kDesignUnits);
    };
    const double level = kDesignUnits - porcentaje * 10.0;
    if (level < kDesignUnits) {
        const QPolygonF filled({map(333, level), map(667, level), map(667, 1000), map(333, 1000)});
        dest.fillPolygon(filled, QColor::fromRgba(color32), Qt::OddEvenFill);
    }
    QPolygonF outline;
    QList<QStringList> lines;
    for (const QString& item : m_library.at(index).split(u'|')) {
        const QStringList f = item.split(u':');
        if (f.first() == QLatin1String("L"))
            lines << f;
    }
    for (const QStringList& f : lines)
        outline << map(field(f, 1), field(f, 2)) << map(field(f, 3), field(f, 4));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it)
        outline << map(kDesignUnits - field(*it, 3), field(*it, 4)) << map(kDesignUnits - field(*it, 1), field(*it, 2));
    const QPolygonF band({map(330, 0), map(670, 0), map(670, 1000), map(330, 1000)});
    dest.fillPolygons({band, outline}, QColor(Qt::white), Qt::OddEvenFill);
}

TDlgVectorRenders* DlgVectorRenders()
{
    return instance().get();
}

QStringList BuiltInIconTexts()
{
    Q_INIT_RESOURCE(VectorIcons);
    QFile file(QStringLiteral(":/uikit/VectorIcons.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList texts;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString entry = QString(line).remove(u'\r').trimmed();
        if (entry.startsWith(QLatin1String("N:")))
            texts << entry;
    }
    return texts;
}

void CargaIconosVectoriales()
{
    if (instance())
        return;
    instance() = std::make_unique<TDlgVectorRenders>();
    QString library;
    for (const QString& text : BuiltInIconTexts())
        library += text + u'\r';
    instance()->SetListaDeIconos(library);
    instance()->ColorMain1 = QColorToColor(Palette().ColorIconMain1);
    instance()->ColorMain2 = QColorToColor(Palette().ColorIconMain2);
}
