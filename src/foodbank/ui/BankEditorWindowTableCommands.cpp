// The commands of the bank editor window's table pages: add, duplicate,
// delete, rename, recalculate every recipe, recipe to ingredient and back,
// the CSV export, the dictionary, a field's value and "Platvista...".
#include "foodbank/ui/UnitDlgPersonalizarABS.h"
#include "foodbank/ui/BankEditorWindowParts.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "foodbank/RecipePhotosLink.h"
#include "foodbank/ui/BankRowsModel.h"
#include "platform/db/Query.h"
#include "shell/ShellContext.h"
#include "shell/ui/SharedChoiceMenus.h"

#include <QLabel>

#include <algorithm>
#include <cmath>

using namespace BankEditor;

// ------------------------------------------------------------ table commands

void TDlgPersonalizarABS::BtnAnadirClick()
{
    Tabla t;
    // Nutrients cannot be added from here, and dictionary entries have their own command,
    // DicAnadir, because they need a key and a text instead of a name.
    if (!TablaDePestana(m_pestana, t) || t == Tabla::Nut || t == Tabla::Dic || !m_motor->bancoCargado())
        return;
    // The id is obtained before the question because the proposed name is built from it. The same
    // id must then go to Anadir, and the refresh uses it to select the new row.
    const int id = m_motor->NuevoId(t);
    const QString propuesto = m_motor->NombrePropuestoNuevo(ActiveTipo(), id);
    QString nombre = propuesto;
    if (!pide(Tra(QStringLiteral("Añadir")) + u' ' + ActiveTipo(),
              Tra(QStringLiteral("Escriba el nuevo nombre para")) + QStringLiteral(" \"") + propuesto.toUpper() + u'"',
              nombre) ||
        nombre.trimmed().isEmpty())
        return;
    // The last argument is true on the supplements tab: recipes and supplements share a table, so
    // the engine has to be told which of the two is being created.
    m_motor->Anadir(t, id, nombre, m_pestana == Pestana::Sup);
    refrescaTabla(t, id);
}

// Copies the current row under a new id and name. The name is asked first, so cancelling or
// leaving it blank ends the command before Duplicar is called.
void TDlgPersonalizarABS::BtnDuplicarClick()
{
    Tabla t;
    const int origen = idActual();
    if (!TablaDePestana(m_pestana, t) || origen == 0 || t == Tabla::Nut || t == Tabla::Dic)
        return;
    const int id = m_motor->NuevoId(t);
    QString nombre =
        m_motor->NombrePropuestoCopia(m_motor->Valor(t, origen, QStringLiteral("Nombre")).toString(), id);
    if (!pide(Tra(QStringLiteral("Duplicar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo nombre...")),
              nombre) ||
        nombre.trimmed().isEmpty())
        return;
    ShowProgress(Tra(QStringLiteral("Duplicando")) + u'\n' + Tra(QStringLiteral("Relaciones...")), 1);
    // Takes the progress panel away when the method ends, also when Duplicar throws.
    struct Hide { ~Hide() { ShowProgress(QString(), 0); } } hide;
    m_motor->Duplicar(t, origen, id, nombre);
    refrescaTabla(t, id);
}

// Deletes the current row after a confirmation. Nutrients are refused, and dictionary entries go
// through DicBorrar, which does not ask.
void TDlgPersonalizarABS::BtnEliminarClick()
{
    Tabla t;
    const int id = idActual();
    if (!TablaDePestana(m_pestana, t) || id == 0 || t == Tabla::Nut || t == Tabla::Dic)
        return;
    const QString nombre = m_motor->Valor(t, id, QStringLiteral("Nombre")).toString();
    // This text fills the second %s of the question. Ingredients get the advice to mark them as
    // inactive instead; the other tables get a single space, so the placeholder does not remain in
    // the message.
    const QString consejo =
        t == Tabla::Ing
            ? u'\n' + Tra(QStringLiteral("232"), QStringLiteral("Considere la posibilidad de marcar como \"Inactivos\" los "
                                                                "elementos que no desea que sean utilizados por el programa "
                                                                "en lugar de eliminarlos.")) + u'\n'
            : QStringLiteral(" ");
    const QString texto = fill(Tra(QStringLiteral("231"), QStringLiteral("Se procede a la eliminación de forma permanente e "
                                                                        "irrecuperable del elemento \"%s\" %s ¿Confirma la "
                                                                        "operación?.")),
                               {nombre.toUpper(), consejo});
    const QString botones = fill(Tra(QStringLiteral("233"), QStringLiteral("Sí=Elimina el elemento %s.|No=Cancela la "
                                                                          "operación sin efectuar ningún cambio.|")),
                                 {ActiveTipo().toUpper()});
    // The buttons count from 1 in the order of their text, so 1 is "Sí". Any other result leaves
    // the bank untouched.
    if (CallMessageDlgChoice(Tra(QStringLiteral("Eliminar")) + u' ' + ActiveTipo(), texto, botones, 2, true) != 1)
        return;
    ShowProgress(Tra(QStringLiteral("Revisando...")), 1);
    struct Hide { ~Hide() { ShowProgress(QString(), 0); } } hide;
    m_motor->Eliminar(t, id);
    // No id is passed because the row that was selected no longer exists.
    refrescaTabla(t);
}

