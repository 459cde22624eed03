#include "diet/MealSlots.h"

#include <QRect>
#include <QStringList>

#include <algorithm>

namespace MealSlots {

namespace {

QString slotField(const QString& ComidasTextos, int i)
{
    const QStringList campos = ComidasTextos.split(u'|');
    return i + 1 < campos.size() ? campos[i + 1].trimmed() : QString();
}

QString cleanName(QString nombre)
{
    nombre.remove(u'|').remove(u'\r').remove(u'\n');
    return nombre;
}

} // namespace

std::array<bool, MealSlotCount> ComidasEnUso(const TDieta_Q11& dieta)
{
    std::array<bool, MealSlotCount> enUso{};
    for (tComidaQ11 c : dieta.Comidas)
        if (int(c) < MealSlotCount)
            enUso[size_t(c)] = true;
    return enUso;
}

int NumComidasEnUso(const std::array<bool, MealSlotCount>& enUso)
{
    return int(std::count(enUso.begin(), enUso.end(), true));
}

QString defaultName(int slot)
{
    static const char* const nombres[] = {"Desayuno", "Media mañana", "Almuerzo", "Merienda", "Cena", "Noche"};
    return slot >= 0 && slot < 6 ? QString::fromUtf8(nombres[slot]) : QString();
}

QString GetNombreComida(const QString& ComidasTextos, int i, const Translate& tra)
{
    QString nombre = slotField(ComidasTextos, i);
    if (nombre.isEmpty() && i >= 0 && i < MealSlotCount)
        nombre = defaultName(i);
    if (nombre.isEmpty())
        nombre = tra(QStringLiteral("Libre"));
    return nombre;
}

QString renameSlot(const QString& ComidasTextos, int slot, const QString& nuevo, const Translate& tra)
{
    const QString limpio = cleanName(nuevo);
    const bool igual = limpio.compare(GetNombreComida(ComidasTextos, slot, tra), Qt::CaseInsensitive) == 0;
    QString texto = QStringLiteral("|");
    for (int i = 0; i < MealSlotCount; ++i)
        texto += (i == slot && !igual ? limpio.trimmed() : slotField(ComidasTextos, i)) + u'|';
    return texto;
}

QString GetNombreDia(int i, TDateTime fechaInicio, const QString& textoDia,
                     const std::function<QString(TDateTime)>& nombreDiaSemana)
{
    QString nombre = textoDia + u' ' + QString::number(i + 1);
    if (fechaInicio != 0)
        nombre += QStringLiteral(": ") + nombreDiaSemana(fechaInicio + i);
    return nombre;
}

std::vector<tElemento> Llenar(const std::array<bool, MealSlotCount>& enUso, const QString& ComidasTextos,
                              const Translate& tra)
{
    std::vector<tElemento> elementos;
    const auto agrega = [&](int origen, bool usado, bool final) {
        tElemento e;
        e.NcOrigen = origen;
        e.NcFinal = int(elementos.size());
        e.Nombre = final ? QString() : GetNombreComida(ComidasTextos, origen, tra);
        e.EnUso = usado;
        e.EsFinal = final;
        elementos.push_back(e);
    };
    for (int s = 0; s < MealSlotCount; ++s)
        if (enUso[size_t(s)])
            agrega(s, true, false);
    agrega(InUseMarker, true, true);
    for (int s = 0; s < MealSlotCount; ++s)
        if (!enUso[size_t(s)])
            agrega(s, false, false);
    agrega(AvailableMarker, false, true);
    return elementos;
}

void Recolocar(std::vector<tElemento>& elementos, int anchoMarco)
{
    std::vector<tElemento*> orden;
    for (tElemento& e : elementos)
        orden.push_back(&e);
    std::stable_sort(orden.begin(), orden.end(), [](const tElemento* a, const tElemento* b) { return a->NcFinal < b->NcFinal; });
    int yEnUso = 0;
    int yDisponibles = 0;
    for (tElemento* e : orden) {
        int& y = e->EnUso ? yEnUso : yDisponibles;
        e->Pd = QPoint(e->EnUso ? 0 : anchoMarco - EntryWidth, y);
        y += EntryStep;
    }
}

int entryAt(const std::vector<tElemento>& elementos, QPoint p)
{
    for (int i = int(elementos.size()) - 1; i >= 0; --i)
        if (QRect(elementos[size_t(i)].Pd, QSize(EntryWidth, EntryHeight)).contains(p))
            return i;
    return -1;
}

void dragOnto(std::vector<tElemento>& elementos, int arrastrado, int destino)
{
    if (arrastrado == destino || arrastrado < 0 || destino < 0 || arrastrado >= int(elementos.size())
        || destino >= int(elementos.size()))
        return;
    tElemento& e = elementos[size_t(arrastrado)];
    const int s = e.NcFinal;
    const int t = elementos[size_t(destino)].NcFinal;
    e.EnUso = elementos[size_t(destino)].EnUso;
    for (tElemento& o : elementos) {
        if (&o == &e)
            continue;
        if (s < t && o.NcFinal > s && o.NcFinal <= t)
            --o.NcFinal;
        else if (s > t && o.NcFinal >= t && o.NcFinal < s)
            ++o.NcFinal;
    }
    e.NcFinal = t;
}

bool hasSlotInUse(const std::vector<tElemento>& elementos)
{
    return std::any_of(elementos.begin(), elementos.end(), [](const tElemento& e) { return e.EnUso && !e.EsFinal; });
}

std::vector<tElemento> newOrder(const std::vector<tElemento>& elementos)
{
    std::vector<tElemento> orden;
    for (const tElemento& e : elementos)
        if (e.EnUso && !e.EsFinal)
            orden.push_back(e);
    std::stable_sort(orden.begin(), orden.end(), [](const tElemento& a, const tElemento& b) { return a.NcFinal < b.NcFinal; });
    return orden;
}

Rebuild rebuildColumns(const TDieta_Q11& anterior, const std::vector<tElemento>& orden, bool modoDeportivo)
{
    Rebuild r;
    r.newSlot.fill(-1);
    TDieta_Q11& d = r.diet;
    d = anterior;
    d.Comidas.clear();
    d.ComidasTextos = QStringLiteral("|");
    const size_t dias = anterior.Platos.size();
    d.Platos.assign(dias, {});

    const auto copiaCelda = [&](const tPlato& de, tPlato& a) {
        a.DiaLibre = de.DiaLibre;
        a.Grupo = de.Grupo;
        a.Receta = de.Receta;
        a.Gramos = de.Gramos;
        a.Bloqueado = de.Bloqueado;
        a.Nota = de.Nota;
        a.Resaltar = de.Resaltar;
        a.Alerta = de.Alerta;
        if (modoDeportivo)
            for (size_t k = 0; k < a.PremisasPlato.size(); ++k)
                a.PremisasPlato[k].Objetivo = de.PremisasPlato[k].Objetivo;
    };
    // A new empty cell keeps its day free when the day was free.
    const auto celdaVacia = [&](size_t dia) {
        tPlato p;
        p.DiaLibre = !anterior.Platos[dia].empty() && anterior.Platos[dia].front().DiaLibre;
        return p;
    };

    for (size_t k = 0; k < orden.size() && k < size_t(MealSlotCount); ++k) {
        const int origen = orden[k].NcOrigen;
        if (origen >= 0 && origen < MealSlotCount)
            r.newSlot[size_t(origen)] = int(k);
        d.ComidasTextos += orden[k].Nombre + u'|';
        const auto agregaColumna = [&] {
            d.Comidas.push_back(tComidaQ11(k));
            for (size_t dia = 0; dia < dias; ++dia)
                d.Platos[dia].push_back(celdaVacia(dia));
        };
        bool tieneColumnas = false;
        for (size_t j = 0; j < anterior.Comidas.size(); ++j) {
            if (int(anterior.Comidas[j]) != origen)
                continue;
            agregaColumna();
            for (size_t dia = 0; dia < dias; ++dia)
                if (j < anterior.Platos[dia].size())
                    copiaCelda(anterior.Platos[dia][j], d.Platos[dia].back());
            tieneColumnas = true;
        }
        if (!tieneColumnas)
            agregaColumna();
    }
    return r;
}

void remapPremises(tArrayCCa& cca, const std::array<int, MealSlotCount>& newSlot)
{
    tArrayCCa resultado;
    for (tCcaRegQ11 r : cca) {
        if (r.EsRepartoComidas()) {
            std::array<double, MealSlotCount> rep{};
            for (int s = 0; s < MealSlotCount; ++s)
                if (newSlot[size_t(s)] >= 0)
                    rep[size_t(newSlot[size_t(s)])] = r.RepCom[size_t(s)];
            r.RepCom = rep;
        } else if (r.EsRangoNutriente() && r.Hora >= 1 && r.Hora < MealSlotCount) {
            // Hora 1..11 is the share of that slot; -1 and 0 are the whole
            // day and never move. Slot 0 has no share row of its own (its
            // number means the whole day), so a share whose meal lands there
            // goes with the dropped ones rather than turn into a day limit.
            const int nuevo = newSlot[size_t(r.Hora)];
            if (nuevo < 1)
                continue;
            r.Hora = nuevo;
        }
        resultado.push_back(r);
    }
    cca = std::move(resultado);
}

void applyEditor(TDieta_Q11& dieta, tArrayCCa& cca, const std::vector<tElemento>& elementos, bool modoDeportivo)
{
    Rebuild r = rebuildColumns(dieta, newOrder(elementos), modoDeportivo);
    remapPremises(cca, r.newSlot);
    dieta = std::move(r.diet);
}

} // namespace MealSlots
