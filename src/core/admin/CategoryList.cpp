/*
 * Reads, edits and spreads the category list of price books: CatNo, CatName and an optional
 * CatName_Spanish. CategoryRows turns an open data set into plain rows. CategoryEditor edits that
 * data set in place: it posts each change at once, shows any database error and sets m_changed
 * after a change. CopyCategoriesToFolder writes the rows into each .prb book of a folder,
 * replacing that book's list in one transaction. It reports which books were updated and which
 * were skipped, with a reason for each.
 */
#include "CategoryList.h"

#include "book/BookSchema.h"
#include "book/PriceBookOpener.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/ReadLimit.h"
#include "engine/Transaction.h"
#include "shared/Prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

namespace {

const QString catNoField = QStringLiteral("CatNo");
const QString catNameField = QStringLiteral("CatName");
const QString spanishField = QStringLiteral("CatName_Spanish");

void showError(const DbError& error) {
    prompter().error(DbErrorText(error), QStringLiteral("Error"));
}

// A file whose owner took every write permission away is read-only for this program too, even
// when the file system would let the user (root) write it.
bool MarkedReadOnly(const QString& path) {
    // (WriteUser is left out: it says what the current user may do, and root may do anything.)
    const QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // The file counts as read-only only when all three write bits are off. For example, r--r--r--
    // gives true and rw-r--r-- gives false.
    return (QFile::permissions(path) & write) == 0;
}

QString ReasonOf(const DbError& error) {
    // An extended result code keeps the primary code in its low eight bits, so an extended busy or
    // locked code still reads as "in use".
    const int primary = error.code & 0xff;
    if (IsWriteDenied(error))
        return QStringLiteral("the file is read-only");
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return QStringLiteral("the book is in use");
    if (IsDamageError(error))
        return QStringLiteral("the file is damaged or is not a price book");
    // Errors of no known kind pass on the engine's own message.
    return error.message;
}

// Replaces the book's categories in one transaction; the reason when it was not done.
QString CopyInto(const QString& path, const QList<CategoryRow>& rows, const QString& password) {
    // This is checked before the open, so such a file is not opened at all.
    if (MarkedReadOnly(path))
        return QStringLiteral("the file is read-only");
    Connection book;
    if (auto opened = book.open(path, password); !opened)
        return ReasonOf(opened.error());
    ReadLimit::bound(book);
    // Another file in the folder is changed only when it proves to be a book with a category list.
    if (const QString problem = PriceBookProblem(book); !problem.isEmpty())
        return QStringLiteral("not a price book: ") + problem;
    const QStringList columns = book.columnNames(QStringLiteral("Categories"));
    // Column names are compared regardless of letter case.
    const auto has = [&columns](const QString& name) { return columns.contains(name, Qt::CaseInsensitive); };
    if (!has(catNoField) || !has(catNameField))
        return QStringLiteral("the book has no category list");
    // The Spanish name is written only where the book has that column, so books without it still
    // receive the list.
    const bool spanish = has(spanishField);
    const QString insert =
        spanish ? QStringLiteral("INSERT INTO Categories (CatNo, CatName, CatName_Spanish) VALUES (?, ?, ?)")
                : QStringLiteral("INSERT INTO Categories (CatNo, CatName) VALUES (?, ?)");
    try {
        Transaction transaction(book);
        // DbCheck turns a failed step into a DbException, which is caught below before the commit
        // is reached, so the deletion and the inserts are committed together or not at all.
        DbCheck(book.exec(QStringLiteral("DELETE FROM Categories")));
        for (const CategoryRow& row : rows) {
            QVariantList values{row.catNo, row.catName};
            if (spanish)
                values << (row.catNameSpanish.isNull() ? QVariant() : QVariant(row.catNameSpanish));
            DbCheck(book.exec(insert, values));
        }
        DbCheck(transaction.commit());
    } catch (const DbException& e) {
        return ReasonOf(e.error());
    }
    return {};
}

} // namespace

