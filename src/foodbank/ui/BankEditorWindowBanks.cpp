// The bank editor window's Bancos page: the list of bank files and their
// facts, load, duplicate, rename, delete, the usual bank, saving to share
// and the imports of older banks.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/BankEditorWindowParts.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "foodbank/OlderBanks.h"
#include "foodbank/ui/BankPanelFrames.h"
#include "foodbank/ui/BankRowsModel.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

using namespace BankEditor;

// ------------------------------------------------------------ Bancos page

void TDlgPersonalizarABS::RefrescaListaDeBancos()
{
    // The list is compared with what the box shows, order and letter case included. When both are
    // equal nothing below runs: the selection stays and the facts are not read again, so a caller
    // that needs them fresh calls LbxBancosClick itself.
    const QStringList lista = m_carpeta->Lista();
    QStringList actual;
    for (int i = 0; i < LbxBancos->count(); ++i)
        actual << LbxBancos->item(i)->text();
    if (lista == actual)
        return;
    // Read before the box is cleared, because clearing loses the current row.
    const QString seleccionado = bancoSeleccionado();
    {
        // Signals are blocked only while the rows are swapped, so no handler sees a half-filled
        // box; the selection made further down emits them as usual.
        const QSignalBlocker block(LbxBancos);
        LbxBancos->clear();
        LbxBancos->addItems(lista);
    }
    const QString editado = QFileInfo(m_motor->vm().BancoActual).completeBaseName();
    // The order of preference is the bank being edited, then the row selected before, then the
    // first row. Each seleccionaBanco call is tried only when the one before found nothing; an
    // empty folder leaves no selection.
    if (!seleccionaBanco(editado) && !seleccionaBanco(seleccionado) && LbxBancos->count() > 0)
        LbxBancos->setCurrentRow(0);
    LbxBancosClick();
}

QString TDlgPersonalizarABS::bancoSeleccionado() const
{
    // With no current row the answer is an empty string, which the command handlers take as
    // "nothing to do".
    const QListWidgetItem* item = LbxBancos->currentItem();
    return item ? item->text() : QString();
}

bool TDlgPersonalizarABS::seleccionaBanco(const QString& nombre)
{
    // An empty name, as from a motor without a bank path, matches no row. On false the present
    // selection is left as it was.
    if (nombre.isEmpty())
        return false;
    for (int i = 0; i < LbxBancos->count(); ++i)
        if (LbxBancos->item(i)->text().compare(nombre, Qt::CaseInsensitive) == 0) {
            LbxBancos->setCurrentRow(i);
            return true;
        }
    return false;
}

void TDlgPersonalizarABS::LbxBancosClick()
{
    const QString nombre = bancoSeleccionado();
    // Without a selection the facts are reset to defaults, so counts of the bank shown before
    // cannot linger in `hechos`.
    hechos = nombre.isEmpty() ? HechosDeBanco{} : LeeHechosDeBanco(m_carpeta->Ruta(nombre));
    const QString editado = QFileInfo(m_motor->UltimoBancoCargado).completeBaseName();
    // Every row gets its weight set, not just the loaded one; this is what takes the bold off the
    // bank that was loaded earlier.
    for (int i = 0; i < LbxBancos->count(); ++i) {
        QListWidgetItem* item = LbxBancos->item(i);
        QFont f = item->font();
        f.setBold(m_motor->bancoCargado() && item->text().compare(editado, Qt::CaseInsensitive) == 0);
        item->setFont(f);
    }
    QString texto;
    if (!nombre.isEmpty()) {
        // Adds one "label: number" line, for example "Recetas: 12" when the translation leaves the
        // label alone. The label is decoded as UTF-8 because some, such as "Tipologías", hold
        // accented letters.
        const auto linea = [&](const char* what, int n) {
            texto += Tra(QString::fromUtf8(what)) + QStringLiteral(": ") + QString::number(n) + u'\n';
        };
        texto = nombre.toUpper() + QStringLiteral("\n\n");
        linea("S.I.N.", hechos.NumSit);
        linea("Ingredientes", hechos.NumIng);
        linea("Familias", hechos.NumFam);
        linea("Recetas", hechos.NumRec);
        linea("Grupos", hechos.NumGru);
        linea("Tipologías", hechos.NumPal);
        linea("Equivalencias", hechos.NumEqu);
        linea("Alérgenos", hechos.NumAle);
        linea("Nutrientes", hechos.NumNut);
        linea("Diccionario", hechos.NumDic);
        linea("Formatos", hechos.NumFor);
    }
    LblHechos->setText(texto);
    if (m_paneles)
        m_paneles->repintaBancos();
    const QString ruta = nombre.isEmpty() ? QString() : m_carpeta->Ruta(nombre);
    // The name is searched between a slash and a dot: for "Cocina" the text "/Cocina." is found in
    // "C:/Bancos/Cocina.VM11B", but not in a path ending in "MiCocina.VM11B" or "Cocina2.VM11B".
    // Separators are turned into "/" first, otherwise a path with backslashes would not match.
    const bool cargado = !nombre.isEmpty() && QDir::fromNativeSeparators(m_motor->vm().BancoActual)
                                                  .contains(u'/' + nombre + u'.', Qt::CaseInsensitive) &&
                         m_motor->bancoCargado();
    const QFileInfo info(ruta);
    // Loading is offered only for a bank that is not loaded already. The buttons are looked up by
    // object name, and one that does not exist is passed over.
    if (auto* b = findChild<QPushButton*>(QStringLiteral("BtnCargarBanco")))
        b->setEnabled(!nombre.isEmpty() && !cargado);
    // These three work on the file itself, so besides a selection they need a file that can be
    // read now; a listed bank whose file has gone leaves them disabled.
    for (const char* name : {"BtnRenombrarBanco", "BtnDuplicarBanco", "BtnEliminarBanco"})
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(name)))
            b->setEnabled(!nombre.isEmpty() && info.isReadable());
}

