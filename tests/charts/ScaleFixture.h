#pragma once
// A patient state for the scale tests: sex, age at the selected date and
// the record texts the set-ups read.

#include "charts/ThermometerScale.h"
#include "core/DateText.h"
#include "shell/PatientPageState.h"

#include <QDate>

inline PatientPageState PatientOf(bool male, int age)
{
    PatientPageState st;
    st.setFechaRegistroSel(FromQDate(QDate(2026, 6, 15)));
    st.Ficha_FechaEnQueNacio = FromQDate(QDate(2026 - age, 1, 10));
    st.Ficha_EsMasculino = male;
    return st;
}

inline ScaleInputs InputsOf(const PatientPageState& st, const QString& escala)
{
    ScaleInputs in;
    in.state = &st;
    in.escala = escala;
    in.modoCompacto = true;
    return in;
}

// The zone bounds of a description, in order.
inline std::vector<double> BoundsOf(const ScaleDescription& d)
{
    std::vector<double> out;
    for (const ScaleZone& z : ParseZoneList(d.Zonas))
        out.push_back(z.upper);
    return out;
}

inline std::vector<int> ColoursOf(const ScaleDescription& d)
{
    std::vector<int> out;
    for (const ScaleZone& z : ParseZoneList(d.Zonas))
        out.push_back(z.colour);
    return out;
}

// An InBody result line by position with the given fields (1-based) set.
inline QString InBodyLine(std::initializer_list<std::pair<int, const char*>> values)
{
    QStringList fields(200, QStringLiteral("0"));
    fields[0] = QStringLiteral("12");
    for (const auto& [n, value] : values)
        fields[n - 1] = QString::fromUtf8(value);
    return fields.join(u'#');
}
