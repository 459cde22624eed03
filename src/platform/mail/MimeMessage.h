#pragma once
// The MIME form of an e-mail, built as a pure function of its parts: a plain
// text part and an HTML part (multipart/alternative), the HTML's embedded
// images beside it (multipart/related) and the attachments around both
// (multipart/mixed); each level appears only when it has something to hold.
//
// Text parts are iso-8859-1 when every character fits, UTF-8 otherwise;
// every body is Base64 in lines of 76 characters, and header texts outside
// plain ASCII are Base64 encoded words. Base64 never produces "=XX" escapes,
// so the message source needs no rewriting afterwards. Line breaks in header
// values are removed so that no value can add a header of its own.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace mail {

struct MimeAttachment
{
    QString fileName;    // the name the recipient sees (no folder)
    QByteArray content;
    QByteArray mimeType; // empty: guessed from the name
};

struct MimeInlineImage
{
    QString contentId;   // what the HTML refers to as "cid:" + contentId
    QString fileName;
    QByteArray content;
    QByteArray mimeType; // empty: guessed from the name
};

struct MimeMessage
{
    QString from;        // may carry a display name: "Name <address>"
    QStringList to;
    QStringList bcc;     // envelope only: never written as a header
    QString subject;
    QString text;        // line breaks "\n" or "\r\n"
    QString html;
    std::vector<MimeInlineImage> images;
    std::vector<MimeAttachment> attachments;
    QDateTime date;      // the Date header; invalid: none
    QString messageIdDomain; // empty: no Message-ID
};

// Boundaries are boundaryBase + "_" + the level ("mix", "rel", "alt"): a
// caller passes a random base, a test a fixed one.
QByteArray BuildMime(const MimeMessage& message, const QByteArray& boundaryBase);

// A random boundary base that cannot occur inside Base64 text.
QByteArray NewBoundaryBase();

// Base64 in lines of at most 76 characters, each ended by CR LF.
QByteArray Base64Lines(const QByteArray& bytes);

// A header value: the text as it is when plain printable ASCII, else one or
// more "=?charset?B?...?=" words; CR and LF become blanks.
QByteArray EncodeHeaderText(const QString& text);

// An address list item "Name <address>" or "address" as a header value (the
// display name encoded when needed).
QByteArray EncodeAddress(const QString& address);

// The bare address inside "Name <address>" (or the text itself, trimmed).
QString EnvelopeAddress(const QString& address);

// Splits a recipients text on ";" and "," into trimmed, non-empty items.
QStringList SplitAddresses(const QString& text);

// The MIME type for a file name by its extension; application/octet-stream
// when unknown.
QByteArray MimeTypeFor(const QString& fileName);

// The HTML part of the e-mail sender: "<html><body><div>" + the text with
// &, < and > escaped and every line break as "<br>" + "</div>" + the image
// fragment + "</body></html>"; imageCid empty: no fragment.
QString EmailHtmlBody(const QString& text, const QString& imageCid);

} // namespace mail
