#include "diet/DietGenerator.h"

#include "diet/NutrientMatrix.h"

#include "core/ClinicalFormulas.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>

int EligeGramos(const RecipeFact& receta, int kcal, const GeneratorSettings& settings, int FactorRacionMaxima,
                RandomSource& random)
{
    if (settings.BtnChkGramosBase)
        return receta.gramosBase;
    const int top = GramosMaxSegunKcal(receta.grMax, receta.grMin, kcal);
    if (receta.grMin > top)
        return top;
    // A draw from GrMin up to one below the largest portion, in 64 bits so
    // that no limit a bank holds can overflow it.
    const long long span = static_cast<long long>(top) * FactorRacionMaxima - receta.grMin;
    long long r = receta.grMin + (span > 0 ? random.between(0, int(std::min<long long>(span, INT_MAX)) - 1) : 0);
    if (settings.BtnChkAutomataRedondeo10)
        r = RedondeaADiez(r);
    return int(std::clamp<long long>(r, receta.grMin, top));
}

long long RedondeaADiez(long long gramos)
{
    return RoundHalfEvenInt(double(gramos) / 10.0) * 10;
}

void VaciarCeldasNoBloqueadas(TDieta_Q11& dieta)
{
    for (auto& day : dieta.Platos) {
        for (tPlato& p : day) {
            if (p.Bloqueado == 0)
                p.Receta = 0;
            p.Selected = false;
        }
    }
}

// ------------------------------------------------------------ set-up

DietGenerator::DietGenerator(Inputs inputs, Run run) : m_in(inputs), m_run(run)
{
    m_in.opciones.ToleranciaDesvio = 10;
    FactorRacionMaxima = 1;
    m_dias = m_in.dieta.GetNumDias();
    m_columnas = m_dias > 0 ? m_in.dieta.GetNumPlatos() : 0;

    // The admissible recipes of each group, as the bank knows them.
    for (const auto& [grupo, ids] : m_in.exclusiones.RecGruMEM) {
        Lista& lista = m_candidatos[grupo];
        lista.reserve(ids.size());
        for (int id : ids) {
            const int hecho = m_in.recetas.indexOf(id);
            if (hecho >= 0)
                lista.push_back(Candidato{id, hecho, m_in.matriz.rowOf(id)});
        }
    }
    m_grid = RecipeGrid(m_in.dieta, m_in.recetas);

    if (m_dias == 0 || m_columnas == 0) {
        m_phase = Phase::Done;
        return;
    }
    for (int d = 0; d < m_dias; ++d) {
        calculaTodo(d + 1, -1, -1);
        anotaErrorDia(d);
    }
    if (m_run.modo == GeneratorMode::Dia) {
        m_primerDia = m_ultimoDia = std::clamp(m_run.DiaTotales, 1, m_dias) - 1;
    } else {
        m_primerDia = 0;
        m_ultimoDia = m_dias - 1;
    }
}

const DietGenerator::Lista& DietGenerator::candidatosDe(int grupo) const
{
    static const Lista none;
    const auto it = m_candidatos.find(grupo);
    return it == m_candidatos.end() ? none : it->second;
}

QString DietGenerator::gruposSinRecetas() const
{
    QStringList names;
    for (int d = 0; d < m_dias; ++d) {
        for (int h = 0; h < m_columnas; ++h) {
            const tPlato* p = celda(d, h);
            if (!p || !participa(*p) || !candidatosDe(p->Grupo).empty())
                continue;
            QString name = m_in.recetas.nombreGrupo(p->Grupo);
            if (!m_in.recetas.tieneGrupo(p->Grupo))
                name = QStringLiteral("<Gru%1>").arg(p->Grupo);
            if (!names.contains(name))
                names << name;
        }
    }
    return names.join(QStringLiteral(", "));
}

// ------------------------------------------------------------ cells

tPlato* DietGenerator::celda(int d, int h) const
{
    auto& day = m_in.dieta.Platos[size_t(d)];
    return h < int(day.size()) ? &day[size_t(h)] : nullptr;
}

bool DietGenerator::repetida(int d, int h, const Candidato& c) const
{
    return m_in.repeticiones.repetido(m_grid, d, h, c.hecho);
}

int DietGenerator::gramosPara(const Candidato& c)
{
    return EligeGramos(m_in.recetas.at(c.hecho), 0, m_run.settings, FactorRacionMaxima, m_in.random);
}

