/*
 * Brings patients, their records and attached files from a data file of the older generation into
 * the current one. Load opens that file in a store of its own, pairs its patients with current
 * ones by birth date and name, and fills m_rows with counts and an action for each. ImportAll and
 * ImportRow then act on those rows, so Load has to run first. For a row, the patient is written
 * before its fixed files and its other records, which are tied to row.IdLocal. Duplicate checks
 * against the current data decide what is left out.
 */
#include "exchange/legacy/ImportDe71.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/RecordText.h"
#include "exchange/legacy/ImportLists.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace legacy {

namespace {

// Prefix for names handed to the files hook; paths in the source folder are built with QDir
// instead.
const QString Datos = QStringLiteral("Datos\\");
const QStringList MergedItems = {QStringLiteral("Email"), QStringLiteral("NIF"), QStringLiteral("SS"),
                                 QStringLiteral("Telefono"), QStringLiteral("Direccion")};
// These files are found by patient id plus suffix, and ImportRow copies them without needing a
// record that names them.
const QStringList FixedFileSuffixes = {QStringLiteral("_FotoFicha.jpg"), QStringLiteral("_NOTAS.TXE"),
                                       QStringLiteral("_NOTAS.TXE2")};

QString NormalisedName(const QString& text)
{
    return TSDSdat::Str2FFStr(GetRegStr(text, QStringLiteral("Nombre")));
}

QString NormalisedFullName(const QString& text)
{
    return TSDSdat::Str2FFStr(GetRegStr(text, QStringLiteral("Nombre")) + u' '
                              + GetRegStr(text, QStringLiteral("Apellidos")));
}

QByteArray Sha1(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

} // namespace

// Load and importRecord compare this text whole with the facade's, so an Id left inside would make
// equal records look different.
QString ImportDe71::olderText(const QString& id)
{
    // The older generation kept the id inside the text; here it is the key.
    QString text = m_store->SDSGetReg(id);
    if (!text.isEmpty())
        TSDSdat::DeleteValue(text, QStringLiteral("Id"));
    return text;
}

ImportDe71::ImportDe71(RecordFacade& facade, DataFolderFilesHook& files) : m_facade(facade), m_files(files) {}

ImportDe71::~ImportDe71() = default;

QString ImportDe71::adjuntosFolder() const
{
    return QDir(m_sourceFolder).filePath(QStringLiteral("Adjuntos"));
}

// The new store replaces m_store only after LoadFileNew has returned, so an exception there leaves
// the former store in place, though m_rows is already empty. When progress returns false, the rows
// read so far stay and ImportAll works on just those.
void ImportDe71::Load(const QString& fileName, const std::function<bool(int i, int n)>& progress)
{
    m_rows.clear();
    auto store = std::make_unique<TSDSdat>();
    store->fnDATOS = fileName;
    store->ProgramFolder = QFileInfo(fileName).absolutePath();
    store->MostrarShowStatus = false;
    store->LoadFileNew(tLfnOpciones::lfnNada);
    m_store = std::move(store);
    m_sourceFolder = QFileInfo(fileName).absolutePath();

    const QStringList patients = Ids(m_store->SDSGetList(12, 0, QStringLiteral("|Nombre:"), QString(), QString(),
                                                         QString(), QString(), QString()));
    for (int i = 0; i < patients.size(); ++i) {
        if (progress && !progress(i + 1, int(patients.size())))
            break;
        const QString older = olderText(patients[i]);
        ImportDe71Row row;
        row.Id = patients[i].toInt();
        row.Nombre = GetRegStr(older, QStringLiteral("Nombre")).trimmed().left(99);
        // A patient without a name is not matched at all, so its records and files are counted as
        // new.
        if (!row.Nombre.isEmpty()) {
            const QStringList matches = matchingPatients(older);
            if (matches.size() == 1)
                row.IdLocal = matches.first();
            else if (matches.size() > 1)
                row.Accion = ImportAction::Ambiguo;
        }
        const QStringList records = olderRecordIds(row.Id);
        row.RegTotales = int(records.size());
        const QStringList files = olderAttachments(row.Id);
        row.AdjTotales = int(files.size());
        // Ambiguous rows come through here too, since IdLocal is filled only for a single match;
        // their totals are shown as new although ImportRow skips them.
        if (row.IdLocal.isEmpty()) {
            row.RegNuevos = row.RegTotales;
            row.AdjNuevos = row.AdjTotales;
        } else {
            row.Accion = ImportAction::Mezclar;
            // An upper bound: importRecord may still leave out a record counted here, for instance
            // when one with the same key items exists under another id.
            for (const QString& id : records)
                if (m_facade.GetReg(id) != olderText(id))
                    ++row.RegNuevos;
            for (const QString& name : files)
                if (!attachmentPresent(row.Id, name))
                    ++row.AdjNuevos;
            // Nothing is left to do only if the patient's own text is also identical; one changed
            // item keeps the row at Mezclar.
            if (row.RegNuevos == 0 && row.AdjNuevos == 0 && m_facade.GetReg(row.IdLocal) == older)
                row.Accion = ImportAction::Nada;
        }
        m_rows.append(row);
    }
}

QStringList ImportDe71::matchingPatients(const QString& olderText)
{
    const QString birth = GetRegStr(olderText, QStringLiteral("FechaNacimiento"));
    const double birthValue = GetRegImporte(olderText, QStringLiteral("FechaNacimiento"));
    const QString name = NormalisedName(olderText);
    QStringList found;
    const QString con = QStringLiteral("FechaNacimiento:") + birth;
    // The search term has no closing bar, so it can also find longer values with the same
    // beginning, such as 12345 for 1234. The numeric comparison below drops those.
    for (const QString& id : Ids(m_facade.GetList(12000001, 12999999, con, QStringLiteral("Id"), QString()))) {
        const QString current = m_facade.GetReg(id);
        if (GetRegImporte(current, QStringLiteral("FechaNacimiento")) != birthValue)
            continue;
        // The older Nombre may hold the full name: "Ana Gil" matches a current Nombre "Ana" with
        // Apellidos "Gil".
        if (NormalisedName(current) == name || NormalisedFullName(current) == name)
            found.append(id);
    }
    return found;
}

QStringList ImportDe71::olderRecordIds(int patientId)
{
    return Ids(m_store->SDSGetList(13000001, 25000000, QStringLiteral("|Ref:%1|").arg(patientId), QStringLiteral("Id"),
                                   QString(), QString(), QString(), QString()));
}

QStringList ImportDe71::olderAttachments(int patientId) const
{
    return QDir(adjuntosFolder()).entryList({QStringLiteral("%1_*").arg(patientId)}, QDir::Files, QDir::Name);
}

// Present means three things together: the target file exists, its date equals the source's
// exactly, and a Fichero record of the patient names it.
bool ImportDe71::attachmentPresent(int patientId, const QString& name)
{
    const QString target = Datos + name;
    if (!m_files.fileExists(target, false))
        return false;
    const TDateTime sourceDate = FromQDateTime(QFileInfo(QDir(adjuntosFolder()).filePath(name)).lastModified());
    if (m_files.fileDate(target) != sourceDate)
        return false;
    const QString con = QStringLiteral("|Ref:%1|;|Tabla:Fichero|;|File:%2|").arg(patientId).arg(name);
    return !Ids(m_facade.GetList(13000001, 13999999, con, QStringLiteral("Id"), QString())).isEmpty();
}

// An existing target is never overwritten. True means the file was copied, so the caller counts
// real copies only.
bool ImportDe71::copyFixedFile(const QString& source, const QString& target)
{
    if (!QFileInfo(source).isFile() || m_files.fileExists(target, false))
        return false;
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_files.grabaFicheroBytes(target, file.readAll());
    return true;
}

void ImportDe71::ImportAll()
{
    for (int i = 0; i < m_rows.size(); ++i)
        ImportRow(i);
}

void ImportDe71::ImportRow(int index)
{
    ImportDe71Row& row = m_rows[index];
    // Rows already marked Ok are not stopped here; on a second call the duplicate checks further
    // down keep records from being added again.
    if (row.Accion == ImportAction::Nada || row.Accion == ImportAction::Ambiguo)
        return;
    const QString older = olderText(QString::number(row.Id));
    // This goes first because the file names and each record's Ref below use row.IdLocal, which
    // Load leaves empty for a patient without a match.
    if (WriteImportedPatient(m_facade, row.IdLocal, older, MergedItems, older))
        ++m_counts.patients;
    for (const QString& suffix : FixedFileSuffixes) {
        const QString source = QDir(adjuntosFolder()).filePath(QString::number(row.Id) + suffix);
        if (copyFixedFile(source, Datos + row.IdLocal + suffix))
            ++m_counts.files;
    }
    for (const QString& id : olderRecordIds(row.Id))
        if (importRecord(row, id))
            ++m_counts.records;
    row.Accion = ImportAction::Ok;
}

// Builds the search for a record that counts as the same one, using the local patient id because
// stored records refer to that. For kind 13, patient 12000007, Tabla Fichero and Fecha 45000 it
// gives "|Ref:12000007|;|Tabla:Fichero|;|Fecha:45000|". An empty result makes importRecord leave
// the record out.
QString ImportDe71::duplicateTerms(const QString& older, const QString& idLocal, int kind) const
{
    auto item = [&](const char* name) { return GetRegStr(older, QLatin1String(name)); };
    const QString ref = QStringLiteral("|Ref:") + idLocal + u'|';
    switch (kind) {
    case 13:
        return ref + QStringLiteral(";|Tabla:") + item("Tabla") + QStringLiteral("|;|Fecha:") + item("Fecha") + u'|';
    case 15:
        return ref + QStringLiteral(";|Debe:") + item("Debe") + QStringLiteral("|;|Fecha:") + item("Fecha")
               + QStringLiteral("|;|Paga:") + item("Paga") + u'|';
    case 18:
        return ref + QStringLiteral(";|Fecha:") + item("Fecha") + u'|';
    case 19:
        return ref + QStringLiteral(";|Cita:") + item("Cita") + u'|';
    case 22:
        return ref + QStringLiteral(";|IdCar:") + item("IdCar") + QStringLiteral("|;|Valor:") + item("Valor") + u'|';
    default:
        return {};
    }
}

bool ImportDe71::importRecord(const ImportDe71Row& row, const QString& id)
{
    // The first two digits of an id are its kind: 13000045 gives 13.
    const int kind = id.left(2).toInt();
    if (kind == 16)
        return false;
    const QString older = olderText(id);
    if (m_facade.GetReg(id) == older)
        return false;
    QString text = Framed(older);
    SetRegStr(text, QStringLiteral("Ref"), row.IdLocal);
    const bool isFile = GetRegStr(older, QStringLiteral("Tabla")) == u"Fichero";
    // The patient id also begins the attachment's name, so it is replaced throughout the text:
    // with 12000003 becoming 12000007, File "12000003_a.jpg" turns into "12000007_a.jpg". The
    // source is still opened under the older name.
    if (isFile)
        text.replace(QString::number(row.Id), row.IdLocal);
    const QString terms = duplicateTerms(older, row.IdLocal, kind);
    if (terms.isEmpty())
        return false;
    // Duplicates are looked for among records of the same kind: a visit and a
    // lab value of one date are two records, not one.
    const qint64 block = qint64(kind) * 1000000;
    if (!Ids(m_facade.GetList(block + 1, block + 999999, terms, QStringLiteral("Id"), QString())).isEmpty())
        return false;
    if (isFile) {
        const QString olderName = GetRegStr(older, QStringLiteral("File"));
        const QString newName = GetRegStr(text, QStringLiteral("File"));
        // Both names are joined to folder paths below; if either does not pass, neither file nor
        // record is imported.
        if (!IsPlainFileName(olderName) || !IsPlainFileName(newName))
            return false;
        const QString source = QDir(adjuntosFolder()).filePath(olderName);
        const QFileInfo sourceInfo(source);
        if (!sourceInfo.isFile())
            return false;
        const QString target = Datos + newName;
        // An equal modification time is taken as the same file, which spares reading and hashing
        // it. The record is then left out as well.
        if (m_files.fileDate(target) == FromQDateTime(sourceInfo.lastModified()))
            return false;
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.readAll();
        QByteArray present;
        if (m_files.cargaFicheroBytes(target, present) && Sha1(present) == Sha1(bytes))
            return false;
        // The rethrown error names the source file. ImportRow and ImportAll do not catch it, so it
        // ends the run with this row not marked Ok.
        try {
            m_files.grabaFicheroBytes(target, bytes);
        } catch (const AppError&) {
            throw AppError(QStringLiteral("Error: DI71-313 \"%1\"").arg(source.toUpper()));
        }
        ++m_counts.files;
    }
    // Posted after its file is stored, so a failed write leaves no record pointing to a missing
    // file. The older id is not kept: a new one is requested within the same kind, from "13000000"
    // for kind 13.
    m_facade.PostReg(m_facade.GetNextId(id.left(2) + QStringLiteral("000000")), text);
    return true;
}

} // namespace legacy
