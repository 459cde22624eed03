/*
 * Carries out the diet window's commands on a DietDocument: saving, renaming, splitting into
 * weeks, managing the bank's diet types and building the diet menu. The diet's reading and writing
 * goes through CargarGuardarDietaABS; the code here picks the path or type name and does the
 * bookkeeping around that call. File commands share `FullFilePath` and, when a RecordFacade is
 * given, also record the file there. Type commands that write run inside inBankFile, which swaps
 * the module's connection for the duration of the work. Refusals the window can answer come back
 * as result values, while errors are thrown as AppError.
 */
#include "diet/DietFileActions.h"

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/RecordText.h"
#include "platform/db/Query.h"
#include "shell/RecordFacade.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DietFileActions {

namespace {

const QString ExtensionDieta = QStringLiteral(".VM11D");

// Stored paths may use either separator, so path tests go through here first. The parameter is
// taken by value, and the caller's string stays as it was.
QString withSlashes(QString path)
{
    return path.replace(u'\\', u'/');
}

// The bank file the working copy stands for, opened itself; the working copy
// comes back whatever happens.
void inBankFile(DietFileContext& ctx, const std::function<void()>& trabajo,
               const std::function<void(const QString&)>& registrarParaSincro)
{
    TVM_Q11& vm = ctx.vm;
    // A copy taken before any reconnection, so the same file is reopened at the end even if
    // `BancoActual` changes meanwhile.
    const QString banco = vm.BancoActual;
    const QFileInfo info(banco);
    // Checked before the connection is touched: a missing or 0-byte bank throws with the working
    // copy still open.
    if (!info.isFile() || info.size() == 0)
        throw AppError(QStringLiteral("E9765UFMA: File not found or empty. ") + info.fileName());
    // Used on both the success and the failure path, so the bank is also registered when the work
    // threw.
    const auto reabre = [&] {
        vm.OpenBDAComoTemporal(banco, QStringLiteral("FrmMainABS"), false);
        if (registrarParaSincro)
            registrarParaSincro(banco);
    };
    try {
        // Inside the try because a failed open must lead back to the working copy too.
        vm.OpenBDA(banco, false);
        trabajo();
    } catch (...) {
        reabre();
        // A bare throw passes on the original exception with its type, after the working copy is
        // back.
        throw;
    }
    // Stands outside the try, so an exception from reopening does not make the handler reopen a
    // second time.
    reabre();
}

// A file of that name is in the folder, letter case ignored: the data folders
// are shared with machines whose file names ignore case. With `sinVacios` a
// file of 0 bytes does not count: it is a deleted one (the form in which a
// deletion travels).
bool existsInFolder(const QString& carpeta, const QString& nombre, bool sinVacios = false)
{
    // Hidden and system files are listed as well, since they occupy a name just the same. A folder
    // that does not exist gives an empty list, hence false.
    for (const QFileInfo& f : QDir(carpeta).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.fileName().compare(nombre, Qt::CaseInsensitive) == 0 && (!sinVacios || f.size() > 0))
            return true;
    return false;
}

} // namespace

bool isPatientAttachment(const QString& path)
{
    // Looks for the folder name anywhere in the path, so relative and absolute paths both qualify.
    return withSlashes(path).contains(DataFolder + u'/', Qt::CaseInsensitive);
}

SaveResult saveDiet(DietDocument& doc, DietFileContext& ctx, RecordFacade* facade)
{
    const QString nombre = DietFile::fileName(doc.FullFilePath);
    // Must come before the extension test: "Nueva.Vmd" has another extension and would end in the
    // unknown-format error instead of asking for a name.
    if (nombre.isEmpty() || nombre.compare(QLatin1String("Nueva.Vmd"), Qt::CaseInsensitive) == 0)
        return SaveResult::NeedsSaveAs;
    if (!nombre.endsWith(ExtensionDieta, Qt::CaseInsensitive))
        throw AppError(QStringLiteral("Error FM1156. Formato Desconocido"));
    // If this throws, neither the activity nor the attachment is registered for a save that did
    // not happen.
    CargarGuardarDietaABS(doc, ctx, doc.FullFilePath, cgGuardar);
    if (facade) {
        facade->Registra_Actividad_Usuario_TRV(taDieta);
        if (isPatientAttachment(doc.FullFilePath))
            registerPatientFile(*facade, ctx.programFolder, doc.FullFilePath);
    }
    return SaveResult::Done;
}

