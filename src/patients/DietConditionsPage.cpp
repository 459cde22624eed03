#include "patients/DietConditionsPage.h"

namespace DietConditionsPage {

QString Caption(QChar letra)
{
    static const QStringList captions = QStringLiteral("S.I.N.|Familia|Alérgeno|Ingrediente|Grupo|Tipología|Receta|"
                                                       "Nutriente|Reparto")
                                            .split(u'|');
    const qsizetype k = Letras.indexOf(letra.toUpper());
    return k < 0 ? QString() : captions[k];
}

QStringList Tokens(const QString& exclusiones, const QString& condiciones)
{
    QString joined = exclusiones + condiciones;
    while (joined.contains(QStringLiteral("..")))
        joined.replace(QStringLiteral(".."), QStringLiteral("."));
    QStringList tokens = joined.split(u'.');
    tokens.removeAll(QString());
    return tokens;
}

QList<Item> Layout(const QString& exclusiones, const QString& condiciones, const QString& bancoEnUso,
                   const std::function<QString(const QString& token)>& describe,
                   const std::function<QString(const QString&)>& tra)
{
    const auto t = [&tra](const QString& s) { return tra ? tra(s) : s; };
    const QStringList tokens = Tokens(exclusiones, condiciones);
    QList<Item> items;
    auto newLine = [&items](double n) {
        Item line;
        line.kind = Item::NewLine;
        line.size = n;
        items.append(line);
    };
    newLine(0.3);
    Item bank{Item::Field, bancoEnUso, t(QStringLiteral("Banco en uso")), 1, ZonaBanco};
    items.append(bank);
    newLine(1);
    for (qsizetype k = 0; k < Letras.size(); ++k) {
        const QChar letra = Letras[k];
        if (letra == u'G' || letra == u'J')
            continue;
        newLine(0.5);
        const QString caption = t(Caption(letra));
        const QString title = LetrasExclusion.contains(letra) ? t(QStringLiteral("Excluir")) + u' ' + caption : caption;
        Item title_;
        title_.kind = Item::Title;
        title_.text = title.toUpper();
        items.append(title_);
        bool written = false;
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (tokens[i].isEmpty() || tokens[i][0].toUpper() != letra)
                continue;
            QString text = describe ? describe(tokens[i]) : tokens[i];
            // The description names its category first; the title says it.
            if (text.startsWith(caption + u' '))
                text = text.mid(caption.size() + 1);
            Item item{Item::Text, text + QStringLiteral(", "), {}, 1, int(i + 1)};
            item.softWrap = true;
            items.append(item);
            written = true;
        }
        if (letra == u'N' && written)
            newLine(1);
        if (!written || letra == u'N') {
            Item add{Item::Text, t(QStringLiteral("Añadir")), {}, 1, int(ZonaAnadirBase + k)};
            add.accent = true;
            items.append(add);
        }
        newLine(1);
    }
    if (!tokens.isEmpty()) {
        newLine(1);
        Item all{Item::Text, t(QStringLiteral("Borrar todo")), {}, 1, ZonaBorrarTodo};
        all.accent = true;
        items.append(all);
        newLine(1);
    }
    return items;
}

QChar CategoriaDeZona(int zone, const QStringList& tokens)
{
    if (zone >= 1 && zone <= tokens.size())
        return tokens[zone - 1].isEmpty() ? QChar() : tokens[zone - 1][0].toUpper();
    const int k = zone - ZonaAnadirBase;
    if (k >= 0 && k < Letras.size())
        return Letras[k];
    return QChar();
}

RangoDeNutriente LeeRango(const QString& token)
{
    if (token.isEmpty())
        return {};
    const QStringList f = token.split(u'~');
    const auto whole = [&f](int i) {
        bool ok = false;
        const int v = f.value(i).trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    return {whole(1), whole(2), whole(3)};
}

QString QuitaToken(const QString& lista, const QString& token)
{
    if (token.isEmpty())
        return lista;
    const QString whole = token + u'.';
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lista.indexOf(whole, from);
        if (at < 0)
            return lista;
        if (at == 0 || lista[at - 1] == u'.')
            return lista.left(at) + lista.mid(at + whole.size());
        from = at + 1;
    }
}

bool AplicaRango(QString& condiciones, const QString& token, int resultado, const RangoDeNutriente& rango)
{
    if (resultado == 3) {
        condiciones = QuitaToken(condiciones, token);
        return true;
    }
    if (resultado != 1)
        return true;
    condiciones = QuitaToken(condiciones, token);
    if (rango.minimo == 0 && rango.maximo == 999999)
        return false;
    condiciones += QStringLiteral("N~%1~%2~%3.").arg(rango.id).arg(rango.minimo).arg(rango.maximo);
    return true;
}

} // namespace DietConditionsPage
