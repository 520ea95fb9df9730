// The demo data set: reproducible for a seed, every table filled, and consistent from one file
// to the next (price files, material database and books name the same parts).

#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include "book/FormatVersion.h"
#include "demo/DemoArguments.h"
#include "demo/DemoData.h"
#include "demo/PriceFileWriter.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "files/XlsxReader.h"
#include "shared/NumberText.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// 400 parts and 3 companies keep the set small. The seed defaults to 7, and sameSeedSameData
// passes 8 to get a different set.
DemoOptions SmallOptions(quint64 seed = 7) {
    DemoOptions options;
    options.parts = 400;
    options.companies = 3;
    options.seed = seed;
    return options;
}

// Every row of every table as text, in row order (the files' bytes differ by their encryption salt).
QStringList Dump(const QString& path) {
    // Each row becomes table|cell|cell, tables in tableNames order and rows by rowid, so two dumps
    // are equal only when every table holds the same values in the same order. A failure yields a
    // single marker line.
    Connection db;
    if (!db.open(path, DatabasePassword()))
        return {QStringLiteral("<cannot open>")};
    QStringList lines;
    for (const QString& table : db.tableNames()) {
        DataSet ds(&db);
        if (!ds.open(QStringLiteral("SELECT * FROM ") + Connection::quoteIdentifier(table) +
                     QStringLiteral(" ORDER BY rowid")))
            return {QStringLiteral("<cannot read ") + table + QLatin1Char('>')};
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList cells;
            for (int c = 0; c < ds.fieldCount(); ++c)
                cells.append(ds.value(c).toString());
            lines.append(table + QLatin1Char('|') + cells.join(QLatin1Char('|')));
        }
    }
    return lines;
}

// Returns the named field of each row as text. An open or query failure gives an empty list, so
// membership checks against it fail and loops over it check nothing.
QStringList Column(const QString& path, const QString& sql, const QString& field) {
    Connection db;
    if (!db.open(path, DatabasePassword()))
        return {};
    DataSet ds(&db);
    if (!ds.open(sql))
        return {};
    QStringList values;
    for (ds.first(); !ds.eof(); ds.next())
        values.append(ds.text(field));
    return values;
}

// A failure returns marker text instead of stopping the test. Its toInt is 0, so count checks
// fail, and toString comparisons show the error.
QVariant Scalar(const QString& path, const QString& sql) {
    Connection db;
    if (!db.open(path, DatabasePassword()))
        return QStringLiteral("<cannot open>");
    auto value = db.scalar(sql);
    return value ? *value : QVariant(QStringLiteral("<error: ") + value.error().message + QLatin1Char('>'));
}

// Splits on LF, drops the empty piece after a final newline and strips a trailing CR, so CRLF and
// LF files give the same lines. An unreadable file gives an empty list.
QList<QByteArray> Lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// One item line of a Pentrac file, cut by the heading's columns.
struct PentracLine {
    QString name;
    QString desc;
    QString unit;
    double price = 0;
};

