#pragma once
// A TCP client for device conversations: host, port, connect and read
// time-outs, lines written with CR LF and bytes read one at a time. Failures
// never raise: connect() tells, readByte() gives false on a time-out. Blocking;
// an object is used from one thread.

#include <QByteArray>
#include <QString>

#include <memory>

class QTcpSocket;

class TcpLink
{
public:
    TcpLink();
    ~TcpLink();
    TcpLink(const TcpLink&) = delete;
    TcpLink& operator=(const TcpLink&) = delete;

    QString host;
    quint16 port = 0;
    int connectTimeoutMs = 50;
    int readTimeoutMs = 250;

    bool connectToHost();
    bool connected() const;
    void disconnect();
    bool writeLine(const QByteArray& text);
    // One byte within the read time-out.
    bool readByte(char& byte);

private:
    std::unique_ptr<QTcpSocket> m_socket;
};
