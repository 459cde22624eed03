/*
 * Reads text files exported by other programs and stores them as patient and measurement records.
 * Import cuts the file into lines and goes by extension: a CSV holds one analyser measurement per
 * line, other files hold "[Paciente]" and "[Tanita]" sections. A measurement section names no
 * patient that is used; it belongs to the patient section imported last, kept in m_lastPatient, so
 * the order of sections matters. Both paths search the stored records for matching item texts
 * before taking a new id, and a measurement already held for the same patient and date is not
 * stored again. The counters filled on the way feed SummaryText.
 */
#include "exchange/OtherProgramsImport.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "patients/BioimpedanceSection.h"
#include "patients/TanitaFields.h"
#include "patients/TanitaReader.h"
#include "platform/text/AnsiCodec.h"
#include "shell/RecordFacade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>

namespace exchange {

namespace {

// The first line must have exactly this many values, and as many names are taken from the model's
// sample line.
constexpr int CsvValueCount = 153;
const QString CsvModel = QStringLiteral("MC-780");
const QString SerialHeader = QStringLiteral("{0#16#~0#1#~1#1#~2#1#");
// A kind is the millions part of an id: kind 12 covers 12000001 to 12999999, and GetNextId is
// asked with "12000000" for a new one.
constexpr qint64 KindPatient = 12;
constexpr qint64 KindMeasurement = 13;

bool hasItem(const QString& reg, const QString& name)
{
    return RecordTextDetail::findItem(reg, name, Qt::CaseInsensitive) >= 0;
}

// Does nothing when the old name is absent, so a missing item does not turn into an empty one. The
// value is read before its item is deleted.
void renameItem(QString& reg, const QString& from, const QString& to)
{
    if (!hasItem(reg, from))
        return;
    const QString value = GetRegStr(reg, from);
    DelRegKey(reg, from);
    SetRegStr(reg, to, value);
}

// The text an item holding this date-time has, as SetRegDate writes it.
QString dateItemText(TDateTime value)
{
    // Goes through a throwaway record because importCsvLine searches the stored records for this
    // exact text; a date formatted in another way would miss the measurement already held.
    QString reg;
    SetRegDate(reg, QStringLiteral("Fecha"), value);
    return GetRegStr(reg, QStringLiteral("Fecha"));
}

// A number written with "." as its decimal mark.
bool readDotNumber(const QString& text, double& value)
{
    // The mark is passed explicitly, so the regional decimal separator plays no part.
    return TryTextToFloat(text.trimmed(), value, u'.');
}

QString withoutQuotes(QString s)
{
    return s.remove(u'"');
}

BioPatient bioPatientOf(const QString& patient)
{
    BioPatient p;
    // Only 2 counts as not male; a missing item falls back to 1.
    p.esMasculino = GetRegInt(patient, QStringLiteral("Sexo"), 1) != 2;
    p.fechaNacimiento = GetRegImporte(patient, QStringLiteral("FechaNacimiento"));
    return p;
}

// The items of a record text: name before the first ":", the value the rest
// of the item (a value holding ":" such as a time is kept whole).
QList<QPair<QString, QString>> items(const QString& reg)
{
    QList<QPair<QString, QString>> out;
    for (const QString& item : reg.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(u':');
        // Items without a colon or with an empty name are dropped.
        if (colon > 0)
            out.append({item.left(colon), item.mid(colon + 1)});
    }
    return out;
}

} // namespace

OtherProgramsImport::OtherProgramsImport(RecordFacade& facade, const QString& programFolder)
    : m_facade(facade), m_programFolder(programFolder)
{
}

QString OtherProgramsImport::tr(const QString& s) const
{
    return tra ? tra(s) : s;
}

// Without a progress handler the import simply runs on.
bool OtherProgramsImport::step(const QString& text)
{
    return progress ? progress(text) : true;
}

// The day that decides whether a date lies in the future; a caller can set its own through today.
TDateTime OtherProgramsImport::hoy() const
{
    return today ? today() : Today();
}

OtherImportEnd OtherProgramsImport::Import(const QString& fileName)
{
    // Clears what an earlier run left. A kept m_lastPatient would tie a measurement at the top of
    // this file to a patient of the previous one.
    m_counts = {};
    m_invalid.clear();
    m_lastPatient.clear();
    m_summaryFile = QFileInfo(fileName).fileName();
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    // Refused by extension before the file is opened, so this message comes even when the file
    // does not exist.
    if (ext == QLatin1String("CRA"))
        throw AppError(tr(QStringLiteral("Las tablas de Corlan3 (.CRA) están en un formato de tablas que este programa no sabe leer."))
                       + QStringLiteral(" \"") + fileName + u'"');
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("File \"") + fileName + QStringLiteral("\" not found."));
    // "\r\n" must come first in the pattern. Split as two line ends it would put an empty line
    // after each line, and an empty line closes a section.
    QStringList lines = AnsiToUnicode(file.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // The line end of the last line does not make one more line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (ext == QLatin1String("CSV"))
        return importAnalyserCsv(lines);
    return importSections(lines);
}

// Gives the id of the first record of the kind whose text contains all the terms, or an empty
// text. Callers enclose terms in "|" so that a value is matched whole: "|Nombre:Ana|" does not
// find "Ana Belén".
QString OtherProgramsImport::firstOfKind(int kind, const QStringList& terms)
{
    const qint64 from = qint64(kind) * 1000000 + 1;
    const qint64 to = qint64(kind) * 1000000 + 999999;
    bool plain = true;
    for (const QString& t : terms)
        plain = plain && !t.contains(u';') && !t.isEmpty();
    // The terms become one condition joined by ";", as in "|Nombre:Ana|;|Apellidos:Gil|". A
    // surname such as "Gil;Mar" would break into two conditions there and takes the slower search
    // below.
    if (plain) {
        const QStringList ids = m_facade.GetList(from, to, terms.join(u';'), QStringLiteral("Id"), QString())
                                    .split(u'|', Qt::SkipEmptyParts);
        return ids.value(0);
    }
    // A term with ";" would split the list condition: the texts are read one by one.
    for (const QString& id : m_facade.GetList(from, to, QString(), QStringLiteral("Id"), QString()).split(u'|', Qt::SkipEmptyParts)) {
        // Reads each record of the kind in full, so the time grows with the number of patients or
        // measurements; the comparison minds case.
        const QString reg = m_facade.GetReg(id);
        bool all = true;
        for (const QString& t : terms)
            all = all && reg.contains(t);
        if (all)
            return id;
    }
    return {};
}

// Rewrites the item in the form SetRegDate uses and tells whether the date is still in the future.
// A text that cannot be read as a date stays as it was and gives false.
bool OtherProgramsImport::corrigeFechaDe(QString& reg, const QString& key) const
{
    const QString texto = GetRegStr(reg, key);
    if (texto.isEmpty())
        return false;
    bool future = false;
    const TDateTime fecha = CorrigeSigloFecha(texto, hoy(), future);
    if (fecha > 0)
        SetRegDate(reg, key, fecha);
    return future;
}

TDateTime OtherProgramsImport::CorrigeSigloFecha(const QString& text, TDateTime today, bool& stillFuture)
{
    stillFuture = false;
    QString t = text.trimmed();
    // Either mark is accepted in the file, whatever the regional date separator.
    t.replace(u'-', Regional::DateSeparator).replace(u'/', Regional::DateSeparator);
    TDateTime fecha = 0;
    if (!TryTextToDate(t, fecha))
        return 0;
    // Goes back one century at most. With today in 2030, a date read as 2068 becomes 1968, while
    // 2150 becomes 2050 and is reported as still in the future.
    if (fecha > today) {
        int y = 0, m = 0, d = 0;
        DecodeDate(fecha, y, m, d);
        TDateTime atras = 0;
        // 29 February of a year whose previous century lacks it stays as it is.
        if (TryEncodeDate(y - 100, m, d, atras))
            fecha = atras;
    }
    stillFuture = fecha > today;
    return fecha;
}

// ------------------------------------------------------------ text sections

OtherImportEnd OtherProgramsImport::importSections(const QStringList& lines)
{
    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        step(QStringLiteral("Importando...\r\nLinea %1 de %2").arg(i).arg(n - 1));
        const QString head = lines[i].trimmed();
        const bool paciente = head.compare(QLatin1String("[Paciente]"), Qt::CaseInsensitive) == 0;
        const bool tanita = head.compare(QLatin1String("[Tanita]"), Qt::CaseInsensitive) == 0;
        if (!paciente && !tanita)
            continue;
        // Turns the section into record text: the line "Nombre=Ana" gives "|Nombre:Ana|". The
        // leading "|" encloses the first item too, as the searches by "|name:value|" need.
        QString reg = QStringLiteral("|");
        qsizetype j = i + 1;
        for (; j < n && !lines[j].trimmed().isEmpty(); ++j)
            reg += QString(lines[j]).replace(u'=', u':') + u'|';
        // Leaves i on the section's last line, so the loop goes on at the blank line. For an empty
        // section that is the header itself, and the loop still advances.
        i = j - 1;
        if (paciente)
            importPatientSection(reg);
        else
            importTanitaSection(reg);
    }
    return OtherImportEnd::Done;
}

