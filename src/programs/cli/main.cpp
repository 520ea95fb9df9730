#include "CliCommands.h"

#include "book/EngineSetup.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("halvorn-pricing-cli"));
    ConnectEngineToProgram(CommandCacheKiB);
    return RunCli(QCoreApplication::arguments().mid(1));
}
