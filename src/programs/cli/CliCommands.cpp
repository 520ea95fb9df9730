#include "CliCommands.h"

#include "CategoryCommands.h"
#include "CliStreams.h"
#include "CommandHelp.h"
#include "CompanyCommands.h"
#include "DemoCommand.h"
#include "ExportCommand.h"
#include "FileCommands.h"
#include "GenerateCommand.h"
#include "ImportCommand.h"
#include "MarksCommand.h"
#include "PoCommand.h"
#include "PrintCommand.h"
#include "RepairCommand.h"
#include "SearchCommand.h"
#include "VersionCommand.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "po/SmtpPasswords.h"
#include "shared/VersionInfo.h"

#include <QTextStream>

namespace {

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

int RunCommand(const QStringList& arguments) {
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
    if (command == QLatin1String("marks"))
        return RunMarksCommand(arguments.mid(1));
    if (command == QLatin1String("import"))
        return RunImportCommand(arguments.mid(1));
    if (command == QLatin1String("generate"))
        return RunGenerateCommand(arguments.mid(1));
    if (command == QLatin1String("companies"))
        return RunCompaniesCommand(arguments.mid(1));
    if (command == QLatin1String("repair"))
        return RunRepairCommand(arguments.mid(1));
    if (command == QLatin1String("saveas"))
        return RunSaveAsCommand(arguments.mid(1));
    if (command == QLatin1String("newbook"))
        return RunNewBookCommand(arguments.mid(1));
    if (command == QLatin1String("categories"))
        return RunCategoriesCommand(arguments.mid(1));
    if (command == QLatin1String("groups"))
        return RunGroupsCommand(arguments.mid(1));
    if (command == QLatin1String("version"))
        return RunVersionCommand(arguments.mid(1));
    if (command == QLatin1String("print"))
        return RunPrintCommand(arguments.mid(1));
    err() << "halvorn-pricing-cli: unknown command \"" << command << "\" (see --help)\n";
    err().flush();
    return 2;
}

} // namespace

int RunCli(const QStringList& arguments) {
    // Whatever a command runs into (a book without a field it needs, a failed allocation), it ends with one line
    // on standard error and a failure status, never with an abort and a core dump.
    QString message;
    try {
        // Older copies kept the SMTP password in the settings file in the clear: it leaves the
        // file before any command reads the settings, as when the window starts.
        MoveClearSmtpPassword(Settings(), SmtpPasswordVault());
        const int status = RunCommand(arguments);
        out().flush();
        err().flush();
        return status;
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("out of memory");
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what()).simplified();
    } catch (...) {
        message = QStringLiteral("an unexpected error of unknown kind");
    }
    out().flush();
    err() << "halvorn-pricing-cli: the command \"" << arguments.value(0)
          << "\" failed: " << (message.isEmpty() ? QStringLiteral("an unexpected error") : message) << '\n';
    err().flush();
    return 1;
}
