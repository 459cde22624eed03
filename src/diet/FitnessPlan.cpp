/*
 * Holds a two-week training plan as 14 days of plain data and turns a training kind into a day's
 * grams, calories and slot keywords. A kind is a row index in the table of FormatosFitness; Soltar
 * fills a day's slots and targets from that row and has the calories recomputed. EscribePVMF11 and
 * LeePVMF11 carry the plan to text and back, the grams being worked out anew for the patient
 * given. CodigoFiltro and PalabraYDuracion later read the slot keywords by their spelling, so the
 * icon column ties the table, the saved text and the diet together.
 */
#include "diet/FitnessPlan.h"

#include "core/Errors.h"
#include "core/NumberText.h"

#include <QRegularExpression>

namespace Fitness {

// The row number is what a plan keeps as Tipo and the template writes as BtnDia, so inserting or
// moving a row changes the meaning of saved plans, and KindDescanso needs rest to stay at row 32.
// Name and icon can't replace the number: rows 21 and 24 share both and differ in their grams.
// Bands must rise by body fat, since GramosDe takes the first that fits.
const std::vector<Formato>& FormatosFitness()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid.
    static const std::vector<Formato> tabla{
        {QString::fromUtf8("Resistencia 45 Min."), QStringLiteral("FitnessResistencia+Fitness45"), {{15, 1.4, 6.0, 1.1}, {20, 1.4, 5.5, 1.1}, {25, 1.3, 5.3, 1.0}, {30, 1.3, 5.0, 1.0}, {99, 1.3, 4.5, 1.0}}},
        {QString::fromUtf8("Resistencia 60 Min."), QStringLiteral("FitnessResistencia+Fitness60"), {{15, 1.6, 6.0, 1.2}, {20, 1.6, 5.5, 1.2}, {25, 1.4, 5.5, 1.1}, {30, 1.4, 5.0, 1.1}, {99, 1.3, 5.0, 1.0}}},
        {QString::fromUtf8("Resistencia 90 Min."), QStringLiteral("FitnessResistencia+Fitness90"), {{15, 1.6, 7.0, 1.3}, {20, 1.6, 6.5, 1.3}, {25, 1.4, 6.5, 1.2}, {30, 1.4, 6.0, 1.2}, {99, 1.5, 5.5, 1.2}}},
        {QString::fromUtf8("Fuerza Inicio 45 Min."), QStringLiteral("FitnessFuerza+Fitness45"), {{15, 2.0, 5.5, 0.8}, {20, 2.0, 5.0, 0.8}, {25, 2.0, 4.5, 0.8}, {30, 2.0, 4.0, 0.8}, {99, 2.0, 3.5, 0.8}}},
        {QString::fromUtf8("Fuerza Inicio 60 Min."), QStringLiteral("FitnessFuerza+Fitness60"), {{15, 2.0, 6.0, 0.8}, {20, 2.0, 5.5, 0.8}, {25, 2.0, 5.0, 0.8}, {30, 2.0, 4.5, 0.8}, {99, 2.0, 4.0, 0.8}}},
        {QString::fromUtf8("Fuerza Inicio 90 Min."), QStringLiteral("FitnessFuerza+Fitness90"), {{15, 2.0, 6.5, 0.9}, {20, 2.0, 6.0, 0.9}, {25, 2.0, 5.5, 0.9}, {30, 2.0, 5.0, 0.9}, {99, 2.0, 4.5, 0.9}}},
        {QString::fromUtf8("Fuerza Mantenimiento 45 Min."), QStringLiteral("FitnessMantenimiento+Fitness45"), {{15, 1.6, 5.0, 1.1}, {20, 1.6, 4.5, 1.1}, {25, 1.6, 4.0, 1.1}, {30, 1.6, 3.5, 1.1}, {99, 1.7, 3.0, 1.1}}},
        {QString::fromUtf8("Fuerza Mantenimiento 60 Min."), QStringLiteral("FitnessMantenimiento+Fitness60"), {{15, 1.6, 5.5, 1.0}, {20, 1.6, 5.0, 1.1}, {25, 1.6, 4.5, 1.1}, {30, 1.6, 4.0, 1.1}, {99, 1.6, 3.5, 1.1}}},
        {QString::fromUtf8("Fuerza Mantenimiento 90 Min."), QStringLiteral("FitnessMantenimiento+Fitness90"), {{15, 1.6, 6.0, 1.1}, {20, 1.6, 5.5, 1.1}, {25, 1.6, 5.0, 1.1}, {30, 1.6, 4.5, 1.1}, {99, 1.7, 4.0, 1.1}}},
        {QString::fromUtf8("Doble Resistencia (45+45) 90 Min."), QStringLiteral("FitnessResistencia+Fitness45x2"), {{15, 1.6, 7.0, 1.3}, {20, 1.6, 6.5, 1.3}, {25, 1.4, 6.5, 1.2}, {30, 1.4, 6.0, 1.2}, {99, 1.5, 5.5, 1.2}}},
        {QString::fromUtf8("Doble Resistencia (60+60) 120 Min."), QStringLiteral("FitnessResistencia+Fitness60x2"), {{15, 1.6, 8.5, 1.2}, {20, 1.6, 8.0, 1.2}, {25, 1.6, 7.5, 1.2}, {30, 1.6, 7.0, 1.2}, {99, 1.7, 6.5, 1.2}}},
        {QString::fromUtf8("Doble Resistencia (90+90) 180 Min."), QStringLiteral("FitnessResistencia+Fitness90x2"), {{15, 1.8, 10.0, 1.5}, {20, 1.8, 9.5, 1.5}, {25, 1.8, 9.0, 1.5}, {30, 1.8, 9.0, 1.3}, {99, 1.8, 8.5, 1.3}}},
        {QString::fromUtf8("Doble Fuerza Mantenimiento (45+45) 90 Min."), QStringLiteral("FitnessMantenimiento+Fitness45x2"), {{15, 1.8, 6.0, 1.0}, {20, 1.8, 5.5, 1.0}, {25, 1.8, 5.0, 1.0}, {30, 1.8, 4.5, 1.0}, {99, 1.8, 4.0, 1.0}}},
        {QString::fromUtf8("Doble Fuerza Mantenimiento (60+60) 120 Min."), QStringLiteral("FitnessMantenimiento+Fitness60x2"), {{15, 1.8, 7.0, 0.8}, {20, 1.8, 6.5, 0.8}, {25, 1.8, 6.0, 0.8}, {30, 1.8, 5.5, 0.8}, {99, 1.8, 5.0, 0.8}}},
        {QString::fromUtf8("Doble Fuerza Mantenimiento (90+90) 180 Min."), QStringLiteral("FitnessMantenimiento+Fitness90x2"), {{15, 1.8, 8.0, 1.0}, {20, 1.8, 7.5, 1.0}, {25, 1.8, 7.0, 1.0}, {30, 1.8, 6.5, 1.0}, {99, 1.8, 6.0, 1.0}}},
        {QString::fromUtf8("Mixto Fuerza+Resistencia (60+60) 120 Min."), QStringLiteral("FitnessFuerza_II+FitnessResistencia_ID+Fitness60x2"), {{15, 2.0, 8.0, 1.0}, {20, 2.0, 7.5, 0.8}, {25, 2.0, 7.0, 0.8}, {30, 2.0, 6.5, 1.0}, {99, 2.0, 6.0, 1.0}}},
        {QString::fromUtf8("Mixto Resistencia+Fuerza (60+60) 120 Min."), QStringLiteral("FitnessResistencia_II+FitnessFuerza_ID+Fitness60x2"), {{15, 2.0, 8.0, 1.0}, {20, 2.0, 7.5, 0.8}, {25, 2.0, 7.0, 0.8}, {30, 2.0, 6.5, 1.0}, {99, 2.0, 6.0, 1.0}}},
        {QString::fromUtf8("Carrera 45 Min."), QStringLiteral("FitnessCarrera+Fitness45"), {{15, 1.4, 6.0, 1.1}, {20, 1.4, 5.5, 1.1}, {25, 1.3, 5.3, 1.0}, {30, 1.3, 5.0, 1.0}, {99, 1.3, 4.5, 1.0}}},
        {QString::fromUtf8("Carrera 60 Min."), QStringLiteral("FitnessCarrera+Fitness60"), {{15, 1.6, 6.0, 1.2}, {20, 1.6, 5.5, 1.2}, {25, 1.4, 5.5, 1.1}, {30, 1.4, 5.0, 1.1}, {99, 1.3, 5.0, 1.0}}},
        {QString::fromUtf8("Carrera 90 Min."), QStringLiteral("FitnessCarrera+Fitness90"), {{15, 1.6, 7.0, 1.3}, {20, 1.6, 6.5, 1.3}, {25, 1.4, 6.5, 1.2}, {30, 1.4, 6.0, 1.2}, {99, 1.5, 5.5, 1.2}}},
        {QString::fromUtf8("Carrera 8km/h  (7.5m/km) 60 Min."), QStringLiteral("FitnessCarrera+Fitness60+Fitness8kmh"), {{15, 1.6, 5.0, 1.4}, {20, 1.6, 4.5, 1.4}, {25, 1.6, 4.0, 1.4}, {30, 1.6, 3.5, 1.4}, {99, 1.6, 3.0, 1.4}}},
        {QString::fromUtf8("Carrera 10km/h (6m/km) 60 Min."), QStringLiteral("FitnessCarrera+Fitness60+Fitness10kmh"), {{15, 1.6, 6.0, 1.2}, {20, 1.6, 5.5, 1.2}, {25, 1.6, 5.0, 1.2}, {30, 1.6, 4.5, 1.2}, {99, 1.6, 4.0, 1.2}}},
        {QString::fromUtf8("Carrera 12km/h (5m/km) 60 Min."), QStringLiteral("FitnessCarrera+Fitness60+Fitness12kmh"), {{15, 1.6, 6.0, 1.2}, {20, 1.6, 5.5, 1.2}, {25, 1.6, 5.0, 1.2}, {30, 1.6, 4.5, 1.2}, {99, 1.6, 4.0, 1.2}}},
        {QString::fromUtf8("Carrera 10km/h (6m/km) 45 Min."), QStringLiteral("FitnessCarrera+Fitness45+Fitness10kmh"), {{15, 1.5, 5.5, 1.3}, {20, 1.5, 5.0, 1.2}, {25, 1.5, 4.5, 1.2}, {30, 1.5, 4.0, 1.2}, {99, 1.5, 3.5, 1.3}}},
        {QString::fromUtf8("Carrera 10km/h (6m/km) 60 Min."), QStringLiteral("FitnessCarrera+Fitness60+Fitness10kmh"), {{15, 1.5, 6.0, 1.3}, {20, 1.5, 5.5, 1.3}, {25, 1.5, 5.0, 1.3}, {30, 1.5, 4.5, 1.3}, {99, 1.5, 4.0, 1.3}}},
        {QString::fromUtf8("Carrera 10km/h (6m/km) 90 Min."), QStringLiteral("FitnessCarrera+Fitness90+Fitness10kmh"), {{15, 1.5, 6.5, 1.6}, {20, 1.5, 6.0, 1.6}, {25, 1.5, 5.5, 1.6}, {30, 1.5, 5.0, 1.6}, {99, 1.5, 4.5, 1.6}}},
        {QString::fromUtf8("Natación (2km/h) / HIIT 45 Min."), QStringLiteral("FitnessNatacion+Fitness45"), {{15, 1.6, 5.5, 1.0}, {20, 1.6, 5.0, 1.0}, {25, 1.6, 4.5, 1.0}, {30, 1.6, 4.0, 1.0}, {99, 1.6, 3.5, 1.0}}},
        {QString::fromUtf8("Natación (2km/h) / HIIT 60 Min."), QStringLiteral("FitnessNatacion+Fitness60"), {{15, 1.6, 6.0, 1.0}, {20, 1.6, 5.5, 1.0}, {25, 1.6, 5.0, 1.0}, {30, 1.6, 4.5, 1.0}, {99, 1.6, 4.0, 1.0}}},
        {QString::fromUtf8("Natación (2km/h) / HIIT 75 Min."), QStringLiteral("FitnessNatacion+Fitness75"), {{15, 1.6, 6.5, 1.0}, {20, 1.6, 6.0, 1.0}, {25, 1.6, 5.5, 1.0}, {30, 1.6, 5.0, 1.0}, {99, 1.6, 4.5, 1.0}}},
        {QString::fromUtf8("Natación (2km/h) / HIIT 90 Min."), QStringLiteral("FitnessNatacion+Fitness90"), {{15, 1.6, 7.0, 1.0}, {20, 1.6, 6.5, 1.0}, {25, 1.6, 6.0, 1.0}, {30, 1.6, 5.5, 1.0}, {99, 1.6, 5.0, 1.0}}},
        {QString::fromUtf8("Perder Peso (Natación 2km/h / HIIT) 45 Min."), QStringLiteral("FitnessPerderPeso+Fitness45"), {{15, 1.6, 4.0, 1.0}, {20, 1.6, 3.5, 1.0}, {25, 1.6, 3.0, 1.0}, {30, 1.6, 2.5, 1.0}, {99, 1.6, 2.0, 1.0}}},
        {QString::fromUtf8("Perder Peso (Natación 2km/h / HIIT) 60 Min."), QStringLiteral("FitnessPerderPeso+Fitness60"), {{15, 1.8, 4.5, 1.0}, {20, 1.8, 4.0, 1.0}, {25, 1.8, 3.5, 1.0}, {30, 1.8, 3.0, 1.0}, {99, 1.8, 2.5, 1.0}}},
        {QString::fromUtf8("Descanso"), QStringLiteral("FitnessDescanso"), {{15, 0.8, 3.0, 1.0}, {20, 0.8, 3.0, 1.0}, {25, 0.8, 3.0, 1.0}, {30, 0.8, 3.0, 1.0}, {99, 0.8, 3.0, 1.0}}},
    };
    return tabla;
}