void DietGenerator::pon(int d, int h, const Candidato& c, int gramos)
{
    tPlato& p = *celda(d, h);
    p.Receta = c.id;
    p.Gramos = gramos;
    p.RN_Rec = c.fila + 1;
    m_grid.set(d, h, c.hecho);
}

void DietGenerator::calculaTodo(int Dia, int d, int h)
{
    m_eval.Calcula(m_in.dieta, m_in.premisas, m_in.matriz, m_in.opciones, tafTodo, Dia, d, h);
    ++m_cuentas.evaluacionesDia;
}

void DietGenerator::calculaCelda(int Dia, int d, int h)
{
    m_eval.Calcula(m_in.dieta, m_in.premisas, m_in.matriz, m_in.opciones, tafCell, Dia, d, h);
    ++m_cuentas.evaluacionesCelda;
}

void DietGenerator::anotaErrorDia(int d)
{
    if (d < DiasDeErrorDia)
        m_ultErrorDia[size_t(d)] = m_eval.ErrorMax;
}

// ------------------------------------------------------------ the fill

int DietGenerator::rellenaCelda(int d, int h)
{
    tPlato* cell = celda(d, h);
    if (!cell || !participa(*cell) || cell->Receta != 0)
        return 1;
    tPlato& p = *cell;
    const Lista& lista = candidatosDe(p.Grupo);
    const int n = int(lista.size());
    int trabajo = 1;
    const auto vacia = [&] {
        const bool changed = p.Gramos != 0;
        p.Receta = 0;
        p.Gramos = 0;
        m_grid.set(d, h, -1);
        if (changed && alCambiar)
            alCambiar(Cambio{d, h, true, 0, 0});
    };
    if (n == 0) {
        vacia();
        return trabajo;
    }
    const int start = m_in.random.between(0, n - 1);
    int k = start;
    if (!m_run.fitness) {
        while (repetida(d, h, lista[size_t(k)])) {
            ++trabajo;
            k = (k + 1) % n;
            if (k == start) {
                vacia();
                return trabajo;
            }
        }
    }
    const Candidato& c = lista[size_t(k)];
    pon(d, h, c, gramosPara(c));
    if (alCambiar)
        alCambiar(Cambio{d, h, true, 0, 0});
    return trabajo;
}

void DietGenerator::terminaRelleno()
{
    m_celdasEnJuego = 0;
    for (int d = m_primerDia; d <= m_ultimoDia; ++d)
        for (int h = 0; h < m_columnas; ++h)
            if (const tPlato* p = celda(d, h); p && participa(*p))
                ++m_celdasEnJuego;
    calculaTodo(0, -1, -1);
    m_p = 1;
    m_dia = m_primerDia;
    m_col = -1;
    m_phase = Phase::Improve;
}

// ------------------------------------------------------------ the improvement

int DietGenerator::trabajoDeDia() const
{
    // Evaluating a day costs about one candidate evaluation per column.
    return std::max(1, m_columnas);
}

int DietGenerator::empiezaDia()
{
    calculaTodo(m_dia + 1, m_dia, m_columnas - 1);
    anotaErrorDia(m_dia);
    // A day without error is left alone.
    m_col = m_eval.ErrorMax == 0 ? m_columnas : 0;
    return trabajoDeDia();
}

