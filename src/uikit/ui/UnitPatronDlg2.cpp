/*
 * Runs the common life of a dialog: its frame and bottom bar, palette, placement, saved bounds,
 * and keyboard and wheel rules. The constructor builds the fixed parts; FormCreate, run once at
 * the latest by the first showing, restores bounds and colours the controls that exist by then.
 * Showing then translates if needed, places the dialog and installs it as an application-wide
 * event filter; hiding removes the filter and writes the bounds. While shown, eventFilter passes
 * keys to handlePreviewKey and then applyKeyRule, wheel turns to FormMouseWheel, and drags on
 * registered widgets to the move and resize handlers. Fields opt in to key rules by being
 * registered in the dialog's sets.
 */
#include "uikit/ui/UnitPatronDlg2.h"

#include "core/ColourScheme.h"
#include "core/ProcessHooks.h"

#include "core/ui/DialogSupport.h"
#include "core/ui/RunTimeWindows.h"
#include "core/ui/ScreenPlacement.h"
#include "uikit/DialogIni.h"
#include "uikit/GridRules.h"
#include "uikit/ui/ButtonAnimation.h"
#include "uikit/ui/GridCellDelegate.h"
#include "uikit/ui/InPlaceEditor.h"

#include <algorithm>
#include <limits>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>


namespace {

constexpr int kBottomBarHeight = 43;
constexpr int kBarMargin = 5;
const QColor kNavy(0, 0, 128);
const QColor kDarkGrey(0x40, 0x40, 0x40);

void setRole(QWidget* w, QPalette::ColorRole role, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A multi-line editor the user can type into: Enter there starts a new line.
bool editsLines(const QObject* o)
{
    // QPlainTextEdit and QTextEdit are unrelated classes in Qt, neither derived from the other, so
    // each needs its own cast.
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(o))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(o))
        return !rich->isReadOnly();
    return false;
}

// A field the user can type text into (a line edit, a spin box, a multi-line
// editor, none of them read-only): there Ctrl+A selects its text.
bool EditsText(const QObject* control)
{
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return !line->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
        return !spin->isReadOnly();
    return editsLines(control);
}

// The full primary screen, unlike the work area that limits saved sizes. Without a screen a 1280
// by 720 rectangle keeps the centring arithmetic meaningful.
QRect primaryScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 720);
}

// Recolours by the colour the label has now: a clickable label takes the control colour, navy
// becomes dark grey, black becomes the label colour, and any other colour is kept as a deliberate
// choice of the dialog. The navy and black tests therefore depend on the label's colour being set
// before this runs.
void colourLabel(QLabel* label)
{
    const TPalette& pal = DlgPalette();
    if (label->property("Clickable").toBool()) {
        setRole(label, QPalette::WindowText, pal.ColorTextoControles);
        return;
    }
    const QColor current = label->palette().color(QPalette::WindowText);
    if (current == kNavy)
        setRole(label, QPalette::WindowText, kDarkGrey);
    else if (current == Qt::black)
        setRole(label, QPalette::WindowText, pal.ColorTextoEtiquetas);
}

// True for a direct child of a frame that fills itself with something other than white. Only the
// immediate parent is looked at, so a field nested one widget deeper does not count.
bool insideColouredPanel(QWidget* w)
{
    auto* frame = qobject_cast<QFrame*>(w->parentWidget());
    return frame && frame->autoFillBackground() && frame->palette().color(QPalette::Window) != Qt::white;
}

