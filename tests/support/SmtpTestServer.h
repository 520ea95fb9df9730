#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server (Debian's python3-aiosmtpd, tests/support/smtp_test_server.py) on a free
// loopback port for the life of the object: plain, STARTTLS or implicit TLS with a self-signed
// certificate made for it with openssl, and a login when a user is given.
class SmtpTestServer {
public:
    enum class Tls { Plain, StartTls, Implicit };
    struct Options {
        Tls tls = Tls::Plain;
        QString user; // empty: no login
        QString password;
    };

    explicit SmtpTestServer(const Options& options);
    SmtpTestServer()
        : SmtpTestServer(Options{}) {}
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString hostPort() const { return QStringLiteral("127.0.0.1:") + QString::number(m_port); }

    // What the server stored of one accepted message.
    struct Received {
        QByteArray raw;   // the bytes of the message
        QJsonObject info; // envelope, login, encryption and the parsed message
        QString header(const QString& name) const;
        QString body() const;
        QString attachmentName() const;
        QByteArray attachment() const;
    };
    // The messages accepted so far, in order.
    QList<Received> received() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    int m_port = 0;
};

// The python interpreter that sees Debian's python modules.
QString SystemPython();
