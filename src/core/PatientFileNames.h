#pragma once
// The names of a patient's own files in the data folder: "Datos\" + the
// patient's id + one of these suffixes, spelt as the program writes them.
// Every writer, reader and the synchronisation take them from here, so a
// file is always found under the one name it was written with.

#include <QString>
#include <QStringList>

namespace patientfiles {

inline QString NotesSuffix() { return QStringLiteral("_NOTAS.TXE"); }
inline QString PrivateNotesSuffix() { return QStringLiteral("_NOTAS.TXE2"); }
inline QString PhotoSuffix() { return QStringLiteral("_FotoFicha.jpg"); }

// The three in the order the synchronisation handles them.
inline QStringList Suffixes() { return {NotesSuffix(), PrivateNotesSuffix(), PhotoSuffix()}; }

} // namespace patientfiles
