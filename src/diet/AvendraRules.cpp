/*
 * Turns stored key texts into dialog rows and back, and lays the rows out as pieces to draw.
 * LlenarAjustes builds the rows, EstadoMenu and ElegirNivel act on one row's level flags,
 * Reconstruir joins the flagged rows into texts again, and Pagina produces the drawing list. The
 * functions share no state beyond the rows passed to them. Keys are closed by ".", so a token
 * cannot itself hold one. A row's `tipoId` is what gets written back, while `origen` merely picks
 * its section on the page.
 */
#include "diet/AvendraRules.h"

#include "core/NumberText.h"

#include <algorithm>
#include <numeric>

namespace Avendra {

namespace {

// Calls `t.tra` unchecked, so it has to be set; the other functions of Textos may stay empty and
// then give empty names.
QString Frase(const Textos& t, const QString& palabras, const QString& nombre)
{
    return t.tra(palabras) + QStringLiteral(" \"") + nombre + QStringLiteral("\".");
}

QString Nombre(const Textos& t, QChar tipo, int id)
{
    return t.nombre ? t.nombre(tipo, id) : QString();
}

// Whether "." + key stands in a text of keys each closed by ".".
bool TieneClave(const QString& texto, const QString& clave)
{
    // The leading "." anchors the match at the start of a key: with "R12.F3." the text searched is
    // ".R12.F3.", where ".R12." is found but ".R1." and ".2." are not. Condition texts need the
    // added dot, as they do not begin with one.
    return (texto.startsWith(u'.') ? texto : u'.' + texto).contains(u'.' + clave);
}

void Anadir(QString& texto, const QString& clave)
{
    if (!TieneClave(texto, clave))
        texto += clave;
}

} // namespace

int IdDeItem(const QString& item)
{
    bool ok = false;
    // Nine digits at most fit in an int, so a long number is cut rather than overflowing. "R123"
    // gives 123 here, while "J~7~2~30" fails on the "~" and gets its 7 from the second field
    // below.
    const int id = item.mid(1, 9).toInt(&ok);
    if (ok)
        return id;
    const QStringList campos = item.split(u'~');
    if (campos.size() > 1) {
        const int segundo = campos[1].trimmed().toInt(&ok);
        if (ok)
            return segundo;
    }
    return 0;
}

// `id` comes from the caller, normally through IdDeItem; the item itself is read again just for
// its letter and its "~" fields.
QString FraseDeItem(const QString& item, int id, const Textos& t)
{
    if (item.isEmpty())
        return {};
    const QChar letra = item[0];
    const QStringList campos = item.split(u'~');
    // A token with too few fields gives empty text instead of an index out of range.
    auto campo = [&](int i) { return i < campos.size() ? campos[i] : QString(); };
    switch (letra.unicode()) {
    case u'R':
        return Frase(t, QStringLiteral("Excluir la Receta"), Nombre(t, letra, id));
    case u'I':
        return Frase(t, QStringLiteral("Excluir el Ingrediente"), Nombre(t, letra, id));
    case u'F':
        return Frase(t, QStringLiteral("Excluir la Familia"), Nombre(t, letra, id));
    case u'P':
        return Frase(t, QStringLiteral("Excluir la Tipologia"), Nombre(t, letra, id));
    case u'S':
        return Frase(t, QStringLiteral("Contemplar la S.I.N."), Nombre(t, letra, id));
    case u'A':
        return Frase(t, QStringLiteral("Excluir el Alérgeno"), Nombre(t, letra, id));
    case u'G':
        return Frase(t, QStringLiteral("Excluir el Grupo"), Nombre(t, letra, id));
    case u'N': {
        const double min = StrToFloatAny(campo(2), 0);
        const double max = StrToFloatAny(campo(3), 0);
        return t.tra(QStringLiteral("Fijar el Nutriente")) + u' '
               + (t.frasePremisa ? t.frasePremisa(id, min, max) : QString());
    }
    case u'J': {
        QString s = t.tra(QStringLiteral("Fijar el Reparto de %s al %s%% en %s"));
        // The values go in by position: nutrient, percentage (field 3), then field 2. For
        // "J~7~2~30" the result reads "... al 30% en 2", so a translation has to keep the three
        // "%s" in this order.
        const QString valores[] = {t.nombreNutriente ? t.nombreNutriente(id) : QString(), campo(3), campo(2)};
        for (const QString& v : valores) {
            const int at = s.indexOf(QStringLiteral("%s"));
            if (at < 0)
                break;
            s.replace(at, 2, v);
        }
        // Done last, once the "%s" marks are filled, so that the "%%" of the pattern becomes a
        // single "%".
        return s.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    default:
        // A kind no sentence names: the token itself says what it excludes.
        return Frase(t, QStringLiteral("Excluir"), item);
    }
}

std::vector<Fila> LlenarAjustes(const RecetaActiva& receta, bool sinReceta, const Niveles& niveles,
                                bool hayPaciente, const Textos& t)
{
    std::vector<Fila> filas;
    // Used for families alone: one shared by several ingredients is listed once, under the first
    // ingredient that brings it.
    auto tiene = [&](const QString& tipoId) {
        return std::any_of(filas.begin(), filas.end(), [&](const Fila& f) { return f.tipoId == tipoId; });
    };
    auto sugerencia = [&](QChar tipo, int id, const QString& palabras, const QString& nombre) {
        Fila f;
        f.origen = OrigenReceta;
        f.tipo = tipo;
        f.id = id;
        f.tipoId = tipo + QString::number(id);
        f.texto = Frase(t, palabras, nombre);
        filas.push_back(f);
    };

    if (receta.id > 0 && !sinReceta) {
        sugerencia(u'R', receta.id, QStringLiteral("Excluir la receta"), receta.nombre);
        // The lines by grams, read from the largest down.
        std::vector<size_t> orden(receta.ingredientes.size());
        std::iota(orden.begin(), orden.end(), size_t(0));
        std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
            return receta.ingredientes[a].gramos < receta.ingredientes[b].gramos;
        });
        std::reverse(orden.begin(), orden.end());
        for (const size_t i : orden) {
            const IngredienteDeReceta& ing = receta.ingredientes[i];
            sugerencia(u'I', ing.id, QStringLiteral("Excluir el Ingrediente"), ing.nombre);
            for (auto f = ing.familias.rbegin(); f != ing.familias.rend(); ++f)
                if (!tiene(QStringLiteral("F%1").arg(f->id)))
                    sugerencia(u'F', f->id, QStringLiteral("Excluir la Familia"), f->nombre);
        }
        for (auto p = receta.tipologias.rbegin(); p != receta.tipologias.rend(); ++p)
            sugerencia(u'P', p->id, QStringLiteral("Excluir la Tipologia"), p->nombre);
    }