// Renames the current row, offering its present name for editing. Nutrients are allowed here,
// although they cannot be added, duplicated or deleted.
void TDlgPersonalizarABS::BtnRenombrarClick()
{
    Tabla t;
    const int id = idActual();
    if (!TablaDePestana(m_pestana, t) || id == 0 || t == Tabla::Dic)
        return;
    QString nombre = m_motor->Valor(t, id, QStringLiteral("Nombre")).toString();
    if (!pide(Tra(QStringLiteral("Renombrar")) + u' ' + ActiveTipo(),
              Tra(QStringLiteral("Escriba el nuevo nombre para")) + QStringLiteral(" \"") + nombre.toUpper() + u'"', nombre) ||
        nombre.trimmed().isEmpty())
        return;
    m_motor->Renombrar(t, id, nombre);
    refrescaTabla(t, id);
}

// Only prepares and starts the run, then returns. The work is done by pasoDeRecalculo on each
// timer tick and closed by terminaRecalculo, so a caller must not expect recalculated recipes when
// this returns. A call made while a run exists is ignored.
void TDlgPersonalizarABS::BtnRecalcularTodasClick(bool preguntar)
{
    if (!m_motor->bancoCargado() || m_recalculo)
        return;
    if (preguntar &&
        CallMessageDlgChoice(
            Tra(QStringLiteral("Recalcular...")),
            Tra(QStringLiteral("398"),
                QStringLiteral("Utilice esta función si cree que puede haber errores en el cálculo de la composición de "
                               "las recetas, especialmente despues de una importación de recetas de otro banco. Este "
                               "proceso puede tardar varios minutos y no conviene interrumpirlo una vez iniciado. ¿Desea "
                               "continuar?")),
            Tra(QStringLiteral("Sí|No")), 1, true) != 1)
        return;
    auto r = std::make_unique<Recalculo>();
    WaitPanelShow(WaitPanel, Tra(QStringLiteral("Revisando")) + QStringLiteral("..."));
    // Remembers which recipe to select again when the run ends, since the user may move around
    // meanwhile. The supplements tab takes it from LastSupIdClicked and the other tabs from their
    // current row.
    r->idAlVolver = m_pestana == Pestana::Sup ? LastSupIdClicked : idActual();
    r->recetas = m_motor->RecetasParaRecalcular();
    r->desdeElUltimoMensaje.start();
    // With an interval of 0 the timer fires as soon as the pending window events are handled, so
    // painting and keys get their turn between two batches.
    r->timer.setInterval(0);
    connect(&r->timer, &QTimer::timeout, this, [this] { pasoDeRecalculo(); });
    r->timer.start();
    // The timer cannot fire before control returns to the event loop, so storing the run after
    // start is early enough for the first step to find it.
    m_recalculo = std::move(r);
}

// Does one batch of up to 100 recipes. With 250 recipes the ticks cover 0 to 99, 100 to 199 and
// 200 to 249, and a fourth tick sees that none are left and closes the run. An empty list closes
// at the first tick.
void TDlgPersonalizarABS::pasoDeRecalculo()
{
    Recalculo& r = *m_recalculo;
    if (r.cancelado || WaitPanel.Cancelled || r.siguiente >= r.recetas.size()) {
        // This destroys the object that r refers to, so the method has to return without touching
        // r again.
        terminaRecalculo();
        return;
    }
    const qsizetype hasta = std::min(r.recetas.size(), r.siguiente + 100);
    try {
        m_motor->RecalculaLote(r.recetas, r.siguiente, hasta);
    } catch (const Q11Error& e) {
        // The run is closed before the message appears. The message box handles events while it
        // waits, and a live timer would start further steps underneath it.
        terminaRecalculo();
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), e.message(), Tra(QStringLiteral("Cerrar")), 1, true);
        return;
    }
    r.siguiente = hasta;
    // The label changes at most about four times a second, however quick the batches are.
    if (r.desdeElUltimoMensaje.elapsed() > 250) {
        r.desdeElUltimoMensaje.restart();
        // Multiplying before dividing keeps the integer result useful: 300 of 1200 recipes gives
        // 30000 / 1200, that is 25.
        const qint64 pct = r.siguiente * 100 / std::max<qsizetype>(1, r.recetas.size());
        if (WaitPanel.Label)
            WaitPanel.Label->setText(fill(Tra(QStringLiteral("235"), QStringLiteral("Recalculando %s de %s")),
                                          {QString::number(pct) + u'%', QStringLiteral("100%")}));
    }
}

