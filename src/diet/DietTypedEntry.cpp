#include "diet/DietTypedEntry.h"

#include "core/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace TypedEntry {
bool Aceptada(QChar c)
{
    static const QString kAceptadas =
        QStringLiteral(" 0123456789QWERTYUIOPASDFGHJKLÑZXCVBNMqwertyuiopasdfghjklñzxcvbnm\r");
    return !c.isNull() && kAceptadas.contains(c);
}

int KcObjetivo(const tArrayCCa& cca)
{
    if (cca.empty())
        return 3500;
    const double m = (cca.front().Max + cca.front().Min) / 2;
    // Halves to the even neighbour, as every rounding of the program.
    return int(RoundHalfEvenInt(std::clamp(m, 1000.0, 5000.0)));
}

void AplicaReceta(tPlato& p, int idReceta, int gramosFinder, int grMin, int grMax)
{
    p.Receta = idReceta;
    if (gramosFinder != 0)
        p.Gramos = gramosFinder;
    if (p.Gramos == 0)
        p.Gramos = (grMax - grMin) / 2 + grMin;
    p.Bloqueado = 1;
}

std::optional<double> ValorDeTexto(const QString& text, double vMin, double vMax)
{
    const QString t = text.trimmed();
    double v = 0;
    if (!t.isEmpty() && t != QLatin1String("0")) {
        bool ok = false;
        v = QLocale().toDouble(t, &ok);
        if (!ok)
            v = QLocale::c().toDouble(t, &ok);
        if (!ok || !std::isfinite(v))
            return std::nullopt;
    }
    return std::clamp(v, vMin, vMax);
}

int CodigoTecla(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: return 0;
    }
}
} // namespace TypedEntry
