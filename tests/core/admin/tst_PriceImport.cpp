/*
 * Exercises the price import end to end with the Qt Test framework. It covers the fixed-column
 * Pentrac and Zorvan text readers, line splitting and encoding detection, the material database
 * rules that complete each item, and RunPriceImport writing a price book. Each test gets a fresh
 * TestEnvironment in init(), along with the two schema databases that request() points every
 * import at, and cleanup() drops it, so no test sees another test's files. The helpers in the
 * anonymous namespace build fixed-width lines and a small material database, and they read book
 * rows back as name-to-value maps. Tests compare those maps field by field or against a reference
 * book made by a second import, and the environment's prompter records the messages an import
 * shows so the failure tests can read them back.
 */
#include "TestEnvironment.h"

#include "admin/MaterialRules.h"
#include "admin/PriceFileReader.h"
#include "admin/PriceImport.h"
#include "demo/DemoData.h"
#include "demo/DemoPriceList.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "print/PrintSettingsFile.h"
#include "print/SheetMarks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>

namespace {

// Shared by every database these tests create or open and by every ImportRequest, so every create,
// open and import here must use this same value.
const QString password = QStringLiteral("qzj");

// Builds one fixed-width Pentrac line: the name is padded or cut to 18 characters, the description
// to 35 and the unit to 2, and then the price is right-aligned in 12. This puts the unit at column
// 54 and the price field at column 56, counting from 1. PentracLine("BPIPE2", "BLK PIPE", "EA",
// "63.00") is 18 + 35 + 2 + 12 = 67 bytes.
QByteArray PentracLine(const QString& name, const QString& desc, const QString& unit, const QString& price) {
    // The price is padded but never cut, because rightJustified gets no truncate flag, so a price
    // longer than 12 characters makes the line longer and shifts nothing before it; toLatin1 turns
    // characters outside Latin-1 into a replacement byte.
    return (name.leftJustified(18, QLatin1Char(' '), true) + desc.leftJustified(35, QLatin1Char(' '), true) +
            unit.leftJustified(2, QLatin1Char(' '), true) + price.rightJustified(12, QLatin1Char(' ')))
        .toLatin1();
}

QByteArray Heading(const QString& words) {
    // Padding "HVR Code" to 18 characters makes the heading's words start at column 19, the column
    // where a Pentrac description starts, so the reader can find its columns by where the words of
    // the heading stand.
    return (QStringLiteral("HVR Code").leftJustified(18, QLatin1Char(' ')) + words).toLatin1();
}

// Description from 19, UM at 54, the price from 56 (the blank before "Net-Price").
const QByteArray heading =
    Heading(QStringLiteral("Description").leftJustified(35, QLatin1Char(' ')) + QStringLiteral("UM Net-Price"));

// Builds a headingless Zorvan line: the number is padded or cut to 6, then a blank, the
// description padded or cut to 38, another blank, and the price right-aligned in 11, for 57 bytes
// in all when the price fits.
QByteArray LegacyLine(const QString& number, const QString& desc, const QString& price) {
    return (number.leftJustified(6, QLatin1Char(' '), true) + QLatin1Char(' ') +
            desc.leftJustified(38, QLatin1Char(' '), true) + QLatin1Char(' ') +
            price.rightJustified(11, QLatin1Char(' ')))
        .toLatin1();
}

// A small material database: plant "NORT" has fab shop 3; every row tells one rule.
QString MakeMaterial(const QString& path, int adminVersion = 1905) {
    // Any failure returns an empty string, which tests such as materialRules check with isEmpty; a
    // partly built file may remain at path.
    if (!CreateDatabaseFromSchema(path, QStringLiteral("Matl"), password))
        return {};
    Connection c;
    if (!c.open(path, password))
        return {};
    // The rows are tied together as follows. Branch NO has warehouse NORT and FabID 3, which is
    // the branch that the Branch3 columns describe. Outlet WOA has Branch3 0 and WOB has Branch3
    // 1, and both sit in group G1. ALTNAME maps to list L500, the list of ORIGNAME. The labor
    // lists L900 and L901 are the ListNo of LABOR1 and LABOR2, whose Abbr values WLB and WLA are
    // the Labor of outlets WOB and WOA. At a factor of 1.2, LaborCost 12.5 becomes 15.
    const QStringList sql = {
        QStringLiteral("INSERT INTO System (AdminVersion) VALUES (%1)").arg(adminVersion),
        "INSERT INTO Branches (BranchCode, Name, Warehouse, Email, EmailCC, FabID, SortOrder, XMLavailable) VALUES "
        "('NO', 'North', 'NORT', 'po@north.test', 'cc@north.test', 3, 1, 1), "
        "('SO', 'South', 'SOUT', '', '', 4, 2, 0)",
        "INSERT INTO Pipe (Abbr, MaxLen, SortOrder) VALUES ('BP2', 21, 1)",
        "INSERT INTO Finishes (Finish, LabelFinish, SortOrder) VALUES ('Brass', 'Brs', 1)",
        "INSERT INTO Abbr (Abbr, \"Desc\", Desc_Spanish, TechSpecURL) VALUES "
        "('BP2', 'PIPE SCH10 BLACK', 'TUBO SCH10 NEGRO', 'https://spec.test/bp2'), "
        "('ROD38', 'THREADED ROD PER FT', 'VARILLA POR PIE', ''), "
        "('ROD12', 'ROD CUT PER FT', '', ''), "
        "('GV', 'GATE VALVE', 'VALVULA', ''), "
        "('WOA', 'WELD OUTLET A', '', ''), ('WOB', 'WELD OUTLET B', '', ''), "
        "('EL90', 'ELBOW 90', 'CODO 90', ''), "
        "('WLB', 'WELD LABOR B', 'SOLDADURA B', ''), ('WLA', 'WELD LABOR A', '', '')",
        "INSERT INTO Outlets (Abbr, \"Group\", Labor, SortOrder, Branch3) VALUES "
        "('WOA', 'G1', 'WLA', 1, 0), ('WOB', 'G1', 'WLB', 2, 1)",
        "INSERT INTO AltPentrac (Pentrac, Warehouse, ListNo) VALUES ('ALTNAME', 'NORT', 'L500')",
        "INSERT INTO LaborCost (ListNo, Cost3) VALUES ('L900', 12.5), ('L901', 20)",
        "INSERT INTO Matl (PartNo, PentracPartName, ListNo, CatNo, PNGroupName, Abbr, Size1, Size2, Finish, GroupName, "
        "Kind, Type, Branch3) VALUES "
        "('071001', 'BPIPE2', 'L100', '07', '10', 'BP2', 2, 0, 'Black', 'Pipe', 'Pipe', 'Sch10', 1), "
        "('102001', 'ROD38', 'L200', '10', '30', 'ROD38', 0.375, 12, 'Galvanized', 'Rod', 'Rod', 'All', 1), "
        "('102002', 'ROD12', 'L201', '10', '30', 'ROD12', 0.5, 0, 'Galvanized', 'Rod', 'Rod', 'All', 1), "
        "('063001', 'VALVEBR', 'L300', '06', '40', 'GV', 2, 0, 'Galvanized', 'Valves', 'Gate', 'Brass', 1), "
        "('054001', 'OUT2', 'L400', '05', '50', 'WOA', 2, 1, 'Black', 'Outlets', 'Weld', 'A', 1), "
        "('054002', 'OUT2', 'L401', '05', '50', 'WOB', 2, 1, 'Black', 'Outlets', 'Weld', 'B', 1), "
        "('015001', 'ORIGNAME', 'L500', '01', '60', 'EL90', 2, 0, 'Black', 'Fittings', 'Elbow', '90', 1), "
        "('189001', 'LABOR1', 'L900', '18', '20', 'WLB', 2, 0, 'Black', 'Labor', 'Weld', 'B', 1), "
        "('189002', 'LABOR2', 'L901', '18', '20', 'WLA', 2, 0, 'Black', 'Labor', 'Weld', 'A', 1)",
    };
    // The statements run in list order because later rows refer to earlier ones by value, and the
    // first failing statement ends the build with an empty result.
    for (const QString& statement : sql) {
        if (!c.exec(statement))
            return {};
    }
    return path;
}

// Reads every row of the query into a map from field name to value, so two books compare with one
// QCOMPARE. The default query orders by ID. A failed open or query gives an empty list, which
// looks the same as an empty book, so callers check counts before trusting an empty result.
QList<QVariantMap> BookRows(const QString& path,
                            const QString& sql = QStringLiteral("SELECT * FROM Parts ORDER BY ID")) {
    QList<QVariantMap> rows;
    Connection c;
    if (!c.open(path, password))
        return rows;
    DataSet ds(&c);
    if (!ds.open(sql))
        return rows;
    for (ds.first(); !ds.eof(); ds.next()) {
        QVariantMap row;
        // Each field of the current row is read through its name, so the map holds exactly the
        // columns that the query returns.
        for (const QString& name : ds.fieldNames())
            row.insert(name, ds.field(name));
        rows.append(row);
    }
    return rows;
}

// Returns the row whose PentracPartName equals name, skipping the first `occurrence` matches, or
// an empty map when there are not that many. Because of &&, occurrence counts down only on
// matching rows. With occurrence 1, the first match tests 1 == 0, which is false, and leaves 0;
// the second match returns. An empty map lets tests assert that a part is absent with isEmpty.
QVariantMap RowNamed(const QList<QVariantMap>& rows, const QString& name, int occurrence = 0) {
    for (const QVariantMap& row : rows) {
        if (row.value(QStringLiteral("PentracPartName")).toString() == name && occurrence-- == 0)
            return row;
    }
    return {};
}

QStringList FilesIn(const QString& folder) {
    // Hidden files are listed too, so any file an import leaves behind in the books folder shows
    // up in the comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class tst_PriceImport : public QObject {
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so each test slot works under its own root.
    std::unique_ptr<TestEnvironment> m_env;
    // The folder imports write their books into; it ends in a slash so that book names can be
    // appended directly.
    QString m_books;

    // A demo data set of this size in demoFolder(); its companies (none when it was not written).
    QList<DemoCompany> writeDemo(int parts, int companies) {
        DemoOptions options;
        options.parts = parts;
        options.companies = companies;
        options.password = password;
        // A failed write returns an empty list, so a caller that needs companies checks for
        // isEmpty, as the shared-plant test does.
        if (!DemoData::writeAll(demoFolder(), options))
            return {};
        // The companies are derived from the same options and catalog that writeAll used, so they
        // describe the files just written.
        return DemoData::companies(options, DemoData::catalog(options));
    }
    // Ends in a slash because callers append file names such as Matl.mdb directly.
    QString demoFolder() const { return m_env->root() + QStringLiteral("demo/"); }

    // The request that every import test starts from, after which each test overrides single
    // fields. It uses plant NORT, includes labor at a factor given as the text "1.2", and writes
    // Test-Base.prb into m_books with the two templates made in init. With procedureMode on, an
    // existing book is replaced without the replace question that failuresLeaveNoBook answers in
    // interactive mode.
    ImportRequest request(const QString& source, const QString& matl) {
        ImportRequest r;
        r.sourcePath = source;
        r.matlPath = matl;
        r.password = password;
        r.plant = QStringLiteral("NORT");
        r.includeLabor = true;
        r.laborFactorText = QStringLiteral("1.2");
        r.targetFolder = m_books;
        r.targetName = QStringLiteral("Test-Base.prb");
        r.templatePath = m_env->root() + QStringLiteral("PrbInit.mdb");
        r.categoriesPath = m_env->root() + QStringLiteral("PRBCats.mdb");
        r.programVersion = QStringLiteral("2.2.2");
        r.company.name = QStringLiteral("Acme Sprinkler Co");
        r.procedureMode = true;
        return r;
    }

private Q_SLOTS:
    // Each slot gets a new environment; the two schema databases are created at the exact paths
    // that request() sets as templatePath and categoriesPath.
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_books = m_env->root() + QStringLiteral("books/");
        QDir().mkpath(m_books);
        QVERIFY(CreateDatabaseFromSchema(m_env->root() + QStringLiteral("PrbInit.mdb"), QStringLiteral("PrbInit"),
                                         password));
        QVERIFY(CreateDatabaseFromSchema(m_env->root() + QStringLiteral("PRBCats.mdb"), QStringLiteral("PRBCats"),
                                         password));
    }
    // Dropping the environment after each slot keeps one test's books and source files away from
    // the next.
    void cleanup() { m_env.reset(); }

