#include "sync/SupportChat.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "sync/LinkProtocol.h"
#include "sync/TxData.h"


#include <cmath>
#include <condition_variable>
#include <deque>

namespace chat {

namespace {

bool IsBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The reply's field 3 ("67000001.67000002.") as a "|" list, newest first.
QString ReversedIds(const QString& field)
{
    QStringList ids;
    for (const QString& id : field.split(u'.', Qt::SkipEmptyParts))
        ids.prepend(id.trimmed());
    return ids.join(u'|');
}

bool Ok(const QString& reply)
{
    return reply.startsWith(QStringLiteral("Ok|"));
}

} // namespace

QString CleanMessageText(const QString& text)
{
    QString s = text.trimmed();
    for (;;) {
        const qsizetype before = s.size();
        while (!s.isEmpty() && IsBreak(s.front()))
            s.remove(0, 1);
        while (!s.isEmpty() && IsBreak(s.back()))
            s.chop(1);
        s = s.trimmed();
        if (s.size() == before)
            return s;
    }
}

QString MessageSubject(const QString& text)
{
    return QStringLiteral("<< ") + text.left(50);
}

QList<bool> DayHeaderStarts(const QList<ChatMsg>& chat)
{
    QList<bool> starts;
    qint64 previous = std::numeric_limits<qint64>::min();
    for (const ChatMsg& m : chat) {
        const auto day = qint64(std::floor(UtcToLocal(m.Fecha)));
        starts.append(day != previous);
        previous = day;
    }
    return starts;
}

QString BubbleText(const ChatMsg& m)
{
    QString s = FormatDateTime(QStringLiteral("hh:nn:ss"), UtcToLocal(m.Fecha));
    if (!m.Saliente && m.Estado != EstadoLeido)
        s += QStringLiteral(" Sin Leer");
    return s + u'\n' + (m.Texto.isEmpty() ? QStringLiteral(" ") : m.Texto);
}

// ----- client

SupportChatClient::SupportChatClient(ChatEndpoint endpoint)
    : m_endpoint(std::move(endpoint)), m_client(std::make_unique<TxData>())
{
    m_client->SinVentanas = true;
}

SupportChatClient::~SupportChatClient() = default;

void SupportChatClient::SetClosingFlag(const std::atomic<bool>* flag)
{
    m_client->SetClosingFlag(flag);
}

bool SupportChatClient::Connected() const
{
    return m_client->Conectado() && !m_idCliente.isEmpty();
}

void SupportChatClient::Disconnect()
{
    m_client->Desconectar();
}

void SupportChatClient::Connect()
{
    if (Connected())
        return;
    m_client->Desconectar();
    m_client->Security = m_endpoint.security;
    m_client->ConnectTimeoutMs = m_endpoint.connectTimeoutMs;
    m_client->ReadTimeoutMs = m_endpoint.readTimeoutMs;
    m_client->AccountSecret = m_endpoint.accountSecret;
    if (m_endpoint.host.isEmpty() || !m_client->Conectar(m_endpoint.host, m_endpoint.port))
        throw TxDataError(QStringLiteral("Error: Dcs186 - No Conect to ChatServer"));
    try {
        // The link server answers a logged-in account only; a login bound to
        // a customer code sees that customer's record and messages alone.
        const QString login = m_client->EnviarBG(QStringLiteral("|AccedeANube|") + m_endpoint.account
                                                 + QStringLiteral("||") + m_endpoint.accountSecret);
        if (!Ok(login))
            throw TxDataError(QStringLiteral("Error: Dcs186 - No Conect to ChatServer"));
        const QString reply = m_client->EnviarBG(QStringLiteral("|GetList|13000001|13999999|<124>Código:")
                                                 + wire::EscapeBars(m_endpoint.customerCode)
                                                 + QStringLiteral("<124>|Id|||||0|"));
        if (!Ok(reply))
            throw TxDataError(QStringLiteral("Error: Dcs54 - GetLine Not Ok"));
        const QString id = wire::Field(reply, 3).section(u'.', 0, 0).trimmed();
        if (id.isEmpty())
            throw TxDataError(QStringLiteral("Error: Dcs57 - GetLine Not Ok"));
        m_idCliente = id;
    } catch (...) {
        m_client->Desconectar();
        throw;
    }
}

QString SupportChatClient::idsReversed(const QString& reply) const
{
    return ReversedIds(wire::Field(reply, 3));
}

QString SupportChatClient::ListIds()
{
    Connect();
    const QString reply = m_client->EnviarBG(QStringLiteral("|GetList|67000001|67999999|<124>Ref:") + m_idCliente
                                             + QStringLiteral("<124>;|Fecha|||||0|"));
    if (!Ok(reply))
        throw TxDataError(QStringLiteral("Error: 4935 - GetList Not Ok"));
    return idsReversed(reply);
}

bool SupportChatClient::Changed()
{
    return ListIds() != m_listaRegistros;
}

QList<ChatMsg> SupportChatClient::ReadConversation()
{
    Connect();
    const QString reply = m_client->EnviarBG(QStringLiteral("|GetList|67000001|67999999|<124>Ref:") + m_idCliente
                                             + QStringLiteral("<124>|Fecha|||||0|"));
    if (!Ok(reply))
        throw TxDataError(QStringLiteral("Error: DCS422 - GetList Not Ok - ") + reply);
    m_listaRegistros = idsReversed(reply);
    QStringList ids = m_listaRegistros.split(u'|', Qt::SkipEmptyParts);
    std::reverse(ids.begin(), ids.end());
    QList<ChatMsg> chat;
    chat.reserve(ids.size());
    for (const QString& id : ids) {
        const QString line = m_client->EnviarBG(QStringLiteral("|GetLine|") + id);
        if (!Ok(line))
            throw TxDataError(QStringLiteral("Error: Dcs196 - GetLine Not Ok"));
        QString reg = wire::UnescapeBars(wire::Field(line, 4));
        ChatMsg m;
        m.Id = id.toInt();
        m.Estado = GetRegInt(reg, QStringLiteral("Estado"), 0);
        m.Saliente = GetRegStr(reg, QStringLiteral("Saliente")) == QStringLiteral("Si");
        m.Texto = GetRegStr(reg, QStringLiteral("Texto")).replace(u'_', u'\n');
        m.Fecha = StrToFloatAny(GetRegStr(reg, QStringLiteral("Fecha")), 0);
        if (m.Saliente && m.Estado == EstadoSinLeer) {
            SetRegStr(reg, QStringLiteral("Estado"), QString::number(EstadoLeido));
            SetRegStr(reg, QStringLiteral("LineCode"), QStringLiteral("Orvane8.DlgChatOrvane253"));
            SetRegFloat(reg, QStringLiteral("FechaLecturaUTC"), NowUtc());
            const QString posted
                = m_client->EnviarBG(QStringLiteral("|PostLine|") + id + u'|' + wire::EscapeBars(reg));
            if (!Ok(posted))
                throw TxDataError(QStringLiteral("Error: Dcs256 - Post Not Ok"));
            m.Estado = EstadoLeido;
        }
        chat.append(std::move(m));
    }
    return chat;
}

QString SupportChatClient::post(const QString& text)
{
    const QString next = m_client->EnviarBG(QStringLiteral("|NextId|67000000"));
    if (!Ok(next))
        throw TxDataError(QStringLiteral("Error: Dcs314 - NextId Not Ok"));
    const QString id = wire::Field(next, 3).trimmed();
    if (id.isEmpty())
        throw TxDataError(QStringLiteral("Error: Dcs316 - Id is Empty"));
    const QString now = m_client->EnviarBG(QStringLiteral("|GetNowUTC|"));
    if (!Ok(now))
        throw TxDataError(QStringLiteral("Error in StrGetNowUTC Dcs112"));
    const double fecha = StrToFloatAny(wire::Field(now, 3), 0);
    QString reg;
    SetRegStr(reg, QStringLiteral("LineCode"), QStringLiteral("Orvane8.DlfChatOrvane323"));
    SetRegFloat(reg, QStringLiteral("Fecha"), fecha);
    SetRegStr(reg, QStringLiteral("Texto"), text);
    SetRegStr(reg, QStringLiteral("Asunto"), MessageSubject(text));
    SetRegStr(reg, QStringLiteral("Estado"), QString::number(EstadoSinLeer));
    SetRegStr(reg, QStringLiteral("Ref"), m_idCliente);
    const QString posted = m_client->EnviarBG(QStringLiteral("|PostLine|") + id + u'|' + wire::EscapeBars(reg));
    if (!Ok(posted))
        throw TxDataError(QStringLiteral("Error: Dcs325 - Post Not Ok"));
    return id;
}

QString SupportChatClient::Send(const QString& text)
{
    const QString clean = CleanMessageText(text);
    if (clean.isEmpty())
        throw TxDataError(QStringLiteral("Invalid Text"));
    Connect();
    return post(clean);
}

QString SupportChatClient::SendCapture(const QByteArray& jpeg)
{
    Connect();
    const QString id = post(CapturaText);
    // A failure from here on leaves the message without its picture.
    m_client->GrabaBytesAlServidor(id + QStringLiteral("_Captura.JPG"), jpeg, m_globalBlockSize);
    return id;
}

int SupportChatClient::UnreadCount()
{
    Connect();
    const QString reply = m_client->EnviarBG(QStringLiteral("|GetList|67000001|67999999|<124>Ref:") + m_idCliente
                                             + QStringLiteral("<124>;<124>Estado:35000002<124>;<124>Saliente:Si<124>|Fecha|||||0|"));
    if (!Ok(reply))
        throw TxDataError(QStringLiteral("Error: Dcs279 - GetList Not Ok"));
    return int(wire::Field(reply, 3).split(u'.', Qt::SkipEmptyParts).size());
}

// ----- worker

struct SupportChatWorker::Shared
{
    std::function<ChatEndpoint()> endpoint;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void(SupportChatClient&)>> jobs;
    bool stopping = false;
    bool busy = false;
    std::atomic<bool> closing{false};
    // The last unread count and the failure of its fetch.
    int unread = 0;
    QString unreadError;
    bool unreadAsked = false;
};

SupportChatWorker::SupportChatWorker(std::function<ChatEndpoint()> endpoint)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->endpoint = std::move(endpoint);
    m_thread = std::thread([shared = m_shared] {
        // The client and its socket live and die on this thread.
        std::unique_ptr<SupportChatClient> client;
        for (;;) {
            std::function<void(SupportChatClient&)> job;
            {
                std::unique_lock guard(shared->lock);
                shared->busy = false;
                shared->wake.notify_all();
                shared->wake.wait(guard, [&] { return shared->stopping || !shared->jobs.empty(); });
                if (shared->stopping)
                    return;
                job = std::move(shared->jobs.front());
                shared->jobs.pop_front();
                shared->busy = true;
            }
            if (!client) {
                client = std::make_unique<SupportChatClient>(shared->endpoint());
                client->SetClosingFlag(&shared->closing);
            }
            job(*client);
        }
    });
}

