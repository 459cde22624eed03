/*
 * Shows the support conversation and sends texts and screen captures. Network work goes through
 * run, which passes a job to m_worker and gets back an error text, empty on success; a job leaves
 * its messages in a shared list that the finishing callback hands to showConversation, which
 * stores them in Chat for paintChat. Opening the dialog reads the conversation once, and after
 * that Timer1 asks for changes, re-armed by hand after each round. A picture waits in m_captura
 * and m_capturaJpeg, behind the floating panel, until it is sent or dropped.
 */
#include "sync/ui/UnitDlgChatOrvane.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "platform/canvas/Canvas.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using chat::ChatMsg;
using chat::SupportChatClient;

TDlgChatOrvane::TDlgChatOrvane(std::function<chat::ChatEndpoint()> endpoint, QWidget* parent)
    : TPatronDlg2(parent), m_worker(std::move(endpoint))
{
    setObjectName(QStringLiteral("DlgChatOrvane"));
    SetBorderStyle(TBorderStyle::bsSizeable);
    setWindowTitle(QStringLiteral("Chat Orvane"));
    BtnOK->hide();
    BtnCancelar->setToolTip(QStringLiteral("Cerrar"));
    HelpKeyword = QStringLiteral("Salir");

    auto* layout = new QVBoxLayout(Client);
    layout->setContentsMargins(8, 8, 8, 4);
    Fpt = new TFramePaint32(Client);
    Fpt->setObjectName(QStringLiteral("Fpt"));
    Fpt->setMinimumSize(320, 240);
    Fpt->OnPaint = [this](FramePaint32Page& page) { paintChat(page); };
    Fpt->OnMouseDown = [](TFramePaint32& frame, QMouseEvent*) { frame.ImaBitmapResize(); };
    layout->addWidget(Fpt, 1);

    auto* row = new QHBoxLayout;
    LblNuevoMensaje = new QLabel(QStringLiteral("Nuevo Mensaje"), Client);
    LblSinConexion = new QLabel(QStringLiteral("Sin conexión"), Client);
    LblSinConexion->setObjectName(QStringLiteral("LblSinConexion"));
    LblSinConexion->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    LblSinConexion->hide();
    row->addWidget(LblNuevoMensaje);
    row->addStretch(1);
    row->addWidget(LblSinConexion);
    layout->addLayout(row);

    auto* bottom = new QHBoxLayout;
    TxtMensaje = new QPlainTextEdit(Client);
    TxtMensaje->setObjectName(QStringLiteral("TxtMensaje"));
    TxtMensaje->setFixedHeight(70);
    // Paste and focus events go to the edit box itself, so the dialog has to watch them through
    // eventFilter.
    TxtMensaje->installEventFilter(this);
    bottom->addWidget(TxtMensaje, 1);
    auto* buttons = new QVBoxLayout;
    BtnEnviar = new QPushButton(QStringLiteral("Enviar"), Client);
    BtnEnviar->setObjectName(QStringLiteral("BtnEnviar"));
    BtnCaptura = new QPushButton(QStringLiteral("Captura"), Client);
    BtnCaptura->setObjectName(QStringLiteral("BtnCaptura"));
    buttons->addWidget(BtnEnviar);
    buttons->addWidget(BtnCaptura);
    bottom->addLayout(buttons);
    layout->addLayout(bottom);

    // The capture panel floats over the dialog, its corner on the button's.
    PnlCaptura = new QWidget(this);
    PnlCaptura->setObjectName(QStringLiteral("PnlCaptura"));
    PnlCaptura->setAutoFillBackground(true);
    PnlCaptura->setStyleSheet(QStringLiteral("#PnlCaptura { background: white; border: 1px solid #808080; }"));
    auto* panel = new QGridLayout(PnlCaptura);
    ImaCaptura = new QLabel(PnlCaptura);
    ImaCaptura->setObjectName(QStringLiteral("ImaCaptura"));
    ImaCaptura->setFixedSize(320, 200);
    ImaCaptura->setAlignment(Qt::AlignCenter);
    BtnCapturaOk = new QPushButton(QStringLiteral("Ok"), PnlCaptura);
    BtnCapturaCancel = new QPushButton(QStringLiteral("Cancelar"), PnlCaptura);
    panel->addWidget(ImaCaptura, 0, 0, 1, 3);
    panel->setColumnStretch(0, 1);
    panel->addWidget(BtnCapturaOk, 1, 1);
    panel->addWidget(BtnCapturaCancel, 1, 2);
    PnlCaptura->adjustSize();
    PnlCaptura->hide();

    connect(BtnEnviar, &QPushButton::clicked, this, &TDlgChatOrvane::BtnEnviarClick);
    connect(BtnCaptura, &QPushButton::clicked, this, &TDlgChatOrvane::BtnCapturaClick);
    connect(BtnCapturaOk, &QPushButton::clicked, this, &TDlgChatOrvane::BtnCapturaOkClick);
    connect(BtnCapturaCancel, &QPushButton::clicked, this, &TDlgChatOrvane::BtnCapturaCancelClick);

    Init.setSingleShot(true);
    Init.setInterval(10);
    connect(&Init, &QTimer::timeout, this, &TDlgChatOrvane::LeerConversacion);
    Timer1.setSingleShot(true);
    Timer1.setInterval(PollMs);
    connect(&Timer1, &QTimer::timeout, this, &TDlgChatOrvane::Timer1Timer);
    // Ticks from construction on, even before the dialog is shown; while it is hidden, Timer1Timer
    // just re-arms without using the network.
    Timer1.start();

    ShowError = [this](const QString& text) {
        CallMessageDlgChoice(Tra(QStringLiteral("Error")), text, Tra(QStringLiteral("Cerrar")), 1, false);
    };
    resize(520, 560);
    FormCreate();
}

