/*
 * Writes an ExportTable as delimited text, as an XLSX workbook or as an ODS spreadsheet. The text
 * route has separate steps: CsvText builds the string, EncodeCsv turns it into bytes and
 * WriteWholeFile stores them. WriteXlsx and WriteOds build their XML parts in memory, add them to
 * a zip package and commit it last. Dates arrive as day numbers and unset cells as invalid
 * variants; PlainCellText gives the readable form for CSV and ODS, while XLSX stores the number
 * and leaves its look to a cell style. Failed writes are raised as AppError.
 */
#include "exchange/ExportWriters.h"

#include "core/Errors.h"
#include "platform/text/AnsiCodec.h"
#include "platform/zip/ZipArchive.h"

#include <QDate>
#include <QDateTime>
#include <QSaveFile>

#include <cmath>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// A day number (days since 30 December 1899, fraction the time) as a date
// and a time of day in milliseconds.
void SplitDayNumber(double value, QDate& date, int& msecs)
{
    // The whole part counts days and the rest is the time: 45000.75 gives 15 March 2023 and
    // 64800000 ms, which is 18:00. Floor keeps the time from going negative for values below zero.
    double days = std::floor(value);
    double ms = std::round((value - days) * 86400000.0);
    // Rounding can reach a full day when the fraction is just under 1. 86400000 ms is no valid
    // time of day, so it is carried over to midnight of the next day.
    if (ms >= 86400000.0) {
        days += 1;
        ms = 0;
    }
    date = QDate(1899, 12, 30).addDays(qint64(days));
    msecs = int(ms);
}

QString FloatText(double value, int significant)
{
    // Negative zero also compares equal to 0, so it is written without a sign.
    if (value == 0)
        return u"0"_s;
    QString text = QString::number(value, 'g', significant);
    text.replace(u'.', u',');
    return text;
}

// These types become number cells in XLSX and ODS, and CsvText leaves their text out of its
// clean-up.
bool IsNumeric(ExportType type)
{
    return type == ExportType::Integer || type == ExportType::Float || type == ExportType::Currency;
}

bool IsDate(ExportType type) { return type == ExportType::Date || type == ExportType::DateTime; }

// A text made safe for XML: markup characters escaped and the control
// characters that XML 1.0 cannot hold left out.
void AppendXmlText(QByteArray& out, const QString& text)
{
    // The text is filtered in UTF-16 and converted once at the end. Converting unit by unit would
    // break characters made of a surrogate pair, whose halves pass through the loop separately.
    QString clean;
    clean.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            continue;
        // XML 1.0 excludes these two code points as well, although they are not control
        // characters.
        if (u == 0xFFFE || u == 0xFFFF)
            continue;
        switch (u) {
        case u'&': clean += "&amp;"_L1; break;
        case u'<': clean += "&lt;"_L1; break;
        case u'>': clean += "&gt;"_L1; break;
        case u'"': clean += "&quot;"_L1; break;
        // A reader would turn a bare carriage return into a line feed.
        case u'\r': clean += "&#13;"_L1; break;
        default: clean += ch;
        }
    }
    out += clean.toUtf8();
}

// 17 significant digits are enough to read back the identical double, so 0.1 is written as
// 0.10000000000000001. The decimal sign is a point in any locale, as the XML number formats
// require.
QByteArray NumberXml(double value) { return QByteArray::number(value, 'g', 17); }

QString CellAsText(const QVariant& value, ExportType type)
{
    return IsNumeric(type) || IsDate(type) ? PlainCellText(value, type) : value.toString();
}

// Turns a column index counted from 0 into its sheet letters. The letters have no zero digit,
// hence the n - 1 in each step: index 25 gives "Z", 26 gives "AA", and 27 starts with n = 28,
// yields "B", continues with n = 1, yields "A" and ends as "AB".
QString ColumnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// The last step of both package writers, reached only when every part has been added.
void CommitPackage(ziparc::ZipWriter& zip, const QString& path)
{
    if (!zip.commit())
        throw AppError(u"Cannot write the file \"%1\": %2"_s.arg(path, zip.error()));
}

} // namespace

