#pragma once
// WhatsApp click-to-chat links and the default web password of a patient.

#include <QString>

#include <functional>

// The short click-to-chat link: the base of WhatsApp's short chat links,
// the number, "/?text=" and the text. Phone and Text come ready for a link.
QString WhatsAppLink(const QString& Phone, const QString& Text);

// Opens the chat with the desktop's default program; under the option
// "Debug" the link is shown in the text window instead.
void OpenWhatsAppLink(const QString& Phone, const QString& Text);

// Installation settings of the default patient web password: a table of 34
// distinct letters (17 capital, 17 small) and a whole-number addend. Every
// installation may set its own; the values are never logged or shown.
struct PatientKeySettings
{
    QString Tabla;
    int Sumando = 0;
};
const PatientKeySettings& GetPatientKeySettings();
// Raises AppError when the table is not 34 distinct letters, 17 of each case,
// or the addend is negative; the settings in force stay then.
void SetPatientKeySettings(const PatientKeySettings& settings);

// The default web password of a patient whose record holds none: eight
// letters of the table derived from the 8-character record id. Raises
// "E200ugb: Invalid Key Long." for an id of another length.
QString ClavePacientePorDefecto(const QString& Id);
