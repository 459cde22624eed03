#include "diet/DietNotes.h"

#include "diet/DietGridPainter.h"

#include <algorithm>
#include <cmath>

namespace DietNotes {
Edicion Abrir(const QString& nota)
{
    Edicion e;
    e.alPie = nota.startsWith(MarcaAlPie, Qt::CaseInsensitive);
    e.texto = e.alPie ? nota.mid(MarcaAlPie.size()) : nota;
    return e;
}

QString Guardar(const QString& texto, bool alPie)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    return alPie ? MarcaAlPie + t : t;
}

QString AlternarAlternativa(const QString& memo, const QString& tituloTraducido, const QString& nombre)
{
    const QString h = tituloTraducido + u':';
    const QString e = u' ' + nombre + u';';
    QString m = memo;
    if (m.trimmed().isEmpty())
        m += h;
    if (!m.contains(e, Qt::CaseInsensitive))
        m = (m + e).trimmed();
    else
        m.remove(e, Qt::CaseInsensitive);
    if (m.trimmed() == h.trimmed())
        m.clear();
    return m;
}

QList<Alternativa> Alternativas(const DietGridBank& bank, int receta, int grupo,
                                const std::function<bool(int)>& excluida)
{
    QList<Alternativa> out;
    const DietGridRecipe* r = bank.receta(receta);
    if (!r)
        return out;
    for (int id : bank.recetasDelGrupo(grupo)) {
        const DietGridRecipe* c = bank.receta(id);
        if (!c || id == receta)
            continue;
        if (r->IdIngrediente != 0 && c->IdIngrediente == r->IdIngrediente)
            continue;
        if (excluida && excluida(id))
            continue;
        const double err = std::abs(r->Protidos - c->Protidos) + std::abs(r->Glucidos - c->Glucidos)
                           + std::abs(r->Lipidos - c->Lipidos) + std::abs(r->GrasasSatur - c->GrasasSatur)
                           + std::abs(r->GrasasPoliInSatur - c->GrasasPoliInSatur)
                           + std::abs(r->GrasasMonoInSatur - c->GrasasMonoInSatur);
        out.append(Alternativa{id, c->Nombre, err});
    }
    std::stable_sort(out.begin(), out.end(), [](const Alternativa& a, const Alternativa& b) {
        return a.error != b.error ? a.error < b.error : a.id < b.id;
    });
    if (out.size() > 9915)
        out.resize(9915);
    return out;
}
} // namespace DietNotes