// Gives the text of a cell in a fixed form, with a decimal comma and the day first, whatever the
// system locale. An unset cell gives an empty text.
QString PlainCellText(const QVariant& value, ExportType type)
{
    if (!value.isValid())
        return QString();
    switch (type) {
    case ExportType::Integer:
        return QString::number(value.toLongLong());
    case ExportType::Float:
        return FloatText(value.toDouble(), 15);
    case ExportType::Currency:
        // Amounts are rounded to four decimals, so 12.345678 becomes "12,3457". Limiting the
        // output to 15 digits hides the binary remainder that the division can leave.
        return FloatText(std::round(value.toDouble() * 10000.0) / 10000.0, 15);
    case ExportType::Date:
    case ExportType::DateTime: {
        QDate date;
        int msecs = 0;
        SplitDayNumber(value.toDouble(), date, msecs);
        QString text = date.toString(u"dd/MM/yyyy"_s);
        // The time appears only from one whole second past midnight on. A date-time at 00:00:00 or
        // 00:00:00.500 is written as the date alone.
        if (type == ExportType::DateTime && msecs / 1000 != 0)
            text += u' ' + QTime::fromMSecsSinceStartOfDay(msecs).toString(u"h:mm:ss"_s);
        return text;
    }
    case ExportType::Text:
        break;
    }
    return value.toString();
}

// Every cell is followed by the separator, the last one included, so with ";" and double quotes a
// line reads "a";"b"; before its line end. Unset cells are written as empty ones, which keeps the
// columns aligned.
QString CsvText(const ExportTable& table, const CsvOptions& options)
{
    // The positions in these arrays are the meaning of the option numbers. The comparisons with
    // options.separator further down rely on the same order, so a change here has to be made there
    // too.
    static const QString separators[] = {u"\t"_s, u","_s, u":"_s, u";"_s};
    static const QString lineEnds[] = {u"\r\n"_s, u"\r"_s, u"\n"_s};
    static const QString quotes[] = {QString(), u"\""_s, u"'"_s};
    const QString& s = separators[qBound(0, options.separator, 3)];
    // An index beyond the array is clamped to its nearest end: a lineEnd of 5 counts as 2 and
    // gives a line feed.
    const QString& e = lineEnds[qBound(0, options.lineEnd, 2)];
    const QString& q = quotes[qBound(0, options.quote, 2)];
    // Stands in for the quote character inside a quoted cell, where the original one would end the
    // cell early. With double quotes, 5" becomes 5'. It is not used when cells are unquoted.
    const QString otherQuote = q == "\""_L1 ? u"'"_s : u"\""_s;

    QString out;
    if (options.header) {
        for (const ExportColumn& column : table.columns)
            out += q + column.label + q + s;
        out += e;
    }
    // Unquoted under the separator ",", a decimal comma would split the
    // number into two cells: such numbers are written with a decimal point.
    const bool decimalPoint = q.isEmpty() && options.separator == 1;
    // The guard mark against formulas; inside single quotes it is doubled.
    const QString guard = q == "'"_L1 ? u"''"_s : u"'"_s;
    for (const QVector<QVariant>& row : table.rows) {
        for (int c = 0; c < table.columns.size(); ++c) {
            const ExportType type = table.columns.at(c).type;
            QString value = PlainCellText(row.at(c), type);
            // PlainCellText has written a decimal comma and no thousands separators, so this
            // changes just the decimal sign: "1234,5" becomes "1234.5".
            if (decimalPoint && (type == ExportType::Float || type == ExportType::Currency))
                value.replace(u',', u'.');
            // Integers, floats, currency and dates are the program's own
            // texts; texts and date-times are kept on one line and clear of
            // the quote and the separator.
            if (!IsNumeric(type) && type != ExportType::Date) {
                // The pair has to go first, or each half would be replaced and one line break
                // would give two "; ". The line breaks are handled before the separator because
                // the replacement itself contains a ";": with ";" as separator and no quotes, a
                // break ends up as ", ".
                value.replace("\r\n"_L1, "; "_L1);
                value.replace("<13><10>"_L1, "; "_L1);
                value.replace(u'\r', "; "_L1);
                value.replace(u'\n', "; "_L1);
                // Inside quotes a separator may stay and only the quote character is exchanged.
                // Without quotes the separator itself is exchanged for another character; under
                // ":" the date-time "15/03/2023 18:00:00" becomes "15/03/2023 18;00;00". The guard
                // mark is added after this step, so it is not exchanged itself.
                if (!q.isEmpty())
                    value.replace(q, otherQuote);
                else if (options.separator == 1)
                    value.replace(u',', u';');
                else if (options.separator == 3)
                    value.replace(u';', u',');
                else if (options.separator == 2)
                    value.replace(u':', u';');
                else
                    value.replace(u'\t', u' ');
                // A spreadsheet would run a text beginning with these as a formula.
                if (type == ExportType::Text && !value.isEmpty() && u"=+-@"_s.contains(value.at(0)))
                    value.prepend(guard);
            }
            out += q + value + q + s;
        }
        out += e;
    }
    return out;
}

