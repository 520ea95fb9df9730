#include "CliCommands.h"

#include "book/EngineSetup.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char* argv[]) {
    // Printing draws its documents with Qt's painter, which needs a GUI application; the command
    // line shows no window, so it draws offscreen.
    bool drawing = argc > 1 && qstrcmp(argv[1], "print") == 0;
    for (int i = 2; i < argc && argc > 1 && qstrcmp(argv[1], "po") == 0; ++i)
        drawing = drawing || qstrcmp(argv[i], "--pdf") == 0;
    std::unique_ptr<QCoreApplication> app;
    if (drawing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("halvorn-pricing-cli"));
    ConnectEngineToProgram(CommandCacheKiB);
    return RunCli(QCoreApplication::arguments().mid(1));
}