bool TDlgPersonalizarABS::BtnCargarBancoClick()
{
    // The name is taken before the save step, because saving can refresh the list and move the
    // selection to the bank in edit; the load must still open the bank the user chose.
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return false;
    // Loading replaces the bank in the motor, so its unsaved changes are dealt with first. Only a
    // cancelled question stops the load; the other results go on.
    if (GuardaElBancoTRV(false) == ResultadoGuardado::Cancelado)
        return false;
    m_motor->CargarBanco(m_carpeta->Ruta(nombre));
    SetModificado(m_motor->Modificado());
    MuestraBancoEnEdicion();
    LbxBancosClick();
    // The rows in the table pages belong to the bank just replaced, so every model is emptied, and
    // the remembered record numbers below are reset for the same reason.
    for (Tabla t : Tablas())
        pagina(t)->model->setRows({});
    LastRecIdClicked = LastSupIdClicked = 0;
    return true;
}

bool TDlgPersonalizarABS::escribeEnUnNuevoNombreSiEsElCargado(const QString& origen, const QString& nuevo)
{
    // The caller has already renamed the file; here only the motor's path follows. The names are
    // compared with letter case, and the result tells the caller whether the loaded bank was the
    // one concerned.
    const bool esElCargado = m_motor->bancoCargado() &&
                             QFileInfo(m_motor->vm().BancoActual).completeBaseName() == origen;
    if (esElCargado)
        m_motor->CambiarRutaDelBanco(m_carpeta->Ruta(nuevo));
    return esElCargado;
}

// A bank name without the characters a file name cannot hold; otherwise the
// user is told which they are (message 227).
bool TDlgPersonalizarABS::nombreDeBancoAdmitido(const QString& nombre)
{
    if (NombreDeFicheroValido(nombre))
        return true;
    informa(Tra(QStringLiteral("Atención")),
            Tra(QStringLiteral("227"), QStringLiteral("Ha usado carácteres no válidos en el nombre de un archivo. Repita "
                                                      "la operación sin usar los caracteres")) +
                QStringLiteral(" \"") + CaracteresNoValidos() + QStringLiteral("\"."));
    return false;
}

void TDlgPersonalizarABS::BtnDuplicarBancoClick()
{
    const QString origen = bancoSeleccionado();
    if (origen.isEmpty())
        return;
    QString nombre = m_carpeta->NombreParaCopia(origen);
    // `pide` edits `nombre` in place and returns false when the user backs out. A blank name or
    // the unchanged one also ends the command without a message; spaces at the ends do not count
    // as a change.
    if (!pide(Tra(QStringLiteral("Duplicar Banco de Datos")),
              Tra(QStringLiteral("226"), QStringLiteral("Escriba el nombre que desea asignar a la copia del banco de datos")) +
                  QStringLiteral(" \"") + origen.toUpper() + u'"',
              nombre) ||
        nombre.trimmed().isEmpty() || nombre.trimmed() == origen)
        return;
    if (!nombreDeBancoAdmitido(nombre))
        return;
    m_carpeta->Duplicar(origen, nombre);
    RefrescaListaDeBancos();
    // The copy is opened for editing through the normal load, which may ask about unsaved changes.
    // If the user cancels there, the copy stays in the folder and the earlier bank stays loaded.
    if (seleccionaBanco(nombre))
        BtnCargarBancoClick();
}

