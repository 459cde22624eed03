#include "uikit/ui/UnitPatronDlgConEstilos.h"

#include "core/TextRoutines.h"
#include "core/ui/MessageDlgChoice.h"
#include "uikit/ui/UnitDlgComboBox.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QComboBox>
#include <QPointer>

namespace {

bool listIsEmpty(const QString& list)
{
    return list.isEmpty() || list == QLatin1String("|");
}

void finish(const TPatronDlgConEstilos::Done& done, bool changed)
{
    if (done)
        done(changed);
}

} // namespace

TPatronDlgConEstilos::TPatronDlgConEstilos(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("PatronDlgConEstilos"));
}

StyleFiles TPatronDlgConEstilos::files() const
{
    return StyleFiles(StyleFileOperationsOfTheRun(), Estilo_ExtensionActual);
}

QString TPatronDlgConEstilos::Estilo_ObtenerLista() const
{
    return files().ObtenerLista();
}

QString TPatronDlgConEstilos::Estilo_ObtenerListaConCR() const
{
    return files().ObtenerListaConCR();
}

QString TPatronDlgConEstilos::Estilo_CargarEnString(const QString& sName) const
{
    return files().CargarEnString(sName);
}

void TPatronDlgConEstilos::cargar(const QString& name)
{
    Estilo_Estilo = files().CargarEnString(name);
    Estilo_NombreActual = name;
    Estilo_HayCambios = false;
}

void TPatronDlgConEstilos::Estilo_MenuCargar(QObject* Sender, Done done)
{
    if (!Sender || Sender == this) {
        cargar(Sender ? Estilo_NombreActual : QString());
        finish(done, true);
        return;
    }
    auto* control = qobject_cast<QWidget*>(Sender);
    const QString list = Estilo_ObtenerLista();
    if (listIsEmpty(list)) {
        finish(done, false);
        return;
    }
    TDlgMenu* menu = DlgMenu();
    menu->ColocaSegunControl(control, TAlign::alRight);
    QPointer<TPatronDlgConEstilos> self(this);
    menu->Popup(Tra(QStringLiteral("Cargar de...")), list, QString(), [self, list, done](int chosen) {
        if (!self || chosen == 0) {
            finish(done, false);
            return;
        }
        self->cargar(PipeField(list, chosen));
        finish(done, true);
    });
}

void TPatronDlgConEstilos::Estilo_MenuGuardar(QObject* Sender, Done done)
{
    if (!Sender || Sender == this) {
        guardarConConfirmacion(nullptr, Sender ? Estilo_NombreActual : QString(), done);
        return;
    }
    auto* control = qobject_cast<QWidget*>(Sender);
    const QString list = Estilo_ObtenerLista();
    QString items = list;
    if (!listIsEmpty(list))
        items += QStringLiteral("-|");
    items += Tra(QStringLiteral("Nuevo")) + QStringLiteral("...|");
    const int count = PipeFieldCount(items);
    TDlgMenu* menu = DlgMenu();
    menu->ColocaSegunControl(control, TAlign::alRight);
    QPointer<TPatronDlgConEstilos> self(this);
    QPointer<QWidget> anchor(control);
    menu->Popup(Tra(QStringLiteral("Guardar en...")), items, QString(), [self, anchor, items, count, done](int chosen) {
        if (!self || chosen == 0) {
            finish(done, false);
            return;
        }
        if (chosen < count)
            self->guardarConConfirmacion(anchor, PipeField(items, chosen), done);
        else
            self->pedirNombreNuevo(anchor, done);
    });
}

void TPatronDlgConEstilos::pedirNombreNuevo(QWidget* control, const Done& done)
{
    TDlgComboBox* dlg = DlgComboBox();
    dlg->ColocaSegunControl(control, TAlign::alRight);
    const QString text = dlg->Cbx->currentText();
    dlg->Cbx->clear();
    dlg->Cbx->addItems(Estilo_ObtenerListaConCR().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    dlg->Cbx->setEditText(text);
    QPointer<TPatronDlgConEstilos> self(this);
    if (dlg->exec() != QDialog::Accepted || !self) {
        finish(done, false);
        return;
    }
    const QString name = StyleFiles::NombreDeFichero(dlg->Cbx->currentText());
    if (name.isEmpty()) {
        finish(done, false);
        return;
    }
    guardarConConfirmacion(control, name, done);
}

void TPatronDlgConEstilos::guardarConConfirmacion(QWidget* control, const QString& name, const Done& done)
{
    StyleFiles styles = files();
    if (control && styles.Existe(name, true)) {
        SetDialogAnchor(control);
        const QString text = Tra(QStringLiteral("153"),
                                 QStringLiteral("Se va a proceder a sobreescribir el Estilo que ya existente con el "
                                                "nombre \"%s\". ¿Confirma la operación?"))
                                 .replace(QStringLiteral("%s"), UpperStr(name));
        const QString buttons = Tra(QStringLiteral("154"), QStringLiteral("Sí=Guarda el estilo en el fichero ya "
                                                                           "existente.|No=Cancela la operación de guardar.|"));
        if (MessageDlgChoice(Tra(QStringLiteral("Sobrescribir Estilo")), text, buttons, 2, false) != 1) {
            finish(done, false);
            return;
        }
    }
    styles.Guardar(name, Estilo_Estilo);
    Estilo_NombreActual = name;
    Estilo_HayCambios = false;
    finish(done, true);
}

void TPatronDlgConEstilos::Estilo_MenuBorrar(QObject* Sender, Done done)
{
    if (!Sender) {
        borrarConConfirmacion(nullptr, QString(), done);
        return;
    }
    const QString list = Estilo_ObtenerLista();
    if (listIsEmpty(list)) {
        finish(done, false);
        return;
    }
    TDlgMenu* menu = DlgMenu();
    menu->ColocaSegunControl(qobject_cast<QWidget*>(Sender), TAlign::alRight);
    QPointer<TPatronDlgConEstilos> self(this);
    QPointer<QObject> sender(Sender);
    menu->Popup(Tra(QStringLiteral("Eliminar")) + QStringLiteral("..."), list, QString(),
                [self, sender, list, done](int chosen) {
                    if (!self || chosen == 0) {
                        finish(done, false);
                        return;
                    }
                    self->borrarConConfirmacion(sender, PipeField(list, chosen), done);
                });
}

void TPatronDlgConEstilos::borrarConConfirmacion(QObject* sender, const QString& name, const Done& done)
{
    StyleFiles styles = files();
    if (!styles.Existe(name, false)) {
        finish(done, false);
        return;
    }
    SetDialogAnchor(qobject_cast<QWidget*>(sender));
    const QString text = Tra(QStringLiteral("155"), QStringLiteral("Se va a proceder a ELIMINAR el Estilo con nombre "
                                                                    "\"%s\". ¿Confirma la operación?"))
                             .replace(QStringLiteral("%s"), UpperStr(name));
    const QString buttons = Tra(QStringLiteral("156"), QStringLiteral("Sí=Elimina el estilo existente.|No=Cancela la "
                                                                       "operación de eliminar.|"));
    if (MessageDlgChoice(Tra(QStringLiteral("Eliminar Estilo")), text, buttons, 2, false) != 1) {
        finish(done, false);
        return;
    }
    styles.Borrar(name);
    Estilo_NombreActual.clear();
    Estilo_HayCambios = false;
    finish(done, true);
}