    // Each row feeds one optional heading line and then one data line to a single reader; an empty
    // headingLine means the reader sees no heading and reads the Zorvan layout.
    void textLines_data() {
        QTest::addColumn<QByteArray>("headingLine");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("skipLabor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<double>("price");
        // an empty name means no item
        QTest::newRow("pentrac each") << heading << PentracLine("BPIPE2", "BLK PIPE", "EA", "63.00") << true << "BPIPE2"
                                      << "BLK PIPE" << 63.0;
        // 1.2345 scaled is 1234.5, which rounds half to even
        QTest::newRow("per hundred") << heading << PentracLine("HNG1", "HANGER", "C", "123.45") << true << "HNG1"
                                     << "HANGER" << 1.234;
        // This heading has no "UM", and "Net-Price" starts at column 57, so the unit is still read
        // at 54. There "C" means per hundred, so 200.00 gives 2.0.
        QTest::newRow("no UM reads the unit from 54")
            << Heading(QStringLiteral("Description").leftJustified(38, QLatin1Char(' ')) + QStringLiteral("Net-Price"))
            << PentracLine("HNG1", "HANGER", "C", "200.00") << true << "HNG1"
            << "HANGER" << 2.0;
        // Without "Net-Price", the price is read from column 56; unit EA keeps 7.5 as it is.
        QTest::newRow("no Net-Price reads from 56")
            << Heading(QStringLiteral("Description").leftJustified(35, QLatin1Char(' ')) + QStringLiteral("UM Price"))
            << PentracLine("X1", "THING", "EA", "7.5") << true << "X1"
            << "THING" << 7.5;
        // A line shorter than the description column is still an item, with the whole line as its
        // name, an empty description and price 0.
        QTest::newRow("short line") << heading << QByteArray("SHORT") << true << "SHORT"
                                    << "" << 0.0;
        // With skipLabor true, an M=LABOR line reads successfully but gives no item.
        QTest::newRow("labor line skipped") << heading << PentracLine("M=LABOR", "SHOP", "EA", "30") << true << ""
                                            << "" << 0.0;
        // The same line with skipLabor false is an ordinary item priced at 30.
        QTest::newRow("labor line kept") << heading << PentracLine("M=LABOR", "SHOP", "EA", "30") << false << "M=LABOR"
                                         << "SHOP" << 30.0;
        // Headingless rows are Zorvan lines: the name stays empty, so textLines compares the
        // Zorvan number instead, which it fixes at 071001 for every such row.
        QTest::newRow("zorvan") << QByteArray()
                                << LegacyLine(QStringLiteral("071001"), QStringLiteral("BLK PIPE 2 SCH10"),
                                              QStringLiteral("63.00"))
                                << true << ""
                                << "BLK PIPE 2 SCH10" << 63.0;
        // This Zorvan line yields no item when skipLabor is true, shown by the empty name and
        // description.
        QTest::newRow("zorvan labor skipped")
            << QByteArray() << LegacyLine(QStringLiteral("991001"), QStringLiteral("LABOR"), QStringLiteral("12.00"))
            << true << ""
            << "" << 0.0;
    }
    // readLine returns a result with two layers. The outer result is success or an error message,
    // and the inner optional is the item or nothing. The heading must be read first, because it
    // sets the columns for the lines that follow, and it reads as a success with no item.
    void textLines() {
        QFETCH(QByteArray, headingLine);
        QFETCH(QByteArray, line);
        QFETCH(bool, skipLabor);
        QFETCH(QString, name);
        QFETCH(QString, desc);
        QFETCH(double, price);
        TextPriceListReader reader(skipLabor);
        if (!headingLine.isEmpty())
            QVERIFY(reader.readLine(headingLine).value() == std::nullopt);
        const auto item = reader.readLine(line);
        QVERIFY(item.has_value());
        // An empty name together with an empty description is the data rows' way of saying that
        // the line is read without error but gives no item.
        if (name.isEmpty() && desc.isEmpty()) {
            QVERIFY(!item->has_value());
            return;
        }
        QVERIFY(item->has_value());
        const ImportedPart& part = **item;
        // Zorvan rows are checked by their part number and Pentrac rows by their name, so one
        // check serves both layouts.
        QCOMPARE(headingLine.isEmpty() ? part.zorvan.trimmed() : part.pentracPartName,
                 headingLine.isEmpty() ? QStringLiteral("071001") : name);
        QCOMPARE(part.desc.trimmed(), desc);
        // Prices are doubles, so they are compared within half of the third decimal rather than
        // exactly; the message prints the value that was actually read.
        QVERIFY2(qAbs(part.price - price) < 0.0005, qPrintable(QString::number(part.price)));
    }

    // Each of these lines, read with no heading, must fail outright. A Zorvan price that is not a
    // number fails here, while a Pentrac price that is not a number is read leniently in
    // unreadablePrices.
    void badTextLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("zorvan price no number")
            << LegacyLine(QStringLiteral("071001"), QStringLiteral("BLK PIPE"), QStringLiteral("abc"));
        QTest::newRow("zorvan line too short") << QByteArray("071001 BLK");
        QTest::newRow("zorvan exponent") << LegacyLine(QStringLiteral("071001"), QStringLiteral("BLK PIPE"),
                                                       QStringLiteral("1e30"));
        QTest::newRow("zorvan infinity") << LegacyLine(QStringLiteral("071001"), QStringLiteral("BLK PIPE"),
                                                       QStringLiteral("inf"));
        // The explicit length of 11 keeps the embedded NUL and the bytes after it; built from a
        // char pointer alone, the array would end at the NUL.
        QTest::newRow("binary") << QByteArray("HVR\0Code\x01\x02", 11);
        // A 100000-byte line with no line end and no heading must also give the format error.
        QTest::newRow("endless line") << QByteArray(100000, 'x');
    }
    void badTextLines() {
        QFETCH(QByteArray, line);
        TextPriceListReader reader(true);
        const auto item = reader.readLine(line);
        QVERIFY(!item.has_value());
        QCOMPARE(item.error(), QStringLiteral("Import file not correctly formatted."));
    }

