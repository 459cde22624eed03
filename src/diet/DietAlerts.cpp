/*
 * Refreshes the alert text of each diet cell in one pass, building the list of excluded cells and
 * noting whether any text really differed.
 */
#include "diet/DietAlerts.h"

namespace DietAlerts {

MarcaDeExclusiones MarcaAlertasDeExclusion(TDieta_Q11& dieta, const QString& expansion,
                                           const std::function<QString(int idReceta)>& texto)
{
    MarcaDeExclusiones r;
    for (size_t d = 0; d < dieta.Platos.size(); ++d) {
        for (size_t c = 0; c < dieta.Platos[d].size(); ++c) {
            tPlato& p = dieta.Platos[d][c];
            QString alerta;
            // The closing dot keeps recipe 12 from matching ".R123."; a cell with recipe 0 is
            // never looked up.
            if (p.Receta != 0 && expansion.contains(QStringLiteral(".R%1.").arg(p.Receta))) {
                alerta = texto(p.Receta);
                r.lista += QStringLiteral("%1:%2:%3|").arg(d).arg(c).arg(p.Receta);
            }
            if (p.Alerta != alerta) {
                p.Alerta = alerta;
                r.cambiado = true;
            }
        }
    }
    return r;
}

} // namespace DietAlerts
