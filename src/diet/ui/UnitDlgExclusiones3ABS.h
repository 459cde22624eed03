#pragma once
// TDlgExclusiones3ABS: "Situaciones de Interés Nutricional y Exclusiones".
// Edits one exclusion token string against the food bank of the module the
// caller hands it: for the kind chosen on the left it lists every element,
// marked as chosen, reached by reference or free, and a double click or
// Enter toggles one. It stores nothing itself: the caller reads Explicitas
// after OK. EditarExclusiones below is the whole caller protocol.

#include "diet/ExclusionEditorRules.h"

#include "uikit/ui/UnitPatronDlg2.h"

#include <QColor>
#include <QList>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class TFramePaint32;
class TVM_Q11;

// A kind button: a painted button with the number of its tokens drawn at its
// top right.
class ExclusionKindButton : public PaintedImageButton
{
    Q_OBJECT
public:
    ExclusionKindButton(const QString& name, QWidget* parent);
    ExclusionEditor::Tipo Tipo = ExclusionEditor::Tipo::SIT;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TDlgExclusiones3ABS : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgExclusiones3ABS(QWidget* parent = nullptr);

    // Set by the caller before showing.
    QString Explicitas;
    QString StrExclusionesAdicionales;
    TVM_Q11* Vm_q11_aUsarEnDlgExclusiones = nullptr;
    // The colour-visibility setting, read at each paint.
    std::function<bool()> mejorarVisibilidad;

    QString Implicitas;
    QString Prefijo;
    ExclusionKindButton* LastBtn = nullptr;
    QColor ColorImplicitas;

    ExclusionKindButton* BtnSIT = nullptr;
    ExclusionKindButton* BtnFAM = nullptr;
    ExclusionKindButton* BtnING = nullptr;
    ExclusionKindButton* BtnPAL = nullptr;
    ExclusionKindButton* BtnREC = nullptr;
    ExclusionKindButton* BtnALE = nullptr;
    QLabel* LbFiltro = nullptr;
    QLineEdit* TxtFiltro = nullptr;
    QListWidget* Lbx = nullptr;
    QLabel* LbLbxInc = nullptr;
    QListWidget* LbxInc = nullptr;
    TFramePaint32* Fpt = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* TxtImplicitas = nullptr;
    QLineEdit* TxtExplicitas = nullptr;

    ExclusionKindButton* Boton(ExclusionEditor::Tipo tipo) const;
    QList<ExclusionKindButton*> Botones() const;

    // Points the kind tables at the module's bank again on the next fill
    // (the caller's "close SIT").
    void CerrarTablas();
    // Presses a kind button: its list, its counters, its legend.
    void BtnClick(ExclusionKindButton* btn);
    void ActualizaImplicitas();
    void TxtFiltroChange();
    void LlenarSeleccionadas();
    // Double click or Enter on an item of either list.
    void LbxDblClick(QListWidget* list);

    // Draws an item of either list.
    void LbxDrawItem(QPainter& p, QListWidget* list, const QRect& rect, const QString& item, bool selected);
    int ColumnasDeLbx() const;

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ExclusionEditor::Tipo tipoActual() const { return ExclusionEditor::TipoDePrefijo(Prefijo); }
    const std::vector<ExclusionEditor::Elemento>& elementos();
    void aplicaColumnas();
    void pintaLeyenda();
    bool visibilidad() const { return mejorarVisibilidad && mejorarVisibilidad(); }

    bool m_tablasAbiertas = false;
    std::vector<ExclusionEditor::Elemento> m_elementos[6];
    bool m_leidos[6] = {};
};

// What a caller asks of the editor.
struct ExclusionEditRequest
{
    TVM_Q11* vm = nullptr;
    QString explicitas;
    QString adicionales;
    ExclusionEditor::Tipo primero = ExclusionEditor::Tipo::SIT;
    // Kinds whose buttons stay hidden for this use.
    QList<ExclusionEditor::Tipo> ocultos;
    // Kinds whose buttons are greyed for this use.
    QList<ExclusionEditor::Tipo> deshabilitados;
    std::function<bool()> mejorarVisibilidad;
    // The dialog opens at the mouse (centred on it when asked) unless a
    // control is given to sit beside.
    bool centrado = false;
    QWidget* junto = nullptr;
};

// The global instance, created on first use.
TDlgExclusiones3ABS* DlgExclusiones3ABS();

// Shows the editor modally; the edited text on OK, nothing on Cancel.
std::optional<QString> EditarExclusiones(const ExclusionEditRequest& request);
