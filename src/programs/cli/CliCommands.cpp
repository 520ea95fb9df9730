#include "CliCommands.h"

#include "CompanyCommands.h"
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
  po BOOK --write FILE [--po-number N] [--job-name J] [--other-info TEXTFILE]
                     write the QPO file of the book's ordered quantities, as "Create
                     PO file" writes it (other information from a text file)
  po BOOK --add FILE add the quantities of a QPO file to the book; prints the items
                     it could not find
  po BOOK --totals [--markup MODE] [--factor F] [--groups GROUPS]
                     the PO totals line (mark-up of the PO print settings unless
                     given: MarkTxt, MarkList or MarkListOnfactor; group mark-ups
                     from GROUPS, by default Groups.mdb beside the book)
  po BOOK --clear    set every quantity to zero
  export BOOK --format fixed|csv|mep|xlsx --out FILE [--columns LIST] [--titles]
         [--no-quotes] [--keep-spaces] [--replace C] [--price-last] [--three-decimals]
         [WORDS...] [--category CC] [--group GG] [--include-zero] [--spanish]
                     the export file of the export window: the parts of the same
                     filters in PentracPartName order; LIST names the columns left to
                     right (zorvan,pentrac,abbr,sizes,desc,finish,price,listno; all by
                     default); --titles puts the title line on an MEP list
  compare BOOK --with OLDBOOK [--changed-only] [--csv]
                     load each part's price in OLDBOOK (ours or an old Jet book) into
                     BOOK's Old Price, as "Select PRB to compare prices" does, and list
                     the parts with both prices (only changed prices: --changed-only)
  companies PRBCOMP [--csv]
                     the companies of a company database (PrbComp.mdb)
  saveas BOOK --out FILE [--replace]
                     a byte-for-byte copy of the book, as "Save As" makes it (never
                     over the book itself; an existing FILE only with --replace)
  newbook BOOK --company NUMBER --companies PRBCOMP --out FILE
                     a new book holding only BOOK's items marked for printing,
                     stamped with the company (customer number or ID NUMBER), as
                     "Save book as New with only Printable items" makes it
  version FILE       the version block of a program file (company, description, file
                     version, product), read without running it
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
    if (command == QLatin1String("po"))
        return RunPoCommand(arguments.mid(1));
    if (command == QLatin1String("export"))
        return RunExportCommand(arguments.mid(1));
    if (command == QLatin1String("compare"))
        return RunCompareCommand(arguments.mid(1));
    if (command == QLatin1String("companies"))
        return RunCompaniesCommand(arguments.mid(1));
    if (command == QLatin1String("saveas"))
        return RunSaveAsCommand(arguments.mid(1));
    if (command == QLatin1String("newbook"))
        return RunNewBookCommand(arguments.mid(1));
    if (command == QLatin1String("version"))
        return RunVersionCommand(arguments.mid(1));
    err() << "halvorn-pricing-cli: unknown command \"" << command << "\" (see --help)\n";
    err().flush();
    return 2;
}
