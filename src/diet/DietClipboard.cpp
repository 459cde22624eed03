/*
 * Turns a rectangle of diet cells into one comma-separated text and back, and writes it over
 * another rectangle. For a copy, Extraer takes the cells and Codificar writes them after the
 * window's mark; for a paste, Decodificar checks the mark and rebuilds the Bloque that Pegar lays
 * down. The text does not name its fields, so Codificar and Decodificar must keep the same field
 * order. The mark is not remembered here: the caller keeps the one from NuevaMarca and passes it
 * to both.
 */
#include "diet/DietClipboard.h"

#include "diet/DietStructure.h"

#include "core/Identifiers.h"

#include <algorithm>

namespace DietClipboard {

namespace {

const QString Prefijo = QStringLiteral("Velmora11:");
// The most cells a diet can hold (42 days by 5 rows, 31 by 30).
constexpr int MaxCeldas = 31 * 30;

// Extraer, Pegar and Cortar test both corners with this before they index Platos, which does no
// bounds check of its own.
bool dentro(const TDieta_Q11& d, int x, int y)
{
    return x >= 0 && y >= 0 && x < d.GetNumDias() && y < d.GetNumPlatos();
}

// Reads the fields of the text one by one: a field ends at the next comma;
// past the end every field is empty.
class Lector
{
public:
    explicit Lector(const QString& s) : m_s(s) {}
    QString campo(bool& faltaba)
    {
        // An empty field is not a missing one: "7,," gives "7", then an empty field that is
        // present, then a missing one. In numero the empty one fails to parse, while the missing
        // one reads as 0.
        faltaba = m_pos >= m_s.size();
        if (faltaba)
            return QString();
        const qsizetype coma = m_s.indexOf(u',', m_pos);
        const qsizetype fin = coma < 0 ? m_s.size() : coma;
        const QString f = m_s.mid(m_pos, fin - m_pos);
        m_pos = fin + 1;
        return f;
    }
    bool entero(int& v, QString* error)
    {
        return numero(v, error, [](const QString& f, bool* ok) { return f.toInt(ok); },
                      "'%1' is not a valid integer value");
    }
    bool real(float& v, QString* error)
    {
        return numero(v, error, [](const QString& f, bool* ok) { return float(f.toDouble(ok)); },
                      "'%1' is not a valid floating point value");
    }

private:
    // The next field read by `parse`; a missing field reads as 0. A field
    // that does not parse gives false and the message `invalid` (its "%1"
    // the field) in `error`.
    template <typename T, typename Parse>
    bool numero(T& v, QString* error, Parse parse, const char* invalid)
    {
        bool faltaba = false;
        const QString f = campo(faltaba);
        if (faltaba) {
            v = 0;
            return true;
        }
        bool ok = false;
        v = parse(f, &ok);
        if (!ok && error)
            *error = QString::fromLatin1(invalid).arg(f);
        return ok;
    }