// The first matching branch wins, and a widget of none of these classes keeps its palette.
// Subclasses are matched too, so a QTableWidget is coloured as a QTableView and a QListWidget as a
// QListView.
void colourControl(QWidget* w)
{
    const TPalette& pal = DlgPalette();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        colourLabel(label);
    } else if (qobject_cast<QAbstractButton*>(w)) {
        setRole(w, QPalette::ButtonText, pal.ColorTextoControles);
        setRole(w, QPalette::WindowText, pal.ColorTextoControles);
    } else if (qobject_cast<QLineEdit*>(w)) {
        // A line edit on a coloured panel keeps its own background, so that it goes on matching
        // the panel.
        if (!insideColouredPanel(w))
            setRole(w, QPalette::Base, pal.ColorEdicion);
    } else if (qobject_cast<QPlainTextEdit*>(w)) {
        setRole(w, QPalette::Base, pal.ColorEdicion);
        setRole(w, QPalette::Text, pal.ColorTextoControles);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        setRole(w, QPalette::Base, pal.ColorEdicion);
        rich->setFrameShape(QFrame::NoFrame);
    } else if (auto* table = qobject_cast<QTableView*>(w)) {
        setRole(w, QPalette::Base, pal.ColorEdicion);
        setRole(w, QPalette::Text, pal.ColorTextoControles);
        // The headers are widgets with palettes of their own; the fixed-cell colour has to be set
        // on them rather than on the table.
        setRole(table->horizontalHeader(), QPalette::Button, pal.ColorFijoRejilla);
        setRole(table->verticalHeader(), QPalette::Button, pal.ColorFijoRejilla);
    } else if (qobject_cast<QListView*>(w)) {
        setRole(w, QPalette::Base, pal.ColorEdicion);
        setRole(w, QPalette::Text, pal.ColorTextoControles);
    }
}

} // namespace

TPatronDlg2::TPatronDlg2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PatronDlg2"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    QFont f(DesignFontFamily());
    // The size is in pixels, so pointSize() of this font is -1; code that compares point sizes has
    // to expect that.
    f.setPixelSize(13);
    setFont(f);
    resize(572, 337);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    // The stretch factor gives the client area all the height the fixed bottom bar leaves.
    column->addWidget(Client, 1);

    ImaBottom = new QWidget(this);
    ImaBottom->setObjectName(QStringLiteral("ImaBottom"));
    ImaBottom->setFixedHeight(kBottomBarHeight);
    ImaBottom->setAutoFillBackground(true);
    column->addWidget(ImaBottom);

    m_bottomLayout = new QHBoxLayout(ImaBottom);
    m_bottomLayout->setContentsMargins(kBarMargin, kBarMargin, kBarMargin, kBarMargin);
    m_bottomLayout->setSpacing(kBarMargin);
    // The stretch comes first and takes up the spare width, which pushes the buttons to the right
    // end of the bar.
    m_bottomLayout->addStretch(1);

    BtnAyuda = new PaintedImageButton(PaintedButtonKind::Help, ImaBottom);
    BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
    BtnAyuda->setFixedSize(33, 33);
    BtnAyuda->IconName = QStringLiteral("Ayuda_Rojo");
    BtnAyuda->SetHint(QStringLiteral("|"));
    // Help stays hidden until a dialog shows it; a hidden widget takes no room in the layout.
    BtnAyuda->hide();
    BtnCancelar = new PaintedImageButton(PaintedButtonKind::Cancel, ImaBottom);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setFixedSize(102, 33);
    BtnCancelar->SetHint(QStringLiteral("|"));
    BtnOK = new PaintedImageButton(PaintedButtonKind::Ok, ImaBottom);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setFixedSize(54, 33);
    BtnOK->SetHint(QStringLiteral("|"));
    m_bottomLayout->addWidget(BtnAyuda);
    m_bottomLayout->addWidget(BtnCancelar);
    m_bottomLayout->addWidget(BtnOK);

    // The slots are virtual, and a connection through the base member pointer still calls the
    // override, so a derived dialog overrides BtnOKClick without connecting anything itself.
    connect(BtnOK, &PaintedImageButton::clicked, this, &TPatronDlg2::BtnOKClick);
    connect(BtnCancelar, &PaintedImageButton::clicked, this, &TPatronDlg2::BtnCancelarClick);
    connect(BtnAyuda, &PaintedImageButton::clicked, this, &TPatronDlg2::BtnAyudaClick);

    // The dialog's own colours; the controls of a derived dialog get theirs
    // in FormCreate, once they exist.
    const TPalette& pal = DlgPalette();
    setAutoFillBackground(true);
    setRole(this, QPalette::Window, Qt::white);
    setRole(this, QPalette::WindowText, pal.ColorTexto);
    setRole(ImaBottom, QPalette::Window, pal.ColorDialogo);
}

