#include "SmtpTestServer.h"

#include "shell/SettingsModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

SmtpTestServer::SmtpTestServer(const QStringList& extraArgs)
{
    const QString script = QStringLiteral(Q11_TESTS_DIR "/support/smtp_test_server.py");
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The Debian interpreter, which sees the python3-aiosmtpd package (a
    // python3 earlier on the PATH may be another installation).
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                            : QStringLiteral("python3");
    m_process.start(python, QStringList{script, m_dir.path()} + extraArgs);
    if (!m_process.waitForStarted(5000))
        return;
    QElapsedTimer clock;
    clock.start();
    QByteArray line;
    while (!line.contains('\n') && clock.elapsed() < 30000) {
        m_process.waitForReadyRead(200);
        line += m_process.readAllStandardOutput();
    }
    m_port = line.trimmed().toInt();
}

SmtpTestServer::~SmtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool SmtpTestServer::waitForMessage(int n, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    const QString path = QDir(m_dir.path()).filePath(QString::number(n) + QStringLiteral(".eml"));
    while (clock.elapsed() < timeoutMs) {
        if (QFile::exists(path))
            return true;
        QThread::msleep(20);
    }
    return QFile::exists(path);
}

static QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray SmtpTestServer::message(int n) const
{
    return ReadAll(QDir(m_dir.path()).filePath(QString::number(n) + QStringLiteral(".eml")));
}

QStringList SmtpTestServer::envelope(int n) const
{
    return QString::fromUtf8(ReadAll(QDir(m_dir.path()).filePath(QString::number(n) + QStringLiteral(".env"))))
        .split(u'\n', Qt::SkipEmptyParts);
}

QString SmtpTestServer::login(int n) const
{
    return QString::fromUtf8(ReadAll(QDir(m_dir.path()).filePath(QString::number(n) + QStringLiteral(".auth"))));
}

int SmtpTestServer::messageCount() const
{
    return static_cast<int>(QDir(m_dir.path()).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
}

void UseTestSmtpServer(settings::TEmail& e, int port, const QString& sender)
{
    e.TxtEmailHost = QStringLiteral("127.0.0.1");
    e.TxtEmailPort = QString::number(port);
    e.TxtEmailUser = QStringLiteral("user");
    e.TxtEmailPassword = QStringLiteral("secret");
    e.TxtEmailRemitente = sender;
    e.BtnChkTLS = false;
    e.Opciones.MnuUseTLSAutomatic = false;
    e.Opciones.MnuUseTLSNone = true;
}
