#include "CommandHelp.h"

#include <array>

namespace {

struct CommandText {
    const char* name;
    const char* synopsis; // the overview's lines
    const char* details;  // what `COMMAND --help` adds
};

// One entry per command, in the order of the overview.
constexpr std::array commands{
    CommandText{"info", R"(  info FILE          the kind of a database file, its tables with row counts, and for a
                     price book its System row and format version
)",
                R"(
FILE is any database file of the system: a price book (.prb), the company database,
the groups database, a print settings file or a material database (SQLCipher, plain
SQLite or Jet).
)"},
    CommandText{"dump", R"(  dump FILE TABLE [--csv]
                     every row of a table (Jet, SQLCipher and plain SQLite files)
)",
                R"(
Options:
  --csv              comma-separated values with a title line instead of aligned columns
)"},
    CommandText{"demo", R"(  demo FOLDER [--parts N] [--companies N] [--seed S]
                     write the demo data set (material database, companies, groups,
                     categories, price files and price books) into FOLDER
)",
                R"(
Options:
  --parts N          parts of the demo price book (benchmarks use up to hundreds of thousands)
  --companies N      customer companies and their price books
  --seed S           seed of the generator: the same seed writes the same data
)"},
    CommandText{"search", R"(  search BOOK [WORDS...] [--category CC] [--group GG] [--include-zero] [--admin]
         [--no-zorvan-only | --include-no-zorvan] [--spanish] [--imported]
         [--matl MATL] [--csv]
                     the parts the main window shows for the same filters, in its
                     order (customer view unless --admin; synonyms from MATL)
)",
                R"(
Options:
  WORDS              words of the search box (every word must match)
  --category CC      only the parts of a category
  --group GG         only the parts of a group
  --include-zero     parts without a price as well
  --admin            the administrator's own view instead of the customer's
  --no-zorvan-only   only parts without a Zorvan part number (administrator view)
  --include-no-zorvan
                     parts without a Zorvan part number as well (administrator view)
  --spanish          Spanish descriptions
  --imported         only parts of the last import
  --matl MATL        the material database whose synonyms widen the search words
  --csv              comma-separated values instead of aligned columns
)"},
    CommandText{"po", R"(  po BOOK --write FILE [--po-number N] [--job-name J] [--other-info TEXTFILE]
                     write the QPO file of the book's ordered quantities, as "Create
                     PO file" writes it (other information from a text file)
  po BOOK --pdf FILE [--order COL,COL,...] [--no-prices] [--markup MODE] [--factor F]
         [--po-number N] [--job-name J] [--other-info TEXTFILE]
                     the PO document of the ordered items as a PDF, as "Print items
                     in PO" makes it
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
                     e-mail a PO file as "Send Email with PO file" does
)",
                R"(
One of --write, --pdf, --add, --totals, --clear, --csv or --send is given.

Options:
  --po-number N      PO number of the heading (with --write and --pdf)
  --job-name J       job name of the heading (with --write and --pdf)
  --other-info TEXTFILE
                     the order's other information, read from a text file (with --write
                     and --pdf)
  --order LIST       the PDF's columns, left to right: zorvan, pentrac, abbr, sizes, desc,
                     finish, price (ranks past 6 are not printed)
  --no-prices        a PDF without prices
  --markup MODE      MarkTxt (by --factor), MarkList, MarkListOnfactor or NoMarkup (with
                     --pdf and --totals; the PO print settings' unless given)
  --factor F         the mark-up factor (with --pdf and --totals)
  --groups GROUPS    the groups database with the group mark-ups (with --totals)
  --smtp HOST:PORT   the mail server (with --send)
  --tls MODE         implicit, starttls or none; by default as the e-mail settings' SSL box
                     and the port say
  --user U           the SMTP login; its password comes from HALVORN_SMTP_PASSWORD or the
                     desktop's keyring, never from the command line
  --from ADDR        the sender (default: the e-mail settings)
  --to ADDR,...      the recipients (default: the e-mail settings, else the book's branch
                     addresses)
  --name N           the sender's name in the message
  --accept-self-signed
                     accept the server's self-signed certificate
  --timeout SECONDS  give up on a silent server after this long
)"},
    CommandText{"export", R"(  export BOOK --format fixed|csv|mep|xlsx --out FILE [--columns LIST] [--titles]
         [--no-quotes] [--keep-spaces] [--replace C] [--price-last] [--three-decimals]
         [WORDS...] [--category CC] [--group GG] [--include-zero] [--spanish]
                     the export file of the export window: the parts of the same
                     filters in PentracPartName order; LIST names the columns left to
                     right (zorvan,pentrac,abbr,sizes,desc,finish,price,listno; all by
                     default); --titles puts the title line on an MEP list
)",
                R"(
