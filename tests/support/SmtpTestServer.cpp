#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

QString SystemPython() {
    // A python of the user's own (pyenv and the like) does not see the packages apt installs.
    for (const char* path : {"/usr/bin/python3", "/bin/python3"}) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    }
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

SmtpTestServer::SmtpTestServer(const Options& options) {
    QStringList arguments{QStringLiteral(HALVORN_SMTP_TEST_SERVER), QStringLiteral("--out"), m_dir.path()};
    if (options.tls != Tls::Plain) {
        const QString cert = m_dir.filePath(QStringLiteral("cert.pem"));
        const QString key = m_dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                       QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a certificate: ") +
                      QString::fromUtf8(openssl.readAllStandardError());
            return;
        }
        arguments << QStringLiteral("--tls")
                  << (options.tls == Tls::StartTls ? QStringLiteral("starttls") : QStringLiteral("implicit"))
                  << QStringLiteral("--cert") << cert << QStringLiteral("--key") << key;
    }
    if (!options.user.isEmpty())
        arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    m_process.start(SystemPython(), arguments);
    if (!m_process.waitForStarted(30000)) {
        m_error = QStringLiteral("python3 did not start");
        return;
    }
    // The first line is the port, once the server listens.
    QByteArray line;
    while (!line.contains('\n') && m_process.state() == QProcess::Running && m_process.waitForReadyRead(30000))
        line += m_process.readAllStandardOutput();
    m_port = line.trimmed().toInt();
    if (m_port <= 0)
        m_error = QStringLiteral("the SMTP test server did not start (is python3-aiosmtpd installed? "
                                 "scripts/install-deps.sh installs it): ") +
                  QString::fromUtf8(m_process.readAllStandardError());
}

SmtpTestServer::~SmtpTestServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

QList<SmtpTestServer::Received> SmtpTestServer::received() const {
    QList<Received> messages;
    for (int n = 1;; ++n) {
        QFile raw(m_dir.filePath(QString::number(n) + QStringLiteral(".eml")));
        QFile info(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
        if (!raw.open(QIODevice::ReadOnly) || !info.open(QIODevice::ReadOnly))
            break;
        messages.append({raw.readAll(), QJsonDocument::fromJson(info.readAll()).object()});
    }
    return messages;
}

QString SmtpTestServer::Received::header(const QString& name) const {
    return info.value(QStringLiteral("headers")).toObject().value(name).toString();
}

QString SmtpTestServer::Received::body() const {
    return info.value(QStringLiteral("body")).toString();
}

QString SmtpTestServer::Received::attachmentName() const {
    return info.value(QStringLiteral("attachments"))
        .toArray()
        .first()
        .toObject()
        .value(QStringLiteral("filename"))
        .toString();
}

QByteArray SmtpTestServer::Received::attachment() const {
    return QByteArray::fromBase64(info.value(QStringLiteral("attachments"))
                                      .toArray()
                                      .first()
                                      .toObject()
                                      .value(QStringLiteral("data"))
                                      .toString()
                                      .toLatin1());
}
