#pragma once
// TPatronDlg2, the base of nearly every dialog: white client area, a coloured
// bottom bar with the painted OK, Cancel and Help buttons, the palette on the
// standard controls, the keyboard rules (Enter, Escape, "|", Ctrl+A), saved
// bounds for resizable dialogs, placement next to a control or the mouse, and
// the translation entry point Tra. The arithmetic lives in PatronDlgRules.

#include "uikit/ui/PaintedImageButton.h"
#include "uikit/PatronDlgRules.h"

#include <QDialog>
#include <QPointer>
#include <QSet>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class QLineEdit;
class QListWidget;
class QTableView;

enum class TBorderStyle
{
    bsDialog,    // fixed size, bounds not saved
    bsSizeable,  // resizable, bounds saved in the INI file
    bsNone,      // without a frame
};

class TPatronDlg2 : public QDialog
{
    Q_OBJECT
public:
    explicit TPatronDlg2(QWidget* parent = nullptr);
    ~TPatronDlg2() override;

    // The area above the bottom bar, where a derived dialog puts its controls.
    QWidget* Client = nullptr;
    QWidget* ImaBottom = nullptr;
    PaintedImageButton* BtnOK = nullptr;
    PaintedImageButton* BtnCancelar = nullptr;
    PaintedImageButton* BtnAyuda = nullptr;

    bool ModoDbgConFocoPermamente = false;
    // Whether closing saves the bounds (only sizeable dialogs have them).
    bool GuardarTamanoAlSalir = true;
    // The interface language the dialog last translated its texts into.
    QString UltimoIdiomaEnEsteForm;
    QString HelpKeyword;
    // Ctrl+A opens the dictionary editor unless a dialog turns it off.
    bool CtrlAAbreDiccionario = true;
    int HelpContext = 0;

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TBorderStyle style);

    // The bottom bar's row; a derived dialog inserts its own items before the buttons.
    QHBoxLayout* BottomLayout() const { return m_bottomLayout; }

    // Creation steps that need the derived dialog's name and controls:
    // restores the saved bounds and applies the palette. Runs once; a derived
    // dialog may call it at the end of its constructor, else the first
    // showing runs it.
    void FormCreate();
    void FormShow();
    void FormClose();

    void ColocaSegunControl(QWidget* sender, TAlign al);
    void ColocaSegunBtn(QWidget* form, int i, TAlign al);
    void ColocaSegunCursor(int x, int y);
    void ColocaSegunRaton();
    void ColocaSegunRatonCentrado();
    void AsegurateQueNoEsteFuera();
    // A sizeable dialog whose place is remembered: its bounds were read
    // from the INI file at creation or written there at a closing. Such a
    // dialog opens where it was left rather than where its caller points.
    bool BoundsSaved() const { return m_boundsSaved; }
    // The control the last ColocaSegunControl placed the dialog beside, and
    // the side; none after any other placement. A dialog whose size is
    // known only when it shows (the pop-up menu) places itself again then.
    QWidget* PlacementAnchor() const { return m_anchor; }
    TAlign PlacementAlign() const { return m_anchorAlign; }
    void ClearPlacementAnchor() { m_anchor = nullptr; }

    QString Tra(const QString& s, const QString& def = QString(), bool AnadirTRV = false) const;
    void TraHints(QWidget* i, const QString& s);
    void TraHintsAndAutoSize(QWidget* i, const QString& s);
    void BtnVrAutoSize(PaintedImageButton* btn);
    void CambiarColoresParaOrvane11(QObject* com);

    // Data grids: styling and fitting one column (ColNum; -1 the last visible
    // one, -2 styling only) to the grid's width; the grid's "Tag" property
    // is 0 after a change and 1 otherwise.
    void GenDbgAjustaColumnaAlAncho(QTableView* grid, int ColNum);
    // Owner drawing of a grid's cells: state and yes/no marks, cut texts,
    // the fill colour on highlighted cells.
    void GenDbgDrawColumnCell(QTableView* grid);
    // A check list that behaves as a radio group: only one item checked.
    void ClbClickCheck(QListWidget* clb);

    // Ready key handlers wired to a derived dialog's own fields.
    void Point2DecimalSeparatorKeyPress(QLineEdit* edit);
    void Many2DateSeparatorKeyPress(QLineEdit* edit);
    void Enter2ok(QWidget* control);
    // An image that moves the dialog when dragged with the left button.
    void ImaTopMouseDown(const QPoint& pos);
    void ImaTopMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    void MoveDialogWith(QWidget* image);
    // A corner image that resizes a dialog without a frame: the grab point,
    // then the size grows by the pointer's offset while the left button is held.
    void BtnWindowResizeMouseDown(const QPoint& pos);
    void BtnWindowResizeMouseMove(Qt::MouseButtons buttons, const QPoint& pos);
    void ResizeDialogWith(QWidget* corner);

    // Ctrl+A opens the dictionary editor and help goes to
    // Hooks().showDictionaryEditor and Hooks().showHelp (core/ProcessHooks.h).

public slots:
    virtual void BtnOKClick();
    virtual void BtnCancelarClick();
    virtual void BtnAyudaClick();

protected:
    // A control's own key-down handling, which runs after the dialog's Ctrl+A
    // and before its Enter, Escape and "|" rules; true when the key is used.
    virtual bool ControlKeyDown(QObject* receiver, QKeyEvent* key);
    // Re-translates the dialog's texts when the interface language changed
    // since the last showing; derived dialogs translate their own texts.
    virtual void TraducirSiCambioIdioma();
    // OK and Cancel captioned "Guardar" and "Cancelar" in the interface
    // language and sized to their captions, as the small input dialogs have them.
    void TraducirGuardarYCancelar();
    // A column layout on the client area with the small dialogs' margins.
    QVBoxLayout* NewClientColumn();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool handlePreviewKey(QObject* receiver, QKeyEvent* key);
    bool FormMouseWheel(QWheelEvent* wheel);
    bool applyKeyRule(QObject* receiver, QKeyEvent* key);

    TBorderStyle m_borderStyle = TBorderStyle::bsDialog;
    QHBoxLayout* m_bottomLayout = nullptr;
    bool m_created = false;
    bool m_previewing = false;
    QSet<QObject*> m_enter2ok;
    QSet<QObject*> m_numericEdits;
    QSet<QObject*> m_dateEdits;
    QSet<QObject*> m_moveImages;
    QSet<QObject*> m_resizeCorners;
    QPoint m_grab;
    QPoint m_resizeGrab;
    QPointer<QWidget> m_anchor;
    TAlign m_anchorAlign = TAlign::alNone;
    bool m_boundsSaved = false;
};

// Makes `hint` the control's hint when its text changed, and then shows it at
// once at the global position (a list's hint that follows the row under the
// mouse).
void ReplaceHintAndShow(QWidget* control, const QString& hint, const QPoint& globalPos);

// The one instance of a dialog kept for the run: created on first use with no
// owner window, created again if something deleted it.
template <class TDialog>
TDialog* DialogOfTheRun()
{
    static QPointer<TDialog> dialog;
    if (!dialog)
        dialog = new TDialog;
    return dialog;
}