SupportChatWorker::~SupportChatWorker()
{
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->stopping = true;
        m_shared->jobs.clear();
        m_shared->closing = true;
        m_shared->wake.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void SupportChatWorker::enqueue(std::function<void(SupportChatClient&)> job)
{
    std::lock_guard guard(m_shared->lock);
    m_shared->jobs.push_back(std::move(job));
    m_shared->wake.notify_all();
}

namespace {
QString ErrorText(const std::exception& e, const QString& fallback)
{
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? fallback : text;
}
} // namespace

void SupportChatWorker::Run(std::function<void(SupportChatClient&)> job, QObject* guard,
                            std::function<void(const QString& error)> done)
{
    QPointer<QObject> target(guard);
    enqueue([job = std::move(job), target, done = std::move(done)](SupportChatClient& client) {
        QString error;
        try {
            job(client);
        } catch (const std::exception& e) {
            error = ErrorText(e, QStringLiteral("Error"));
            // The next exchange connects again.
            client.Disconnect();
        }
        if (target && done)
            QMetaObject::invokeMethod(
                target.data(), [target, done, error] { if (target) done(error); }, Qt::QueuedConnection);
    });
}

int SupportChatWorker::UnreadCount()
{
    int count = 0;
    QString error;
    bool ask = false;
    {
        std::lock_guard guard(m_shared->lock);
        count = m_shared->unread;
        error = m_shared->unreadError;
        ask = !m_shared->unreadAsked;
        m_shared->unreadAsked = true;
    }
    if (ask) {
        std::weak_ptr<Shared> weak = m_shared;
        enqueue([weak](SupportChatClient& client) {
            int fetched = 0;
            QString failure;
            try {
                fetched = client.UnreadCount();
            } catch (const std::exception& e) {
                failure = ErrorText(e, QStringLiteral("Error: Dcs279 - GetList Not Ok"));
                client.Disconnect();
            }
            if (auto shared = weak.lock()) {
                std::lock_guard guard(shared->lock);
                if (failure.isEmpty())
                    shared->unread = fetched;
                shared->unreadError = failure;
                shared->unreadAsked = false;
            }
        });
    }
    if (!error.isEmpty())
        throw TxDataError(error);
    return count;
}

void SupportChatWorker::Drain()
{
    std::unique_lock guard(m_shared->lock);
    m_shared->wake.wait(guard, [&] { return m_shared->jobs.empty() && !m_shared->busy; });
}

} // namespace chat