TDlgChatOrvane::~TDlgChatOrvane() = default;

void TDlgChatOrvane::translate()
{
    setWindowTitle(Tra(QStringLiteral("Chat Orvane")));
    BtnCancelar->setToolTip(Tra(QStringLiteral("Cerrar")));
    BtnCapturaOk->setText(Tra(QStringLiteral("Ok")));
    BtnCapturaCancel->setText(Tra(QStringLiteral("Cancelar")));
    BtnEnviar->setText(Tra(QStringLiteral("Enviar")));
    BtnCaptura->setText(Tra(QStringLiteral("Captura")));
    LblNuevoMensaje->setText(Tra(QStringLiteral("Nuevo Mensaje")));
    LblSinConexion->setText(Tra(QStringLiteral("Sin conexión")));
}

void TDlgChatOrvane::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    translate();
    // A picture left from the last time is dropped, so the dialog opens without the panel.
    BtnCapturaCancelClick();
    Init.start();
    // Timer1 is inactive while a poll's job runs. That job re-arms it too, which merely restarts
    // the one timer, so no second round of polls arises.
    if (!Timer1.isActive())
        schedulePoll();
}

void TDlgChatOrvane::hideEvent(QHideEvent* event)
{
    TPatronDlg2::hideEvent(event);
}

void TDlgChatOrvane::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        LeerConversacion();
        return;
    }
    TPatronDlg2::keyPressEvent(event);
}

