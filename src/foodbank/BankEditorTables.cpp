/*
 * Holds the fixed descriptions of the editor's tables and answers questions about them by tab,
 * then decides how a grid row is coloured and whether the filter lets it through. The tab
 * functions turn a tab into an index of one static list, so that list and the two enums depend on
 * each other's order. Typed filter text goes through TextoDeFiltro first, and Filtro::pasa then
 * compares it with the row's prepared key.
 */
#include "foodbank/BankEditorTables.h"

#include "core/TextRoutines.h"
#include "diet/BankSchema.h"

namespace BankEditor {

namespace {

const QList<InfoTabla>& infos()
{
    using namespace BankSchema;
    // Entries must stay in the order of Tabla, because Info() and the tab functions index this
    // list by enum value without a search.
    static const QList<InfoTabla> list = {
        {Tabla::Sit, "Sit", TagSit, "Sit. Int. Nut.", "S.I.N."},
        {Tabla::Ing, "Ing", TagIng, "Ingredientes", "Ingredientes"},
        {Tabla::Fam, "Fam", TagFam, "Familias", "Familias"},
        {Tabla::Rec, "Rec", TagRec, "Recetas", "Recetas"},
        {Tabla::Gru, "Gru", TagGru, "Grupos", "Grupos"},
        {Tabla::Pal, "Pal", TagPal, "Palabras", "Tipologías"},
        {Tabla::Equ, "Equ", TagEqu, "Equivalencias", "Equivalencias"},
        {Tabla::Ale, "Ale", TagAle, "Alergénecos", "Alérgenos"},
        {Tabla::Nut, "Nut", TagNut, "Nutrientes", "Nutrientes"},
        {Tabla::Dic, "Dic", TagDic, "Diccionario", "Diccionario"},
    };
    return list;
}

} // namespace

const InfoTabla& Info(Tabla t)
{
    return infos()[int(t)];
}

const QList<Tabla>& Tablas()
{
    static const QList<Tabla> list = {Tabla::Sit, Tabla::Ing, Tabla::Fam, Tabla::Rec, Tabla::Gru,
                                      Tabla::Pal, Tabla::Equ, Tabla::Ale, Tabla::Nut, Tabla::Dic};
    return list;
}

bool TablaDePestana(Pestana p, Tabla& t)
{
    if (p == Pestana::Bancos)
        return false;
    // Bancos takes tab value 0, so a table's tab is one above its Tabla value: Pestana::Rec is 4
    // and gives Tabla 3, Rec. Sup is 11 and has no table of its own, hence the separate case.
    t = p == Pestana::Sup ? Tabla::Rec : Tabla(int(p) - 1);
    return true;
}

int PaginaDePestana(Pestana p)
{
    return p == Pestana::Sup ? 4 : int(p);
}

QString HintDePestana(Pestana p)
{
    if (p == Pestana::Bancos)
        return QStringLiteral("Bancos");
    // Sup must return before the lookup below: 11 - 1 = 10 is past the last index, 9.
    if (p == Pestana::Sup)
        return QStringLiteral("Suplementos");
    return QString::fromUtf8(infos()[int(p) - 1].boton);
}

QString TipoDePestana(Pestana p)
{
    if (p == Pestana::Bancos)
        return QStringLiteral("Bancos");
    if (p == Pestana::Sup)
        return QStringLiteral("Suplemento");
    return QString::fromUtf8(infos()[int(p) - 1].pagina);
}

bool FiltroVisible(Pestana p)
{
    return p != Pestana::Bancos && p != Pestana::Dic;
}

ColorFila ColorDeFila(const Fila& f)
{
    // Tested before the group, so an inactive recipe of group 136 is red, not green.
    if (f.inactiva)
        return ColorFila::Rojo;
    if (f.enGrupo136)
        return ColorFila::Verde;
    return ColorFila::Normal;
}

QString TextoDeFiltro(const QString& typed)
{
    return StripAccents(typed).toUpper();
}

bool Filtro::pasa(const Fila& f) const
{
    if (esRec && f.esSuplemento != vistaSuplementos)
        return false;
    if (esGru && f.id == 20000000)
        return false;
    // A plain, case-sensitive search: texto must already have come through TextoDeFiltro, or
    // lower-case and accented letters won't match clave. Empty text lets the row pass.
    return texto.isEmpty() || f.clave.contains(texto);
}

} // namespace BankEditor
