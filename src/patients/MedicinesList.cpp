#include "patients/MedicinesList.h"

namespace MedicinesList {

QStringList Ids(const QString& medicamentos)
{
    QStringList out;
    for (const QString& part : medicamentos.split(u'~')) {
        const QString id = part.trimmed();
        if (!id.isEmpty())
            out << id;
    }
    return out;
}

QList<Piece> Pieces(const QString& medicamentos, const std::vector<InteractionDrug>& drugs, const QString& anadir,
                    const QString& borrarTodo)
{
    QList<Piece> out;
    const QStringList ids = Ids(medicamentos);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        QString name = u'<' + ids[i] + u'>';
        bool ok = false;
        const int id = ids[i].toInt(&ok);
        if (ok) {
            for (const InteractionDrug& d : drugs)
                if (d.id == id) {
                    name = d.nombre;
                    break;
                }
        }
        out << Piece{name, FirstMedicineZone + int(i), false, false};
        out << Piece{i + 1 < ids.size() ? QStringLiteral(", ") : QStringLiteral("."), 0, false, false};
    }
    out << Piece{QString(), 0, false, true};
    out << Piece{anadir, ZoneAnadir, true, false};
    if (!ids.isEmpty()) {
        out << Piece{QStringLiteral(", "), 0, true, false};
        out << Piece{borrarTodo, ZoneBorrarTodo, true, false};
    }
    out << Piece{QString(), 0, false, true};
    return out;
}

} // namespace MedicinesList
