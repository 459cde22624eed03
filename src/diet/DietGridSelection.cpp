#include "diet/DietGridSelection.h"

#include <algorithm>

namespace DietGridSel {
namespace {
int dias(const TDieta_Q11& d) { return d.GetNumDias(); }
int comidas(const TDieta_Q11& d) { return d.GetNumPlatos(); }

// Sets the flag of a cell; records it when it changed.
void setSel(TDieta_Q11& dieta, int d, int c, bool on, CeldasCambiadas& out)
{
    tPlato& p = dieta.Platos[size_t(d)][size_t(c)];
    if (p.Selected != on) {
        p.Selected = on;
        out.emplace_back(d, c);
    }
}
} // namespace

CeldasCambiadas Vaciar(TDieta_Q11& dieta)
{
    CeldasCambiadas out;
    for (int d = 0; d < dias(dieta); ++d)
        for (int c = 0; c < int(dieta.Platos[size_t(d)].size()); ++c)
            setSel(dieta, d, c, false, out);
    return out;
}

bool Rectangular(const TDieta_Q11& dieta, QPoint& selStart, QPoint& selEnd)
{
    int minD = INT_MAX, minC = INT_MAX, maxD = -1, maxC = -1, count = 0;
    for (int d = 0; d < dias(dieta); ++d)
        for (int c = 0; c < int(dieta.Platos[size_t(d)].size()); ++c)
            if (dieta.Platos[size_t(d)][size_t(c)].Selected) {
                minD = std::min(minD, d);
                maxD = std::max(maxD, d);
                minC = std::min(minC, c);
                maxC = std::max(maxC, c);
                ++count;
            }
    if (count == 0)
        return false;
    selStart = QPoint(minD, minC);
    selEnd = QPoint(maxD, maxC);
    return count == (maxD - minD + 1) * (maxC - minC + 1);
}

CeldasCambiadas ClickCelda(TDieta_Q11& dieta, const DietGridGeometry& g, const QPoint& screen, bool shift,
                           QPoint& activa, bool& seleccionada)
{
    CeldasCambiadas out;
    seleccionada = false;
    if (shift && activa.x() != -1 && activa.y() != -1 && screen != activa) {
        const int x1 = std::min(screen.x(), activa.x()), x2 = std::max(screen.x(), activa.x());
        const int y1 = std::min(screen.y(), activa.y()), y2 = std::max(screen.y(), activa.y());
        activa = QPoint(x2, y2);
        for (int x = x1; x <= x2; ++x)
            for (int y = y1; y <= y2; ++y) {
                const QPoint m = g.aModelo(QPoint(x, y));
                if (g.dentro(m.x(), m.y()))
                    setSel(dieta, m.x(), m.y(), true, out);
            }
        return out;
    }
    const QPoint m = g.aModelo(screen);
    if (!g.dentro(m.x(), m.y()))
        return out;
    tPlato& p = dieta.Platos[size_t(m.x())][size_t(m.y())];
    p.Selected = !p.Selected;
    out.push_back(m);
    seleccionada = p.Selected;
    activa = seleccionada ? screen : QPoint(-1, -1);
    return out;
}

CeldasCambiadas SeleccionarTodo(TDieta_Q11& dieta)
{
    bool todas = true;
    for (const auto& dia : dieta.Platos)
        for (const tPlato& p : dia)
            if (!p.Selected && !p.DiaLibre)
                todas = false;
    CeldasCambiadas out;
    for (int d = 0; d < dias(dieta); ++d)
        for (int c = 0; c < int(dieta.Platos[size_t(d)].size()); ++c)
            setSel(dieta, d, c, !todas, out);
    return out;
}

CeldasCambiadas ClickDia(TDieta_Q11& dieta, int dia, bool shift, QPoint& activa)
{
    CeldasCambiadas out;
    if (dia < 0 || dia >= dias(dieta))
        return out;
    if (shift && activa.x() != -1 && activa.y() == -1) {
        const int a = std::min(dia, activa.x()), b = std::max(dia, activa.x());
        activa.setX(b);
        for (int d = a; d <= b; ++d)
            for (int c = 0; c < comidas(dieta); ++c)
                setSel(dieta, d, c, true, out);
        return out;
    }
    bool todas = true;
    for (const tPlato& p : dieta.Platos[size_t(dia)])
        todas = todas && p.Selected;
    for (int c = 0; c < int(dieta.Platos[size_t(dia)].size()); ++c)
        setSel(dieta, dia, c, !todas, out);
    activa = todas ? QPoint(-1, -1) : QPoint(dia, -1);
    return out;
}

CeldasCambiadas ClickFilaComida(TDieta_Q11& dieta, int comida, bool shift, QPoint& activa)
{
    CeldasCambiadas out;
    if (comida < 0 || comida >= comidas(dieta))
        return out;
    if (shift && activa.y() != -1 && activa.x() == -1) {
        const int a = std::min(comida, activa.y()), b = std::max(comida, activa.y());
        activa.setY(b);
        for (int d = 0; d < dias(dieta); ++d)
            for (int c = a; c <= b; ++c)
                setSel(dieta, d, c, true, out);
        return out;
    }
    bool todas = true;
    for (int d = 0; d < dias(dieta); ++d)
        todas = todas && dieta.Platos[size_t(d)][size_t(comida)].Selected;
    for (int d = 0; d < dias(dieta); ++d)
        setSel(dieta, d, comida, !todas, out);
    activa = todas ? QPoint(-1, -1) : QPoint(-1, comida);
    return out;
}

CeldasCambiadas SeleccionaComida(TDieta_Q11& dieta, int comida)
{
    CeldasCambiadas out;
    if (comida < 0 || comida >= comidas(dieta))
        return out;
    for (int d = 0; d < dias(dieta); ++d)
        setSel(dieta, d, comida, true, out);
    return out;
}

QPoint RachaComidas(const TDieta_Q11& dieta, int comida)
{
    const int n = int(dieta.Comidas.size());
    if (comida < 0 || comida >= n)
        return QPoint(comida, comida);
    int a = comida, b = comida;
    while (a > 0 && dieta.Comidas[size_t(a - 1)] == dieta.Comidas[size_t(comida)])
        --a;
    while (b + 1 < n && dieta.Comidas[size_t(b + 1)] == dieta.Comidas[size_t(comida)])
        ++b;
    return QPoint(a, b);
}

QString CaptionColocar(const tPlato& armado)
{
    if (!armado.Selected)
        return {};
    if (armado.Grupo > 0)
        return QStringLiteral("Asigna Grupo");
    if (armado.Receta > 0)
        return QStringLiteral("Asigna Receta");
    return {};
}

void Colocar(tPlato& plato, const tPlato& armado, const EnGrupo& enGrupo)
{
    if (armado.Grupo > 0) {
        plato.Grupo = armado.Grupo;
        plato.Receta = 0;
        plato.Gramos = 0;
        plato.Bloqueado = 0;
    } else if (armado.Receta > 0) {
        plato.Receta = armado.Receta;
        plato.Gramos = 0;
        plato.Bloqueado = 1;
        if (!(enGrupo && enGrupo(plato.Grupo, armado.Receta)))
            plato.Grupo = 0;
    } else {
        return;
    }
    plato.Nota.clear();
    plato.Resaltar = 0;
    plato.Alerta.clear();
}

bool MantieneArmado(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
}
} // namespace DietGridSel
