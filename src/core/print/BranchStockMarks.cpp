/*
 * Opens a material database, lists its branches for choosing one, and marks the price book's parts
 * for printing by whether the chosen branch stocks them. OpenMaterialDatabase must come first:
 * SetPrintByBranchStock needs the open aconMatl, and through CloseMaterial it closes that
 * connection and the material data sets on every return, so each run needs a fresh open.
 * ReadBranches builds "code : name" entries, from which BranchCodeOfEntry reads back the code to
 * pass to SetPrintByBranchStock. That run looks up each part's ListNo, or its branch alternate's,
 * among the Matl rows stocked at the branch. It then writes PBinclude and, for stocked alternates,
 * the item fields, all in one transaction.
 */
#include "BranchStockMarks.h"

#include "app/SettingsStore.h"
#include "book/BookSchema.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/Transaction.h"
#include "files/OpenDatabase.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/TextHelpers.h"

#include <QHash>

namespace {

const QString caption = QStringLiteral("Set Print by Location");

// Every failure message ends with NothingChangedText and carries the dialog's caption.
MarkFailure Failure(const QString& text) {
    return MarkFailure{text + QStringLiteral("\r\n\r\n") + NothingChangedText(), caption};
}

// The material data sets Set opens, closed again on every path.
class CloseMaterial {
public:
    // Holds a reference only; db must outlive it.
    explicit CloseMaterial(TDBmod& db)
        : m_db(db) {}
    // adsBranches and aconMatl are closed too, after a successful run as well.
    ~CloseMaterial() {
        for (DataSet* ds :
             {&m_db.adsMatl, &m_db.adsAltPentrac, &m_db.adsPipe, &m_db.adsAbbrs, &m_db.adsFinishes, &m_db.adsBranches})
            ds->close();
        m_db.aconMatl.close();
    }
    CloseMaterial(const CloseMaterial&) = delete;
    CloseMaterial& operator=(const CloseMaterial&) = delete;

private:
    TDBmod& m_db;
};

// The field that holds the branch code: Warehouse, or BranchCode in material databases without it.
QString CodeField(const DataSet& branches) {
    // Warehouse wins when both fields exist; empty when neither does, which both callers treat as
    // an unusable database.
    if (branches.hasField(QStringLiteral("Warehouse")))
        return QStringLiteral("Warehouse");
    if (branches.hasField(QStringLiteral("BranchCode")))
        return QStringLiteral("BranchCode");
    return {};
}

// The first row of each key; an empty key is never looked for.
QHash<QString, qsizetype> FirstRowOf(const DataSet& ds, const QString& field) {
    // Keys are compared as raw text, untrimmed; blank keys are skipped and later duplicates
    // ignored, so rows "A", "", "A", "B" give A at 0 and B at 3. A missing field gives an empty
    // hash, so every lookup misses.
    QHash<QString, qsizetype> rows;
    const int column = ds.fieldIndex(field);
    if (column < 0)
        return rows;
    for (qsizetype row = 0; row < ds.recordCount(); ++row) {
        const QString key = FieldRawText(ds.valueAt(row, column));
        if (!key.trimmed().isEmpty() && !rows.contains(key))
            rows.insert(key, row);
    }
    return rows;
}

// A missing field reads as a null QVariant rather than failing.
QVariant At(const DataSet& ds, qsizetype row, const QString& field) {
    const int column = ds.fieldIndex(field);
    return column >= 0 ? ds.valueAt(row, column) : QVariant();
}

} // namespace

std::expected<void, QString> OpenMaterialDatabase(TDBmod& db, const QString& matlPath) {
    // Closed first so any connection already open is replaced; a schema problem closes it again,
    // so a failed call leaves it closed.
    db.aconMatl.close();
    if (auto opened = OpenDatabaseFile(db.aconMatl, matlPath, DatabasePassword()); !opened)
        return std::unexpected(opened.error().message);
    if (const QString problem = SchemaProblem(db.aconMatl, MaterialDatabaseNeeds()); !problem.isEmpty()) {
        db.aconMatl.close();
        return std::unexpected(QStringLiteral("The file ") + matlPath +
                               QStringLiteral(" is not a material database: ") + problem + QLatin1Char('.'));
    }
    return {};
}

