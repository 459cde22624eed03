#include "shell/RecordFacade.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/NumberText.h"
#include "core/PatientFileNames.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessLog.h"
#include "shell/CurrentPatient.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/RecordKinds.h"
#include "shell/RecordListQuery.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cmath>

namespace {

using namespace RecordKinds;

// The kinds a patient owns, deleted with it.
constexpr int PatientOwnedKinds[] = {Acciones, ApuntesContables, SaldosContables, ValoresAnaliticas,
                                     Citas, Caracteristicas, CaracteristicasFitness};
const QString DatosFolder = QStringLiteral("Datos\\");
// The INI section named after the main window.
const QString MainWindowSection = QStringLiteral("FrmMDI");

qint64 idFromText(const QString& text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw AppError(u'\'' + text + QStringLiteral("' is not a valid integer value"));
    return id;
}

bool isEmptyId(const QString& id)
{
    return id.isEmpty() || id == QStringLiteral("0");
}

QString idText(qint64 id)
{
    return QString::number(id);
}

} // namespace

RecordFacade::RecordFacade(TData_Q11& data, AccessLog& accessLog, ModuleHooks& hooks, const QString& programFolder)
    : m_data(data)
    , m_log(accessLog)
    , m_hooks(hooks)
    , m_programFolder(programFolder)
    , m_tra([](const QString& text) { return ModDic().Tra(text, text); })
    , m_nowLocal(&NowLocal)
    , m_patient(std::make_unique<CurrentPatient>([this](const QString& kind) { return GetNextId(kind); }))
{
    // The store calls this inside the write's own transaction, so the record
    // and its log row commit together or not at all.
    m_data.SetAccessLogHook(
        [this](const QString& accion, qint64 id, const QString& campos, bool isStored) {
            if (isStored)
                m_log.appendStoredRecord(m_data.Db(), logTime(), currentUser(), accion, id, campos);
            else
                logLocked(accion, campos);
        },
        [this](qint64 id) { m_log.beforeRecordChange(m_data.Db(), id); });
}

RecordFacade::~RecordFacade()
{
    m_data.SetAccessLogHook({});
}

void RecordFacade::setClock(std::function<TDateTime()> nowLocal)
{
    m_nowLocal = std::move(nowLocal);
}

// ---- Records -------------------------------------------------------------

QString RecordFacade::GetReg(qint64 id)
{
    if (id == 0)
        return {};
    return m_data.GetRecord(id);
}

QString RecordFacade::GetReg(const QString& id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    return GetReg(ok ? n : 0);
}

bool RecordFacade::PostReg(const QString& vId, const QString& vCampos, bool vSinRec)
{
    if (isEmptyId(vId))
        return false;
    const qint64 id = idFromText(vId);
    bool written = false;
    inWriteTransaction(
        vId, [&] { written = m_data.PostRecord(id, vCampos, vSinRec ? TData_Q11::Stamp::Keep : TData_Q11::Stamp::Now); },
        true);
    // An id the store refuses (below 1) wrote nothing: no success, no effects.
    if (!written)
        return false;
    afterWrite(id);
    return true;
}

int RecordFacade::PostMissingRegs(const QList<QPair<QString, QString>>& records)
{
    if (records.isEmpty())
        return 0;
    QList<qint64> written;
    inWriteTransaction(records.first().first, [&] {
        written.clear();
        for (const auto& [id, campos] : records) {
            if (isEmptyId(id))
                continue;
            const qint64 n = idFromText(id);
            if (!m_data.GetRecord(n).isEmpty())
                continue;
            if (m_data.PostRecord(n, campos, TData_Q11::Stamp::Now))
                written.append(n);
        }
    });
    // One re-arming of the cloud-status cycle covers the whole batch.
    if (!written.isEmpty())
        afterWrite(written.last());
    return int(written.size());
}

void RecordFacade::InOneTransaction(const std::function<void()>& batch)
{
    auto lock = m_data.LockStore();
    const WriteTimePin pin(*this);
    m_log.ensureOpen(m_data.Db(), logTime());
    {
        db::Database::Transaction tx(m_data.Db());
        batch();
        tx.commit();
    }
    // The log rows of the batch, committed with it, go into the log file.
    m_log.flush(m_data.Db());
}

