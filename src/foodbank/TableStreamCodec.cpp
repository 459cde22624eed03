/*
 * Saves a dataset to a device as a binary stream and rebuilds a dataset from such a stream. The
 * layout is a header (magic, version, field count), the field definitions, the row count, then one
 * tagged value per field, row by row. Both directions must follow the same order and stream
 * settings, since nothing but the tags marks positions. The reader checks the header, definitions
 * and row count before it touches the target table. The codec keeps no state between calls, so one
 * shared instance serves its callers.
 */
#include "foodbank/TableStreamCodec.h"

#include "platform/dataset/DataSet.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// "Q11TABLA" and the layout version.
constexpr quint64 Magic = 0x414C424154313151ULL;
// The reader accepts only this exact number, so raising it makes streams of the earlier layout
// unreadable.
constexpr quint16 Version = 1;
// Bounds that no sound stream reaches: a damaged count is refused before
// anything is allocated for it.
constexpr quint32 MaxFields = 4096;
// Applies to each length-prefixed item, field names included: 64 x 1024 x 1024 = 67108864 bytes is
// still accepted, one more is refused.
constexpr quint32 MaxTextBytes = 64u * 1024 * 1024;

// These numbers are stored in the stream, so existing values must keep their meaning.
enum class Tag : quint8 { Null = 0, Text = 1, Integer = 2, Number = 3, Boolean = 4, Bytes = 5 };

class OwnTableStreamCodec final : public TableStreamCodec
{
public:
    void write(QIODevice& out, dataset::DataSet& table) const override;
    void read(QIODevice& in, dataset::DataSet& table) const override;
};

// Length in bytes, not characters, then the raw bytes: "ñ" in UTF-8 goes out as a 2 followed by
// two bytes. Also used for binary values.
void writeText(QDataStream& s, const QByteArray& bytes)
{
    s << quint32(bytes.size());
    s.writeRawData(bytes.constData(), int(bytes.size()));
}

// The length is checked before the buffer is allocated; what names the item in the error message.
QByteArray readBytes(QDataStream& s, const char* what)
{
    quint32 n = 0;
    s >> n;
    if (s.status() != QDataStream::Ok || n > MaxTextBytes)
        throw TableStreamError(QStringLiteral("flujo de tabla cortado o dañado (%1)").arg(QLatin1String(what)));
    QByteArray bytes(qsizetype(n), Qt::Uninitialized);
    if (s.readRawData(bytes.data(), int(n)) != int(n))
        throw TableStreamError(QStringLiteral("flujo de tabla cortado (%1)").arg(QLatin1String(what)));
    return bytes;
}

// QDataStream does not throw on a short read, it only sets its status, so this must run before a
// value just read is trusted.
void check(const QDataStream& s)
{
    if (s.status() != QDataStream::Ok)
        throw TableStreamError(QStringLiteral("flujo de tabla cortado"));
}

void OwnTableStreamCodec::write(QIODevice& out, dataset::DataSet& table) const
{
    QDataStream s(&out);
    // Must match the settings in read. Little-endian order is also what makes the magic number
    // appear as readable text in the file.
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    // A pending edit or insert is posted first, so writing can change the state of the caller's
    // table.
    if (table.state() == dataset::DataSetState::Edit || table.state() == dataset::DataSetState::Insert)
        table.post();
    const QList<dataset::FieldDef>& defs = table.fieldDefs();
    s << Magic << Version << quint32(defs.size());
    for (const dataset::FieldDef& d : defs) {
        writeText(s, d.name.toUtf8());
        // The type is stored as its enum number, so renumbering FieldType would change the meaning
        // of existing streams.
        s << qint32(d.type) << qint32(d.size);
    }
    // An inactive table is written with its field definitions and 0 rows.
    const int rows = table.active() ? table.recordCount() : 0;
    s << quint32(rows);
    for (int r = 0; r < rows; ++r) {
        const dataset::DataRow& row = table.rowAt(r);
        for (int f = 0; f < defs.size(); ++f) {
            const QVariant v = row.value(f);
            if (!v.isValid() || v.isNull()) {
                s << quint8(Tag::Null);
                continue;
            }
            // The declared field type picks the tag, not the type held by the variant, because the
            // reader compares each tag with the declared type.
            switch (dataset::valueClassOf(defs[f].type)) {
            case dataset::ValueClass::Text:
                s << quint8(Tag::Text);
                writeText(s, v.toString().toUtf8());
                break;
            case dataset::ValueClass::Integer:
                s << quint8(Tag::Integer) << qint64(v.toLongLong());
                break;
            case dataset::ValueClass::Number:
                s << quint8(Tag::Number) << v.toDouble();
                break;
            case dataset::ValueClass::Boolean:
                s << quint8(Tag::Boolean) << quint8(v.toBool() ? 1 : 0);
                break;
            case dataset::ValueClass::Bytes:
                s << quint8(Tag::Bytes);
                writeText(s, v.toByteArray());
                break;
            case dataset::ValueClass::None:
                // A tag is still written, so the row keeps exactly one per field.
                s << quint8(Tag::Null);
                break;
            }
        }
    }
    // One check at the end is enough, because QDataStream keeps its first error status until it is
    // reset.
    if (s.status() != QDataStream::Ok)
        throw AppError(QStringLiteral("No se pudo escribir la tabla en el fichero."));
}

