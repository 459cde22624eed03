#pragma once
// A small reader of received MIME messages for the tests: the header block,
// the parts of every multipart level in order, each with its headers and its
// body decoded from Base64.

#include <QByteArray>
#include <QList>
#include <QString>

struct MimePartRead
{
    QByteArray headers; // the part's header lines as they stand
    QByteArray body;    // decoded when Base64, else as it stands
    QByteArray header(const QByteArray& name) const;
};

// Every leaf part of the message, depth first.
QList<MimePartRead> ReadMimeParts(const QByteArray& message);
// The leaf whose headers contain the text (e.g. "filename=\"a.pdf\"").
MimePartRead FindMimePart(const QByteArray& message, const QByteArray& headerText);