// A dialog destroyed while shown has not had its filter removed by hideEvent, and the hide done
// later by the base destructor no longer reaches this class's override. For the same reason
// FormClose does not run and the bounds are not saved on that path.
TPatronDlg2::~TPatronDlg2()
{
    if (m_previewing)
        qApp->removeEventFilter(this);
}

// Call it before FormCreate, which restores bounds only if the style is already bsSizeable, and
// before showing, because Qt hides a visible window when its flags change. The flags are rebuilt
// from Qt::Dialog, so flags set elsewhere are lost.
void TPatronDlg2::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    Qt::WindowFlags flags = Qt::Dialog;
    if (style == TBorderStyle::bsNone)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style == TBorderStyle::bsSizeable)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(style == TBorderStyle::bsSizeable);
}

namespace {

// A saved dialog size limited to the primary work area less its margins and
// what the window frame adds (`frame`, as far as it is known yet), never
// below `minimum`.
QSize SavedSizeInWorkArea(const QSize& saved, const QSize& minimum, const QSize& frame)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return saved;
    // The margin counts on both sides, hence twice per dimension. The minimum is applied last and
    // wins over the screen: with room for 300 pixels and a minimum of 400, a saved width of 900 is
    // cut to 300 and then raised to 400.
    const QSize room = screen->availableGeometry().size() - QSize(2 * kScreenMargin, 2 * kScreenMargin) - frame;
    return saved.boundedTo(room).expandedTo(minimum);
}

} // namespace

void TPatronDlg2::FormCreate()
{
    if (m_created)
        return;
    // Set before the work starts, so that a nested or later call returns at once and does not move
    // the dialog back to its saved place.
    m_created = true;
    // This overwrites any earlier value: a dialog that must not save its bounds has to clear the
    // flag after FormCreate has run.
    GuardarTamanoAlSalir = true;
    if (m_borderStyle == TBorderStyle::bsSizeable) {
        // The INI section is chosen by the object name, so a derived dialog must set its final
        // name before this point and keep it until closing; otherwise bounds are read from one
        // section and written to another.
        const QString section = BoundsSection(objectName());
        // Each default is the present geometry, so a key that is absent leaves that value as it
        // was designed.
        const int left = DialogIniReadInteger(section, QStringLiteral("Left"), x());
        const int top = DialogIniReadInteger(section, QStringLiteral("Top"), y());
        const int h = DialogIniReadInteger(section, QStringLiteral("Height"), height());
        const int w = DialogIniReadInteger(section, QStringLiteral("Width"), width());
        // Left is read a second time with a default no real position has; getting that default
        // back means nothing was saved.
        m_boundsSaved = DialogIniReadInteger(section, QStringLiteral("Left"), std::numeric_limits<int>::min())
                        != std::numeric_limits<int>::min();
        move(left, top);
        // Bounds saved on a larger screen (or a larger resolution) are
        // limited to the work area, so that the whole dialog can be shown.
        resize(SavedSizeInWorkArea(QSize(w, h), minimumSize(), frameGeometry().size() - size()));
    }
    CambiarColoresParaOrvane11(this);
}

// Placement in two steps: the dialog is first brought on screen, and with the video option on it
// is then moved relative to the main window's rectangle, which replaces any position asked for
// earlier.
void TPatronDlg2::FormShow()
{
    AsegurateQueNoEsteFuera();
    if (!DlgOptionVideo())
        return;
    const QRect main = DlgMainWindowRect();
    move(VideoPlacement(frameGeometry(), main));
}

// Writes the position with x() and y(), which include the frame, and the size with width() and
// height(), which do not. FormCreate restores them with move() and resize(), which use the same
// two measures, so the dialog does not drift by the frame's size from one opening to the next.
void TPatronDlg2::FormClose()
{
    if (!GuardarTamanoAlSalir || m_borderStyle != TBorderStyle::bsSizeable)
        return;
    const QString section = BoundsSection(objectName());
    DialogIniWriteInteger(section, QStringLiteral("Left"), x());
    DialogIniWriteInteger(section, QStringLiteral("Top"), y());
    DialogIniWriteInteger(section, QStringLiteral("Height"), height());
    DialogIniWriteInteger(section, QStringLiteral("Width"), width());
    m_boundsSaved = true;
}

