/*
 * Parses and edits the coded condition and exclusion texts, computes the composition ring, checks
 * typed values and prepares recipe photos. The functions keep no state: each takes its input and
 * returns a new value, so the caller stores the result. Condition texts are split at "." into
 * items, and the list functions count them from 1 because the leading "." leaves an empty element
 * 0. The checks return the first failure found, with the field it belongs to. They are separate
 * from the functions that build the texts, so a caller has to run them first.
 */
#include "foodbank/BankPanelRules.h"

#include "core/NumberText.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QtMath>

namespace BankEditor {

namespace {

QString conBarras(QString s)
{
    // The "." is left alone here, because it separates whole conditions and LeeItemDeCondicion
    // must split only inside one.
    s.replace(QStringLiteral("<124>"), QStringLiteral("|"));
    s.replace(u'~', u'|');
    s.replace(QChar(0x00A6), u'|');
    return s;
}

QStringList itemsDeCondiciones(const QString& condiciones)
{
    return condiciones.split(u'.');
}

} // namespace

QList<CondicionSit> LeeCondiciones(const QString& condiciones)
{
    QList<CondicionSit> out;
    QString s = conBarras(condiciones);
    s.replace(u'.', u'|');
    if (s.size() <= 1)
        return out;
    // ".N12~10~20.N7~1,5~3." becomes "", "N12", "10", "20", "N7", "1,5", "3", "". The loop reads
    // at 1 and 4, and at 7 meets the empty element of the final separator, which ends it.
    const QStringList items = s.split(u'|');
    // Item k is the text after the k-th separator: items 1, 2, 3 make the first condition.
    for (qsizetype i = 1; i < items.size(); i += 3) {
        const QString id = items.at(i).mid(1);
        if (id.isEmpty())
            break;
        CondicionSit c;
        bool ok = false;
        c.idNutriente = id.toInt(&ok);
        // An id that is not a number keeps its condition in the list with id 0, so the positions
        // of the later ones do not shift.
        if (!ok)
            c.idNutriente = 0;
        // value() gives an empty text past the end, so a condition cut short is read with empty
        // bounds.
        c.desde = items.value(i + 1);
        c.hasta = items.value(i + 2);
        out.append(c);
    }
    return out;
}

QString ItemDeCondiciones(const QString& condiciones, int k)
{
    const QStringList items = itemsDeCondiciones(condiciones);
    return k >= 1 && k < items.size() ? items.at(k) : QString();
}

CondicionSit LeeItemDeCondicion(const QString& item)
{
    const QStringList f = conBarras(item).split(u'|');
    CondicionSit c;
    bool ok = false;
    c.idNutriente = f.value(0).mid(1).toInt(&ok);
    if (!ok)
        c.idNutriente = 0;
    c.desde = f.value(1);
    c.hasta = f.value(2);
    return c;
}

QString TextoDeCondicion(int idNutriente, const QString& desde, const QString& hasta)
{
    return u'N' + QString::number(idNutriente) + u'~' + desde + u'~' + hasta;
}

QString AnadeCondicion(const QString& condiciones, const QString& condicion)
{
    QString s = condiciones;
    if (!s.startsWith(u'.'))
        s.prepend(u'.');
    // An empty list gives ".N7~1,5~3.". The closing "." lets the next condition be appended
    // directly, so a non-empty list passed in must end in "." too.
    return s + condicion + u'.';
}

QString ReemplazaCondicion(const QString& condiciones, int k, const QString& condicion)
{
    QString s = condiciones;
    if (!s.startsWith(u'.'))
        s.prepend(u'.');
    QStringList items = itemsDeCondiciones(s);
    if (k < 1)
        return s;
    // Empty items are added until index k exists, so a k past the end can be assigned.
    while (items.size() <= k)
        items.append(QString());
    items[k] = condicion;
    return items.join(u'.');
}

QString EliminaCondicion(const QString& condiciones, int k)
{
    QStringList items = itemsDeCondiciones(condiciones);
    if (k < 1 || k >= items.size())
        return condiciones;
    items[k].clear();
    QString s = items.join(u'.');
    // Removing item 1 of ".N12~10~20.N7~1,5~3." leaves "..N7~1,5~3.", reduced here to
    // ".N7~1,5~3.". The loop is needed because one pass turns "..." into "..". Removing the only
    // item leaves ".", which LeeCondiciones reads as no conditions.
    while (s.contains(QStringLiteral("..")))
        s.replace(QStringLiteral(".."), QStringLiteral("."));
    return s;
}

bool EsNutrientePorcentual(int id)
{
    // Ids 5 and 6 are not in the set, so this cannot be written as a range from 2 to 9.
    return id == 2 || id == 3 || id == 4 || id == 7 || id == 8 || id == 9;
}

QList<int> IdsExcluidos(const QString& exclusiones, QChar letra)
{
    QList<int> ids;
    QString s = exclusiones;
    s.replace(u'.', u'|');
    if (!s.contains(u'|' + QString(letra)))
        return ids;
    const QStringList items = s.split(u'|');
    // Element 0 is the text before the first separator and never an item. With letter I,
    // ".F12.A3.I1044." gives 1044; repeated ids are kept, and one that is not a number gives 0.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QString& it = items.at(i);
        if (!it.startsWith(letra))
            continue;
        bool ok = false;
        const int id = it.mid(1).toInt(&ok);
        ids.append(ok ? id : 0);
    }
    return ids;
}