QList<qint64> fileRecordsOf(RecordFacade& facade, const QString& path)
{
    const QString nombre = DietFile::fileName(path);
    QList<qint64> ids;
    // No patient open: no records to look in (saving must not fail for it).
    if (!facade.Registros().active())
        return ids;
    dataset::DataSet cursor;
    // The walk uses a cursor of its own, not the facade's data set, which others may be positioned
    // on.
    cursor.cloneCursor(facade.Registros());
    for (cursor.first(); !cursor.eof(); cursor.next())
        if (cursor.fieldByName(u"Tabla").asString() == QLatin1String("Fichero")
            && cursor.fieldByName(u"Campos").asString().contains(nombre))
            ids << cursor.fieldByName(u"LineId").asLargeInt();
    return ids;
}

void registerPatientFile(RecordFacade& facade, const QString& programFolder, const QString& path)
{
    // The number of matching records decides: none adds one, provided the file exists; exactly one
    // is posted again; with several it is unclear which is meant, and nothing is changed.
    const QList<qint64> ids = fileRecordsOf(facade, path);
    if (ids.isEmpty()) {
        if (QFileInfo(DietFile::absolutePath(programFolder, path)).isFile())
            facade.AgregarRegistroDeAdjunto(DietFile::fileName(path), 0);
    } else if (ids.size() == 1) {
        // Stored again unchanged: it counts as changed for synchronisation.
        const QString campos = facade.GetReg(ids.front());
        if (!campos.isEmpty())
            facade.PostReg(QString::number(ids.front()), campos);
    }
}

QString saveAsFolder(const DietDocument& doc, const QString& programFolder, const QString& dirGuardar)
{
    if (!doc.FullFilePath.isEmpty())
        return QFileInfo(DietFile::absolutePath(programFolder, doc.FullFilePath)).absolutePath();
    return dirGuardar;
}

QString proposedName(const QString& carpeta, const QString& patientName)
{
    // Trimmed again because cleaning can leave blanks at the ends. A name with nothing left gives
    // no proposal.
    const QString base = CleanFileName(patientName.trimmed(), QChar(0)).trimmed();
    if (base.isEmpty())
        return {};
    QString nombre = base + ExtensionDieta;
    // With base "Menu", tries "Menu.VM11D", then "Menu 1.VM11D", "Menu 2.VM11D" and so on until
    // one is free. Files of 0 bytes count as taken here, unlike in renameInDietFolder.
    for (int n = 1; existsInFolder(carpeta, nombre); ++n)
        nombre = base + u' ' + QString::number(n) + ExtensionDieta;
    return nombre;
}

void saveAs(DietDocument& doc, DietFileContext& ctx, const QString& ruta)
{
    CargarGuardarDietaABS(doc, ctx, ruta, cgGuardar);
    // Set only after the write, so a save that throws does not get as far as changing the diet's
    // path here.
    doc.FullFilePath = ruta;
}

QList<TypeEntry> typesToChange(TVM_Q11& vm, const QString& UltimoTipoCargado)
{
    QList<TypeEntry> tipos;
    // The flag is false for the type last loaded, which stays in the list. With no type loaded yet
    // it is true for each entry, as typeNames leaves out blank names.
    for (const QString& nombre : DietFile::typeNames(vm))
        tipos.append({nombre, nombre.compare(UltimoTipoCargado, Qt::CaseInsensitive) != 0});
    return tipos;
}

