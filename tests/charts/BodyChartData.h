#pragma once
// A segmental body-composition reading shared by the body-composition chart
// tests: an adult man measured on a segmental analyser.

#include "FakeChartContext.h"

inline QString SegmentalReading()
{
    return QStringLiteral("|Fecha:46000|Peso:80|MG:20|ACT:45|MasaOsea:3,2|MasaMuscular:57|AIC:27|Altura:170|"
                          "IndiceMuscular:12|"
                          "trffm:30|trfat:10|trbfp:25|trpmm:28|"
                          "laffm:3,5|lafat:1|labfp:22|lapmm:3,2|"
                          "raffm:3,3|rafat:0,9|rabfp:21|rapmm:3|"
                          "llffm:9,5|llfat:3|llbfp:24|llpmm:9|"
                          "rlffm:9,3|rlfat:3,1|rlbfp:25|rlpmm:8,8|");
}

// A chart element of the class on a patient born in 1980 (a man unless
// told), the record selected in 2025.
inline FakeChartContext BodyChart(const QString& clase, const QString& reg = SegmentalReading(), bool man = true)
{
    FakeChartContext c;
    c.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=") + clase};
    c.size = QSize(469, 286);
    c.topMargin = 25;
    c.compacto = false;
    c.state.RegBioimpedancia = reg;
    c.state.Ficha_EsMasculino = man;
    c.state.Ficha_FechaEnQueNacio = 29221; // 1 January 1980
    c.state.setFechaRegistroSel(46000);
    return c;
}