    // Empty parts are skipped, which makes `item[0]` valid and lets the texts start with ".". Just
    // suggestions are replaced, so a key stored at two levels yields two rows, each with its own
    // flag.
    auto almacenados = [&](const QString& texto, int origen, bool esCondiciones) {
        for (const QString& item : texto.split(u'.', Qt::SkipEmptyParts)) {
            auto s = std::find_if(filas.begin(), filas.end(),
                                  [&](const Fila& f) { return f.origen == OrigenReceta && f.tipoId == item; });
            if (s != filas.end())
                filas.erase(s);
            const int id = IdDeItem(item);
            const QChar letra = item[0];
            // An item without a positive id gets no row, and so is absent from what Reconstruir
            // writes. The exception is a "J" token in a conditions text, which is kept even with
            // id 0.
            if (id < 1 && !(esCondiciones && letra == u'J'))
                continue;
            Fila f;
            f.origen = origen;
            f.tipo = letra;
            f.id = id;
            // Conditions keep the whole token because their other fields exist nowhere else in the
            // row; shortening "N~12~1~5" to "N12" would lose the range on the next save.
            f.tipoId = letra == u'N' || letra == u'J' ? item : letra + QString::number(id);
            f.texto = FraseDeItem(item, id, t);
            f.enDieta = origen == OrigenDieta;
            f.enPaciente = origen == OrigenPaciente;
            f.enSiempre = origen == OrigenSiempre;
            filas.push_back(f);
        }
    };
    almacenados(niveles.exclusionesDieta, OrigenDieta, false);
    if (hayPaciente) {
        almacenados(niveles.exclusionesPaciente, OrigenPaciente, false);
        almacenados(niveles.condicionesPaciente, OrigenPaciente, true);
    }
    almacenados(niveles.exclusionesSiempre, OrigenSiempre, false);
    almacenados(niveles.condicionesSiempre, OrigenSiempre, true);
    return filas;
}

// Offers the levels the row is not already at. Conditions cannot go to the diet, since Niveles has
// no conditions text for it, and the patient entry needs a patient.
MenuNivel EstadoMenu(const Fila& fila, bool hayPaciente)
{
    MenuNivel m;
    const bool condicion = fila.tipo == QStringLiteral("N") || fila.tipo == QStringLiteral("J");
    m.desactivar = fila.activa();
    m.enDieta = !fila.enDieta && !condicion;
    m.enPaciente = !fila.enPaciente && hayPaciente;
    m.siempre = !fila.enSiempre;
    return m;
}