void changeType(DietDocument& doc, DietFileContext& ctx, const QString& nombre)
{
    CargarGuardarDietaABS(doc, ctx, nombre, cgCargarFormato);
    // The diet now differs from its file. Set after the load, so a load that throws does not mark
    // it here.
    doc.saveEnabled = true;
}

void saveAsType(DietDocument& doc, DietFileContext& ctx, const QString& nombre,
                     const std::function<void(const QString&)>& registrarParaSincro)
{
    // Types are rows of the bank, so the write has to go to the bank file itself; one made in the
    // working copy would not reach it.
    inBankFile(ctx, [&] { CargarGuardarDietaABS(doc, ctx, nombre, cgGuardarComoFormato); }, registrarParaSincro);
}

void deleteType(DietFileContext& ctx, const QString& nombre, const std::function<void(const QString&)>& registrarParaSincro)
{
    inBankFile(
        ctx,
        [&] {
            TVM_Q11& vm = ctx.vm;
            // Names are compared in code to ignore letter case, as the rest of the type handling
            // does.
            db::Query q(vm.database(), QStringLiteral("SELECT \"ID\", \"Nombre\" FROM \"Formatos\""));
            std::optional<int> id;
            // Stops after the first match, so of two names differing only in case the first row
            // read is the one deleted.
            while (q.next() && !id)
                if (q.text(1).compare(nombre, Qt::CaseInsensitive) == 0)
                    id = int(q.integer(0));
            // Thrown inside the work, so inBankFile still brings the working copy back.
            if (!id)
                throw AppError(QStringLiteral("E1095UFMA: Format not found. \"") + nombre + u'"');
            vm.DeleteRow(BankSchema::TagFormatos, *id);
        },
        registrarParaSincro);
}

// Renames by writing the open diet under the new name and then removing the old file, in that
// order: if the write throws, the old file and the stored path are untouched. Unsaved changes end
// up in the new file.
RenameResult renameInDietFolder(DietDocument& doc, DietFileContext& ctx, const QString& nuevoNombre,
                                RecordFacade* facade)
{
    const QString nombre = CleanFileName(nuevoNombre.trimmed(), QChar(0)).trimmed();
    if (nombre.isEmpty())
        return RenameResult::BlankName;
    const QString viejo = DietFile::absolutePath(ctx.programFolder, doc.FullFilePath);
    const QFileInfo info(viejo);
    // Keeps the old extension; suffix() is the part after the last dot, so "a.b.VM11D" gives
    // ".VM11D".
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString nuevo = QDir(info.absolutePath()).filePath(nombre + extension);
    // Emptied files do not block the name. The old file itself does, so a change of letter case
    // alone is refused; where file names ignore case, the removal below would otherwise hit the
    // file just written.
    if (existsInFolder(info.absolutePath(), nombre + extension, true))
        return RenameResult::NameInUse;
    // Keeps the form of the stored path: absolute stays absolute, relative stays relative to the
    // program folder.
    const QString relativo = QDir::isAbsolutePath(withSlashes(doc.FullFilePath))
                                 ? nuevo
                                 : QDir(ctx.programFolder).relativeFilePath(nuevo);
    CargarGuardarDietaABS(doc, ctx, relativo, cgGuardar);
    doc.FullFilePath = relativo;
    if (facade) {
        // The old file is deleted the way a deletion travels: emptied and
        // registered, so the other computers of the account lose it too
        // (a file that is simply gone here would come back from the server).
        const auto enLaCuenta = [&](const QString& ruta) {
            // The name the files have in the account: relative, with "\\".
            return QDir(ctx.programFolder).relativeFilePath(ruta).replace(u'/', u'\\');
        };
        facade->RegistrarFicheroParaSincro(enLaCuenta(nuevo));
        facade->BorrarFichero_CeroBytes(viejo);
        facade->RegistrarFicheroParaSincro(enLaCuenta(viejo));
    } else {
        QFile::remove(viejo);
    }
    return RenameResult::Done;
}

