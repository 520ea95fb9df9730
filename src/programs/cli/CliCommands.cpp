#include "CliCommands.h"

#include "CategoryCommands.h"
#include "CompanyCommands.h"
#include "DemoCommand.h"
#include "ExportCommand.h"
#include "FileCommands.h"
#include "ImportCommand.h"
#include "MarksCommand.h"
#include "PoCommand.h"
#include "PrintCommand.h"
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
  po BOOK --csv FILE write the PO CSV file (quantity and part number of each ordered
                     part), as "Create CSV file" writes it
  po BOOK --send QPOFILE --smtp HOST:PORT [--tls implicit|starttls|none]
         [--user U] [--from ADDR] [--to ADDR,...] [--name N]
         [--accept-self-signed] [--timeout SECONDS]
                     e-mail a PO file as "Send Email with PO file" does; sender,
                     name, recipients and body from the e-mail settings unless
                     given (recipients: the book's branch addresses when none are
                     set); the SMTP password of U from HALVORN_SMTP_PASSWORD or
                     the keyring; --tls as the settings' SSL box and port say
                     unless given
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
  marks BOOK --save FILE.PRP | --restore FILE.PRP | --from-sheet FILE --column LETTERS
         | --location BRANCH --matl MATL | --all | --none [WORDS...] [--category CC]
         [--group GG] [--include-zero] [--customer] [--no-zorvan-only |
         --include-no-zorvan] [--spanish] [--imported]
                     set Print marks in bulk as the Admin Options commands do: save the
                     listed printable parts to a print settings file (replacing it), restore
                     a book's marks from one, mark the parts a spreadsheet column names, mark
                     the listed parts by what a branch stocks, or check / uncheck all
                     listed parts (listed as an administrator sees them, unless --customer)
  import PRICEFILE --matl MATL --company NUMBER --companies PrbComp.mdb --out BOOK
         [--kind pentrac|legacy|xlsx|csv] [--plant CODE] [--labor FACTOR | --no-labor]
         [--replace]
                     import one company's price file into a new base price book, as
                     the Import window does (company by ID or Pentrac customer ID;
                     plant and labor from the company unless given)
  companies PRBCOMP [--csv]
                     the companies of a company database (PrbComp.mdb)
  saveas BOOK --out FILE [--replace]
                     a byte-for-byte copy of the book, as "Save As" makes it (never
                     over the book itself; an existing FILE only with --replace)
  newbook BOOK --company NUMBER --companies PRBCOMP --out FILE
                     a new book holding only BOOK's items marked for printing,
                     stamped with the company (customer number or ID NUMBER), as
                     "Save book as New with only Printable items" makes it
  categories BOOK --list | --add CC NAME | --delete CC | --copy-to FOLDER
                     the category list of a book: list it, add or delete a category, or
                     give every price book of FOLDER the book's list (each book whole or
                     not at all; the books left as they were are listed with the reason)
  groups BOOK [--groups GROUPS] --list | --set GG --markup M --onfactor F
                     the list mark-up and on-factor discount of the part groups (from
                     GROUPS, by default Groups.mdb beside the book)
  version FILE       the version block of a program file (company, description, file
                     version, product), read without running it
  print BOOK --pdf FILE | --text FILE [--columns COL,COL,...] [--category CC]
        [--group GG] [--words WORDS] [--spanish] [--listno-sort]
        [--settings FILE.PFC] [--matl MATL]
                     the printable price book as a PDF or a fixed-width text list:
                     the named columns in their order (Zorvan, Pentrac, Abbr, Sizes,
                     Description, Finish, Price, OldPrice), limited to a category,
                     a group or words of the description; other choices from the
                     print window's settings file
)";

int RunCommand(const QStringList& arguments) {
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
    if (command == QLatin1String("marks"))
        return RunMarksCommand(arguments.mid(1));
    if (command == QLatin1String("import"))
        return RunImportCommand(arguments.mid(1));
    if (command == QLatin1String("companies"))
        return RunCompaniesCommand(arguments.mid(1));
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
        return RunCommand(arguments);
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
