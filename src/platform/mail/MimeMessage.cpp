#include "platform/mail/MimeMessage.h"

#include <QFileInfo>

#include <cstdlib>
#include <QLocale>
#include <QRandomGenerator>
#include <QUuid>

namespace mail {

namespace {

const QByteArray kCrLf("\r\n");

bool FitsLatin1(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// The charset name and the bytes of a text part or header text.
std::pair<QByteArray, QByteArray> Encode(const QString& text)
{
    if (FitsLatin1(text))
        return {QByteArrayLiteral("iso-8859-1"), text.toLatin1()};
    return {QByteArrayLiteral("utf-8"), text.toUtf8()};
}

QString OneLine(const QString& text)
{
    QString out = text;
    out.replace(u'\r', u' ').replace(u'\n', u' ');
    return out;
}

// Every line break as CR LF.
QString CrLfText(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    out.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return out;
}

// A file name as a quoted header parameter (encoded word when needed).
QByteArray NameParameter(const QString& name)
{
    QString clean = OneLine(name);
    clean.remove(u'"').remove(u'\\');
    return '"' + EncodeHeaderText(clean) + '"';
}

void AppendTextPart(QByteArray& out, const QByteArray& subtype, const QString& text)
{
    const auto [charset, bytes] = Encode(CrLfText(text));
    out += "Content-Type: text/" + subtype + "; charset=\"" + charset + "\"" + kCrLf;
    out += "Content-Transfer-Encoding: base64" + kCrLf + kCrLf;
    out += Base64Lines(bytes);
}

void AppendAlternative(QByteArray& out, const MimeMessage& m, const QByteArray& base)
{
    const QByteArray b = base + "_alt";
    out += "Content-Type: multipart/alternative; boundary=\"" + b + "\"" + kCrLf + kCrLf;
    out += "--" + b + kCrLf;
    AppendTextPart(out, "plain", m.text);
    out += "--" + b + kCrLf;
    AppendTextPart(out, "html", m.html);
    out += "--" + b + "--" + kCrLf;
}

// A file's part: an attachment, or an inline image when it has a content id.
void AppendFilePart(QByteArray& out, const QByteArray& boundary, const QString& fileName, const QByteArray& mimeType,
                    const QByteArray& content, const QString& contentId)
{
    out += "--" + boundary + kCrLf;
    const QByteArray type = mimeType.isEmpty() ? MimeTypeFor(fileName) : mimeType;
    out += "Content-Type: " + type + "; name=" + NameParameter(fileName) + kCrLf;
    out += "Content-Transfer-Encoding: base64" + kCrLf;
    if (!contentId.isEmpty()) {
        QString cid = OneLine(contentId);
        cid.remove(u'<').remove(u'>');
        out += "Content-ID: <" + cid.toLatin1() + ">" + kCrLf;
    }
    out += QByteArray(contentId.isEmpty() ? "Content-Disposition: attachment; filename="
                                          : "Content-Disposition: inline; filename=")
           + NameParameter(fileName) + kCrLf + kCrLf;
    out += Base64Lines(content);
}

void AppendRelated(QByteArray& out, const MimeMessage& m, const QByteArray& base)
{
    if (m.images.empty()) {
        AppendAlternative(out, m, base);
        return;
    }
    const QByteArray b = base + "_rel";
    out += "Content-Type: multipart/related; type=\"multipart/alternative\"; boundary=\"" + b + "\"" + kCrLf + kCrLf;
    out += "--" + b + kCrLf;
    AppendAlternative(out, m, base);
    for (const MimeInlineImage& image : m.images)
        AppendFilePart(out, b, image.fileName, image.mimeType, image.content, image.contentId);
    out += "--" + b + "--" + kCrLf;
}

} // namespace

QByteArray Base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        out += encoded.mid(i, 76) + kCrLf;
    return out;
}

namespace {

// Header lines are folded so that each stays within 76 characters: a
// header's name and ": " come before the first piece, so no piece is
// longer than this.
constexpr qsizetype FoldedPiece = 64;

// Plain text folded before the spaces that keep each piece within the
// limit; unfolding (removing the line breaks) gives the text back. Empty
// when a word alone is longer than a piece.
QByteArray FoldPlain(const QByteArray& text)
{
    QByteArray out;
    qsizetype lineStart = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // The next run of spaces and the word after it.
        qsizetype end = i;
        while (end < text.size() && text[end] == ' ')
            ++end;
        while (end < text.size() && text[end] != ' ')
            ++end;
        if (out.size() + (end - i) - lineStart > FoldedPiece && out.size() > lineStart && text[i] == ' ') {
            out += kCrLf;
            lineStart = out.size();
        }
        out += text.mid(i, end - i);
        if (out.size() - lineStart > FoldedPiece + 1)
            return {};
        i = end;
    }
    return out;
}

} // namespace

