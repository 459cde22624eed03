#pragma once
// The e-mail address check with its reasons (Spanish texts for display).

#include <QString>

// True when the address (optionally "\"Name\" <address>") is acceptable.
// The reason of the last check stays in EmailCheckReason(); the reason of
// this call is also written to *reason when given.
bool CheckEmailAddress(const QString& address, QString* reason = nullptr);
// The reason left by the last CheckEmailAddress of the process.
QString EmailCheckReason();
