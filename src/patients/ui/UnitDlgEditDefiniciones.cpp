#include "patients/ui/UnitDlgEditDefiniciones.h"

#include "core/ProcessHooks.h"
#include "patients/RecordEditorRules.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit* NewEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The error step of both dialogs: beep, message titled "Error", the dialog stays open.
void ShowError(TPatronDlg2& dlg, const QString& text)
{
    CallBeep();
    CallMessageDlgChoice(dlg.Tra(QStringLiteral("Error")), text, QString(), 1, false);
}

} // namespace

TDlgEditParametroAnalitica::TDlgEditParametroAnalitica(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgEditParametroAnalitica"));
    auto* form = new QFormLayout(Client);
    auto add = [&](QLineEdit* e, const QString& label) {
        auto* l = new QLabel(Client);
        m_labels << qMakePair(l, label);
        form->addRow(l, e);
        return e;
    };
    TxtNombre = add(NewEdit(Client, "TxtNombre"), QStringLiteral("Nombre del Valor"));
    TxtFormato = add(NewEdit(Client, "TxtFormato"), QStringLiteral("Formato"));
    TxtUnidad = add(NewEdit(Client, "TxtUnidad"), QStringLiteral("Unidad"));
    auto* escala = new QLabel(Client);
    m_labels << qMakePair(escala, QStringLiteral("Escala del Gráfico"));
    form->addRow(escala);
    TxtEscMin = add(NewEdit(Client, "TxtEscMin"), QStringLiteral("Valor Mínimo"));
    TxtEscMax = add(NewEdit(Client, "TxtEscMax"), QStringLiteral("Valor Máximo"));
    auto* referencia = new QLabel(Client);
    m_labels << qMakePair(referencia, QStringLiteral("Referencia"));
    form->addRow(referencia);
    TxtRefMin = add(NewEdit(Client, "TxtRefMin"), QStringLiteral("Valor Mínimo"));
    TxtRefMax = add(NewEdit(Client, "TxtRefMax"), QStringLiteral("Valor Máximo"));
    for (QLineEdit* e : {TxtEscMin, TxtEscMax, TxtRefMin, TxtRefMax})
        Point2DecimalSeparatorKeyPress(e);
    TraducirSiCambioIdioma();
}

void TDlgEditParametroAnalitica::Nuevo()
{
    for (QLineEdit* e : {TxtNombre, TxtEscMin, TxtEscMax, TxtRefMin, TxtRefMax})
        e->clear();
    TxtFormato->setText(QStringLiteral("#,##0.##"));
    TxtUnidad->setText(QStringLiteral("kg"));
}

void TDlgEditParametroAnalitica::TraducirSiCambioIdioma()
{
    for (const auto& [label, text] : m_labels)
        label->setText(Tra(text));
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
}

void TDlgEditParametroAnalitica::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Editar Valor de Control")));
}

void TDlgEditParametroAnalitica::BtnOKClick()
{
    QList<QPair<QString, QString>> numbers;
    for (QLineEdit* e : {TxtEscMin, TxtEscMax, TxtRefMin, TxtRefMax})
        numbers << qMakePair(e->objectName(), e->text());
    const QString fault = DefinitionChecks::ControlValue(TxtNombre->text(), numbers);
    if (!fault.isEmpty()) {
        ShowError(*this, fault.startsWith(QStringLiteral("Invalid")) ? fault : Tra(fault));
        return;
    }
    TPatronDlg2::BtnOKClick();
}

TDlgEditCaracteristicas::TDlgEditCaracteristicas(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgEditCaracteristicas"));
    auto* column = new QVBoxLayout(Client);
    auto* form = new QFormLayout;
    m_lblNombre = new QLabel(Client);
    TxtNombre = NewEdit(Client, "TxtNombre");
    form->addRow(m_lblNombre, TxtNombre);
    column->addLayout(form);
    PnlValores = new QWidget(Client);
    PnlValores->setObjectName(QStringLiteral("PnlValores"));
    auto* valores = new QVBoxLayout(PnlValores);
    valores->setContentsMargins(0, 0, 0, 0);
    m_lblValores = new QLabel(PnlValores);
    TxtValores = NewEdit(PnlValores, "TxtValores");
    m_ayuda = new QLabel(PnlValores);
    m_ayuda->setWordWrap(true);
    valores->addWidget(m_lblValores);
    valores->addWidget(TxtValores);
    valores->addWidget(m_ayuda);
    column->addWidget(PnlValores);
    resize(420, 200);
    TraducirSiCambioIdioma();
}

void TDlgEditCaracteristicas::EditarGrupo(bool grupo)
{
    TxtNombre->setText(grupo ? TxtNombre->text().toUpper() : TxtNombre->text());
    PnlValores->setVisible(!grupo);
}

void TDlgEditCaracteristicas::TraducirSiCambioIdioma()
{
    m_lblNombre->setText(Tra(QStringLiteral("Nombre")));
    m_lblValores->setText(Tra(QStringLiteral("Lista de Valores")));
    m_ayuda->setText(Tra(QStringLiteral("171"),
                         QStringLiteral("Incluya los posibles valores separados por comas, como por ejemplo \"Si,No\" o "
                                        "\"Siempre,Nunca,A veces\". Si se deja en blanco se podra escribir libremente "
                                        "cualquier respuesta.")));
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
}

void TDlgEditCaracteristicas::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    setWindowTitle(Tra(QStringLiteral("Editar Característica")));
}

void TDlgEditCaracteristicas::BtnOKClick()
{
    if (TxtNombre->text().trimmed().isEmpty()) {
        ShowError(*this, Tra(QStringLiteral("El \"Nombre\" no puede estar en blanco")));
        return;
    }
    TPatronDlg2::BtnOKClick();
}