void TDlgPersonalizarABS::BtnRenombrarBancoClick()
{
    const QString origen = bancoSeleccionado();
    if (origen.isEmpty())
        return;
    QString nombre = origen;
    if (!pide(Tra(QStringLiteral("Renombrar Banco de Datos")),
              Tra(QStringLiteral("236"), QStringLiteral("Escriba el nombre que desea asignar al banco de datos")) +
                  QStringLiteral(" \"") + origen.toUpper() + u'"',
              nombre) ||
        nombre.trimmed().isEmpty() || nombre.trimmed() == origen)
        return;
    if (!nombreDeBancoAdmitido(nombre))
        return;
    m_carpeta->Renombrar(origen, nombre);
    // The working copy of a renamed loaded bank belongs to the new name now:
    // saving it must never bring the old file back.
    const bool eraElCargado = escribeEnUnNuevoNombreSiEsElCargado(origen, nombre);
    // Refreshed after the motor has its new path, since the refresh looks for the bank in edit by
    // that path; with the old one it would search for a name that is no longer listed.
    RefrescaListaDeBancos();
    if (seleccionaBanco(nombre)) {
        // A renamed bank that was loaded keeps its working copy and unsaved changes, so only the
        // display is brought up to date. Another bank is loaded under its new name, with the usual
        // save question.
        if (eraElCargado) {
            MuestraBancoEnEdicion();
            LbxBancosClick();
        } else {
            BtnCargarBancoClick();
        }
    }
}

void TDlgPersonalizarABS::BtnEliminarBancoClick()
{
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return;
    // The choice is the number of the button, counted from 1 in the "|"-separated list, where the
    // text after "=" explains the button. Anything but 1, "Sí", leaves the bank alone.
    if (CallMessageDlgChoice(Tra(QStringLiteral("228"), QStringLiteral("Eliminar Banco de Datos")),
                             fill(Tra(QStringLiteral("229"),
                                      QStringLiteral("Se procede a eliminar el banco de datos \"%s\". ¿Confirma la operación?")),
                                  {nombre.toUpper()}),
                             Tra(QStringLiteral("230"),
                                 QStringLiteral("Sí=Se elimina el fichero.|No=Cancela la operación de eliminación.")),
                             2, true) != 1)
        return;
    const bool esElCargado = m_motor->bancoCargado() &&
                             QFileInfo(m_motor->vm().BancoActual).completeBaseName() == nombre;
    // A second question, asked only when the bank to delete is the loaded one and has unsaved
    // changes, since those exist nowhere but in the working copy.
    if (esElCargado && m_motor->Modificado() &&
        CallMessageDlgChoice(Tra(QStringLiteral("Eliminar Banco de Datos")),
                             Tra(QStringLiteral("El banco que se elimina tiene cambios sin guardar, que se perderán. "
                                                "¿Desea continuar?")),
                             Tra(QStringLiteral("Sí|No")), 2, true) != 1)
        return;
    // A deleted bank is never written back: its working copy is closed.
    if (esElCargado) {
        m_motor->CerrarBanco();
        for (Tabla t : Tablas())
            pagina(t)->model->setRows({});
        MuestraBancoEnEdicion();
    }
    m_carpeta->Eliminar(nombre);
    RefrescaListaDeBancos();
    // The refresh returns early when the list has not changed, so the facts and buttons are
    // updated here in either case.
    LbxBancosClick();
}

void TDlgPersonalizarABS::EstablecerComoHabitual()
{
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return;
    // A bank already loaded is not loaded again, which would bring up the save question for
    // nothing. Otherwise the load must succeed: when it is cancelled, the setting is not written.
    const bool yaCargado = m_motor->bancoCargado() &&
                           QFileInfo(m_motor->vm().BancoActual).completeBaseName() == nombre;
    if (!yaCargado && !BtnCargarBancoClick())
        return;
    // Only the file name goes into the setting, without its folder.
    const QString fichero = nombre + QStringLiteral(".VM11B");
    m_context.appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), fichero);
    informa(Tra(QStringLiteral("Establecer como Banco Habitual")),
            fill(Tra(QStringLiteral("Se estableció el banco \"%s\" como habitual.")), {fichero.toUpper()}));
}

