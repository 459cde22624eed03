/*
 * Loads the data of older program generations into memory, compares it with the current database
 * and copies over what is not there yet. CargarLineas picks a reader by the path's ending, fills
 * the line table m_lines and builds one grid row per older patient with a proposed action. The
 * import methods walk these tables and write through the facade and the data-folder hook, so a
 * load has to come first. A patient's own record is written before its files and lines, which are
 * then rewritten to the local id. The millions of an id give the record's kind: 12 patient, 13
 * visit, 19 appointment.
 */
#include "exchange/ImportOlder.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/LegacyKeys.h"
#include "core/RecordText.h"
#include "exchange/legacy/ImportLists.h"
#include "core/Scramblers.h"
#include "exchange/legacy/LegacyLineCodec.h"
#include "patients/TanitaFields.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QStringConverter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace exchange {

namespace {

using legacy::Framed;
using legacy::Ids;

// Target names are built by plain concatenation, so the separator has to be part of this prefix.
const QString Datos = QStringLiteral("Datos\\");
const QStringList MergedItems = {QStringLiteral("Email"),     QStringLiteral("NIF"),       QStringLiteral("SS"),
                                 QStringLiteral("Telefono"),  QStringLiteral("Direccion"), QStringLiteral("Exclusiones"),
                                 QStringLiteral("Condiciones")};

QString Quoted(const QString& s)
{
    return u'"' + s + u'"';
}

// Each part is trimmed and then the whole, so a missing first name or surname leaves no stray
// blank: "" and " Ruiz" give "Ruiz".
QString FullName(const QString& text)
{
    return (GetRegStr(text, QStringLiteral("Nombre")).trimmed() + u' '
            + GetRegStr(text, QStringLiteral("Apellidos")).trimmed())
        .trimmed();
}

// Works on a copy: the line in m_lines keeps its recording dates while the text to be stored loses
// them.
QString WithoutRec(QString text)
{
    DelRegKey(text, QStringLiteral("FechaRec"));
    DelRegKey(text, QStringLiteral("FechaRecUTC"));
    return text;
}

// Definitions are looked up by name, so ImportarPatrones and convertAnswer must both pass through
// this spelling; otherwise one question could be stored under two names. Names other than these
// two come back unchanged.
QString HabitName(const QString& name)
{
    if (name.compare(QStringLiteral("Come rápido?"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("¿Come rápido?");
    if (name.compare(QStringLiteral("Pica entre horas?"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("¿Pica entre horas?");
    return name;
}

// One decimal, halves away from zero: 23.46 becomes 234.6, rounds to 235 and gives 23.5.
double Round1(double v)
{
    return std::round(v * 10.0) / 10.0;
}

} // namespace

ImportOlder::ImportOlder(RecordFacade& facade, DataFolderFilesHook& files) : m_facade(facade), m_files(files) {}

// The endings are compared with their case. A folder of single patient files is recognised only by
// a path ending in the literal "*.BFF", which SourceMask produces from one chosen file; anything
// unknown raises E650.
ttTipoOrigen ImportOlder::ClassifySource(const QString& path)
{
    if (path.endsWith(QStringLiteral(".QB8")))
        return ttTipoOrigen::ttOrvane8;
    if (path.endsWith(QStringLiteral(".QBD")))
        return ttTipoOrigen::ttOrvane71;
    if (path.endsWith(QStringLiteral("*.BFF")))
        return ttTipoOrigen::ttOrvane70;
    throw AppError(QStringLiteral("E650: Undefined File Type ") + Quoted(path));
}

QString ImportOlder::SourceMask(const QString& path)
{
    if (path.endsWith(QStringLiteral(".BFF"), Qt::CaseInsensitive) && !path.endsWith(QStringLiteral("*.BFF")))
        return QDir(QFileInfo(path).absolutePath()).filePath(QStringLiteral("*.BFF"));
    return path;
}

// An unknown id gives an empty text, which callers take as "no such line"; m_lines.at() would
// throw instead.
QString ImportOlder::GetRegTbLineas(int id) const
{
    const auto it = m_lines.find(id);
    return it == m_lines.end() ? QString() : it->second.Campos;
}

// A second line with the same id replaces the first, so the last one read wins. Only ids above
// 13000000 get a patient reference; users and patients keep 0.
void ImportOlder::put(int id, QString campos, bool fromFormat2Ref, int ref)
{
    TbLinea& line = m_lines[id];
    line.Campos = std::move(campos);
    line.Ref = 0;
    if (id > 13000000) {
        const QString item = GetRegStr(line.Campos, QStringLiteral("Ref"));
        // The Ref item in the text goes before the reference that came with a format 2 line, which
        // is used only when the item is empty. A Ref that is not a number becomes 0, the value
        // that means "no patient" everywhere else.
        line.Ref = item.isEmpty() && fromFormat2Ref ? ref : item.toInt();
    }
}

// The type is settled before anything is cleared, so an unknown path leaves the previous load
// intact. The source folder must be known before reading, because the BFF reader looks for
// attachments there. A load cancelled through progress ends with no lines and so with an empty
// grid.
void ImportOlder::CargarLineas(const QString& path, const Progress& progress)
{
    const ttTipoOrigen tipo = ClassifySource(path);
    m_rows.clear();
    m_lines.clear();
    m_tipo = ttTipoOrigen::ttIndefinido;
    m_sourceFolder = QFileInfo(path).absolutePath();
    if (tipo == ttTipoOrigen::ttOrvane70)
        readBffFolder(path, progress);
    else
        readDataFile(path, progress);
    // Set before buildGrid, which reads File70 only for the BFF type. A reader that throws never
    // gets here, and the type stays undefined.
    m_tipo = tipo;
    buildGrid();
}

// Replays the file from top to bottom: a later line replaces or deletes an earlier one with the
// same id, so the order of lines matters. The first non-blank line decides between the two
// formats.
void ImportOlder::readDataFile(const QString& path, const Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("E96UDI: File is not Readable ") + Quoted(path));
    const QStringList all = AnsiToUnicode(file.readAll()).split(u'\n');
    legacy::LegacyLineCodec codec;
    bool formato2 = false;
    QString fileKey;
    int nonBlank = 0;
    for (int i = 0; i < all.size(); ++i) {
        QString line = all[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        ++nonBlank;
        // Progress is asked only at line indexes that are multiples of 1000 and not blank. A
        // cancel drops the lines read so far, so that a half-read file is never offered for
        // import.
        if (progress && (i % 1000) == 0
            && !progress(QStringLiteral("Loading %1: %2   %3%").arg(formato2 ? QStringLiteral("DBf2") : QStringLiteral("DBf1"))
                             .arg(m_lines.size())
                             .arg(100 * i / std::max<qsizetype>(1, all.size())))) {
            m_lines.clear();
            return;
        }
        // The marker counts only as the first non-blank line. nonBlank rather than i is tested, so
        // blank lines at the top do no harm.
        if (nonBlank == 1 && line.trimmed().compare(legacy::Format2FirstLine, Qt::CaseInsensitive) == 0) {
            formato2 = true;
            continue;
        }
        // The key for all content lines of format 2 comes from this line, so without it nothing
        // further could be decoded and the load stops.
        if (formato2 && nonBlank == 2) {
            if (!line.startsWith(QStringLiteral("DNA="), Qt::CaseInsensitive))
                throw AppError(QStringLiteral("E357: DNA missing in line 2"));
            fileKey = codec.DecodeDnaLine(line);
            continue;
        }
        if (formato2) {
            const auto parsed = legacy::ParseFormat2Line(line);
            // A line that cannot be parsed, or whose id is below 1, is passed over and the load
            // goes on.
            if (!parsed || parsed->Id < 1)
                continue;
            // State 1 is a deletion: the line read earlier goes. A later line with the same id
            // would bring it back.
            if (parsed->State == 1) {
                m_lines.erase(parsed->Id);
                continue;
            }
            put(parsed->Id, legacy::LegacyLineCodec::ContentText(parsed->Content, fileKey), true, parsed->Ref);
            continue;
        }
        QString text = codec.DecodeFormat1Line(line, true);
        const int id = GetRegStr(text, QStringLiteral("Id")).toInt();
        if (id <= 0)
            continue;
        // The id lives on as the key of m_lines. It has to leave the text because buildGrid and
        // convertLine compare the whole text with the stored record.
        DelRegKey(text, QStringLiteral("Id"));
        text = legacy::CollapseSeparators(text);
        if (GetRegStr(text, QStringLiteral("BorradoREC")) == u"SI")
            m_lines.erase(id);
        else
            put(id, text);
    }
}

// These files carry no ids of their own, so ids are given by position in name order: the first
// file becomes patient 12010001, the second 12010002. Adding or removing a file in the folder
// therefore shifts the ids at the next load.
void ImportOlder::readBffFolder(const QString& mask, const Progress& progress)
{
    const QDir dir(QFileInfo(mask).absolutePath());
    QStringList files;
    // Of the mask only the folder is used; the ending is tested here without regard to case.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name))
        if (info.fileName().endsWith(QStringLiteral(".BFF"), Qt::CaseInsensitive))
            files << info.absoluteFilePath();
    // The attached files of the patients lie in "Adjuntos" beside the files.
    const QDir adjuntos(adjuntosFolder());
    // A missing folder lists as empty, so both cases give the notice. It does not stop the load.
    if (AvisoSinAdjuntos && adjuntos.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        AvisoSinAdjuntos(QDir::cleanPath(adjuntos.absolutePath()));
    // One running number for the visits of all files, passed on by reference so that two patients
    // never share a visit id.
    int idVisita = 13900001;
    for (int i = 0; i < files.size(); ++i) {
        if (progress && !progress(QStringLiteral("Registro: %1 / %2").arg(i).arg(files.size()))) {
            m_lines.clear();
            return;
        }
        readBff(files[i], 12010001 + i, idVisita);
    }
}

// Reads one patient from "name=value" lines. Each Data or DataEncrypt line is one record: the one
// whose Tabla is "Paciente" goes under idPaciente, the others become visits that refer to it. An
// Encrypt line must come before the scrambled lines, since key is empty until then.
void ImportOlder::readBff(const QString& fileName, int idPaciente, int& idVisita)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("E96UDI: File is not Readable ") + Quoted(fileName));
    QString key;
    QList<int> readings;
    for (QString line : AnsiToUnicode(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only the first "=" divides the line; further ones stay in the value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = line.left(eq);
        QString value = line.mid(eq + 1);
        if (name == u"Encrypt") {
            // The older stored-text key, from the keys file: a file with
            // scrambled lines is refused when it is missing.
            key = ScrambleStoredText(value, RequireLegacyKeyText(LegacyKeyId::StoredTextKey), 1).mid(11);
            continue;
        }
        if (name == u"DataEncrypt")
            value = ScrambleStoredText(value, key, 1);
        else if (name != u"Data")
            continue;
        // Brings the record to the form the item functions and searches work on:
        // "Nombre:Ana;Hombre:1" becomes "|Nombre:Ana|Hombre:1". This has to follow the
        // unscrambling, which needs the value untouched.
        value.replace(u';', u'|');
        if (!value.startsWith(u'|'))
            value.prepend(u'|');
        if (GetRegStr(value, QStringLiteral("Tabla")).compare(QStringLiteral("Paciente"), Qt::CaseInsensitive) == 0) {
            // Remembers the source file, because importarPaciente finds the notes and the
            // attachment folder by its base name.
            SetRegStr(value, QStringLiteral("File70"), QFileInfo(fileName).fileName());
            put(idPaciente, value);
            // An appointment kept inside the patient record becomes a line of its own in the 19
            // million range, so that convertLine can treat it like any other appointment.
            const double cita = GetRegFloat(value, QStringLiteral("Cita"));
            if (cita > 0) {
                // A random id free in the line table.
                int id = 0;
                // The upper bound is exclusive, so ids run from 19000001 to 19999998. They differ
                // from load to load, which is why convertLine recognises an appointment by patient
                // and time and not by id.
                do
                    id = QRandomGenerator::global()->bounded(19000001, 19999999);
                while (m_lines.count(id));
                QString appointment;
                SetRegStr(appointment, QStringLiteral("Ref"), QString::number(idPaciente));
                SetRegStr(appointment, QStringLiteral("Cita"), GetRegStr(value, QStringLiteral("Cita")));
                SetRegStr(appointment, QStringLiteral("Texto"), QStringLiteral("Procedente de la Ficha de Paciente"));
                put(id, appointment);
                // No line takes this number; the visit ids simply get a gap here.
                ++idVisita;
            }
        } else {
            SetRegStr(value, QStringLiteral("Ref"), QString::number(idPaciente));
            // Noted before idVisita moves on, so the list holds the id that this very line gets
            // below.
            if (GetRegStr(value, QStringLiteral("Tabla")) == u"BioImpedancia")
                readings << idVisita;
            put(idVisita++, value);
        }
    }
    // The body-composition values the older version did not keep are derived
    // as the record editor derives them, with the file's own patient (its
    // line may come after the readings).
    const QString patient = GetRegTbLineas(idPaciente);
    BioPatient who;
    who.esMasculino = GetRegBool(patient, QStringLiteral("Hombre"), false);
    who.fechaNacimiento = GetRegFloat(patient, QStringLiteral("FechaNacimiento"));
    for (int id : readings) {
        // A copy is completed and put back under the same id; put then reads the reference again
        // from the text.
        QString text = m_lines.at(id).Campos;
        CalculaLoQuePuedas(text, who);
        put(id, text);
    }
}

// Returns the id of the local patient that is the same person, or an empty text. parecido receives
// the first local patient with the same birth date whose name merely begins with the wanted one;
// it is a hint for the grid and may be set even if an exact match follows.
QString ImportOlder::matchPatient(const QString& older, const QString& name, int id, QString& parecido)
{
    // The same id with the very same name and birth date.
    const QString same = m_facade.GetReg(QString::number(id));
    if (!same.isEmpty() && GetRegStr(same, QStringLiteral("Nombre")) == GetRegStr(older, QStringLiteral("Nombre"))
        && GetRegStr(same, QStringLiteral("FechaNacimiento")) == GetRegStr(older, QStringLiteral("FechaNacimiento")))
        return QString::number(id);
    // Equal normalised names and the same birth date.
    const double birth = GetRegFloat(older, QStringLiteral("FechaNacimiento"));
    const QString wanted = TData_Q11::Str2FFStr(name);
    for (const QString& cid : Ids(m_facade.GetList(12000001, 12999999, QString(), QStringLiteral("Id"), QString()))) {
        const QString current = m_facade.GetReg(cid);
        // The cheap date test goes first, so names are normalised only for patients born on the
        // same day.
        if (GetRegFloat(current, QStringLiteral("FechaNacimiento")) != birth)
            continue;
        const QString currentName = TData_Q11::Str2FFStr(FullName(current));
        if (currentName == wanted)
            return cid;
        // An older "Ana Ruiz" resembles a local "Ana Ruiz Gil". An empty wanted name would be the
        // beginning of every name, hence the guard.
        if (parecido.isEmpty() && !wanted.isEmpty() && currentName.startsWith(wanted))
            parecido = cid;
    }
    return {};
}

QString ImportOlder::adjuntosFolder() const
{
    return QDir(m_sourceFolder).filePath(QStringLiteral("Adjuntos"));
}

// Attachments are named after their patient, as in "12000005_report.pdf"; the underscore ends the
// id. A missing folder gives an empty list.
QStringList ImportOlder::olderAttachments(int patientId) const
{
    return QDir(adjuntosFolder()).entryList({QStringLiteral("%1_*").arg(patientId)}, QDir::Files, QDir::Name);
}

// The reference points into m_byRef and holds until the next buildGrid. The static empty list
// gives patients without lines something lasting to refer to.
const QList<int>& ImportOlder::linesOf(int ref) const
{
    static const QList<int> none;
    const auto it = m_byRef.constFind(ref);
    return it == m_byRef.constEnd() ? none : it.value();
}

// First indexes the lines by patient, then matches each older patient, then counts what would be
// new. The counts need IdLocal, so the matching pass has to be complete for a row before it is
// counted.
void ImportOlder::buildGrid()
{
    // The lines of each older patient, in id order, looked up once.
    m_byRef.clear();
    for (const auto& [id, line] : m_lines)
        if (line.Ref != 0)
            m_byRef[line.Ref].append(id);
    m_rows.clear();
    for (auto it = m_lines.lower_bound(12000001); it != m_lines.end() && it->first <= 12999999; ++it) {
        ImportRow row;
        row.Id = it->first;
        row.NombreApellidos = FullName(it->second.Campos).left(99);
        if (m_tipo == ttTipoOrigen::ttOrvane70)
            row.File70 = GetRegStr(it->second.Campos, QStringLiteral("File70"));
        row.IdLocal = matchPatient(it->second.Campos, row.NombreApellidos, row.Id, row.Parecido);
        m_rows.append(row);
    }
    for (ImportRow& row : m_rows) {
        for (int id : linesOf(row.Id)) {
            if (id < 13000001 || id > 24999999)
                continue;
            ++row.RegTotales;
            // Without a local patient every record is new; otherwise one counts when the record
            // stored under the same id differs. This is an upper estimate, since convertLine also
            // looks for equal records under other ids.
            if (row.IdLocal.isEmpty() || m_facade.GetReg(QString::number(id)) != m_lines.at(id).Campos)
                ++row.RegNuevos;
        }
        const QStringList files = olderAttachments(row.Id);
        row.AdjTotales = int(files.size());
        for (const QString& name : files) {
            // With local id 12000009, "12000005_report.pdf" is looked for as
            // "Datos\12000009_report.pdf". For a patient without a local id the name has no
            // meaning, so the next line tests that first.
            const QString target = Datos + QString(name).replace(QString::number(row.Id), row.IdLocal);
            if (row.IdLocal.isEmpty() || !m_files.fileExists(target, false))
                ++row.AdjNuevos;
        }
        // "Nada" needs all three: no new record, no new attachment and the same patient text.
        // importarPaciente skips such rows, while it handles "Añadir" and "Mezclar" alike.
        if (row.IdLocal.isEmpty())
            row.Accion = QStringLiteral("Añadir");
        else if (row.RegNuevos == 0 && row.AdjNuevos == 0
                 && m_facade.GetReg(row.IdLocal) == GetRegTbLineas(row.Id))
            row.Accion = QStringLiteral("Nada");
        else
            row.Accion = QStringLiteral("Mezclar");
    }
}

// Integer division gives the kind: 19000123 / 1000000 is 19. Appointments without a patient are
// counted in both appointment figures, and kinds not listed are left out.
ImportContentCounts ImportOlder::ContentCounts() const
{
    ImportContentCounts c;
    for (const auto& [id, line] : m_lines) {
        switch (id / 1000000) {
        case 11: ++c.Usuarios; break;
        case 12: ++c.Pacientes; break;
        case 13: ++c.Visitas; break;
        case 15: ++c.ApuntesDeCaja; break;
        case 17:
        case 18: ++c.ValoresDeControl; break;
        case 19:
            ++c.CitasDeAgenda;
            if (line.Ref == 0)
                ++c.CitasSinPaciente;
            break;
        case 20: ++c.NombresDeConsultas; break;
        case 22: ++c.EncuestasDeHabitos; break;
        case 24: ++c.EncuestasDeFitness; break;
        default: break;
        }
    }
    return c;
}

// The counters add up over successive imports, so this belongs before a new run. The loaded lines
// and the grid stay.
void ImportOlder::ResetCounters()
{
    ConPac = ConReg = ConFic = ConOtros = 0;
    m_unknown.clear();
}

// Both bounds are included. The ids are gathered beforehand so that walk can report a total.
QList<int> ImportOlder::idsIn(int from, int to) const
{
    QList<int> ids;
    for (auto it = m_lines.lower_bound(from); it != m_lines.end() && it->first <= to; ++it)
        ids << it->first;
    return ids;
}

// Progress is asked before each line; when it answers no, the result is false and the lines
// already handled stay written. The ids must still be in m_lines, as at() throws on a missing one,
// so body must not remove lines.
bool ImportOlder::walk(const QList<int>& ids, const QString& step, const StepProgress& progress,
                       const std::function<void(int id, const TbLinea& line)>& body)
{
    for (int i = 0; i < ids.size(); ++i) {
        if (progress && !progress(step, i + 1, int(ids.size())))
            return false;
        body(ids.at(i), m_lines.at(ids.at(i)));
    }
    return true;
}

// A user whose id already exists is left as it is; the import only adds.
bool ImportOlder::ImportarUsuarios(const StepProgress& progress)
{
    return walk(idsIn(11000001, 11999999), QStringLiteral("Usuarios"), progress, [this](int n, const TbLinea& line) {
        const QString id = QString::number(n);
        if (!m_facade.GetReg(id).isEmpty())
            return;
        QString text = WithoutRec(line.Campos);
        // The older generations kept the password in the clear; only its hash is stored.
        const QString clave = GetRegStr(text, QStringLiteral("Clave"));
        // A value that already is a hash must be kept, because hashing it again would make the
        // user's password fail.
        if (!clave.isEmpty() && !TData_Q11::IsPasswordHash(clave))
            SetRegStr(text, QStringLiteral("Clave"), TData_Q11::HashPassword(clave));
        m_facade.PostReg(id, text);
        ++ConOtros;
    });
}

bool ImportOlder::ImportarConsultas(const StepProgress& progress)
{
    return walk(idsIn(20000001, 20999999), QStringLiteral("Consultas"), progress, [this](int n, const TbLinea& line) {
        const QString id = QString::number(n);
        if (!m_facade.GetReg(id).isEmpty())
            return;
        m_facade.PostReg(id, WithoutRec(line.Campos));
        ++ConOtros;
    });
}

// The limit itself is excluded: with FechaDesde 45000 a record at 45000 is left out and one at
// 45000.5 comes in. With the option off nothing is held back.
bool ImportOlder::before(const QString& text, const QString& item, const ImportOptions& options) const
{
    return options.UsarFechaDesde && GetRegFloat(text, item) <= options.FechaDesde;
}

// Takes only appointments whose reference is 0; those of a patient come in through convertLine
// along with that patient.
bool ImportOlder::ImportarCitasSinPaciente(const ImportOptions& options, const StepProgress& progress)
{
    QList<int> ids;
    for (int id : idsIn(19000001, 19999999))
        if (m_lines.at(id).Ref == 0)
            ids << id;
    return walk(ids, QStringLiteral("Citas"), progress, [&](int n, const TbLinea& line) {
        if (before(line.Campos, QStringLiteral("Fecha"), options))
            return;
        const QString id = QString::number(n);
        if (!m_facade.GetReg(id).isEmpty())
            return;
        m_facade.PostReg(id, WithoutRec(line.Campos));
        ++ConOtros;
    });
}

// Adds the survey definitions of one kind, for 21 the ids 21000001 to 21999999. One is skipped if
// its id is taken or if its name exists under another id; answers find such a definition later
// through mapByName.
bool ImportOlder::ImportarPatrones(int kind, const StepProgress& progress)
{
    const int from = kind * 1000000 + 1;
    const QString step = kind == 21 ? QStringLiteral("Encuesta de Hábitos") : QStringLiteral("Encuesta Fitness");
    return walk(idsIn(from, from + 999998), step, progress, [&](int n, const TbLinea& line) {
        const QString id = QString::number(n);
        QString text = WithoutRec(line.Campos);
        QString nombre = GetRegStr(text, QStringLiteral("Nombre"));
        if (kind == 21) {
            nombre = HabitName(nombre);
            SetRegStr(text, QStringLiteral("Nombre"), nombre);
        }
        if (!m_facade.GetReg(id).isEmpty())
            return;
        // The closing bar makes the search exact: "|Nombre:Fuma|" does not find "Fuma mucho".
        const QString con = QStringLiteral("|Nombre:") + nombre + u'|';
        if (!Ids(m_facade.GetList(from, from + 999998, con, QStringLiteral("Id"), QString())).isEmpty())
            return;
        m_facade.PostReg(id, text);
        ++ConOtros;
    });
}

// The result tells whether a new file was copied, which is what the callers count. An existing
// target is not replaced by the source, and a source that is missing or cannot be opened is passed
// over.
bool ImportOlder::copyFixedFile(const QString& source, const QString& target, bool fitPhoto)
{
    bool written = false;
    if (QFileInfo(source).isFile() && !m_files.fileExists(target, false)) {
        QFile file(source);
        if (file.open(QIODevice::ReadOnly)) {
            m_files.grabaFicheroBytes(target, file.readAll());
            written = true;
        }
    }
    // Runs whether or not the copy took place, so a wide photo already in the data folder is
    // shrunk too.
    if (fitPhoto && m_files.fileExists(target, true)) {
        QByteArray bytes;
        QImage image;
        // Only the width decides: 1200 by 900 becomes 600 by 450, while a photo up to 600 wide is
        // not encoded again and loses no quality.
        if (m_files.cargaFicheroBytes(target, bytes) && image.loadFromData(bytes) && image.width() > 600) {
            QByteArray out;
            QBuffer buffer(&out);
            buffer.open(QIODevice::WriteOnly);
            image.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "JPG");
            m_files.grabaFicheroBytes(target, out);
        }
    }
    return written;
}

void ImportOlder::ImportarPaciente(int index, const ImportOptions& options)
{
    // A patient comes in whole or not at all: its records are written in one
    // transaction, which also spares a wait for the disk per record. On an
    // error the row and the counters are as they were before it.
    const ImportRow saved = m_rows[index];
    const int pac = ConPac, reg = ConReg, fic = ConFic, otros = ConOtros;
    const qsizetype unknown = m_unknown.size();
    try {
        m_facade.InOneTransaction([&] { importarPaciente(index, options); });
    } catch (...) {
        m_rows[index] = saved;
        ConPac = pac;
        ConReg = reg;
        ConFic = fic;
        ConOtros = otros;
        // The list only grows during an import, so cutting it to its former length removes just
        // the entries of the failed patient.
        m_unknown.resize(unknown);
        throw;
    }
}

// The patient record goes first because every file name and record after it is built from
// row.IdLocal. "Ok" is set last, once all lines have passed.
void ImportOlder::importarPaciente(int index, const ImportOptions& options)
{
    ImportRow& row = m_rows[index];
    if (row.Accion == u"Nada")
        return;
    const QString older = GetRegTbLineas(row.Id);
    if (older.isEmpty())
        throw AppError(QStringLiteral("E498: Line not found."));
    // File70 was added by readBff and is no part of the patient's data, so a text without it is
    // handed over as well.
    QString withoutFile70 = older;
    DelRegKey(withoutFile70, QStringLiteral("File70"));
    if (legacy::WriteImportedPatient(m_facade, row.IdLocal, older, MergedItems, withoutFile70))
        ++ConPac;
    if (m_tipo == ttTipoOrigen::ttOrvane70) {
        // Only the last ending is cut: "Ana.Ruiz.BFF" gives "Ana.Ruiz", the common base of the
        // notes file and the attachment folder.
        const QString base = QFileInfo(row.File70).completeBaseName();
        if (copyFixedFile(QDir(m_sourceFolder).filePath(base + QStringLiteral(".BFT")),
                          Datos + row.IdLocal + QStringLiteral("_NOTAS.TXE"), false))
            ++ConFic;
        const QDir folder(QDir(adjuntosFolder()).filePath(base));
        for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Name)) {
            if (!IsPlainFileName(info.fileName()))
                continue;
            const QString target = Datos + row.IdLocal + u'_' + info.fileName();
            // A file already present gets neither a second copy nor a second record, so the import
            // can be repeated.
            if (m_files.fileExists(target, false))
                continue;
            QFile file(info.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            m_files.grabaFicheroBytes(target, file.readAll());
            ++ConFic;
            QString rec;
            SetRegStr(rec, QStringLiteral("Tabla"), QStringLiteral("Fichero"));
            SetRegStr(rec, QStringLiteral("Ref"), row.IdLocal);
            // Must be the target name without the folder prefix, or the record would not lead to
            // the file just written.
            SetRegStr(rec, QStringLiteral("File"), row.IdLocal + u'_' + info.fileName());
            SetRegDate(rec, QStringLiteral("Fecha"), FromQDateTime(info.lastModified()));
            SetRegStr(rec, QStringLiteral("Nombre"), info.fileName());
            SetRegStr(rec, QStringLiteral("Texto"), info.fileName());
            m_facade.PostReg(m_facade.GetNextId(QStringLiteral("13000000")), rec);
            ++ConReg;
        }
    } else {
        // In these sources the files are named after the older patient id, which is exchanged for
        // the local one. Only the photo is fitted; the notes are copied byte for byte.
        const QString photo = QStringLiteral("_FotoFicha.jpg");
        if (copyFixedFile(QDir(adjuntosFolder()).filePath(QString::number(row.Id) + photo), Datos + row.IdLocal + photo,
                          true))
            ++ConFic;
        for (const QString& suffix : {QStringLiteral("_NOTAS.TXE"), QStringLiteral("_NOTAS.TXE2")})
            if (copyFixedFile(QDir(adjuntosFolder()).filePath(QString::number(row.Id) + suffix),
                              Datos + row.IdLocal + suffix, false))
                ++ConFic;
    }
    // convertLine answers true only when it has written a record, so ConReg does not count lines
    // that were skipped.
    for (int id : linesOf(row.Id))
        if (id > 12999999 && convertLine(row, id, options))
            ++ConReg;
    row.Accion = QStringLiteral("Ok");
}

// Stores a definition under the next free id of its kind, for 17 counted from "17000000", without
// the items that tied it to its former id and recording. The new id is returned so that the caller
// can point references to it.
QString ImportOlder::writeNew(int kind, QString text)
{
    for (const char* item : {"FechaRec", "FechaRecUTC", "Id", "UserIdRec"})
        DelRegKey(text, QLatin1String(item));
    const QString id = m_facade.GetNextId(QString::number(kind) + QStringLiteral("000000"));
    m_facade.PostReg(id, text);
    ++ConOtros;
    return id;
}

// Finds the local counterpart of an older definition; an empty result tells the caller to create
// it.
QString ImportOlder::mapByName(int kind, int olderId, const QString& name)
{
    const QString same = m_facade.GetReg(QString::number(olderId));
    // The id alone proves nothing, as the same number may stand for another definition here; the
    // name has to agree too.
    if (!same.isEmpty() && GetRegStr(same, QStringLiteral("Nombre")).compare(name, Qt::CaseInsensitive) == 0)
        return QString::number(olderId);
    const qint64 from = qint64(kind) * 1000000 + 1;
    const QStringList found =
        Ids(m_facade.GetList(from, from + 999998, QStringLiteral("|Nombre:") + name + u'|', QStringLiteral("Id"), QString()));
    return found.isEmpty() ? QString() : found.first();
}

// Control values use definition ids as item names, so each name is exchanged for the local
// definition's id: "17000004:72" becomes "17000009:72" if that is where the definition of this
// name lives. Missing definitions are created on the way.
bool ImportOlder::convertValores(QString& text)
{
    DelRegKey(text, QStringLiteral("Id"));
    SetRegStr(text, QStringLiteral("Tabla"), QStringLiteral("Valores"));
    QStringList parts = text.split(u'|', Qt::SkipEmptyParts);
    // In this type an item may bear the definition's name instead of its id; the first definition
    // with that name, in id order, gives the id. Afterwards only values and Ref, Fecha and Tabla
    // are kept, which is why Tabla is set above.
    if (m_tipo == ttTipoOrigen::ttOrvane71) {
        // Values named after the definitions' names take the definitions' ids.
        QStringList kept;
        for (const QString& part : parts) {
            const qsizetype colon = part.indexOf(u':');
            QString name = colon < 0 ? part : part.left(colon);
            const QString value = colon < 0 ? QString() : part.mid(colon + 1);
            for (auto it = m_lines.lower_bound(17000001); it != m_lines.end() && it->first <= 17999999; ++it)
                if (GetRegStr(it->second.Campos, QStringLiteral("Nombre")) == name) {
                    name = QString::number(it->first);
                    break;
                }
            if (name.startsWith(QStringLiteral("17")) || name == u"Ref" || name == u"Fecha" || name == u"Tabla")
                kept << name + u':' + value;
        }
        parts = kept;
    }
    for (QString& part : parts) {
        const qsizetype colon = part.indexOf(u':');
        const QString name = colon < 0 ? part : part.left(colon);
        if (!name.startsWith(QStringLiteral("17")) || name.toInt() < 17000001 || name.toInt() > 17999999)
            continue;
        const QString definition = GetRegTbLineas(name.toInt());
        // Without the older definition there is no name to search by, so the item keeps its id.
        if (definition.isEmpty())
            continue;
        QString mapped = mapByName(17, name.toInt(), GetRegStr(definition, QStringLiteral("Nombre")));
        // A definition created here is found by its name when the next record uses it, so it is
        // written only once.
        if (mapped.isEmpty())
            mapped = writeNew(17, definition);
        // mid(colon) carries the colon and the value over unchanged.
        part = mapped + part.mid(colon);
    }
    // Bars at both ends again, since searches look for items as "|name:value|".
    text = u'|' + parts.join(u'|') + u'|';
    return true;
}

// Points an answer to the local definition of its question. The definitions are one kind below the
// answers: 21 for 22 and 23 for 24. False means the answer cannot be brought in, because it has no
// value or its definition or that one's parent is not among the older lines.
bool ImportOlder::convertAnswer(QString& text, int answerKind)
{
    if (GetRegStr(text, QStringLiteral("Valor")).isEmpty())
        return false;
    const int patternKind = answerKind - 1;
    const int patternId = GetRegStr(text, QStringLiteral("IdCar")).toInt();
    QString pattern = GetRegTbLineas(patternId);
    if (pattern.isEmpty())
        return false;
    const int parentId = GetRegStr(pattern, QStringLiteral("Padre")).toInt();
    const QString parent = GetRegTbLineas(parentId);
    if (parent.isEmpty())
        return false;
    QString name = GetRegStr(pattern, QStringLiteral("Nombre"));
    if (answerKind == 22) {
        name = HabitName(name);
        SetRegStr(pattern, QStringLiteral("Nombre"), name);
    }
    QString mapped = mapByName(patternKind, patternId, name);
    if (mapped.isEmpty()) {
        // The parent is settled first because the new definition must carry the parent's local id
        // in Padre.
        QString parentMapped = mapByName(patternKind, parentId, GetRegStr(parent, QStringLiteral("Nombre")));
        if (parentMapped.isEmpty())
            parentMapped = writeNew(patternKind, parent);
        SetRegStr(pattern, QStringLiteral("Padre"), parentMapped);
        mapped = writeNew(patternKind, pattern);
    }
    SetRegStr(text, QStringLiteral("IdCar"), mapped);
    return true;
}

// Rewrites one older line for the local patient and stores it, unless it is excluded by the
// options or already there. Each kind builds a key of the items that identify such a record, and a
// hit for that key means it was imported before. True is returned only after a record was written.
bool ImportOlder::convertLine(const ImportRow& row, int id, const ImportOptions& options)
{
    int kind = id / 1000000;
    if (kind == 16 || kind == 12)
        return false;
    const QString older = GetRegTbLineas(id);
    // The same id with the same text: nothing to do.
    if (m_facade.GetReg(QString::number(id)) == older)
        return false;
    // text takes all changes while older stays as read; the file's former name is taken from it
    // further down.
    QString text = Framed(older);
    SetRegStr(text, QStringLiteral("Ref"), row.IdLocal);
    DelRegKey(text, QStringLiteral("FechaRecUTC"));
    const QString tabla = GetRegStr(older, QStringLiteral("Tabla"));
    const bool isFile = tabla == u"Fichero";
    // A file record has the patient's id inside its file name, so the id is exchanged throughout
    // the text, not only in Ref.
    if (isFile)
        text.replace(QString::number(row.Id), row.IdLocal);
    // Reads text at the moment of the call, so the keys below see the converted items. They must
    // be built after the conversions.
    auto item = [&](const char* name) { return GetRegStr(text, QLatin1String(name)); };
    const QString ref = QStringLiteral("|Ref:") + row.IdLocal + u'|';
    QString key;
    switch (kind) {
    case 13: {
        if (!options.Visitas || before(text, QStringLiteral("Fecha"), options) || tabla == u"PlanDieta2")
            return false;
        if (tabla == u"Pliegues") {
            // Perimetros and Pliegues both end up as Antropometria below; this mark keeps the
            // origin visible, and the key for this source type includes it.
            if (m_tipo == ttTipoOrigen::ttOrvane70)
                SetRegStr(text, QStringLiteral("TablaOrigen"), QStringLiteral("Pliegues7.0"));
            // Only the whole part counts: 0.8 is taken as no measurement, and the record then
            // keeps its older item names.
            if (std::trunc(GetRegFloat(text, QStringLiteral("Bicipital"))) != 0) {
                const QString patient = GetRegTbLineas(row.Id);
                // The four values are read before the loop, which deletes the items they come
                // from.
                const double bi = GetRegFloat(text, QStringLiteral("Bicipital"));
                const double si = GetRegFloat(text, QStringLiteral("SupraIliaco"));
                const double se = GetRegFloat(text, QStringLiteral("SubEscapular"));
                const double tr = GetRegFloat(text, QStringLiteral("Tricipital"));
                for (const auto& [from, to] : {std::pair{"Bicipital", "PliegueBicipital"},
                                               std::pair{"SupraIliaco", "PliegueSuprailiaco"},
                                               std::pair{"SubEscapular", "PliegueSubescapular"},
                                               std::pair{"Tricipital", "PliegueTriceps"}}) {
                    SetRegStr(text, QLatin1String(to), GetRegStr(text, QLatin1String(from)));
                    DelRegKey(text, QLatin1String(from));
                }
                // The age on the day of the measurement, not today's, with birth date and sex from
                // the older patient line.
                const int edad = CalculaEdad(GetRegFloat(patient, QStringLiteral("FechaNacimiento")),
                                             GetRegFloat(text, QStringLiteral("Fecha")));
                const bool hombre = GetRegBool(patient, QStringLiteral("Hombre"), false);
                const double grasa = GrasaPorPliegues(hombre, edad, tr, se, bi, si);
                // Without a positive result no fat items are written. The mass is taken from the
                // rounded percentage so that the two stored figures agree: 80 kg at 23.46 gives
                // 23.5 % and 18.8 kg.
                if (grasa > 0) {
                    SetRegFloat(text, QStringLiteral("%MG4sk"), Round1(grasa));
                    SetRegFloat(text, QStringLiteral("MG4sk"),
                                Round1(GetRegFloat(text, QStringLiteral("Peso")) / 100.0 * Round1(grasa)));
                }
                for (const char* gone : {"Edad", "Hombre", "Estado", "PorFAT", "Altura"})
                    DelRegKey(text, QLatin1String(gone));
            }
        }
        if (tabla == u"Perimetros" || tabla == u"Pliegues")
            SetRegStr(text, QStringLiteral("Tabla"), QStringLiteral("Antropometria"));
        else if (tabla == u"PlanDieta4")
            SetRegStr(text, QStringLiteral("Tabla"), QStringLiteral("PlanDeObjetivos"));
        // Terms are joined by ";", each closed by bars, for example
        // "|Ref:12000009|;|Tabla:Antropometria|;|Fecha:45432|". Tabla is the new name, as that is
        // what an earlier import stored.
        key = ref + QStringLiteral(";|Tabla:") + item("Tabla") + QStringLiteral("|;|Fecha:") + item("Fecha") + u'|';
        if (m_tipo == ttTipoOrigen::ttOrvane70 && item("Tabla") == u"Antropometria")
            key += QStringLiteral(";|TablaOrigen:") + item("TablaOrigen") + u'|';
        break;
    }
    case 15:
        if (!options.ApuntesContables || before(text, QStringLiteral("Fecha"), options))
            return false;
        key = ref + QStringLiteral(";|Debe:") + item("Debe") + QStringLiteral("|;|Fecha:") + item("Fecha")
              + QStringLiteral("|;|Paga:") + item("Paga") + u'|';
        break;
    case 18:
        if (!options.ValoresDeControl || before(text, QStringLiteral("Fecha"), options))
            return false;
        convertValores(text);
        // Control values are stored among the visits: kind chooses the id range at the end, and
        // convertValores has set Tabla to "Valores".
        kind = 13;
        // The date term closed by "|": "45432" must not match "45432,75".
        key = ref + QStringLiteral(";|Fecha:") + item("Fecha") + QStringLiteral("|;|Tabla:Valores|");
        break;
    case 19:
        if (!options.Citas || before(text, QStringLiteral("Fecha"), options))
            return false;
        key = ref + QStringLiteral(";|Cita:") + item("Cita") + u'|';
        break;
    case 22:
    case 24:
        if (!(kind == 22 ? options.CaracteristicasNutricionales : options.CaracteristicasFitness))
            return false;
        // Has to run before the key is built, because the stored answers carry the local IdCar.
        if (!convertAnswer(text, kind))
            return false;
        key = ref + QStringLiteral(";|IdCar:") + item("IdCar") + QStringLiteral("|;|Valor:") + item("Valor") + u'|';
        break;
    default:
        // Not an error: the line is noted for the caller with its id and text, and the import goes
        // on.
        m_unknown << QStringLiteral("%1: %2").arg(id).arg(older);
        return false;
    }
    if (!Ids(m_facade.GetList(13000001, 25000000, key, QStringLiteral("Id"), QString())).isEmpty())
        return false;
    if (isFile) {
        const QString olderName = GetRegStr(older, QStringLiteral("File"));
        const QString newName = GetRegStr(text, QStringLiteral("File"));
        // The older name is read from and the new one written to, so both must be plain file names
        // without a path.
        if (!IsPlainFileName(olderName) || !IsPlainFileName(newName))
            return false;
        const QFileInfo source(QDir(adjuntosFolder()).filePath(olderName));
        // A file record whose file is not there is not brought in.
        if (!source.isFile())
            return false;
        const QString target = Datos + newName;
        // A target with the source's date is taken as the same file and not copied, though the
        // record is still written. With any other date it is replaced, unlike in copyFixedFile.
        if (m_files.fileDate(target) != FromQDateTime(source.lastModified())) {
            QFile file(source.absoluteFilePath());
            if (!file.open(QIODevice::ReadOnly))
                return false;
            m_files.grabaFicheroBytes(target, file.readAll());
            ++ConFic;
        }
    }
    // The record takes a fresh id, because the older one may belong to something else here.
    m_facade.PostReg(m_facade.GetNextId(QString::number(kind) + QStringLiteral("000000")), text);
    return true;
}

// Runs the chosen steps in a fixed order and returns false as soon as one is cancelled; what was
// written until then stays.
bool ImportOlder::ImportarTodo(const ImportOptions& options, const StepProgress& progress)
{
    if (options.Usuarios && !ImportarUsuarios(progress))
        return false;
    if (options.NombresDeConsulta && !ImportarConsultas(progress))
        return false;
    if (options.Pacientes) {
        // Some patients to a transaction, each patient in a savepoint of its
        // own: the disk is waited for once per group, and a patient that
        // fails leaves no part of it while the ones before it stay.
        constexpr int PatientsPerTransaction = 100;
        // The loop has no step of its own: the lambda moves i on, so 250 rows make groups of 100,
        // 100 and 50.
        for (int i = 0; i < m_rows.size();) {
            std::exception_ptr error;
            bool cancelled = false;
            m_facade.InOneTransaction([&] {
                for (const int end = std::min(int(m_rows.size()), i + PatientsPerTransaction); i < end; ++i) {
                    if (progress && !progress(QStringLiteral("Paciente"), i + 1, int(m_rows.size()))) {
                        cancelled = true;
                        return;
                    }
                    try {
                        ImportarPaciente(i, options);
                    } catch (...) {
                        // The error is held back so that the transaction ends normally and keeps
                        // the patients before this one; it is thrown again once the group is
                        // closed. A cancel leaves the lambda by a plain return for the same
                        // reason.
                        error = std::current_exception();
                        return;
                    }
                }
            });
            if (error)
                std::rethrow_exception(error);
            if (cancelled)
                return false;
        }
    }
    if (options.CitasSinPaciente && !ImportarCitasSinPaciente(options, progress))
        return false;
    if (options.CaracteristicasNutricionales && !ImportarPatrones(21, progress))
        return false;
    if (options.CaracteristicasFitness && !ImportarPatrones(23, progress))
        return false;
    return true;
}

// A candidate is "label=path", where the last part of the path may be a mask; without "=" the
// label is empty. Folders that do not exist or hold no match are passed over.
QStringList ImportOlder::BuscarCandidatos(const QStringList& candidates)
{
    QStringList found;
    for (const QString& candidate : candidates) {
        const qsizetype eq = candidate.indexOf(u'=');
        const QString label = eq < 0 ? QString() : candidate.left(eq);
        const QString path = eq < 0 ? candidate : candidate.mid(eq + 1);
        const QFileInfo info(path);
        const QDir dir(info.absolutePath());
        if (!dir.exists())
            continue;
        const QStringList matches = dir.entryList({info.fileName()}, QDir::Files, QDir::Name);
        if (matches.isEmpty())
            continue;
        // Left of "=" stands the name or mask that was searched for, not the file that matched it.
        found << info.fileName() + u'='
                     + QStringLiteral("Se encontró un fichero %1 en el directorio %2 de tipo %3.")
                           .arg(info.fileName(), dir.absolutePath(), label);
    }
    return found;
}

// Searches depth first, the files of a folder before its subfolders. Names beginning with a dot
// are left out, both files and folders.
QStringList ImportOlder::Escanear(const QString& root, const Progress& progress)
{
    QStringList found;
    std::function<bool(const QDir&)> walk = [&](const QDir& dir) {
        if (progress && !progress(dir.absolutePath()))
            return false;
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
            const QString name = info.fileName();
            if (name.startsWith(u'.'))
                continue;
            if (name.compare(QStringLiteral("Datos.QB8"), Qt::CaseInsensitive) == 0
                || name.compare(QStringLiteral("Datos.QBD"), Qt::CaseInsensitive) == 0)
                found << info.absoluteFilePath();
            else if (name.endsWith(QStringLiteral(".BFF"), Qt::CaseInsensitive)) {
                // One file is enough to stand for the folder, since SourceMask turns it into the
                // mask for all of them.
                found << info.absoluteFilePath();
                break;
            }
        }
        // Links are not followed, as one pointing back up the tree would make the walk endless. A
        // cancel in a subfolder ends the walk at every level.
        for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (!sub.fileName().startsWith(u'.') && !sub.isSymLink() && !walk(QDir(sub.absoluteFilePath())))
                return false;
        return true;
    };
    // The result is not needed: after a cancel the files found so far are still returned.
    walk(QDir(root));
    return found;
}

} // namespace exchange
