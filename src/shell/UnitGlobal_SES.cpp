/*
 * Keeps the identity and privilege letters of the current user and answers questions about rights
 * and consulting room from them. Both ways of entering end in EntrarComoUsuario, which replaces
 * all three user fields together. Rights and room are worked out from the privilege text at each
 * call, so a new login takes effect at once.
 */
#include "shell/UnitGlobal_SES.h"

#include "shell/RecordKinds.h"

#include <QDateTime>
#include <QRandomGenerator>

TSES* SES = nullptr;

namespace {
constexpr int MinConsultas = 1;
constexpr int MaxConsultas = 99;
constexpr int LetrasSesion = 8;
const QString MasterKeyName = QStringLiteral("MasterKey");
const QString MasterKeyPrivileges = QStringLiteral("AGEPD");
}

TSES::TSES(const TSESInstalacion& instalacion)
    : m_instalacion(instalacion)
{
    // New record ids are drawn from a generator seeded once per run here.
    RecordKinds::SeedIdGenerator(std::uint32_t(QDateTime::currentMSecsSinceEpoch()));
    // Brings the number into range once, so readers need no check: 0 becomes 1 and 150 becomes 99.
    m_instalacion.NumConsultas = qBound(MinConsultas, m_instalacion.NumConsultas, MaxConsultas);
}

void TSES::EntrarComoMasterKey()
{
    EntrarComoUsuario(MasterKeyName, 0, MasterKeyPrivileges);
}

void TSES::EntrarComoUsuario(const QString& nombre, int id, const QString& privilegios)
{
    NombreUsuario = nombre;
    IdUsuario = id;
    Privilegios = privilegios;
}

bool TSES::TienePrivilegios(const QString& s) const
{
    // Without this test an empty request would skip the loop and be granted.
    if (s.isEmpty() || Privilegios.isEmpty())
        return false;
    for (QChar letter : s) {
        if (!Privilegios.contains(letter, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QString TSES::GetConsultaStrDelUsuario() const
{
    const qsizetype at = Privilegios.indexOf(u'C');
    if (at < 0)
        return {};
    bool ok = false;
    // Takes up to two characters after the first capital C: "AC7" gives "07", but "C7E" gives
    // nothing because "7E" is no number.
    const int room = Privilegios.mid(at + 1, 2).toInt(&ok);
    if (!ok || room <= 0)
        return {};
    return QStringLiteral("%1").arg(room, 2, 10, QChar(u'0'));
}

int TSES::GetConsultaInt() const
{
    return GetConsultaStrDelUsuario().toInt();
}

int TSES::GetNumConsultas() const
{
    return m_instalacion.NumConsultas;
}

QString TSES::SesionActividad()
{
    if (m_sesionActividad.isEmpty()) {
        QString id = QStringLiteral("SES_");
        for (int i = 0; i < LetrasSesion; ++i)
            id += QChar(u'A' + QRandomGenerator::global()->bounded(26));
        m_sesionActividad = id;
    }
    return m_sesionActividad;
}