// The anchor and side are remembered before moving, so that a dialog whose size changes later can
// place itself again. Without a sender the dialog is centred on the primary screen and no anchor
// remains.
void TPatronDlg2::ColocaSegunControl(QWidget* sender, TAlign al)
{
    m_anchor = sender;
    m_anchorAlign = al;
    if (!sender) {
        move(CentredOnScreen(primaryScreenGeometry().size(), size()));
        return;
    }
    // The rule works in the control's own coordinates, with the dialog's framed size; mapToGlobal
    // then turns the point into the screen position that move() needs for a top-level window.
    move(sender->mapToGlobal(PlacementPointInControl(sender->size(), frameGeometry().size(), al)));
}

// Looks for a descendant named "Btn" plus the number, so 3 finds "Btn3". With no form or no such
// widget the dialog opens at the mouse.
void TPatronDlg2::ColocaSegunBtn(QWidget* form, int i, TAlign al)
{
    QWidget* btn = form ? form->findChild<QWidget*>(QStringLiteral("Btn%1").arg(i)) : nullptr;
    if (btn)
        ColocaSegunControl(btn, al);
    else
        ColocaSegunRaton();
}

// A coordinate of 0 means the mouse's coordinate on that axis: (0, 200) with the mouse at (640,
// 500) gives (640, 200). An exact 0 can therefore not be asked for.
void TPatronDlg2::ColocaSegunCursor(int x, int y)
{
    m_anchor = nullptr;
    const QPoint mouse = QCursor::pos();
    move(x == 0 ? mouse.x() : x, y == 0 ? mouse.y() : y);
    AsegurateQueNoEsteFuera();
}

// Puts the top left corner at the pointer without an on-screen check of its own; that correction
// comes from FormShow when the dialog is shown.
void TPatronDlg2::ColocaSegunRaton()
{
    m_anchor = nullptr;
    move(QCursor::pos());
}

void TPatronDlg2::ColocaSegunRatonCentrado()
{
    m_anchor = nullptr;
    const QPoint mouse = QCursor::pos();
    move(mouse.x() - width() / 2, mouse.y() - height() / 2);
    AsegurateQueNoEsteFuera();
}

void TPatronDlg2::AsegurateQueNoEsteFuera()
{
    KeepFormOnScreen(this, false);
}

QString TPatronDlg2::Tra(const QString& s, const QString& def, bool AnadirTRV) const
{
    return DlgTra(s, def, AnadirTRV);
}

// An empty text means the control supplies its own key: a painted button its caption, another
// widget the short part of its tool tip. Painted buttons keep hints through SetHint, other widgets
// as tool tips.
void TPatronDlg2::TraHints(QWidget* i, const QString& s)
{
    if (!i)
        return;
    auto* painted = qobject_cast<PaintedImageButton*>(i);
    QString key = s;
    if (key.isEmpty())
        key = painted ? painted->Caption() : ShortHint(i->toolTip());
    const QString hint = Tra(key, QString(), true);
    if (painted)
        painted->SetHint(hint);
    else
        i->setToolTip(hint);
    i->update();
}

// The order matters: the width is measured from the caption, so the hint and its translation are
// set first.
void TPatronDlg2::TraHintsAndAutoSize(QWidget* i, const QString& s)
{
    TraHints(i, s);
    if (auto* painted = qobject_cast<PaintedImageButton*>(i))
        BtnVrAutoSize(painted);
}

void TPatronDlg2::BtnVrAutoSize(PaintedImageButton* btn)
{
    if (!btn)
        return;
    // Measured in the face and size the button paints its caption in (the
    // design font at 10 points), with room for what it draws before the
    // caption: an icon bar button always has its icon square, a check
    // button its box.
    QFont f(DesignFontFamily());
    f.setPointSize(10);
    const int textWidth = QFontMetrics(f).horizontalAdvance(btn->Caption());
    const bool iconSlot = !btn->IconName.isEmpty() || btn->Kind == PaintedButtonKind::IconBar;
    int width = BtnVrAutoSizeWidth(textWidth, btn->height(), iconSlot);
    // A check button is at least as wide as its text, the box and 10 pixels; a caption 80 wide
    // gives 90 plus the box slot, unless the general rule already asks for more.
    if (btn->Kind == PaintedButtonKind::Check)
        width = std::max(width, textWidth + CheckBoxSlotWidth + 10);
    btn->setFixedWidth(width);
    btn->RepaintButton();
}