// Closes a run in the same way whether it was finished, cancelled or failed. Recipes already done
// keep their new values, as nothing is undone here.
void TDlgPersonalizarABS::terminaRecalculo()
{
    // The id has to be read before the reset, which destroys the run that holds it.
    const int id = m_recalculo ? m_recalculo->idAlVolver : 0;
    m_recalculo.reset();
    WaitPanelHide(WaitPanel);
    ShowProgress(QString(), 0);
    Tabla t;
    // The rows are reloaded only if the visible tab shows the recipe table, so a user who has
    // moved to another table is not disturbed.
    if (TablaDePestana(m_pestana, t) && t == Tabla::Rec)
        refrescaTabla(Tabla::Rec, id);
}

// Creates an ingredient from the current recipe and shows it. The tab is checked by name, not by
// table, so supplements are not converted.
void TDlgPersonalizarABS::BtnRecetaAIngredienteClick()
{
    const int id = idActual();
    if (m_pestana != Pestana::Rec || id == 0)
        return;
    if (CallMessageDlgChoice(Tra(QStringLiteral("Atención")),
                             Tra(QStringLiteral("485"),
                                 QStringLiteral("Al convertir una receta en un ingrediente este no aparecerá desglosado "
                                                "en sus componentes en la lista de la compra. Además será "
                                                "responsabilidad de usuario establecer los alérgenos y exclusiones del "
                                                "mismo si corresponde. ¿Desea continuar de todos modos?")),
                             Tra(QStringLiteral("486"), QStringLiteral("Sí=Continua y crea el ingrediente|No=Cancela el proceso")),
                             1, true) != 1)
        return;
    QString nombre = Tra(QStringLiteral("Receta de")) + u' ' + m_motor->Valor(Tabla::Rec, id, QStringLiteral("Nombre")).toString();
    // In debug mode the question is skipped and the proposed name is used as it stands.
    if (!IsDebugOption() && !pide(Tra(QStringLiteral("Añadir")) + u' ' + ActiveTipo(),
                                  Tra(QStringLiteral("Escriba el nombre para el ingrediente")), nombre))
        return;
    if (nombre.trimmed().isEmpty())
        return;
    const int ing = m_motor->RecetaAIngrediente(id, nombre);
    // The tab has to change first, so that localizaId looks for the new id among the ingredients.
    BtnClick(Pestana::Ing);
    localizaId(ing);
}

// Creates a recipe from the current ingredient and then asks whether to stay or to see it. The
// conversion itself happens without a previous question.
void TDlgPersonalizarABS::BtnConvertirIng2RecClick()
{
    const int ing = idActual();
    if (m_pestana != Pestana::Ing || ing == 0)
        return;
    const QString caption = Tra(QStringLiteral("Convertir en Receta..."));
    const QString nombre = m_motor->Valor(Tabla::Ing, ing, QStringLiteral("Nombre")).toString().toUpper();
    const int rec = m_motor->IngredienteAReceta(ing);
    // The engine answers 0 instead of an id when a recipe of that name already exists.
    if (rec == 0) {
        informa(caption, u'"' + nombre + QStringLiteral("\" ") + Tra(QStringLiteral("ya existe como receta")) + QStringLiteral("!!"));
        return;
    }
    const int c = CallMessageDlgChoice(caption,
                                       Tra(QStringLiteral("Se convirtió el ingrediente")) + QStringLiteral(" \"") + nombre +
                                           QStringLiteral("\" ") + Tra(QStringLiteral("en una receta. ¿Qué desea hacer ahora?")),
                                       Tra(QStringLiteral("Continuar=Sigue en la ventana de ingredientes.|Ver=Muestra la "
                                                          "receta creada.")),
                                       1, true);
    if (c == 2) {
        LastRecIdClicked = rec;
        BtnClick(Pestana::Rec);
        localizaId(rec);
    }
}

void TDlgPersonalizarABS::BtnCsvClick()
{
    Tabla t;
    if (!TablaDePestana(m_pestana, t) || !m_motor->bancoCargado())
        return;
    m_choices->ExportToCSV(m_motor->NombreCsv(t), m_motor->CsvDeNombres(t));
}

