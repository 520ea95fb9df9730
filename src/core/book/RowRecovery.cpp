#include "RowRecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr char ModuleName[] = "halvorn-page-source.so";
// A book of a million parts is recovered in well under this.
constexpr int RecoveryTimeoutMs = 30 * 60 * 1000;

QString Sqlite3Program() {
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

// The program's start-up file is never read: no settings of the user's own reach the recovery.
QStringList QuietOptions() {
    return {QStringLiteral("-init"), QStringLiteral("/dev/null"), QStringLiteral("-batch")};
}

QString Trimmed(const QByteArray& text) {
    return QString::fromUtf8(text).trimmed().left(400);
}

} // namespace

QString PageSourceModule() {
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {program.filePath(QLatin1String(ModuleName)),
          QDir::cleanPath(program.filePath(QStringLiteral("../lib/halvorn-pricing/") + QLatin1String(ModuleName)))}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

std::expected<void, QString> RecoverRows(const QString& imagePath, const QString& recoveredPath) {
    const QString program = Sqlite3Program();
    if (program.isEmpty())
        return std::unexpected(QStringLiteral("The sqlite3 program is not installed"));
    const QString module = PageSourceModule();
    // The module's path goes into a dot command in single quotes, which cannot be escaped.
    if (module.isEmpty() || module.contains(QLatin1Char('\'')))
        return std::unexpected(QStringLiteral("The page module %1 was not found").arg(QLatin1String(ModuleName)));
    if (!QFileInfo(imagePath).isAbsolute() || !QFileInfo(recoveredPath).isAbsolute())
        return std::unexpected(QStringLiteral("The recovery needs absolute paths"));

    QProcess reader;
    QProcess writer;
    reader.setStandardOutputProcess(&writer);
    reader.setProgram(program);
    reader.setArguments(
        QuietOptions()
        << QStringLiteral("-cmd") << QStringLiteral(".load '%1'").arg(module) << imagePath
        << QStringLiteral(".recover --ignore-freelist --lost-and-found %1").arg(QLatin1String(LostRowsTable)));
    // The statements written by the recovery are run in safe mode: no file but the new database
    // is touched, whatever text the damaged pages held.
    writer.setProgram(program);
    writer.setArguments(QuietOptions() << QStringLiteral("-safe") << recoveredPath);
    writer.setStandardOutputFile(QProcess::nullDevice());
    writer.start();
    reader.start();
    if (!reader.waitForStarted() || !writer.waitForStarted()) {
        reader.kill();
        writer.kill();
        reader.waitForFinished();
        writer.waitForFinished();
        return std::unexpected(QStringLiteral("The sqlite3 program could not be started"));
    }
    const bool readerDone = reader.waitForFinished(RecoveryTimeoutMs);
    if (!readerDone)
        reader.kill();
    reader.waitForFinished();
    writer.closeWriteChannel();
    if (!writer.waitForFinished(RecoveryTimeoutMs)) {
        writer.kill();
        writer.waitForFinished();
        return std::unexpected(QStringLiteral("The recovered rows could not be written in time"));
    }
    if (!readerDone)
        return std::unexpected(QStringLiteral("The recovery did not finish in time"));
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return std::unexpected(QStringLiteral("The recovery failed: ") + Trimmed(reader.readAllStandardError()));
    if (writer.exitStatus() != QProcess::NormalExit || writer.exitCode() != 0)
        return std::unexpected(QStringLiteral("The recovered rows could not be written: ") +
                               Trimmed(writer.readAllStandardError()));
    return {};
}
