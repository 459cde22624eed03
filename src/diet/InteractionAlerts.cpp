/*
 * Works out the warnings that a recipe in a diet cell raises against a list of medicines. FilasDe
 * flattens the bank into rows, PreparedBank indexes them once and turns each food's token text
 * into a rule, and AlertaDeCelda walks medicine, relation and rule to build the cell's text.
 * Warnings that don't depend on the recipe go to a shared GeneralAlerts, which keeps one per key.
 * CellAlertCache remembers both results per recipe and grams; validar has to be called with the
 * current key before its texto is used.
 */
#include "diet/InteractionAlerts.h"

#include "diet/InteractionBankRows.h"

#include "core/NumberText.h"

namespace Interactions {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Accepts digits alone: an empty text, a sign or a decimal mark gives false, and the callers use
// that to reject malformed ids.
bool EsNumero(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

// "N<digits>>" followed by digits: the head of a limit whose decimals a dot
// split off.
bool EsNutrienteConLimiteEntero(const QString& s)
{
    // The length test also protects s[0] from an empty item.
    if (s.size() < 3 || s[0].toUpper() != u'N')
        return false;
    const int mayor = s.indexOf(u'>');
    // A position above 1 means there is at least one character between the N and the '>', so "N>5"
    // fails.
    return mayor > 1 && EsNumero(s.mid(1, mayor - 1)) && EsNumero(s.mid(mayor + 1));
}

// The dot-separated items of a token text, a limit's decimal dot kept.
QStringList Items(const QString& texto)
{
    const QStringList partes = texto.split(u'.');
    QStringList r;
    for (int i = 0; i < partes.size(); ++i) {
        QString p = partes[i];
        // Undoes the split of a decimal: "N12>1.5.R7" arrives as "N12>1", "5", "R7" and leaves as
        // "N12>1.5", "R7". Once joined, the limit is no longer all digits, so a further number
        // stays an item of its own.
        while (i + 1 < partes.size() && EsNutrienteConLimiteEntero(p) && EsNumero(partes[i + 1])) {
            p += u'.' + partes[i + 1];
            ++i;
        }
        r << p;
    }
    return r;
}

// The items of a token text, the empty ones left out.
QStringList ItemsNoVacios(const QString& texto)
{
    QStringList r = Items(texto);
    r.removeAll(QString());
    return r;
}

// Returns 0 when the rest isn't a number or doesn't fit an int; LeerRegla drops items with that
// id.
int IdTrasLetra(const QString& item)
{
    const QString resto = item.mid(1);
    return EsNumero(resto) ? resto.toInt() : 0;
}

QString Mayusculas(const QString& s)
{
    return s.toUpper();
}

// The four lines that close every block.
QString Cola(const QString& med, const Interaccion* i, const QString& marca)
{
    // Without an interaction row the labels are still written, with nothing after them.
    const QString interaccion = i ? i->interaccion : QString();
    const QString recomendacion = i ? i->recomendacion : QString();
    return QStringLiteral("interactua con el medicamento") + CRLF + med + CRLF + u' ' + marca
           + QStringLiteral(" Interacción: ") + interaccion + CRLF + u' ' + marca + QStringLiteral(" Recomendación: ")
           + recomendacion;
}

// Puts the blank line between blocks and not after the last one, so an empty result means no
// alert.
void Anadir(QString& resultado, const QString& bloque)
{
    if (!resultado.isEmpty())
        resultado += CRLF + CRLF;
    resultado += bloque;
}

} // namespace

// Without Exclusiones there are no tokens, even if Implicitas has some. With both, Implicitas is
// the base and at most the first two items of Exclusiones are put before it: ".N12>30.N14>5.R7"
// with "I3.I4" gives N14>5, N12>30, I3, I4, and R7 is left out.
QStringList ListaDeTokens(const Alimento& a)
{
    if (a.exclusiones.isEmpty())
        return {};
    if (a.implicitas.isEmpty())
        return ItemsNoVacios(a.exclusiones);
    QStringList lista = ItemsNoVacios(a.implicitas);
    const QString ex = a.exclusiones.toUpper();
    // The dot-separated items of Exclusiones counted after its leading dot.
    QStringList items = Items(a.exclusiones);
    // The leading dot yields an empty first item; removing it makes items[0] the first real token,
    // which the tests below count on.
    if (!items.isEmpty() && items.front().isEmpty())
        items.removeFirst();
    if (ex.startsWith(QStringLiteral(".N")) || ex.startsWith(QStringLiteral(".AEG."))
        || ex.startsWith(QStringLiteral(".GEN."))) {
        if (!items.isEmpty() && !items[0].isEmpty())
            lista.prepend(items[0]);
    }
    // Prepended last, so the second item ends up ahead of the first. The front of the list matters
    // to LeerRegla, which looks there for a P.
    if (items.size() > 1 && items[1].startsWith(u'N', Qt::CaseInsensitive))
        lista.prepend(items[1]);
    return lista;
}

// An item without '>' has the default limit of 15, on the same per-100 g scale as a written one.
double LimiteDeNutriente(const QString& item)
{
    const int mayor = item.indexOf(u'>');
    if (mayor < 0)
        return 15;
    // Either decimal mark: a limit written "1.5" is the same as "1,5".
    return StrToFloatAny(item.mid(mayor + 1).trimmed(), 0);
}

// Splits the tokens into items to test and recipe marks. Tokens of another kind or with a bad id
// are passed over, so one wrong token doesn't spoil the rest of the rule.
ReglaAlimento LeerRegla(const Alimento& a)
{
    ReglaAlimento r;
    const QStringList lista = ListaDeTokens(a);
    // Recipe tokens count only in a list that opens with P; in other lists they are read and
    // dropped.
    r.listaConTipologia = !lista.isEmpty() && lista.front().startsWith(u'P');
    for (const QString& item : lista) {
        Item it;
        // Needs a non-empty item, which ListaDeTokens guarantees by leaving the empty ones out.
        const QChar letra = item[0];
        if (item.compare(QStringLiteral("AEG"), Qt::CaseInsensitive) == 0
            || item.compare(QStringLiteral("GEN"), Qt::CaseInsensitive) == 0) {
            it.tipo = Item::Tipo::General;
        } else if (letra == u'N') {
            const int mayor = item.indexOf(u'>');
            // Takes what stands between the N and the '>', or up to the end without one: "N12>30"
            // gives "12".
            const QString id = item.mid(1, mayor < 0 ? -1 : mayor - 1);
            if (!EsNumero(id))
                continue;
            it.tipo = Item::Tipo::Nutriente;
            it.id = id.toInt();
            it.limite = LimiteDeNutriente(item);
        } else if (letra == u'R' || letra == u'I') {
            it.id = IdTrasLetra(item);
            if (it.id == 0)
                continue;
            it.tipo = letra == u'R' ? Item::Tipo::Receta : Item::Tipo::Ingrediente;
        } else {
            continue;
        }
        if (it.tipo == Item::Tipo::Receta) {
            // Stores how many items precede the recipe, not the recipe as an item. From
            // "P1.N12>30.R7.I3.R7", recipe 7 gets positions 1 and 2 among the items N12 and I3.
            if (r.listaConTipologia)
                r.recetas[it.id].push_back(int(r.items.size()));
            continue;
        }
        r.items.push_back(it);
    }
    return r;
}

// Does the work that is the same for all cells: parsing the rules and writing the closing lines of
// each relation. If an id is repeated in a table, the last row replaces the earlier ones.
PreparedBank::PreparedBank(const BankRows& rows)
{
    for (const Medicamento& m : rows.medicamentos)
        m_medicamentos.insert(m.id, m);
    for (const Alimento& a : rows.alimentos) {
        m_alimentos.insert(a.id, a);
        m_reglas.insert(a.id, LeerRegla(a));
    }
    for (const Interaccion& i : rows.interacciones)
        m_interacciones.insert(i.id, i);
    // Built once every table is in place: the pointers stay valid.
    for (const Relacion& r : rows.relaciones) {
        RelacionPreparada p;
        p.relacion = r;
        // May be null when the relation names a food the bank lacks; AlertaDeCelda skips those.
        p.alimento = alimento(r.idA);
        p.interaccion = interaccion(r.idI);
        const Medicamento* med = medicamento(r.idF);
        const QString MED = med ? Mayusculas(med->nombre) : QString();
        p.colaDoble = Cola(MED, p.interaccion, QStringLiteral(">>"));
        p.colaSimple = Cola(MED, p.interaccion, QStringLiteral(">"));
        // Relations keep their row order within a medicine, and that sets the order of the blocks
        // in a cell's text.
        m_relaciones[r.idF].push_back(p);
    }
}

// The pointer leads into the bank's own table, so it must not outlive the bank; an unknown id
// gives null.
const Medicamento* PreparedBank::medicamento(int id) const
{
    auto it = m_medicamentos.constFind(id);
    return it == m_medicamentos.cend() ? nullptr : &*it;
}

const Alimento* PreparedBank::alimento(int id) const
{
    auto it = m_alimentos.constFind(id);
    return it == m_alimentos.cend() ? nullptr : &*it;
}

const Interaccion* PreparedBank::interaccion(int id) const
{
    auto it = m_interacciones.constFind(id);
    return it == m_interacciones.cend() ? nullptr : &*it;
}

const ReglaAlimento* PreparedBank::regla(int idAlimento) const
{
    auto it = m_reglas.constFind(idAlimento);
    return it == m_reglas.cend() ? nullptr : &*it;
}

// An unknown medicine gets the shared empty list, so callers can loop without a test.
const std::vector<PreparedBank::RelacionPreparada>& PreparedBank::relaciones(int idMedicamento) const
{
    auto it = m_relaciones.constFind(idMedicamento);
    return it == m_relaciones.cend() ? m_ninguna : *it;
}

// The first text for a key wins, and lines stay in order of arrival.
void GeneralAlerts::anadir(const QString& clave, const QString& texto)
{
    if (m_claves.contains(clave))
        return;
    m_claves.insert(clave, int(m_lineas.size()));
    m_lineas.emplace_back(clave, texto);
}

void GeneralAlerts::clear()
{
    // Both go together: a key left behind would keep its line from being added again.
    m_lineas.clear();
    m_claves.clear();
}

QString GeneralAlerts::texto() const
{
    QString r;
    for (const auto& linea : m_lineas)
        r += linea.second + CRLF + CRLF;
    return r;
}

// Returns the cell's blocks and adds the general ones to generales on the way. No medicines, no
// recipe or zero grams give an empty text at once, before any lookup is made.
QString AlertaDeCelda(const PreparedBank& banco, const std::vector<int>& medicamentos, const CellRecipe& receta,
                      const InteractionLookups& lookups, GeneralAlerts& generales)
{
    QString resultado;
    if (medicamentos.empty() || receta.id == 0 || receta.gramos == 0)
        return resultado;
    std::optional<QString> nombreLeido;
    // Reads the name when the first block needs it and keeps it, so a cell without alerts costs no
    // read. A recipe without a name shows as "<REC7>".
    auto NOMBRE = [&]() -> const QString& {
        if (!nombreLeido) {
            const std::optional<QString> n = receta.nombre ? receta.nombre() : std::nullopt;
            nombreLeido = n ? Mayusculas(*n) : QStringLiteral("<REC%1>").arg(receta.id);
        }
        return *nombreLeido;
    };
    const double P = receta.protidos * 3.9;
    const double G = receta.glucidos * 4.1;
    const double L = receta.lipidos * 9;
    // With 10, 20 and 5 g per 100 g the parts are 39, 82 and 45 kcal, 166 in all.
    const double suma = P + G + L;
    // Unset means not read yet, which differs from a recipe that was read and has no ingredients.
    std::optional<std::vector<int>> ingredientes;

    for (const int idMed : medicamentos) {
        const Medicamento* med = banco.medicamento(idMed);
        if (!med)
            continue;
        const QString MED = Mayusculas(med->nombre);
        for (const PreparedBank::RelacionPreparada& rel : banco.relaciones(idMed)) {
            const Alimento* ali = rel.alimento;
            if (!ali)
                continue;
            const Interaccion* inter = rel.interaccion;
            const QString& ALI = ali->alimento;
            auto cabeza = [&] { return QStringLiteral("En la Receta ") + NOMBRE() + QStringLiteral(" (") + ALI + u')' + CRLF; };
            switch (ali->id) {
            case AlimentoGlucidos:
            case AlimentoProtidos:
            case AlimentoLipidos: {
                const double parte = ali->id == AlimentoGlucidos ? G : ali->id == AlimentoProtidos ? P : L;
                // A recipe with no energy has a share of 0, which avoids the division by zero. In
                // the example of 166 kcal the shares are 23.5, 49.4 and 27.1 %, so all three would
                // pass 20.
                const double cuota = suma == 0 ? 0 : parte * 100 / suma;
                if (cuota > 20) {
                    const QString de = ali->id == AlimentoGlucidos   ? QStringLiteral("Glúcidos")
                                       : ali->id == AlimentoProtidos ? QStringLiteral("Prótidos")
                                                                     : QStringLiteral("Lípidos");
                    Anadir(resultado, cabeza() + QStringLiteral("más del 20% de las calorias proceden de ") + de
                                          + QStringLiteral(" (") + FormatFloat(QStringLiteral("0.0%"), cuota)
                                          + u')' + CRLF + rel.colaDoble);
                }
                break;
            }
            case AlimentoFibra: {
                // Scales to the portion: 166 kcal per 100 g at 200 g is 332 kcal, so the limit is
                // 9.96 g of fibre.
                const double energia = suma / 100 * receta.gramos;
                const double limite = energia / 100 * 3;
                const double fibra = receta.fibra / 100 * receta.gramos;
                const QString F = FormatFloat(QStringLiteral("0.0"), fibra);
                if (fibra > limite)
                    Anadir(resultado, cabeza() + QStringLiteral("hay más de 3 g de fibra x cada 100 kcal (") + F
                                          + QStringLiteral(" g >") + NumToText(-2, false, limite) + u')' + CRLF
                                          + rel.colaDoble);
                // Tested on its own, so one portion can give both blocks: 12 g of fibre in the
                // example passes 9.96 and 6.
                if (fibra > 6)
                    Anadir(resultado, cabeza() + QStringLiteral("hay más de 6 g de fibra (") + F + QStringLiteral(" g)")
                                          + CRLF + rel.colaDoble);
                break;
            }
            default: {
                const ReglaAlimento* regla = banco.regla(ali->id);
                if (!regla)
                    break;
                // The cell's recipe named in the list: its block where the
                // item stands among the others.
                auto it = regla->recetas.constFind(receta.id);
                const std::vector<int>* posiciones = it == regla->recetas.cend() ? nullptr : &*it;
                size_t siguiente = 0;
                // Writes the blocks of recipe marks placed at or before the given item. siguiente
                // moves on through the stored positions, which rise, so a mark is written once and
                // in its place in the list.
                auto bloquesDeReceta = [&](int antesDe) {
                    for (; posiciones && siguiente < posiciones->size() && (*posiciones)[siguiente] <= antesDe;
                         ++siguiente)
                        Anadir(resultado, QStringLiteral("La Receta ") + NOMBRE() + QStringLiteral(" (") + ALI
                                              + u')' + CRLF + rel.colaDoble);
                };
                for (size_t k = 0; k < regla->items.size(); ++k) {
                    bloquesDeReceta(int(k));
                    const Item& item = regla->items[k];
                    switch (item.tipo) {
                    case Item::Tipo::Receta:
                        break;
                    case Item::Tipo::General: {
                        // One line per medicine and food, however many cells or tokens lead to it.
                        // It names no recipe, so it stays out of the cell's text.
                        const QString clave = QStringLiteral("%1_%2").arg(med->id).arg(ali->id);
                        if (!generales.contiene(clave))
                            generales.anadir(clave, QStringLiteral("El medicamento ") + MED + CRLF
                                                        + QStringLiteral("interactua con ") + CRLF + Mayusculas(ALI)
                                                        + CRLF + QStringLiteral(" > Interacción: ")
                                                        + (inter ? inter->interaccion : QString()) + CRLF
                                                        + QStringLiteral(" > Recomendación: ")
                                                        + (inter ? inter->recomendacion : QString()) + CRLF);
                        break;
                    }
                    case Item::Tipo::Nutriente: {
                        // A nutrient the bank lacks names no field: the item is skipped.
                        const std::optional<NutrienteInfo> nut
                            = lookups.nutriente ? lookups.nutriente(item.id) : std::nullopt;
                        if (!nut || nut->campo.isEmpty())
                            break;
                        // Both sides per portion: the recipe's value per 100 g and the limit per 100 g
                        // are scaled to the cell's grams, and the block names the portion's amount.
                        const double v = receta.valor ? receta.valor(nut->campo) : 0;
                        // Both sides scale by the same grams, so for a positive portion the grams
                        // change the figures shown rather than the outcome: 20 against a limit of
                        // 15 at 50 g reads 10 against 7.5.
                        const double cantidad = v / 100 * receta.gramos;
                        const double limite = item.limite / 100 * receta.gramos;
                        if (cantidad > limite)
                            Anadir(resultado, QStringLiteral("El nutriente ") + Mayusculas(nut->nombre)
                                                  + QStringLiteral(" >") + FormatFloat(nut->formato, limite)
                                                  + QStringLiteral(" (") + FormatFloat(nut->formato, cantidad) + u')'
                                                  + CRLF
                                                  + rel.colaSimple);
                        break;
                    }
                    case Item::Tipo::Ingrediente: {
                        if (!ingredientes)
                            ingredientes = receta.ingredientes ? receta.ingredientes() : std::vector<int>{};
                        // Goes through the whole list, so an ingredient that appears twice in the
                        // recipe gives two blocks.
                        for (const int idIng : *ingredientes) {
                            if (idIng != item.id)
                                continue;
                            const std::optional<QString> ing
                                = lookups.ingrediente ? lookups.ingrediente(idIng) : std::nullopt;
                            const QString n = ing ? Mayusculas(*ing) : QStringLiteral("<ING%1>").arg(idIng);
                            Anadir(resultado, QStringLiteral("El ingrediente ") + n + QStringLiteral(" (") + ALI
                                                  + u')' + CRLF + rel.colaSimple);
                        }
                        break;
                    }
                    case Item::Tipo::Otro:
                        break;
                    }
                }
                // Writes the marks that stand after the last item, and those of a rule that has no
                // items at all.
                bloquesDeReceta(int(regla->items.size()));
                break;
            }
            }
        }
    }
    return resultado;
}

// Drops all entries when the key differs from the last one, since they were computed under the old
// key.
void CellAlertCache::validar(const Clave& clave)
{
    if (m_clave && *m_clave == clave)
        return;
    m_clave = clave;
    m_entradas.clear();
}

// Returns the stored text or computes it on the first request. The general lines are added on hits
// too, so a cleared GeneralAlerts fills up again without a new calculation.
QString CellAlertCache::texto(int receta, int gramos, GeneralAlerts& generales,
                              const std::function<QString(GeneralAlerts&)>& calcular)
{
    // Recipe in the high 32 bits, grams in the low ones: recipe 2 with 100 g is 8589934692. The
    // unsigned cast keeps a negative number of grams from spilling into the recipe half.
    const qint64 k = (qint64(receta) << 32) | quint32(gramos);
    auto it = m_entradas.constFind(k);
    if (it == m_entradas.cend()) {
        // Computes into an empty list of its own. With the caller's list, lines already there
        // would be skipped and the entry would be stored without them.
        GeneralAlerts propias;
        Entrada e;
        e.texto = calcular(propias);
        e.generales = propias.lineas();
        ++m_calculadas;
        it = m_entradas.insert(k, e);
    }
    for (const auto& [clave, texto] : it->generales)
        generales.anadir(clave, texto);
    return it->texto;
}

// Copies the bank's tables into plain rows and flattens the grouped relations, keeping their
// order. The braces fill fields by position, so they must follow the order of the row types.
BankRows FilasDe(const InteractionBankRows& banco)
{
    BankRows r;
    for (const auto& f : banco.farmacos)
        r.medicamentos.push_back({f.Id, f.Nombre});
    for (const auto& a : banco.alimentos)
        r.alimentos.push_back({a.Id, a.Alimento, a.Exclusiones, a.Implicitas});
    for (const auto& i : banco.interacciones)
        r.interacciones.push_back({i.Id, i.Interaccion, i.Recomendacion});
    for (const auto& lista : banco.relaciones)
        for (const auto& rel : lista)
            r.relaciones.push_back({rel.IdF, rel.IdA, rel.IdI});
    return r;
}

// Reads ids separated by '|' and passes over what isn't a number: "3| 7|x|" gives 3 and 7. Order
// and repeats are kept, and AlertaDeCelda goes through the medicines in that order.
std::vector<int> LeerMedicamentos(const QString& lista)
{
    std::vector<int> r;
    for (const QString& item : lista.split(u'|')) {
        bool ok = false;
        const int id = item.trimmed().toInt(&ok);
        if (ok)
            r.push_back(id);
    }
    return r;
}

} // namespace Interactions
