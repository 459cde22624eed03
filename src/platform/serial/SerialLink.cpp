#include "platform/serial/SerialLink.h"

#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

SerialLink::SerialLink() = default;

SerialLink::~SerialLink()
{
    close();
}

bool SerialLink::open(const QString& name)
{
    close();
    m_name = name;
    m_port = std::make_unique<QSerialPort>();
    m_port->setPortName(name);
    if (!m_port->open(QIODevice::ReadWrite)) {
        m_lastError = OpenError;
        m_port.reset();
        return false;
    }
    m_lastError = NoError;
    return true;
}

void SerialLink::close()
{
    if (m_port) {
        m_port->close();
        m_port.reset();
    }
    m_pending.clear();
}

bool SerialLink::isOpen() const
{
    return m_port && m_port->isOpen();
}

void SerialLink::purge()
{
    m_pending.clear();
    if (!isOpen()) {
        m_lastError = NotOpenError;
        return;
    }
    // Only what came in: what this side wrote is on its way to the device, and
    // discarding it would drop the command just sent.
    m_port->clear(QSerialPort::Input);
    m_port->readAll();
    m_lastError = NoError;
}

bool SerialLink::configure(int baud, int dataBits, Parity parity, int stopBits, Flow flow)
{
    if (!isOpen()) {
        m_lastError = NotOpenError;
        return false;
    }
    const bool ok = m_port->setBaudRate(baud)
                    && m_port->setDataBits(static_cast<QSerialPort::DataBits>(dataBits))
                    && m_port->setParity(parity == EvenParity  ? QSerialPort::EvenParity
                                         : parity == OddParity ? QSerialPort::OddParity
                                                               : QSerialPort::NoParity)
                    && m_port->setStopBits(stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
                    && m_port->setFlowControl(flow == HardwareFlow   ? QSerialPort::HardwareControl
                                              : flow == SoftwareFlow ? QSerialPort::SoftwareControl
                                                                     : QSerialPort::NoFlowControl);
    m_lastError = ok ? NoError : ConfigError;
    return ok;
}

bool SerialLink::send(const QByteArray& data)
{
    if (!isOpen()) {
        m_lastError = NotOpenError;
        return false;
    }
    qint64 written = 0;
    while (written < data.size()) {
        const qint64 n = m_port->write(data.constData() + written, data.size() - written);
        if (n < 0) {
            m_lastError = WriteError;
            return false;
        }
        written += n;
    }
    while (m_port->bytesToWrite() > 0)
        if (!m_port->waitForBytesWritten(1000)) {
            m_lastError = WriteError;
            return false;
        }
    m_lastError = NoError;
    return true;
}

// Waits for more bytes up to the time-out; false when none came.
bool SerialLink::fill(int timeoutMs)
{
    if (!isOpen()) {
        m_lastError = NotOpenError;
        return false;
    }
    const QByteArray ready = m_port->readAll();
    if (!ready.isEmpty()) {
        m_pending += ready;
        return true;
    }
    if (timeoutMs <= 0 || !m_port->waitForReadyRead(timeoutMs))
        return false;
    m_pending += m_port->readAll();
    return true;
}

QByteArray SerialLink::readLine(int timeoutMs)
{
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    for (;;) {
        const qsizetype end = m_pending.indexOf("\r\n");
        if (end >= 0) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 2);
            m_lastError = NoError;
            return line;
        }
        if (!fill(static_cast<int>(deadline.remainingTime()))) {
            if (m_lastError != NotOpenError)
                m_lastError = TimeoutError;
            return {};
        }
    }
}

QByteArray SerialLink::readFor(int timeoutMs)
{
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    while (!deadline.hasExpired() && fill(static_cast<int>(deadline.remainingTime()))) {
    }
    if (m_lastError == NotOpenError)
        return {};
    if (isOpen())
        m_pending += m_port->readAll();
    QByteArray data;
    data.swap(m_pending);
    m_lastError = NoError;
    return data;
}

QByteArray SerialLink::readUntil(char terminator, int timeoutMs)
{
    QDeadlineTimer deadline(std::max(0, timeoutMs));
    for (;;) {
        const qsizetype end = m_pending.indexOf(terminator);
        if (end >= 0) {
            const QByteArray data = m_pending.left(end + 1);
            m_pending.remove(0, end + 1);
            m_lastError = NoError;
            return data;
        }
        if (!fill(static_cast<int>(deadline.remainingTime()))) {
            QByteArray data;
            data.swap(m_pending);
            if (m_lastError != NotOpenError)
                m_lastError = TimeoutError;
            return data;
        }
    }
}

int SerialLink::cts()
{
    if (!isOpen()) {
        m_lastError = NotOpenError;
        return -1;
    }
    const QSerialPort::PinoutSignals pins = m_port->pinoutSignals();
    if (m_port->error() != QSerialPort::NoError) {
        m_port->clearError();
        return -1;
    }
    return pins.testFlag(QSerialPort::ClearToSendSignal) ? 1 : 0;
}

QStringList SerialLink::availablePorts()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names;
}
