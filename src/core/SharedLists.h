#pragma once
// Small pieces many windows share: the fixed Spanish lists (translated by the
// windows that show them), heights and weights with their units, the
// normalised "|"-list and the data folder of the previous product generation.

#include <QString>
#include <QStringList>

// "Lunes" .. "Domingo", Monday first.
const QStringList& DiasDeLaSemana();
// "Activo", "En Espera", "Inactivo", "Alerta".
const QStringList& EstadosDePaciente();
// The vector icon of each patient state, in the same order.
const QStringList& IconosDeEstado();
// "- - -" (no form of payment given), "Contado", "Tarjeta", "Transferencia", "Bizum", "Otros".
const QStringList& FormasDePago();
// "Cualquiera", "Recibo", "Factura".
const QStringList& TiposDeDocumento();

// Display units; every text is trimmed of outer blanks.
QString HeightText(const QString& Fmt, const QString& Unit, double Cm);
double HeightForDisplay(double Cm);
// Fmt "#.0" when empty; Flag has no effect.
QString WeightText(const QString& Fmt, const QString& Unit, bool Flag, double Kg);
QString GramsWeightText(const QString& Fmt, const QString& Unit, bool Flag, double G);
double WeightForDisplay(double Kg);

// The fields of a "|"-list joined again as "|a|b|...|"; empty fields stay;
// a list without fields gives an empty text.
QString PipeNormalize(const QString& List);

// The shared data folder of the previous product generation, with a trailing
// separator, where the food-bank import looks for older banks.
QString OldVersionDataFolder();