void RecordFacade::inWriteTransaction(const QString& id, const std::function<void()>& write, bool writeIsWhole)
{
    auto lock = m_data.LockStore();
    const WriteTimePin pin(*this);
    m_log.ensureOpen(m_data.Db(), logTime());
    try {
        // Inside a caller's batch, a write that the store already keeps
        // whole (one record with its log rows) needs no savepoint of its own.
        if (writeIsWhole && m_data.Db().transactionDepth() > 0) {
            write();
            return;
        }
        db::Database::Transaction tx(m_data.Db());
        write();
        tx.commit();
        // The log rows of the write, committed with it, go into the log file.
        m_log.flush(m_data.Db());
    } catch (const db::DbError& e) {
        throw AppError(QStringLiteral("E7301ufm: No se pudo grabar el registro ") + id
                       + QStringLiteral(" con su línea del registro de accesos ") + m_log.filePath() + u'|'
                       + e.message());
    }
}

bool RecordFacade::DeleteReg(const QString& id, bool SinRec)
{
    if (isEmptyId(id))
        return false;
    const qint64 n = idFromText(id);
    inWriteTransaction(id, [&] { deleteLocked(n, id, SinRec); }, true);
    afterWrite(n);
    return true;
}

namespace {

[[noreturn]] void RaiseNotFound(const QString& idGiven)
{
    throw AppError(QStringLiteral("E7254ufm: ID not found. ") + idGiven);
}

} // namespace

void RecordFacade::deleteLocked(qint64 id, const QString& idGiven, bool sinRec)
{
    if (!m_data.DeleteRecord(id, sinRec ? TData_Q11::Stamp::Keep : TData_Q11::Stamp::Now))
        RaiseNotFound(idGiven);
}

QString RecordFacade::GetList(qint64 Desde, qint64 Hasta, const QString& Con, const QString& Orden, const QString& Sin,
                              const QString& CampoRango, const QString& RangoDesde, const QString& RangoHasta,
                              int nPagina, const QString& RegIni, const QString& RegFin)
{
    const ListQuery q = BuildListQuery(Desde, Hasta, Con, Orden, Sin, CampoRango, RangoDesde, RangoHasta, nPagina,
                                       RegIni, RegFin);
    std::vector<ListRow> rows;
    {
        rows = m_data.ReadListRows(q);
    }
    return OrderedIds(std::move(rows), Orden);
}

QString RecordFacade::GetNextId(const QString& millon)
{
    return idText(m_data.NextID(idFromText(millon)));
}

bool RecordFacade::WasDeleted(const QString& id)
{
    const qint64 n = idFromText(id);
    return n > 0 && m_data.WasDeleted(n);
}

bool RecordFacade::postNew(const QString& millon, const QString& campos)
{
    // The new id is drawn and written under one hold of the lock, so the
    // other thread cannot take the same id in between.
    auto lock = m_data.LockStore();
    return PostReg(GetNextId(millon), campos);
}

bool RecordFacade::IsPlainDataFileName(const QString& name)
{
    return IsPlainFileName(name);
}

bool RecordFacade::IsStoreFileName(const QString& name)
{
    // The data file, its journals and its dated backups (Datos.<stamp>.QB11).
    static const QRegularExpression store(QStringLiteral("\\.QB11(-wal|-shm|-journal)?$|\\.Abs_LOG"),
                                          QRegularExpression::CaseInsensitiveOption);
    return store.match(name.trimmed()).hasMatch();
}

bool RecordFacade::IsAttachmentOf(const QString& name, const QString& ownerId)
{
    // The name's own checks first: most records name no file at all.
    if (name.size() <= ownerId.size() + 1 || !name.startsWith(ownerId) || name[ownerId.size()] != u'_')
        return false;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(ownerId).hasMatch() || ownerId.toLongLong() <= 0)
        return false;
    return IsPlainDataFileName(name) && !IsStoreFileName(name);
}

namespace {

void RefuseHeaderOrFixed(const QString& digits, const QString& id)
{
    if (digits.endsWith(QStringLiteral("000000")) || digits.startsWith(QStringLiteral("14")))
        throw AppError(QStringLiteral("E7974: Invalid Delete Id: ") + id);
}

} // namespace

