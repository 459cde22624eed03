#pragma once
// A patient's notes: two formatted documents per patient (the notes and the
// private notes), each a file of the data folder ("Datos\<id>_NOTAS.TXE" and
// ".TXE2") holding rich text (RTF) scrambled with the stored-text scrambler.
// The scrambling only hides the text from a casual look: it is not
// encryption. The rules here are those of the notes section of the record
// editor: the file names, reading and writing the stored form, the dated
// heading added once a day.

#include "core/DateTimeTypes.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QTextDocument;
class QTextCursor;
class QTextCharFormat;
class DataFolderFilesHook;

namespace PatientNotes {

// The data-folder file of the notes or of the private notes.
QString FileName(const QString& patientId, bool privadas);

// The stored bytes of a formatted text and back. Reading accepts RTF and,
// for files written before the notes were kept as RTF, HTML or plain text.
QByteArray Encode(const QTextDocument& doc);
void Decode(const QByteArray& bytes, QTextDocument& doc);

// Reads the file into the document (empty when the file is missing or cannot
// be read; false then).
bool Read(DataFolderFilesHook& files, const QString& patientId, bool privadas, QTextDocument& doc);
// Writes the document (also when empty); raises AppError when the data folder
// cannot be written.
void Write(DataFolderFilesHook& files, const QString& patientId, bool privadas, const QTextDocument& doc);

// The stored bytes of notes that keep `kept` whole and, after an empty line
// and `line` in bold, the text of `other`: a version of the same notes that
// was changed elsewhere at the same time, so that neither is lost.
QByteArray WithOtherVersion(const QByteArray& kept, const QByteArray& other, const QString& line);

// The heading of a day: ">>> <weekday>, <d> <month> <yyyy>", names through
// `tra` ("Lunes", "Enero"...).
QString Heading(TDateTime day, const std::function<QString(const QString&)>& tra);

// Adds the day's heading at the start when the document does not hold it
// anywhere: the heading in bold, then two empty lines in plain style, then the
// earlier notes. Gives the caret position (the start of the first empty line)
// or -1 when the heading was already there.
int AddDailyHeading(QTextDocument& doc, const QString& heading);

} // namespace PatientNotes