// The name is the first 18 characters. The other fields begin at the writer's one-based column
// constants, hence the minus one, with widths 35, 2 and 12; a column of 20 means index 19.
PentracLine ParsePentrac(const QByteArray& line) {
    const QString text = QString::fromLatin1(line);
    return PentracLine{text.left(18).trimmed(), text.mid(PriceFileWriter::DescriptionColumn - 1, 35).trimmed(),
                       text.mid(PriceFileWriter::UnitColumn - 1, 2).trimmed(),
                       TextToNumber(text.mid(PriceFileWriter::PriceColumn - 1, 12))};
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT

private:
    TestEnvironment m_env;
    // Holds the demo set under demo, plus the again and other folders and the small books written
    // by later tests.
    QTemporaryDir m_dir;
    QString m_folder;
    QList<DemoFile> m_files;
    // The same options are used by initTestCase and by the checks that recompute the catalog, so
    // the companies derived there match the files that were written.
    DemoOptions m_options = SmallOptions();

    QString file(const QString& name) const { return QDir(m_folder).filePath(name); }
    // Recomputes the catalog and companies from m_options instead of reading the files, and names
    // the first company's price file. This works only while DemoData gives the same companies for
    // the same options.
    QString firstPriceFile() const {
        const DemoCatalog catalog = DemoData::catalog(m_options);
        return file(DemoData::companies(m_options, catalog).first().priceFileName());
    }

private Q_SLOTS:
    // Writes the whole demo set once. Every later test reads these files, and m_files lists them
    // for the seed comparison.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("demo"));
        auto files = DemoData::writeAll(m_folder, m_options);
        // The message argument is evaluated even on success, so error() is read only when writeAll
        // failed.
        QVERIFY2(files, qPrintable(files ? QString() : files.error()));
        m_files = *files;
    }

    // The same seed writes the same rows and lines; another seed writes other ones.
    void sameSeedSameData() {
        const QString again = m_dir.filePath(QStringLiteral("again"));
        auto files = DemoData::writeAll(again, m_options);
        QVERIFY2(files, qPrintable(files ? QString() : files.error()));
        QCOMPARE(files->size(), m_files.size());
        for (const DemoFile& written : std::as_const(m_files)) {
            const QString first = file(written.name);
            const QString second = QDir(again).filePath(written.name);
            // Each kind is compared by content instead of bytes: spreadsheets by cell rows, text
            // files by lines, and databases by their dumps.
            if (written.name.endsWith(QLatin1String(".xlsx"))) {
                auto a = ReadXlsx(first);
                auto b = ReadXlsx(second);
                QVERIFY(a && b);
                QCOMPARE(a->rows, b->rows);
            } else if (written.name.endsWith(QLatin1String(".TXT"))) {
                QCOMPARE(Lines(first), Lines(second));
            } else {
                const QStringList dump = Dump(first);
                // Requiring more than one line rules out two files that both failed to open
                // comparing equal as the same marker.
                QVERIFY2(dump.size() > 1, qPrintable(written.name));
                QCOMPARE(dump, Dump(second));
            }
        }
        const QString other = m_dir.filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        // Only the material database is written with seed 8, which is enough to show that another
        // seed changes the rows.
        QVERIFY(DemoData::writeMaterialDatabase(QDir(other).filePath(QStringLiteral("Matl.mdb")), SmallOptions(8)));
        QVERIFY(Dump(QDir(other).filePath(QStringLiteral("Matl.mdb"))) != Dump(file(QStringLiteral("Matl.mdb"))));
    }

    void tablesHaveRows_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QStringList>("tables");
        QTest::newRow("material database")
            << "Matl.mdb" << QStringList{"Matl",       "Abbr",      "Finishes", "Pipe",   "Branches", "Outlets",
                                         "AltPentrac", "LaborCost", "PPH",      "System", "Synonyms"};
        QTest::newRow("book") << "Defprices.prb" << QStringList{"Parts", "System", "Categories", "Abbr"};
        QTest::newRow("older book") << "Defprices-old.prb" << QStringList{"Parts", "System", "Categories", "Abbr"};
        QTest::newRow("companies") << "PrbComp.mdb" << QStringList{"Company"};
        QTest::newRow("groups") << "Groups.mdb" << QStringList{"System", "GroupTypes"};
        QTest::newRow("categories") << "PRBCats.mdb" << QStringList{"Categories"};
    }
    void tablesHaveRows() {
        QFETCH(QString, fileName);
        QFETCH(QStringList, tables);
        // A failed open or query gives marker text whose toInt is 0, so it fails here just as an
        // empty table would.
        for (const QString& table : tables)
            QVERIFY2(Scalar(file(fileName), QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt() > 0,
                     qPrintable(table));
    }

    void materialDatabase() {
        const QString matl = file(QStringLiteral("Matl.mdb"));
        QVERIFY(Scalar(matl, QStringLiteral("SELECT AdminVersion FROM System")).toInt() >= 1810);
        // Every Pipe row whose abbreviation starts with P must have a MaxLen of 21. book() checks
        // the same length on the pipe parts of the book.
        QCOMPARE(
            Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM Pipe WHERE Abbr LIKE 'P%' AND MaxLen <> 21")).toInt(), 0);
        // At least one two-size item must show its range with " x " between the sizes.
        QVERIFY(Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM Matl WHERE Size2 > 0 AND RangeSizes LIKE '% x %'"))
                    .toInt() > 0);
        // Pipe of both finishes and both schedules, from 1/2 to 8 inches.
        QCOMPARE(
            Scalar(matl, QStringLiteral("SELECT COUNT(DISTINCT Abbr) FROM Matl WHERE CatNo = '07' AND Abbr LIKE 'P%'"))
                .toInt(),
            4);
        QCOMPARE(Scalar(matl, QStringLiteral("SELECT MIN(Size1) FROM Matl WHERE CatNo = '07'")).toDouble(), 0.5);
        QCOMPARE(Scalar(matl, QStringLiteral("SELECT MAX(Size1) FROM Matl WHERE CatNo = '07'")).toDouble(), 8.0);
        // Outlets differ by branch: some outlet is stocked at one fab shop and not at another.
        QVERIFY(Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM Outlets WHERE Branch1 <> Branch12")).toInt() > 0);
        // More than one branch must have both an email holding @ and a positive FabID.
        QVERIFY(
            Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM Branches WHERE Email LIKE '%@%' AND FabID > 0")).toInt() >
            1);
        QCOMPARE(Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM LaborCost WHERE Cost1 <= 0 OR Cost12 <= 0")).toInt(),
                 0);
        QVERIFY(Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM Abbr WHERE TechSpecURL LIKE 'http%://%'")).toInt() >
                0);
        QVERIFY(Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM Abbr WHERE \"Desc\" LIKE '%PER FT'")).toInt() > 0);
        // The labor selection of the import finds rows.
        QVERIFY(Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM Matl, Abbr A, LaborCost WHERE Matl.Abbr = A.Abbr "
                                            "AND LaborCost.ListNo = Matl.ListNo AND Matl.PNGroupName = '20'"))
                    .toInt() > 0);
        // Every alternative part name leads to a list number of the material database.
        QCOMPARE(
            Scalar(matl, QStringLiteral("SELECT COUNT(*) FROM AltPentrac WHERE ListNo NOT IN (SELECT ListNo FROM Matl) "
                                        "OR Pentrac NOT IN (SELECT PentracPartName FROM Matl)"))
                .toInt(),
            0);
    }

    void synonymGroups_data() {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("galvanized") << QStringList{"GAL", "GALV", "GALVANIZED"};
        QTest::newRow("elbow") << QStringList{"ELL", "ELBOW"};
        QTest::newRow("black") << QStringList{"BLK", "BLACK"};
    }
    void synonymGroups() {
        QFETCH(QStringList, words);
        QSet<QString> groups;
        // Each word must occur exactly once in Synonyms, and all words of a case must share one
        // group, so the set ends with a single entry.
        for (const QString& word : words) {
            const QStringList found = Column(
                file(QStringLiteral("Matl.mdb")),
                QStringLiteral("SELECT \"Group\" FROM Synonyms WHERE Word = '%1'").arg(word), QStringLiteral("Group"));
            QCOMPARE(found.size(), 1);
            groups.insert(found.first());
        }
        QCOMPARE(groups.size(), 1);
    }

    void book() {
        const QString book = file(QLatin1String(DemoData::BookName));
        // The book must hold exactly the requested number of parts, and its System row must carry
        // the first company's name and warehouse.
        QCOMPARE(Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts")).toInt(), m_options.parts);
        const DemoCatalog catalog = DemoData::catalog(m_options);
        const DemoCompany company = DemoData::companies(m_options, catalog).first();
        QCOMPARE(Scalar(book, QStringLiteral("SELECT Company FROM System")).toString(), company.company);
        QCOMPARE(Scalar(book, QStringLiteral("SELECT Warehouse FROM System")).toString(), company.warehouse);
        QCOMPARE(Scalar(book, QStringLiteral("SELECT Version FROM System")).toInt(), FormatVersion::Current);
        QCOMPARE(Scalar(book, QStringLiteral("SELECT OldPrb FROM System")).toString(),
                 QLatin1String(DemoData::OldBookName));
        // The price date is a constant, and olderBook requires the older book's date to sort
        // before it.
        QCOMPARE(Scalar(book, QStringLiteral("SELECT PriceDate FROM System")).toString(), QStringLiteral("2026-02-02"));
        QVERIFY(Scalar(book, QStringLiteral("SELECT Email FROM System")).toString().contains(QLatin1Char('@')));
        QCOMPARE(
            Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts WHERE Desc_Spanish IS NULL OR Desc_Spanish = ''"))
                .toInt(),
            0);
        QCOMPARE(
            Scalar(book, QStringLiteral(
                             "SELECT COUNT(*) FROM Parts WHERE GroupName IS NULL OR Kind IS NULL OR Finish IS NULL"))
                .toInt(),
            0);
        // Print marks on most parts, not all.
        const int printed = Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts WHERE PBinclude = 1")).toInt();
        // Strictly more than half and fewer than all: with 400 parts, any count from 201 to 399
        // passes.
        QVERIFY(printed > m_options.parts / 2 && printed < m_options.parts);
        // Rod and strut: a price per foot and the length as multiplier.
        QVERIFY(Scalar(book,
                       QStringLiteral(
                           "SELECT COUNT(*) FROM Parts WHERE Multiplier > 1.01 AND \"Desc\" LIKE '%$/FT, QTY=Length'"))
                    .toInt() > 0);
        // Category 07 pipe parts with a P abbreviation must all carry the length of 21 that
        // materialDatabase checks in Pipe.
        QCOMPARE(Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts WHERE CatNo = '07' AND PipeAbbr = 1 AND "
                                             "PipeMaxLength <> 21 AND Abbr LIKE 'P%'"))
                     .toInt(),
                 0);
        QVERIFY(Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts WHERE PipeAbbr = 1")).toInt() > 0);
        QVERIFY(Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts WHERE AltPentrac = 1")).toInt() > 0);
        QVERIFY(
            Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts WHERE PNGroupName = '20' AND Price > 0")).toInt() >
            0);
        QVERIFY(Scalar(book, QStringLiteral("SELECT COUNT(*) FROM Parts WHERE TechSpecURLavail = 1")).toInt() > 0);
        // Every abbreviation of a completed part has its row in the book's Abbr table.
        QCOMPARE(
            Scalar(book,
                   QStringLiteral(
                       "SELECT COUNT(*) FROM Parts WHERE PNGroupName <> '20' AND Abbr NOT IN (SELECT Abbr FROM Abbr)"))
                .toInt(),
            0);
        // Group codes and categories are those of the groups and category databases.
        const QStringList groupCodes = Column(file(QStringLiteral("Groups.mdb")),
                                              QStringLiteral("SELECT PN FROM GroupTypes"), QStringLiteral("PN"));
        const QStringList catNos = Column(file(QStringLiteral("PRBCats.mdb")),
                                          QStringLiteral("SELECT CatNo FROM Categories"), QStringLiteral("CatNo"));
        // Every distinct group code and category in the book must appear in Groups.mdb and
        // PRBCats.mdb. A failed read there gives an empty list, so every membership check fails.
        for (const QString& pn :
             Column(book, QStringLiteral("SELECT DISTINCT PNGroupName FROM Parts"), QStringLiteral("PNGroupName")))
            QVERIFY2(groupCodes.contains(pn), qPrintable(pn));
        for (const QString& cat :
             Column(book, QStringLiteral("SELECT DISTINCT CatNo FROM Parts"), QStringLiteral("CatNo")))
            QVERIFY2(catNos.contains(cat), qPrintable(cat));
        // At least one group must have a markup above 1 together with a discount factor below 1.
        QVERIFY(Scalar(file(QStringLiteral("Groups.mdb")),
                       QStringLiteral("SELECT COUNT(*) FROM GroupTypes WHERE ListMarkUp > 1 AND OnFactorDiscount < 1"))
                    .toInt() > 0);
    }

    // The older book holds the same company's parts with some prices lower.
    void olderBook() {
        const QString book = file(QLatin1String(DemoData::BookName));
        const QString old = file(QLatin1String(DemoData::OldBookName));
        QCOMPARE(Scalar(old, QStringLiteral("SELECT Company FROM System")),
                 Scalar(book, QStringLiteral("SELECT Company FROM System")));
        QVERIFY(Scalar(old, QStringLiteral("SELECT PriceDate FROM System")).toString() < QStringLiteral("2026-02-02"));
        QHash<QString, double> current;
        Connection db;
        QVERIFY(db.open(book, DatabasePassword()));
        DataSet parts(&db);
        QVERIFY(parts.open(QStringLiteral("SELECT PentracPartName, Price FROM Parts")));
        for (parts.first(); !parts.eof(); parts.next())
            current.insert(parts.text(QStringLiteral("PentracPartName")), parts.number(QStringLiteral("Price")));
        // The connection is reopened on the older book and the same DataSet is reused. Prices are
        // matched by part name, so a name missing from the current book fails.
        QVERIFY(db.open(old, DatabasePassword()));
        QVERIFY(parts.open(QStringLiteral("SELECT PentracPartName, Price FROM Parts")));
        int same = 0, lower = 0, higher = 0;
        for (parts.first(); !parts.eof(); parts.next()) {
            const QString name = parts.text(QStringLiteral("PentracPartName"));
            QVERIFY2(current.contains(name), qPrintable(name));
            const double price = parts.number(QStringLiteral("Price"));
            (qAbs(price - current.value(name)) < 0.0005 ? same : price < current.value(name) ? lower : higher)++;
        }
        // No price may rise, some must fall, and unchanged prices must outnumber lowered ones.
        QCOMPARE(higher, 0);
        QVERIFY(lower > 0);
        QVERIFY(same > lower);
    }

    // The Pentrac file by its column rules, and its parts against the book and the material database.
    void pentracFile() {
        const QList<QByteArray> lines = Lines(firstPriceFile());
        QVERIFY(lines.size() > 2);
        const QByteArray heading = lines.first();
        QVERIFY(heading.startsWith("HVR Code"));
        // indexOf is zero-based and the writer's columns are one-based, hence the +1. The price
        // heading is found with its leading space.
        QCOMPARE(heading.indexOf("Description") + 1, PriceFileWriter::DescriptionColumn);
        QCOMPARE(heading.indexOf("UM") + 1, PriceFileWriter::UnitColumn);
        QCOMPARE(heading.indexOf(" Net-Price") + 1, PriceFileWriter::PriceColumn);

        const QSet<QString> matl = [&] {
            const QStringList names =
                Column(file(QStringLiteral("Matl.mdb")), QStringLiteral("SELECT PentracPartName FROM Matl"),
                       QStringLiteral("PentracPartName"));
            return QSet<QString>(names.cbegin(), names.cend());
        }();
        Connection db;
        QVERIFY(db.open(file(QLatin1String(DemoData::BookName)), DatabasePassword()));
        DataSet book(&db);
        QVERIFY(book.open(QStringLiteral("SELECT * FROM Parts")));
        // Maps each part name to its row number, so each price line can move the data set to its
        // part.
        QHash<QString, qsizetype> bookRow;
        for (book.first(); !book.eof(); book.next())
            bookRow.insert(book.text(QStringLiteral("PentracPartName")), book.recNo());

        QSet<QString> units;
        int labor = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const PentracLine line = ParsePentrac(lines[i]);
            // Every line, labor included, needs a name and a positive price, and the name must be
            // a part name of the material database.
            QVERIFY2(!line.name.isEmpty() && line.price > 0, lines[i].constData());
            QVERIFY2(matl.contains(line.name), qPrintable(line.name));
            // Names starting with M= are labor. They are counted and skip the unit and book
            // checks.
            if (line.name.startsWith(QLatin1String("M="))) {
                ++labor;
                continue;
            }
            units.insert(line.unit);
            if (!bookRow.contains(line.name))
                continue; // replaced by the warehouse's alternative part name
            QVERIFY(book.moveTo(bookRow.value(line.name)));
            QCOMPARE(book.text(QStringLiteral("ImportedDesc")).trimmed(), line.desc);
            // The book's price comes from the file's price: a C price is divided by 100 (250.00
            // gives 2.5), and a pipe part whose unit is not FT is divided by PipeMaxLength (42.00
            // with length 21 gives 2.0). The result is then rounded to three decimals.
            double expected = line.price;
            if (line.unit == QLatin1String("C"))
                expected /= 100;
            else if (line.unit != QLatin1String("FT") && book.truth(QStringLiteral("PipeAbbr")))
                expected /= book.number(QStringLiteral("PipeMaxLength"));
            QVERIFY2(qAbs(book.number(QStringLiteral("Price")) - RoundTo(expected, 3)) < 1e-9, qPrintable(line.name));
        }
        QVERIFY(labor > 0);
        // Among the lines that are not labor, exactly these three units occur: all of them and no
        // others.
        QCOMPARE(units, (QSet<QString>{"EA", "FT", "C"}));
        // Every part of the book that is no labor comes from the price file.
        int fromFile = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString name = ParsePentrac(lines[i]).name;
            fromFile += bookRow.contains(name) && !name.startsWith(QLatin1String("M=")) ? 1 : 0;
        }
        // The count of non-labor lines that name a book part must equal the book's parts outside
        // group 20.
        QCOMPARE(fromFile,
                 m_options.parts - Scalar(file(QLatin1String(DemoData::BookName)),
                                          QStringLiteral("SELECT COUNT(*) FROM Parts WHERE PNGroupName = '20'"))
                                       .toInt());
    }

    void legacyFile() {
        // Legacy lines have no heading. Characters 1 to 6 hold a PartNo of the material database,
        // 8 to 45 a description that must not be blank, and 47 to 57 a positive price.
        const QList<QByteArray> lines = Lines(file(QLatin1String(DemoData::LegacyFileName)));
        QVERIFY(lines.size() > 10);
        const QStringList numbers = Column(file(QStringLiteral("Matl.mdb")), QStringLiteral("SELECT PartNo FROM Matl"),
                                           QStringLiteral("PartNo"));
        const QSet<QString> known(numbers.cbegin(), numbers.cend());
        int labor = 0;
        for (const QByteArray& line : lines) {
            QVERIFY(!line.startsWith("HVR Code"));
            QVERIFY2(known.contains(QString::fromLatin1(line.left(6))), line.constData());
            bool ok = false;
            QVERIFY2(QString::fromLatin1(line.mid(46, 11)).trimmed().toDouble(&ok) > 0 && ok, line.constData());
            QVERIFY(!line.mid(7, 38).trimmed().isEmpty());
            // Lines starting with 99 are counted as labor, and at least one must exist.
            labor += line.startsWith("99") ? 1 : 0;
        }
        QVERIFY(labor > 0);
    }

    void spreadsheet() {
        // Row 0 is the heading. The second cell holds the part name and the sixth holds the price.
        auto sheet = ReadXlsx(file(QLatin1String(DemoData::SpreadsheetFileName)));
        QVERIFY2(sheet, qPrintable(sheet ? QString() : sheet.error()));
        QVERIFY(sheet->rows.size() > 10);
        QCOMPARE(sheet->rows.first().value(1), QStringLiteral("HVR Code"));
        const QStringList names =
            Column(file(QLatin1String(DemoData::BookName)), QStringLiteral("SELECT PentracPartName FROM Parts"),
                   QStringLiteral("PentracPartName"));
        const QSet<QString> inBook(names.cbegin(), names.cend());
        int found = 0;
        for (qsizetype r = 1; r < sheet->rows.size(); ++r) {
            QVERIFY(sheet->rows[r].value(5).toDouble() > 0);
            found += inBook.contains(sheet->rows[r].value(1)) ? 1 : 0;
        }
        // Integer division: with 101 rows the bound is 101 * 9 / 10 = 90, so more than 90 rows
        // must name a book part. The heading row is counted in the size but is never checked.
        QVERIFY(found > sheet->rows.size() * 9 / 10);
    }

    void companies() {
        const QString companies = file(QStringLiteral("PrbComp.mdb"));
        // Each company's PentracCustomerID must name an existing ID.TXT price file in the demo
        // folder, and each company's warehouse must be the warehouse of some branch.
        QCOMPARE(Scalar(companies, QStringLiteral("SELECT COUNT(*) FROM Company")).toInt(), m_options.companies);
        for (const QString& id : Column(companies, QStringLiteral("SELECT PentracCustomerID FROM Company"),
                                        QStringLiteral("PentracCustomerID")))
            QVERIFY2(QFile::exists(file(id + QStringLiteral(".TXT"))), qPrintable(id));
        const QStringList warehouses =
            Column(file(QStringLiteral("Matl.mdb")), QStringLiteral("SELECT Warehouse FROM Branches"),
                   QStringLiteral("Warehouse"));
        for (const QString& warehouse :
             Column(companies, QStringLiteral("SELECT Warehouse FROM Company"), QStringLiteral("Warehouse")))
            QVERIFY2(warehouses.contains(warehouse), qPrintable(warehouse));
    }

    // Small books for other tests: the size asked for, from the same catalog.
    void smallBook_data() {
        QTest::addColumn<int>("parts");
        QTest::newRow("one") << 1;
        QTest::newRow("twelve") << 12;
        // 5000 is well above the 400 parts of SmallOptions. The distinct-name count shows that
        // every part still gets its own name.
        QTest::newRow("past the base catalog") << 5000;
    }
    void smallBook() {
        QFETCH(int, parts);
        DemoOptions options = SmallOptions();
        options.parts = parts;
        const QString path = m_dir.filePath(QStringLiteral("small-%1.prb").arg(parts));
        auto written = DemoData::writeBook(path, options);
        QVERIFY2(written, qPrintable(written ? QString() : written.error()));
        QCOMPARE(Scalar(path, QStringLiteral("SELECT COUNT(*) FROM Parts")).toInt(), parts);
        QCOMPARE(Scalar(path, QStringLiteral("SELECT COUNT(DISTINCT PentracPartName) FROM Parts")).toInt(), parts);
    }

    void unwritableFolder() {
        // A plain file stands where a folder is needed, so writing under blocker/sub fails, and
        // the error must name the blocking file.
        const QString blocker = m_dir.filePath(QStringLiteral("a-file"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        auto result = DemoData::writeAll(blocker + QStringLiteral("/sub"), m_options);
        QVERIFY(!result);
        QVERIFY(result.error().contains(QStringLiteral("a-file")));
    }

    void arguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // empty: accepted
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("companies");
        QTest::addColumn<qulonglong>("seed");
        // A folder alone yields 3000 parts, 5 companies and seed 1.
        QTest::newRow("folder only") << QStringList{"/tmp/x"} << "" << 3000 << 5 << 1ULL;
        // The folder x may stand between options.
        QTest::newRow("all options") << QStringList{"--parts", "100000", "x", "--companies", "2", "--seed", "42"} << ""
                                     << 100000 << 2 << 42ULL;
        QTest::newRow("no folder") << QStringList{"--parts", "10"} << "a folder is needed" << 0 << 0 << 0ULL;
        QTest::newRow("two folders") << QStringList{"a", "b"} << "only one folder" << 0 << 0 << 0ULL;
        // Zero is rejected with the same message as non-numeric text, so a part count must be at
        // least 1.
        QTest::newRow("parts zero") << QStringList{"a", "--parts", "0"} << "--parts needs a whole number" << 0 << 0
                                    << 0ULL;
        QTest::newRow("parts text") << QStringList{"a", "--parts", "many"} << "--parts needs a whole number" << 0 << 0
                                    << 0ULL;
        QTest::newRow("value missing") << QStringList{"a", "--seed"} << "--seed needs a value" << 0 << 0 << 0ULL;
        // The seed is unsigned, so -1 is rejected as not a whole number.
        QTest::newRow("negative seed") << QStringList{"a", "--seed", "-1"} << "--seed needs a whole number" << 0 << 0
                                       << 0ULL;
        QTest::newRow("unknown option") << QStringList{"a", "--size", "1"} << "unknown option" << 0 << 0 << 0ULL;
    }
    void arguments() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const auto parsed = DemoArguments::parse(arguments);
        // An empty error column means parsing must succeed with the listed values. Otherwise the
        // error must start with the given text.
        if (!error.isEmpty()) {
            QVERIFY(!parsed);
            QVERIFY2(parsed.error().startsWith(error), qPrintable(parsed.error()));
            return;
        }
        QVERIFY2(parsed, qPrintable(parsed ? QString() : parsed.error()));
        QFETCH(int, parts);
        QFETCH(int, companies);
        QFETCH(qulonglong, seed);
        QCOMPARE(parsed->options.parts, parts);
        QCOMPARE(parsed->options.companies, companies);
        QCOMPARE(parsed->options.seed, seed);
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_DemoData.moc"