bool RecordFacade::BorraRegistroYRelacionados(const QString& id)
{
    RefuseHeaderOrFixed(id, id);
    const qint64 n = idFromText(id);
    // Spaces, a sign or leading zeros must not carry a header or fixed
    // record past the check: it applies to the id's own digits too.
    RefuseHeaderOrFixed(idText(n), id);
    QStringList filesToDelete;
    inWriteTransaction(id, [&] { deleteRelatedLocked(n, filesToDelete, readLocked(n, id)); });
    deleteFilesOf(filesToDelete);
    afterWrite(n);
    return true;
}

int RecordFacade::BorraRegistrosYRelacionados(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return 0;
    for (qint64 n : ids)
        RefuseHeaderOrFixed(idText(n), idText(n));
    QStringList filesToDelete;
    int deleted = 0;
    qint64 lastPatient = 0;
    inWriteTransaction(idText(ids.first()), [&] {
        filesToDelete.clear();
        deleted = 0;
        for (qint64 n : ids) {
            const std::optional<QString> campos = m_data.ReadRecord(n);
            if (!campos)
                continue;
            deleteRelatedLocked(n, filesToDelete, *campos);
            ++deleted;
            if (IsPatientId(n))
                lastPatient = n;
        }
    });
    deleteFilesOf(filesToDelete);
    // One re-arming of the cloud-status cycle, and one refresh of the
    // patient list when patients went, cover the whole batch.
    if (lastPatient != 0)
        afterWrite(lastPatient);
    else if (deleted > 0)
        afterWrite(ids.last());
    return deleted;
}

void RecordFacade::deleteFilesOf(const QStringList& filesToDelete)
{
    // Files go only once their records are gone for good.
    if (DataFolderFilesHook* files = m_hooks.dataFolderFiles) {
        for (const QString& path : filesToDelete) {
            if (files->fileExists(path, false))
                files->deleteFile(path);
        }
    }
}

QString RecordFacade::readLocked(qint64 id, const QString& idGiven)
{
    std::optional<QString> campos = m_data.ReadRecord(id);
    if (!campos)
        RaiseNotFound(idGiven);
    return std::move(*campos);
}

void RecordFacade::deleteRelatedLocked(qint64 id, QStringList& filesToDelete,
                                       const QString& campos)
{
    const QString canonical = idText(id);
    if (IsPatientId(id)) {
        for (int kind : PatientOwnedKinds) {
            const ListQuery q = BuildListQuery(FirstIdOfKind(kind), 0,
                                               QStringLiteral("<124>Ref:") + canonical + QStringLiteral("<124>"),
                                               QStringLiteral("Fecha"), {}, {}, {}, {}, -1, {}, {});
            const QString ids = OrderedIds(m_data.ReadListRows(q), QStringLiteral("Fecha"));
            for (int i = 1; i <= PipeCount(ids); ++i) {
                const qint64 child = PipeItem(ids, i).toLongLong();
                deleteRelatedLocked(child, filesToDelete, readLocked(child, idText(child)));
            }
        }
        // The patient's own files: the id is always its eight digits here.
        if (DataFolderFilesHook* files = m_hooks.dataFolderFiles) {
            const QString names = files->hacerDir(DatosFolder + canonical + QStringLiteral("_*.*"), false);
            for (int i = 1; i <= PipeCount(names); ++i) {
                const QString name = PipeItem(names, i);
                if (IsAttachmentOf(name, canonical))
                    filesToDelete << DatosFolder + name;
            }
        }
    }
    if (IsPatientId(id) || KindOfId(id) == Acciones) {
        const QString file = GetRegStr(campos, QStringLiteral("File"));
        // The item comes from user entry and from synchronised data: only a
        // file the system named after this record or its patient goes with
        // it, never the store's own files or another owner's.
        const QString patient = IsPatientId(id) ? canonical : GetRegStr(campos, QStringLiteral("Ref")).trimmed();
        if (IsAttachmentOf(file, canonical) || IsAttachmentOf(file, patient))
            filesToDelete << DatosFolder + file;
        else if (!file.trimmed().isEmpty())
            logLocked(QStringLiteral("Fichero no borrado"), QStringLiteral("|Id:") + canonical
                                                                 + QStringLiteral("|File:") + file + u'|');
    }
    // The text read under this lock stands for the row: it is not sought again.
    m_data.DeleteRecord(id, TData_Q11::Stamp::Now, &campos);
}