QList<CategoryRow> CategoryRows(const DataSet& categories) {
    QList<CategoryRow> rows;
    const int no = categories.fieldIndex(catNoField);
    const int name = categories.fieldIndex(catNameField);
    const int spanish = categories.fieldIndex(spanishField);
    // fieldIndex is negative for a missing field. Without CatNo or CatName the list is empty,
    // while a missing Spanish column only leaves catNameSpanish unset.
    if (!categories.isOpen() || no < 0 || name < 0)
        return rows;
    const qsizetype count = categories.recordCount();
    rows.reserve(count);
    for (qsizetype row = 0; row < count; ++row) {
        CategoryRow category;
        category.catNo = categories.valueAt(row, no).toString();
        category.catName = categories.valueAt(row, name).toString();
        if (spanish >= 0)
            category.catNameSpanish = categories.valueAt(row, spanish).toString();
        rows << category;
    }
    return rows;
}

std::expected<QList<CategoryRow>, DbError> ReadCategories(Connection& book) {
    DataSet categories(&book);
    if (auto opened = categories.open(CategoryListSql); !opened)
        return std::unexpected(opened.error());
    return CategoryRows(categories);
}

CategoryEditor::CategoryEditor(DataSet& categories)
    : m_categories(categories) {}

bool CategoryEditor::add() {
    if (!m_categories.isOpen())
        return false;
    try {
        // The new row gets NewCategoryNo and an empty name and is posted at once. On failure it is
        // cancelled, so the data set is not left appending.
        m_categories.append();
        m_categories.setField(catNoField, NewCategoryNo);
        m_categories.setField(catNameField, QString());
        if (auto posted = m_categories.post(); !posted) {
            m_categories.cancel();
            showError(posted.error());
            return false;
        }
    } catch (const DbException& e) {
        m_categories.cancel();
        showError(e.error());
        return false;
    }
    m_changed = true;
    return true;
}

bool CategoryEditor::remove(qsizetype row) {
    // The move fails for a row outside the data set, and nothing is changed.
    if (!m_categories.moveTo(row))
        return false;
    if (auto removed = m_categories.remove(); !removed) {
        showError(removed.error());
        return false;
    }
    m_changed = true;
    return true;
}

bool CategoryEditor::setField(qsizetype row, const QString& field, const QString& value) {
    if (!m_categories.moveTo(row) || !m_categories.hasField(field))
        return false;
    // CatNo is a two-character text: the list sorts and the parts find their category by it.
    const QString text = field.compare(catNoField, Qt::CaseInsensitive) == 0 ? value.trimmed().left(2) : value;
    // An unchanged value succeeds without posting and does not set m_changed.
    if (m_categories.text(field) == text)
        return true;
    try {
        m_categories.setField(field, text);
        if (auto posted = m_categories.post(); !posted) {
            m_categories.cancel();
            showError(posted.error());
            return false;
        }
    } catch (const DbException& e) {
        m_categories.cancel();
        showError(e.error());
        return false;
    }
    m_changed = true;
    return true;
}

CategoryCopyReport CopyCategoriesToFolder(const QList<CategoryRow>& rows, const QString& folder,
                                          const QString& password,
                                          const std::function<void(const QString&)>& progress) {
    CategoryCopyReport report;
    const QDir dir(folder);
    // Books are taken in name order, ignoring case, so the progress calls and the report follow
    // that order.
    const QStringList files = dir.entryList({QStringLiteral("*.prb")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : files) {
        if (progress)
            progress(name);
        // A book that fails is only recorded with its reason, and the remaining books are still
        // processed.
        const QString reason = CopyInto(dir.filePath(name), rows, password);
        if (reason.isEmpty())
            report.updated << name;
        else
            report.skipped << SkippedBook{name, reason};
    }
    return report;
}

QString SkippedBooksText(const CategoryCopyReport& report) {
    QStringList lines;
    for (const SkippedBook& book : report.skipped)
        lines << book.fileName + QStringLiteral(": ") + book.reason;
    // Each skipped book gives one line, "name: reason"; the text is empty when none was skipped.
    return lines.join(QLatin1Char('\n'));
}