Options:
  --format F         fixed (fixed-width text), csv, mep (MEP CSV list) or xlsx
  --out FILE         the file to write
  --columns LIST     the columns, left to right, separated by commas
  --titles           a title line on an MEP list
  --no-quotes        CSV fields without quotes
  --keep-spaces      keep the blanks that are otherwise taken out of the fields
  --replace C        the character put in place of a field separator inside a field (default ;)
  --price-last       the price as the last column
  --three-decimals   prices to 3 decimals
  WORDS, --category, --group, --include-zero, --spanish
                     the filters, as for search
)"},
    CommandText{"compare", R"(  compare BOOK --with OLDBOOK [--changed-only] [--csv]
                     load each part's price in OLDBOOK (ours or an old Jet book) into
                     BOOK's Old Price, as "Select PRB to compare prices" does, and list
                     the parts with both prices (only changed prices: --changed-only)
)",
                R"(
Options:
  --with OLDBOOK     the older price book
  --changed-only     list only the parts whose price changed
  --csv              comma-separated values instead of aligned columns
)"},
    CommandText{"marks", R"(  marks BOOK --save FILE.PRP | --restore FILE.PRP | --from-sheet FILE --column LETTERS
         | --location BRANCH --matl MATL | --all | --none [WORDS...] [--category CC]
         [--group GG] [--include-zero] [--customer] [--no-zorvan-only |
         --include-no-zorvan] [--spanish] [--imported]
                     set Print marks in bulk as the Admin Options commands do
)",
                R"(
One of --save, --restore, --from-sheet, --location, --all or --none is given.

Options:
  --save FILE.PRP    write the listed printable parts to a print settings file (replacing it)
  --restore FILE.PRP restore the book's marks from a print settings file
  --from-sheet FILE  mark the parts a spreadsheet names in the column --column LETTERS
  --column LETTERS   the spreadsheet column of the Pentrac part names (A to ZZ)
  --location BRANCH  mark the listed parts by what a branch of --matl MATL stocks
  --matl MATL        the material database (with --location)
  --all, --none      check or uncheck every listed part
  --customer         list the parts as a customer sees them (default: as an administrator)
  WORDS, --category, --group, --include-zero, --no-zorvan-only, --include-no-zorvan,
  --spanish, --imported
                     the filters, as for search
)"},
    CommandText{"import", R"(  import PRICEFILE --matl MATL --company NUMBER --companies PrbComp.mdb --out BOOK
         [--kind pentrac|legacy|xlsx|csv] [--plant CODE] [--labor FACTOR | --no-labor]
         [--replace]
                     import one company's price file into a new base price book, as
                     the Import window does
)",
                R"(
Options:
  --matl MATL        the material database that completes the items
  --company NUMBER   the company: its ID or its Pentrac customer ID
  --companies FILE   the company database; the company's print settings file lies beside it
  --out BOOK         the new base price book
  --kind K           pentrac, legacy (Zorvan list), xlsx or csv (default: from the file)
  --plant CODE       the warehouse (default: the company's)
  --labor FACTOR     include labor items with this factor (default: as the company says)
  --no-labor         no labor items
  --replace          replace an existing BOOK
)"},
    CommandText{"companies", R"(  companies PRBCOMP [--csv]
                     the companies of a company database (PrbComp.mdb)
)",
                R"(
Options:
  --csv              comma-separated values with a title line instead of aligned columns
)"},
    CommandText{"generate", R"(  generate --companies PRBCOMP --matl MATL --source FOLDER --out FOLDER
         [--company NUMBER ...] [--jobs N]
                     the generation run: a customer price book for every marked company
                     (or every named one), with the creation report
)",
                R"(
