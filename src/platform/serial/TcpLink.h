#pragma once
// The TCP client of device conversations over the network's blocking socket:
// host, port, connect and read time-outs, lines written with CR LF and bytes
// read one at a time. Failures never raise: connectToHost() tells, readByte()
// gives false on a time-out. A serial-to-Wi-Fi bridge speaks plain TCP only.
// Used from one thread.

#include "platform/net/BlockingSocket.h"

#include <QByteArray>
#include <QString>

class TcpLink
{
public:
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
    net::BlockingSocket m_socket;
};