// Walks the tree below the object, depth first; the object itself is not recoloured. The walk also
// enters composite controls, so the line edit inside a spin box is treated as any line edit.
// Controls created after this call need another one.
void TPatronDlg2::CambiarColoresParaOrvane11(QObject* com)
{
    if (!com)
        return;
    for (QObject* child : com->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w)
            continue;
        colourControl(w);
        CambiarColoresParaOrvane11(w);
    }
}

void TPatronDlg2::GenDbgAjustaColumnaAlAncho(QTableView* grid, int ColNum)
{
    if (!grid)
        return;
    grid->setShowGrid(false);
    grid->verticalHeader()->hide();
    setRole(grid->horizontalHeader(), QPalette::Button, DlgPalette().ColorFijoRejilla);
    QFont f = grid->font();
    // A font sized in pixels reports -1 here and so is also set to 12 points.
    if (f.pointSize() != 12) {
        f.setPointSize(12);
        grid->setFont(f);
    }
    // Styling only: this returns before the "Tag" property is touched.
    if (ColNum == -2)
        return;
    // Stays 1 if the width rule declines below; 0 is set only once a column has been resized.
    grid->setProperty("Tag", 1);
    QList<int> widths;
    QList<bool> visible;
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c) {
        widths.append(grid->columnWidth(c));
        visible.append(!grid->isColumnHidden(c));
    }
    const int width = StretchedColumnWidth(widths, visible, ColNum, grid->viewport()->width());
    // A negative result means there is no width to apply, and the columns stay as they are.
    if (width < 0)
        return;
    int column = ColNum;
    // Picks the last visible column for -1: with visibility yes, yes, no the loop ends on column
    // 1.
    if (column < 0)
        for (int c = 0; c < visible.size(); ++c)
            if (visible.at(c))
                column = c;
    grid->setColumnWidth(column, width);
    grid->setProperty("Tag", 0);
}

void TPatronDlg2::GenDbgDrawColumnCell(QTableView* grid)
{
    // setItemDelegate does not take ownership, so the grid is passed to the delegate as well. The
    // delegate gets the address of the dialog's flag, not its value, so the field must live as
    // long as the delegate may read it.
    if (grid)
        grid->setItemDelegate(new GridCellDelegate(grid, &ModoDbgConFocoPermamente));
}

void TPatronDlg2::ClbClickCheck(QListWidget* clb)
{
    if (!clb)
        return;
    // The dialog is the connection's context, so the handler is dropped when the dialog is
    // destroyed, even if the list lives on.
    connect(clb, &QListWidget::itemChanged, this, [clb](QListWidgetItem* changed) {
        // The handler changes check states itself; without the block each change would emit
        // itemChanged and enter this handler again.
        const QSignalBlocker block(clb);
        if (changed->checkState() != Qt::Checked) {
            // A radio group keeps one choice: unchecking the checked one undoes itself.
            changed->setCheckState(Qt::Checked);
            return;
        }
        for (int i = 0; i < clb->count(); ++i)
            if (clb->item(i) != changed)
                clb->item(i)->setCheckState(Qt::Unchecked);
        // "Tag" holds the row of the checked item. An undone uncheck returns earlier and leaves it
        // unchanged.
        clb->setProperty("Tag", clb->row(changed));
    });
}

void TPatronDlg2::Point2DecimalSeparatorKeyPress(QLineEdit* edit)
{
    if (edit)
        m_numericEdits.insert(edit);
}

void TPatronDlg2::Many2DateSeparatorKeyPress(QLineEdit* edit)
{
    if (edit)
        m_dateEdits.insert(edit);
}

void TPatronDlg2::Enter2ok(QWidget* control)
{
    if (control)
        m_enter2ok.insert(control);
}

