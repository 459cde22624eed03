#include "core/SetupRevisions.h"

#include <array>

#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression& SetupNameForm()
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]+(\\.[0-9]{1,9}){4}\\.[eE][xX][eE]$"));
    return form;
}

QString BaseOfPattern(const QString& pattern)
{
    return pattern.left(pattern.size() - int(QStringLiteral(".11.*").size()));
}

} // namespace

QString RevisionCompacta(const QString& setupName)
{
    QString s = setupName;
    s.remove(QStringLiteral(".EXE"), Qt::CaseInsensitive);
    const QStringList fields = s.split(u'.');
    QString out;
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        int value = fields.value(i).trimmed().toInt(&ok);
        if (!ok || value < 0)
            value = 0;
        out += QStringLiteral("%1").arg(value, 4, 10, QChar(u'0'));
    }
    return out;
}

namespace {

std::array<quint64, 4> RevisionFields(const QString& setupName)
{
    QString s = setupName;
    s.remove(QStringLiteral(".EXE"), Qt::CaseInsensitive);
    const QStringList fields = s.split(u'.');
    std::array<quint64, 4> out{};
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        const quint64 value = fields.value(i).trimmed().toULongLong(&ok);
        out[size_t(i - 1)] = ok ? value : 0;
    }
    return out;
}

} // namespace

int CompareRevisions(const QString& a, const QString& b)
{
    const std::array<quint64, 4> x = RevisionFields(a);
    const std::array<quint64, 4> y = RevisionFields(b);
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

QString RevisionMostrada(const QString& setupName)
{
    QString s = setupName;
    s.remove(QStringLiteral(".EXE"), Qt::CaseInsensitive);
    return s.split(u'.').mid(1, 4).join(u'.');
}

bool IsSetupFileName(const QString& name)
{
    return SetupNameForm().match(name).hasMatch();
}

bool IsSetupPattern(const QString& pattern)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]+\\.11\\.\\*$"));
    return form.match(pattern).hasMatch();
}

bool MatchesSetupPattern(const QString& name, const QString& pattern)
{
    if (!IsSetupPattern(pattern) || !IsSetupFileName(name))
        return false;
    return name.startsWith(BaseOfPattern(pattern) + QStringLiteral(".11."), Qt::CaseInsensitive);
}

QString NewestSetupName(const QStringList& names, const QString& pattern)
{
    QString best;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (MatchesSetupPattern(name, pattern) && (best.isEmpty() || CompareRevisions(name, best) > 0))
            best = name;
    }
    return best;
}

QString SetupRevisionRequest(const QString& fourCapitals, const QString& pattern)
{
    return QStringLiteral("Q11_") + fourCapitals + QStringLiteral("|GetLastSetupRevision|") + pattern;
}

QString SetupNameFromReply(const QString& replyLine, const QString& pattern, QString* error)
{
    QString s = replyLine;
    while (s.endsWith(u'\n') || s.endsWith(u'\r'))
        s.chop(1);
    const qsizetype bar = s.indexOf(u'|');
    const QString rest = bar < 0 ? QString() : s.mid(bar + 1);
    const QStringList fields = rest.split(u'|');
    if (fields.size() >= 3 && fields.at(0) == QStringLiteral("Ok")
        && fields.at(1) == QStringLiteral("GetLastSetupRevision") && MatchesSetupPattern(fields.at(2), pattern))
        return fields.at(2);
    if (error)
        *error = QStringLiteral("Error in GetLastSetupRevision: ") + rest.left(200);
    return {};
}

bool UpdateCheckDue(int lastDay, int today, int periodDays)
{
    return periodDays <= 0 || today - periodDays >= lastDay;
}
