#include "MimeReader.h"

#include <QRegularExpression>

namespace {

QByteArray Unfold(const QByteArray& headers)
{
    QByteArray out = headers;
    out.replace("\r\n ", " ").replace("\r\n\t", " ");
    return out;
}

void Parse(const QByteArray& entity, QList<MimePartRead>& out)
{
    const qsizetype split = entity.indexOf("\r\n\r\n");
    const QByteArray headers = split < 0 ? entity : entity.left(split);
    const QByteArray body = split < 0 ? QByteArray() : entity.mid(split + 4);
    const QByteArray unfolded = Unfold(headers);
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"([^\"]+)\""),
                                               QRegularExpression::CaseInsensitiveOption);
    const auto match = boundaryRe.match(QString::fromLatin1(unfolded));
    if (unfolded.toLower().contains("content-type: multipart/") && match.hasMatch()) {
        const QByteArray delimiter = "--" + match.captured(1).toLatin1();
        QList<QByteArray> pieces;
        qsizetype pos = body.indexOf(delimiter + "\r\n");
        while (pos >= 0) {
            const qsizetype start = pos + delimiter.size() + 2;
            qsizetype next = body.indexOf("\r\n" + delimiter, start - 2);
            if (next < 0)
                break;
            pieces << body.mid(start, next - start + 2);
            pos = body.indexOf(delimiter, next + 2);
            if (pos >= 0 && body.mid(pos + delimiter.size(), 2) == "--")
                break;
        }
        for (const QByteArray& p : pieces)
            Parse(p, out);
        return;
    }
    MimePartRead part;
    part.headers = unfolded;
    if (unfolded.toLower().contains("content-transfer-encoding: base64")) {
        QByteArray compact = body;
        compact.replace("\r\n", "");
        part.body = QByteArray::fromBase64(compact);
    } else {
        part.body = body;
    }
    out << part;
}

} // namespace

QByteArray MimePartRead::header(const QByteArray& name) const
{
    for (const QByteArray& line : headers.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.toLower().startsWith(name.toLower() + ":"))
            return l.mid(name.size() + 1).trimmed();
    }
    return {};
}

QList<MimePartRead> ReadMimeParts(const QByteArray& message)
{
    QByteArray m = message;
    if (!m.contains("\r\n"))
        m.replace("\n", "\r\n");
    QList<MimePartRead> out;
    Parse(m, out);
    return out;
}

MimePartRead FindMimePart(const QByteArray& message, const QByteArray& headerText)
{
    for (const MimePartRead& p : ReadMimeParts(message))
        if (p.headers.contains(headerText))
            return p;
    return {};
}
