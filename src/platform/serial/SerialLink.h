#pragma once
// A serial port for device conversations: open by name, discard pending data,
// line settings and flow control, the CTS line, and reads with time-outs (a
// line ended by CR LF, whatever arrives, everything up to a terminator byte).
// Errors never raise: each operation leaves lastError() (0 = none). Blocking;
// an object is used from one thread (the conversation's worker).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QSerialPort;

class SerialLink
{
public:
    enum Parity { NoParity, EvenParity, OddParity };
    enum Flow { NoFlow, HardwareFlow, SoftwareFlow };
    enum Error { NoError = 0, OpenError = 1, NotOpenError = 2, ConfigError = 3, WriteError = 4, ReadError = 5,
                 TimeoutError = 6 };

    SerialLink();
    ~SerialLink();
    SerialLink(const SerialLink&) = delete;
    SerialLink& operator=(const SerialLink&) = delete;

    // A name without a path ("ttyUSB0", "COM3") is the system's port of that
    // name; a path ("/dev/pts/4") is opened as it stands.
    bool open(const QString& name);
    void close();
    bool isOpen() const;
    QString name() const { return m_name; }

    // Drops pending input, the link's own buffer included (output already
    // written is left to reach the device).
    void purge();
    bool configure(int baud, int dataBits, Parity parity, int stopBits, Flow flow);
    bool send(const QByteArray& data);
    // One line ended by CR LF within the time-out, without the terminator;
    // empty (TimeoutError) when no whole line came.
    QByteArray readLine(int timeoutMs);
    // Whatever arrives within the time-out.
    QByteArray readFor(int timeoutMs);
    // Everything up to and including the terminator within the time-out; what
    // came when the terminator did not (TimeoutError).
    QByteArray readUntil(char terminator, int timeoutMs);
    // 1 CTS active, 0 inactive, -1 when the port cannot tell (a pseudo-terminal).
    int cts();

    int lastError() const { return m_lastError; }

    // The system's serial port names.
    static QStringList availablePorts();

private:
    bool fill(int timeoutMs);

    std::unique_ptr<QSerialPort> m_port;
    QByteArray m_pending;
    QString m_name;
    int m_lastError = NoError;
};