// Picks the band by rounded body fat and multiplies its factors by the rounded weight. For kind 0,
// 70.5 kg and 20.5 % round to 70 and 20, which selects the factors 1.4, 5.5 and 1.1 and gives 98,
// 385 and 77 g.
std::optional<Gramos> GramosDe(int kind, double peso, double porFat)
{
    const auto& tabla = FormatosFitness();
    // A day without a kind carries -1 and ends here with no grams, instead of reading outside the
    // table.
    if (kind < 0 || kind >= int(tabla.size()))
        return std::nullopt;
    const qint64 kg = RoundHalfEvenInt(peso);
    const qint64 fat = RoundHalfEvenInt(porFat);
    // Band tops are inclusive: 20 uses the band of 20, 21 the band of 25. A rounded body fat of
    // 100 or more passes the last top, 99, and falls through to the empty result.
    for (const Banda& b : tabla[size_t(kind)].Rangos)
        if (b.PorFatMaxIncluido >= fat)
            return Gramos{int(RoundHalfEvenInt(kg * b.GrKgDiaProtidos)), int(RoundHalfEvenInt(kg * b.GrKgDiaGlucidos)),
                          int(RoundHalfEvenInt(kg * b.GrKgDiaLipidos))};
    return std::nullopt;
}

// Replaces known phrases one after another inside the same text, leaving numbers and speeds as
// they are. "Doble Resistencia (45+45) 90 Min." has two hits, "Doble Resistencia" and "Min.".
QString NombreTraducido(const QString& nombre, const std::function<QString(const QString&)>& tra)
{
    // Longer phrases must stand before the words they contain. With "Resistencia" first, "Mixto
    // Fuerza+Resistencia" would be half translated and its own entry would no longer match.
    static const char* const palabras[] = {"Mixto Fuerza+Resistencia", "Mixto Resistencia+Fuerza",
                                           "Doble Resistencia", "Doble Fuerza Mantenimiento",
                                           "Resistencia", "Fuerza Inicio", "Fuerza Mantenimiento",
                                           "Carrera", "Natación", "Perder Peso", "Descanso", "Min."};
    // Without a translator the Spanish name is returned unchanged.
    if (!tra)
        return nombre;
    QString r = nombre;
    for (const char* p : palabras) {
        // The list holds an accented word, "Natación", so the bytes have to be read as UTF-8 to
        // match the table.
        const QString palabra = QString::fromUtf8(p);
        if (r.contains(palabra))
            r.replace(palabra, tra(palabra));
    }
    return r;
}

