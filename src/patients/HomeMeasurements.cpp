#include "patients/HomeMeasurements.h"

#include "core/Errors.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextRoutines.h"
#include "platform/db/Query.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QRandomGenerator>

#include <cmath>

const QString kTipoEquipoOrvaneWeb = QStringLiteral("OrvaneWeb");

namespace {

bool Supervisado(const QString& campos)
{
    return GetRegStr(campos, QStringLiteral("Supervisado")) == QLatin1String("Si");
}

// Visits the home measurements in the order of the `TipoEquipo` index (a
// query the index answers). The column keeps the first 8 characters of the
// type, so the record's own item decides.
template <typename Visit>
void ForEachHomeMeasurement(TData_Q11& data, Visit visit)
{
    auto lock = data.LockStore();
    db::Query query(data.Db(),
                    QStringLiteral("SELECT Id, Campos FROM Main WHERE TipoEquipo = ? ORDER BY TipoEquipo, Id"),
                    {kTipoEquipoOrvaneWeb.left(8)});
    while (query.next()) {
        const QString campos = query.text(1);
        if (GetRegStr(campos, QStringLiteral("TipoEquipo")) == kTipoEquipoOrvaneWeb)
            visit(query.integer(0), campos);
    }
}

} // namespace

std::vector<qint64> HomeMeasurementIds(TData_Q11& data, bool onlyUnsupervised)
{
    std::vector<qint64> ids;
    ForEachHomeMeasurement(data, [&](qint64 id, const QString& campos) {
        if (!onlyUnsupervised || !Supervisado(campos))
            ids.push_back(id);
    });
    return ids;
}

HomeMeasurementRow ReadHomeMeasurement(RecordFacade& facade, qint64 id)
{
    const QString reg = facade.GetReg(id);
    HomeMeasurementRow row;
    row.Id = id;
    row.Fecha = GetRegFloat(reg, QStringLiteral("Fecha"));
    row.Ref = GetRegStr(reg, QStringLiteral("Ref")).trimmed().toLongLong();
    row.Paciente = row.Ref > 0 ? facade.GetNombrePaciente(QString::number(row.Ref)) : QString();
    row.Altura = GetRegFloat(reg, QStringLiteral("Altura"));
    row.Peso = GetRegFloat(reg, QStringLiteral("Peso"));
    row.MG = GetRegFloat(reg, QStringLiteral("MG"));
    row.MLG = GetRegFloat(reg, QStringLiteral("MLG"));
    row.ACT = GetRegFloat(reg, QStringLiteral("ACT"));
    row.MasaMuscular = GetRegFloat(reg, QStringLiteral("MasaMuscular"));
    row.Supervisado = GetRegStr(reg, QStringLiteral("Supervisado"));
    return row;
}

QString ToggledSupervisado(const QString& supervisado)
{
    return supervisado == QLatin1String("Si") ? QStringLiteral("No") : QStringLiteral("Si");
}

bool MarcarMedicion(RecordFacade& facade, qint64 id)
{
    QString reg = facade.GetReg(id);
    if (reg.isEmpty())
        return false;
    SetRegStr(reg, QStringLiteral("Supervisado"), ToggledSupervisado(GetRegStr(reg, QStringLiteral("Supervisado"))));
    return facade.PostReg(QString::number(id), reg);
}

bool tPendientes::Hay(TData_Q11& data)
{
    if (Contador == -1) {
        int count = 0;
        ForEachHomeMeasurement(data, [&](qint64, const QString& campos) {
            if (!Supervisado(campos))
                ++count;
        });
        Contador = count;
    }
    return Contador > 0;
}

bool HomeMeasurementsPending::hasPending()
{
    return m_data.IsOpen() && Pendientes.Hay(m_data);
}

QString FerluneInvitationPayload(const FerluneInvitation& inv)
{
    if (inv.password.isEmpty())
        throw AppError(QStringLiteral("The patient has no web password of their own."));
    if (inv.marker.size() != 9)
        throw AppError(QStringLiteral("The portal's link marker is not configured."));
    const qint64 expiry = qint64(std::floor(inv.today)) + 10;
    QString payload = inv.letters + inv.account + u'|';
    for (const QString& field : {QString::number(inv.patientId), inv.password, QString::number(expiry), inv.marker})
        payload += field + u'|';
    return payload;
}

QString FerluneInvitationLink(const QString& host, const QString& payload)
{
    if (host.isEmpty())
        throw AppError(QStringLiteral("The patient portal's host is not configured."));
    return QStringLiteral("http://") + host + QStringLiteral(":9006/?AE=") + StrToHex(ScrambleLinkText(payload, 0));
}

QString RandomCapitalLetters()
{
    QString letters;
    for (int i = 0; i < 3; ++i)
        letters += QChar(u'A' + int(QRandomGenerator::system()->bounded(26)));
    return letters;
}

QString FillFerluneTemplate(const QString& plantilla, const QString& fecha, const QString& link, bool whatsApp)
{
    const struct
    {
        const char* text;
        const char* whatsAppTag;
        const char* emailTag;
    } checks[] = {{"<13>", "E145UFFRL", "E171UFFRL"}, {"%1", "E147UFFRL", "E173UFFRL"}, {"%2", "E149UFFRL", "E175UFFRL"}};
    for (const auto& c : checks)
        if (!plantilla.contains(QLatin1String(c.text)))
            throw AppError(QStringLiteral("%1: Text \"%2\" not found in message.")
                               .arg(QLatin1String(whatsApp ? c.whatsAppTag : c.emailTag), QLatin1String(c.text)));
    const QString lineBreak = whatsApp ? QStringLiteral("\r\n") : QStringLiteral("\r");
    // One pass over the template: what is put in is never scanned again.
    QString out;
    for (qsizetype i = 0; i < plantilla.size();) {
        const QStringView rest = QStringView(plantilla).mid(i);
        if (rest.startsWith(u"<13>")) {
            out += lineBreak;
            i += 4;
        } else if (rest.startsWith(u"%1")) {
            out += fecha;
            i += 2;
        } else if (rest.startsWith(u"%2")) {
            out += link;
            i += 2;
        } else {
            out += plantilla[i++];
        }
    }
    return out;
}
