#include "core/ui/RunTimeWindows.h"

#include "core/Errors.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ScreenPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <memory>

namespace {

constexpr int kTextWindowMargin = 16;

QRect primaryScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 720);
}

// The input dialog of InputTextDlg, built once and reused.
class TFrmInputText : public QDialog
{
public:
    TFrmInputText()
    {
        setObjectName(QStringLiteral("FrmInputText"));
        SetUpRunTimeDialog(this, false);
        resize(400, 200);
        title = NewWrappedLabel(this, QStringLiteral("LblTitle"), true);
        prompt = NewWrappedLabel(this, QStringLiteral("LblPrompt"), false);
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("txtEdit"));
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("txtEditMemo"));
        ok = new QPushButton(this);
        ok->setObjectName(QStringLiteral("BtnOk"));
        ok->setDefault(true);
        cancel = new QPushButton(this);
        cancel->setObjectName(QStringLiteral("BtnCancel"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setTabOrder(cancel, ok);
    }

    void layOut(const QString& titleText, const QString& promptText, const QString& value, int lines)
    {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Translated on every call, so that a change of language reaches them.
        ok->setText(DlgTra(QStringLiteral("&Ok")));
        cancel->setText(DlgTra(QStringLiteral("&Cancelar")));
        const int inner = width() - 20;
        title->setText(titleText);
        title->setGeometry(10, 10, inner, title->heightForWidth(inner));
        prompt->setText(promptText);
        prompt->setGeometry(10, title->geometry().bottom() + 1 + 2, inner, prompt->heightForWidth(inner));
        const int top = prompt->y() + (promptText.isEmpty() ? 0 : prompt->height()) + 10;

        multiLine = lines >= 2;
        edit->setText(value);
        edit->setGeometry(10, top, inner, edit->sizeHint().height());
        edit->setVisible(!multiLine);
        const QFontMetrics fm(memo->font());
        memo->setPlainText(value);
        // A line is the font's full text height (what "Abc" measures on a
        // canvas), not the tighter ink box of those three letters.
        memo->setGeometry(10, top, inner, std::max(lines, 1) * fm.height() + 20);
        memo->setVisible(multiLine);
        QWidget* editor = multiLine ? static_cast<QWidget*>(memo) : edit;

        const QFontMetrics bfm(ok->font());
        auto buttonWidth = [&bfm](const QString& caption) {
            QString plain = caption;
            plain.remove(QLatin1Char('&'));
            return bfm.horizontalAdvance(QStringLiteral("  ") + plain + QStringLiteral("  "));
        };
        const int buttonTop = editor->geometry().bottom() + 1 + 10;
        const int okWidth = std::max(buttonWidth(ok->text()), ok->minimumSizeHint().width());
        const int cancelWidth = std::max(buttonWidth(cancel->text()), cancel->minimumSizeHint().width());
        ok->setGeometry(width() - 10 - okWidth, buttonTop, okWidth, ok->sizeHint().height());
        cancel->setGeometry(ok->x() - 10 - cancelWidth, buttonTop, cancelWidth, cancel->sizeHint().height());
        setFixedSize(width(), ok->geometry().bottom() + 1 + 10);
        move(CentredTopLeft(DlgMainWindowRect(), size()));
        editor->setFocus();
    }

    QString text() const { return multiLine ? memo->toPlainText() : edit->text(); }

    QLabel* title;
    QLabel* prompt;
    QLineEdit* edit;
    QPlainTextEdit* memo;
    QPushButton* ok;
    QPushButton* cancel;
    bool multiLine = false;
};

QPointer<TFrmInputText> g_input;

// The platform's plain message box, its one button captioned in the
// interface language.
void ShowStandardMessage(const QString& text)
{
    QMessageBox box(QMessageBox::Information, DlgApplicationTitle(), text, QMessageBox::Ok, DlgMainWindow());
    box.setObjectName(QStringLiteral("FrmShowMessage"));
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(DlgTra(QStringLiteral("Aceptar")));
    box.exec();
}

} // namespace

QDialog* CreateTextWindow(const QString& text, QWidget* parent)
{
    auto* dlg = new QDialog(parent);
    dlg->setObjectName(QStringLiteral("FrmShowText"));
    dlg->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dlg->setWindowTitle(DlgApplicationTitle());
    if (QWidget* main = DlgMainWindow())
        dlg->setFont(main->font());
    const QRect screen = primaryScreenRect();
    dlg->setFixedSize(screen.width() / 2, screen.height() / 2);
    dlg->move(CentredTopLeft(DlgMainWindowRect(), dlg->size()));

    auto* close = new QPushButton(DlgTra(QStringLiteral("Cerrar")), dlg);
    close->setObjectName(QStringLiteral("BtnCerrar"));
    close->setDefault(true);
    const QSize buttonSize = close->sizeHint();
    close->setGeometry(dlg->width() - kTextWindowMargin - buttonSize.width(),
                       dlg->height() - kTextWindowMargin - buttonSize.height(), buttonSize.width(), buttonSize.height());
    QObject::connect(close, &QPushButton::clicked, dlg, &QDialog::accept);

    auto* memo = new QPlainTextEdit(dlg);
    memo->setObjectName(QStringLiteral("MemoText"));
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setPlainText(text);
    memo->setGeometry(kTextWindowMargin, kTextWindowMargin, dlg->width() - 2 * kTextWindowMargin,
                      close->y() - 2 * kTextWindowMargin);
    return dlg;
}