GeometriaAnillo GeometriaDelAnillo(double x1, double y1, double x2, double y2, double P, double G, double L)
{
    GeometriaAnillo g;
    // The centre uses whole-number halves while the radius keeps its fraction: from 0 to 101 the
    // centre is 50 and the radius 50.5.
    g.centro = QPointF(x1 + int((x2 - x1)) / 2, y1 + int((y2 - y1)) / 2);
    g.radio = (x2 - x1) / 2.0;
    g.radioInterior = g.radio / 2.0;
    g.tamanoFuente = int(RoundHalfEvenInt(qBound(8.0, g.radio * 0.25, 99.0)));
    const double S = P + G + L;
    // Grams become per cent of their sum: 15, 25 and 10 give 30, 50 and 20. A sum of 0 skips the
    // division and leads to the grey ring.
    if (S != 0) {
        P = P * 100 / S;
        G = G * 100 / S;
        L = L * 100 / S;
    } else {
        P = G = L = 0;
    }
    if (P == 0 && G == 0 && L == 0) {
        g.gris = true;
        return g;
    }
    // The ring starts at -0.2 turns and closes at 0.8, one full turn. Shares of 30, 50 and 20 end
    // at 0.1, 0.6 and 0.8.
    const double a0 = P / 100 - 0.2;
    const double a1 = (P + G) / 100 - 0.2;
    const struct
    {
        const char* campo;
        double share, inicio, fin;
        QColor color;
    } defs[3] = {{"Protidos", P, -0.2, a0, QColor(0, 128, 0)},
                 {"Glucidos", G, a0, a1, QColor(255, 128, 0)},
                 {"Lipidos", L, a1, 0.8, QColor(255, 0, 0)}};
    for (const auto& d : defs) {
        SegmentoAnillo s;
        s.campo = QString::fromLatin1(d.campo);
        s.share = d.share;
        s.inicio = d.inicio;
        s.fin = d.fin;
        s.color = d.color;
        // A share of exactly 5 gets no label.
        s.conEtiqueta = d.share > 5;
        if (s.conEtiqueta) {
            s.etiqueta = FormatFloat(QStringLiteral("0%"), d.share);
            PuntoSobreCirculo(g.centro, s.centroEtiqueta, 0.65 * g.radio, (d.inicio + d.fin) / 2);
        }
        g.segmentos.append(s);
    }
    return g;
}

