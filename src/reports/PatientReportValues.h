#pragma once
// The texts of the patient report that depend only on data: the variables
// the report asks for (`RptGetValue`), the patient cards, the segmental
// grid's cells, the data table's header and value cells, the typology
// picture's name, the report's title and file name, the WhatsApp message and
// the header settings' cover lines.

#include "core/DateTimeTypes.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace patientreport {

using Translate = std::function<QString(const QString&)>;

// What the variables read.
struct ValueEnv
{
    QString regBioimpedancia;
    QString regFichaPaciente;
    QString regPlanDeEjercicios;
    TDateTime nacimiento = 0;
    TDateTime fechaRegistroSel = 0;
    TDateTime hoy = 0;
    bool masculino = false;
    bool usarGrasaDir = false; // the sport-nutrition fat cut-offs
    QString notasPublicas;
    QString notasPrivadas;
    // Refreshes and gives the diet conditions text.
    std::function<QString()> condicionesDieta;
    double saldo = 0;
    QString nombrePaciente;
    QString titulo;
    QString lineas[7]; // header lines 1-2, cover lines 1-5
    QString tddCampo;  // "Campo" of the data table's current row
    QString nombreMasaMuscular; // "Masa Muscular Total" as the analyser names it
    QString practica;  // the practice's name ("[Pie1]")
    // The medicine's name for an id; empty when the bank does not have it.
    std::function<QString(const QString& id)> medicamento;
    Translate tra;
};

// `RptGetValue`: the value of a bracketed name.
QString RptGetValue(const QString& name, const ValueEnv& env);

// The medicine list ("12~40" -> "Metformina, <40>.").
QString ListaMedicamentos(const QString& ids, const std::function<QString(const QString&)>& nombre);

// The patient card of `TxtDatosdelpaciente` (a person's or a company's).
QString FichaPacienteTexto(const QString& regPaciente, const QString& nombre, bool masculino, TDateTime nacimiento,
                           TDateTime hoy, const Translate& tra);
// The short card of `Memo153`.
QString MiniFichaTexto(bool masculino, TDateTime nacimiento, TDateTime hoy, double alturaCm, double mb, const Translate& tra);

// `FormatearCeldaSegmental`.
QString FormatearCeldaSegmental(const QString& label, const QString& item, double total, const QString& regBio,
                                const Translate& tra);
// The text of a segment memo ("Sh" + segment + column); nullopt leaves the design text.
std::optional<QString> TextoCeldaSegmental(const QString& memoName, const QString& regBio, const Translate& tra);

// Data-table cells. Field names are the report copy's field display names in
// position order (0 "Grupo", 1 "Campo", 2 the newest visit ...).
struct Cell
{
    QString text;
    std::optional<QColor> colour;
};
Cell CeldaCabecera(int n, const QStringList& displayNames);
Cell CeldaValor(int n, const QStringList& rowValues);
// The column number of "TDDC<n>" or "TDDV<n>" (999 when not a number).
int NumeroDeColumna(const QString& memoName);

// The typology picture's name ("HAI"), empty when none; the stored name is
// used only when of the form H|D, A|G|M, I.
QString NombreTipologia(const QString& regAntropometria, bool masculino);

// The title as it is printed and named: the one typed, or the report kind's
// name "Informe" where the title is empty or still the placeholder "Título
// Informe" (as typed or translated), which never reaches paper.
QString TituloImpreso(const QString& typed, const std::function<QString(const QString&)>& tra);

// "<patient> - <title> - dd-mm-yyyy hh-nn" and its PDF file name.
QString TextoInforme(const QString& paciente, const QString& titulo, const QDateTime& momento);
QString NombreFicheroInforme(const QString& textoInforme);

// The WhatsApp text with its "<13>" and "%1" replaced; raises AppError
// (E1577 before E1579) when either is missing.
QString MensajeWhatsApp(const QString& plantilla, const QString& enlace);

// Cover lines to and from the INI value joined by "<cr>".
QString UnirLineasPortada(const QStringList& lineas);
QStringList SepararLineasPortada(const QString& valor); // always 5 lines

// The ten built-in evolution chart styles by `TagStr` (any case); empty when
// the name is not one of them.
QString EstiloEvolutivoIncorporado(const QString& tag, const QString& nombreMasaMuscular, const Translate& tra);

} // namespace patientreport