BranchList ReadBranches(TDBmod& db, const QString& plant) {
    BranchList list;
    DataSet& branches = db.adsBranches;
    const auto outOfDate = [&list] {
        list.problem = QStringLiteral("The Matl.mdb must be at least a version 810.  Please update Sprindle.");
        list.problemCaption = QStringLiteral("Out of date Matl.mdb file");
    };
    // Satellite branches are left out here, unlike in SetPrintByBranchStock. A failed query and
    // missing columns both read as an out-of-date Matl.mdb.
    if (!branches.open(QStringLiteral("SELECT * FROM Branches WHERE NOT Satellite ORDER BY SortOrder"))) {
        outOfDate();
        return list;
    }
    const QString codeField = CodeField(branches);
    if (codeField.isEmpty() || !branches.hasField(QStringLiteral("Name"))) {
        outOfDate();
        return list;
    }
    const QString wanted = plant.trimmed();
    for (qsizetype row = 0; row < branches.recordCount(); ++row) {
        const QVariant code = At(branches, row, codeField);
        // The first entry whose raw code equals the trimmed plant is selected; a blank plant
        // selects nothing here.
        if (list.selected < 0 && !wanted.isEmpty() && FieldRawText(code) == wanted)
            list.selected = int(list.entries.size());
        // The code is padded to four characters so the names line up: code "12" with name "Main"
        // gives "12   : Main".
        list.entries << PadRight(code, 4) + QStringLiteral(" : ") +
                            FieldRawText(At(branches, row, QStringLiteral("Name")));
    }
    // No match, or no plant given, falls back to the first entry when there is one.
    if (list.selected < 0 && !list.entries.isEmpty())
        list.selected = 0;
    return list;
}

QString BranchCodeOfEntry(const QString& entry) {
    // Reads the entry layout back from its first four characters, trimmed: "12   : Main" gives
    // "12".
    return entry.left(4).trimmed();
}

PerFootDescription PerFootDescriptionOf(const QString& desc, const QVariant& size2) {
    // Only descriptions ending in "PER FT" with Size2 above 0.1 change: those six characters are
    // replaced, the result is cut to 50 characters and trimmed, and the multiplier is Size2 / 12.
    // "PIPE PER FT" with Size2 21 gives "PIPE $/FT, QTY=Length" and 1.75.
    const double size = TextToNumber(size2);
    if (!desc.endsWith(QLatin1String("PER FT")) || size <= 0.1)
        return {desc, std::nullopt};
    const QString perFoot = desc.left(desc.size() - 6) + QStringLiteral("$/FT, QTY=Length");
    return {perFoot.left(50).trimmed(), size / 12};
}

