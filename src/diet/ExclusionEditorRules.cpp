/*
 * Works out how elements stand in the exclusions editor from two texts of dot-wrapped tokens, one
 * explicit and one implied. LeerElementos loads a table, and Filtrar and Elegidos build the two
 * lists from those rows as items that carry their token. TokenDeItem recovers the token of an
 * item, and Alterna takes it to return the new explicit text. Nothing is kept between calls.
 */
#include "diet/ExclusionEditorRules.h"

#include "core/TextRoutines.h"
#include "platform/db/Cursor.h"

#include <memory>

namespace ExclusionEditor {

QString Prefijo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::SIT: return QStringLiteral("SIT");
    case Tipo::FAM: return QStringLiteral("FAM");
    case Tipo::ING: return QStringLiteral("ING");
    case Tipo::PAL: return QStringLiteral("PAL");
    case Tipo::REC: return QStringLiteral("REC");
    case Tipo::ALE: return QStringLiteral("ALE");
    }
    return QStringLiteral("SIT");
}

// The six prefixes start with different letters, so the letter alone tells the kind in a token.
QChar Letra(Tipo tipo) { return Prefijo(tipo).front(); }

QString Tabla(Tipo tipo)
{
    const QString p = Prefijo(tipo);
    return p.left(1) + p.mid(1).toLower();
}

Tipo TipoDePrefijo(const QString& prefijo)
{
    for (Tipo t : Tipos)
        if (Prefijo(t) == prefijo.toUpper())
            return t;
    return Tipo::SIT;
}

// The dots at both ends make a plain substring search exact: ".F1." is not found inside ".F12.".
QString Token(QChar letra, int id) { return u'.' + QString(letra) + QString::number(id) + u'.'; }

QString Item(const QString& nombre, const QString& token) { return nombre + u'|' + token; }

QString NombreDeItem(const QString& item)
{
    // The last bar is the separator even if the name holds one: "A|B|.F12." gives "A|B".
    const qsizetype bar = item.lastIndexOf(u'|');
    return bar < 0 ? item : item.left(bar);
}

QString TokenDeItem(const QString& item)
{
    const qsizetype bar = item.lastIndexOf(u'|');
    return bar < 0 ? QString() : item.mid(bar + 1);
}

int EstadoDe(Tipo tipo, const QString& token, const QString& explicitas, const QString& implicitas)
{
    // Explicit wins when the token is in both texts.
    const bool explicito = explicitas.contains(token);
    const bool implicito = implicitas.contains(token);
    if (tipo == Tipo::SIT)
        return explicito ? SinElegido : implicito ? PorReferencia : SinLibre;
    return explicito ? Excluido : implicito ? PorReferencia : EnUso;
}

bool EsElegido(Tipo tipo, const QString& token, const QString& explicitas, const QString& implicitas)
{
    if (explicitas.contains(token))
        return true;
    return tipo == Tipo::SIT && implicitas.contains(token);
}

QString SinPuntosDobles(QString texto)
{
    // One pass is not enough: four dots become two, and a second pass leaves one.
    while (texto.contains(QLatin1String("..")))
        texto.replace(QLatin1String(".."), QLatin1String("."));
    return texto;
}

QString Alterna(const QString& explicitas, const QString& implicitas, const QString& token)
{
    // An empty token, as TokenDeItem gives for an item without a bar, counts as contained in any
    // text, so it must stop here.
    if (token.isEmpty())
        return explicitas;
    QString result = explicitas;
    // The dot put in its place keeps the neighbours apart: taking ".F2." out of ".F1.F2.F3."
    // leaves ".F1.F3.".
    if (result.contains(token))
        result.replace(token, QStringLiteral("."));
    else if (!implicitas.contains(token))
        result += token;
    return SinPuntosDobles(result);
}

int Cuenta(const QString& implicitas, QChar letra)
{
    int n = 0;
    const QChar upper = letra.toUpper();
    // Skipping empty parts keeps front() valid; a token present twice counts twice.
    for (const QStringView piece : QStringView(implicitas).split(u'.', Qt::SkipEmptyParts))
        if (piece.front().toUpper() == upper)
            ++n;
    return n;
}

QString ClaveDeFiltro(const QString& texto) { return UpperStr(StripAccents(texto)); }

std::vector<Elemento> LeerElementos(db::Database& database, Tipo tipo)
{
    std::vector<Elemento> rows;
    db::Cursor c(database, Tabla(tipo));
    c.setIndexFieldNames(QStringLiteral("Nombre"));
    for (c.first(); !c.eof(); c.next()) {
        Elemento e;
        e.id = int(c.value(0).toLongLong());
        e.nombre = c.asString(QStringLiteral("Nombre"));
        e.clave = ClaveDeFiltro(e.nombre);
        rows.push_back(std::move(e));
    }
    return rows;
}

QStringList Filtrar(const std::vector<Elemento>& elementos, Tipo tipo, const QString& filtro, bool bancoFitness)
{
    const QString clave = ClaveDeFiltro(filtro);
    const QChar letra = Letra(tipo);
    const bool saltarFitness = bancoFitness && tipo == Tipo::REC;
    QStringList items;
    items.reserve(qsizetype(elementos.size()));
    for (const Elemento& e : elementos) {
        if (saltarFitness && e.nombre.startsWith(QLatin1String("> ")))
            continue;
        if (!clave.isEmpty() && !e.clave.contains(clave))
            continue;
        items << Item(e.nombre, Token(letra, e.id));
    }
    return items;
}

QStringList Elegidos(const std::vector<Elemento>& elementos, Tipo tipo, const QString& explicitas,
                     const QString& implicitas)
{
    const QChar letra = Letra(tipo);
    QStringList items;
    // Walks the rows, not the tokens, so their order is kept and a token without a row is left
    // out.
    for (const Elemento& e : elementos) {
        const QString token = Token(letra, e.id);
        if (EsElegido(tipo, token, explicitas, implicitas))
            items << Item(e.nombre, token);
    }
    return items;
}

} // namespace ExclusionEditor
