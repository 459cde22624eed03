#pragma once
// TDlgMenu: the system's own pop-up menu. A borderless window with a column
// of painted items (optionally an icon and a shortcut text each), a filter row
// for lists taller than the screen, wheel and arrow scrolling and an opening
// animation. The choice comes back by callback (`Popup`); `Execute` waits for
// it in a local event loop for the few callers that need the answer at once.
// The rules (numbering, widths, filter, scrolling) live in MenuRules; icons
// are drawn by the vector icon renderer of the run once it is loaded.

#include "core/DateTimeTypes.h"
#include "uikit/MenuRules.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QPointer>

#include <functional>

class Canvas;
class QLineEdit;
class QTimer;
class TDlgMenuItems;

class TDlgMenu : public TPatronDlg2, public MenuPendingLists
{
    Q_OBJECT
public:
    explicit TDlgMenu(QWidget* parent = nullptr);

    using Result = std::function<void(int)>;

    // Shows the menu and returns at once; `done` receives the number of the
    // item chosen (its position in Menus, separators included), or 0 when
    // the menu closed without a choice. An empty list calls `done` with 0
    // without showing anything.
    void Popup(const QString& Titulo, const QString& Menus, const QString& Enables, Result done);
    // The same with the lists filled by AddMenu.
    void PopupListas(Result done);
    // Shows the menu and waits for the choice. The wait ends with 0 when
    // `guard` (the caller's window) closes or is destroyed meanwhile.
    int Execute(const QString& Titulo, const QString& Menus, const QString& Enables, QWidget* guard = nullptr);
    int ExecuteListas(QWidget* guard = nullptr);
    // Waits until the menu is hidden.
    void EsperaHastaQueEsteCerrado();

    // Clears the pending lists and BarraMaster; AutoClose becomes true.
    void ResetMenu();

    // Chooses an item as a click on it does: ignored after a choice and for
    // disabled items or separators.
    void ClickItem(int number);

    // The hover hints of the items, a "|"-list in the order of the items
    // (separators included; may be shorter); cleared by ResetMenu.
    QString ListaDeHints;
    // The hint of the item of that number (1-based); empty when none.
    QString HintOf(int number) const;

    int Respuesta = 0;
    bool AutoClose = true;
    int AnchoIconoMasMargenX2 = 0;
    int ClientHeightVirtual = 0;
    int Offset = 0;
    int LastBtnClick = 0;
    TDateTime DeactivateTime = 0;
    QPointer<QWidget> BarraMaster;
    bool EsMainMenu = false;
    int LastButtonClickInParentMenu = 0;
    bool ModoAnimado = false;

    QWidget* PnlFondo = nullptr;
    TDlgMenuItems* Pnl = nullptr;
    QWidget* PnlFiltro = nullptr;
    QWidget* ImaLupa = nullptr;
    QLineEdit* TxtFiltro = nullptr;

    // The entries of the current showing and the column's width.
    const QList<MenuEntry>& Entries() const { return m_entries; }
    int ColumnWidth() const { return m_columnWidth; }
    // Whether the opening animation still has steps to take.
    bool Opening() const { return !m_openingWidths.isEmpty() && isVisible(); }
    // Height of one item (the template item `Btn1`).
    static constexpr int kItemHeight = 30;

    // Whether the item of that icon name carries the alert mark (the
    // home-measurement list registers it for "Ferlune").
    static std::function<bool(const QString& iconName)> AlertaEnIcono;

    // Places the menu, now of its final size, beside the control of the last
    // ColocaSegunControl (kept on that control's screen); without one it
    // stays where its caller put it, kept on screen.
    void PlaceBesideAnchor();

    // A control lying over the item of that number (1-based), for placing a
    // sub-menu beside the item with ColocaSegunControl; null when the number
    // names no shown item. After the menu closed it lies where the item was
    // in the last showing, so that what a choice opens appears beside the
    // item the user clicked.
    QWidget* EntryAnchor(int number);

    // Scrolls the column by d pixels (wheel delta; Down arrow -40, Up 40).
    void Desplaza(int d);

    // Whether the mouse press being handled is the one that closed the
    // menu: a press outside the pop-up. Platforms that pass that press on
    // to the control under the mouse do so while it is handled; the mark
    // ends with the handling of that press.
    bool ClosingPress() const { return m_closingPress; }

signals:
    // An item was chosen (also while the menu stays open without AutoClose).
    void itemChosen(int number);
    void closed(int respuesta);

protected:
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool prepare(const QString& Titulo, const QString& Menus, const QString& Enables);
    void startOpening();
    void openingStep();

    QList<MenuEntry> m_entries;
    int m_columnWidth = 0;
    QList<int> m_openingWidths;
    int m_finalWidth = 0;
    QTimer* m_opening = nullptr;
    Result m_done;
    bool m_showing = false;
    bool m_closingPress = false;
    QPointer<QWidget> m_entryAnchor;

    friend class TDlgMenuItems;
};

// The item column of the menu: paints the items, tracks the hovered one with
// its fade, and passes clicks and wheel turns to the menu.
class TDlgMenuItems : public QWidget
{
    Q_OBJECT
public:
    explicit TDlgMenuItems(TDlgMenu* menu);

    void Rebuild();
    void Relayout();
    // -1 disabled, 0 at rest, 1 to 99 fade level, 100 hovered.
    QList<int> Tags;
    QList<MenuPlacement> Placements;
    // The entry index under a point of the panel; -1 when none.
    int EntryAt(const QPoint& p) const;
    // Paints item i on a canvas of the item's size.
    void PaintItem(Canvas& canvas, int i) const;
    QImage ItemImage(int i) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fadeStep();
    void setHovered(int i);

    TDlgMenu* m_menu;
    int m_hovered = -1;
    QTimer* m_fade = nullptr;
};

// The general menu of the run, created on first use.
TDlgMenu* DlgMenu();

// The general menu offering "|"-separated items beside a control (at the
// mouse when none), without title or icons; the 1-based item chosen, 0 for none.
int ElegirDeDlgMenu(const QString& items, QWidget* at);
