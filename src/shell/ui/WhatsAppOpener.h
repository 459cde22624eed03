#pragma once
// `OpenWhatsApp`: a WhatsApp chat with a patient (the telephone of the card
// `sId`) or with a telephone as typed (`sTelefono`), prefilled with `sTexto`.
// A number not in international form makes it ask: cancel, edit the card's
// number (patients only) or add the Spanish prefix for this once. Giving both
// an id and a telephone raises AppError. The message is percent-encoded into
// the link and opened through the desktop, never through a shell.

#include <QString>

class ShellContext;

void OpenWhatsApp(ShellContext& context, const QString& sId, const QString& sTelefono, const QString& sTexto);