// Changes the text of the current entry. Its key is not editable here.
void TDlgPersonalizarABS::DicEditar()
{
    const int id = idActual();
    if (m_pestana != Pestana::Dic || id == 0)
        return;
    QString texto = m_motor->Valor(Tabla::Dic, id, QStringLiteral("Texto")).toString();
    if (!pide(Tra(QStringLiteral("Editar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo texto...")), texto) ||
        texto.trimmed().isEmpty())
        return;
    m_motor->EditarTextoDiccionario(id, texto);
    refrescaTabla(Tabla::Dic, id);
}

void TDlgPersonalizarABS::DicAnadir()
{
    if (m_pestana != Pestana::Dic || !m_motor->bancoCargado())
        return;
    QString key;
    if (!pide(Tra(QStringLiteral("Editar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo KEY...")), key) ||
        key.trimmed().isEmpty())
        return;
    // A key that is already present ends the command without a message and before the text is
    // asked. The comparison ignores surrounding spaces but not upper and lower case, so "Pan" and
    // "pan" are two keys.
    if (!m_motor->Filas(Tabla::Dic).isEmpty()) {
        for (const Fila& f : m_motor->Filas(Tabla::Dic))
            if (f.nombre == key.trimmed())
                return;
    }
    QString texto;
    if (!pide(Tra(QStringLiteral("Editar")) + u' ' + ActiveTipo(), Tra(QStringLiteral("Escriba el nuevo texto...")), texto) ||
        texto.trimmed().isEmpty())
        return;
    m_motor->AnadirTextoDiccionario(key.trimmed(), texto);
    refrescaTabla(Tabla::Dic);
}

void TDlgPersonalizarABS::DicBorrar()
{
    const int id = idActual();
    if (m_pestana != Pestana::Dic || id == 0)
        return;
    m_motor->Eliminar(Tabla::Dic, id);
    refrescaTabla(Tabla::Dic);
}

void TDlgPersonalizarABS::DicCrear()
{
    if (m_pestana != Pestana::Dic || !m_motor->bancoCargado())
        return;
    const int n = m_motor->CrearDiccionario();
    refrescaTabla(Tabla::Dic);
    informa(Tra(QStringLiteral("Crear Diccionario")),
            Tra(QStringLiteral("El número de palabras añadidas es")) + u' ' + QString::number(n));
}

// Asks for a number for one field of the current row and stores it. Note the order of the limits:
// the maximum comes before the minimum, so a call ending in 15, 0 means from 0 to 15.
void TDlgPersonalizarABS::PideValorDeCampo(const QString& caption, const QString& campo, double maximo, double minimo)
{
    Tabla t;
    const int id = idActual();
    if (!TablaDePestana(m_pestana, t) || id == 0)
        return;
    const bool decimal = m_motor->CampoDecimal(t, campo);
    const double actual = m_motor->Valor(t, id, campo).toDouble();
    double valor = 0;
    if (decimal) {
        // Decimals are kept: typed as text, read by the number rule of the editor.
        QString texto = QString::number(actual, 'g', 15);
        if (!pide(caption, QString(), texto))
            return;
        const std::optional<double> leido = Motor::LeeValorTecleado(texto, true);
        // Unreadable text gives an empty result: the user hears a beep and the field keeps its
        // value.
        if (!leido) {
            CallBeep();
            return;
        }
        valor = *leido;
    } else {
        // Whole-number fields use a separate dialog that works with integers, so the present value
        // and both limits are rounded to the nearest one for it.
        int entero = int(std::lround(actual));
        if (!pedirEntero || !pedirEntero(caption, int(std::lround(minimo)), int(std::lround(maximo)), entero))
            return;
        valor = entero;
    }
    // The limits travel with the value because the decimal branch has not compared the typed
    // number with them.
    m_motor->PonValorDeCampo(t, id, campo, valor, minimo, maximo);
    refrescaTabla(t, id);
}

void TDlgPersonalizarABS::BtnPlatvistaClick()
{
    // The photo library in recipe mode over the bank being edited: its file
    // name and its recipes in id order.
    const RecipePhotosLink& link = m_context.moduleTable<RecipePhotosLink>();
    // The photo library is reached through a table of functions that its module fills in. An empty
    // function means that it is not available.
    if (!link.open) {
        informa(Tra(QStringLiteral("Platvista...")), Tra(QStringLiteral("La fototeca no está disponible.")));
        return;
    }
    RecipePhotosLink::Recipes recipes;
    TVM_Q11& vm = motor().vm();
    // With no bank open the library still opens, with an empty recipe list.
    if (vm.estaAbierta()) {
        db::Query q(vm.database(), QStringLiteral("SELECT \"Id\", \"Nombre\" FROM \"Rec\" ORDER BY \"Id\""));
        while (q.next())
            recipes.append({q.integer(0), q.text(1)});
    }
    link.open(this, vm.BancoActual, recipes);
}