AttachmentRenameResult renameAttachment(DietDocument& doc, DietFileContext& ctx, RecordFacade& facade,
                                   const RenameAttachmentFn& renombrar)
{
    // The save runs first in any case, so the diet is written even when the answer is
    // NotAnAttachment. For an attachment, it also adds the record looked up below if there was
    // none.
    if (saveDiet(doc, ctx, &facade) != SaveResult::Done || !isPatientAttachment(doc.FullFilePath))
        return AttachmentRenameResult::NotAnAttachment;
    facade.CargarPacienteID(QString::number(facade.IdPacienteActual()), false);
    const QList<qint64> ids = fileRecordsOf(facade, doc.FullFilePath);
    // With no record or several, there is no single one to hand to the rename callback.
    if (ids.size() != 1)
        return AttachmentRenameResult::NoSingleRecord;
    if (!renombrar)
        return AttachmentRenameResult::NotAvailable;
    if (!renombrar(ids.front()))
        return AttachmentRenameResult::Cancelled;
    // The callback gets only the record's id and returns no name, so the new one is read back from
    // the record. An empty field leaves the path unchanged.
    const QString fichero = GetRegStr(facade.GetReg(ids.front()), QStringLiteral("File"));
    if (!fichero.isEmpty())
        doc.FullFilePath = DataFolder + u'\\' + fichero;
    return AttachmentRenameResult::Done;
}

// Three outcomes: blank or "0" gives 0, meaning no start date; unreadable text gives nullopt, so
// the caller can tell it from a cleared date; otherwise the date without its time.
std::optional<TDateTime> readStartDate(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return TDateTime(0);
    TDateTime fecha = 0;
    if (!TryTextToDate(t, fecha))
        return std::nullopt;
    return DateOf(fecha);
}

// For "Plan.VM11D", 10 days and the word "Semana", weekCount gives 2 and the names are "Plan -
// Semana 1.VM11D" and "Plan - Semana 2.VM11D".
QStringList weekFiles(const QString& FullFilePath, int days, const QString& semana)
{
    QString base = FullFilePath;
    const int punto = base.lastIndexOf(u'.');
    const int barra = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    // Only a dot after the last separator starts an extension. In "a.b/c" the dot is at 1 and the
    // separator at 3, so nothing is cut.
    if (punto > barra)
        base.truncate(punto);
    QStringList ficheros;
    for (int n = 1; n <= DietFile::weekCount(days); ++n)
        ficheros << base + QStringLiteral(" - ") + semana + u' ' + QString::number(n) + ExtensionDieta;
    return ficheros;
}

SaveResult GuardarPorSemanas(DietDocument& doc, DietFileContext& ctx, RecordFacade* facade, const QString& semana,
                           const QString& mensaje293)
{
    if (DietFile::fileName(doc.FullFilePath).isEmpty())
        return SaveResult::NeedsSaveAs;
    const QStringList ficheros = weekFiles(doc.FullFilePath, ctx.vm.Dieta.GetNumDias(), semana);
    // Every name is checked before the first write, so one existing file stops the split with no
    // week written.
    for (const QString& f : ficheros)
        if (QFileInfo::exists(DietFile::absolutePath(ctx.programFolder, f)))
            throw AppError(mensaje293);
    // Unsaved changes must reach the diet's own file first, because the reload at the end reads
    // from there and would drop them.
    if (doc.saveEnabled && saveDiet(doc, ctx, facade) != SaveResult::Done)
        return SaveResult::NeedsSaveAs;
    const TDateTime inicio = ctx.vm.Dieta.FechaInicio != 0 ? ctx.vm.Dieta.FechaInicio : ctx.hoy();
    // Counts from 1 since week 0 stands for the whole diet. Week n is dated 7 * (n - 1) days after
    // the start, so week 3 falls 14 days later.
    for (int n = 1; n <= ficheros.size(); ++n) {
        CargarGuardarDietaABS(doc, ctx, ficheros[n - 1], cgGuardar, n);
        if (facade)
            facade->AgregarRegistroDeAdjunto(DietFile::fileName(ficheros[n - 1]), inicio + DietFile::DaysPerWeek * (n - 1));
    }
    CargarGuardarDietaABS(doc, ctx, doc.FullFilePath, cgCargar);
    return SaveResult::Done;
}

