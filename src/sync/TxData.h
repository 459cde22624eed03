#pragma once
// TxData: the program's blocking client of the data server and the link
// server. One instance per owner and thread; the owner runs it on a worker
// thread (the user-interface thread never waits on the network). It holds one
// connection, the framings of the command language on it, the thin command
// wrappers, and the block transfers of files and unnamed data.
//
// Connections run over TLS with the server's certificate pinned (its SHA-256
// fingerprint from the installation's settings); a plain connection is made
// only to a loopback address and only when the owner asks for it (tests).
// The account's secret goes with "AccedeANube" and "ConectaRT".
//
// The socket belongs to the thread that calls Conectar: connect, send and
// transfer on that one thread. Only xDataCancelando may be set from another.

#include "core/DateTimeTypes.h"
#include "platform/net/BlockingSocket.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <set>

// A refusal or a broken transfer, raised by the wrappers and transfers whose
// description says they raise; the message is the text given there.
class TxDataError : public Q11Error
{
public:
    using Q11Error::Q11Error;
};

// One row of the change lists that the synchronisation fills
// (`CdsCambiosEnNube_`, `CdsCambiosEnLocal_`, `CdsCambiosAEnviar_`).
struct ChangeRow
{
    qint32 Id = 0;
    QString Campos;
    TDateTime FechaRecUtc = 0;
    QString Dna;
    bool Borrado = false;
    qint64 SizeBytes = 0;
};

// One row of `Cds_IdsYaComparados` (ordered by Tag, Id1, Id2).
struct ComparedIds
{
    int Tag = 0;
    qint32 Id1 = 0;
    qint32 Id2 = 0;
    auto operator<=>(const ComparedIds&) const = default;
};

// One row of the work table `CdsCache` (filled by `xLlenarCache`).
struct CacheRow
{
    qint32 Id = 0;
    TDateTime FechaRecUtc = 0;
    QString Dna;
};

class TxData
{
public:
    TxData();
    ~TxData();
    TxData(const TxData&) = delete;
    TxData& operator=(const TxData&) = delete;

    // ----- connection and framing
    net::ClientSecurity Security;       // pinned fingerprint, or plain for loopback tests
    int ConnectTimeoutMs = 3000;
    int ReadTimeoutMs = 10000;
    QString AccountSecret;              // sent with AccedeANube and ConectaRT

    // The SOCKS proxy, used while UsarProxy is set. With Authentication on it
    // speaks version 5 with user and password; without it, version 4.
    struct SocksInfo
    {
        QString Host;
        int Port = 1080;
        bool Authentication = false;
        QString Username;
        QString Password;
    };
    SocksInfo IdSocksInfo;
    bool UsarProxy = false;

    bool Conectar(const QString& sHost, int iPort);
    void Desconectar();
    bool Conectado() const;
    QString Enviar(const QString& s, bool Raw = false);
    QString Enviar2Bytes(const QString& s, QString& sRespuesta, QByteArray& Data);
    QString EnviarBG(const QString& s);
    QString Enviar2BytesBG(const QString& s, QString& sRespuesta, QByteArray& Data);

    QString IdSesionActual;
    qint64 LocalBytesOut = 0;
    qint64 LocalBytesIn = 0;
    QString Dir2Log;                    // folder of "ERROR.LOG"
    QString LastErrorMessage;

    // ----- commands
    bool xAccedeANube(const QString& s, const QString& s2);
    bool xAccedeANubeQ11(const QString& s, const QString& s2);
    bool xBorrarNube();
    bool xBorrarNubeSoloDatos();
    int xRecordCount();
    TDateTime xGetNowUTC();
    bool xLogAppendNube(const QString& s);
    bool xLogText(const QString& s);
    QString xGetLine(const QString& id);
    bool xPostReg(const QString& id, const QString& s);
    QString xBuscaSiguienteId(const QString& id, const QString& dt);
    bool xLlenarCache(const QString& FechaRecUtcMinima, const QString& Opciones);
    bool xFileExists(const QString& s);
    bool xFileEsTipoLinea(const QString& s);
    int xFileAge(const QString& s);
    bool xSetFileAge(const QString& s, int i);
    bool xFileCopy(const QString& fo, const QString& fd);
    QString xHacerDir(const QString& s);
    QString xHacerDirFUM(const QString& s, double vFUMmin);
    bool xHacerBackUp();
    bool xHacerBackUpDia();
    QString xGetExeVersion(const QString& s);
    QString xGetProductVersion(const QString& s);
    QString xFindLastSetup(const QString& s);
    QString xEnvia(const QString& s);
    bool xGenericBoolean(const QString& Com, const QString& Pa1 = {}, const QString& Pa2 = {}, const QString& Pa3 = {});
    int xGenericInteger(const QString& Com, const QString& Pa1 = {}, const QString& Pa2 = {}, const QString& Pa3 = {});
    double xGenericFloat(const QString& Com, const QString& Pa1 = {}, const QString& Pa2 = {}, const QString& Pa3 = {});
    QString xGenericString(const QString& Com, const QString& Pa1 = {}, const QString& Pa2 = {},
                           const QString& Pa3 = {}, const QString& Pa4 = {});
    QString xGenericString2(const QString& Com, const QString& Pa1 = {}, const QString& Pa2 = {},
                            const QString& Pa3 = {}, const QString& Pa4 = {}, const QString& Pa5 = {});
    // "ConectaRT" as the presence probe sends it, with the account's secret.
    QString xConectaRT(const QString& account, TDateTime nowUtc, TDateTime lastSync);

