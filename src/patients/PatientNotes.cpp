#include "patients/PatientNotes.h"

#include "core/DateText.h"
#include "core/Scramblers.h"
#include "platform/richtext/RtfCodec.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cmath>

namespace PatientNotes {

QString FileName(const QString& patientId, bool privadas)
{
    const QString file = RecordFacade::GetFileNameTXE(patientId);
    return privadas ? file + u'2' : file;
}

QByteArray Encode(const QTextDocument& doc)
{
    return UnicodeToAnsi(ScrambleStoredText(RichText::DocumentToRtf(doc), QString(), 0));
}

void Decode(const QByteArray& bytes, QTextDocument& doc)
{
    RichText::LoadStoredText(ScrambleStoredText(AnsiToUnicode(bytes), QString(), 1), doc);
}

bool Read(DataFolderFilesHook& files, const QString& patientId, bool privadas, QTextDocument& doc)
{
    doc.clear();
    const QString file = FileName(patientId, privadas);
    QByteArray bytes;
    if (!files.fileExists(file, false) || !files.cargaFicheroBytes(file, bytes))
        return false;
    Decode(bytes, doc);
    return true;
}

void Write(DataFolderFilesHook& files, const QString& patientId, bool privadas, const QTextDocument& doc)
{
    files.grabaFicheroBytes(FileName(patientId, privadas), Encode(doc));
}

QByteArray WithOtherVersion(const QByteArray& kept, const QByteArray& other, const QString& line)
{
    QTextDocument doc;
    Decode(kept, doc);
    QTextDocument version;
    Decode(other, version);
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    QTextCharFormat plain = c.charFormat();
    plain.setFontWeight(QFont::Normal);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    c.beginEditBlock();
    if (!doc.isEmpty()) {
        c.insertBlock(QTextBlockFormat(), plain);
        c.insertBlock(QTextBlockFormat(), plain);
    }
    c.insertText(line, bold);
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertFragment(QTextDocumentFragment(&version));
    c.endEditBlock();
    return Encode(doc);
}

QString Heading(TDateTime day, const std::function<QString(const QString&)>& tra)
{
    const int dayNumber = int(std::floor(day));
    int year = 0, month = 0, d = 0;
    DecodeDate(dayNumber, year, month, d);
    const auto capital = [](QString name) {
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        return name;
    };
    // Day 1 of the tables is Sunday; serial 1 (31 December 1899) was a Sunday.
    const int sundayFirst = 1 + (dayNumber + 6) % 7;
    const QString weekday = capital(LongDayName(sundayFirst > 0 ? sundayFirst : sundayFirst + 7));
    const QString monthName = capital(LongMonthName(month));
    return QStringLiteral(">>> ") + (tra ? tra(weekday) : weekday) + QStringLiteral(", ") + QString::number(d) + u' '
           + (tra ? tra(monthName) : monthName) + u' ' + QString::number(year);
}

int AddDailyHeading(QTextDocument& doc, const QString& heading)
{
    if (doc.toPlainText().contains(heading))
        return -1;
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::Start);
    // The format of the earlier text's start, so the new lines take its font
    // and size, without its styles.
    QTextCharFormat plain = c.charFormat();
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setFontStrikeOut(false);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    const QTextBlockFormat earlier = c.blockFormat();
    c.beginEditBlock();
    c.insertText(heading, bold);
    for (int k = 0; k < 3; ++k)
        c.insertBlock(QTextBlockFormat(), plain);
    // The earlier first paragraph keeps its alignment; the heading's own
    // paragraph is a plain one.
    c.setBlockFormat(earlier);
    c.movePosition(QTextCursor::Start);
    c.setBlockFormat(QTextBlockFormat());
    c.endEditBlock();
    return int(heading.size()) + 1;
}

} // namespace PatientNotes