// Finds the patient by the file's id, then by name and surnames, and otherwise takes a new id. The
// section then becomes the record or is merged into the one found, and the notes go to a file of
// their own.
void OtherProgramsImport::importPatientSection(QString reg)
{
    QString nombre = GetRegStr(reg, QStringLiteral("Nombre")).trimmed();
    if (nombre.isEmpty()) {
        nombre = u'<' + tr(QStringLiteral("Sin Nombre")) + u'>';
        SetRegStr(reg, QStringLiteral("Nombre"), nombre);
    }
    const QString apellidos = GetRegStr(reg, QStringLiteral("Apellidos"));
    const auto fullName = [](const QString& r) {
        return GetRegStr(r, QStringLiteral("Nombre")).trimmed() + u' ' + GetRegStr(r, QStringLiteral("Apellidos"));
    };

    QString id;
    const QString idDelFichero = GetRegStr(reg, QStringLiteral("Id")).trimmed();
    if (!idDelFichero.isEmpty()) {
        const QString stored = m_facade.GetReg(idDelFichero);
        // The file's id may belong to somebody else in this data, so it counts only when name and
        // surnames agree, ignoring case.
        if (!stored.isEmpty() && fullName(stored).trimmed().compare(fullName(reg).trimmed(), Qt::CaseInsensitive) == 0)
            id = idDelFichero;
    }
    if (id.isEmpty()) {
        QStringList terms{QStringLiteral("|Nombre:") + nombre + u'|'};
        // Blank surnames are left out of the search, and the name alone decides.
        if (!apellidos.trimmed().isEmpty())
            terms << QStringLiteral("|Apellidos:") + apellidos + u'|';
        id = firstOfKind(KindPatient, terms);
    }
    if (id.isEmpty()) {
        id = m_facade.GetNextId(QStringLiteral("12000000"));
        ++m_counts.Nuevos;
    } else {
        ++m_counts.Modificados;
    }

    DelRegKey(reg, QStringLiteral("Cita"));
    renameItem(reg, QStringLiteral("Dirección"), QStringLiteral("Direccion"));
    renameItem(reg, QStringLiteral("Teléfono"), QStringLiteral("Telefono"));
    renameItem(reg, QStringLiteral("IdSexo"), QStringLiteral("Sexo"));
    // The notes are taken out before the merge, because they are kept in a separate file and must
    // not end up in the record.
    const QString notas = GetRegStr(reg, QStringLiteral("Notas"));
    DelRegKey(reg, QStringLiteral("Notas"));
    SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Paciente"));

    // The beep only warns of a birth date that is still in the future; the patient is imported all
    // the same.
    if (corrigeFechaDe(reg, QStringLiteral("FechaNacimiento")) && beep)
        beep();

    QString record = m_facade.GetReg(id);
    if (record.isEmpty()) {
        record = reg;
    } else {
        // Only filled items replace stored ones, so an empty "Telefono:" in the file does not wipe
        // the number held. items() hands out raw record text, hence the unescaping before each
        // value is set again.
        for (const auto& [name, value] : items(reg))
            if (!value.isEmpty())
                SetRegStr(record, name, RecordTextDetail::unescapeValue(value));
    }
    // Set after the merge, because the section may carry an Id of its own that was not accepted.
    SetRegStr(record, QStringLiteral("Id"), id);
    m_facade.PostReg(id, record);
    // From here on the measurement sections that follow refer to this patient.
    m_lastPatient = id;

    // Blank notes leave an existing notes file untouched. The record is already posted, so a
    // failure here raises with the patient stored.
    if (!notas.trimmed().isEmpty()) {
        const QString path = QDir(m_programFolder).filePath(RecordFacade::GetFileNameTXE(id).replace(u'\\', u'/'));
        // QSaveFile puts the new file in place only at commit, so a failed write keeps the former
        // notes.
        QSaveFile f(path);
        const QByteArray bytes = UnicodeToAnsi(ScrambleStoredText(notas, QString(), 0));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
            throw AppError(QStringLiteral("File \"") + path + QStringLiteral("\" not written."));
    }
}