void TDlgPersonalizarABS::ImportarBancoDe70()
{
    const QString titulo = Tra(QStringLiteral("Importar de Banco de Orvane 7 y 7.1"));
    const QString pregunta =
        Tra(QStringLiteral("237"),
            QStringLiteral("El proceso de convertir un \"Banco de Alimentos\" de la versión 7.0 o 7.1 a la 8.0 se compone "
                           "de las siguientes partes:\r\n\r\n1.- Seleccionar el fichero VMB a convertir.\r\n2.- Seleccionar "
                           "los tipos (antes Formatos) a incluir en la BDA.\r\n3.- Indicar el nombre del nuevo Banco de "
                           "Alimentos\r\n\r\n¿Desea iniciar este proceso?"));
    const QString botones =
        Tra(QStringLiteral("238"), QStringLiteral("Sí=Inicia el proceso de conversión.|No=Cancela el proceso."));
    if (CallMessageDlgChoice(titulo, pregunta, botones, 2, true) != 1)
        return;

    auto& ini = m_context.appIni();
    QString carpeta = ini.ReadString(kIniSection, QStringLiteral("LastDirImport7"), QString());
    // The folder of the last import comes first, then the first existing folder of the older
    // installations, then the root of the file system.
    if (carpeta.isEmpty()) {
        // Where the older installations kept their banks.
        for (const char* d : {"C:\\Orvane\\Orvane7\\Bancos", "C:\\Orvane\\Orvane7.1\\Bancos"})
            if (QFileInfo(QString::fromLatin1(d)).isDir()) {
                carpeta = QString::fromLatin1(d);
                break;
            }
        if (carpeta.isEmpty())
            carpeta = QDir::rootPath();
    }
    // Without a file picker installed the path stays empty, and the import ends just as if the
    // user had cancelled.
    const QString origen =
        pedirFicheroAbrir ? pedirFicheroAbrir(Tra(QStringLiteral("Seleccione el fichero de datos que desea usar...")), carpeta,
                                              QStringLiteral("VMB Orvane 7 (*.VMB)|*.VMB"))
                          : QString();
    if (origen.isEmpty())
        return;

    const PlantillasDe70 encontradas = BuscaPlantillasDe70(origen);
    const std::optional<QStringList> elegidas =
        elegirPlantillas ? elegirPlantillas(Tra(QStringLiteral("Seleccione los Formatos que desea importar en el banco: "))
                                                + QFileInfo(origen).fileName(),
                                            encontradas.ficheros)
                         : std::nullopt;
    // No value means the choice was cancelled or no picker is installed; an empty list means
    // nothing was ticked. Neither gives the conversion anything to include, so both end here.
    if (!elegidas || elegidas->isEmpty())
        return;

    // The proposal is the source name without its last extension: "Bar.Centro.VMB" gives
    // "Bar.Centro".
    QString nombre = QFileInfo(origen).completeBaseName();
    if (!pide(Tra(QStringLiteral("Nombre del Banco de Datos")),
              Tra(QStringLiteral("236"), QStringLiteral("Escriba el nombre del nuevo banco de datos")), nombre))
        return;
    nombre = nombre.trimmed();
    if (nombre.isEmpty() || !nombreDeBancoAdmitido(nombre))
        return;
    // The upper-case form serves the messages only; the conversion and the registration get
    // `nombre` as typed.
    const QString fichero = (nombre + QStringLiteral(".VM11B")).toUpper();
    // A bank of that name is replaced only when the user says so.
    if (m_carpeta->Existe(nombre)) {
        const QString texto = fill(Tra(QStringLiteral("473"), QStringLiteral("El fichero \"%s\" ya existe. ¿Que desea hacer?")),
                                   {fichero});
        const QString opciones = Tra(QStringLiteral("Sobreescribir=Volver a importar el fichero (el fichero actual quedará "
                                                    "será sustituido por el nuevo)|Cancelar=Cancela el proceso de importación"));
        if (CallMessageDlgChoice(titulo, texto, opciones, 2, true) != 1)
            return;
    }

    // The folder where the templates were found is kept, but the files are narrowed to those the
    // user chose.
    PlantillasDe70 plantillas{encontradas.carpeta, *elegidas};
    ResultadoDe70 resultado = ResultadoDe70::Cancelado;
    try {
        // Each step shows its text in the wait panel, and the panel's answer goes back to the
        // converter.
        resultado = ConvierteBancoDe70(QDir(m_context.dataRoot()).absolutePath(), origen, plantillas, nombre,
                                       [](const QString& texto) { return WaitPanelStep(WaitPanel, texto); });
    } catch (...) {
        // The panel is hidden on failure too, before the error travels on; otherwise it would stay
        // over the window.
        WaitPanelHide(WaitPanel);
        throw;
    }
    WaitPanelHide(WaitPanel);
    // Only a written bank is registered and announced. The folder is also remembered just then, so
    // a cancelled or failed import does not change where the next one starts.
    if (resultado != ResultadoDe70::Escrito)
        return;
    ini.WriteString(kIniSection, QStringLiteral("LastDirImport7"), QFileInfo(origen).absolutePath());
    m_carpeta->Registrar(nombre);
    informa(Tra(QStringLiteral("Importar de 7.0 y 7.1")),
            Tra(QStringLiteral("239"), QStringLiteral("El proceso de conversión a finalizado. El fichero ha sido reconvertido "
                                                      "al formato de Orvane 11 con el nombre de")) +
                QStringLiteral(" \"") + fichero + QStringLiteral("\"."));
    RefrescaListaDeBancos();
}