void OwnTableStreamCodec::read(QIODevice& in, dataset::DataSet& table) const
{
    QDataStream s(&in);
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
    quint64 magic = 0;
    quint16 version = 0;
    quint32 fieldCount = 0;
    s >> magic >> version >> fieldCount;
    // Checked before the comparison, so a stream that ends inside the header is reported as cut
    // and not as a foreign format.
    check(s);
    if (magic != Magic || version != Version)
        throw TableStreamError(QStringLiteral("no es un flujo de tabla"));
    if (fieldCount == 0 || fieldCount > MaxFields)
        throw TableStreamError(QStringLiteral("flujo de tabla con %1 campos").arg(fieldCount));

    // Definitions are gathered locally, so an error up to the row count leaves the caller's table
    // as it was.
    QList<dataset::FieldDef> defs;
    for (quint32 i = 0; i < fieldCount; ++i) {
        dataset::FieldDef d;
        d.name = QString::fromUtf8(readBytes(s, "nombre de campo"));
        qint32 type = 0;
        qint32 size = 0;
        s >> type >> size;
        check(s);
        // The stored number is cast as it comes; the value class test below turns away types that
        // have no class.
        d.type = dataset::FieldType(type);
        d.size = size;
        if (d.name.isEmpty() || dataset::valueClassOf(d.type) == dataset::ValueClass::None || size < 0)
            throw TableStreamError(QStringLiteral("definición de campo no válida (%1)").arg(d.name));
        // Field names are unique regardless of case, as the table's own lookup reads them.
        for (const dataset::FieldDef& before : defs)
            if (before.name.compare(d.name, Qt::CaseInsensitive) == 0)
                throw TableStreamError(QStringLiteral("campo repetido (%1)").arg(d.name));
        defs << d;
    }
    // With 3 fields, 1000 rows need at least 3000 remaining bytes. The product is taken in 64 bits
    // because 4096 fields times a large row count overflows 32. Sequential devices skip this test,
    // and a cut there shows up while the rows are read.
    quint32 rows = 0;
    s >> rows;
    check(s);
    // Every row needs at least one byte per field.
    if (in.bytesAvailable() >= 0 && !in.isSequential() && quint64(rows) * fieldCount > quint64(in.bytesAvailable()))
        throw TableStreamError(QStringLiteral("flujo de tabla cortado (%1 filas)").arg(rows));

    // From here on the old structure is replaced, so a later error in a row does not bring the
    // previous contents back.
    if (table.active())
        table.close();
    table.clearFieldDefs();
    for (const dataset::FieldDef& d : defs)
        table.addFieldDef(d.name, d.type, d.size);
    table.createDataSet();
    // The guard lasts until the function ends, and its destructor also runs when a row throws.
    dataset::ControlsDisabled quiet(table);
    for (quint32 r = 0; r < rows; ++r) {
        table.append();
        for (quint32 f = 0; f < fieldCount; ++f) {
            quint8 tag = 0;
            s >> tag;
            check(s);
            // Fields are matched by position, relying on the definitions having been added in
            // stream order.
            dataset::Field& field = table.field(int(f));
            const dataset::ValueClass cls = dataset::valueClassOf(defs[int(f)].type);
            switch (Tag(tag)) {
            case Tag::Null:
                // No setter is called, so the field stays as append() left it.
                break;
            case Tag::Text:
                if (cls != dataset::ValueClass::Text)
                    throw TableStreamError(QStringLiteral("valor de otro tipo en el campo %1").arg(field.fieldName()));
                field.setAsString(QString::fromUtf8(readBytes(s, "texto")));
                break;
            case Tag::Integer: {
                qint64 v = 0;
                s >> v;
                check(s);
                if (cls != dataset::ValueClass::Integer)
                    throw TableStreamError(QStringLiteral("valor de otro tipo en el campo %1").arg(field.fieldName()));
                field.setAsInteger(v);
                break;
            }
            case Tag::Number: {
                double v = 0;
                s >> v;
                check(s);
                if (cls != dataset::ValueClass::Number)
                    throw TableStreamError(QStringLiteral("valor de otro tipo en el campo %1").arg(field.fieldName()));
                field.setAsFloat(v);
                break;
            }
            case Tag::Boolean: {
                quint8 v = 0;
                s >> v;
                check(s);
                if (cls != dataset::ValueClass::Boolean)
                    throw TableStreamError(QStringLiteral("valor de otro tipo en el campo %1").arg(field.fieldName()));
                // The writer stores only 0 or 1, but any nonzero byte reads as true.
                field.setAsBoolean(v != 0);
                break;
            }
            case Tag::Bytes:
                (void)readBytes(s, "datos");
                throw TableStreamError(QStringLiteral("valor binario no admitido en el campo %1").arg(field.fieldName()));
            default:
                throw TableStreamError(QStringLiteral("marca de valor desconocida en el campo %1").arg(field.fieldName()));
            }
        }
        table.post();
    }
    // Leaves the cursor on the first row instead of the last one appended.
    table.first();
}

} // namespace

// The instance is created on the first call and lives until the program ends, so callers may keep
// the reference but must not delete it.
const TableStreamCodec& BankTableStreamCodec()
{
    static const OwnTableStreamCodec codec;
    return codec;
}
