// The diet window's conversion of a diet of the previous generation (".VM8D")
// into a diet file.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DietFileVM8D.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "shell/ShellContext.h"

#include <QFile>

namespace {

// What identifies a diet as written: its lists, its header values and its name.
bool sameDiet(const DietFile::DietValues& read, const TDieta_Q11& dieta, const tArrayCCa& cca, const QString& nombre)
{
    const DietFile::TypeLists a = DietFile::typeLists(read.diet, read.cca);
    const DietFile::TypeLists b = DietFile::typeLists(dieta, cca);
    return a.ListaCCA == b.ListaCCA && a.ListaComidas == b.ListaComidas && a.ListaPlatos == b.ListaPlatos
           && read.patientName == nombre && read.diet.FechaInicio == dieta.FechaInicio
           && read.diet.DataBank.Fichero == dieta.DataBank.Fichero && read.diet.Exclusiones == dieta.Exclusiones
           && read.diet.ComidasTextos == dieta.ComidasTextos;
}

void removeFile(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    QFile::remove(path);
}

} // namespace

void TFrmMainABS::ConvertOldDiet(const QString& oldPath, const QString& newPath)
{
    ReleaseAutomata();
    OldDietPorts ports;
    if (m_context)
        ports.ini = &m_context->appIni();
    ports.chooseBank = seleccionaUnBDA;
    ports.ask = [](const QString& title, const QString& text, const QString& buttons) {
        return CallMessageDlgChoice(title, text, buttons, 1, true);
    };
    ports.progress = [](const QString& text) { ShowProgress(text, ProgressShowText); };
    ports.tra = [this](const QString& s) { return Tra(s); };

    CargarGuardarDietaNoABS(doc, *fileCtx, ports, oldPath, cgCargar);
    undo.clear();
    try {
        CargarGuardarDietaABS(doc, *fileCtx, newPath, cgGuardar);
        // The older diet may be removed only once its new file holds it.
        const DietFile::DietValues back = DietFile::readDietFile(m_programFolder, newPath);
        if (!sameDiet(back, VM_Q11->Dieta, VM_Q11->CCA, doc.NombrePaciente))
            throw AppError(QStringLiteral("E9306UFMABS: La dieta convertida no coincide con la original: ") + newPath);
    } catch (...) {
        removeFile(newPath);
        throw;
    }
    doc.FullFilePath = newPath;
    doc.saveEnabled = false;
}