MarkOutcome SetPrintByBranchStock(TDBmod& db, const DataSet& view, const QString& code, const MarkRun& run) {
    // Constructed first so the material sets close on every return below.
    CloseMaterial closeMaterial(db);
    Connection* book = view.connection();
    if (book == nullptr || !view.isOpen())
        return std::unexpected(Failure(QStringLiteral("No price book is open.")));
    if (!db.aconMatl.isOpen())
        return std::unexpected(Failure(QStringLiteral("The material database is not open.")));
    run.show(QStringLiteral("Searching material data"));

    // The branch's stock column: "Branch" + its FabID.
    DataSet& branches = db.adsBranches;
    // An already open branch set is reused; otherwise all branches, satellites included, are read.
    if (!branches.isOpen() && !branches.open(QStringLiteral("SELECT * FROM Branches ORDER BY SortOrder")))
        return std::unexpected(Failure(QStringLiteral("The branches of the material database cannot be read.")));
    const QString codeField = CodeField(branches);
    if (code.isEmpty() || codeField.isEmpty() || !branches.locate(codeField, code))
        return std::unexpected(
            Failure(QStringLiteral("The material database has no branch \"") + code + QStringLiteral("\".")));
    // Without a FabID field the column is "Branch0"; the column must then exist in Matl, compared
    // without regard to case.
    const QString stockColumn =
        QStringLiteral("Branch") +
        QString::number(branches.hasField(QStringLiteral("FabID")) ? branches.integer(QStringLiteral("FabID")) : 0);
    if (!db.aconMatl.columnNames(QStringLiteral("Matl")).contains(stockColumn, Qt::CaseInsensitive))
        return std::unexpected(Failure(QStringLiteral("The material database has no stock column ") + stockColumn +
                                       QStringLiteral(" for branch ") + code + QStringLiteral(".")));

    const auto read = [](DataSet& ds, const QString& sql, const QVariantList& params = {}) {
        return ds.open(sql, params).has_value();
    };
    // Matl is filtered by the branch column itself, so only items stocked at the branch are in
    // adsMatl; AltPentrac is filtered to this branch's alternates. Any failed read ends the run
    // before anything is written and reports the last SQL.
    if (!read(db.adsMatl,
              QStringLiteral("SELECT PartNo, PentracPartName, ListNo, CatNo, Abbr, Size1, Size2, Size3, Size4, Finish, "
                             "RangeSizes FROM Matl WHERE ") +
                  Connection::quoteIdentifier(stockColumn) + QStringLiteral(" ORDER BY ListNo")) ||
        !read(db.adsAltPentrac,
              QStringLiteral("SELECT Pentrac, Warehouse, ListNo FROM AltPentrac WHERE Warehouse = ? ORDER BY Pentrac"),
              {code}) ||
        !read(db.adsPipe, QStringLiteral("SELECT * FROM Pipe ORDER BY SortOrder")) ||
        !read(db.adsAbbrs, QStringLiteral("SELECT * FROM Abbr ORDER BY Abbr")) ||
        !read(db.adsFinishes, QStringLiteral("SELECT * FROM Finishes ORDER BY SortOrder")))
        return std::unexpected(
            Failure(QStringLiteral("The material database cannot be read:\r\n") + db.aconMatl.lastSql()));

    // Built once, so each part is found by a hash lookup instead of a search.
    const QHash<QString, qsizetype> matlByListNo = FirstRowOf(db.adsMatl, QStringLiteral("ListNo"));
    const QHash<QString, qsizetype> altByPentrac = FirstRowOf(db.adsAltPentrac, QStringLiteral("Pentrac"));
    const QHash<QString, qsizetype> abbrRows = FirstRowOf(db.adsAbbrs, QStringLiteral("Abbr"));
    // The Parts columns, checked below before each field is written.
    const QStringList bookColumns = book->columnNames(QStringLiteral("Parts"));

    MarkResult result;
    const qsizetype total = view.recordCount();
    try {
        Transaction transaction(*book);
        QStringList sets;
        QVariantList values;
        for (qsizetype row = 0; row < total; ++row) {
            if (row % MarkProgressEvery == 0)
                run.show(QString::number(row + 1) + QStringLiteral(" / ") + QString::number(total));
            ++result.examined;
            // The book's own ListNo is used unless the part's Pentrac name has an alternate for
            // this branch, in which case the alternate's ListNo takes its place.
            QString listNo = FieldRawText(At(view, row, QStringLiteral("ListNo")));
            bool alternate = false;
            const auto alt = altByPentrac.constFind(FieldRawText(At(view, row, QStringLiteral("PentracPartName"))));
            if (alt != altByPentrac.cend()) {
                listNo = FieldRawText(At(db.adsAltPentrac, *alt, QStringLiteral("ListNo")));
                alternate = true;
            }
            // A blank ListNo is never stocked, and blank keys are not in the hash anyway.
            const auto matl = listNo.trimmed().isEmpty() ? matlByListNo.cend() : matlByListNo.constFind(listNo);
            const bool stocked = matl != matlByListNo.cend();

            sets.clear();
            values.clear();
            const QVariant print = At(view, row, QStringLiteral("PBinclude"));
            // PBinclude is written only when it is null or disagrees with stocked, so rows that
            // are already right are neither updated nor counted in changed.
            if (print.isNull() || (print.toLongLong() != 0) != stocked) {
                sets << QStringLiteral("PBinclude");
                values << (stocked ? 1 : 0);
            }
            // Only a stocked alternate whose Abbr is still empty gets the Matl item's fields
            // copied over.
            if (stocked && alternate && FieldText(At(view, row, QStringLiteral("Abbr"))).isEmpty()) {
                const DataSet& item = db.adsMatl;
                const qsizetype m = *matl;
                const QVariant abbr = At(item, m, QStringLiteral("Abbr"));
                const QString range = FieldText(At(item, m, QStringLiteral("RangeSizes")));
                // RangeSizes, when it is not empty, stands for the sizes; otherwise SizesText
                // builds them from Size1 to Size4.
                const QString sizes =
                    !range.isEmpty()
                        ? FieldRawText(At(item, m, QStringLiteral("RangeSizes")))
                        : SizesText(At(item, m, QStringLiteral("Size1")), At(item, m, QStringLiteral("Size2")),
                                    At(item, m, QStringLiteral("Size3")), At(item, m, QStringLiteral("Size4")));
                sets << QStringLiteral("Abbr") << QStringLiteral("ListNo") << QStringLiteral("Sizes");
                values << abbr << At(item, m, QStringLiteral("ListNo")) << sizes;
                // A Brass finish already in the book is kept.
                if (FieldRawText(At(view, row, QStringLiteral("Finish"))) != QLatin1String("Brass")) {
                    sets << QStringLiteral("Finish");
                    values << db.FinishLabel(At(item, m, QStringLiteral("Finish")));
                }
                sets << QStringLiteral("CatNo");
                values << At(item, m, QStringLiteral("CatNo"));
                // Desc, and Multiplier when there is one, are set only when the item's Abbr is in
                // the Abbr table.
                if (const auto found = abbrRows.constFind(FieldRawText(abbr)); found != abbrRows.cend()) {
                    const PerFootDescription desc =
                        PerFootDescriptionOf(FieldRawText(At(db.adsAbbrs, *found, QStringLiteral("Desc"))),
                                             At(item, m, QStringLiteral("Size2")));
                    sets << QStringLiteral("Desc");
                    values << desc.desc;
                    if (desc.multiplier) {
                        sets << QStringLiteral("Multiplier");
                        values << *desc.multiplier;
                    }
                }
                sets << QStringLiteral("PipeAbbr");
                values << (db.LocatePipe(abbr) ? 1 : 0);
            }
            // Rows that need no change issue no UPDATE.
            if (sets.isEmpty())
                continue;
            QStringList assignments;
            for (const QString& field : std::as_const(sets)) {
                // A field missing from Parts throws, so the whole run stops with the transaction
                // uncommitted.
                if (!bookColumns.contains(field, Qt::CaseInsensitive))
                    throw DbException(DbError{
                        DbErrorKind::FieldNotFound, 0, QStringLiteral("The price book has no field ") + field, {}});
                assignments << Connection::quoteIdentifier(field) + QStringLiteral(" = ?");
            }
            // values already follow the order of sets; the ID goes last for the WHERE placeholder.
            values << At(view, row, QStringLiteral("ID"));
            DbCheck(book->exec(QStringLiteral("UPDATE Parts SET ") + assignments.join(QStringLiteral(", ")) +
                                   QStringLiteral(" WHERE ID = ?"),
                               values));
            ++result.changed;
        }
        // The updates of every row are committed here together.
        DbCheck(transaction.commit());
    } catch (const DbException& failure) {
        return std::unexpected(Failure(QStringLiteral("The Print marks could not be set:\r\n") + failure.message()));
    }
    run.show(QStringLiteral("Completed"));
    return result;
}