    // Work tables: the cache of `xLlenarCache` and the synchronisation's lists.
    QList<CacheRow> CdsCache;
    QList<ChangeRow> CdsCambiosEnNube_;
    QList<ChangeRow> CdsCambiosEnLocal_;
    QList<ChangeRow> CdsCambiosAEnviar_;
    std::set<ComparedIds> Cds_IdsYaComparados;

    // ----- transfers
    bool BlockVariable = true;
    std::atomic<bool> xDataCancelando{false};
    // A flag of the owner that, once set from any thread, makes every wait of
    // this connection (connecting included) give up within a short slice:
    // the program is closing.
    void SetClosingFlag(const std::atomic<bool>* flag) { m_socket.setCancelFlag(flag); }
    bool SinVentanas = false;
    bool VentanaContinua = false;
    qint64 MsGlobal = 0;
    int CancelCheckMs = 1000;           // how often a transfer looks at the cancel request
    // Progress text of a transfer (the progress panel's content), called at
    // most once per CancelCheckMs unless SinVentanas; empty text hides it.
    std::function<void(const QString&)> ShowProgress;
    // Whether Escape is held (only where the owner can tell).
    std::function<bool()> EscapePressed;

    bool xFileUpBytes(const QString& PfnD, const QByteArray& Data, bool EscapeCancela);
    bool xFileDownBytes(const QString& PfnO, QByteArray& Data, bool Reload, bool EscapeCancela);
    bool xFileDownBytes(const QString& PfnO, const QString& pfnD, bool Reload, bool EscapeCancela);
    QString xDataUpBytes(const QByteArray& Data, bool EscapeCancela);
    QString xDataUpBytesStr(const QString& Data, bool EscapeCancela);
    bool xDataDownBytes(const QString& id, qint64 isize, bool EscapeCancela, QByteArray& Data);
    bool xDataDownBytesStr(const QString& id, qint64 isize, QString& Data, bool EscapeCancela);

    // Upload to the link server (the support chat's screen captures) under
    // `name`; GlobalBlockSize is the owner's block size kept between uploads.
    // True when stored; raises on refusal or after more than 50 errors.
    bool GrabaBytesAlServidor(const QString& name, const QByteArray& Data, int& GlobalBlockSize);

    // The next block size after a block whose exchange took `ms`.
    static qint64 NextBlockSize(qint64 size, qint64 ms);
    // The same for the link server's upload.
    static int NextLinkBlockSize(int size, qint64 ms);

private:
    enum class BlocksEnd { Done, Cancelled, TooManyErrors };
    // Asks for the blocks of `size` bytes under the handle until all came;
    // a refused or spoiled block is asked again at the same position.
    BlocksEnd downloadBlocks(const QString& handle, qint64 size, QByteArray& Data, bool EscapeCancela,
                             bool numericHandle, const std::function<QString(qint64, qint64)>& progressText);
    QString sendText(const QString& s);
    QString sendRaw(const QString& s);
    QString sendBytes(const QString& s, QByteArray& Data, bool linkDialect);
    bool cancelRequested(bool escapeCancela) const;
    // The reply of a failed exchange: empty when the server had closed the
    // connection, else the error text (the secret never in it).
    QString failureText(const QString& method, const QString& sent, const std::exception& e);
    bool okReply(const QString& reply) const;
    // Sends; True on Ok, and a refusal's reply is kept in LastErrorMessage.
    bool okKeepingRefusal(const QString& command);
    QString genericCommand(const QString& Com, const QStringList& params);
    QString genericChecked(const QString& Com, const QStringList& params);
    bool uploadBlocks(const QByteArray& Data, const QString& handle, const QString& label, bool EscapeCancela,
                      bool showProgress, const QString& tooManyErrors);
    void progress(const QString& text);

    net::BlockingSocket m_socket;
    QString m_host;
    int m_port = 0;
};
