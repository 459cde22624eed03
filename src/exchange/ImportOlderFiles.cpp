/*
 * Works out where an older source keeps its banks, photos, advice sheets and folder diets, and
 * brings them into the program folder. CarpetasDeOrigen turns the source's kind and path into
 * folders and masks, and FicherosNoVacios lists what lies there for both the counts and the steps.
 * Banks go through one of two converters chosen by the source kind; the other files are copied
 * byte for byte by copiar. The folders and the file counter belong to the caller and are held by
 * reference, so a bank folder picked by hand and each file counted show up there too.
 */
#include "exchange/ImportOlderFiles.h"

#include "core/Errors.h"
#include "core/UnitModDic.h"
#include "diet/UnitVelmora_Q11.h"
#include "foodbank/OlderBanks.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// Only the first "%s" is filled, and a text without one comes back unchanged, so a translation
// that lacks the mark still shows.
QString Fill(QString text, const QString& value)
{
    const qsizetype at = text.indexOf(u"%s"_s);
    if (at >= 0)
        text.replace(at, 2, value);
    return text;
}

QString WithSlash(const QString& folder)
{
    // cleanPath drops a closing slash first, so "C:/Prog/Datos" and "C:/Prog/Datos/" both give
    // "C:/Prog/Datos/".
    return QDir::cleanPath(folder) + u'/';
}

} // namespace

OlderFileFolders CarpetasDeOrigen(ttTipoOrigen tipo, const QString& source)
{
    OlderFileFolders f;
    const QString folder = QFileInfo(source).absolutePath();
    const QString parent = QFileInfo(folder).absolutePath();
    switch (tipo) {
    case ttTipoOrigen::ttOrvane8:
        f.Bancos = WithSlash(parent + u"/Recursos/Bancos"_s);
        f.MascaraBancos = u"*.VM8B"_s;
        f.FotoRecetas = WithSlash(folder + u"/Adjuntos"_s);
        f.Premisas = WithSlash(parent + u"/Recursos/Informes"_s);
        f.DietasDeCarpeta = WithSlash(parent + u"/Datos/Dietas"_s);
        break;
    // Both version-7 kinds leave the photo, sheet and diet folders empty, which makes those three
    // steps find nothing to do.
    case ttTipoOrigen::ttOrvane71:
        f.Bancos = WithSlash(folder + u"/Bancos"_s);
        f.MascaraBancos = u"*.VMB"_s;
        break;
    case ttTipoOrigen::ttOrvane70:
        f.Bancos = WithSlash(parent + u"/Bancos"_s);
        f.MascaraBancos = u"*.VMB"_s;
        break;
    case ttTipoOrigen::ttIndefinido:
        break;
    }
    return f;
}

QStringList FicherosNoVacios(const QString& folder, const QString& mask)
{
    // An empty folder has to stop here: QDir takes an empty path as the current directory and
    // would list unrelated files.
    if (folder.isEmpty() || mask.isEmpty())
        return {};
    QStringList names;
    // Name filters ignore case unless asked otherwise: "FotoReceta12.jpg" is a photo too.
    for (const QFileInfo& info : QDir(folder).entryInfoList({mask}, QDir::Files, QDir::Name))
        if (info.size() > 0)
            names << info.fileName();
    return names;
}

// Uses the same listing and masks as the import steps, so the counts are of the files found,
// including those whose target already exists and may be skipped later.
OlderFileCounts ContarFicheros(const OlderFileFolders& folders)
{
    OlderFileCounts c;
    c.Bancos = int(FicherosNoVacios(folders.Bancos, folders.MascaraBancos).size());
    c.FotosDeRecetas = int(FicherosNoVacios(folders.FotoRecetas, u"FotoReceta*.JPG"_s).size());
    c.HojasDePremisas = int(FicherosNoVacios(folders.Premisas, u"*.RTF"_s).size());
    c.DietasDeCarpeta = int(FicherosNoVacios(folders.DietasDeCarpeta, u"*.VM8D"_s).size());
    return c;
}

