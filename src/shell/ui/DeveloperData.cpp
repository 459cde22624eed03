#include "shell/ui/DeveloperData.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"
#include "core/RandomPersonName.h"
#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <cmath>

namespace {

const QString Lower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");

bool step(const DeveloperData::Progress& progress, const QString& text)
{
    return !progress || progress(text);
}

QString count(int n) { return FormatFloat(QStringLiteral("#,##0"), n); }

// Runs make(i) for i = 1..n in transactions of 200 records each (one commit
// per record would make thousands of records take minutes); Escape ends the
// run after the records already made, which stay.
int inBatches(RecordFacade& facade, int n, const std::function<bool(int)>& make)
{
    int done = 0;
    bool stopped = false;
    while (done < n && !stopped) {
        facade.InOneTransaction([&] {
            const int end = qMin(n, done + 200);
            while (done < end) {
                if (!make(done + 1)) {
                    stopped = true;
                    return;
                }
                ++done;
            }
        });
    }
    return done;
}

} // namespace

QString TestPatient(RandomSource& random, int rooms)
{
    QString reg;
    SetRegStr(reg, QStringLiteral("Nombre"), RandomPersonName(1));
    SetRegStr(reg, QStringLiteral("Apellidos"), RandomPersonName(2) + u' ' + random.text(6));
    SetRegDate(reg, QStringLiteral("FechaNacimiento"), EncodeDate(1950, 1, 1) + random.between(0, 21899));
    SetRegFloat(reg, QStringLiteral("Altura"), random.between(160, 199));
    SetRegFloat(reg, QStringLiteral("Sexo"), random.between(1, 2));
    if (random.real() < 0.7)
        SetRegFloat(reg, QStringLiteral("Consulta"), random.between(0, rooms));
    if (random.real() < 0.7)
        SetRegFloat(reg, QStringLiteral("Estado"), random.between(0, 3));
    return reg;
}

QString TestAppointment(const QStringList& patientIds, double now, RandomSource& random, int rooms)
{
    QString reg;
    if (!patientIds.isEmpty() && random.real() < 0.9) {
        const int last = qMax(0, int(patientIds.size()) - 2);
        SetRegStr(reg, QStringLiteral("Ref"), patientIds.at(random.between(0, last)));
    }
    const double day = std::floor(now) + random.between(-59, 30);
    const double time = (10 * 60 + random.real() * 8 * 60) / (24.0 * 60);
    SetRegFloat(reg, QStringLiteral("Cita"), day + time);
    SetRegStr(reg, QStringLiteral("Texto"), QStringLiteral("Texto Cita ") + random.text(5));
    if (random.real() < 0.5)
        SetRegFloat(reg, QStringLiteral("Minutos"), random.between(5, 19));
    SetRegBool(reg, QStringLiteral("Terminada"), random.real() < 0.25);
    SetRegBool(reg, QStringLiteral("Avisado"), random.real() < 0.25);
    if (random.real() < 0.5)
        SetRegStr(reg, QStringLiteral("Consulta"),
                  QStringLiteral("%1").arg(rooms <= 1 ? 1 : random.between(1, rooms - 1), 2, 10, QChar(u'0')));
    return reg;
}

QString AnonymisedPatient(const QString& regIn, RandomSource& random)
{
    if (GetRegStr(regIn, QStringLiteral("Nombre")).contains(QLatin1String("Ejemplo"), Qt::CaseInsensitive) ||
        GetRegStr(regIn, QStringLiteral("Apellidos")).contains(QLatin1String("Ejemplo"), Qt::CaseInsensitive))
        return regIn;
    QString reg = regIn;
    SetRegStr(reg, QStringLiteral("Nombre"), QStringLiteral("Nombre ") + random.text(6, Lower));
    SetRegStr(reg, QStringLiteral("Apellidos"),
              QStringLiteral("Apellidos ") + random.text(6, Lower) + u' ' + random.text(6, Lower));
    SetRegStr(reg, QStringLiteral("Email"), random.text(6, Lower) + u'@' + random.text(6, Lower) + QStringLiteral(".com"));
    SetRegStr(reg, QStringLiteral("Telefono"), QString::number(random.between(555000000, 555999999)));
    SetRegStr(reg, QStringLiteral("NIF"), QString::number(random.between(37111111, 37999999)) + u'-' + random.text(1));
    return reg;
}