// The delimited text goes out in the ANSI encoding, unlike the XML parts of the packages, which
// are UTF-8.
QByteArray EncodeCsv(const QString& text) { return UnicodeToAnsi(text); }

// QSaveFile collects the data in a temporary file and replaces the target only on commit, so a
// failure leaves an existing file as it was. The checks run in order, and a short write therefore
// never reaches the commit. The file is not opened in text mode, which keeps the chosen line ends
// unchanged.
void WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(u"Cannot write the file \"%1\": %2"_s.arg(path, file.errorString()));
}

// ----- XLSX

void WriteXlsx(const ExportTable& table, bool header, const QString& path)
{
    // The whole sheet is built in memory before the target is opened. Texts are stored inside
    // their cells, so the package needs no shared string table.
    QByteArray sheet;
    // This is only an estimate to save reallocations; the array grows beyond it when needed.
    sheet.reserve(int(64 + table.rows.size() * table.columns.size() * 24));
    sheet += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    // The format requires at least one entry in this element, so it is left out for a table
    // without columns.
    if (!table.columns.isEmpty()) {
        sheet += "<cols>";
        for (int c = 0; c < table.columns.size(); ++c) {
            const int width = table.columns.at(c).width;
            // Converts pixels to character widths at 7 pixels each: 133 gives 19.0 and 64 gives
            // 9.1. The result is held between 4 and 80, and a column without a width gets 12.
            const double chars = width > 0 ? qBound(4.0, width / 7.0, 80.0) : 12.0;
            sheet += "<col min=\"" + QByteArray::number(c + 1) + "\" max=\"" + QByteArray::number(c + 1)
                     + "\" width=\"" + QByteArray::number(chars, 'f', 1) + "\" customWidth=\"1\"/>";
        }
        sheet += "</cols>";
    }
    sheet += "<sheetData>";
    // The letters of each column are worked out once and then joined with the row number, as in
    // "AB7", for every cell.
    QList<QByteArray> refs;
    for (int c = 0; c < table.columns.size(); ++c)
        refs.append(ColumnLetters(c).toLatin1());
    // Sheet rows count from 1. With a header the data starts in row 2, otherwise in row 1.
    int rowNumber = 0;
    // Writes the header labels and the text cells alike. The xml:space attribute keeps leading and
    // trailing blanks, which a reader may otherwise drop.
    auto textCell = [&sheet](const QByteArray& ref, const QString& text) {
        sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        AppendXmlText(sheet, text);
        sheet += "</t></is></c>";
    };
    if (header) {
        ++rowNumber;
        const QByteArray r = QByteArray::number(rowNumber);
        sheet += "<row r=\"" + r + "\">";
        for (int c = 0; c < table.columns.size(); ++c)
            textCell(refs.at(c) + r, table.columns.at(c).label);
        sheet += "</row>";
    }
    for (const QVector<QVariant>& row : table.rows) {
        ++rowNumber;
        const QByteArray r = QByteArray::number(rowNumber);
        sheet += "<row r=\"" + r + "\">";
        for (int c = 0; c < table.columns.size(); ++c) {
            const QVariant& value = row.at(c);
            // An unset cell can simply be left out, because each written cell names its own
            // position and the later ones do not move.
            if (!value.isValid())
                continue;
            const ExportType type = table.columns.at(c).type;
            const QByteArray ref = refs.at(c) + r;
            if (IsNumeric(type)) {
                // Style 2 shows two decimals, as the export's float format
                // does; style 4 an amount with its currency.
                const char* style = type == ExportType::Integer    ? ""
                                    : type == ExportType::Currency ? " s=\"4\""
                                                                   : " s=\"2\"";
                sheet += "<c r=\"" + ref + "\"" + style + "><v>" + NumberXml(value.toDouble()) + "</v></c>";
            } else if (IsDate(type)) {
                const double day = value.toDouble();
                // The value decides here, not the column type: 45000 gets the date style and
                // 45000.75 the one with a time, in Date and DateTime columns alike.
                const char* style = day == std::floor(day) ? "1" : "3";
                sheet += "<c r=\"" + ref + "\" s=\"" + style + "\"><v>" + NumberXml(day) + "</v></c>";
            } else {
                textCell(ref, value.toString());
            }
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";

    // Declares the content type of each part. The names under Override must match those given to
    // addBytes below, apart from the leading slash; the relationship files are covered by their
    // extension.
    const QByteArray contentTypes =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "</Types>";
    // The entry point of the package: a reader finds the workbook through this relationship.
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";
    // The sheet is tied to its part by r:id, which must equal the Id of the worksheet relationship
    // in workbookRels.
    const QByteArray workbook =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // These targets are relative to the folder of the workbook, so "styles.xml" means the part
    // stored as xl/styles.xml.
    const QByteArray workbookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/></Relationships>";
    // Cell styles: 0 general, 1 date, 2 two decimals (format 2), 3 date and
    // time, 4 currency. Dates are written day first whatever the reader's
    // locale (the built-in date formats follow it).
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/>"
        "<numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy hh:mm:ss\"/>"
        "<numFmt numFmtId=\"166\" formatCode=\"#,##0.00\\ &quot;\xe2\x82\xac&quot;;\\-#,##0.00\\ &quot;\xe2\x82\xac&quot;\"/>"
        "</numFmts>"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"5\">"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"2\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "<xf numFmtId=\"166\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "</cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";

    ziparc::ZipWriter zip(path);
    if (!zip.open())
        throw AppError(u"Cannot write the file \"%1\": %2"_s.arg(path, zip.error()));
    // The chain stops at the first part that cannot be added, and the error text is read straight
    // after it.
    const bool added = zip.addBytes(contentTypes, u"[Content_Types].xml"_s) && zip.addBytes(rootRels, u"_rels/.rels"_s)
                       && zip.addBytes(workbook, u"xl/workbook.xml"_s)
                       && zip.addBytes(workbookRels, u"xl/_rels/workbook.xml.rels"_s)
                       && zip.addBytes(styles, u"xl/styles.xml"_s)
                       && zip.addBytes(sheet, u"xl/worksheets/sheet1.xml"_s);
    if (!added)
        throw AppError(u"Cannot write the file \"%1\": %2"_s.arg(path, zip.error()));
    CommitPackage(zip, path);
}

// ----- ODS

void WriteOds(const ExportTable& table, bool header, const QString& path)
{
    // The content is built in full before the package is opened, as in WriteXlsx. The two writers
    // differ mainly in how a cell finds its place and in the readable text that ODS keeps beside
    // each value.
    QByteArray content;
    content.reserve(int(64 + table.rows.size() * table.columns.size() * 48));
    // The cell styles are ce1 for a date, ce2 for a date with time and ce3 for two decimals, each
    // pointing to its format N1, N2 or N3. The rows below use them by name, so a renamed style
    // must be changed in both places.
    content +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\">"
        "<office:automatic-styles>"
        "<number:date-style style:name=\"N1\"><number:day number:style=\"long\"/><number:text>/</number:text>"
        "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
        "</number:date-style>"
        "<number:date-style style:name=\"N2\"><number:day number:style=\"long\"/><number:text>/</number:text>"
        "<number:month number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
        "<number:text> </number:text><number:hours/><number:text>:</number:text>"
        "<number:minutes number:style=\"long\"/><number:text>:</number:text>"
        "<number:seconds number:style=\"long\"/></number:date-style>"
        "<number:number-style style:name=\"N3\"><number:number number:decimal-places=\"2\" "
        "number:min-integer-digits=\"1\"/></number:number-style>"
        "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
        "style:data-style-name=\"N1\"/>"
        "<style:style style:name=\"ce2\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
        "style:data-style-name=\"N2\"/>"
        "<style:style style:name=\"ce3\" style:family=\"table-cell\" style:parent-style-name=\"Default\" "
        "style:data-style-name=\"N3\"/>"
        "</office:automatic-styles><office:body><office:spreadsheet><table:table table:name=\"Sheet1\">";
    // One element with a repeat count stands for all columns, so the column widths are not carried
    // into this format.
    if (!table.columns.isEmpty())
        content += "<table:table-column table:number-columns-repeated=\"" + QByteArray::number(table.columns.size())
                   + "\"/>";
    // A text's lines are paragraphs of the cell: a line break inside one
    // paragraph would read as a blank.
    auto textCell = [&content](const QString& text) {
        content += "<table:table-cell office:value-type=\"string\">";
        QString lines = text;
        // Joins the pair into one break, so that "a\r\nb" gives two paragraphs and no stray
        // carriage return. An empty text still gives one empty paragraph, because split returns a
        // single empty item.
        lines.replace("\r\n"_L1, "\n"_L1);
        for (const QString& line : lines.split(u'\n')) {
            content += "<text:p>";
            AppendXmlText(content, line);
            content += "</text:p>";
        }
        content += "</table:table-cell>";
    };
    if (header) {
        content += "<table:table-row>";
        for (const ExportColumn& column : table.columns)
            textCell(column.label);
        content += "</table:table-row>";
    }
    for (const QVector<QVariant>& row : table.rows) {
        content += "<table:table-row>";
        for (int c = 0; c < table.columns.size(); ++c) {
            const QVariant& value = row.at(c);
            const ExportType type = table.columns.at(c).type;
            // Cells carry no reference here and are placed by counting. An unset one must be
            // written as an empty cell, or the rest of the row would move to the left.
            if (!value.isValid()) {
                content += "<table:table-cell/>";
            } else if (IsNumeric(type)) {
                const char* style = type == ExportType::Integer ? "" : " table:style-name=\"ce3\"";
                // The attribute holds the number for calculation and the paragraph the text for
                // reading: 1234.5 is stored as "1234.5" and shown in the paragraph as "1234,5".
                // Integers get no style, so they are not given two decimals.
                content += QByteArray("<table:table-cell") + style + " office:value-type=\"float\" office:value=\""
                           + NumberXml(value.toDouble()) + "\"><text:p>";
                AppendXmlText(content, CellAsText(value, type));
                content += "</text:p></table:table-cell>";
            } else if (IsDate(type)) {
                QDate date;
                int msecs = 0;
                SplitDayNumber(value.toDouble(), date, msecs);
                // As in PlainCellText, a time below one second counts as none. The milliseconds
                // are cut from the stored moment, so 18:00:00.750 is written as 18:00:00.
                const bool withTime = msecs / 1000 != 0;
                const QDateTime moment(date, QTime::fromMSecsSinceStartOfDay(msecs / 1000 * 1000));
                // The stored value is in ISO form, whatever the style shows: 45000.75 gives
                // 2023-03-15T18:00:00 with ce2, and 45000 gives 2023-03-15 with ce1.
                content += QByteArray("<table:table-cell table:style-name=\"") + (withTime ? "ce2" : "ce1")
                           + "\" office:value-type=\"date\" office:date-value=\""
                           + (withTime ? moment.toString(u"yyyy-MM-ddTHH:mm:ss"_s) : date.toString(u"yyyy-MM-dd"_s))
                                 .toLatin1()
                           + "\"><text:p>";
                // The type passed on follows withTime instead of the column, so that the readable
                // text agrees with the stored value. A Date column holding a time shows that time
                // as well.
                AppendXmlText(content, PlainCellText(value, withTime ? ExportType::DateTime : ExportType::Date));
                content += "</text:p></table:table-cell>";
            } else {
                textCell(value.toString());
            }
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";

    // Lists the parts with their media types; the paths must match the names given to addBytes.
    // The entry "/" stands for the package itself and repeats the type stored in the mimetype
    // part.
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"meta.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    // Defines the style "Default", which ce1, ce2 and ce3 in the content name as their parent.
    const QByteArray stylesXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.2\">"
        "<office:styles><style:default-style style:family=\"table-cell\"/>"
        "<style:style style:name=\"Default\" style:family=\"table-cell\"/></office:styles>"
        "</office:document-styles>";
    const QByteArray meta =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-meta xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" office:version=\"1.2\">"
        "<office:meta><meta:generator>Q11</meta:generator></office:meta></office:document-meta>";

    // The target is opened only now that all the parts are ready.
    ziparc::ZipWriter zip(path);
    if (!zip.open())
        throw AppError(u"Cannot write the file \"%1\": %2"_s.arg(path, zip.error()));
    // The package's type comes first and uncompressed, so that it can be
    // recognised from the first bytes of the file.
    const bool added = zip.addBytes("application/vnd.oasis.opendocument.spreadsheet", u"mimetype"_s, true)
                       && zip.addBytes(manifest, u"META-INF/manifest.xml"_s)
                       && zip.addBytes(content, u"content.xml"_s) && zip.addBytes(stylesXml, u"styles.xml"_s)
                       && zip.addBytes(meta, u"meta.xml"_s);
    // Throwing here skips the commit, so a package with a part that could not be added is not
    // completed.
    if (!added)
        throw AppError(u"Cannot write the file \"%1\": %2"_s.arg(path, zip.error()));
    CommitPackage(zip, path);
}

} // namespace exchange