// Rounds once, after adding: 98, 385 and 77 g give 382.2 + 1578.5 + 693 = 2653.7, so 2654 kcal.
int Kcal(int protidos, int glucidos, int lipidos)
{
    return int(RoundHalfEvenInt(protidos * 3.9 + glucidos * 4.1 + lipidos * 9));
}

namespace {

// Cuts the given pieces out of a keyword, one after another and at all their occurrences; a piece
// that isn't there changes nothing.
QString sin(QString s, std::initializer_list<const char*> partes)
{
    for (const char* p : partes)
        s.remove(QString::fromLatin1(p));
    return s;
}

// Two trainings by the slot dropped on.
std::array<QString, 3> dos(const QString& a, const QString& b, int slot)
{
    // Whatever the slot, a stays before b in the day; the slot only decides where the gap falls:
    // last for 0, in the middle for 1, first for 2.
    if (slot <= 0)
        return {a, b, SinEntreno};
    if (slot == 1)
        return {a, SinEntreno, b};
    return {SinEntreno, a, b};
}

} // namespace

// Splits a kind's icon into the keywords of single trainings. A kind outside the table makes at()
// throw before anything is returned.
std::array<QString, 3> EjerciciosAlSoltar(int kind, int slot)
{
    const Formato& f = FormatosFitness().at(size_t(kind));
    const QString& k = f.VectorIcon;
    // Rest takes the whole day, so the slot dropped on doesn't matter.
    if (f.Nombre.contains(QStringLiteral("Descanso")))
        return {Descanso, Descanso, Descanso};
    // Mixed kinds are told by name and must be tested before "x2", which their icons hold too.
    // "FitnessFuerza_II+FitnessResistencia_ID+Fitness60x2" becomes "FitnessFuerza+Fitness60" and
    // "FitnessResistencia+Fitness60", each with the duration of one session.
    if (f.Nombre.contains(QStringLiteral("Fuerza+Resistencia")))
        return dos(sin(k, {"+FitnessResistencia_ID", "_II", "x2"}), sin(k, {"FitnessFuerza_II+", "_ID", "x2"}), slot);
    if (f.Nombre.contains(QStringLiteral("Resistencia+Fuerza")))
        return dos(sin(k, {"+FitnessFuerza_ID", "_II", "x2"}), sin(k, {"FitnessResistencia_II+", "_ID", "x2"}), slot);
    // A double kind puts the same single training in two slots: "FitnessCarrera+Fitness45x2" would
    // give "FitnessCarrera+Fitness45" twice.
    if (k.contains(QStringLiteral("x2")))
        return dos(sin(k, {"x2"}), sin(k, {"x2"}), slot);
    // The free slots get SinEntreno and not Vacio, so the completeness check takes them as filled
    // and CodigoFiltro reads them as D.
    std::array<QString, 3> r{SinEntreno, SinEntreno, SinEntreno};
    r[size_t(std::clamp(slot, 0, 2))] = k;
    return r;
}