// Builds the measurement completely before looking for it, so that the date searched for has the
// same text as the one that would be stored.
void OtherProgramsImport::importTanitaSection(QString reg)
{
    corrigeFechaDe(reg, QStringLiteral("Fecha"));
    // The file's own patient reference is dropped; Ref is set to the last imported patient
    // instead.
    DelRegKey(reg, QStringLiteral("IdPac"));
    DelRegKey(reg, QStringLiteral("FechaInv"));
    SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("BioImpedancia"));
    SetRegStr(reg, QStringLiteral("Ref"), m_lastPatient);
    // The exports wrote numbers with either mark.
    reg.replace(u'.', Regional::DecimalSeparator).replace(u',', Regional::DecimalSeparator);
    // The values are derived for the patient the measurement belongs to.
    CalculaLoQuePuedas(reg, bioPatientOf(m_lastPatient.isEmpty() ? QString() : m_facade.GetReg(m_lastPatient)));
    // The same patient and the same date make the same measurement: the one held stays and nothing
    // is posted.
    const QString held = firstOfKind(KindMeasurement, {QStringLiteral("|Tabla:BioImpedancia|"),
                                                       QStringLiteral("|Ref:") + m_lastPatient + u'|',
                                                       QStringLiteral("|Fecha:") + GetRegStr(reg, QStringLiteral("Fecha")) + u'|'});
    if (!held.isEmpty())
        return;
    ++m_counts.Tanitas;
    const QString id = m_facade.GetNextId(QStringLiteral("13000000"));
    SetRegStr(reg, QStringLiteral("Id"), id);
    m_facade.PostReg(id, reg);
}

