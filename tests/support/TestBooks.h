#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class TestEnvironment;

// A program folder with its templates, a data folder and a price book folder holding
// "Defprices.prb" (see MakeTestBook); App() points at them.
// Returns the book's path.
QString InstallProgramWithBook(TestEnvironment& env);

// Parts of a test book; all but one have a price, the last one has a quantity.
inline constexpr int TestBookParts = 12;
inline constexpr int TestBookPricedParts = TestBookParts - 1;

// A demo price book of the given format version (null: a book without Version), company
// "Acme Sprinkler Co", effective 2027-01-04.
QString MakeTestBook(const QString& path, const QVariant& version = 11300);

// One part of a book made by MakeBookWithParts; null fields stay empty.
struct TestPart {
    QVariant partno{};
    QVariant zorvan{};
    QVariant pentrac{}; // PentracPartName
    QVariant listno{};
    QVariant price{};
    QVariant desc{};
    QVariant abbr{};
    QVariant sizes{};
    QVariant finish{};
    QVariant catNo{};
    QVariant priceOther{};
};

// A price book of exactly these parts (in this order), company "Acme Sprinkler Co", effective
// priceDate (null: none). Returns the path, or empty when it could not be made.
QString MakeBookWithParts(const QString& path, const QList<TestPart>& parts, const QVariant& version = 11300,
                          const QVariant& priceDate = QStringLiteral("2027-01-04"), bool keyedByPartNames = false);
// A test book of many parts (demo parts, the header as MakeTestBook's) without the indexes of
// Parts, so that its rows fill pages of their own: damage in the middle of the file then hits
// rows, rarely the few pages that lead to them.
QString MakeLargeTestBook(const QString& path, int parts);

// Writes junk over part of a page (1-based) of a keyed file: the page no longer reads.
bool DamagePage(const QString& path, qint64 page);
// The first page of a table, its only one when the table is small.
int RootPageOf(const QString& path, const QString& table);
// Builds a table of a book again without one column.
bool DropBookColumn(const QString& path, const QString& table, const QString& column);
// A plain (unkeyed) SQLite copy of a keyed file.
bool ExportUnkeyed(const QString& keyedPath, const QString& plainPath);