// Replaces all three slots of the day, whatever they held, and leaves the protein source and meals
// alone. A day outside the plan is ignored.
void Soltar(Plan& plan, int dia, int slot, int kind, double peso, double porFat, const QString& personalizada)
{
    if (dia < 0 || dia >= Dias)
        return;
    Dia& d = plan.dias[size_t(dia)];
    // Comes before the other changes: if the kind is out of range this throws and the plan is
    // still as it was.
    d.Ejercicio = EjerciciosAlSoltar(kind, slot);
    d.Tipo = kind;
    // With body fat above the last band there are no new grams, and the day keeps those it had.
    if (const std::optional<Gramos> g = GramosDe(kind, peso, porFat)) {
        d.Protidos = g->protidos;
        d.Glucidos = g->glucidos;
        d.Lipidos = g->lipidos;
    }
    plan.NombrePlantillaActual = personalizada;
    CalculaCaloriasDias(plan);
}

// A plain, case-sensitive substring test, so a base keyword finds mixed kinds as well:
// "FitnessFuerza" gives 3, 4, 5, 15 and 16. An empty keyword matches the whole table.
QList<int> TiposConIcono(const QString& icono)
{
    QList<int> r;
    const auto& tabla = FormatosFitness();
    for (int i = 0; i < int(tabla.size()); ++i)
        if (tabla[size_t(i)].VectorIcon.contains(icono))
            r << i;
    return r;
}