// Both default converters capture this, so a copied object would still call through the first one.
// The folders, the counter and the services passed in must outlive the object.
ImportOlderFiles::ImportOlderFiles(RecordFacade& facade, DataFolderFilesHook& files, TModDic& dic,
                                   const QString& programFolder, ttTipoOrigen tipo, OlderFileFolders& folders,
                                   int& conFic)
    : m_facade(facade), m_files(files), m_dic(dic), m_programFolder(programFolder), m_tipo(tipo),
      m_folders(folders), m_conFic(conFic)
{
    ConvertirBancoQ8 = [this](const QString& source, const QString& target) {
        // Freed also when the conversion fails; the target is written only
        // once the whole bank was read.
        TVM_Q11 vm(u"VM_DlgImportar"_s, m_programFolder);
        vm.OpenBDAComoTemporal(target, u"DlgImportar"_s, true);
        vm.ImportarBancoDeQ8(source);
        vm.BancoActual = target;
        vm.SaveBDATemporal(target);
        vm.CloseBDA();
    };
    // The target is ignored: the batch takes the program folder and the source, and hands each
    // path to register to the callback.
    ConvertirBanco70 = [this](const QString& source, const QString&) {
        BankEditor::ImportarBancoDe70EnLote(m_programFolder, source,
                                            [this](const QString& path) { m_facade.RegistrarFicheroParaSincro(path); });
    };
}

// Only the last extension is cut: "Menu.Verano.VMB" becomes "Bancos\Menu.Verano.VM11B".
QString ImportOlderFiles::DestinoBanco(const QString& bankFile)
{
    return u"Bancos\\"_s + QFileInfo(bankFile).completeBaseName() + u".VM11B"_s;
}

// Targets are written with "\" for the hook and the facade; QDir needs "/", since a backslash is
// an ordinary character of a name outside Windows.
QString ImportOlderFiles::absoluto(const QString& relative) const
{
    return QDir(m_programFolder).filePath(QString(relative).replace(u'\\', u'/'));
}

OlderBanksEnd ImportOlderFiles::ImportarBancos(const OlderFileQuestions& q)
{
    QStringList banks;
    // Repeats until the folder holds a bank or the user gives up. Only the folder of the picked
    // file is used, so picking an empty file leads back to the question.
    for (;;) {
        banks = FicherosNoVacios(m_folders.Bancos, m_folders.MascaraBancos);
        if (!banks.isEmpty())
            break;
        // Without a question handler the answer is 0, which ends the step instead of asking
        // forever.
        const int answer = q.elegir ? q.elegir(m_dic.Tra(u"Buscar Bancos"_s),
                                               m_dic.Str(472, u"No se encontraron bancos de recetas para importar. "
                                                              "¿Desea indicar manualmente donde se encuentran los "
                                                              "bancos?"_s),
                                               m_dic.Tra(u"Buscar"_s) + u'|' + m_dic.Tra(u"Cancelar"_s))
                                    : 0;
        if (answer != 1)
            return OlderBanksEnd::SinMasPasos;
        const QString chosen =
            q.buscarBanco ? q.buscarBanco(m_folders.Bancos, m_folders.MascaraBancos + u'|' + m_folders.MascaraBancos,
                                          m_dic.Tra(u"Indique un banco a importar"_s))
                          : QString();
        if (chosen.isEmpty())
            return OlderBanksEnd::SinMasPasos;
        // Writes into the caller's folders, so the choice outlives this step.
        m_folders.Bancos = WithSlash(QFileInfo(chosen).absolutePath());
    }
    // Without a chooser every bank is taken. A cancelled chooser converts nothing but still counts
    // as complete, so the run goes on with the photos.
    std::optional<QStringList> chosen = q.elegirBancos ? q.elegirBancos(banks) : std::optional<QStringList>(banks);
    if (!chosen)
        return OlderBanksEnd::Completo;
    for (const QString& name : *chosen) {
        // A name that was not in the listing is dropped, as the source path is built from it.
        if (!banks.contains(name))
            continue;
        if (q.mostrarBanco)
            q.mostrarBanco(name);
        const QString target = DestinoBanco(name);
        if (m_files.fileExists(target, true)) {
            const int answer =
                q.elegir ? q.elegir(m_dic.Tra(u"Importando Bancos"_s),
                                    Fill(m_dic.Str(473, u"El fichero \"%s\" ya existe. ¿Que desea hacer?"_s),
                                         QFileInfo(absoluto(target)).fileName().toUpper()),
                                    m_dic.Str(474, u"Saltar=No importar este fichero|Sobreescribir=Volver a importar el "
                                                   "fichero (el fichero actual quedará será sustituido por el "
                                                   "nuevo)|Cancelar=Cancela el proceso de importación"_s))
                         : 0;
            // Ends the run here; banks already converted stay and remain counted.
            if (answer == 3)
                return OlderBanksEnd::Cancelado;
            // Closing the question keeps the bank there is, as "Saltar" does.
            if (answer != 2)
                continue;
        }
        const QString source = QDir(m_folders.Bancos).filePath(name);
        // The converters get an absolute path and do not write through the files hook, so the
        // folder is made beforehand. An existing folder is no error.
        QDir().mkpath(absoluto(u"Bancos"_s));
        if (m_tipo == ttTipoOrigen::ttOrvane8) {
            ConvertirBancoQ8(source, absoluto(target));
            m_facade.RegistrarFicheroParaSincro(target);
        } else {
            // The batch conversion registers the bank itself.
            ConvertirBanco70(source, absoluto(target));
        }
        // Reached only when the converter returned; one that raises leaves the bank uncounted and
        // ends the step.
        ++m_conFic;
    }
    return OlderBanksEnd::Completo;
}