// ---- Access log and activity --------------------------------------------

QString RecordFacade::currentUser() const
{
    return m_session ? m_session->NombreUsuario : AccessLog::NoSessionUser;
}

void RecordFacade::logLocked(const QString& accion, const QString& texto)
{
    m_log.append(m_data.Db(), logTime(), currentUser(), accion, texto);
}

void RecordFacade::AbrirRegistroDeAccesos()
{
    auto lock = m_data.LockStore();
    m_log.ensureOpen(m_data.Db(), m_nowLocal());
}

void RecordFacade::CerrarRegistroDeAccesos()
{
    auto lock = m_data.LockStore();
    m_log.close(m_data.Db(), m_nowLocal());
}

void RecordFacade::LogAccess(const QString& Accion, const QString& Texto)
{
    auto lock = m_data.LockStore();
    m_log.ensureOpen(m_data.Db(), m_nowLocal());
    logLocked(Accion, Texto);
}

void RecordFacade::Registra_Actividad_Usuario_TRV(tTipoActividad Tipo)
{
    if (!m_session)
        return;
    QString reg;
    SetRegDate(reg, QStringLiteral("Fecha"), m_nowLocal());
    SetRegStr(reg, QStringLiteral("Ref"), QString::number(m_session->IdUsuario));
    SetRegStr(reg, QStringLiteral("Name"), m_session->NombreUsuario);
    SetRegStr(reg, QStringLiteral("Acción"), QString::number(int(Tipo)));
    SetRegStr(reg, QStringLiteral("Session"), m_session->SesionActividad());
    postNew(QStringLiteral("28000000"), reg);
}

// ---- Effects on windows ---------------------------------------------------

void RecordFacade::runOnUiThread(std::function<void()> effect)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        effect();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(effect), Qt::QueuedConnection);
}

void RecordFacade::afterWrite(qint64 id)
{
    CloudStatusHook* cloud = m_hooks.cloudStatus;
    PatientListHook* patientList = idText(id).startsWith(QStringLiteral("12")) ? m_hooks.patientList : nullptr;
    if (!cloud && !patientList)
        return;
    runOnUiThread([cloud, patientList] {
        if (cloud)
            cloud->rearmAfterWrite();
        if (patientList)
            patientList->closeDataset();
    });
}

// ---- Attached files -------------------------------------------------------

QString RecordFacade::GetPathAdjuntos()
{
    return DatosFolder;
}

QString RecordFacade::GetPathAdjuntosWID(const QString& id) const
{
    return DatosFolder + (id.isEmpty() ? idText(IdPacienteActual()) : id) + u'_';
}

QString RecordFacade::GetFileNameTXE(const QString& id)
{
    return DatosFolder + id + patientfiles::NotesSuffix();
}

// ---- Current patient ------------------------------------------------------

dataset::DataSet& RecordFacade::Registros()
{
    return m_patient->Registros();
}

qint64 RecordFacade::IdPacienteActual() const
{
    return m_patient->Tag;
}

QString RecordFacade::GetNombrePaciente(const QString& id)
{
    const QString reg = GetReg(id);
    return (GetRegStr(reg, QStringLiteral("Nombre")) + u' ' + GetRegStr(reg, QStringLiteral("Apellidos"))).trimmed();
}