void QuitaDia(Plan& plan, int dia)
{
    if (dia < 0 || dia >= Dias)
        return;
    // Goes upwards so that a day is copied before it is overwritten; the last day, now doubled, is
    // then reset.
    for (int d = dia; d < Dias - 1; ++d)
        plan.dias[size_t(d)] = plan.dias[size_t(d + 1)];
    plan.dias[Dias - 1] = Dia{};
}

// Unlike Soltar and QuitaDia, a day outside 0 to 13 throws here through at().
void PonContenido(Plan& plan, int dia, const QString& icono)
{
    Dia& d = plan.dias.at(size_t(dia));
    d.Contenido = icono.isEmpty() ? Vacio : icono;
    // Dinner complements lunch: meat and fish swap places, pulses go with eggs. Any other value,
    // the empty one included, leaves both meals as they were.
    if (icono.startsWith(QStringLiteral("Carne"))) {
        d.Almuerzo = QStringLiteral("Carne");
        d.Cena = QStringLiteral("Pescado");
    } else if (icono.startsWith(QStringLiteral("Pescado"))) {
        d.Almuerzo = QStringLiteral("Pescado");
        d.Cena = QStringLiteral("Carne");
    } else if (icono.startsWith(QStringLiteral("Legumbres"))) {
        d.Almuerzo = QStringLiteral("Legumbres");
        d.Cena = QStringLiteral("Huevos");
    }
}

