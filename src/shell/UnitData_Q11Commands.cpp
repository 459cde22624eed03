// The data module's text-command service and its record walk.

#include "shell/AccessRights.h"
#include "shell/TextCommandService.h"
#include "shell/UnitData_Q11.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TextCommandService& TData_Q11::FileData()
{
    // Built on the first call and kept, so its root and file name are the ones of that moment. A
    // data file X/Datos/Datos.QB11 gives the root X.
    if (!m_fileData) {
        // Requests are confined to the data root, the folder that holds "Datos".
        const QString dataFile = FileName();
        const QString root = dataFile.isEmpty() ? QCoreApplication::applicationDirPath()
                                                : QFileInfo(dataFile).absoluteDir().absoluteFilePath(QStringLiteral(".."));
        m_fileData = std::make_unique<TextCommandService>(QDir::cleanPath(root));
        m_fileData->dataFile = dataFile;
        m_fileData->backupDaily = [this] { return HacerBackUpDia(); };
        m_fileData->backupTimed = [this] { return HacerBackUp(); };
        // Reads m_session each time it runs, so a session set after the service was built still
        // counts.
        m_fileData->refusal = [this](const QString& command) {
            return m_session ? TextCommandRefusal(*m_session, command) : QString();
        };
    }
    return *m_fileData;
}

QString TData_Q11::ProcesaComando(const QString& s, QString& User, const QString& UserName,
                                  dataset::DataSet* CdsLocal)
{
    Q_UNUSED(User);
    Q_UNUSED(UserName);
    auto lock = LockStore();
    TextCommandService& service = FileData();
    // Lends the caller's dataset to the service for this one command. The search walks every row
    // from the first and compares ids as text, so it moves the dataset's current row.
    service.findLine = [CdsLocal](const QString& id, QString* campos) {
        if (!CdsLocal || !CdsLocal->active() || CdsLocal->fieldCount() < 2)
            return false;
        for (CdsLocal->first(); !CdsLocal->eof(); CdsLocal->next())
            if (CdsLocal->field(0).asString() == id) {
                *campos = CdsLocal->field(1).asString();
                return true;
            }
        return false;
    };
    const QString reply = service.ProcesaComando(s);
    // The dataset belongs to the caller and may be gone by the next command, so the service must
    // not keep the pointer.
    service.findLine = nullptr;
    return reply;
}

QString TData_Q11::ProcesaComandoBytes(const QString& s, QByteArray& bytes)
{
    auto lock = LockStore();
    return FileData().ProcesaComandoBytes(s, bytes);
}

// Needs a cursor ordered by id, and leaves it moved. With id "10", dt 9 and rows 10, 12 (stamp 5)
// and 15 (stamp 0), it steps off 10, skips 12 and returns "15".
QString TData_Q11::BuscaSiguienteIdPosteriorA(const QString& id, TDateTime dt, db::Cursor* Cds)
{
    auto lock = LockStore();
    db::Cursor& c = Cds ? *Cds : TbMain();
    bool ok = false;
    const qint64 from = id.trimmed().toLongLong(&ok);
    if (!ok || c.isEmpty())
        return {};
    c.findNearest({from});
    qint64 at = c.value(IxId).toLongLong();
    // The nearest row can lie before the id asked for, when no later one exists.
    if (at < from)
        return {};
    if (at == from && !c.next())
        return {};
    if (dt > 0) {
        while (!c.eof()) {
            const double stamp = c.value(IxFechaRecUtc).toDouble();
            // A stamp of 0 means unstamped and ends the walk like a recent one, so such records
            // are not passed over.
            if (!(stamp > 0 && stamp < dt))
                break;
            c.next();
        }
        if (c.eof())
            return {};
    }
    at = c.value(IxId).toLongLong();
    return at > from ? QString::number(at) : QString();
}