QByteArray EncodeHeaderText(const QString& text)
{
    const QString clean = OneLine(text);
    bool plain = true;
    for (QChar c : clean)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            plain = false;
    if (plain && !clean.contains(QStringLiteral("=?"))) {
        if (clean.size() <= FoldedPiece)
            return clean.toLatin1();
        if (QByteArray folded = FoldPlain(clean.toLatin1()); !folded.isEmpty())
            return folded;
    }
    const auto [charset, bytes] = Encode(clean);
    // Encoded words on lines of their own: 36 bytes give 48 Base64
    // characters, so a word with its charset stays within a folded piece
    // (at most 67 characters). UTF-8 is cut only between whole characters.
    QByteArray out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        qsizetype n = std::min<qsizetype>(36, bytes.size() - i);
        if (charset == "utf-8")
            while (i + n < bytes.size() && (static_cast<unsigned char>(bytes[i + n]) & 0xC0) == 0x80)
                --n;
        if (!out.isEmpty())
            out += kCrLf + ' ';
        out += "=?" + charset + "?B?" + bytes.mid(i, n).toBase64() + "?=";
        i += n;
    }
    return out;
}

QString EnvelopeAddress(const QString& address)
{
    const QString t = OneLine(address).trimmed();
    const qsizetype open = t.lastIndexOf(u'<');
    const qsizetype close = t.lastIndexOf(u'>');
    if (open >= 0 && close > open)
        return t.mid(open + 1, close - open - 1).trimmed();
    return t;
}

QByteArray EncodeAddress(const QString& address)
{
    const QString t = OneLine(address).trimmed();
    const qsizetype open = t.lastIndexOf(u'<');
    const QString bare = EnvelopeAddress(t);
    if (open <= 0)
        return "<" + bare.toUtf8() + ">";
    QString name = t.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    name.remove(u'"').remove(u'\\');
    QByteArray encodedName = EncodeHeaderText(name);
    if (!encodedName.startsWith("=?"))
        encodedName = '"' + encodedName + '"';
    return encodedName + " <" + bare.toUtf8() + ">";
}

QStringList SplitAddresses(const QString& text)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && (c == u';' || c == u',')) {
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QByteArray MimeTypeFor(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    static const std::pair<const char*, const char*> kTypes[] = {
        {"jpg", "image/jpeg"},      {"jpeg", "image/jpeg"},     {"png", "image/png"},
        {"gif", "image/gif"},       {"bmp", "image/bmp"},       {"pdf", "application/pdf"},
        {"txt", "text/plain"},      {"csv", "text/csv"},        {"htm", "text/html"},
        {"html", "text/html"},      {"zip", "application/zip"}, {"rtf", "application/rtf"},
        {"xls", "application/vnd.ms-excel"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    };
    for (const auto& [e, type] : kTypes)
        if (ext == QLatin1String(e))
            return type;
    return QByteArrayLiteral("application/octet-stream");
}

QByteArray NewBoundaryBase()
{
    // "=" and "." cannot appear inside Base64 lines, so no body line can
    // match the boundary.
    return "=_Q11." + QUuid::createUuid().toByteArray(QUuid::Id128);
}

QString EmailHtmlBody(const QString& text, const QString& imageCid)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"))
        .replace(QStringLiteral("\n"), QStringLiteral("<br>"))
        .replace(QStringLiteral("\r"), QStringLiteral("<br>"));
    QString html = QStringLiteral("<html><body><div>") + escaped + QStringLiteral("</div>");
    if (!imageCid.isEmpty())
        html += QStringLiteral("<div><table><tr><td><img src=\"cid:") + imageCid.toHtmlEscaped()
                + QStringLiteral("\"></td></tr></table></div>");
    return html + QStringLiteral("</body></html>");
}

QByteArray BuildMime(const MimeMessage& m, const QByteArray& base)
{
    QByteArray out;
    out += "From: " + EncodeAddress(m.from) + kCrLf;
    QByteArray to;
    for (const QString& a : m.to)
        to += (to.isEmpty() ? "" : "," + kCrLf + " ") + EncodeAddress(a);
    out += "To: " + to + kCrLf;
    out += "Subject: " + EncodeHeaderText(m.subject) + kCrLf;
    if (m.date.isValid())
    {
        const int offset = m.date.offsetFromUtc() / 60;
        const QByteArray zone = QByteArray(offset < 0 ? "-" : "+")
                                + QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0')
                                + QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0');
        out += "Date: " + QLocale::c().toString(m.date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1()
               + zone + kCrLf;
    }
    if (!m.messageIdDomain.isEmpty())
        out += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@"
               + OneLine(m.messageIdDomain).toLatin1() + ">" + kCrLf;
    out += "MIME-Version: 1.0" + kCrLf;
    if (m.attachments.empty()) {
        AppendRelated(out, m, base);
        return out;
    }
    const QByteArray b = base + "_mix";
    out += "Content-Type: multipart/mixed; boundary=\"" + b + "\"" + kCrLf + kCrLf;
    out += "--" + b + kCrLf;
    AppendRelated(out, m, base);
    for (const MimeAttachment& a : m.attachments)
        AppendFilePart(out, b, a.fileName, a.mimeType, a.content, QString());
    out += "--" + b + "--" + kCrLf;
    return out;
}

} // namespace mail