DeveloperData::DeveloperData(RecordFacade& facade, TData_Q11& data, int rooms, QString cloudAccount)
    : m_facade(facade), m_data(data), m_rooms(qMax(1, rooms)), m_cloudAccount(std::move(cloudAccount))
{
}

QString DeveloperData::RefusalText()
{
    return QStringLiteral("Esta instalación tiene cuenta en la nube: los datos de prueba llegarían a todos los "
                          "ordenadores de la consulta. No se hace nada.");
}

void DeveloperData::CheckNoCloud() const
{
    const QString n = m_cloudAccount.trimmed();
    if (!n.isEmpty() && n != QLatin1String("0"))
        throw AppError(RefusalText());
}

QStringList DeveloperData::ids(qint64 from, qint64 to) const
{
    return m_facade.GetList(from, to, {}, {}, {}).split(u'|', Qt::SkipEmptyParts);
}

int DeveloperData::CrearPacientes(int n, RandomSource& random, const Progress& progress)
{
    CheckNoCloud();
    return inBatches(m_facade, n, [&](int i) {
        if (!step(progress, QStringLiteral("Create Pac: ") + count(i) + QStringLiteral(" de ") + count(n)))
            return false;
        m_facade.PostReg(m_facade.GetNextId(QStringLiteral("12000000")), TestPatient(random, m_rooms));
        return true;
    });
}

int DeveloperData::CrearCitas(int n, RandomSource& random, const Progress& progress)
{
    CheckNoCloud();
    const QStringList patients = ids(12000001, 12999999);
    const double now = NowLocal();
    return inBatches(m_facade, n, [&](int i) {
        if (!step(progress, QStringLiteral("Creando Citas ") + count(i) + QStringLiteral(" de ") + count(n)))
            return false;
        m_facade.PostReg(m_facade.GetNextId(QStringLiteral("19")), TestAppointment(patients, now, random, m_rooms));
        return true;
    });
}

int DeveloperData::Anonimizar(RandomSource& random, const Progress& progress)
{
    CheckNoCloud();
    const QStringList patients = ids(12000001, 12999999);
    int changed = 0;
    for (int i = 0; i < patients.size(); ++i) {
        if (!step(progress, QStringLiteral("Reeditando: ") + count(i + 1) + QStringLiteral(" de ") +
                                count(int(patients.size()))))
            break;
        const QString reg = m_facade.GetReg(patients[i]);
        const QString anon = AnonymisedPatient(reg, random);
        if (anon != reg) {
            m_facade.PostReg(patients[i], anon);
            ++changed;
        }
    }
    return changed;
}

int DeveloperData::BorrarCitas(const Progress& progress)
{
    CheckNoCloud();
    auto lock = m_data.LockStore();
    db::Database& db = m_data.Db();
    const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Id BETWEEN 19000001 AND 19999999")).toInt();
    step(progress, QStringLiteral("Borrando: ") + count(n));
    db::Database::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Main WHERE Id BETWEEN 19000001 AND 19999999"));
    db.exec(QStringLiteral("DELETE FROM Borrados"));
    t.commit();
    return n;
}

int DeveloperData::RecrearPacientes(const Progress& progress)
{
    CheckNoCloud();
    auto lock = m_data.LockStore();
    m_data.Db().exec(QStringLiteral("DELETE FROM Pacientes"));
    const QStringList patients = ids(12000001, 12999999);
    int done = 0;
    for (int i = 0; i < patients.size(); ++i) {
        step(progress, QStringLiteral("Reeditando: ") + count(i + 1) + QStringLiteral(" de ") + count(int(patients.size())));
        const qint64 id = patients[i].toLongLong();
        // Written again unchanged, stamp kept: the table events rewrite its search row.
        m_data.PostRecord(id, m_data.GetRecord(id), TData_Q11::Stamp::Keep);
        ++done;
    }
    return done;
}

int DeveloperData::BorrarCaracteristicas(const Progress& progress)
{
    CheckNoCloud();
    QStringList all;
    for (qint64 kind = 21; kind <= 24; ++kind)
        all += ids(kind * 1000000, kind * 1000000 + 999999);
    for (int i = 0; i < all.size(); ++i) {
        if (!step(progress, QStringLiteral("Borrando: ") + count(i) + QStringLiteral(" de ") + count(int(all.size()))))
            return i;
        m_facade.DeleteReg(all[i]);
    }
    return int(all.size());
}

#endif