std::optional<double> LeeNumeroDeEditor(const QString& text)
{
    double v = 0;
    // The comma is tried first as decimal mark, so a text that both readings accept takes the
    // comma's value.
    if (TryTextToFloat(text, v, u',') || TryTextToFloat(text, v, u'.'))
        return v;
    return std::nullopt;
}

FalloDeEditor CompruebaCondicion(int idNutriente, const QString& desde, const QString& hasta)
{
    if (idNutriente == 0)
        return {CampoEditor::Nutriente, QStringLiteral("El Nutriente no parece válido")};
    const auto d = LeeNumeroDeEditor(desde);
    if (!d)
        return {CampoEditor::Desde, QStringLiteral("El Valor \"Desde\" no parece válido")};
    const auto h = LeeNumeroDeEditor(hasta);
    if (!h)
        return {CampoEditor::Hasta, QStringLiteral("El Valor \"Hasta\" no parece válido")};
    // Equal bounds pass, so a condition may ask for a single value.
    if (*d > *h)
        return {CampoEditor::Desde, QStringLiteral("El Valor \"Desde\" no puede ser superior al valor \"Hasta\"")};
    return {};
}

FalloDeEditor CompruebaEquivalencia(int idEquivalencia, const QString& gramos)
{
    if (idEquivalencia == 0)
        return {CampoEditor::Equivalencia, QStringLiteral("La Equivalencia no parece válida")};
    const auto g = LeeNumeroDeEditor(gramos);
    if (!g)
        return {CampoEditor::Gramos, QStringLiteral("El Valor \"Gramos\" no parece válido")};
    if (*g < 0.01 || *g > 2999)
        return {CampoEditor::Gramos, QStringLiteral("El Valor \"Gramos\" no esta dentro del rango")};
    return {};
}

FalloDeEditor CompruebaLinea(int idIngrediente, const QString& gramos)
{
    const auto g = LeeNumeroDeEditor(gramos);
    if (!g)
        return {CampoEditor::Gramos2, QStringLiteral("El Valor \"Gramos\" no parece válido")};
    // Unlike an equivalence, which needs at least 0.01, a recipe line may have 0 grams. The
    // ingredient is checked last, so when both are wrong the message is about the grams.
    if (*g < 0 || *g > 2999)
        return {CampoEditor::Gramos2, QStringLiteral("El Valor \"Gramos\" no esta dentro del rango")};
    if (idIngrediente == 0)
        return {CampoEditor::Ingrediente, QStringLiteral("El Ingrediente no parece válido")};
    return {};
}

QString UnidadDeCondicion(int idNutriente, const std::optional<QString>& unidades)
{
    if (EsNutrientePorcentual(idNutriente))
        return QStringLiteral("%");
    return unidades ? *unidades : QStringLiteral("???");
}

} // namespace BankEditor

#include <QBuffer>
#include <QImage>

namespace BankEditor {

QString RutaFotoReceta(int idReceta)
{
    return QStringLiteral("Datos/FotoReceta") + QString::number(idReceta) + QStringLiteral(".jpg");
}

QByteArray JpegDeFotoReceta(const QImage& picture, const QByteArray& jpegOriginal)
{
    if (picture.isNull())
        return {};
    // A JPEG that is not too wide is stored byte for byte, which avoids a second lossy
    // compression. Only the width counts, so a 500 x 900 picture stays as it is.
    if (picture.width() <= 600 && !jpegOriginal.isEmpty())
        return jpegOriginal;
    // Both sides must fit the box: 1200 x 900 becomes 600 x 450, but 800 x 1600 becomes 300 x 600.
    const QImage out = picture.width() > 600 ? picture.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                             : picture;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // JPEG has no transparency, so the picture is first converted to a format without an alpha
    // channel.
    if (!out.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 90))
        return {};
    return bytes;
}

} // namespace BankEditor
