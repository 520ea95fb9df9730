#include "CliCommands.h"

#include "CommandHelp.h"
#include "DemoCommand.h"
#include "ExportCommand.h"
#include "FileCommands.h"
#include "PoCommand.h"
#include "SearchCommand.h"
#include "VersionCommand.h"

#include "app/AppState.h"
#include "shared/VersionInfo.h"

#include <QTextStream>

namespace {

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

// "COMMAND --help" (before a "--" that ends the options) and "help COMMAND".
bool asksForHelp(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            return false;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return true;
    }
    return false;
}

} // namespace

int RunCli(const QStringList& arguments) {
    QString command = arguments.value(0);
    const bool helpCommand = command == QLatin1String("help") && arguments.size() > 1;
    if (helpCommand || (!command.startsWith(QLatin1Char('-')) && asksForHelp(arguments))) {
        if (helpCommand)
            command = arguments.at(1);
        const QString text = CommandHelp(command);
        if (text.isEmpty()) {
            err() << "halvorn-pricing-cli: unknown command \"" << command << "\" (see --help)\n";
            err().flush();
            return 2;
        }
        out() << text;
        out().flush();
        return 0;
    }
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("help") ||
        command == QLatin1String("-h")) {
        out() << CliUsage();
        out().flush();
        return command.isEmpty() ? 2 : 0;
    }
    if (command == QLatin1String("--version")) {
        out() << App().applicationTitle << ' ' << ReadProgramVersion() << '\n';
        out().flush();
        return 0;
    }
    if (command == QLatin1String("info"))
        return RunInfoCommand(arguments.mid(1));
    if (command == QLatin1String("dump"))
        return RunDumpCommand(arguments.mid(1));
    if (command == QLatin1String("demo"))
        return RunDemoCommand(arguments.mid(1));
    if (command == QLatin1String("search"))
        return RunSearchCommand(arguments.mid(1));
    if (command == QLatin1String("po"))
        return RunPoCommand(arguments.mid(1));
    if (command == QLatin1String("export"))
        return RunExportCommand(arguments.mid(1));
    if (command == QLatin1String("compare"))
        return RunCompareCommand(arguments.mid(1));
    if (command == QLatin1String("version"))
        return RunVersionCommand(arguments.mid(1));
    err() << "halvorn-pricing-cli: unknown command \"" << command << "\" (see --help)\n";
    err().flush();
    return 2;
}