// Leaves at most one flag set; entry 1, or a number outside 2 to 4, clears all three. `origen` is
// untouched, so the row stays in its section of the page until the rows are built anew.
void ElegirNivel(Fila& fila, int entrada)
{
    fila.enDieta = entrada == 2;
    fila.enPaciente = entrada == 3;
    fila.enSiempre = entrada == 4;
}

// The result depends on the rows alone: a level whose texts LlenarAjustes did not read, such as
// the patient's when there is none, comes back with just its starting values unless a row was
// moved to it. Suggestions left without a level add nothing.
Niveles Reconstruir(const std::vector<Fila>& filas)
{
    Niveles n;
    n.exclusionesDieta = QStringLiteral(".");
    n.exclusionesPaciente = QStringLiteral(".");
    n.exclusionesSiempre = QStringLiteral(".");
    for (const Fila& f : filas) {
        const QString clave = f.tipoId + u'.';
        if (clave.startsWith(u'J') || clave.startsWith(u'N')) {
            if (f.enPaciente)
                Anadir(n.condicionesPaciente, clave);
            if (f.enSiempre)
                Anadir(n.condicionesSiempre, clave);
            // Keeps conditions out of the exclusion texts, even when the row carries a level flag.
            continue;
        }
        if (f.enDieta)
            Anadir(n.exclusionesDieta, clave);
        if (f.enPaciente)
            Anadir(n.exclusionesPaciente, clave);
        if (f.enSiempre)
            Anadir(n.exclusionesSiempre, clave);
    }
    return n;
}

// Expects rows grouped by origin, as LlenarAjustes returns them; a title is written at each change
// of origin, so mixed rows would repeat titles.
QList<Pieza> Pagina(const std::vector<Fila>& filas, const bool (&contraidas)[5],
                    const std::function<QString(const QString&)>& tra)
{
    QList<Pieza> r;
    auto linea = [&](double l) {
        Pieza p;
        p.tipo = Pieza::Tipo::Linea;
        p.linea = l;
        r << p;
    };
    // Index 0 is a filler so that the origins 1 to 4 index the array directly, as they do
    // `contraidas`.
    const QString titulos[] = {QString(), QStringLiteral("Respecto a la Receta Seleccionada"),
                               QStringLiteral("Condiciones para la Dieta"), QStringLiteral("Condiciones para el Paciente"),
                               QStringLiteral("Condiciones para Siempre")};
    const QString excluir = tra(QStringLiteral("Excluir"));
    const QString excluido = tra(QStringLiteral("Excluido"));
    int anterior = 0;
    for (size_t i = 0; i < filas.size(); ++i) {
        const Fila& f = filas[i];
        // Keeps an unexpected origin inside both arrays.
        const int origen = std::clamp(f.origen, 1, 4);
        if (origen != anterior) {
            if (anterior != 0)
                linea(0.5);
            Pieza t;
            t.tipo = Pieza::Tipo::Titulo;
            t.texto = (contraidas[origen] ? QStringLiteral("+ ") : QStringLiteral("> ")) + tra(titulos[origen]);
            t.zona = 1000 + origen;
            r << t;
            linea(0.4);
            anterior = origen;
        }
        // Comes after the title, so a collapsed section still shows its "+ " line and can be
        // opened again.
        if (contraidas[origen])
            continue;
        Pieza nivel;
        nivel.tipo = Pieza::Tipo::Nivel;
        nivel.activo = f.activa();
        nivel.texto = tra(f.enDieta       ? QStringLiteral("En Dieta")
                          : f.enPaciente  ? QStringLiteral("En Paciente")
                          : f.enSiempre   ? QStringLiteral("Siempre")
                                          : QStringLiteral("Activar"));
        // The index in `filas`, not a count of drawn rows, so it still points at the right row
        // when sections above are collapsed.
        nivel.zona = int(i);
        r << nivel;
        Pieza sep;
        sep.tipo = Pieza::Tipo::Separador;
        sep.texto = QStringLiteral(" - ");
        r << sep;
        Pieza texto;
        texto.tipo = Pieza::Tipo::Texto;
        // Works on a copy, leaving the row's sentence as it was. The swap relies on the translated
        // "Excluir" appearing literally in the translated sentence; where it does not, as in
        // "Fijar el Nutriente", the text is shown unchanged.
        texto.texto = f.activa() ? QString(f.texto).replace(excluir, excluido) : f.texto;
        r << texto;
        linea(1.15);
    }
    return r;
}

} // namespace Avendra
