/*
 * Builds the nutrient rows of one bank element and writes a typed value back. The rows join the
 * element's record, read through Motor, with the catalogue table Nut by column name. A commit
 * checks that the element is editable, parses the text and posts a single field, so a refused
 * value changes nothing. Searching and cell formatting work on finished strings and do not touch
 * the bank.
 */
#include "foodbank/NutrientValues.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "foodbank/BankEditorEngine.h"
#include "platform/db/Query.h"

namespace BankEditor {

QList<FilaNutriente> FilasDeNutrientes(Motor& m, Tabla t, int id)
{
    QList<FilaNutriente> out;
    if (!m.bancoCargado())
        return out;
    const QVariantMap fila = m.Registro(t, id);
    // Keys are lower-cased here and again at each lookup, so Campo may differ in letter case from
    // the record's column name.
    QHash<QString, QVariant> porCampo;
    for (auto it = fila.constBegin(); it != fila.constEnd(); ++it)
        porCampo.insert(it.key().toLower(), it.value());
    db::Query q(m.vm().database(), QStringLiteral("SELECT \"Nombre\", \"Campo\", \"Formato\", \"Unidades\", \"IdUsa\" "
                                                  "FROM \"Nut\" WHERE coalesce(\"Campo\", '') <> '' ORDER BY \"Nombre\""));
    while (q.next()) {
        FilaNutriente f;
        f.nombre = q.text(0);
        f.campo = q.text(1);
        // One catalogue row without its column fails the whole list, so a caller never gets a
        // partial one.
        if (!porCampo.contains(f.campo.toLower()))
            throw AppError(QStringLiteral("Field '%1' not found").arg(f.campo));
        const QVariant v = porCampo.value(f.campo.toLower());
        const QString formato = q.text(2).section(u' ', 0, 0);
        f.valor = v.isNull() ? QString() : FormatFloat(formato, v.toDouble());
        f.unidad = q.text(3);
        f.idUsa = int(q.integer(4));
        out << f;
    }
    return out;
}

bool NutrientesEditables(Motor& m, Tabla t, int id)
{
    return t == Tabla::Ing || (t == Tabla::Rec && m.EsSuplemento(id));
}

// The outer optional says whether the text was readable, the inner one whether there is a value or
// a null.
std::optional<std::optional<double>> LeeValorNutriente(const QString& texto)
{
    const QString s = texto.trimmed();
    if (s.isEmpty())
        return std::optional<double>();
    const double v = StrToFloatAny(s, -1);
    if (v == -1)
        return std::nullopt;
    return std::optional<double>(v);
}

void GuardaValorNutriente(Motor& m, Tabla t, int id, const QString& campo, const QString& texto)
{
    if (!NutrientesEditables(m, t, id))
        throw AppError(QStringLiteral("The values of a recipe are computed from its ingredients."));
    const auto v = LeeValorNutriente(texto);
    if (!v)
        throw AppError(QStringLiteral("No parece ser un \"NUMERO CON DECIMALES\" valido"));
    m.Post(t, {{QStringLiteral("Id"), id}, {campo, *v ? QVariant(**v) : QVariant()}});
}

int BuscaFilaNutriente(const QList<FilaNutriente>& filas, const QString& texto, int desde)
{
    const QString buscado = TextoDeFiltro(texto.trimmed());
    if (buscado.isEmpty())
        return -1;
    for (int i = std::max(0, desde); i < filas.size(); ++i)
        if (TextoDeFiltro(filas[i].nombre).contains(buscado))
            return i;
    return -1;
}

QString TextoDeCeldaNutriente(const QString& valor)
{
    double v = 0;
    // The decimal comma is tried first, so it decides for texts that both readings accept.
    if (TryTextToFloat(valor, v, u',') || TryTextToFloat(valor, v, u'.'))
        return FormatFloat(QStringLiteral("#,##0.####"), v);
    return valor;
}

} // namespace BankEditor