    // Lines end in CR LF, LF or a CR alone, also where a CR LF is split between two reads.
    void lineEnds_data() {
        // Each row gives raw bytes and the lines expected from them, with the line ends removed.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList three = {QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("c")};
        QTest::newRow("crlf") << QByteArray("a\r\nbb\r\nc\r\n") << three;
        QTest::newRow("lf") << QByteArray("a\nbb\nc") << three;
        QTest::newRow("cr") << QByteArray("a\rbb\rc\r") << three;
        // The second CR ends an empty line, the LF ends "bb", and the CR LF ends another empty
        // line, which gives five lines, two of them empty.
        QTest::newRow("mixed, empty lines") << QByteArray("a\r\rbb\n\r\nc") << QStringList{"a", "", "bb", "", "c"};
        const QByteArray longLine(65535, 'x');
        // The long line comes back whole as one line, followed by "c". This shows that its CR LF
        // counts as one line end and not as a CR followed by an empty line ended by LF. The
        // trailing lone CR ends "c".
        QTest::newRow("crlf across reads") << longLine + "\r\nc\r" << QStringList{QString::fromLatin1(longLine), "c"};
        // Empty input gives no lines and leaves lineNumber at 0.
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        PriceFileLines reader(buffer);
        QStringList read;
        // The limit of 70000 is above the 65535-byte line, so no row here trips tooLong; next
        // returns an empty optional when the input is done.
        while (const auto line = reader.next(70000))
            read << QString::fromLatin1(*line);
        QVERIFY(!reader.tooLong());
        QCOMPARE(read, lines);
        // lineNumber counts every line returned, empty ones included, so it must equal the number
        // of expected lines.
        QCOMPARE(reader.lineNumber(), lines.size());
    }

