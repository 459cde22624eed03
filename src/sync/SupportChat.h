#pragma once
// The support chat's link client: the practice's customer record found by
// its code, the conversation (kind-67 messages whose Ref is that record),
// support's unread messages marked read once, sending texts and screen
// captures, the poll's id list and the unread count. SupportChatClient
// blocks; SupportChatWorker runs it on its own thread and hands results back
// to the asking object's thread, and keeps the last unread count so that the
// interface thread never waits on the network.

#include "core/DateTimeTypes.h"
#include "platform/net/BlockingSocket.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QThread;
class TxData;

namespace chat {

constexpr int EstadoSinLeer = 35000002;
constexpr int EstadoLeido = 35000009;
inline const QString CapturaText = QStringLiteral("[CAPTURA]");

struct ChatMsg
{
    qint32 Id = 0;
    int Estado = 0;
    bool Saliente = false;
    QString Texto;
    TDateTime Fecha = 0; // UTC
};

// Where the link server is and who the practice is there.
struct ChatEndpoint
{
    QString host;
    quint16 port = 8092;
    net::ClientSecurity security;
    QString account;       // the installation's account on the link server
    QString accountSecret;
    QString customerCode;  // the practice's customer code (kind-13 "Código")
    int connectTimeoutMs = 2000;
    int readTimeoutMs = 10000;
};

// The memo's text as sent: trimmed, line breaks taken off both ends; empty
// when nothing but spaces and line breaks was written.
QString CleanMessageText(const QString& text);
// "<< " and the first 50 characters of the text.
QString MessageSubject(const QString& text);
// For each message, oldest first: whether it opens a new local day.
QList<bool> DayHeaderStarts(const QList<ChatMsg>& chat);
// The bubble's text: local time, " Sin Leer" for a practice's message that
// support has not read, a line break and the text.
QString BubbleText(const ChatMsg& m);

class SupportChatClient
{
public:
    explicit SupportChatClient(ChatEndpoint endpoint);
    ~SupportChatClient();
    SupportChatClient(const SupportChatClient&) = delete;
    SupportChatClient& operator=(const SupportChatClient&) = delete;

    // Connects, logs in and finds the customer record when not connected.
    void Connect();
    bool Connected() const;
    void Disconnect();
    const QString& IdCliente() const { return m_idCliente; }
    const QString& ListaRegistros() const { return m_listaRegistros; }

    // Reads the whole conversation (oldest first), marking support's unread
    // messages read on the server.
    QList<ChatMsg> ReadConversation();
    // The conversation's ids, newest first, "|"-separated (the poll).
    QString ListIds();
    // Whether the server's list differs from the one last read.
    bool Changed();
    // Sends a message; raises "Invalid Text" for a blank one. The new id.
    QString Send(const QString& text);
    // Posts a "[CAPTURA]" message and uploads the JPEG bytes as
    // "<id>_Captura.JPG". The new id.
    QString SendCapture(const QByteArray& jpeg);
    int UnreadCount();

    // Another thread may cancel a running exchange (closing).
    void SetClosingFlag(const std::atomic<bool>* flag);

private:
    QString post(const QString& text);
    QString idsReversed(const QString& reply) const;

    ChatEndpoint m_endpoint;
    std::unique_ptr<TxData> m_client;
    QString m_idCliente;
    QString m_listaRegistros;
    int m_globalBlockSize = 0;
};

// Runs a SupportChatClient on its own thread.
class SupportChatWorker
{
public:
    explicit SupportChatWorker(std::function<ChatEndpoint()> endpoint);
    ~SupportChatWorker();

    // Runs job on the worker; then, on the guard's thread while the guard
    // lives, done with the error text (empty on success).
    void Run(std::function<void(SupportChatClient&)> job, QObject* guard,
             std::function<void(const QString& error)> done);

    // The last fetched unread count; raises with the last failure's text
    // when that fetch failed. Asks for a new count in the background; 0
    // before the first answer.
    int UnreadCount();
    // Waits until every queued job ran (tests and closing).
    void Drain();

private:
    struct Shared;
    void enqueue(std::function<void(SupportChatClient&)> job);
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace chat
