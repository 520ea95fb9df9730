#include "CliCommands.h"

#include "DemoCommand.h"
#include "FileCommands.h"
#include "PrintCommand.h"
#include "SearchCommand.h"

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

const char* usage = R"(Usage: halvorn-pricing-cli COMMAND [ARGUMENTS]

The price book system's work that needs no window.

Commands:
  --help, help       show this text
  --version          show the program version
  info FILE          the kind of a database file, its tables with row counts, and for a
                     price book its System row and format version
  dump FILE TABLE [--csv]
                     every row of a table (Jet, SQLCipher and plain SQLite files)
  demo FOLDER [--parts N] [--companies N] [--seed S]
                     write the demo data set (material database, companies, groups,
                     categories, price files and price books) into FOLDER
  search BOOK [WORDS...] [--category CC] [--group GG] [--include-zero] [--admin]
         [--no-zorvan-only | --include-no-zorvan] [--spanish] [--imported]
         [--matl MATL] [--csv]
                     the parts the main window shows for the same filters, in its
                     order (customer view unless --admin; synonyms from MATL)
  print BOOK --pdf FILE | --text FILE [--columns COL,COL,...] [--category CC]
        [--group GG] [--words WORDS] [--spanish] [--listno-sort]
        [--settings FILE.PFC] [--matl MATL]
                     the printable price book as a PDF or a fixed-width text list:
                     the named columns in their order (Zorvan, Pentrac, Abbr, Sizes,
                     Description, Finish, Price, OldPrice), limited to a category,
                     a group or words of the description; other choices from the
                     print window's settings file
)";

} // namespace

int RunCli(const QStringList& arguments) {
    const QString command = arguments.value(0);
    if (command.isEmpty() || command == QLatin1String("--help") || command == QLatin1String("help") ||
        command == QLatin1String("-h")) {
        out() << usage;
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
    if (command == QLatin1String("print"))
        return RunPrintCommand(arguments.mid(1));
    err() << "halvorn-pricing-cli: unknown command \"" << command << "\" (see --help)\n";
    err().flush();
    return 2;
}