QList<DietMenuEntry> dietMenu(const DietMenuState& e, const std::function<QString(const QString&)>& tra)
{
    const bool abierta = !e.closed;
    const QString anadir = tra(QStringLiteral("Añadir")) + QStringLiteral(": ");
    const QString eliminar = tra(QStringLiteral("Eliminar")) + QStringLiteral(": ");
    const DietMenuEntry separador{QStringLiteral("-"), {}, true, DietMenuAction::None};
    using A = DietMenuAction;
    // The label names what a click will do, the opposite of the current state; the icon follows
    // the same flag.
    const QString repetidas = (e.markRepeated ? tra(QStringLiteral("Ocultar")) : tra(QStringLiteral("Mostrar")))
                              + u' ' + tra(QStringLiteral("Recetas Repetidas"));
    // Entries appear in this order, each with text, icon, enabled flag and action. The split by
    // weeks needs 14 days and a loaded patient: 13 days leave it disabled although weekCount would
    // give 2.
    return {
        {tra(QStringLiteral("Guardar")), QStringLiteral("Abreviado+Fade+_Guardar"), e.saveEnabled && abierta, A::Save},
        {tra(QStringLiteral("Cambiar Nombre...")), QStringLiteral("Abreviado+Fade+_Nombre"), abierta, A::Rename},
        {tra(QStringLiteral("Guardar dieta por semanas")), QStringLiteral("Abreviado+Fade+PorSemanas"),
         abierta && e.days >= 14 && e.patientLoaded, A::GuardarPorSemanas},
        separador,
        {anadir + tra(QStringLiteral("Día")), QStringLiteral("Dia+Fade+_Añadir"), e.insertDay, A::AddDay},
        {anadir + tra(QStringLiteral("Semana")), QStringLiteral("Dia+Fade+_Semana+_Añadir"), e.addWeek, A::AddWeek},
        {anadir + tra(QStringLiteral("Comida")), QStringLiteral("Fila+Fade+_Añadir"), e.insertMeal, A::AddMeal},
        separador,
        {eliminar + tra(QStringLiteral("Día")), QStringLiteral("Dia+Fade+_quitar"), e.deleteDay, A::DeleteDay},
        {eliminar + tra(QStringLiteral("Semana")), QStringLiteral("Dia+Fade+_Semana+_quitar"), e.removeWeek, A::DeleteWeek},
        {eliminar + tra(QStringLiteral("Comida")), QStringLiteral("Fila+Fade+_quitar"), e.deleteMeal, A::DeleteMeal},
        separador,
        {tra(QStringLiteral("Cambiar nombre de comida actual...")), QStringLiteral("Plato+Fade+_Nombre"), e.activeMeal,
         A::MealName},
        {tra(QStringLiteral("Editor de Horas y Comidas")) + QStringLiteral("..."), QStringLiteral("Abreviado+Fade+Habitos"), true,
         A::MealEditor},
        separador,
        {tra(QStringLiteral("Fecha Inicial")) + QStringLiteral("..."), QStringLiteral("Agenda"), true, A::StartDate},
        {tra(QStringLiteral("Exclusiones")) + QStringLiteral("..."), QStringLiteral("Plato+Fade+_Eliminar"), true, A::Exclusions},
        {tra(QStringLiteral("Avendra")) + QStringLiteral("..."), QStringLiteral("Plato+Fade+_Avendra"), true, A::Avendra},
        {repetidas, e.markRepeated ? QStringLiteral("Plato+Fade+_Ocultar") : QStringLiteral("Plato+Fade+_Mostrar"), true,
         A::RepeatedRecipes},
    };
}

} // namespace DietFileActions