void TPatronDlg2::ImaTopMouseDown(const QPoint& pos)
{
    m_grab = pos;
}

void TPatronDlg2::ImaTopMouseMove(Qt::MouseButtons buttons, const QPoint& pos)
{
    // A grab point of (0, 0) stands for no press yet, so a drag that did not begin on the image
    // does not move the dialog.
    if (buttons != Qt::LeftButton || m_grab.x() + m_grab.y() == 0)
        return;
    // The position is relative to the image, which travels with the dialog. Grabbed at x 10 with
    // the pointer now at 14, a dialog at 100 moves to 104 and the pointer is again over 10, so the
    // grab point needs no update.
    move(this->pos() + pos - m_grab);
}

void TPatronDlg2::BtnWindowResizeMouseDown(const QPoint& pos)
{
    m_resizeGrab = pos;
}

void TPatronDlg2::BtnWindowResizeMouseMove(Qt::MouseButtons buttons, const QPoint& pos)
{
    // Only frameless dialogs are resized this way; with a frame the call does nothing.
    if (m_borderStyle != TBorderStyle::bsNone)
        return;
    if (buttons != Qt::LeftButton) {
        // Moving without exactly the left button held ends the drag, so a later drag needs a fresh
        // press.
        m_resizeGrab = QPoint();
        return;
    }
    if (m_resizeGrab.x() + m_resizeGrab.y() == 0)
        return;
    resize(width() + pos.x() - m_resizeGrab.x(), height() + pos.y() - m_resizeGrab.y());
}

void TPatronDlg2::ResizeDialogWith(QWidget* corner)
{
    if (!corner)
        return;
    // The dialog's application-wide filter sees the corner's events while
    // it is shown; a filter on the corner as well would act twice.
    m_resizeCorners.insert(corner);
}

void TPatronDlg2::MoveDialogWith(QWidget* image)
{
    if (!image)
        return;
    // Seen through the dialog's application-wide filter while it is shown
    // (a filter on the image as well moved the dialog twice as far).
    m_moveImages.insert(image);
}

void TPatronDlg2::BtnOKClick()
{
    done(QDialog::Accepted);
}

void TPatronDlg2::BtnCancelarClick()
{
    done(QDialog::Rejected);
}

void TPatronDlg2::BtnAyudaClick()
{
    // Help opens once the pressed look has been seen, without pumping events.
    QString keyword;
    // The first source that gives a keyword wins: the icon name of the clicked button other than
    // BtnAyuda, then a nonzero HelpContext as digits, then HelpKeyword. sender() is null when the
    // slot is called directly, and the dialog's own values then apply.
    if (auto* btn = qobject_cast<PaintedImageButton*>(sender()); btn && !btn->IconName.isEmpty() && btn != BtnAyuda)
        keyword = btn->IconName;
    if (keyword.isEmpty() && HelpContext != 0)
        keyword = QString::number(HelpContext);
    if (keyword.isEmpty())
        keyword = HelpKeyword;
    // The keyword is captured by value because the call happens after this function has returned.
    // The hook is tested at that time, so without one help does nothing.
    ButtonAnimation().AfterPressSeen(this, [keyword] {
        if (Hooks().showHelp)
            Hooks().showHelp(keyword);
    });
}

bool TPatronDlg2::ControlKeyDown(QObject*, QKeyEvent*)
{
    return false;
}

void TPatronDlg2::TraducirSiCambioIdioma()
{
}

// Call it once per dialog: Qt does not replace the layout of a widget that already has one.
QVBoxLayout* TPatronDlg2::NewClientColumn()
{
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    return column;
}

void TPatronDlg2::TraducirGuardarYCancelar()
{
    TraHintsAndAutoSize(BtnOK, QStringLiteral("Guardar"));
    TraHintsAndAutoSize(BtnCancelar, QStringLiteral("Cancelar"));
}

