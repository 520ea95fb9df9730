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
  po BOOK --add FILE add the quantities of a QPO file to the book; prints the items
                     it could not find
  po BOOK --totals [--markup MODE] [--factor F] [--groups GROUPS]
                     the PO totals line (mark-up of the PO print settings unless
                     given: MarkTxt, MarkList or MarkListOnfactor; group mark-ups
                     from GROUPS, by default Groups.mdb beside the book)
  po BOOK --clear    set every quantity to zero
)",
                R"(
One of --write, --add, --totals or --clear is given.

Options:
  --po-number N      PO number of the file's heading (with --write)
  --job-name J       job name of the file's heading (with --write)
  --other-info TEXTFILE
                     the order's other information, read from a text file (with --write)
  --markup MODE      MarkTxt, MarkList or MarkListOnfactor (with --totals)
  --factor F         the mark-up factor (with --totals)
  --groups GROUPS    the groups database with the group mark-ups (with --totals)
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
