#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>

// Tools for the update tests: a real HTTP(S) server on a loopback port (Python's http.server,
// support/update_server.py), zip archives with any entries (support/make_zip.py), and keys and
// signatures made by the release scripts in tools/.

inline QString SupportScript(const QString& name) {
    return QStringLiteral(HALVORN_SOURCE_DIR "/tests/support/") + name;
}

inline QString ReleaseTool(const QString& name) {
    return QStringLiteral(HALVORN_SOURCE_DIR "/tools/") + name;
}

// The system's Python starts much faster than a wrapper found first on the path.
inline QString Python() {
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

// Runs a program to its end; true when it exited with status 0.
inline bool RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ok =
        process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok) // what the tool said, only when it failed
        qWarning("%s: %s", qPrintable(program), process.readAll().constData());
    return ok;
}

class UpdateServer {
public:
    UpdateServer() = default;
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;
    ~UpdateServer() { stop(); }

    // Serves folder; with a certificate and key it speaks HTTPS.
    bool start(const QString& folder, const QString& certificate = QString(), const QString& key = QString()) {
        m_log = QDir(folder).absoluteFilePath(QStringLiteral("../server-%1.log").arg(quintptr(this)));
        QFile::remove(m_log);
        QStringList arguments{SupportScript(QStringLiteral("update_server.py")), folder, QStringLiteral("--log"),
                              m_log};
        if (!certificate.isEmpty())
            arguments << QStringLiteral("--cert") << certificate << QStringLiteral("--key") << key;
        m_https = !certificate.isEmpty();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(Python(), arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        m_port = m_process.readLine().trimmed().toInt();
        return m_port > 0;
    }

    void stop() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    // "http://127.0.0.1:port" followed by a path prefix such as "/slow".
    QString base(const QString& prefix = QString()) const {
        return (m_https ? QStringLiteral("https://127.0.0.1:") : QStringLiteral("http://127.0.0.1:")) +
               QString::number(m_port) + prefix;
    }

    // Every request so far: "METHOD PATH AGENT direct|proxy".
    QStringList requests() const {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QProcess m_process;
    QString m_log;
    int m_port = 0;
    bool m_https = false;
};

struct UpdateKeys {
    QString privateKey;
    QString publicKey;
    QByteArray publicPem;
};

// A fresh key pair made by the release script.
inline UpdateKeys MakeUpdateKeys(const QString& folder) {
    UpdateKeys keys{QDir(folder).filePath(QStringLiteral("update-private.pem")),
                    QDir(folder).filePath(QStringLiteral("update-public.pem")),
                    {}};
    if (!RunTool(ReleaseTool(QStringLiteral("make-update-key")), {keys.privateKey, keys.publicKey}))
        return {};
    QFile file(keys.publicKey);
    if (file.open(QIODevice::ReadOnly))
        keys.publicPem = file.readAll();
    return keys;
}

// The signed manifest of a release (ARCHIVE.manifest and ARCHIVE.manifest.sig).
inline bool SignUpdate(const UpdateKeys& keys, const QString& archive, const QString& program, qint64 version) {
    return RunTool(ReleaseTool(QStringLiteral("sign-update")),
                   {keys.privateKey, program, QString::number(version), archive});
}

// A detached signature of any file, as FILE.sig.
inline bool SignFile(const UpdateKeys& keys, const QString& file) {
    return RunTool(QStringLiteral("openssl"),
                   {QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                    QStringLiteral("-inkey"), keys.privateKey, QStringLiteral("-in"), file, QStringLiteral("-out"),
                    file + QStringLiteral(".sig")});
}

// Entries as support/make_zip.py takes them ("file:NAME=PATH", "link:NAME=TARGET", ...).
inline bool MakeZip(const QString& archive, const QStringList& entries) {
    return RunTool(Python(), QStringList{SupportScript(QStringLiteral("make_zip.py")), archive} + entries);
}

// A stand-in program file: a shell script that notes each start in "ran.txt" beside it, then a
// version block with the given file version and random bytes up to size (so that an archive of
// it is not tiny). The marker is put together at run time, so that the test program's own file
// does not carry a second block.
inline QString FakeProgram(const QString& path, const QString& fileVersion, qsizetype size = 16000) {
    QByteArray bytes = QByteArray("#!/bin/sh\necho \"$0\" >> \"$(dirname \"$0\")/ran.txt\"\nexit 0\n") +
                       QByteArray("<<HALVORN-") + "VERSION>>FileVersion=" + fileVersion.toUtf8() +
                       ";ProductName=Test;<<END>>\n";
    while (bytes.size() < size)
        bytes.append(char(QRandomGenerator::global()->bounded(256)));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    file.close();
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                    QFileDevice::ExeOther);
    return path;
}

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
