#pragma once
// The support chat: the conversation with the maker's support as speech
// bubbles under day headers, a memo to write a message, and screen captures
// taken from the clipboard. Every exchange with the link server runs on the
// dialog's own worker; results come back as queued calls, so the window
// never waits on the network. While shown, the conversation is polled every
// 3 s; a poll that cannot reach the server shows "Sin conexión" and waits
// longer each time (up to a minute) without reporting an error.

#include "sync/SupportChat.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QByteArray>
#include <QImage>
#include <QTimer>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFramePaint32;
class FramePaint32Page;

class TDlgChatOrvane : public TPatronDlg2
{
    Q_OBJECT
public:
    static constexpr int PollMs = 3000;
    static constexpr int LongestPollMs = 60000;

    explicit TDlgChatOrvane(std::function<chat::ChatEndpoint()> endpoint, QWidget* parent = nullptr);
    ~TDlgChatOrvane() override;

    TFramePaint32* Fpt = nullptr;
    QLabel* LblNuevoMensaje = nullptr;
    QPlainTextEdit* TxtMensaje = nullptr;
    QPushButton* BtnEnviar = nullptr;
    QPushButton* BtnCaptura = nullptr;
    QWidget* PnlCaptura = nullptr;
    QLabel* ImaCaptura = nullptr;
    QPushButton* BtnCapturaOk = nullptr;
    QPushButton* BtnCapturaCancel = nullptr;
    QLabel* LblSinConexion = nullptr;
    QTimer Init;
    QTimer Timer1;

    // The messages on show, oldest first.
    QList<chat::ChatMsg> Chat;

    // The unread count its worker last fetched (see SupportChatWorker).
    int NumeroDeMensajesXLeer() { return m_worker.UnreadCount(); }

    void LeerConversacion();
    void BtnEnviarClick();
    void BtnCapturaClick();
    void BtnCapturaOkClick();
    void BtnCapturaCancelClick();
    void Timer1Timer();

    // Whether an exchange is running; the current poll wait.
    bool Busy() const { return m_busy > 0; }
    int PollIntervalMs() const { return m_pollMs; }
    bool Offline() const { return m_offline; }
    chat::SupportChatWorker& Worker() { return m_worker; }
    // Shows an error of a user's action (a message box unless replaced).
    std::function<void(const QString& text)> ShowError;
    // The picture to send (set from the clipboard, or by tests).
    void SetCaptura(const QImage& image, const QByteArray& jpeg = {});

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintChat(FramePaint32Page& page);
    void translate();
    // Runs the exchange on the worker; done gets the error text on this thread.
    void run(std::function<void(chat::SupportChatClient&)> job, std::function<void(const QString& error)> done);
    void showConversation(QList<chat::ChatMsg> chat);
    void setOffline(bool offline);
    void schedulePoll();
    bool openCaptureFromClipboard();

    chat::SupportChatWorker m_worker;
    int m_busy = 0;
    int m_pollMs = PollMs;
    bool m_offline = false;
    // Each bubble's height at the last paint of width m_heightsWidth (-1: not painted yet).
    QList<int> m_bubbleHeights;
    int m_heightsWidth = -1;
    const void* m_heightsFor = nullptr; // the conversation they were measured for
    QImage m_captura;
    QByteArray m_capturaJpeg;
};
