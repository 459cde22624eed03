#include "platform/serial/TcpLink.h"

#include <QTcpSocket>

TcpLink::TcpLink() = default;

TcpLink::~TcpLink()
{
    disconnect();
}

bool TcpLink::connectToHost()
{
    disconnect();
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(connectTimeoutMs)) {
        m_socket.reset();
        return false;
    }
    return true;
}

bool TcpLink::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void TcpLink::disconnect()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

bool TcpLink::writeLine(const QByteArray& text)
{
    if (!connected())
        return false;
    const QByteArray data = text + "\r\n";
    if (m_socket->write(data) != data.size())
        return false;
    while (m_socket->bytesToWrite() > 0)
        if (!m_socket->waitForBytesWritten(readTimeoutMs))
            return false;
    return true;
}

bool TcpLink::readByte(char& byte)
{
    if (!m_socket)
        return false;
    if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(readTimeoutMs))
        return false;
    return m_socket->getChar(&byte);
}