Options:
  --companies FILE   the company database; the companies' print settings files and
                     spreadsheets lie beside it, and the creation report is written there
  --matl MATL        the material database that completes the items
  --source FOLDER    the customers' price files (CUSTOMER.TXT)
  --out FOLDER       where the base books and the customer price books are written
  --company NUMBER   make this company's book, marked or not: its ID or its Pentrac
                     customer ID (may be given more than once; default: the marked ones)
  --jobs N           companies made at the same time (default: the cores)

Price files older than 32 days are listed on the error output; the run goes on.
Ctrl-C aborts the run as the window's Abort does.
)"},
    CommandText{"repair", R"(  repair BOOK        rebuild a damaged book from every row its readable pages hold, as
                     the repair offered on opening does; the file as it was is kept
                     beside it, and the rows kept and lost are printed
)",
                R"(
BOOK is a price book or another database file of the system (the company database, the
groups database). Exit status 0 only when a book was rebuilt and opens.
)"},
    CommandText{"saveas", R"(  saveas BOOK --out FILE [--replace]
                     a copy of the book, as "Save As" makes it: one consistent state of
                     it even while another program writes it, checked before it is kept
)",
                R"(
Options:
  --out FILE         the copy (never the book itself)
  --replace          replace an existing FILE
)"},
    CommandText{"newbook", R"(  newbook BOOK --company NUMBER --companies PRBCOMP --out FILE [--replace]
                     a new book holding only BOOK's items marked for printing, stamped
                     with the company, as "Save book as New with only Printable items"
                     makes it
)",
                R"(
Options:
  --company NUMBER   the company: its customer number or ID
  --companies FILE   the company database
  --out FILE         the new book
  --replace          replace an existing FILE

A book with no part marked for printing makes no new book (exit status 1).
)"},
    CommandText{"categories", R"(  categories BOOK --list | --add CC NAME | --delete CC | --copy-to FOLDER
                     the category list of a book
)",
                R"(
One of --list, --add, --delete or --copy-to is given.

Options:
  --list             list the categories
  --add CC NAME      add category CC with its name
  --delete CC        delete category CC
  --copy-to FOLDER   give every price book of FOLDER the book's list; each book is changed
                     whole or not at all, and the books left as they were are listed with
                     the reason (the command then ends with status 1)
)"},
    CommandText{"groups", R"(  groups BOOK [--groups GROUPS] --list | --set GG --markup M --onfactor F
                     the list mark-up and on-factor discount of the part groups
)",
                R"(
Options:
  --groups GROUPS    the groups database (default: Groups.mdb beside the book)
  --list             list the groups with their factors
  --set GG           change group GG: its list mark-up --markup M and its on-factor
                     discount --onfactor F
)"},
    CommandText{"print", R"(  print BOOK --pdf FILE | --text FILE [--columns COL,COL,...] [--category CC]
        [--group GG] [--words WORDS] [--spanish] [--listno-sort]
        [--settings FILE.PFC] [--matl MATL]
                     the printable price book as a PDF or a fixed-width text list
)",
                R"(
Options:
  --pdf FILE         write the book as a PDF
  --text FILE        write the book as a fixed-width text list
  --columns LIST     Zorvan, Pentrac, Abbr, Sizes, Description, Finish, Price, OldPrice,
                     in the order given
  --category CC      only a category
  --group GG         only a group
  --words WORDS      only parts with these words in the description
  --spanish          Spanish descriptions
  --listno-sort      in list number order
  --settings FILE.PFC
                     the print window's settings file for the other choices
  --matl MATL        the material database
)"},
    CommandText{"version", R"(  version FILE       the version block of a program file (company, description, file
                     version, product), read without running it
)",
                ""},
};

} // namespace

QString CliUsage() {
    QString text = QStringLiteral(R"(Usage: halvorn-pricing-cli COMMAND [ARGUMENTS]

The price book system's work that needs no window.

Commands:
  --help, help       show this text
  --version          show the program version
)");
    for (const CommandText& command : commands)
        text += QString::fromUtf8(command.synopsis);
    text += QStringLiteral("\n\"halvorn-pricing-cli COMMAND --help\" shows a command's options.\n");
    return text;
}

QString CommandHelp(const QString& command) {
    for (const CommandText& entry : commands) {
        if (command == QLatin1String(entry.name))
            return QStringLiteral("Usage:\n") + QString::fromUtf8(entry.synopsis) + QString::fromUtf8(entry.details);
    }
    return QString();
}