// Calorias is derived from the grams, so this must run after they change; the template text
// doesn't store it.
void CalculaCaloriasDias(Plan& plan)
{
    for (Dia& d : plan.dias)
        d.Calorias = Kcal(d.Protidos, d.Glucidos, d.Lipidos);
}

// Anything other than Vacio counts as filled, Alerta marks and SinEntreno included.
bool DiaLleno(const Dia& d)
{
    if (d.Contenido != Vacio)
        return true;
    for (const QString& e : d.Ejercicio)
        if (e != Vacio)
            return true;
    return false;
}

bool CompruebaDiasCompletos(Plan& plan, bool onlyClear)
{
    // Old marks must go first: DiaLleno would take an Alerta cell for a filled one and could
    // stretch the range checked below.
    for (Dia& d : plan.dias) {
        for (QString& e : d.Ejercicio)
            if (e == Alerta)
                e = Vacio;
        if (d.Contenido == Alerta)
            d.Contenido = Vacio;
    }
    if (onlyClear)
        return false;
    // Starts at 0, so an empty plan still has its first day marked and is reported incomplete.
    // With days 0 and 3 in use, the gaps at 1 and 2 are marked too.
    int ultimo = 0;
    for (int i = 0; i < Dias; ++i)
        if (DiaLleno(plan.dias[size_t(i)]))
            ultimo = i;
    bool incompleto = false;
    for (int i = 0; i <= ultimo; ++i) {
        Dia& d = plan.dias[size_t(i)];
        // Lunch and dinner aren't looked at; a day is complete with its three slots and its
        // protein source.
        for (QString* c : {&d.Ejercicio[0], &d.Ejercicio[1], &d.Ejercicio[2], &d.Contenido})
            if (*c == Vacio) {
                *c = Alerta;
                incompleto = true;
            }
    }
    return incompleto;
}

