#include "core/ui/ProgressPanel.h"
#include "core/Stopwatch.h"

#include "core/ui/DialogSupport.h"
#include "core/ui/RunTimeWindows.h"
#include "core/ui/ScreenPlacement.h"
#include "platform/canvas/ImageCanvas.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

bool ProgressKeepVisible = false;
bool ProgressShowUnderEscape = false;
tWaitPanel WaitPanel;

namespace {

// A new window's default size; the panels take its width and half its height.
constexpr QSize kDefaultWindowSize(480, 300);
constexpr int kThrottleMs = 250;
const char* const kHelpKeyword = "HelpKeyword";
const QLatin1String kWaitPanelKeyword("ShowProgress");
const QColor kSilver(192, 192, 192);
constexpr int kSpinnerSize = 52;
constexpr int kSpinnerLeft = 15;
constexpr int kSpinnerSquare = 8;

QPointer<QWidget> g_progress;
QPointer<QLabel> g_progressLabel;
qint64 g_throttleUntil = 0;

QWidget* newPanelWindow(const QString& name)
{
    auto* w = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    w->setObjectName(name);
    w->setWindowTitle(DlgApplicationTitle());
    if (QWidget* main = DlgMainWindow())
        w->setFont(main->font());
    w->resize(kDefaultWindowSize.width(), kDefaultWindowSize.height() / 2);
    w->move(CentredTopLeft(DlgMainWindowRect(), w->size()));
    w->setAutoFillBackground(true);
    return w;
}

void setBackground(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

QWidget* progressPanel()
{
    if (!g_progress) {
        g_progress = newPanelWindow(QStringLiteral("FrmProgress"));
        setBackground(g_progress, Qt::white);
        g_progressLabel = new QLabel(g_progress);
        g_progressLabel->setObjectName(QStringLiteral("LblProgress"));
        g_progressLabel->setWordWrap(true);
        g_progressLabel->setAlignment(Qt::AlignCenter);
        g_progressLabel->setTextFormat(Qt::PlainText);
        g_progressLabel->setGeometry(g_progress->rect());
    }
    return g_progress;
}

void hideUnlessKept(QWidget* panel)
{
    if (!ProgressKeepVisible)
        panel->hide();
}

void moveNextToActiveWindow(QWidget* panel)
{
    QWidget* active = QApplication::activeWindow();
    if (panel->isVisible() || (active && active->property(kHelpKeyword).toString() == kWaitPanelKeyword))
        return;
    if (active && active != panel)
        panel->move(active->frameGeometry().topLeft() + QPoint(30, 30));
    KeepFormOnScreen(panel, false);
}

void applyMode(QWidget* panel, QLabel* label, const QString& text, int mode)
{
    switch (mode) {
    case ProgressShowText:
    case ProgressAddLine:
    case ProgressReplaceLastLine: {
        const int capacity = ProgressCapacity(panel->height(), label->fontMetrics().height());
        label->setText(ProgressLabelText(label->text(), text, mode, capacity));
        break;
    }
    case ProgressColour:
        setBackground(panel, ProgressColourFromText(text, panel->palette().color(QPalette::Window)));
        break;
    case ProgressMove:
        panel->move(ProgressMoveTarget(text, panel->pos()));
        break;
    default:
        break;
    }
}

void ensureWaitPanel(tWaitPanel& panel)
{
    if (panel.Form)
        return;
    panel.Form = newPanelWindow(QStringLiteral("FrmWaitPanel"));
    panel.Form->setProperty(kHelpKeyword, QString(kWaitPanelKeyword));
    if (QWidget* main = DlgMainWindow())
        panel.Form->setPalette(main->palette());
    panel.ShowSpinner = true;
    panel.Label = new QLabel(panel.Form);
    panel.Label->setObjectName(QStringLiteral("LblWait"));
    panel.Label->setWordWrap(true);
    panel.Label->setAlignment(Qt::AlignCenter);
    panel.Label->setTextFormat(Qt::PlainText);
    panel.Label->setGeometry(panel.Form->rect());
    panel.Spinner = new QLabel(panel.Form);
    panel.Spinner->setObjectName(QStringLiteral("ImaSpinner"));
    panel.Spinner->setGeometry(kSpinnerLeft, kSpinnerLeft, kSpinnerSize, kSpinnerSize);
    QPixmap blank(kSpinnerSize, kSpinnerSize);
    blank.fill(panel.Form->palette().color(QPalette::Window));
    panel.Spinner->setPixmap(blank);
}

void drawSpinnerSquares(Canvas& canvas, int step, const QColor& colour)
{
    for (const QPointF& c : SpinnerSquareCentres(step, QSizeF(kSpinnerSize, kSpinnerSize)))
        canvas.fillRect(QRectF(c.x() - kSpinnerSquare / 2.0, c.y() - kSpinnerSquare / 2.0, kSpinnerSquare, kSpinnerSquare),
                        colour);
}

void advanceSpinner(tWaitPanel& panel)
{
    QImage image = panel.Spinner->pixmap().toImage();
    if (image.isNull()) {
        image = QImage(kSpinnerSize, kSpinnerSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(panel.Form->palette().color(QPalette::Window));
    }
    {
        ImageCanvas canvas(image);
        drawSpinnerSquares(canvas, panel.Step, kSilver);
        panel.Step = NextSpinnerStep(panel.Step);
        drawSpinnerSquares(canvas, panel.Step, Qt::red);
    }
    panel.Spinner->setPixmap(QPixmap::fromImage(image));
}

} // namespace

qint64 TickCountMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed() + 1;
}

QWidget* ProgressPanelWindow()
{
    return progressPanel();
}

QLabel* ProgressPanelLabel()
{
    progressPanel();
    return g_progressLabel;
}

QString ShowProgress(const QString& text, int mode)
{
    QCoreApplication::processEvents();
    if (mode == ProgressCancelTest) {
        if (g_progress && g_progress->isVisible() && DlgEscapeHeld()) {
            g_progress->hide();
            DlgBeep();
            DlgWaitMs(500);
        }
        return (g_progress && g_progress->isVisible()) ? QStringLiteral("SI") : QString();
    }
    // The panel coming up starts an operation: only an Escape pressed from
    // now on cancels it, not one from before (closing a window, say).
    if (!text.isEmpty() && !(g_progress && g_progress->isVisible()))
        ForgetKeyPresses();
    if (text.isEmpty() || DlgEscapeHeld()) {
        if (g_progress)
            hideUnlessKept(g_progress);
        if (!ProgressShowUnderEscape)
            return g_progressLabel ? g_progressLabel->text() : QString();
    }
    QWidget* panel = progressPanel();
    moveNextToActiveWindow(panel);
    g_progressLabel->setGeometry(panel->rect());
    applyMode(panel, g_progressLabel, text, mode);
    panel->show();
    panel->repaint();
    return g_progressLabel->text();
}

void ShowProgressThrottled(const QString& text, int mode)
{
    if (g_progress && g_progress->isVisible() && TickCountMs() < g_throttleUntil)
        return;
    ShowProgress(text, mode);
    QCoreApplication::processEvents();
    g_throttleUntil = TickCountMs() + kThrottleMs;
}

void ShowProgressFor(const QString& text, int ms)
{
    ShowProgress(text, ProgressShowText);
    DlgWaitMs(ms);
    ShowProgress(QString(), ProgressShowText);
}

void WaitPanelShow(tWaitPanel& panel, const QString& message)
{
    ensureWaitPanel(panel);
    int labelLeft = 0;
    if (panel.ShowSpinner) {
        panel.Spinner->show();
        advanceSpinner(panel);
        labelLeft = kSpinnerLeft + kSpinnerSize + kSpinnerLeft;
    } else {
        panel.Spinner->hide();
    }
    panel.Label->setGeometry(labelLeft, 0, panel.Form->width() - labelLeft, panel.Form->height());
    panel.Cancelled = false;
    panel.Label->setText(message);
    panel.Form->show();
    panel.Form->repaint();
    panel.LastStepTick = TickCountMs();
}

void WaitPanelHide(tWaitPanel& panel)
{
    ensureWaitPanel(panel);
    panel.Form->hide();
    panel.ShowSpinner = true;
    panel.Spinner->hide();
    panel.Cancelled = false;
    panel.LastStepTick = TickCountMs();
}

bool WaitPanelElapsed(tWaitPanel& panel, int ms)
{
    panel.Cancelled = false;
    return TickCountMs() - ms > panel.LastStepTick;
}

bool WaitPanelCancelled(tWaitPanel& panel)
{
    ensureWaitPanel(panel);
    if (DlgEscapeHeld()) {
        panel.Cancelled = true;
        panel.Spinner->hide();
        const QColor background = panel.Form->palette().color(QPalette::Window);
        setBackground(panel.Form, kSilver);
        panel.Form->repaint();
        while (DlgEscapeHeld() && !QCoreApplication::closingDown())
            DlgWaitMs(30);
        DlgWaitMs(30);
        setBackground(panel.Form, background);
        panel.Form->hide();
    }
    return !panel.Form->isVisible();
}

bool WaitPanelStep(tWaitPanel& panel, const QString& message)
{
    DlgWaitMs(3);
    if (DlgEscapeHeld()) {
        WaitPanelShow(panel, QStringLiteral(" "));
        while (DlgEscapeHeld() && !QCoreApplication::closingDown())
            DlgWaitMs(10);
        WaitPanelHide(panel);
        return true;
    }
    WaitPanelShow(panel, message);
    return false;
}