bool TDlgChatOrvane::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtMensaje) {
        if (event->type() == QEvent::FocusIn)
            BtnCapturaCancelClick();
        else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Ctrl+V with a picture on the clipboard opens the capture
            // panel; with text it pastes as usual.
            if (key->matches(QKeySequence::Paste) && openCaptureFromClipboard())
                return true;
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

// Hands the job to the worker and calls done with the error text when it has ended. The job must
// not touch widgets; done does, so it has to arrive on the interface thread. A job's results
// travel through a shared_ptr held by both functions, which keeps them alive whichever is released
// last.
void TDlgChatOrvane::run(std::function<void(SupportChatClient&)> job, std::function<void(const QString&)> done)
{
    // A count and not a flag, as jobs can overlap: F5 during a poll makes it 2, and the buttons
    // come back when both have ended.
    ++m_busy;
    BtnEnviar->setEnabled(false);
    BtnCapturaOk->setEnabled(false);
    m_worker.Run(std::move(job), this, [this, done = std::move(done)](const QString& error) {
        // Released before done runs, because done may show an error and the buttons should not
        // stay blocked behind it.
        if (--m_busy == 0) {
            BtnEnviar->setEnabled(true);
            BtnCapturaOk->setEnabled(true);
        }
        done(error);
    });
}

void TDlgChatOrvane::showConversation(QList<ChatMsg> chat)
{
    Chat = std::move(chat);
    // The new list may have the old length and even the old address, which the test in paintChat
    // could not tell apart; emptying the heights forces new measurements. This comes before the
    // resize in case that paints.
    m_bubbleHeights.clear();
    Fpt->ImaBitmapResize();
    Fpt->SetOffset(-1000000000); // the end of the conversation
    Fpt->update();
}

void TDlgChatOrvane::setOffline(bool offline)
{
    m_offline = offline;
    LblSinConexion->setVisible(offline);
}

void TDlgChatOrvane::LeerConversacion()
{
    auto result = std::make_shared<QList<ChatMsg>>();
    run([result](SupportChatClient& client) { *result = client.ReadConversation(); },
        [this, result](const QString& error) {
            if (!error.isEmpty()) {
                setOffline(true);
                // Unlike a poll, this read was asked for by opening the dialog or by F5, so its
                // failure is shown.
                ShowError(error);
                return;
            }
            setOffline(false);
            showConversation(std::move(*result));
        });
}

void TDlgChatOrvane::BtnEnviarClick()
{
    const QString text = chat::CleanMessageText(TxtMensaje->toPlainText());
    if (text.isEmpty()) {
        ShowError(Tra(QStringLiteral("Invalid Text")));
        return;
    }
    auto result = std::make_shared<QList<ChatMsg>>();
    run(
        [text, result](SupportChatClient& client) {
            client.Send(text);
            *result = client.ReadConversation();
        },
        [this, result](const QString& error) {
            if (!error.isEmpty()) {
                ShowError(error);
                return;
            }
            setOffline(false);
            showConversation(std::move(*result));
            // Reached only on success: after an error the text stays in the box for another try.
            TxtMensaje->clear();
            TxtMensaje->setFocus();
        });
}

void TDlgChatOrvane::SetCaptura(const QImage& image, const QByteArray& jpeg)
{
    m_captura = image;
    m_capturaJpeg = jpeg;
    ImaCaptura->setPixmap(QPixmap::fromImage(
        image.scaled(ImaCaptura->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The size must be settled before the position is worked out from it.
    PnlCaptura->adjustSize();
    const QRect button = BtnCaptura->geometry();
    const QPoint corner = BtnCaptura->parentWidget()->mapTo(this, button.bottomRight());
    // The corner is the last pixel inside the button, hence the + 1: with the corner at x = 500
    // and a panel 340 wide, the panel starts at 161 and ends at 500. The lower bound of 0 keeps
    // its top left corner inside a small dialog.
    PnlCaptura->move(std::max(0, corner.x() - PnlCaptura->width() + 1), std::max(0, corner.y() - PnlCaptura->height() + 1));
    PnlCaptura->show();
    PnlCaptura->raise();
}

// False means that no usable picture was found, on which Ctrl+V goes on to the edit box and the
// button explains what to do.
bool TDlgChatOrvane::openCaptureFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return false;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return false;
    // A picture that is already a JPEG goes as it is.
    SetCaptura(image, data->hasFormat(QStringLiteral("image/jpeg")) ? data->data(QStringLiteral("image/jpeg"))
                                                                     : QByteArray());
    return true;
}

void TDlgChatOrvane::BtnCapturaClick()
{
    if (openCaptureFromClipboard())
        return;
    CallMessageDlgChoice(Tra(QStringLiteral("Captura de Pantalla")),
                         Tra(QStringLiteral("Para enviar una captura de pantalla, copie primero una captura de la "
                                            "pantalla al portapapeles y pulse después sobre este botón")),
                         Tra(QStringLiteral("Ok")), 1, false);
}

void TDlgChatOrvane::BtnCapturaCancelClick()
{
    // A null picture makes BtnCapturaOkClick do nothing. This also runs on show and on focus when
    // no panel is open, which changes nothing.
    m_captura = QImage();
    m_capturaJpeg.clear();
    ImaCaptura->clear();
    PnlCaptura->hide();
}

void TDlgChatOrvane::BtnCapturaOkClick()
{
    if (m_captura.isNull())
        return;
    // A copy goes into the job, so the capture may be dropped or replaced while this one is being
    // sent.
    QByteArray jpeg = m_capturaJpeg;
    if (jpeg.isEmpty()) {
        // Encoded in memory: nothing goes through a temporary file.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        m_captura.save(&buffer, "JPG", 90);
    }
    auto result = std::make_shared<QList<ChatMsg>>();
    run(
        [jpeg, result](SupportChatClient& client) {
            client.SendCapture(jpeg);
            *result = client.ReadConversation();
        },
        [this, result](const QString& error) {
            if (!error.isEmpty()) {
                ShowError(error);
                return;
            }
            showConversation(std::move(*result));
            TxtMensaje->setFocus();
            // setFocus closes the panel through eventFilter only if the focus really moves, so it
            // is closed here as well.
            BtnCapturaCancelClick();
        });
}

void TDlgChatOrvane::schedulePoll()
{
    Timer1.start(m_pollMs);
}

void TDlgChatOrvane::Timer1Timer()
{
    // Hidden or busy, the round is skipped with the wait unchanged.
    if (!isVisible() || Busy()) {
        schedulePoll();
        return;
    }
    auto result = std::make_shared<QList<ChatMsg>>();
    auto changed = std::make_shared<bool>(false);
    run(
        [result, changed](SupportChatClient& client) {
            // The conversation is fetched only when something changed; otherwise the page, and the
            // reader's place in it, stay as they are.
            if (client.Changed()) {
                *changed = true;
                *result = client.ReadConversation();
            }
        },
        [this, result, changed](const QString& error) {
            if (!error.isEmpty()) {
                // Quiet: the dialog says it is offline and waits longer.
                setOffline(true);
                // Starting from PollMs, failures in a row make the wait 2, 4, 8 times as long, up
                // to LongestPollMs; one successful poll resets it.
                m_pollMs = std::min(m_pollMs * 2, LongestPollMs);
            } else {
                setOffline(false);
                m_pollMs = PollMs;
                if (*changed) {
                    CallBeep();
                    showConversation(std::move(*result));
                }
            }
            // Armed after the answer and not at a fixed beat, so a slow server does not pile up
            // polls.
            schedulePoll();
        });
}

void TDlgChatOrvane::paintChat(FramePaint32Page& page)
{
    page.MargenIzquierdo = 15;
    page.MargenDerecho = 15;
    page.CursorX = page.MargenIzquierdo;
    Canvas* canvas = page.CurrentCanvas();
    const int textHeight = QFontMetrics(page.FrameFont).height();
    const QList<bool> starts = chat::DayHeaderStarts(Chat);
    const QColor navy(0, 0, 128);
    // Heights hold for one width and one list; after a change of either they all go back to -1,
    // not yet measured, and a bubble must be painted once to learn its height.
    if (m_bubbleHeights.size() != Chat.size() || m_heightsWidth != page.Width() || m_heightsFor != Chat.constData()) {
        m_bubbleHeights.fill(-1, Chat.size());
        m_heightsWidth = page.Width();
        m_heightsFor = Chat.constData();
    }
    for (qsizetype i = 0; i < Chat.size(); ++i) {
        const ChatMsg& m = Chat[i];
        if (starts[i]) {
            page.NewLine(0.5);
            page.FontColour = navy;
            page.WriteText(QStringLiteral("Dia: ") + ShortDateText(UtcToLocal(m.Fecha)));
            // Without a canvas just the line is left out; the cursor moves the same, so the layout
            // does not depend on it.
            if (canvas) {
                QColor line = navy;
                line.setAlphaF(0.25);
                const double y = page.CursorY + 0.4 * textHeight;
                const double from = page.LastCursorXAfterWrite + 5;
                const double to = page.Width() - page.MargenDerecho - 15;
                // In a page 520 wide the line ends at 490, so a header text that ends at 485 or
                // later gets none.
                if (to > from)
                    canvas->drawLine(QPointF(from, y), QPointF(to, y), QPen(line, 1));
            }
            page.NewLine();
        }
        page.FontColour = Qt::black;
        // A bubble wholly outside the frame only moves the cursor by the
        // height it had at the last paint of this width.
        const int top = page.CursorY;
        const int known = i < m_bubbleHeights.size() ? m_bubbleHeights[i] : -1;
        // With top at -300 and a known height of 80 the bubble ends at -220 and is skipped; with
        // top at -50 it ends at 30 and is painted.
        if (known >= 0 && (top + known < 0 || top > page.Height())) {
            page.CursorY += known;
            page.CursorX = page.MargenIzquierdo;
            continue;
        }
        page.PintaPastillaChat(chat::BubbleText(m), !m.Saliente);
        // The height is the distance by which painting moved the cursor.
        if (i < m_bubbleHeights.size())
            m_bubbleHeights[i] = page.CursorY - top;
    }
    page.NewLine(2);
}