bool RecordFacade::CargarPacienteID(const QString& Id, bool AndShow)
{
    if (m_hooks.filePage)
        m_hooks.filePage->hideChangesPanel();
    m_patient->empty();
    const QString reg = GetReg(Id);
    if (reg.isEmpty()) {
        CallBeep();
        return false;
    }
    const qint64 id = Id.trimmed().toLongLong();
    NombrePaciente = (GetRegStr(reg, QStringLiteral("Nombre")).trimmed() + u' '
                      + GetRegStr(reg, QStringLiteral("Apellidos")))
                         .trimmed();
    m_patient->Tag = id;
    if (patientChanged)
        patientChanged();
    const QString ids = idText(id) + u'|'
                        + GetList(FirstIdOfKind(Acciones), LastIdOfKind(Acciones),
                                  QStringLiteral("<124>Ref:") + idText(id) + QStringLiteral("<124>"),
                                  QStringLiteral("Fecha"), {});
    for (int i = 1; i <= PipeCount(ids); ++i) {
        const qint64 lineId = PipeItem(ids, i).toLongLong();
        const QString campos = GetReg(lineId);
        if (!campos.isEmpty())
            m_patient->addLoaded(lineId, campos, m_tra);
    }
    if (m_hooks.filePage)
        m_hooks.filePage->closeDataTable();
    if (AndShow && m_appIni)
        m_appIni->WriteString(QStringLiteral("Last"), QStringLiteral("IDPaciente"), idText(id));
    if (AndShow && m_hooks.filePage)
        m_hooks.filePage->showPatient(pageRequest());
    return true;
}

PatientPageShow RecordFacade::pageRequest()
{
    PatientPageShow request;
    request.patientId = idText(m_patient->Tag);
    // The end of the newest record's day (the first row is the patient's own).
    dataset::DataSet& registros = m_patient->Registros();
    TDateTime day = m_nowLocal();
    if (registros.recordCount() >= 2) {
        registros.first();
        registros.next();
        day = registros.fieldByName(u"Fecha").asDateTime();
        registros.first();
    }
    request.selectedDay = std::floor(day) + 0.99999;
    request.restricted = m_session && m_session->TienePrivilegios(QStringLiteral("S"));
    if (m_hooks.chartStyles) {
        const QStringList styles = m_hooks.chartStyles->styleNames();
        const QString firstStyle = styles.isEmpty() ? QString() : styles.first();
        request.chartStyleName = m_appIni ? m_appIni->ReadString(MainWindowSection,
                                                                 QStringLiteral("UltimoGraficoEvolutivo"), firstStyle)
                                          : firstStyle;
        if (!request.chartStyleName.isEmpty())
            request.chartStyleContent = m_hooks.chartStyles->styleContent(request.chartStyleName);
    }
    return request;
}

void RecordFacade::CerrarPaciente()
{
    if (m_hooks.filePage) {
        m_hooks.filePage->hideChangesPanel();
        m_hooks.filePage->closeDataTable();
    }
    m_patient->close();
    NombrePaciente.clear();
    if (patientChanged)
        patientChanged();
}

double RecordFacade::BuscaValor(const QString& NombreCampo, const QString& NombreTabla, TDateTime DesdeFecha,
                                TDateTime HastaFecha)
{
    return takeFound(m_patient->buscaValor(NombreCampo, NombreTabla, DesdeFecha, HastaFecha), true).toDouble();
}

QString RecordFacade::BuscaValorStr(const QString& NombreCampo, const QString& NombreTabla)
{
    return takeFound(m_patient->buscaValorStr(NombreCampo, NombreTabla), false).toString();
}

double RecordFacade::BuscaValorEnSerial(const QString& NombreCampo, TDateTime DesdeFecha, TDateTime HastaFecha)
{
    return takeFound(m_patient->buscaValorEnSerial(NombreCampo, DesdeFecha, HastaFecha), true).toDouble();
}

QVariant RecordFacade::takeFound(const CurrentPatient::Found& found, bool asNumber)
{
    BuscaValorRegistroCompleto.clear();
    if (!found.found)
        return asNumber ? QVariant(0.0) : QVariant(QString());
    BuscaValorRegistroCompleto = found.campos;
    BuscaValorRegistroId = found.lineId;
    return asNumber ? QVariant(CurrentPatient::ValueAsNumber(found.value)) : QVariant(found.value);
}

QString RecordFacade::relativeToProgramFolder(const QString& path) const
{
    const QString folder = QDir::cleanPath(m_programFolder);
    if (path.compare(folder, Qt::CaseInsensitive) == 0)
        return {};
    for (const QString& prefix : {folder + u'/', QDir::toNativeSeparators(folder) + u'\\'}) {
        if (path.startsWith(prefix, Qt::CaseInsensitive))
            return path.mid(prefix.size());
    }
    return path;
}

