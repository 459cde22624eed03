#pragma once
// `OpenWhatsApp`: a WhatsApp chat with the patient `sId` (its telephone) or
// with the telephone `sTelefono`, prefilled with `sTexto`. A number that is
// not in international form makes it ask: cancel, edit the patient's number
// (stored, then asked again until usable) or put the Spanish prefix in front
// for this chat only. Both `sId` and `sTelefono` given raise AppError; an id
// without a patient does nothing. The chat opens as an https link through
// the desktop services, its text percent-encoded.

#include <QString>

class ShellContext;

void OpenWhatsApp(ShellContext& context, const QString& sId, const QString& sTelefono, const QString& sTexto);