void ShowText(const QString& text, bool inWindow)
{
    if (!inWindow) {
        ShowStandardMessage(text);
        return;
    }
    QDialog* dlg = CreateTextWindow(text);
    dlg->exec();
    delete dlg;
}

void ShowTextWindow(const QString& text)
{
    ShowText(text, true);
}

QDialog* PrepareInputTextDlg(const QString& title, const QString& prompt, const QString& value, int lines)
{
    if (!g_input)
        g_input = new TFrmInputText;
    g_input->layOut(title, prompt, value, lines);
    return g_input;
}

bool InputTextDlg(const QString& title, const QString& prompt, QString& value, int lines)
{
    // While the shared dialog is open (a question asked from a timer during
    // its showing), a dialog of its own keeps the open one's text intact.
    std::unique_ptr<TFrmInputText> nested;
    TFrmInputText* dlg = g_input;
    if (dlg && dlg->isVisible()) {
        nested = std::make_unique<TFrmInputText>();
        dlg = nested.get();
        dlg->layOut(title, prompt, value, lines);
    } else {
        dlg = static_cast<TFrmInputText*>(PrepareInputTextDlg(title, prompt, value, lines));
    }
    if (dlg->exec() != QDialog::Accepted)
        return false;
    value = dlg->text();
    return true;
}

void ShowMessageAndAbort(const QString& text)
{
    DlgBeep();
    ShowStandardMessage(text);
    throw AbortError();
}

void ShowErrorAndAbort(const QString& title, const QString& text)
{
    DlgBeep();
    const QString shownTitle = title.isEmpty() ? DlgTra(QStringLiteral("Error")) : title;
    if (!text.isEmpty())
        MessageDlgChoice(shownTitle, text, QString(), 2, false);
    else
        MessageDlgChoice(QString(), shownTitle, QString(), 2, false);
    throw AbortError();
}

void ShowFieldErrorAndAbort(const QString& text, QWidget* control)
{
    DlgBeep();
    if (control) {
        if (control->isVisible() && control->isEnabled())
            control->setFocus(Qt::OtherFocusReason);
        SetDialogAnchor(control);
    }
    MessageDlgChoice(DlgTra(QStringLiteral("Error")), text, QString(), 2, false);
    throw AbortError();
}

namespace {

// The window manager's frame around a framed, visible window of the run (the
// main window's), or none when no window has one (no window manager, or the
// offscreen platform).
QMargins TypicalWindowFrame(const QWidget* except)
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == except || !w->isVisible() || w->windowFlags().testFlag(Qt::FramelessWindowHint))
            continue;
        const QRect f = w->frameGeometry();
        const QRect g = w->geometry();
        if (f != g)
            return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    return QMargins();
}

} // namespace

void KeepFormOnScreen(QWidget* form, bool nearestMonitor)
{
    if (!form)
        return;
    QList<QRect> areas;
    int primary = 0;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* s : screens) {
        if (s == QGuiApplication::primaryScreen())
            primary = int(areas.size());
        areas.append(s->availableGeometry());
    }
    if (areas.isEmpty())
        return;
    // A dialog placed before its first showing has no frame yet: the frame it
    // will get is counted, so that its bottom edge stays on the screen too.
    const bool framed = form->isWindow() && !form->windowFlags().testFlag(Qt::FramelessWindowHint)
                        && form->windowType() != Qt::Popup && form->windowType() != Qt::ToolTip;
    const QRect frame = ExpectedFrame(form->frameGeometry(), form->geometry(),
                                      framed ? TypicalWindowFrame(form) : QMargins());
    const QRect area = ChooseWorkArea(frame.topLeft(), areas, primary, nearestMonitor);
    const QRect kept = KeepRectOnScreen(frame, area, nearestMonitor);
    if (kept.topLeft() != frame.topLeft())
        form->move(kept.topLeft());
}

QString FileDialogFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString mask = parts.at(i + 1);
        mask.replace(QLatin1Char(';'), QLatin1Char(' '));
        const QString masks = QStringLiteral("(") + mask.simplified() + QLatin1Char(')');
        // Descriptions usually name their masks already ("Textos (*.txt)").
        QString shown = parts.at(i).trimmed();
        shown.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(shown.simplified().endsWith(masks) ? shown : parts.at(i) + QLatin1Char(' ') + masks);
    }
    return filters.join(QStringLiteral(";;"));
}

bool SelectFolderDlg(QString& folder, const QString& title, const QString& okLabel)
{
    QFileDialog dlg(DlgMainWindow());
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    dlg.setDirectory(folder);
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    if (!okLabel.isEmpty())
        dlg.setLabelText(QFileDialog::Accept, okLabel);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    folder = dlg.selectedFiles().constFirst();
    return true;
}

bool SelectFileDlg(QString& fileName, const QString& filter, const QString& title, bool save)
{
    QFileDialog dlg(DlgMainWindow());
    const QFileInfo info(fileName);
    if (!fileName.isEmpty()) {
        dlg.setDirectory(info.absolutePath());
        dlg.selectFile(info.fileName());
    }
    if (!filter.isEmpty())
        dlg.setNameFilter(FileDialogFilter(filter));
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    if (save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = dlg.selectedFiles().constFirst();
    return true;
}

bool MouseOverControl(QWidget* control)
{
    if (!control || !control->isVisible())
        return false;
    const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    const QPoint p = QCursor::pos();
    return p.x() >= topLeft.x() && p.x() <= topLeft.x() + control->width() && p.y() >= topLeft.y()
        && p.y() <= topLeft.y() + control->height();
}