// ------------------------------------------------------------ analyser CSV

bool OtherProgramsImport::firstCsvLineValid(const QStringList& values) const
{
    TDateTime fecha = 0, hora = 0;
    // The size is tested first, which makes the indexes after it valid. Import refuses the whole
    // file on this line alone; later lines are not checked this way.
    return values.size() == CsvValueCount && values[0] == CsvModel && TryTextToDate(values[3], fecha)
           && TryTextToTime(values[4], hora);
}

OtherImportEnd OtherProgramsImport::importAnalyserCsv(const QStringList& lines)
{
    const auto valuesOf = [](const QString& line) {
        QStringList v = line.split(u',');
        for (QString& s : v)
            s = withoutQuotes(s).trimmed();
        return v;
    };
    // An empty file gives an empty list here and ends as an invalid format, not as an error
    // raised.
    const QStringList first = lines.isEmpty() ? QStringList() : valuesOf(lines.first());
    if (!firstCsvLineValid(first)) {
        if (beep)
            beep();
        // Keeps the values found, one per line, to show what the file held in place of the
        // expected line.
        m_invalid = QStringLiteral("Error: Format Invalid\r\n") + first.join(QStringLiteral("\r\n"));
        return OtherImportEnd::InvalidFormat;
    }
    // Value D is named by item 2D + 9 of the model's sample line.
    const QString plantilla = Bioimpedancia::GetTanitaVirtual(ttMC780).replace(u',', u'|');
    // Value 0 takes its name from item 9, value 1 from item 11 and value 3 from item 15. Commas
    // become "|" beforehand because PipeItem cuts at that mark.
    QStringList names;
    for (int d = 0; d < CsvValueCount; ++d)
        names << PipeItem(plantilla, 2 * d + 9);

    const qsizetype n = lines.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A false answer stops before the next line; the lines already imported stay. The count
        // starts at 0, so the last line shows equal numbers.
        if (!step(QStringLiteral("Importando...\r\nLinea %1 de %2").arg(i).arg(n - 1)))
            return OtherImportEnd::Cancelled;
        if (lines[i].trimmed().isEmpty())
            continue;
        importCsvLine(valuesOf(lines[i]), names);
    }
    return OtherImportEnd::Done;
}

