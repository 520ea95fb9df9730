/*
 * Copies each part's price from a second price book into the open book's PriceOther column, and
 * works out what the old-price menu, column and label show. CompareWithOldBook opens the other
 * book and reads its Parts into an OldPrices index: one keyed by case-folded ListNo with
 * PentracPartName, one by Partno. It then walks the open book's parts, looks each one up, and
 * writes the match (or 0) inside one transaction, counting found and changed prices. A scoped
 * guard closes the other connection on every exit once it has opened. OldPriceViewOf and
 * OldPriceCaption turn the stored OldPrb and OldPRBdate into the view's flags and caption.
 */
#include "OldPriceComparison.h"
#include "app/SettingsStore.h"
#include "book/PartIdentity.h"

#include "book/BookSchema.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/Transaction.h"
#include "files/OpenDatabase.h"
#include "shared/DateText.h"
#include "shared/FieldValues.h"
#include "shared/Prompter.h"

#include <QFileInfo>
#include <QHash>

#include <array>

namespace {

// Progress goes out on rows 0, 100, 200 and so on, so a book of 250 parts reports three times.
constexpr int progressEvery = 100;

// The Key order is also the column order of both queries. In the other book's query the keys are
// columns 0 to 2 and Price is column KeyCount (3). The open book's query puts ID first, so each
// key sits at k + 1 and Price at KeyCount + 1.
enum Key { ListNoKey, PentracKey, PartnoKey, KeyCount };
// The names must stay in Key order, because both field lists are built from this array.
const std::array<QString, KeyCount> keyFields{QStringLiteral("ListNo"), QStringLiteral("PentracPartName"),
                                              QStringLiteral("Partno")};

// The text a key is looked up by; empty for a key that is never looked for.
QString KeyText(const QVariant& value) {
    const QString text = FieldRawText(value);
    // Only the blank test trims. Surrounding spaces stay part of a non-blank key, so "A1 " and
    // "a1" do not match, while "A1" and "a1" do after case folding.
    return text.trimmed().isEmpty() ? QString() : text.toCaseFolded();
}

// "SELECT a, b FROM Parts" with NULL in place of the columns the table lacks, so that books of every
// age read alike.
QString SelectParts(const Connection& connection, const QStringList& fields) {
    // Column names are compared without regard to case, so a table's "partno" counts as Partno.
    const QStringList present = connection.columnNames(QStringLiteral("Parts"));
    QStringList columns;
    // A missing column keeps its place as NULL under the wanted name, so positional reads by Key
    // stay valid whichever columns a book has.
    for (const QString& field : fields)
        columns << (present.contains(field, Qt::CaseInsensitive)
                        ? Connection::quoteIdentifier(field)
                        : QStringLiteral("NULL AS ") + Connection::quoteIdentifier(field));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM Parts");
}

// The parts of the other book: found by list number and part number together, as every reader
// of part references finds them, and else by Partno (the first part of each).
struct OldPrices {
    // Maps a ListNo and PentracPartName pair to the index of that part's price in prices.
    PartIdentityIndex identity{PartIdentityIndex::Case::Insensitive};
    // Holds only the first price seen for each non-empty case-folded Partno.
    QHash<QString, double> byPartno;
    // Indexed by the row number handed to identity.add, which is the position each price is
    // appended at.
    QList<double> prices;