void TPatronDlg2::showEvent(QShowEvent* event)
{
    // Comes first because the restored size and the palette have to be in place before the dialog
    // is translated and placed.
    FormCreate();
    // The empty test makes the first showing translate. Recording the language afterwards lets
    // later showings skip the work until it changes.
    if (UltimoIdiomaEnEsteForm != DlgIdioma() || UltimoIdiomaEnEsteForm.isEmpty()) {
        TraducirSiCambioIdioma();
        UltimoIdiomaEnEsteForm = DlgIdioma();
    }
    // The bottom bar's buttons start at their design widths; one whose
    // caption (given by the dialog or its translation) wants more grows to it.
    for (PaintedImageButton* b : {BtnOK, BtnCancelar})
        if (b && !b->Caption().isEmpty() && b->sizeHint().width() > b->width())
            b->setFixedWidth(b->sizeHint().width());
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; placing
    // the dialog again then would undo where the user had moved it.
    if (!event->spontaneous()) {
        FormShow();
        // The window manager's frame is known only once the dialog is on
        // screen: the whole framed dialog is kept inside once more then.
        if (m_borderStyle != TBorderStyle::bsNone && !DlgOptionVideo()) {
            const QSize frameAtShow = frameGeometry().size() - size();
            // The zero timer runs once control is back in the event loop. Comparing the frame with
            // its size at showing avoids a second correction when nothing has changed, and the
            // dialog as context cancels the call if it is destroyed first.
            QTimer::singleShot(0, this, [this, frameAtShow] {
                if (isVisible() && frameGeometry().size() - size() != frameAtShow)
                    AsegurateQueNoEsteFuera();
            });
        }
        // The flag pairs each installation with one removal, in hideEvent or the destructor.
        if (!m_previewing) {
            qApp->installEventFilter(this);
            m_previewing = true;
        }
    }
}

void TPatronDlg2::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising hides the window spontaneously; the dialog is still open then, so it keeps its
    // filter and does not save its bounds.
    if (event->spontaneous())
        return;
    if (m_previewing) {
        qApp->removeEventFilter(this);
        m_previewing = false;
    }
    FormClose();
}

// As an application-wide filter this sees events of other windows too, hence the window() tests
// for wheel and keys. Returning true stops the event before its receiver; drags on images and
// corners are acted on but still passed on.
bool TPatronDlg2::eventFilter(QObject* watched, QEvent* event)
{
    if (m_moveImages.contains(watched)) {
        if (event->type() == QEvent::MouseButtonPress)
            ImaTopMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            ImaTopMouseMove(me->buttons(), me->position().toPoint());
        }
    }
    if (m_resizeCorners.contains(watched)) {
        if (event->type() == QEvent::MouseButtonPress)
            BtnWindowResizeMouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::MouseMove) {
            auto* me = static_cast<QMouseEvent*>(event);
            BtnWindowResizeMouseMove(me->buttons(), me->position().toPoint());
        }
    }
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && isVisible() && FormMouseWheel(static_cast<QWheelEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && isVisible())
            return handlePreviewKey(watched, static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::FocusIn && m_numericEdits.contains(watched)
        && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        // A click into a number field selects its text, as Tab does, so that
        // what is typed replaces it: once the click has placed the caret.
        QPointer<QLineEdit> edit(static_cast<QLineEdit*>(watched));
        QTimer::singleShot(0, this, [edit] {
            if (edit && edit->hasFocus())
                edit->selectAll();
        });
    }
    return QDialog::eventFilter(watched, event);
}

// Acts on the grid under the mouse, whichever control has the focus, and moves its current row by
// a page rather than scrolling. A grid without rows still uses up the wheel turn.
bool TPatronDlg2::FormMouseWheel(QWheelEvent* wheel)
{
    bool handled = false;
    const QList<QTableView*> grids = findChildren<QTableView*>();
    for (QTableView* grid : grids) {
        if (!MouseOverControl(grid))
            continue;
        handled = true;
        QAbstractItemModel* model = grid->model();
        if (!model || model->rowCount() == 0)
            continue;
        const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
        const int visibleRows = grid->viewport()->height() / rowHeight;
        // A page is one row less than fits, so one row stays in view as a reference. In a viewport
        // 200 high with rows of 20, ten fit and the step is 9: turning down from row 5 goes to 14,
        // turning up gives -4, which the clamp makes 0.
        const int step = std::max(0, visibleRows - 1) * (wheel->angleDelta().y() < 0 ? 1 : -1);
        const QModelIndex current = grid->currentIndex();
        const int row = std::clamp((current.isValid() ? current.row() : 0) + step, 0, model->rowCount() - 1);
        grid->setCurrentIndex(model->index(row, current.isValid() ? current.column() : 0));
    }
    return handled;
}