    void encodingDetection_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        // Plain ASCII does not count as UTF-8, so a file with only ASCII bytes is read the same
        // way as a Windows-1252 file.
        QTest::newRow("ascii") << QByteArray("PIPE 2\n") << false;
        QTest::newRow("utf-8") << QByteArray("CAF\xC3\x89 \xC2\xBD\n") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "030\n")
                                         << true;
        // Lone high bytes that do not form a valid sequence mean Windows-1252.
        QTest::newRow("windows-1252") << QByteArray("CAF\xC9 \xBD\n") << false;
        // A multibyte sequence cut off at the end of the data, an overlong form and a surrogate
        // are all not taken as UTF-8.
        QTest::newRow("cut sequence") << QByteArray("CAF\xC3") << false;
        QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    }
    void encodingDetection() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // Detection reads from the device, so the position check that follows proves it rewinds to
        // 0 and the line reader still sees the first byte.
        QCOMPARE(DetectPriceFileEncoding(buffer) == PriceFileEncoding::Utf8, utf8);
        QCOMPARE(buffer.pos(), 0);
    }

    // A price list of any of the three line ends, and saved in UTF-8 or Windows-1252, gives the same book.
    void lineEndsAndEncodingsGiveTheSameBook_data() {
        // The test rows mix line ends and encodings, and each row is compared with one reference
        // book.
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<bool>("utf8");
        QTest::newRow("crlf, windows-1252") << QByteArray("\r\n") << false;
        QTest::newRow("cr, windows-1252") << QByteArray("\r") << false;
        QTest::newRow("lf, utf-8") << QByteArray("\n") << true;
        // With a CR line end, the UTF-8 file gets a byte-order mark; the LF row has none and must
        // be recognised by its multibyte characters alone.
        QTest::newRow("cr, utf-8 with mark") << QByteArray("\r") << true;
    }
    void lineEndsAndEncodingsGiveTheSameBook() {
        QFETCH(QByteArray, lineEnd);
        QFETCH(bool, utf8);
        const QString matl = MakeMaterial(m_env->root() + QStringLiteral("Matl.mdb"));
        // The valve line contains non-ASCII characters that all lie in Latin-1, where Windows-1252
        // gives them the same bytes, so toLatin1 writes a correct Windows-1252 file.
        const QStringList lines = {
            QString::fromLatin1(heading), QString::fromLatin1(PentracLine("BPIPE2", "BLK PIPE", "EA", "63.00")),
            QStringLiteral("VALVEBR").leftJustified(18) + QStringLiteral("VÁLVULA ½ LATÓN").leftJustified(35) +
                QStringLiteral("EA") + QStringLiteral("12.50").rightJustified(12),
            QString::fromLatin1(PentracLine("HNG1", "HANGER", "C", "123.45"))};
        const auto file = [&](bool asUtf8, const QByteArray& end) {
            QByteArray bytes = asUtf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
            if (asUtf8 && end == "\n")
                bytes.clear(); // no mark: told by its bytes alone
            for (const QString& line : lines)
                bytes += (asUtf8 ? line.toUtf8() : line.toLatin1()) + end;
            return bytes;
        };
        // The reference is always CR LF in Windows-1252 and goes to Ref-Base.prb, so that it does
        // not collide with Test-Base.prb from the row under test.
        ImportRequest reference = request(m_env->writeFile(QStringLiteral("src/REF.TXT"), file(false, "\r\n")), matl);
        reference.targetName = QStringLiteral("Ref-Base.prb");
        QVERIFY(RunPriceImport(reference).created);
        const ImportResult result =
            RunPriceImport(request(m_env->writeFile(QStringLiteral("src/P.TXT"), file(utf8, lineEnd)), matl));
        QVERIFY2(result.created, qPrintable(result.failure));
        QCOMPARE(result.unreadableCount, 0);
        const QList<QVariantMap> rows = BookRows(m_books + QStringLiteral("Test-Base.prb"));
        // The books are compared row for row in ID order, so encoding or line ends must not change
        // a price, a text or the order of the parts.
        QCOMPARE(rows, BookRows(m_books + QStringLiteral("Ref-Base.prb")));
        const QVariantMap valve = RowNamed(rows, QStringLiteral("VALVEBR"));
        // ImportedDesc keeps the accented characters, which shows that the bytes were decoded with
        // the detected encoding.
        QCOMPARE(valve.value(QStringLiteral("ImportedDesc")).toString().trimmed(), QStringLiteral("VÁLVULA ½ LATÓN"));
        QVERIFY(qAbs(valve.value(QStringLiteral("Price")).toDouble() - 12.5) < 0.0005);
        // HNG1 has unit C, so 123.45 per hundred becomes 1.234, the same as in textLines.
        QVERIFY(qAbs(RowNamed(rows, QStringLiteral("HNG1")).value(QStringLiteral("Price")).toDouble() - 1.234) <
                0.0005);
    }

    // A byte-order mark before a Zorvan list is no part of its first part number.
    void markBeforeZorvanList() {
        const QString matl = MakeMaterial(m_env->root() + QStringLiteral("Matl.mdb"));
        // The mark sits directly before the first Zorvan number, and the lines end in a lone CR.
        const QByteArray bytes =
            "\xEF\xBB\xBF" + LegacyLine(QStringLiteral("030"), QStringLiteral("CAP"), QStringLiteral("1.92")) + "\r" +
            LegacyLine(QStringLiteral("031"), QStringLiteral("CAP"), QStringLiteral("2.5")) + "\r";
        ImportRequest r = request(m_env->writeFile(QStringLiteral("src/Z.TXT"), bytes), matl);
        // Without labor, the book holds only the two file items, so rows.at(0) is the "030" line.
        r.includeLabor = false;
        QVERIFY(RunPriceImport(r).created);
        const QList<QVariantMap> rows = BookRows(m_books + QStringLiteral("Test-Base.prb"));
        QCOMPARE(rows.size(), 2);
        // The Zorvan field keeps its six-character padded column, "030" plus three blanks, which
        // shows that no mark bytes slipped into it.
        QCOMPARE(rows.at(0).value(QStringLiteral("Zorvan")).toString(), QStringLiteral("030   "));
        QVERIFY(qAbs(rows.at(0).value(QStringLiteral("Price")).toDouble() - 1.92) < 0.0005);
    }

    // Prices that are no plain number are read leniently but counted and listed; a file made
    // mostly of them is no price list.
    void unreadablePrices() {
        // Every third line gets a bad price, for i = 2, 5, …, 29, which makes 10 lines. The bad
        // prices cycle through "abc", "12,50", "1e3" and empty, so P2 gets "abc" and P5 gets
        // "12,50".
        const QString matl = MakeMaterial(m_env->root() + QStringLiteral("Matl.mdb"));
        QByteArray bytes = heading + "\r\n";
        const QStringList bad = {QStringLiteral("abc"), QStringLiteral("12,50"), QStringLiteral("1e3"), QString()};
        for (int i = 0; i < 30; ++i) {
            const QString price = i % 3 == 2 ? bad.at((i / 3) % bad.size()) : QStringLiteral("4.25");
            bytes +=
                PentracLine(QStringLiteral("P%1").arg(i), QStringLiteral("PART"), QStringLiteral("EA"), price) + "\r\n";
        }
        bytes += "\r\n"; // a blank line is no unreadable price
        ImportRequest r = request(m_env->writeFile(QStringLiteral("src/U.TXT"), bytes), matl);
        r.includeLabor = false;
        ImportResult result = RunPriceImport(r);
        QVERIFY2(result.created, qPrintable(result.failure));
        // The empty price and "1e3" count as unreadable too; the blank line at the end does not.
        QCOMPARE(result.unreadableCount, 10);
        QCOMPARE(result.unreadable.size(), 10);
        QCOMPARE(result.unreadable.at(0).number, 4); // the heading is line 1
        QVERIFY(result.unreadable.at(0).text.startsWith(QLatin1String("P2 ")));
        const QStringList report = UnreadableLinesReport(result);
        // The report is one summary line followed by one line for each of the 10 listed lines.
        QCOMPARE(report.size(), 11);
        QVERIFY2(report.at(0).startsWith(QLatin1String("10 line(s) had a price that is not a plain number")),
                 qPrintable(report.at(0)));
        QVERIFY2(report.at(2).startsWith(QLatin1String("   line 7: P5 ")), qPrintable(report.at(2)));
        // The lenient reading stays: "12,50" is 12, a word 0.
        const QList<QVariantMap> rows = BookRows(m_books + QStringLiteral("Test-Base.prb"));
        QVERIFY(qAbs(RowNamed(rows, QStringLiteral("P5")).value(QStringLiteral("Price")).toDouble() - 12.0) < 0.0005);
        QVERIFY(qAbs(RowNamed(rows, QStringLiteral("P2")).value(QStringLiteral("Price")).toDouble()) < 0.0005);

        // More than twenty: the first twenty listed, all counted.
        QByteArray many = heading + "\n";
        // 25 lines carry "n/a", which is more than the 20 that the report lists.
        for (int i = 0; i < 60; ++i)
            many += PentracLine(QStringLiteral("Q%1").arg(i), QStringLiteral("PART"), QStringLiteral("EA"),
                                i < 25 ? QStringLiteral("n/a") : QStringLiteral("1.00")) +
                    "\n";
        r = request(m_env->writeFile(QStringLiteral("src/M.TXT"), many), matl);
        r.includeLabor = false;
        result = RunPriceImport(r);
        QVERIFY(result.created);
        QCOMPARE(result.unreadableCount, 25);
        QCOMPARE(result.unreadable.size(), 20);
        QVERIFY(UnreadableLinesReport(result).at(0).contains(QLatin1String("the first 20 listed")));

        // Mostly unreadable (a comma-separated file given as a fixed column one): refused, no book.
        QByteArray csv = heading + "\n";
        // These quoted, comma-separated lines have no values where the fixed columns stand, so all
        // 10 prices are unreadable; includeLabor stays on in this request.
        for (int i = 0; i < 10; ++i)
            csv += QStringLiteral("\"P%1\",\"A PART WITH A LONGER NAME\",\"EA\",\"%2.50\",\"X\"\n")
                       .arg(i)
                       .arg(i)
                       .toLatin1();
        r = request(m_env->writeFile(QStringLiteral("src/C.TXT"), csv), matl);
        r.targetName = QStringLiteral("Csv-Base.prb");
        result = RunPriceImport(r);
        // A file in which every line is unreadable gives no book; the message starts with the
        // usual format error and then gives the count.
        QVERIFY(!result.created);
        QCOMPARE(result.unreadableCount, 10);
        QVERIFY2(m_env->prompter().last().text.startsWith(
                     QLatin1String("Import file not correctly formatted.\r\n10 of its 10 lines")),
                 qPrintable(m_env->prompter().last().text));
        // The refused import leaves no file under its own target name.
        QVERIFY(!QFileInfo::exists(m_books + QStringLiteral("Csv-Base.prb")));
    }

    // Entries read "ID  name  (prefix P)", with "-" in place of an empty field. c is a copy of a,
    // so its entry gets " (2)"; b differs only in its ID and needs no suffix.
    void companyChoiceEntries() {
        ImportCompany a;
        a.name = QStringLiteral("Acme");
        a.pentracCustomerId = QStringLiteral("1001");
        a.filePrefix = QStringLiteral("ACM");
        ImportCompany b = a;
        b.pentracCustomerId = QStringLiteral("1002");
        ImportCompany c = a;
        ImportCompany d;
        d.name = QStringLiteral("Bare");
        QCOMPARE(CompanyChoiceEntries({a, b, c, d}),
                 (QStringList{QStringLiteral("1001  Acme  (prefix ACM)"), QStringLiteral("1002  Acme  (prefix ACM)"),
                              QStringLiteral("1001  Acme  (prefix ACM) (2)"), QStringLiteral("-  Bare  (prefix -)")}));
    }

    void columnLetters() {
        // Columns are numbered from 1 and letters count as a base 26 with no zero: A is 1, AA is
        // 27, and ZZ is 26 × 26 + 26 = 702. Lower case is accepted, while a digit or, here, three
        // letters give 0.
        QCOMPARE(ColumnNumber(QStringLiteral("A")), 1);
        QCOMPARE(ColumnNumber(QStringLiteral("f")), 6);
        QCOMPARE(ColumnNumber(QStringLiteral("AA")), 27);
        QCOMPARE(ColumnNumber(QStringLiteral("A1")), 0);
        QCOMPARE(ColumnNumber(QStringLiteral("ABC")), 0);
        QCOMPARE(ColumnLetters(2), QStringLiteral("B"));
        QCOMPARE(ColumnLetters(27), QStringLiteral("AA"));
        QCOMPARE(ColumnLetters(702), QStringLiteral("ZZ"));
    }

    // Each row gives a description and a name, together with the finish label expected from them.
    void finishFromDescription_data() {
        QTest::addColumn<QString>("desc");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("finish");
        QTest::newRow("blk") << "TEE BLK 2"
                             << "X"
                             << "Blk";
        QTest::newRow("gal") << "NIPPLE GAL 2"
                             << "X"
                             << "Glv";
        // GAL followed by TANK, or with FIRE after it, gives no finish, while GAL elsewhere gives
        // Glv.
        QTest::newRow("gal tank") << "EXPANSION 2 GAL TANK"
                                  << "X"
                                  << "";
        QTest::newRow("gal fire") << "2 GAL FIRE EXT"
                                  << "X"
                                  << "";
        // With a finish word in the description, the description decides; the name G does not turn
        // Brass into Glv.
        QTest::newRow("brass") << "VALVE BRASS 2"
                               << "G"
                               << "Brass";
        QTest::newRow("chrome") << "HEAD CHROME 155"
                                << "X"
                                << "Chr";
        // With no finish word, the name decides: GTEE gives Glv where XTEE gives none.
        QTest::newRow("by name") << "TEE"
                                 << "GTEE"
                                 << "Glv";
        QTest::newRow("none") << "TEE"
                              << "XTEE"
                              << "";
    }
    void finishFromDescription() {
        QFETCH(QString, desc);
        QFETCH(QString, name);
        QFETCH(QString, finish);
        QCOMPARE(MaterialRules::finishFromDescription(desc, name), finish);
    }

    // Every rule of the material database on one small price file.
    void materialRules() {
        // Every expectation below follows from a row of MakeMaterial, so changing a row there
        // means changing its checks here.
        const QString matl = MakeMaterial(m_env->root() + QStringLiteral("Matl.mdb"));
        QVERIFY(!matl.isEmpty());
        // The CR LF line ends and the heading make this a Pentrac file, which the System header
        // below records as Pentrac 1.
        QByteArray text = heading + "\r\n";
        for (const QByteArray& line :
             {PentracLine("BPIPE2", "BLK PIPE 2 SCH10 21 FT", "EA", "63.00"),
              PentracLine("BPIPE2", "BLK PIPE 2 SCH10 21 FT", "FT", "3.50"),
              PentracLine("ROD38", "ROD 3/8", "EA", "1.20"), PentracLine("ROD12", "ROD 1/2", "EA", "2.00"),
              PentracLine("VALVEBR", "GATE VALVE BRASS 2IN", "EA", "80"), PentracLine("OUT2", "WELD OUTLET", "EA", "5"),
              PentracLine("ORIGNAME", "ELBOW 90", "EA", "4"), PentracLine("ALTNAME", "ELBOW 90 ALT", "EA", "4.5"),
              PentracLine("GBPIPE3", "GRV PIPE 3 21 FT", "FT", "4.00"), PentracLine("M=LABOR", "SHOP", "EA", "30")})
            text += line + "\r\n";
        const QString source = m_env->writeFile(QStringLiteral("src/NORTH.TXT"), text);
        const ImportResult result = RunPriceImport(request(source, matl));
        QVERIFY2(result.created, qPrintable(result.failure));
        // 9 items read, one labor item added, the item its alternative name replaces removed
        QCOMPARE(result.itemCount, 9);
        const QList<QVariantMap> rows = BookRows(result.targetPath);
        // Ten file lines lose M=LABOR and ORIGNAME and gain LABOR1, which leaves 9 rows.
        QCOMPARE(rows.size(), 9);

        const QVariantMap pipeEach = RowNamed(rows, QStringLiteral("BPIPE2"));
        QCOMPARE(pipeEach.value("PipeMaxLength").toDouble(), 21.0);
        // A pipe priced each is turned into a price per foot using the pipe's MaxLen: 63.00 / 21 =
        // 3.00.
        QVERIFY(qAbs(pipeEach.value("Price").toDouble() - 3.0) < 0.0005); // per foot
        QCOMPARE(pipeEach.value("PipeAbbr").toInt(), 1);
        QCOMPARE(pipeEach.value("Zorvan").toString(), QStringLiteral("071001"));
        QCOMPARE(pipeEach.value("Desc").toString(), QStringLiteral("PIPE SCH10 BLACK"));
        QCOMPARE(pipeEach.value("Desc_Spanish").toString(), QStringLiteral("TUBO SCH10 NEGRO"));
        QCOMPARE(pipeEach.value("Finish").toString(), QStringLiteral("Blk"));
        QCOMPARE(pipeEach.value("TechSpecURLavail").toInt(), 1);
        // The second BPIPE2 line is priced per foot already, so 3.50 stays, while it still gets
        // the pipe length.
        const QVariantMap pipeFoot = RowNamed(rows, QStringLiteral("BPIPE2"), 1);
        QCOMPARE(pipeFoot.value("PipeMaxLength").toDouble(), 21.0);
        QVERIFY(qAbs(pipeFoot.value("Price").toDouble() - 3.5) < 0.0005);

        const QVariantMap rod = RowNamed(rows, QStringLiteral("ROD38"));
        // The description of ROD38 is replaced and its Multiplier is 1, unlike ROD12 below, which
        // keeps the description from Abbr.
        QCOMPARE(rod.value("Desc").toString(), QStringLiteral("THREADED ROD $/FT, QTY=Length"));
        QCOMPARE(rod.value("Multiplier").toDouble(), 1.0);
        QCOMPARE(rod.value("Finish").toString(), QStringLiteral("Glv"));
        const QVariantMap rodCut = RowNamed(rows, QStringLiteral("ROD12"));
        QCOMPARE(rodCut.value("Desc").toString(), QStringLiteral("ROD CUT PER FT"));
        // ROD12 has an empty Desc_Spanish in Abbr, so the English description fills it.
        QCOMPARE(rodCut.value("Desc_Spanish").toString(), QStringLiteral("ROD CUT PER FT")); // filled from Desc

        QCOMPARE(RowNamed(rows, QStringLiteral("VALVEBR")).value("Finish").toString(), QStringLiteral("Brass"));

        // the fab shop does not make outlet WOA: the first outlet of its group that it makes
        const QVariantMap outlet = RowNamed(rows, QStringLiteral("OUT2"));
        // OUT2 matches both outlets; WOA has Branch3 0, so the item takes WOB and its list L401.
        QCOMPARE(outlet.value("Abbr").toString(), QStringLiteral("WOB"));
        QCOMPARE(outlet.value("ListNo").toString(), QStringLiteral("L401"));

        QVERIFY(RowNamed(rows, QStringLiteral("ORIGNAME")).isEmpty());
        const QVariantMap alt = RowNamed(rows, QStringLiteral("ALTNAME"));
        // ALTNAME takes over ORIGNAME's list L500 and abbreviation EL90 and is flagged with
        // AltPentrac 1.
        QCOMPARE(alt.value("AltPentrac").toInt(), 1);
        QCOMPARE(alt.value("ListNo").toString(), QStringLiteral("L500"));
        QCOMPARE(alt.value("Abbr").toString(), QStringLiteral("EL90"));

        const QVariantMap unmatched = RowNamed(rows, QStringLiteral("GBPIPE3"));
        // GBPIPE3 matches no material row but still gets the category and pipe data of BP2, while
        // ListNo stays null.
        QCOMPARE(unmatched.value("CatNo").toString(), QStringLiteral("07"));
        QCOMPARE(unmatched.value("PipeMaxLength").toDouble(), 21.0);
        QCOMPARE(unmatched.value("PipeAbbr").toInt(), 1);
        QVERIFY(unmatched.value("ListNo").isNull());

        // labor of the fab shop at cost times the factor; the file's own labor line dropped, and
        // the labor of the outlet it does not make left out
        QVERIFY(RowNamed(rows, QStringLiteral("M=LABOR")).isEmpty());
        QVERIFY(RowNamed(rows, QStringLiteral("LABOR2")).isEmpty());
        const QVariantMap labor = RowNamed(rows, QStringLiteral("LABOR1"));
        QVERIFY(qAbs(labor.value("Price").toDouble() - 15.0) < 0.0005);
        QCOMPARE(labor.value("PNGroupName").toString(), QStringLiteral("20"));
        QCOMPARE(labor.value("Desc").toString(), QStringLiteral("WELD LABOR B"));

        // The book's System table has one row holding the company name, the branch e-mail address
        // and warehouse, and the AdminVersion 1905 of the material database.
        const QList<QVariantMap> header = BookRows(result.targetPath, QStringLiteral("SELECT * FROM System"));
        QCOMPARE(header.size(), 1);
        QCOMPARE(header[0].value("Company").toString(), QStringLiteral("Acme Sprinkler Co"));
        QCOMPARE(header[0].value("Email").toString(), QStringLiteral("po@north.test"));
        QCOMPARE(header[0].value("Warehouse").toString(), QStringLiteral("NORT"));
        QCOMPARE(header[0].value("Pentrac").toInt(), 1);
        QCOMPARE(header[0].value("MatlVersion").toInt(), 1905);
        QCOMPARE(header[0].value("Version").toInt(), 20202);
        QVERIFY(result.reportLine.contains(QStringLiteral("Labor Costs with a Factor of 1.2 with 9 items.")));
        QVERIFY(!BookRows(result.targetPath, QStringLiteral("SELECT * FROM Categories")).isEmpty());
        // The Abbr table of the book holds the BP2 row once.
        QCOMPARE(BookRows(result.targetPath, QStringLiteral("SELECT * FROM Abbr WHERE Abbr = 'BP2'")).size(), 1);
    }

    void materialFailures() {
        // A source file with only a heading is enough, because both failures occur before any item
        // matters.
        const QString source = m_env->writeFile(QStringLiteral("src/A.TXT"), heading + "\r\n");
        // missing material database
        ImportResult result = RunPriceImport(request(source, m_env->root() + QStringLiteral("none/Matl.mdb")));
        QVERIFY(!result.created);
        QCOMPARE(m_env->prompter().last().text, QStringLiteral("Could not find Matl.mdb file."));
        // too old for a plant
        const QString old = MakeMaterial(m_env->root() + QStringLiteral("Old.mdb"), 1700);
        result = RunPriceImport(request(source, old));
        QVERIFY(!result.created);
        QCOMPARE(m_env->prompter().last().caption, QStringLiteral("Out of date Matl.mdb file"));
        // Neither failure leaves any file in the books folder.
        QCOMPARE(FilesIn(m_books), QStringList());
    }

    // An error, an abort or a failed run never leaves a book, and never touches the old one.
    void failuresLeaveNoBook() {
        const QString matl = MakeMaterial(m_env->root() + QStringLiteral("Matl.mdb"));
        const QString target = m_books + QStringLiteral("Test-Base.prb");
        // An existing book with known bytes lets the checks below prove that failed runs leave it
        // untouched.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old book");
        old.close();

        // A Zorvan file whose second price is not a number fails the whole import; it does not end
        // with a partial book.
        const QString bad = m_env->writeFile(
            QStringLiteral("src/BAD.TXT"),
            LegacyLine(QStringLiteral("071001"), QStringLiteral("BLK PIPE"), QStringLiteral("63.00")) + "\r\n" +
                LegacyLine(QStringLiteral("071002"), QStringLiteral("BLK PIPE"), QStringLiteral("sixty")) + "\r\n");
        ImportResult result = RunPriceImport(request(bad, matl));
        QVERIFY(!result.created);
        QCOMPARE(m_env->prompter().last().text, QStringLiteral("Import file not correctly formatted."));

        QByteArray many = heading + "\r\n";
        // 500 identical ROD38 lines stay separate items, as the 501 rows at the end show.
        for (int i = 0; i < 500; ++i)
            many +=
                PentracLine(QStringLiteral("ROD38"), QStringLiteral("ROD"), QStringLiteral("EA"), QStringLiteral("1")) +
                "\r\n";
        const QString good = m_env->writeFile(QStringLiteral("src/GOOD.TXT"), many);
        int calls = 0;
        ImportCallbacks abortLater;
        // The abort callback returns true from its 201st call onward, so the run stops after it
        // has started and not at its first check.
        abortLater.aborted = [&calls] { return ++calls > 200; };
        result = RunPriceImport(request(good, matl), abortLater);
        QVERIFY(!result.created);
        QVERIFY(result.aborted);

        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the old book"));
        // The books folder holds only the old book, so the aborted run left nothing of its own.
        QCOMPARE(FilesIn(m_books), QStringList{QStringLiteral("Test-Base.prb")});

        // interactive: the old book stays when the administrator does not replace it
        ImportRequest interactive = request(good, matl);
        interactive.procedureMode = false;
        // The scripted answer "no" declines the replace question that the interactive run asks
        // about the existing book.
        m_env->prompter().script({QStringLiteral("no")});
        QVERIFY(!RunPriceImport(interactive).created);
        QCOMPARE(m_env->prompter().last().caption, QStringLiteral("Test-Base.prb already exists"));

        // a successful run replaces it
        result = RunPriceImport(request(good, matl));
        QVERIFY(result.created);
        // 500 file items plus the fab shop's one labor item give 501 rows, written over the old
        // bytes.
        QCOMPARE(BookRows(target).size(), 501); // with the fab shop's one labor item
        QCOMPARE(FilesIn(m_books), QStringList{QStringLiteral("Test-Base.prb")});
    }

    // The demo's price files imported against the demo's material database: the Pentrac file of
    // the first company gives exactly the demo's price book.
    void demoPriceFiles() {
        // 120 parts and 2 companies keep the demo small; only the first company is imported here.
        DemoOptions options;
        options.parts = 120;
        options.companies = 2;
        options.password = password;
        const QString demo = m_env->root() + QStringLiteral("demo/");
        QVERIFY(DemoData::writeAll(demo, options).has_value());
        const DemoCatalog catalog = DemoData::catalog(options);
        const QList<DemoCompany> companies = DemoData::companies(options, catalog);
        const DemoCompany& company = companies.first();

        // Plant, labor and factor come from the company, so the import repeats the settings the
        // demo book was made with.
        ImportRequest r = request(demo + company.priceFileName(), demo + QStringLiteral("Matl.mdb"));
        r.plant = company.warehouse;
        r.includeLabor = company.includeLabor;
        r.laborFactorText = QString::number(company.laborFactor);
        ImportResult result = RunPriceImport(r);
        QVERIFY2(result.created, qPrintable(result.failure + m_env->prompter().texts().join(QLatin1Char('|'))));

        // Prices are printed to three decimals so that tiny double differences do not break the
        // comparison. The order uses ListNo, name, Abbr and price and not ID, so insertion order
        // does not matter. The ? is replaced by 0 or 1 to select parts or the PNGroupName 20 labor
        // rows.
        const QString columns = QStringLiteral(
            "SELECT Partno, Zorvan, PentracPartName, ListNo, Abbr, \"Desc\", Desc_Spanish, ImportedDesc, Sizes, "
            "Finish, "
            "printf('%.3f', Price), CatNo, PNGroupName, GroupName, Kind, Type, PipeAbbr, PipeMaxLength, Multiplier, "
            "TechSpecURLavail, AltPentrac FROM Parts WHERE (PNGroupName = '20') = ? "
            "ORDER BY ListNo, PentracPartName, Abbr, Price");
        const auto flat = [&columns](const QString& path, bool labor) {
            QStringList lines;
            for (const QVariantMap& row :
                 BookRows(path, QString(columns).replace(QLatin1Char('?'), QString::number(int(labor))))) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << v.toString();
                lines << cells.join(QLatin1Char('|'));
            }
            return lines;
        };
        const QString demoBook = demo + QLatin1String(DemoData::BookName);
        const QStringList imported = flat(result.targetPath, false);
        const QStringList expected = flat(demoBook, false);
        QCOMPARE(imported.size(), expected.size());
        // The rows are compared one by one so that a failure names the first line that differs.
        for (qsizetype i = 0; i < imported.size(); ++i)
            QCOMPARE(imported.at(i), expected.at(i));
        // The demo's book carries only the first of the fab shop's labor items; the import adds
        // them all, the file's own "M=" lines dropped.
        const QStringList importedLabor = flat(result.targetPath, true);
        QCOMPARE(importedLabor.size(), DemoPriceList::laborForCompany(catalog, company).size());
        const QStringList expectedLabor = flat(demoBook, true);
        QVERIFY(!expectedLabor.isEmpty());
        for (const QString& line : expectedLabor)
            QVERIFY2(importedLabor.contains(line), qPrintable(line));
        // itemCount is the number of parts plus the number of labor rows, so nothing is counted
        // that was not written.
        QCOMPARE(result.itemCount, imported.size() + importedLabor.size());

        // the Zorvan list and the spreadsheet of the same company
        r.sourcePath = demo + QLatin1String(DemoData::LegacyFileName);
        r.targetName = QStringLiteral("Legacy-Base.prb");
        result = RunPriceImport(r);
        QVERIFY2(result.created, qPrintable(result.failure));
        QList<QVariantMap> rows = BookRows(result.targetPath);
        // The legacy list has no Pentrac names; the first row's name and ListNo are filled by the
        // material lookup of its Zorvan number, and System records Pentrac 0.
        QVERIFY(rows.size() > 50);
        const QVariantMap firstLegacy = rows.first();
        QVERIFY(!firstLegacy.value("PentracPartName").toString().isEmpty()); // found by its Zorvan number
        QVERIFY(!firstLegacy.value("ListNo").toString().isEmpty());
        QCOMPARE(
            BookRows(result.targetPath, QStringLiteral("SELECT Pentrac FROM System")).first().value("Pentrac").toInt(),
            0);

        r.sourcePath = demo + QLatin1String(DemoData::SpreadsheetFileName);
        // Only the kind changes; plant, labor settings and material database stay those of the
        // same company.
        r.kind = PriceFileKind::Spreadsheet;
        r.targetName = QStringLiteral("Sheet-Base.prb");
        result = RunPriceImport(r);
        QVERIFY2(result.created, qPrintable(result.failure));
        rows = BookRows(result.targetPath);
        QCOMPARE(result.itemCount, rows.size());
        QVERIFY(rows.size() > 50);
        const DemoPart& part = catalog.parts.first();
        QVERIFY(!RowNamed(rows, part.pentracPartName).value("ListNo").toString().isEmpty());

        // a spreadsheet that is none gives no book
        r.sourcePath = m_env->writeFile(QStringLiteral("src/NOT.xlsx"), "PK\x03\x04 not a zip");
        r.targetName = QStringLiteral("Bad-Base.prb");
        QVERIFY(!RunPriceImport(r).created);
        // with the reader's reason
        QCOMPARE(m_env->prompter().last().text,
                 QStringLiteral("Problem importing XLS file.\r\nThe spreadsheet \"%1\" cannot be read: it is not a "
                                "valid .xlsx file.")
                     .arg(QDir::toNativeSeparators(r.sourcePath)));
        // The failed spreadsheet import leaves no book under its target name.
        QVERIFY(!QFile::exists(m_books + QStringLiteral("Bad-Base.prb")));
    }

    // The company's print selections reach the new book: from its print settings file, from
    // "PRBprint.prp" copied to the company's name when the file is missing, and when neither
    // exists the book is still made, with the message.
    void printSelections() {
        const QString matl = MakeMaterial(m_env->root() + QStringLiteral("Matl.mdb"));
        QVERIFY(!matl.isEmpty());
        const QString source = m_env->writeFile(QStringLiteral("src/PRICES.TXT"),
                                                heading + "\r\n" +
                                                    PentracLine(QStringLiteral("BPIPE2"), QStringLiteral("PIPE"),
                                                                QStringLiteral("FT"), QStringLiteral("1.50")) +
                                                    "\r\n" +
                                                    PentracLine(QStringLiteral("VALVEBR"), QStringLiteral("VALVE"),
                                                                QStringLiteral("EA"), QStringLiteral("25.00")) +
                                                    "\r\n");
        const QString data = m_env->root() + QStringLiteral("data/");
        QDir().mkpath(data);
        // Creates a print settings file from the PrpInit schema with one part, matched by name,
        // marked for printing.
        const auto writePrp = [](const QString& path, const QString& pentrac) {
            QVERIFY(CreateDatabaseFromSchema(path, QStringLiteral("PrpInit"), password));
            Connection c;
            QVERIFY(c.open(path, password).has_value());
            QVERIFY(c.exec(QStringLiteral("INSERT INTO parts (Listno, PentracPartName, PBinclude) VALUES ('', ?, 1)"),
                           {pentrac})
                        .has_value());
        };
        // Lists the names of the parts marked for printing, in order, so the marks can be compared
        // as a plain list.
        const auto printed = [](const QString& book) {
            QStringList names;
            for (const QVariantMap& row :
                 BookRows(book,
                          QStringLiteral("SELECT PentracPartName FROM Parts WHERE PBinclude ORDER BY PentracPartName")))
                names << row.value(QStringLiteral("PentracPartName")).toString();
            return names;
        };

        ImportRequest r = request(source, matl);
        r.includeLabor = false;
        r.dataFolder = data;
        // With usePrp set and dataFolder given, the import looks for prpFile in dataFolder.
        r.company.usePrp = true;
        r.company.prpFile = QStringLiteral("acme.prp");
        QStringList log;
        ImportCallbacks callbacks;
        callbacks.log = [&log](const QString& line) { log << line; };

        // The file on disk is ACME.PRP while the request names acme.prp, and the lookup still
        // finds it.
        writePrp(data + QStringLiteral("ACME.PRP"), QStringLiteral("VALVEBR")); // found without regard to case
        ImportResult result = RunPriceImport(r, callbacks);
        QVERIFY2(result.created, qPrintable(result.failure));
        QCOMPARE(printed(result.targetPath), QStringList{QStringLiteral("VALVEBR")});
        QCOMPARE(log, QStringList{QStringLiteral("  PRP print settings used from file acme.prp")});

        // missing: made from the default print settings file, which stays as it was
        r.company.prpFile = QStringLiteral("other.prp");
        r.targetName = QStringLiteral("Other-Base.prb");
        // other.prp is missing, so the import copies PRBprint.prp to that name and takes its
        // marks; both files exist afterwards.
        writePrp(data + QStringLiteral("PRBprint.prp"), QStringLiteral("BPIPE2"));
        result = RunPriceImport(r, callbacks);
        QVERIFY2(result.created, qPrintable(result.failure));
        QCOMPARE(printed(result.targetPath), QStringList{QStringLiteral("BPIPE2")});
        QVERIFY(QFile::exists(data + QStringLiteral("other.prp")));
        QVERIFY(QFile::exists(data + QStringLiteral("PRBprint.prp")));

        // nothing to make it from: said, and the book is made without marks (the import marks none)
        QFile::remove(data + QStringLiteral("PRBprint.prp"));
        r.company.prpFile = QStringLiteral("third.prp");
        r.targetName = QStringLiteral("Third-Base.prb");
        // procedureMode off lets the message reach the prompter, and the book is still written.
        r.procedureMode = false;
        result = RunPriceImport(r, callbacks);
        QVERIFY2(result.created, qPrintable(result.failure));
        QCOMPARE(m_env->prompter().last().text, QStringLiteral("Unable to save print settings."));
        QCOMPARE(printed(result.targetPath), QStringList{});
        // With nothing to copy from, no third.prp is created.
        QVERIFY(!QFile::exists(data + QStringLiteral("third.prp")));
    }

    // Rules of a plant that share the items and tables read for another plant complete every
    // item as rules read for that plant alone: the same book, labor included, for each plant.
    void sharedPlantRulesGiveTheSameBook() {
        const QString demo = demoFolder();
        // 400 parts and 8 companies give several distinct warehouses; only the first company of
        // each warehouse is imported.
        const QList<DemoCompany> companies = writeDemo(400, 8);
        QVERIFY(!companies.isEmpty());
        const QString matl = demo + QStringLiteral("Matl.mdb");
        auto first = std::make_shared<MaterialRules>();
        // The first rules are opened for a plant named NONE and serve only as the source that
        // openPlant shares.
        QVERIFY(first->open(matl, password, QStringLiteral("NONE")));
        QStringList plants;
        for (const DemoCompany& company : companies) {
            if (plants.contains(company.warehouse))
                continue;
            plants << company.warehouse;
            ImportRequest r = request(demo + company.priceFileName(), matl);
            r.plant = company.warehouse;
            r.targetName = company.warehouse + QStringLiteral("-alone.prb");
            const ImportResult alone = RunPriceImport(r);
            QVERIFY2(alone.created, qPrintable(alone.failure));
            auto shared = std::make_shared<MaterialRules>();
            // The shared rules reuse what first has read and are then passed in through
            // materialRules, while the other run reads its rules alone.
            QVERIFY(shared->openPlant(*first, matl, password, company.warehouse));
            r.materialRules = shared;
            r.targetName = company.warehouse + QStringLiteral("-shared.prb");
            const ImportResult withShared = RunPriceImport(r);
            QVERIFY2(withShared.created, qPrintable(withShared.failure));
            const QList<QVariantMap> expected = BookRows(alone.targetPath);
            QVERIFY(expected.size() > 100);
            // The parts and the Abbr table must match row for row in ID order, labor included.
            QCOMPARE(BookRows(withShared.targetPath), expected);
            QCOMPARE(BookRows(withShared.targetPath, QStringLiteral("SELECT * FROM Abbr ORDER BY ID")),
                     BookRows(alone.targetPath, QStringLiteral("SELECT * FROM Abbr ORDER BY ID")));
        }
        // At least two plants must have been compared, or sharing between plants was never
        // exercised.
        QVERIFY(plants.size() > 1);
    }

    // The marks set on the parts before they are written are the marks that the restore of the
    // same print settings file, or the marking from the same spreadsheet, sets in the written
    // book, part for part (categories carried included).
    void marksBeforeWritingEqualTheWrittenBookMarks_data() {
        // Each row imports with one source of marks; the spreadsheet row is checked against
        // MarkFromSpreadsheet and the other against RestorePrintSettings.
        QTest::addColumn<bool>("spreadsheet");
        QTest::newRow("print settings file") << false;
        QTest::newRow("spreadsheet") << true;
    }
    void marksBeforeWritingEqualTheWrittenBookMarks() {
        QFETCH(bool, spreadsheet);
        const QString demo = demoFolder();
        const QList<DemoCompany> companies = writeDemo(400, 12);
        // A demo company is picked whose useXls matches the row, so its files supply the chosen
        // kind of marks.
        const auto found = std::find_if(companies.begin(), companies.end(),
                                        [spreadsheet](const DemoCompany& c) { return c.useXls == spreadsheet; });
        QVERIFY(found != companies.end());
        const DemoCompany& company = *found;
        ImportRequest r = request(demo + company.priceFileName(), demo + QStringLiteral("Matl.mdb"));
        r.plant = company.warehouse;
        r.dataFolder = demo;
        r.company.usePrp = !spreadsheet;
        r.company.prpFile = QStringLiteral("PRBprint.prp");
        r.xlsFlag = spreadsheet;
        r.company.xlsFile = company.xlsFile;
        r.company.xlsDir = demo;
        r.company.xlsColumn = company.xlsPentracColumn;
        QStringList log;
        ImportCallbacks callbacks;
        callbacks.log = [&log](const QString& line) { log << line; };
        const ImportResult marked = RunPriceImport(r, callbacks);
        QVERIFY2(marked.created, qPrintable(marked.failure));
        // The single log line shows that the selections were taken from the intended file.
        QCOMPARE(log,
                 QStringList{(spreadsheet ? QStringLiteral("  XLS print settings used from file ") + company.xlsFile
                                          : QStringLiteral("  PRP print settings used from file PRBprint.prp"))});

        r.dataFolder.clear(); // no selections: the import's own marks, then the restore
        r.targetName = QStringLiteral("Restored-Base.prb");
        const ImportResult plain = RunPriceImport(r);
        QVERIFY2(plain.created, qPrintable(plain.failure));
        {
            Connection book;
            QVERIFY(book.open(plain.targetPath, password).has_value());
            const MarkOutcome restored =
                spreadsheet
                    ? MarkFromSpreadsheet(book, demo + company.xlsFile, ColumnFromLetters(company.xlsPentracColumn))
                    : RestorePrintSettings(book, demo + QStringLiteral("PRBprint.prp"));
            // The error text is printed only when the restore failed, because restored.error() is
            // valid only then.
            QVERIFY2(restored.has_value(), restored ? "" : qPrintable(restored.error().text));
            // A restore that changed nothing would make the comparison prove nothing.
            QVERIFY(restored->changed > 0);
        }
        const QString marks = QStringLiteral("SELECT ID, PentracPartName, PBinclude, CatNo FROM Parts ORDER BY ID");
        const QList<QVariantMap> expected = BookRows(plain.targetPath, marks);
        // ID, name, print mark and CatNo must match part for part between the marked book and the
        // restored one.
        QCOMPARE(BookRows(marked.targetPath, marks), expected);
        qsizetype printed = 0;
        for (const QVariantMap& row : expected)
            printed += row.value(QStringLiteral("PBinclude")).toInt();
        // Some parts printed and some not means the marks really tell parts apart.
        QVERIFY(printed > 0 && printed < expected.size());
    }
};

// Generates a main without a GUI application; the moc include after it is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_PriceImport)
#include "tst_PriceImport.moc"