namespace {

// Key stems for the slots: alone they name a row title, with the 0-based day added they name a
// cell, as in BtnEjercicioUno0. CodigoFiltro also quotes them in its error.
const char* const NombresEjercicio[3] = {"BtnEjercicioUno", "BtnEjercicioDos", "BtnEjercicioTre"};

} // namespace

// Writes a fixed ten lines per day. Calories and the template's name are left out, so a plan read
// back has no NombrePlantillaActual.
QString EscribePVMF11(const Plan& plan)
{
    QStringList l{QStringLiteral("[]")};
    // An empty title is skipped; the reader gives back an empty string for the missing key.
    for (int i = 0; i < 3; ++i)
        if (!plan.NombresFilas[size_t(i)].isEmpty())
            l << QString::fromLatin1(NombresEjercicio[i]) + u'=' + plan.NombresFilas[size_t(i)];
    for (int d = 0; d < Dias; ++d) {
        const Dia& x = plan.dias[size_t(d)];
        const QString n = QString::number(d);
        for (int i = 0; i < 3; ++i)
            l << QString::fromLatin1(NombresEjercicio[i]) + n + u'=' + x.Ejercicio[size_t(i)];
        l << QStringLiteral("BtnContenido") + n + u'=' + x.Contenido;
        l << QStringLiteral("BtnAlmuerzo") + n + u'=' + x.Almuerzo;
        l << QStringLiteral("BtnCena") + n + u'=' + x.Cena;
        l << QStringLiteral("BtnProtidos") + n + u'=' + QString::number(x.Protidos);
        l << QStringLiteral("BtnGlucidos") + n + u'=' + QString::number(x.Glucidos);
        l << QStringLiteral("BtnLipidos") + n + u'=' + QString::number(x.Lipidos);
        l << QStringLiteral("BtnDia") + n + u'=' + QString::number(x.Tipo);
    }
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Gathers the keys into a lower-cased table first, then asks for them by name, so their order and
// case in the text don't matter and a repeated key keeps its last value.
Plan LeePVMF11(const QString& texto, double peso, double porFat)
{
    QHash<QString, QString> v;
    bool enSeccion = true; // keys before any header count as the unnamed section
    for (const QString& raw : texto.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString linea = raw.trimmed();
        if (linea.startsWith(u'[')) {
            enSeccion = linea == QStringLiteral("[]");
            continue;
        }
        const qsizetype eq = linea.indexOf(u'=');
        // Splits at the first '=' so a value may hold more of them; a line with nothing before it
        // is dropped.
        if (enSeccion && eq > 0)
            v.insert(linea.left(eq).trimmed().toLower(), linea.mid(eq + 1));
    }
    const auto str = [&](const QString& k, const QString& def) { return v.value(k.toLower(), def); };
    const auto num = [&](const QString& k, int def) {
        bool ok = false;
        // A missing or non-numeric value falls back to the default instead of failing the read.
        const int n = v.value(k.toLower()).trimmed().toInt(&ok);
        return ok ? n : def;
    };
    Plan plan;
    for (int i = 0; i < 3; ++i)
        plan.NombresFilas[size_t(i)] = str(QString::fromLatin1(NombresEjercicio[i]), QString());
    for (int d = 0; d < Dias; ++d) {
        Dia& x = plan.dias[size_t(d)];
        const QString n = QString::number(d);
        for (int i = 0; i < 3; ++i)
            x.Ejercicio[size_t(i)] = str(QString::fromLatin1(NombresEjercicio[i]) + n, Vacio);
        x.Contenido = str(QStringLiteral("BtnContenido") + n, Vacio);
        x.Almuerzo = str(QStringLiteral("BtnAlmuerzo") + n, Vacio);
        x.Cena = str(QStringLiteral("BtnCena") + n, Vacio);
        x.Protidos = num(QStringLiteral("BtnProtidos") + n, 0);
        x.Glucidos = num(QStringLiteral("BtnGlucidos") + n, 0);
        x.Lipidos = num(QStringLiteral("BtnLipidos") + n, 0);
        x.Tipo = num(QStringLiteral("BtnDia") + n, -1);
        // The kind wins over the stored grams, which belong to whoever the template was saved for:
        // rest at 80 kg gives 64, 240 and 80 g. The stored figures stay when there is no kind or
        // GramosDe finds no band.
        if (x.Tipo >= 0)
            if (const std::optional<Gramos> g = GramosDe(x.Tipo, peso, porFat)) {
                x.Protidos = g->protidos;
                x.Glucidos = g->glucidos;
                x.Lipidos = g->lipidos;
            }
    }
    CalculaCaloriasDias(plan);
    return plan;
}

// One letter per slot in slot order, then the protein. A single endurance session in the first
// slot with "Carne" gives "RDD (Carne"; the bracket stays open because the code is a piece to look
// for inside a longer name.
QString CodigoFiltro(const Dia& dia, int d)
{
    QString codigo;
    for (int i = 0; i < 3; ++i) {
        const QString& k = dia.Ejercicio[size_t(i)];
        const auto empieza = [&](std::initializer_list<const char*> ps) {
            for (const char* p : ps)
                if (k.startsWith(QString::fromLatin1(p), Qt::CaseInsensitive))
                    return true;
            return false;
        };
        // Matches by prefix, so duration and speed don't count. Vacio and Alerta fit no group and
        // raise E649, which is why a plan needs all its used days filled first.
        if (empieza({"FitnessFuerza", "FitnessMantenimiento"}))
            codigo += u'F';
        else if (empieza({"FitnessResistencia", "FitnessCarrera", "FitnessNataci", "FitnessPerderPeso"}))
            codigo += u'R';
        else if (empieza({"FitnessDescanso", "TresPunto"}))
            codigo += u'D';
        else
            throw AppError(QStringLiteral("E649: Invalid format in day %1 %2%3 \"%4\"")
                               .arg(d + 1)
                               .arg(QString::fromLatin1(NombresEjercicio[i]))
                               .arg(d)
                               .arg(k));
    }
    if (dia.Contenido.startsWith(QStringLiteral("Carne")))
        codigo += QStringLiteral(" (Carne");
    else if (dia.Contenido.startsWith(QStringLiteral("Pescado")))
        codigo += QStringLiteral(" (Pesca");
    else if (dia.Contenido.startsWith(QStringLiteral("Legumbre")))
        codigo += QStringLiteral(" (Legumb");
    else
        throw AppError(QStringLiteral("E636: Invalid Content in day %1").arg(d + 1));
    return codigo;
}

// Keeps the first two '+' parts and drops the rest: "FitnessCarrera+Fitness60+Fitness10kmh" gives
// "Carrera" and "60". A keyword with a single part, such as "FitnessDescanso", has an empty
// duration.
Entreno PalabraYDuracion(const QString& keyword)
{
    const QStringList partes = keyword.split(u'+');
    Entreno e;
    e.palabra = partes.value(0).remove(QStringLiteral("Fitness"));
    e.palabra.replace(QStringLiteral("TresPuntos"), QStringLiteral("Descanso"));
    e.palabra.replace(QStringLiteral("PerderPeso"), QStringLiteral("Perder Peso"));
    // Compares the whole word, so a text that already holds "Fuerza" doesn't get it twice.
    if (e.palabra.compare(QStringLiteral("Mantenimiento"), Qt::CaseInsensitive) == 0)
        e.palabra = QStringLiteral("Fuerza Mantenimiento");
    // Removing "Fade" leaves "TresPuntos+Fade" as "Descanso" with no duration.
    e.duracion = partes.value(1).remove(QStringLiteral("Fitness")).remove(QStringLiteral("Fade"));
    return e;
}

} // namespace Fitness
