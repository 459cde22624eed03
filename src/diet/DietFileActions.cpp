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

QString conBarras(QString path)
{
    return path.replace(u'\\', u'/');
}

// The bank file the working copy stands for, opened itself; the working copy
// comes back whatever happens.
void enElBanco(DietFileContext& ctx, const std::function<void()>& trabajo,
               const std::function<void(const QString&)>& registrarParaSincro)
{
    TVM_Q11& vm = ctx.vm;
    const QString banco = vm.BancoActual;
    const QFileInfo info(banco);
    if (!info.isFile() || info.size() == 0)
        throw AppError(QStringLiteral("E9765UFMA: File not found or empty. ") + info.fileName());
    const auto reabre = [&] {
        vm.OpenBDAComoTemporal(banco, QStringLiteral("FrmMainABS"), false);
        if (registrarParaSincro)
            registrarParaSincro(banco);
    };
    try {
        vm.OpenBDA(banco, false);
        trabajo();
    } catch (...) {
        reabre();
        throw;
    }
    reabre();
}

// A file of that name is in the folder, letter case ignored: the data folders
// are shared with machines whose file names ignore case.
bool existeEnCarpeta(const QString& carpeta, const QString& nombre)
{
    for (const QString& f : QDir(carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.compare(nombre, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

bool EsDeDatos(const QString& path)
{
    return conBarras(path).contains(CarpetaDatos + u'/', Qt::CaseInsensitive);
}

Guardado Guardar(DietDocument& doc, DietFileContext& ctx, RecordFacade* facade)
{
    const QString nombre = DietFile::NombreDeFichero(doc.FullFilePath);
    if (nombre.isEmpty() || nombre.compare(QLatin1String("Nueva.Vmd"), Qt::CaseInsensitive) == 0)
        return Guardado::PideGuardarComo;
    if (!nombre.endsWith(ExtensionDieta, Qt::CaseInsensitive))
        throw AppError(QStringLiteral("Error FM1156. Formato Desconocido"));
    CargarGuardarDietaABS(doc, ctx, doc.FullFilePath, cgGuardar);
    if (facade) {
        facade->Registra_Actividad_Usuario_TRV(taDieta);
        if (EsDeDatos(doc.FullFilePath))
            RegistraFicheroDelPaciente(*facade, ctx.carpetaPrograma, doc.FullFilePath);
    }
    return Guardado::Hecho;
}

QList<qint64> RegistrosDeFichero(RecordFacade& facade, const QString& path)
{
    const QString nombre = DietFile::NombreDeFichero(path);
    QList<qint64> ids;
    dataset::DataSet cursor;
    cursor.cloneCursor(facade.Registros());
    for (cursor.first(); !cursor.eof(); cursor.next())
        if (cursor.fieldByName(u"Tabla").asString() == QLatin1String("Fichero")
            && cursor.fieldByName(u"Campos").asString().contains(nombre))
            ids << cursor.fieldByName(u"LineId").asLargeInt();
    return ids;
}

void RegistraFicheroDelPaciente(RecordFacade& facade, const QString& carpetaPrograma, const QString& path)
{
    const QList<qint64> ids = RegistrosDeFichero(facade, path);
    if (ids.isEmpty()) {
        if (QFileInfo(DietFile::RutaAbsoluta(carpetaPrograma, path)).isFile())
            facade.AgregarRegistroDeAdjunto(DietFile::NombreDeFichero(path), 0);
    } else if (ids.size() == 1) {
        // Stored again unchanged: it counts as changed for synchronisation.
        const QString campos = facade.GetReg(ids.front());
        if (!campos.isEmpty())
            facade.PostReg(QString::number(ids.front()), campos);
    }
}

QString CarpetaInicial(const DietDocument& doc, const QString& carpetaPrograma, const QString& dirGuardar)
{
    if (!doc.FullFilePath.isEmpty())
        return QFileInfo(DietFile::RutaAbsoluta(carpetaPrograma, doc.FullFilePath)).absolutePath();
    return dirGuardar;
}

QString NombrePropuesto(const QString& carpeta, const QString& nombrePaciente)
{
    const QString base = CleanFileName(nombrePaciente.trimmed(), QChar(0)).trimmed();
    if (base.isEmpty())
        return {};
    QString nombre = base + ExtensionDieta;
    for (int n = 1; existeEnCarpeta(carpeta, nombre); ++n)
        nombre = base + u' ' + QString::number(n) + ExtensionDieta;
    return nombre;
}

void GuardarComo(DietDocument& doc, DietFileContext& ctx, const QString& ruta)
{
    CargarGuardarDietaABS(doc, ctx, ruta, cgGuardar);
    doc.FullFilePath = ruta;
}

QList<EntradaDeTipo> TiposParaCambiar(TVM_Q11& vm, const QString& UltimoTipoCargado)
{
    QList<EntradaDeTipo> tipos;
    for (const QString& nombre : DietFile::NombresDeTipos(vm))
        tipos.append({nombre, nombre.compare(UltimoTipoCargado, Qt::CaseInsensitive) != 0});
    return tipos;
}

void CambiarTipo(DietDocument& doc, DietFileContext& ctx, const QString& nombre)
{
    CargarGuardarDietaABS(doc, ctx, nombre, cgCargarFormato);
    doc.GuardarActivo = true;
}

void GuardarComoTipo(DietDocument& doc, DietFileContext& ctx, const QString& nombre,
                     const std::function<void(const QString&)>& registrarParaSincro)
{
    enElBanco(ctx, [&] { CargarGuardarDietaABS(doc, ctx, nombre, cgGuardarComoFormato); }, registrarParaSincro);
}

void BorrarTipo(DietFileContext& ctx, const QString& nombre, const std::function<void(const QString&)>& registrarParaSincro)
{
    enElBanco(
        ctx,
        [&] {
            TVM_Q11& vm = ctx.vm;
            db::Query q(vm.database(), QStringLiteral("SELECT \"ID\", \"Nombre\" FROM \"Formatos\""));
            std::optional<int> id;
            while (q.next() && !id)
                if (q.text(1).compare(nombre, Qt::CaseInsensitive) == 0)
                    id = int(q.integer(0));
            if (!id)
                throw AppError(QStringLiteral("E1095UFMA: Format not found. \"") + nombre + u'"');
            vm.DeleteRow(BankSchema::TagFormatos, *id);
        },
        registrarParaSincro);
}

Renombrado RenombrarEnCarpeta(DietDocument& doc, DietFileContext& ctx, const QString& nuevoNombre)
{
    const QString nombre = CleanFileName(nuevoNombre.trimmed(), QChar(0)).trimmed();
    if (nombre.isEmpty())
        return Renombrado::NombreVacio;
    const QString viejo = DietFile::RutaAbsoluta(ctx.carpetaPrograma, doc.FullFilePath);
    const QFileInfo info(viejo);
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString nuevo = QDir(info.absolutePath()).filePath(nombre + extension);
    if (existeEnCarpeta(info.absolutePath(), nombre + extension))
        return Renombrado::NombreEnUso;
    const QString relativo = QDir::isAbsolutePath(conBarras(doc.FullFilePath))
                                 ? nuevo
                                 : QDir(ctx.carpetaPrograma).relativeFilePath(nuevo);
    CargarGuardarDietaABS(doc, ctx, relativo, cgGuardar);
    doc.FullFilePath = relativo;
    QFile::remove(viejo);
    return Renombrado::Hecho;
}

RenombradoAdjunto RenombrarAdjunto(DietDocument& doc, DietFileContext& ctx, RecordFacade& facade,
                                   const RenombrarAdjuntoFn& renombrar)
{
    if (Guardar(doc, ctx, &facade) != Guardado::Hecho || !EsDeDatos(doc.FullFilePath))
        return RenombradoAdjunto::NoEsDeDatos;
    facade.CargarPacienteID(QString::number(facade.IdPacienteActual()), false);
    const QList<qint64> ids = RegistrosDeFichero(facade, doc.FullFilePath);
    if (ids.size() != 1)
        return RenombradoAdjunto::SinRegistroUnico;
    if (!renombrar)
        return RenombradoAdjunto::NoDisponible;
    if (!renombrar(ids.front()))
        return RenombradoAdjunto::Cancelado;
    const QString fichero = GetRegStr(facade.GetReg(ids.front()), QStringLiteral("File"));
    if (!fichero.isEmpty())
        doc.FullFilePath = CarpetaDatos + u'\\' + fichero;
    return RenombradoAdjunto::Hecho;
}

std::optional<TDateTime> LeeFechaInicio(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return TDateTime(0);
    TDateTime fecha = 0;
    if (!TryTextToDate(t, fecha))
        return std::nullopt;
    return DateOf(fecha);
}

QStringList FicherosDeSemanas(const QString& FullFilePath, int numDias, const QString& semana)
{
    QString base = FullFilePath;
    const int punto = base.lastIndexOf(u'.');
    const int barra = std::max(base.lastIndexOf(u'/'), base.lastIndexOf(u'\\'));
    if (punto > barra)
        base.truncate(punto);
    QStringList ficheros;
    for (int n = 1; n <= DietFile::NumeroDeSemanas(numDias); ++n)
        ficheros << base + QStringLiteral(" - ") + semana + u' ' + QString::number(n) + ExtensionDieta;
    return ficheros;
}

Guardado GuardarPorSemanas(DietDocument& doc, DietFileContext& ctx, RecordFacade* facade, const QString& semana,
                           const QString& mensaje293)
{
    if (DietFile::NombreDeFichero(doc.FullFilePath).isEmpty())
        return Guardado::PideGuardarComo;
    const QStringList ficheros = FicherosDeSemanas(doc.FullFilePath, ctx.vm.Dieta.GetNumDias(), semana);
    for (const QString& f : ficheros)
        if (QFileInfo::exists(DietFile::RutaAbsoluta(ctx.carpetaPrograma, f)))
            throw AppError(mensaje293);
    if (doc.GuardarActivo && Guardar(doc, ctx, facade) != Guardado::Hecho)
        return Guardado::PideGuardarComo;
    const TDateTime inicio = ctx.vm.Dieta.FechaInicio != 0 ? ctx.vm.Dieta.FechaInicio : ctx.hoy();
    for (int n = 1; n <= ficheros.size(); ++n) {
        CargarGuardarDietaABS(doc, ctx, ficheros[n - 1], cgGuardar, n);
        if (facade)
            facade->AgregarRegistroDeAdjunto(DietFile::NombreDeFichero(ficheros[n - 1]), inicio + DietFile::DiasPorSemana * (n - 1));
    }
    CargarGuardarDietaABS(doc, ctx, doc.FullFilePath, cgCargar);
    return Guardado::Hecho;
}

QList<EntradaMenuDieta> MenuDieta(const EstadoMenuDieta& e, const std::function<QString(const QString&)>& tra)
{
    const bool abierta = !e.tieneFechaDeCierre;
    const QString anadir = tra(QStringLiteral("Añadir")) + QStringLiteral(": ");
    const QString eliminar = tra(QStringLiteral("Eliminar")) + QStringLiteral(": ");
    const EntradaMenuDieta separador{QStringLiteral("-"), {}, true, AccionMenuDieta::Ninguna};
    using A = AccionMenuDieta;
    const QString repetidas = (e.marcarRepetidas ? tra(QStringLiteral("Ocultar")) : tra(QStringLiteral("Mostrar")))
                              + u' ' + tra(QStringLiteral("Recetas Repetidas"));
    return {
        {tra(QStringLiteral("Guardar")), QStringLiteral("Abreviado+Fade+_Guardar"), e.guardarActivo && abierta, A::Guardar},
        {tra(QStringLiteral("Cambiar Nombre...")), QStringLiteral("Abreviado+Fade+_Nombre"), abierta, A::CambiarNombre},
        {tra(QStringLiteral("Guardar dieta por semanas")), QStringLiteral("Abreviado+Fade+PorSemanas"),
         abierta && e.numDias >= 14 && e.hayPaciente, A::GuardarPorSemanas},
        separador,
        {anadir + tra(QStringLiteral("Día")), QStringLiteral("Dia+Fade+_Añadir"), e.insertarDia, A::AnadirDia},
        {anadir + tra(QStringLiteral("Semana")), QStringLiteral("Dia+Fade+_Semana+_Añadir"), e.agregarSemana, A::AnadirSemana},
        {anadir + tra(QStringLiteral("Comida")), QStringLiteral("Fila+Fade+_Añadir"), e.insertarComida, A::AnadirComida},
        separador,
        {eliminar + tra(QStringLiteral("Día")), QStringLiteral("Dia+Fade+_quitar"), e.eliminarDia, A::EliminarDia},
        {eliminar + tra(QStringLiteral("Semana")), QStringLiteral("Dia+Fade+_Semana+_quitar"), e.quitarSemana, A::EliminarSemana},
        {eliminar + tra(QStringLiteral("Comida")), QStringLiteral("Fila+Fade+_quitar"), e.eliminarComida, A::EliminarComida},
        separador,
        {tra(QStringLiteral("Cambiar nombre de comida actual...")), QStringLiteral("Plato+Fade+_Nombre"), e.hayComidaActiva,
         A::NombreComida},
        {tra(QStringLiteral("Editor de Horas y Comidas")) + QStringLiteral("..."), QStringLiteral("Abreviado+Fade+Habitos"), true,
         A::EditorComidas},
        separador,
        {tra(QStringLiteral("Fecha Inicial")) + QStringLiteral("..."), QStringLiteral("Agenda"), true, A::FechaInicial},
        {tra(QStringLiteral("Exclusiones")) + QStringLiteral("..."), QStringLiteral("Plato+Fade+_Eliminar"), true, A::Exclusiones},
        {tra(QStringLiteral("Avendra")) + QStringLiteral("..."), QStringLiteral("Plato+Fade+_Avendra"), true, A::Avendra},
        {repetidas, e.marcarRepetidas ? QStringLiteral("Plato+Fade+_Ocultar") : QStringLiteral("Plato+Fade+_Mostrar"), true,
         A::RecetasRepetidas},
    };
}

} // namespace DietFileActions