    // The identity lookup wins. Partno is consulted only when it finds nothing, and an empty
    // Partno gives no match rather than matching other empty keys.
    std::optional<double> find(const std::array<QString, KeyCount>& keys) const {
        if (const std::optional<qint64> row = identity.find(keys[ListNoKey], keys[PentracKey]))
            return prices.at(qsizetype(*row));
        if (keys[PartnoKey].isEmpty())
            return std::nullopt;
        const auto found = byPartno.constFind(keys[PartnoKey]);
        return found != byPartno.cend() ? std::optional<double>(*found) : std::nullopt;
    }
};

// Takes PriceDate from the first row of the system table as yyyy-MM-dd text. It returns empty when
// the table cannot be opened, has no rows or lacks the field, or when the date is invalid or
// counts as no date.
QString OtherBookDate(Connection& other) {
    // The caption falls back to "Old Price" when the date cannot be read.
    DataSet system(&other);
    if (!system.open(QStringLiteral("SELECT * FROM system")) || system.isEmpty() ||
        !system.hasField(QStringLiteral("PriceDate")))
        return {};
    const QDate date = system.date(QStringLiteral("PriceDate"));
    return date.isValid() && !FieldHasNoDate(QVariant(date)) ? date.toString(Qt::ISODate) : QString();
}

// An empty callback is skipped, so callers may pass no progress at all.
void Report(const ComparisonProgress& progress, const QString& text) {
    if (progress)
        progress(text);
}

// Closes the connection when the scope ends, on early returns and on exceptions alike. Copying is
// deleted so the close happens exactly once.
class CloseOnExit {
public:
    explicit CloseOnExit(Connection& connection)
        : m_connection(connection) {}
    ~CloseOnExit() { m_connection.close(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    Connection& m_connection;
};

} // namespace

// The filter carries no parameters; the text holds its constants inline.
SqlCondition OldPriceFilter() {
    return {OldPriceFilterText, {}};
}

std::optional<OldPriceResult> CompareWithOldBook(Connection& openBook, Connection& otherConnection,
                                                 const QString& otherPath, const ComparisonProgress& progress) {
    const QFileInfo other(otherPath);
    const QString shownPath = other.absoluteFilePath();
    const QString cannotOpen = QStringLiteral("Can Not open price book");
    // Whatever the connection held before is closed, so the open below starts from a closed
    // connection.
    otherConnection.close();
    if (auto opened = OpenDatabaseFile(otherConnection, otherPath, DatabasePassword()); !opened) {
        ShowMessageBox(QStringLiteral("The selected PRB file could not be opened\r\n(") + shownPath +
                           QStringLiteral(")\r\n\r\n") + opened.error().message,
                       cannotOpen, MessageStyle::IconWarning);
        return std::nullopt;
    }
    // Created only after a successful open; every return from here on closes the other book.
    CloseOnExit closeOther(otherConnection);
    // Without its prices the other book would set every old price to 0.
    if (const QString problem = PriceBookProblem(otherConnection); !problem.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selected file ") + shownPath + QStringLiteral(" is not a price book: ") +
                           problem + QLatin1Char('.'),
                       cannotOpen, MessageStyle::IconWarning);
        return std::nullopt;
    }

    // The key columns in Key order, then Price, which therefore lands at column KeyCount.
    QStringList oldFields(keyFields.cbegin(), keyFields.cend());
    oldFields << QStringLiteral("Price");
    DataSet oldParts(&otherConnection);
    if (auto read = oldParts.open(SelectParts(otherConnection, oldFields)); !read) {
        ShowMessageBox(QStringLiteral("The parts of ") + shownPath + QStringLiteral(" could not be read:\r\n") +
                           read.error().message,
                       cannotOpen, MessageStyle::IconWarning);
        return std::nullopt;
    }
    if (oldParts.isEmpty()) {
        ShowMessageBox(QStringLiteral("Selected file ") + shownPath + QStringLiteral(" contains no data."),
                       QStringLiteral("File Empty"), MessageStyle::IconWarning);
        return std::nullopt;
    }

    OldPriceResult result;
    // Only the file name is kept, without its folder.
    result.oldPrb = other.fileName();
    result.oldPrbDate = OtherBookDate(otherConnection);

    // Duplicates in the other book: the first row wins.
    OldPrices prices;
    // Every row gets an identity entry and a price slot, even when its keys are empty. byPartno
    // keeps the first price per Partno: rows "ab" at 5 and "AB" at 7 both fold to "ab", and 5 is
    // kept.
    for (qsizetype row = 0; row < oldParts.recordCount(); ++row) {
        const double price = FieldFloat(oldParts.valueAt(row, KeyCount));
        // The index given is prices.size() before the append below, which equals row and is what
        // find later reads back.
        prices.identity.add(prices.prices.size(), KeyText(oldParts.valueAt(row, ListNoKey)),
                            KeyText(oldParts.valueAt(row, PentracKey)));
        prices.prices.append(price);
        const QString partno = KeyText(oldParts.valueAt(row, PartnoKey));
        if (!partno.isEmpty() && !prices.byPartno.contains(partno))
            prices.byPartno.insert(partno, price);
    }
    // Released before the open book is read; the prices now live only in the index.
    oldParts.close();

