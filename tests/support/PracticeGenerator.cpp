#include "support/PracticeGenerator.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/UnitData_Q11.h"

namespace {

// A small linear congruential generator: the same numbers on every platform.
class Lcg
{
public:
    explicit Lcg(quint32 seed) : m_state(seed ? seed : 1) {}
    quint32 next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    int below(int n) { return n > 0 ? int(next() % quint32(n)) : 0; }

private:
    quint32 m_state;
};

const char* const FirstNames[] = {"Ana", "Luis", "Marta", "Jorge", "Lucía", "Pablo", "Elena", "Raúl", "Sara", "Iván"};
const char* const Surnames[] = {"García", "Pérez", "López", "Martín", "Sánchez", "Gómez", "Ruiz", "Díaz"};

QString Cents(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    cents = qAbs(cents);
    return sign + QString::number(cents / 100) + (cents % 100 ? u',' + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0')) : QString());
}

} // namespace

PracticeWritten GeneratePractice(TData_Q11& data, const PracticeSize& size)
{
    Lcg rnd(size.seed);
    Lcg clin(size.seed * 7919u + 13u);
    PracticeWritten w;
    const TDateTime start = EncodeDate(2024, 1, 1);
    auto lock = data.LockStore();
    db::Database::Transaction tx(data.Db());
    qint64 visitId = 13000001, citaId = 19000001;
    for (int p = 0; p < size.patients; ++p) {
        const qint64 id = 12000001 + p;
        QString reg;
        SetRegStr(reg, QStringLiteral("Nombre"), QString::fromUtf8(FirstNames[rnd.below(10)]));
        SetRegStr(reg, QStringLiteral("Apellidos"), QString::fromUtf8(Surnames[rnd.below(8)]) + u' ' + QString::number(p));
        SetRegStr(reg, QStringLiteral("Sexo"), QString::number(1 + rnd.below(2)));
        SetRegStr(reg, QStringLiteral("FechaNacimiento"), FloatToStrComma(EncodeDate(1950 + rnd.below(50), 1 + rnd.below(12), 1 + rnd.below(28))));
        SetRegStr(reg, QStringLiteral("Email"), QStringLiteral("p%1@example.com").arg(p));
        SetRegStr(reg, QStringLiteral("Telefono"), QStringLiteral("6%1").arg(10000000 + p));
        SetRegStr(reg, QStringLiteral("Direccion"), QStringLiteral("Calle %1\r\n%2 Villa").arg(p).arg(28000 + rnd.below(999), 5, 10, QChar(u'0')));
        SetRegStr(reg, QStringLiteral("NIF"), QStringLiteral("%1X").arg(10000000 + p));
        if (p % 50 == 49)
            SetRegBool(reg, QStringLiteral("EsEmpresa"), true);
        if (size.clinical && clin.below(5) != 0)
            SetRegStr(reg, QStringLiteral("Consulta"), QString::number(clin.below(size.rooms + 1)));
        data.PostRecord(id, reg);
        ++w.patients;
        const int visits = rnd.below(2 * size.visitsPerPatient + 1);
        for (int v = 0; v < visits; ++v) {
            const int day = rnd.below(900);
            if (!size.clinical) {
                data.PostRecord(visitId++, QStringLiteral("Ref:%1|Fecha:%2|Peso:70|").arg(id).arg(FloatToStrComma(start + day)));
            } else {
                const double peso = 50 + clin.below(600) / 10.0;
                QString visit = QStringLiteral("Ref:%1|Fecha:%2|Peso:%3|")
                                    .arg(id)
                                    .arg(FloatToStrComma(start + day + clin.below(24 * 60) / 1440.0))
                                    .arg(FloatToStrComma(peso));
                if (clin.below(3) != 0)
                    SetRegStr(visit, QStringLiteral("IMC"), FloatToStrComma(16 + clin.below(300) / 10.0));
                if (clin.below(3) != 0) // items are found ignoring case: "PorFat" is also "PorFAT"
                    SetRegStr(visit, QStringLiteral("PorFat"), FloatToStrComma(5 + clin.below(400) / 10.0));
                data.PostRecord(visitId++, visit);
            }
            ++w.visits;
        }
        for (int a = 0; a < size.appointmentsPerPatient; ++a) {
            data.PostRecord(citaId++, QStringLiteral("Ref:%1|Cita:%2|Minutos:30|")
                                          .arg(id)
                                          .arg(FloatToStrComma(start + rnd.below(900) + (9 + rnd.below(9)) / 24.0)));
            ++w.appointments;
        }
    }
    qint64 numero = 0;
    for (int e = 0; e < size.entries; ++e) {
        const qint64 ref = 12000001 + (size.patients ? rnd.below(size.patients) : 0);
        const qint64 baseCents = 100 + rnd.below(20000);
        const bool invoice = rnd.below(3) == 0;
        QString reg;
        SetRegStr(reg, QStringLiteral("Ref"), QString::number(ref));
        SetRegStr(reg, QStringLiteral("Fecha"), FloatToStrComma(start + rnd.below(900)));
        SetRegStr(reg, QStringLiteral("Usuario"), QStringLiteral("Admin"));
        SetRegStr(reg, QStringLiteral("FormaDePago"), QString::number(rnd.below(6)));
        SetRegStr(reg, QStringLiteral("Base"), Cents(baseCents));
        qint64 debe = baseCents;
        if (invoice) {
            SetRegStr(reg, QStringLiteral("Numero"), QString::number(++numero));
            const qint64 iva = (baseCents * 21 + 50) / 100;
            SetRegStr(reg, QStringLiteral("PorIva"), QStringLiteral("21"));
            SetRegStr(reg, QStringLiteral("ImporteIva"), Cents(iva));
            debe += iva;
            ++w.invoices;
        }
        SetRegStr(reg, QStringLiteral("Debe"), Cents(debe));
        SetRegStr(reg, QStringLiteral("Paga"), Cents(rnd.below(5) == 0 ? debe / 2 : debe));
        SetRegStr(reg, QStringLiteral("Concepto"), QStringLiteral("Consulta^%1~").arg(Cents(baseCents)));
        SetRegStr(reg, QStringLiteral("FechaEdicion"), FloatToStrComma(start + 900));
        data.PostRecord(15000001 + e, reg);
        ++w.entries;
    }
    tx.commit();
    return w;
}
