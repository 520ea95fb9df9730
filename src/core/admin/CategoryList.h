#pragma once

#include "engine/DbError.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <expected>
#include <functional>

class Connection;
class DataSet;

// One row of a book's Categories table.
struct CategoryRow {
    QString catNo;
    QString catName;
    QString catNameSpanish;
    bool operator==(const CategoryRow&) const = default;
};

inline const QString CategoryListSql = QStringLiteral("SELECT * FROM Categories ORDER BY CatNo");
// The number a category added in the category window starts with, until the administrator types
// the real one.
inline const QString NewCategoryNo = QStringLiteral("99");

// The rows of an open category list, in its order.
QList<CategoryRow> CategoryRows(const DataSet& categories);
// The Categories table of a book, ordered by CatNo.
std::expected<QList<CategoryRow>, DbError> ReadCategories(Connection& book);

// What the category window does to the open book's category list (the data module's
// adsCategories, open on CategoryListSql). Every change is written at once; changed() tells
// whether the folder's books have to follow.
class CategoryEditor {
public:
    explicit CategoryEditor(DataSet& categories);

    DataSet& dataSet() { return m_categories; }
    bool changed() const { return m_changed; }

    // Appends "99" with an empty name; it becomes current. False (after the message) when the
    // row could not be written.
    bool add();
    // Deletes the row; false when it could not be.
    bool remove(qsizetype row);
    // Writes CatNo (cut to its two characters) or CatName of the row.
    bool setField(qsizetype row, const QString& field, const QString& value);

private:
    DataSet& m_categories;
    bool m_changed = false;
};

// A book of the folder that kept its own list, and why.
struct SkippedBook {
    QString fileName;
    QString reason;
};

struct CategoryCopyReport {
    QStringList updated; // file names, in the order they were done
    QList<SkippedBook> skipped;
};

// Gives every price book ("*.prb", any case, by name) of the folder exactly these categories.
// Each book is rewritten in its own transaction through a connection of its own, so a book is
// either wholly done or left as it was; a book that is read-only, in use, damaged or no price
// book of this program is skipped and reported, and the others are still done. progress is told
// each file name before it is done.
CategoryCopyReport CopyCategoriesToFolder(const QList<CategoryRow>& rows, const QString& folder,
                                          const QString& password,
                                          const std::function<void(const QString&)>& progress = {});

// The report's lines for the administrator: "Book.prb: reason", one a line; empty when none.
QString SkippedBooksText(const CategoryCopyReport& report);
