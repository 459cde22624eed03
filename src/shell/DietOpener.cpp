#include "shell/DietOpener.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/RecordText.h"
#include "platform/dataset/DataSet.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/RedrawLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString OldExtension = QStringLiteral(".VM8D");
const QString NewExtension = QStringLiteral(".VM11D");
const QString FolderDiets = QStringLiteral("DietasCarpeta/");

QString withoutFolder(const QString& path)
{
    QString p = path;
    p.replace(u'\\', u'/');
    return p.mid(p.lastIndexOf(u'/') + 1);
}

} // namespace

QString DietOpener::underDataRoot(const QString& fn) const
{
    // Records and menus name files with "\\" as the folder separator.
    QString name = fn;
    name.replace(u'\\', u'/');
    const QString path = QDir::cleanPath(name.startsWith(m_c.dataRoot) ? name : m_c.dataRoot + name);
    // A file name taken from a record must not lead out of the data folders.
    if (!path.startsWith(QDir::cleanPath(m_c.dataRoot) + u'/'))
        throw AppError(QStringLiteral("E7303ufm: El fichero no está en la carpeta del programa: ") + fn);
    return path;
}

QString DietOpener::tra(const QString& s) const
{
    return m_c.tra ? m_c.tra(s) : s;
}

bool DietOpener::fetch(const QString& path) const
{
    if (m_c.fetchFile)
        return m_c.fetchFile(path);
    return QFileInfo(path).isFile();
}

void DietOpener::CargarFrmMainTRV()
{
    if (m_c.filePage)
        m_c.filePage->hideChangesPanel();
    if (!m_c.dietWindow)
        throw AppError(tra(QStringLiteral("La ventana de dietas no está disponible.")));
    if (m_c.dietWindow->exists())
        return;
    m_c.dietWindow->create();
}

QString DietOpener::ConvertedName(const QString& fn) const
{
    return underDataRoot(fn.left(fn.size() - OldExtension.size()) + NewExtension);
}

void DietOpener::convertOldDiet(const QString& fn, const QString& newName)
{
    const QString oldPath = underDataRoot(fn);
    CargarFrmMainTRV();
    m_c.dietWindow->convertOldDiet(oldPath, newName);
    // The older diet goes only when its new file is there.
    if (!FileExistsNotEmpty(newName))
        throw AppError(QStringLiteral("E9305UFMABS: No se pudo convertir la dieta: ") + fn);
    if (newName.contains(FolderDiets) || newName.contains(QStringLiteral("DietasCarpeta\\"))) {
        QFile::remove(oldPath);
        return;
    }
    // A patient's diet: its attached-file record names the new file.
    const QString oldFile = withoutFolder(fn);
    const QString newFile = withoutFolder(newName);
    qint64 lineId = 0;
    if (m_c.facade->Registros().active()) {
        dataset::DataSet lookup;
        lookup.cloneCursor(m_c.facade->Registros());
        for (lookup.first(); !lookup.eof(); lookup.next()) {
            if (lookup.fieldByName(u"Campos").asString().contains(oldFile)) {
                lineId = lookup.fieldByName(u"LineId").asLargeInt();
                break;
            }
        }
    }
    if (lineId == 0)
        throw AppError(QStringLiteral("E6752: Internal Error with file \"") + oldFile + u'"');
    const QString id = QString::number(lineId);
    QString reg = m_c.facade->GetReg(id);
    SetRegStr(reg, QStringLiteral("File"), newFile);
    const QString name = newFile.mid(id.size() + 1);
    SetRegStr(reg, QStringLiteral("Nombre"), name);
    SetRegStr(reg, QStringLiteral("Texto"), name);
    m_c.facade->PostReg(id, reg);
}

void DietOpener::AbrirVelmora(QString fn, bool, bool BorrarFechaCierre)
{
    if (m_c.filePage)
        m_c.filePage->hideChangesPanel();
    if (!m_c.dietWindow)
        throw AppError(tra(QStringLiteral("La ventana de dietas no está disponible.")));
    if (fn.endsWith(OldExtension, Qt::CaseInsensitive)) {
        const QString newName = ConvertedName(fn);
        if (!QFileInfo::exists(newName))
            convertOldDiet(fn, newName);
        fn = newName;
    }

    ClientRedrawLocker locked(*m_c.redrawLock);
    CargarFrmMainTRV();
    const QString patient = m_c.facade ? m_c.facade->NombrePaciente : QString();
    if (!fn.isEmpty()) {
        const QString path = underDataRoot(fn);
        if (fetch(path)) {
            if (!fn.endsWith(QLatin1String("VM11D"), Qt::CaseInsensitive))
                throw AppError(tra(QStringLiteral("Formato Desconocido")) + QStringLiteral(": ") + fn);
            m_c.dietWindow->loadDiet(path, BorrarFechaCierre);
            m_c.dietWindow->present(fn, patient);
        } else if (m_c.showMessage) {
            m_c.showMessage(tra(QStringLiteral("Error")) + u' ' + tra(QStringLiteral("Fichero no encontrado")),
                            tra(QStringLiteral("El fichero \"%s\" no se encuentra en el disco.")).replace(
                                QStringLiteral("%s"), fn.toUpper()));
        }
    } else {
        m_c.dietWindow->loadFormat(QStringLiteral("Normal"));
        m_c.dietWindow->present(QString(), patient);
    }
    if (m_c.afterOpen)
        m_c.afterOpen();
}

QString ObtenerBancoActual_o_Preguntar(const QString& dataRoot, const QString& rememberedBank,
                                       const std::function<QString()>& chooser)
{
    const QString folder = dataRoot + QStringLiteral("Bancos/");
    const QString remembered = rememberedBank.isEmpty() ? QStringLiteral("Estandar2022.VM11B") : rememberedBank;
    QString candidate = folder + QFileInfo(withoutFolder(remembered)).completeBaseName() + QStringLiteral(".VM11B");
    if (FileExistsNotEmpty(candidate))
        return candidate;
    candidate = folder + QStringLiteral("Estandar2022.VM11B");
    if (!FileExistsNotEmpty(candidate))
        return candidate;
    const QString chosen = chooser ? chooser() : QString();
    if (!QFileInfo(chosen).isFile())
        throw AppError(QStringLiteral("E9304UFMABS: Invalid BDA file."));
    return chosen;
}
