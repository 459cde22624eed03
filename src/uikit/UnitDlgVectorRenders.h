#pragma once
// The vector icon service: a library of icon texts in the system's small
// vector language, rendered by name at any size and kept in a bounded cache.
//
// An icon text is a list of "|"-separated items whose ":"-separated fields
// start with a command letter: N (name), C and F (line and fill colour),
// L (line), R (rectangle), A (arc) and P (polygon control). Coordinates are
// thousandths of the rendered height. Names combine with "+" ("Lupa+Fade+
// SignoMas": the magnifier faded, the plus sign over it), and a name that
// begins with "Sim_" is drawn mirrored.

#include "core/ColourGeometry.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>

class Canvas;

class TDlgVectorRenders
{
public:
    TDlgVectorRenders();

    // Drawn when neither the name asked for nor "Default" exists.
    QString DefaultIconMacro;
    // When not 0, items in $996416 are drawn in ColorMain1 and items in
    // $E3A23E in ColorMain2.
    TColor ColorMain1 = 0;
    TColor ColorMain2 = 0;
    // When not clNone, opaque white is drawn in this colour instead.
    TColor SustituirBlancoPor = Colors::clNone;
    // Kept for the icon editor; disabled icons are drawn in silver (their white parts kept).
    TColor ColorInactivo = Colors::clSilver;

    // Replaces the library with the texts separated by carriage returns.
    void SetListaDeIconos(const QString& s);
    // The icon editor's changes to the library, in place.
    void SetIcono(int index, const QString& text);
    void AddIcono(const QString& text);
    void DeleteIcono(int index);

    // Lines muted in the icon editor: while the list is not empty, every item
    // whose key (MuteIconName, "_" and the item) is listed is not drawn.
    QSet<QString> MuteList;
    // The name of the icon open in the editor.
    QString MuteIconName;
    // The library's texts in order.
    const QStringList& ListaDeIconos() const { return m_library; }
    // The names of the library's icons in order.
    QStringList IconNames() const;
    // True when the library holds an icon of the name (any case).
    bool HasIcon(const QString& name) const { return BuscaIcono(name) >= 0; }

    // Draws the icon (or "+" combination) at w x h pixels with its top-left
    // corner at the offset, blended by alpha; disabled draws it in silver (white kept);
    // rePintar draws the cached entry again.
    void RenderIcon(Canvas& dest, const QString& nombre, int w, int h, int offsetX, int offsetY, bool disabled,
                    bool rePintar);
    // The cached image of the icon, rendered when missing.
    QImage Icon(const QString& nombre, int w, int h, bool disabled = false, bool rePintar = false);
    // Draws the icon (or combination) straight onto the canvas without the
    // cache, so that a recording canvas shows its shapes.
    void DrawIcon(Canvas& canvas, const QString& nombre, int w, int h, bool disabled);

    // A man's or a woman's silhouette alto pixels high at the offset, filled
    // in the colour from the feet up to the percentage of its height. Raises
    // AppError "E1626udvr: Not found"..."" when the library lacks it.
    void RenderCompo(Canvas& dest, bool esHombre, int alto, int offsetX, int offsetY, double porcentaje,
                     TColor32 color32);

    // How RenderMacro treats what the canvas already holds.
    enum class Background
    {
        Clear,        // fully transparent first
        Keep,         // drawn over it (parts of a combination)
        Checkerboard, // opaque white with a faint checkerboard (the editor's view)
    };
    // Draws one icon text at W x H on the canvas.
    void RenderMacro(Canvas& canvas, const QString& text, int w, int h, bool disabled, bool mirror,
                     Background background = Background::Clear);

    // The colour of a colour text; raises ColorConversionError.
    static TColor ColorDeTexto(const QString& text);

    // Frees every cached render.
    void LiberaRenders();
    int CacheCount() const { return int(m_cache.size()); }
    // The most renders kept; the least recently used go first.
    void SetCacheLimit(int entries);
    int CacheLimit() const { return m_cacheLimit; }

    // Where problems with icon texts are reported (the program log by
    // default); each problem is reported once.
    void SetProblemReporter(std::function<void(const QString&)> reporter);

    // The library entry that begins with "N:" + name + "|" (any case); -1
    // when none.
    int BuscaIcono(const QString& name) const;

private:
    struct CacheKey
    {
        QString name; // as drawn: blanks written "_", case folded, "+" kept
        int w = 0;
        int h = 0;
        bool disabled = false;
        TColor main1 = 0;
        TColor main2 = 0;
        TColor white = 0;
        bool operator==(const CacheKey&) const = default;
    };
    friend size_t qHash(const CacheKey& key, size_t seed);
    struct CacheEntry
    {
        CacheKey key;
        QImage image;
    };

    QString TextOfIcon(const QString& name) const;
    void Reindex();
    QImage Render(const QString& name, int w, int h, bool disabled);
    void DrawComposition(Canvas& canvas, const QString& name, int w, int h, bool disabled);
    TColor32 ItemColour(const QString& text, bool disabled, bool& ok);
    void ReportOnce(const QString& problem);

    QStringList m_library;
    QHash<QString, int> m_index; // lower-case name -> first entry
    std::list<CacheEntry> m_cache; // most recently used first
    QHash<CacheKey, std::list<CacheEntry>::iterator> m_cacheIndex;
    int m_cacheLimit = 2000;
    std::function<void(const QString&)> m_reporter;
    QSet<QString> m_reported;
};

// The renderer of the run, or null before CargaIconosVectoriales.
TDlgVectorRenders* DlgVectorRenders();

// Creates the renderer once, loads the built-in icon library into it and
// gives it the palette's two icon colours; does nothing when it exists.
void CargaIconosVectoriales();

// The built-in icon texts (one per icon, in the library's order) as stored
// in the program's resources.
QStringList BuiltInIconTexts();