int DietGenerator::visitaCelda(int d, int h)
{
    tPlato* cell = celda(d, h);
    if (!cell || !participa(*cell))
        return 1;
    tPlato& p = *cell;
    ++m_cuentas.visitas;
    calculaTodo(d + 1, d, h);
    anotaErrorDia(d);
    double best = m_eval.ErrorMax;

    const Lista& lista = candidatosDe(p.Grupo);
    const int n = int(lista.size());
    int tries = m_p / m_dias;
    int k = 0;
    if (best == 0 || n == 0)
        tries = 0;
    else
        k = m_in.random.between(0, n - 1);

    // Solo Gramos tries new portions of the cell's own recipe.
    const bool soloGramos = m_run.modo == GeneratorMode::SoloGramos;
    Candidato propio{p.Receta, m_grid.at(d, h), m_in.matriz.rowOf(p)};
    if (soloGramos && propio.hecho < 0)
        tries = 0;

    int trabajo = trabajoDeDia();
    bool guardado = false;
    const bool conIntentos = tries > 0;
    while (tries > 0) {
        --tries;
        ++trabajo;
        ++m_cuentas.intentos;
        k = (k + 1) % n;
        const Candidato& candidato = lista[size_t(k)];
        if (repetida(d, h, candidato))
            continue;
        const Candidato& usado = soloGramos ? propio : candidato;
        const int receta = p.Receta, gramos = p.Gramos, rn = p.RN_Rec;
        p.Receta = usado.id;
        p.Gramos = gramosPara(usado);
        p.RN_Rec = usado.fila + 1;
        calculaCelda(d + 1, d, h);
        if (m_eval.ErrorMax >= best) {
            p.Receta = receta;
            p.Gramos = gramos;
            p.RN_Rec = rn;
            continue;
        }
        const double antes = best;
        best = m_eval.ErrorMax;
        m_grid.set(d, h, usado.hecho);
        for (auto& day : m_in.dieta.Platos)
            for (tPlato& cell : day)
                cell.Selected = false;
        p.Selected = true;
        ++m_cuentas.aceptados;
        guardado = true;
        if (!m_escapando)
            ++m_cuentas.mejoras;
        if (alCambiar)
            alCambiar(Cambio{d, h, false, false, antes, best});
    }
    // Only visits at full tries count towards a stall.
    if (guardado || m_p < PasadaMaxima)
        m_visitasSinCambio = 0;
    else if (conIntentos)
        ++m_visitasSinCambio;
    return trabajo;
}

// ------------------------------------------------------------ leaving a stall

namespace {
// Sweeps over the taking-part cells at full tries without a kept change that
// make a stall. The descent often goes on improving after a long flat
// stretch, so the first stall waits long (the runs that reach their goal by
// the descent alone stay as they are); after a shake a few sweeps show that
// the new descent has settled.
constexpr int BarridosPrimerEstancamiento = 600;
constexpr int BarridosDeEstancamiento = 3;
} // namespace

double DietGenerator::errorActual()
{
    if (m_run.modo == GeneratorMode::Dia) {
        calculaTodo(m_primerDia + 1, -1, -1);
        anotaErrorDia(m_primerDia);
        return std::fabs(m_eval.ErrorMax);
    }
    calculaTodo(0, -1, -1);
    return std::fabs(m_eval.UltErrorMax);
}

bool DietGenerator::estancada() const
{
    return m_run.escapes && m_p >= PasadaMaxima && m_celdasEnJuego > 0
           && m_visitasSinCambio >= static_cast<long long>(m_escapando ? BarridosDeEstancamiento
                                                                       : BarridosPrimerEstancamiento)
                                        * m_celdasEnJuego;
}

void DietGenerator::guardaMejor(double error)
{
    m_mejorError = error;
    m_mejor.resize(size_t(m_dias) * size_t(m_columnas));
    for (int d = 0; d < m_dias; ++d)
        for (int h = 0; h < m_columnas; ++h)
            if (const tPlato* p = celda(d, h))
                m_mejor[size_t(d * m_columnas + h)] = Guardada{p->Receta, p->Gramos, p->RN_Rec, m_grid.at(d, h)};
}

void DietGenerator::vuelveAMejor()
{
    for (int d = 0; d < m_dias; ++d) {
        for (int h = 0; h < m_columnas; ++h) {
            tPlato* p = celda(d, h);
            if (!p)
                continue;
            const Guardada& g = m_mejor[size_t(d * m_columnas + h)];
            if (p->Receta == g.receta && p->Gramos == g.gramos)
                continue;
            p->Receta = g.receta;
            p->Gramos = g.gramos;
            p->RN_Rec = g.rn;
            m_grid.set(d, h, g.hecho);
            if (alCambiar)
                alCambiar(Cambio{d, h, false, true, 0, 0});
        }
    }
}

void DietGenerator::agita(int d, int h)
{
    tPlato& p = *celda(d, h);
    if (m_run.modo == GeneratorMode::SoloGramos) {
        const Candidato propio{p.Receta, m_grid.at(d, h), m_in.matriz.rowOf(p)};
        if (propio.hecho < 0)
            return;
        p.Gramos = gramosPara(propio);
    } else {
        const Lista& lista = candidatosDe(p.Grupo);
        const int n = int(lista.size());
        if (n == 0)
            return;
        int k = m_in.random.between(0, n - 1);
        for (int i = 0; i < n && repetida(d, h, lista[size_t(k)]); ++i)
            k = (k + 1) % n;
        if (repetida(d, h, lista[size_t(k)]))
            return;
        const Candidato& c = lista[size_t(k)];
        pon(d, h, c, gramosPara(c));
    }
    if (alCambiar)
        alCambiar(Cambio{d, h, false, true, 0, 0});
}