    // ID is column 0, so the update can address each row.
    QStringList openFields{QStringLiteral("ID")};
    openFields << QStringList(keyFields.cbegin(), keyFields.cend()) << QStringLiteral("Price");
    DataSet parts(&openBook);
    if (auto read = parts.open(SelectParts(openBook, openFields)); !read) {
        ShowMessageBox(QStringLiteral("Unable to read the parts of the price book:\r\n") + read.error().message,
                       QStringLiteral("Data problem"), MessageStyle::IconWarning);
        return std::nullopt;
    }

    result.parts = parts.recordCount();
    const QString total = QString::number(result.parts);
    const QString update = QStringLiteral("UPDATE Parts SET PriceOther = ? WHERE ID = ?");
    // A DbException from any statement below skips the commit and ends with a message and no
    // result.
    try {
        Transaction transaction(openBook);
        std::array<QString, KeyCount> keys;
        for (qsizetype row = 0; row < parts.recordCount(); ++row) {
            // The shown count is one-based: row 0 is reported as "1 / total".
            if (row % progressEvery == 0)
                Report(progress, QStringLiteral(" Loading prices:  Checking: ") + QString::number(row + 1) +
                                     QStringLiteral(" / ") + total);
            for (int k = 0; k < KeyCount; ++k)
                keys[size_t(k)] = KeyText(parts.valueAt(row, k + 1));
            const std::optional<double> old = prices.find(keys);
            const double price = FieldFloat(parts.valueAt(row, KeyCount + 1));
            // A part counts as changed only with both prices above 0.005 and unequal, the same
            // test as OldPriceFilterText. Open 12.50 against old 12.00 counts; open 0 against old
            // 12 is found but not changed.
            if (old) {
                ++result.found;
                if (price > 0.005 && *old > 0.005 && price != *old)
                    ++result.changed;
            }
            // Every part is written, 0 when nothing matched, so values from an earlier comparison
            // never survive. The parameters are the price first, then the ID.
            DbCheck(openBook.exec(update, {old.value_or(0.0), parts.valueAt(row, 0)}));
        }
        // OldPrb and OldPRBdate are stored only when System has both columns. The update has no
        // WHERE, so every System row gets them, and an empty date is stored as NULL.
        const QStringList system = openBook.columnNames(QStringLiteral("System"));
        if (system.contains(QStringLiteral("OldPrb"), Qt::CaseInsensitive) &&
            system.contains(QStringLiteral("OldPRBdate"), Qt::CaseInsensitive))
            DbCheck(
                openBook.exec(QStringLiteral("UPDATE System SET OldPrb = ?, OldPRBdate = ?"),
                              {result.oldPrb, result.oldPrbDate.isEmpty() ? QVariant() : QVariant(result.oldPrbDate)}));
        DbCheck(transaction.commit());
    } catch (const DbException& failure) {
        ShowMessageBox(QStringLiteral("The old prices could not be stored in the price book:\r\n") + failure.message(),
                       QStringLiteral("Data problem"), MessageStyle::IconWarning);
        return std::nullopt;
    }
    // Reported only after a successful commit.
    Report(progress, QStringLiteral(" Completed."));
    return result;
}

QString OldPriceCaption(const QString& oldPrbDate) {
    const QVariant date(oldPrbDate);
    // A blank date, or one that counts as no date, gives the plain caption; otherwise the caption
    // is the short date text followed by " Price".
    if (oldPrbDate.trimmed().isEmpty() || FieldHasNoDate(date))
        return QStringLiteral("Old Price");
    return ShortDateText(FieldDate(date)) + QStringLiteral(" Price");
}

// The menu follows availability alone. The show command also needs a named old book, and the
// filter and column need the show box checked too. The label needs only availability and the box,
// so it can show "Old PRB: " with no name.
OldPriceView OldPriceViewOf(bool available, const QString& oldPrb, const QString& oldPrbDate, bool showChecked) {
    OldPriceView view;
    view.menuVisible = available;
    view.showEnabled = available && !oldPrb.isEmpty();
    view.filterEnabled = view.showEnabled && showChecked;
    view.columnVisible = view.showEnabled && showChecked;
    view.caption = OldPriceCaption(oldPrbDate);
    view.labelVisible = available && showChecked;
    view.labelText = QStringLiteral("Old PRB: ") + oldPrb;
    return view;
}
