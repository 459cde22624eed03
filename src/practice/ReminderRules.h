#pragma once
// The batch appointment reminders by e-mail apart from their window: which
// patients have pending appointments in a range, the e-mail that reminds one
// patient of them, the marks written once it was sent, the range as it is
// shown again on a later day, and the reminder text as the memo edits it.
// Everything reads the record store through the facade's list query.

#include "core/DateTimeTypes.h"
#include "practice/CitaRules.h"

#include <QString>
#include <QStringList>

class RecordFacade;

namespace agenda {

// The three lists of the reminders dialog.
struct PacientesAAvisar
{
    QString ListaDeRef = QStringLiteral("|");   // patient ids, each followed by "|"
    QString ListaDeCitas = QStringLiteral("|"); // the first pending appointment of each
    QString ListaDeNombres;                     // "Nombre Apellidos, " for each

    QStringList Refs() const { return ListaDeRef.split(u'|', Qt::SkipEmptyParts); }
};

// The patients to remind of their appointments from fechaInicial 0:00 to the
// end of fechaFinal: appointments neither finished nor already reminded and
// with a patient, in the order of their time; each patient once, and only
// patients that exist, have an e-mail and do not refuse reminders (`SinAvisos`).
PacientesAAvisar BuscarPacientesAAvisar(RecordFacade& facade, TDateTime fechaInicial, TDateTime fechaFinal);

struct AvisoParametros
{
    TDateTime fechaInicial = 0;
    TDateTime fechaFinal = 0;
    bool soloVisitasEnElRango = false;
    QString textoEmail;   // first line the subject, "<13><10>" between lines
    QString finalDeTexto; // the practice's closing text
};

struct AvisoPaciente
{
    QString asunto;
    QString cuerpo;
    QString email;        // the patient's address as stored
    QString nombre;       // "Nombre Apellidos", trimmed
    QStringList aMarcar;  // the appointments inside the range: marked once sent
};

// The e-mail that reminds the patient of the pending appointments from the
// range's start on (with soloVisitasEnElRango, only those inside the range).
// An unknown or empty patient id gives the text with no patient and no
// appointment lines (the sample of an empty list).
AvisoPaciente ComponerAvisoPaciente(RecordFacade& facade, const QString& pacienteId, const AvisoParametros& p,
                                    const TraFn& tra, const TraFechaFn& traFecha);

// Sets `Avisado` on each appointment and posts it; the number written.
int MarcarAvisadas(RecordFacade& facade, const QStringList& citaIds);

// True when every address of the recipient text (one or more, separated as
// the e-mail dialog separates them) passes the e-mail check.
bool DestinatarioValido(const QString& recipient);

// The saved range as the dialog shows it on the day `hoy`: a range that
// starts before today moves to start today, keeping its length.
struct RangoAviso
{
    TDateTime fechaInicial = 0;
    TDateTime fechaFinal = 0;
};
RangoAviso RangoAlMostrar(TDateTime guardadaInicial, TDateTime guardadaFinal, TDateTime hoy);

// The stored reminder text ("<13><10>" between lines) as the memo shows it,
// and the memo's text stored again (trimmed).
QString TextoEmailParaMemo(const QString& textoEmail);
QString TextoEmailDesdeMemo(const QString& memo);
// The reminder text in its stored form, whatever its line breaks (CR LF, CR
// or LF, as a translation gives them) were: each as "<13><10>", nothing
// else changed. The form the INI file takes, on one line.
QString TextoEmailCodificado(const QString& text);

// The default reminder text (message 290).
QString TextoEmailPorDefecto(const TraFn& tra);

} // namespace agenda