void RecordFacade::BorrarFichero_CeroBytes(const QString& fp)
{
    // Only a file inside the program folder is ever emptied.
    const QString path = LocalDataFolderFiles::InsideProgramFolder(m_programFolder, fp);
    if (path.isEmpty())
        throw AppError(QStringLiteral("E7303ufm: El fichero no está en la carpeta del programa: ") + fp);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("E7302ufm: No se puede vaciar el fichero ") + QDir::toNativeSeparators(path)
                       + u'|' + file.errorString());
}

void RecordFacade::AgregarRegistroDeAdjunto(const QString& fn, TDateTime EnFecha)
{
    const qint64 patient = m_patient->Tag;
    if (patient == 0)
        return;
    const QString name = QFileInfo(QString(fn).replace(u'\\', u'/')).fileName();
    dataset::DataSet& registros = m_patient->Registros();
    dataset::DataSet cursor;
    cursor.cloneCursor(registros);
    for (cursor.first(); !cursor.eof(); cursor.next()) {
        if (cursor.fieldByName(u"Tabla").asString() == QStringLiteral("Fichero")
            && cursor.fieldByName(u"Campos").asString().contains(name))
            return;
    }
    if (EnFecha == 0 && m_hooks.dataFolderFiles)
        EnFecha = m_hooks.dataFolderFiles->fileDate(fn);
    const QString shownName = name.mid(name.indexOf(u'_') + 1);
    QString reg;
    SetRegStr(reg, QStringLiteral("Tabla"), QStringLiteral("Fichero"));
    SetRegStr(reg, QStringLiteral("Ref"), idText(patient));
    SetRegStr(reg, QStringLiteral("File"), name);
    SetRegDate(reg, QStringLiteral("Fecha"), EnFecha);
    SetRegStr(reg, QStringLiteral("Nombre"), shownName);
    SetRegStr(reg, QStringLiteral("Texto"), shownName);
    bool written = false;
    try {
        written = postNew(QStringLiteral("13"), reg);
    } catch (const AppError&) {
        written = false;
    }
    if (!written) {
        CallMessageDlgChoice({}, QStringLiteral("Error ARDA5782"), QStringLiteral("Aceptar=Aceptar"), 1, true);
        return;
    }
    CargarPacienteID(idText(patient), true);
}

void RecordFacade::RegistrarFicheroParaSincro(const QString& fp)
{
    const QString path = relativeToProgramFolder(fp);
    if (path.isEmpty())
        return;
    const QString item = QStringLiteral("|File:") + path + u'|';
    auto lock = m_data.LockStore();
    QString found;
    {
        db::Query q(m_data.Db(), QStringLiteral("SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? ORDER BY Id"),
                    {FirstIdOfKind(FicherosEnLineas), LastIdOfKind(FicherosEnLineas)});
        while (q.next()) {
            if (q.text(1).contains(item, Qt::CaseInsensitive)) {
                found = QString::number(q.integer(0));
                break;
            }
        }
    }
    if (!found.isEmpty()) {
        PostReg(found, GetReg(found));
        return;
    }
    QString reg;
    SetRegStr(reg, QStringLiteral("File"), path);
    postNew(QString::number(FicherosEnLineas), reg);
}

QString RecordFacade::GetNombreConsulta(int i)
{
    if (i == 0)
        return m_tra(QStringLiteral("Sin Asignar"));
    const QString name = GetRegStr(GetReg(IdCabeceraConsultas + i), QStringLiteral("Nombre"));
    return name.isEmpty() ? m_tra(QStringLiteral("Consulta")) + u' ' + QString::number(i) : name;
}

QString RecordFacade::GetNombreEstado(int i) const
{
    static const QString fixed[] = {QStringLiteral("Activo"), QStringLiteral("En Espera"), QStringLiteral("Inactivo"),
                                    QStringLiteral("Alerta")};
    if (i >= 0 && i < 4)
        return fixed[i];
    return m_tra(QStringLiteral("Estado")) + u' ' + QString::number(i);
}

bool RecordFacade::ComprobarRGPDdelPacienteActual_TRV() const
{
    // The consent date (`FechaRGPD`) is not acted on: the report goes on.
    return false;
}