// Stores one line in two parts: the patient is found or created and posted first, then the
// measurement that refers to it. Two checks for a measurement already held stand before each part.
void OtherProgramsImport::importCsvLine(const QStringList& values, const QStringList& names)
{
    QHash<QString, QString> named;
    QString pares;
    // Bounded by both lists, since a later line may have fewer or more values than the first.
    // Values whose name is empty are left out.
    for (qsizetype d = 0; d < values.size() && d < names.size(); ++d) {
        if (names[d].isEmpty())
            continue;
        named.insert(names[d], values[d]);
        pares += names[d] + u'#' + QString(values[d]).replace(u'=', u'#') + u'#';
    }
    // Leading zeros are dropped so that "000123" and "123" mean the same patient; a key of zeros
    // only becomes empty.
    QString clave = values.value(1);
    while (clave.startsWith(u'0'))
        clave.remove(0, 1);
    TDateTime fecha = 0, hora = 0;
    TDateTime cuando = 0;
    // Date and time must both be readable; the time is the fraction of a day added to the date.
    // Otherwise the moment stays 0.
    if (TryTextToDate(values.value(3), fecha) && TryTextToTime(values.value(4), hora))
        cuando = fecha + hora;
    const QString cuandoTexto = dateItemText(cuando);
    const QString idCsv = QStringLiteral("|IdCsv:") + clave + u'|';
    const QString enFecha = QStringLiteral("|Fecha:") + cuandoTexto + u'|';

    // Catches measurements that carry the key themselves. Those built below refer to the patient
    // through Ref and are caught by the second check.
    if (!firstOfKind(KindMeasurement, {idCsv, enFecha}).isEmpty()) {
        ++m_counts.YaExistentes;
        return;
    }
    // The key ends at its "|": key 12 is not the patient of key 123.
    QString paciente = firstOfKind(KindPatient, {idCsv});
    // A patient created here is named by the key, and an existing one may bear it as its name.
    // Once found this way, the patient gets IdCsv below and is found by it the next time.
    if (paciente.isEmpty())
        paciente = firstOfKind(KindPatient, {QStringLiteral("|Nombre:") + clave + u'|'});
    if (paciente.isEmpty())
        paciente = m_facade.GetNextId(QStringLiteral("12000000"));
    QString reg = m_facade.GetReg(paciente);
    const QString antes = reg;
    // An id just taken has no record yet, so an empty text marks a new patient.
    const bool nuevo = reg.isEmpty();
    if (nuevo) {
        SetRegStr(reg, QStringLiteral("Nombre"), clave);
        SetRegStr(reg, QStringLiteral("Sexo"), named.value(QStringLiteral("GE")) == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2"));
        double altura = 0;
        if (readDotNumber(named.value(QStringLiteral("Hm")), altura))
            SetRegFloat(reg, QStringLiteral("Altura"), altura);
        double edad = 0;
        readDotNumber(named.value(QStringLiteral("AG")), edad);
        // The file gives an age and no birth date, so 1 January of the resulting year is stored: a
        // measurement of 2024 with age 35 gives 1 January 1989.
        SetRegDate(reg, QStringLiteral("FechaNacimiento"), EncodeDate(YearOf(cuando) - int(edad), 1, 1));
        SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Paciente"));
    }
    // For an existing patient this is the only item that may change; height, sex and birth date
    // stay as stored.
    if (GetRegStr(reg, QStringLiteral("IdCsv")) != clave)
        SetRegStr(reg, QStringLiteral("IdCsv"), clave);
    // A patient that already had the key is neither posted nor counted as modified.
    if (reg != antes) {
        m_facade.PostReg(paciente, reg);
        ++(nuevo ? m_counts.Nuevos : m_counts.Modificados);
    }

    // Comes after the patient is posted, so a line whose measurement is already held can still
    // have given the patient its key.
    if (!firstOfKind(KindMeasurement, {QStringLiteral("|Tabla:BioImpedancia|"), QStringLiteral("|Ref:") + paciente + u'|', enFecha})
             .isEmpty()) {
        ++m_counts.YaExistentes;
        return;
    }
    QString medida;
    SetRegStr(medida, QStringLiteral("Tabla"), QStringLiteral("BioImpedancia"));
    SetRegStr(medida, QStringLiteral("Ref"), paciente);
    // Copies the values that have a field in the record. Empty ones are left out, numbers are
    // stored through SetRegFloat, and what is not a number is kept as text.
    for (const tCamposTanita& campo : CamposTanita()) {
        if (campo.CampoTanita.isEmpty() || campo.CampoOrvane.isEmpty())
            continue;
        const QString valor = named.value(campo.CampoTanita);
        if (valor.isEmpty())
            continue;
        double v = 0;
        if (readDotNumber(valor, v))
            SetRegFloat(medida, campo.CampoOrvane, v);
        else
            SetRegStr(medida, campo.CampoOrvane, valor);
    }
    SetRegDate(medida, QStringLiteral("Fecha"), cuando);
    // Keeps every named value of the line as "name#value#" pairs, including those without a field
    // of their own: age 35 under "AG" gives "AG#35#".
    SetRegStr(medida, QStringLiteral("Serial"), SerialHeader + pares);
    // Runs once the measured values are in place and takes sex and birth date from the patient's
    // record, which for a new patient was filled above.
    CalculaLoQuePuedas(medida, bioPatientOf(reg));
    ++m_counts.Tanitas;
    const QString id = m_facade.GetNextId(QStringLiteral("13000000"));
    SetRegStr(medida, QStringLiteral("Id"), id);
    m_facade.PostReg(id, medida);
}

// Fills the marks in a fixed order: file name, new, modified, measurements, already existing. A
// text with fewer "%s" simply shows fewer of them.
QString OtherProgramsImport::SummaryText(const QString& texto, const QString& fileName, const OtherImportCounts& c)
{
    QString out = texto;
    for (const QString& v : {fileName, QString::number(c.Nuevos), QString::number(c.Modificados),
                             QString::number(c.Tanitas), QString::number(c.YaExistentes)}) {
        const qsizetype at = out.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        out.replace(at, 2, v);
    }
    return out;
}

} // namespace exchange