void TDlgPersonalizarABS::ImportarBancoDeQ8()
{
    const QString carpeta = m_context.appIni().ReadString(kIniSection, QStringLiteral("ImportarBancoDeQ8"), QDir::homePath());
    const QString origen = pedirFicheroAbrir ? pedirFicheroAbrir(Tra(QStringLiteral("Importar Banco de Velmora 8")), carpeta,
                                                                 QStringLiteral("Velmora 8 Bank (*.VM8B)|*.VM8B"))
                                             : QString();
    if (origen.isEmpty())
        return;
    // The user is not asked for a name here, so the name of the source file becomes the bank's and
    // has to pass the same check as a typed one.
    const QString propio = QFileInfo(origen).completeBaseName();
    if (!nombreDeBancoAdmitido(propio))
        return;
    // An import never writes over a bank of the folder.
    const QString nombre = m_carpeta->NombreLibre(propio);
    // An error thrown here skips the registration, so a bank that could not be imported is not
    // added to the folder's list.
    ImportaBancoDeQ8EnBancoNuevo(QDir(m_context.dataRoot()).absolutePath(), origen, nombre);
    m_carpeta->Registrar(nombre);
    RefrescaListaDeBancos();
    if (seleccionaBanco(nombre))
        BtnCargarBancoClick();
}

void TDlgPersonalizarABS::GuardarParaCompartir()
{
    const QString nombre = bancoSeleccionado();
    if (nombre.isEmpty())
        return;
    const QString dir = m_context.appIni().ReadString(kIniSection, QStringLiteral("LastDirGuardarParaCompartir"), QDir::homePath());
    // The dialog opens in the last sharing folder, or the home folder the first time, with the
    // bank's own file name proposed.
    const QString destino = pedirFicheroGuardar
                                ? pedirFicheroGuardar(Tra(QStringLiteral("Guardar para compartir...")),
                                                      QDir(dir).filePath(nombre + QStringLiteral(".VM11B")),
                                                      QStringLiteral("Velmora 11 BDA (*.VM11B)|*.VM11B"))
                                : QString();
    if (destino.isEmpty())
        return;
    // The saved state of the selected bank, read through a connection of its own.
    db::Database origen;
    db::OpenOptions options;
    // Read-only, so sharing cannot alter the bank, even when it is also the one being edited.
    // Changes not yet saved are not in the copy.
    options.readOnly = true;
    origen.open(m_carpeta->Ruta(nombre), options);
    origen.backupTo(destino);
    origen.close();
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Remembered only once the copy is complete, as an error above leaves the method first.
    m_context.appIni().WriteString(kIniSection, QStringLiteral("LastDirGuardarParaCompartir"),
                                   QFileInfo(destino).absolutePath());
    informa(Tra(QStringLiteral("Guardar para compartir...")),
            fill(Tra(QStringLiteral("505"), QStringLiteral("El fichero \"%s\" se ha guardado para compartir en \"%s\"")),
                 {(nombre + QStringLiteral(".VM11B")).toUpper(), QDir::toNativeSeparators(destino).toUpper()}));
}
