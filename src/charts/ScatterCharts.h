#pragma once
// Two scatter charts of the file page: the bio-impedance vector chart
// ("Clase=Biva": resistance and reactance over height against the three
// reference ellipses of the patient's sex) and the somatochart
// ("Clase=Somatotipo": the Heath-Carter triangle with the patient's
// somatotype).

#include <QPoint>
#include <QPointF>

#include <optional>

class Canvas;
class ChartContext;
struct ChartFrame;
struct PatientPageState;

// The reference centre of the ellipses in ohm/m: men 300/30, women 374/33.5.
QPointF BivaCentroReferencia(bool hombre);

// The ellipse transform: a point of a circle round the mapped centre c
// turned into the reference ellipse of the sex.
QPointF BivaTransformar(const QPointF& p, const QPointF& c, bool hombre);

// The patient's resistance and reactance over height in whole ohm/m, from
// "RF"/"XF" or, without "RF", "RA"/"XA" of the analyser line (the absolute
// reactance); nothing when either is not above 0.
std::optional<QPoint> BivaPuntoPaciente(const PatientPageState& state);

void PintarBiva(ChartContext& context, Canvas& canvas, const ChartFrame& frame);

// The somatochart point of a somatotype: (ecto - endo, 2 meso - endo - ecto).
QPointF SomatotipoPunto(double endo, double meso, double ecto);

void PintarSomatotipo(ChartContext& context, Canvas& canvas, const ChartFrame& frame);
