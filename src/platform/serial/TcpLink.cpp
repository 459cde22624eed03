#include "platform/serial/TcpLink.h"

bool TcpLink::connectToHost()
{
    net::ClientSecurity security;
    security.plain = true;
    return m_socket.connectTo(host, port, security, connectTimeoutMs);
}

bool TcpLink::connected() const
{
    return m_socket.isOpen();
}

void TcpLink::disconnect()
{
    m_socket.close();
}

bool TcpLink::writeLine(const QByteArray& text)
{
    if (!m_socket.isOpen())
        return false;
    try {
        m_socket.write(text + "\r\n");
        return true;
    } catch (const net::NetError&) {
        return false;
    }
}

bool TcpLink::readByte(char& byte)
{
    if (!m_socket.isOpen())
        return false;
    m_socket.setReadTimeout(readTimeoutMs);
    try {
        const QByteArray one = m_socket.readExactly(1);
        byte = one.at(0);
        return true;
    } catch (const net::NetError&) {
        return false;
    }
}