void ReplaceHintAndShow(QWidget* control, const QString& hint, const QPoint& globalPos)
{
    // An unchanged text leaves the tip alone, so calling this on each mouse move does not make it
    // flicker.
    if (hint == control->toolTip())
        return;
    QToolTip::hideText();
    control->setToolTip(hint);
    if (!hint.isEmpty())
        QToolTip::showText(globalPos, hint, control);
}

// True uses the key up; false lets it reach the receiver. The order is part of the behaviour:
// ControlKeyDown can take Enter, Escape and "|" before the rules below, and the field rules see
// only what all the others left.
bool TPatronDlg2::handlePreviewKey(QObject* receiver, QKeyEvent* key)
{
    // Enter on the keypad carries the keypad modifier; left in, it would fail the test for no
    // modifiers below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+A in a field that edits text selects its text, as everywhere on
    // the desktop; elsewhere it opens the dictionary editor.
    if (key->key() == Qt::Key_A && mods == Qt::ControlModifier && Hooks().showDictionaryEditor && CtrlAAbreDiccionario
        && !EditsText(receiver)) {
        Hooks().showDictionaryEditor();
        return true;
    }
    if (ControlKeyDown(receiver, key))
        return true;
    // Enter in a multi-line editor starts a new line; the OK button keeps
    // Enter in the single-line fields that ask for it.
    if (isEnterKey(key->key()) && editsLines(receiver))
        return false;
    if (isEnterKey(key->key())) {
        if (m_enter2ok.contains(receiver) && mods == Qt::NoModifier)
            BtnOK->Click();
        // Enter is used up even where it presses nothing, so QDialog does not get it and cannot
        // press a default button.
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        // Escape presses Cancel: its pressed look, then its work.
        if (BtnImaEnabled(*BtnCancelar))
            BtnCancelar->Click();
        else
            BtnCancelarClick();
        return true;
    }
    if (key->text() == QLatin1String("|")) {
        // "|" separates the items of a stored record: refused, and in a
        // field that edits text with the reason told.
        if (EditsText(receiver))
            ShowRefusal(DlgTra(QStringLiteral("El carácter \"|\" no se admite: separa los apartados de un registro")));
        else
            DlgBeep();
        return true;
    }
    return applyKeyRule(receiver, key);
}

bool TPatronDlg2::applyKeyRule(QObject* receiver, QKeyEvent* key)
{
    auto* edit = qobject_cast<QLineEdit*>(receiver);
    const bool numeric = m_numericEdits.contains(receiver);
    const bool date = m_dateEdits.contains(receiver);
    // Keys without text, such as the arrows, and fields registered for neither rule go on to the
    // control untouched. A field registered for both follows the number rule.
    if (!edit || (!numeric && !date) || key->text().isEmpty())
        return false;
    // Shortcuts such as Ctrl+C and both Tab keys may carry text, but they are commands, not
    // typing.
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || key->key() == Qt::Key_Tab
        || key->key() == Qt::Key_Backtab)
        return false;
    const QChar typed = key->text().at(0);
    if (!IsTypedCharacter(typed))
        return false;
    // A number field that shows a lone 0 takes the first digit typed in its
    // place: "0" and then "80" is 80, not 800.
    if (numeric && typed.isDigit() && edit->text() == QLatin1String("0") && !edit->hasSelectedText()) {
        edit->setText(QString(typed));
        return true;
    }
    const KeyDecision d = numeric ? NumericKeyRule(typed) : DateKeyRule(edit->text(), typed);
    switch (d.kind) {
    case KeyDecision::Pass:
        return false;
    case KeyDecision::Replace:
        // insert() puts the replacement at the caret and over any selection, as typing would;
        // returning true keeps the original character from being added as well.
        edit->insert(QString(d.ch));
        return true;
    case KeyDecision::Refuse:
        DlgBeep();
        return true;
    }
    return false;
}