void DietGenerator::escapa()
{
    // The stalled diet becomes the best one when it is better; a worse one
    // is left for the best diet kept.
    const double error = errorActual();
    if (!m_escapando || error < m_mejorError) {
        if (m_escapando)
            ++m_cuentas.mejoras;
        guardaMejor(error);
    } else if (error > m_mejorError) {
        vuelveAMejor();
    }
    m_escapando = true;
    ++m_cuentas.escapes;
    m_visitasSinCambio = 0;

    // One of the worst days: the worst one, or every other time a day drawn
    // among those with an error, so that a day that resists does not hold
    // the run.
    std::vector<int> conError;
    int peor = m_primerDia;
    double peorError = -1;
    for (int d = m_primerDia; d <= m_ultimoDia; ++d) {
        calculaTodo(d + 1, -1, -1);
        anotaErrorDia(d);
        const double e = std::fabs(m_eval.ErrorMax);
        if (e > 0)
            conError.push_back(d);
        if (e > peorError) {
            peorError = e;
            peor = d;
        }
    }
    int dia = peor;
    if (!conError.empty() && m_in.random.between(0, 1) == 1)
        dia = conError[size_t(m_in.random.between(0, int(conError.size()) - 1))];

    std::vector<int> columnas;
    for (int h = 0; h < m_columnas; ++h)
        if (const tPlato* p = celda(dia, h); p && participa(*p))
            columnas.push_back(h);
    const int cuantas = std::min<int>(int(columnas.size()), 2 + m_in.random.between(0, 1));
    for (int i = 0; i < cuantas; ++i) {
        const int j = i + m_in.random.between(0, int(columnas.size()) - 1 - i);
        std::swap(columnas[size_t(i)], columnas[size_t(j)]);
        agita(dia, columnas[size_t(i)]);
    }
}

void DietGenerator::revisaMejor()
{
    const double error = errorActual();
    if (error < m_mejorError) {
        guardaMejor(error);
        ++m_cuentas.mejoras;
    }
}

void DietGenerator::siguienteCelda()
{
    if (m_col < m_columnas)
        return;
    m_p = std::min(m_p + 1, PasadaMaxima);
    m_dia = m_dia >= m_ultimoDia ? m_primerDia : m_dia + 1;
    m_col = -1;
}

bool DietGenerator::step(int trabajo)
{
    int hecho = 0;
    while (hecho < trabajo && m_phase != Phase::Done) {
        if (m_phase == Phase::Fill) {
            if (m_celda >= m_dias * m_columnas) {
                terminaRelleno();
                ++hecho;
                continue;
            }
            const int d = m_celda / m_columnas, h = m_celda % m_columnas;
            ++m_celda;
            hecho += rellenaCelda(d, h);
        } else if (m_col < 0) {
            if (estancada()) {
                escapa();
                hecho += trabajoDeDia() * (m_ultimoDia - m_primerDia + 2);
            } else if (m_escapando) {
                revisaMejor();
                hecho += trabajoDeDia();
            }
            hecho += empiezaDia();
            siguienteCelda();
        } else {
            hecho += visitaCelda(m_dia, m_col);
            ++m_col;
            siguienteCelda();
        }
    }
    return m_phase != Phase::Done;
}

void DietGenerator::stop()
{
    if (m_phase == Phase::Done)
        return;
    // A run that was leaving a stall ends on the best diet it found.
    if (m_escapando && errorActual() > m_mejorError)
        vuelveAMejor();
    calculaTodo(0, -1, -1);
    m_phase = Phase::Done;
}

double DietGenerator::score()
{
    if (m_dias == 0)
        return 0;
    if (m_run.modo == GeneratorMode::Dia) {
        const int dia = m_primerDia + 1;
        calculaTodo(dia, -1, -1);
        anotaErrorDia(m_primerDia);
        return Acierto(UltErrorDia(dia));
    }
    calculaTodo(0, -1, -1);
    return Acierto(m_eval.UltErrorMax);
}