    // Only a reference, so the string must outlive the reader; Decodificar keeps it in a local.
    const QString& m_s;
    qsizetype m_pos = 0;
};

} // namespace

QString NuevaMarca()
{
    // The mark must hold no comma, because Decodificar takes the first comma of the text as its
    // end.
    QString s = Prefijo;
    for (int i = 0; i < 5; ++i)
        s += QChar(u'A' + RandomBetween(0, 25));
    return s;
}

bool EsDeLaMarca(const QString& texto, const QString& marca)
{
    // Every text starts with an empty string, so without the first test an empty mark would claim
    // any text.
    return !marca.isEmpty() && texto.startsWith(marca, Qt::CaseInsensitive);
}

Bloque Extraer(const TDieta_Q11& dieta, QPoint a, QPoint b)
{
    Bloque k;
    // A corner outside the diet or a reversed rectangle gives a block of 0 by 0, which Pegar
    // ignores.
    if (!dentro(dieta, a.x(), a.y()) || !dentro(dieta, b.x(), b.y()) || b.x() < a.x() || b.y() < a.y())
        return k;
    k.W = b.x() - a.x() + 1;
    k.H = b.y() - a.y() + 1;
    // Days outside and rows inside is the order Bloque::at relies on: with H = 3, day 1 row 2 is
    // cell 1 * 3 + 2 = 5.
    for (int x = a.x(); x <= b.x(); ++x)
        for (int y = a.y(); y <= b.y(); ++y)
            k.celdas.push_back(dieta.Platos[size_t(x)][size_t(y)]);
    return k;
}

QString EscaparNota(const QString& nota)
{
    QString s;
    s.reserve(nota.size());
    for (const QChar c : nota) {
        switch (c.unicode()) {
        // Without this, a note that really contains "<44>" would come back as a comma; it is
        // stored as "<60>44>" instead.
        case u'<': s += QStringLiteral("<60>"); break;
        case u',': s += QStringLiteral("<44>"); break;
        case u'\r': s += QStringLiteral("<13>"); break;
        case u'\n': s += QStringLiteral("<10>"); break;
        case u'\t': s += QStringLiteral("<9>"); break;
        default: s += c;
        }
    }
    return s;
}

QString LeerNota(const QString& campo)
{
    static const std::pair<const char*, QChar> codigos[] = {
        {"<60>", u'<'}, {"<44>", u','}, {"<13>", u'\r'}, {"<10>", u'\n'}, {"<9>", u'\t'}};
    QString s;
    s.reserve(campo.size());
    // A single pass that resumes after each code, so "<60>44>" gives "<44>" and is not decoded
    // again. A "<" that starts no known code is copied as it is.
    for (qsizetype i = 0; i < campo.size();) {
        bool hecho = false;
        if (campo[i] == u'<')
            for (const auto& [codigo, c] : codigos) {
                const QLatin1StringView v(codigo);
                if (QStringView(campo).mid(i).startsWith(v)) {
                    s += c;
                    i += v.size();
                    hecho = true;
                    break;
                }
            }
        if (!hecho)
            s += campo[i++];
    }
    return s;
}

QString Codificar(const QString& marca, const Bloque& k)
{
    QString s = marca + u',' + QString::number(k.W) + u',' + QString::number(k.H) + u',';
    for (const tPlato& p : k.celdas) {
        s += QString::number(p.Grupo) + u',' + QString::number(p.Receta) + u',' + QString::number(p.Gramos) + u','
             + QString::number(p.Bloqueado) + u',' + EscaparNota(p.Nota) + u',' + QString::number(p.Resaltar) + u','
             + (p.DiaLibre ? u'S' : u'N') + u',';
        // Fifteen digits bring a float back exactly, and QString::number writes a decimal point
        // whatever the locale, so a value never adds a comma.
        for (const tPremisaPlato& e : p.PremisasPlato)
            s += QString::number(double(e.Objetivo), 'g', 15) + u',';
    }
    return s;
}

std::optional<Bloque> Decodificar(const QString& texto, const QString& marca, QString* error)
{
    if (!EsDeLaMarca(texto, marca)) {
        if (error)
            *error = QStringLiteral("the text is not a block of this window");
        return std::nullopt;
    }
    const qsizetype coma = texto.indexOf(u',');
    const QString resto = coma < 0 ? QString() : texto.mid(coma + 1);
    Lector r(resto);
    Bloque k;
    if (!r.entero(k.W, error) || !r.entero(k.H, error))
        return std::nullopt;
    // Checked before the resize, so a bad size allocates nothing. The product is taken in 64 bits,
    // as 65536 by 65536 would overflow an int; the sign tests catch two negatives, whose product
    // is positive.
    if (k.W < 0 || k.H < 0 || qint64(k.W) * k.H > MaxCeldas) {
        if (error)
            *error = QStringLiteral("a block of %1 by %2 cells does not fit a diet").arg(k.W).arg(k.H);
        return std::nullopt;
    }
    k.celdas.resize(size_t(k.W) * size_t(k.H));
    for (tPlato& p : k.celdas) {
        bool faltaba = false;
        if (!r.entero(p.Grupo, error) || !r.entero(p.Receta, error) || !r.entero(p.Gramos, error)
            || !r.entero(p.Bloqueado, error))
            return std::nullopt;
        p.Nota = LeerNota(r.campo(faltaba));
        if (!r.entero(p.Resaltar, error))
            return std::nullopt;
        p.DiaLibre = r.campo(faltaba) == QLatin1String("S");
        for (tPremisaPlato& e : p.PremisasPlato)
            if (!r.real(e.Objetivo, error))
                return std::nullopt;
    }
    return k;
}

std::vector<QPoint> Pegar(TDieta_Q11& dieta, const Bloque& k, QPoint a, QPoint b, bool soloNotas)
{
    std::vector<QPoint> escritas;
    if (k.W <= 0 || k.H <= 0 || !dentro(dieta, a.x(), a.y()) || !dentro(dieta, b.x(), b.y()))
        return escritas;
    // The block position advances on unselected cells too, which keeps the pattern aligned: a
    // block of 2 days over 5 uses its days 0, 1, 0, 1, 0.
    int bx = 0;
    for (int x = a.x(); x <= b.x(); ++x) {
        int by = 0;
        for (int y = a.y(); y <= b.y(); ++y) {
            tPlato& t = dieta.Platos[size_t(x)][size_t(y)];
            const tPlato& o = k.at(bx, by);
            if (t.Selected) {
                if (!soloNotas) {
                    t.Grupo = o.Grupo;
                    t.Receta = o.Receta;
                    t.Gramos = o.Gramos;
                    t.Bloqueado = o.Bloqueado;
                    t.Resaltar = o.Resaltar;
                    // The target's own day takes the block's free-day mark
                    // (all its rows, emptied when it becomes free).
                    if (o.DiaLibre != t.DiaLibre)
                        DietStructure::DiaLibre(dieta, x);
                    // Cleared, not copied: the old alert spoke of the replaced recipe, and the
                    // text carries none.
                    t.Alerta.clear();
                    for (size_t e = 0; e < t.PremisasPlato.size(); ++e)
                        t.PremisasPlato[e].Objetivo = o.PremisasPlato[e].Objetivo;
                }
                // Written after the free-day step, so the block's note stands whatever that step
                // did to the cell.
                t.Nota = o.Nota;
                escritas.emplace_back(x, y);
            }
            by = (by + 1) % k.H;
        }
        bx = (bx + 1) % k.W;
    }
    return escritas;
}

void Cortar(TDieta_Q11& dieta, QPoint a, QPoint b)
{
    if (!dentro(dieta, a.x(), a.y()) || !dentro(dieta, b.x(), b.y()))
        return;
    // Settled over the whole rectangle before any cell is emptied: one recipe anywhere changes how
    // every cell is treated, including those without a recipe.
    bool receta = false;
    for (int x = a.x(); x <= b.x(); ++x)
        for (int y = a.y(); y <= b.y(); ++y)
            receta = receta || dieta.Platos[size_t(x)][size_t(y)].Receta > 0;
    for (int x = a.x(); x <= b.x(); ++x)
        for (int y = a.y(); y <= b.y(); ++y)
            DietStructure::VaciarPlato(dieta.Platos[size_t(x)][size_t(y)], !receta);
}

} // namespace DietClipboard