// Gives false instead of raising when the source cannot be read or the hook reports an AppError.
// Registering and counting come after the write, so a failed copy leaves neither behind.
bool ImportOlderFiles::copiar(const QString& source, const QString& target)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll returns what it got before an error, so without this check a cut-off copy could
    // replace a good file.
    if (file.error() != QFileDevice::NoError)
        return false;
    try {
        m_files.grabaFicheroBytes(target, bytes);
    } catch (const AppError&) {
        // A file that cannot be written is left out and not counted.
        return false;
    }
    m_facade.RegistrarFicheroParaSincro(target);
    ++m_conFic;
    return true;
}

void ImportOlderFiles::ImportarFotosDeRecetas(const OlderFileQuestions& q)
{
    const QStringList photos = FicherosNoVacios(m_folders.FotoRecetas, u"FotoReceta*.JPG"_s);
    bool sobreescribirTodos = false;
    bool saltarTodos = false;
    const auto hide = [&q] {
        if (q.ocultarProgreso)
            q.ocultarProgreso();
    };
    for (int i = 0; i < photos.size(); ++i) {
        const QString& name = photos.at(i);
        if (q.progreso
            && !q.progreso(m_dic.Tra(u"Foto Receta"_s) + u": "_s + name + u'\n' + m_dic.Tra(u"Registro"_s) + u": "_s
                           + QString::number(i) + u" / "_s + QString::number(photos.size()) + u'\n'
                           + m_dic.Tra(u"Pulse \"Escape\" para cancelar"_s)))
            break;
        const QString target = u"Datos\\"_s + name;
        // A file of 0 bytes is a deleted one: it is simply written again.
        const bool exists = m_files.fileExists(target, true);
        // Skipping all concerns existing photos only; those not yet in the program folder are
        // still copied.
        if (exists && saltarTodos)
            continue;
        if (exists && !sobreescribirTodos) {
            hide();
            const int answer =
                q.elegir ? q.elegir(m_dic.Tra(u"Aviso"_s),
                                    Fill(m_dic.Str(475, u"El fichero \"%s\" ya existe. ¿Que desea hacer con este fichero "
                                                        "y otros ya existentes?"_s),
                                         name.toUpper()),
                                    m_dic.Str(476, u"Sobreescribir|Sobreescribir Todos|Saltar|Saltar Todos|Terminar "
                                                   "Proceso"_s))
                         : 0;
            // Ends the photo step alone, and the photos copied so far stay.
            if (answer == 5)
                break;
            // Choice 2 sets its flag and goes on to copy this photo as well; choice 4 sets its
            // flag and leaves this one out below.
            if (answer == 2)
                sobreescribirTodos = true;
            else if (answer == 4)
                saltarTodos = true;
            // Closing the question keeps the photo there is, as "Saltar" does.
            if (answer != 1 && answer != 2)
                continue;
        }
        // The result is not looked at: a photo that cannot be copied is passed over and the next
        // one follows.
        copiar(QDir(m_folders.FotoRecetas).filePath(name), target);
    }
    hide();
}

// The content is unchanged and only the extension differs: "Sal.rtf" becomes
// "Informes\Sal.Premisa". A sheet already there is kept without a question, so edits made to it
// survive a second import.
void ImportOlderFiles::ImportarHojasDePremisas()
{
    for (const QString& name : FicherosNoVacios(m_folders.Premisas, u"*.RTF"_s)) {
        const QString target = u"Informes\\"_s + QFileInfo(name).completeBaseName() + u".Premisa"_s;
        if (!m_files.fileExists(target, true))
            copiar(QDir(m_folders.Premisas).filePath(name), target);
    }
}

void ImportOlderFiles::ImportarDietasDeCarpeta()
{
    // The diets keep their older format.
    for (const QString& name : FicherosNoVacios(m_folders.DietasDeCarpeta, u"*.VM8D"_s)) {
        // The whole name is kept, extension included, and an existing diet is left alone without
        // asking.
        const QString target = u"DietasCarpeta\\"_s + name;
        if (!m_files.fileExists(target, true))
            copiar(QDir(m_folders.DietasDeCarpeta).filePath(name), target);
    }
}

} // namespace exchange
