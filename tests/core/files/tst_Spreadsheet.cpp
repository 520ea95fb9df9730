/*
 * Tests the spreadsheet readers and the xlsx writer against workbooks built and checked by Python
 * with openpyxl, hand-written sheet XML, shared fixture files and fake .xls reader processes. Each
 * case makes its files under a fresh TestEnvironment root. Where it needs a workbook built or read
 * back, it runs a script from SpreadsheetTestScripts.h through RunPython. It then calls the reader
 * or writer and compares the rows, the warnings or the error text. Why turns the error side of a
 * std::expected into the message QVERIFY2 prints. When openpyxl cannot be imported, initTestCase
 * skips every case, including the ones that need no Python.
 */
#include "TestEnvironment.h"

#include "files/SpreadsheetReader.h"
#include "files/SpreadsheetWriter.h"
#include "files/XlsFormulaCells.h"
#include "files/XlsReader.h"
#include "files/XlsxReader.h"

#include "SpreadsheetTestScripts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// The interpreter is started from this fixed path and not looked up on PATH.
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs a Python script with arguments; returns its standard output, or nothing when it failed.
std::optional<QByteArray> RunPython(const QString& script, const QStringList& arguments) {
    QProcess python;
    // With -c, the script text runs as the program, and the arguments after it reach the script as
    // sys.argv[1:].
    python.start(kPython, QStringList{QStringLiteral("-c"), script} + arguments);
    // A timeout after 60 seconds, a crash and a non-zero exit code all give nullopt, so callers
    // only need to test has_value.
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        // Standard error is logged so that a failing script's traceback shows in the test output.
        qWarning().noquote() << python.readAllStandardError();
        return std::nullopt;
    }
    return python.readAllStandardOutput();
}

// An import error makes Python exit with a non-zero code, which gives false here.
bool HaveOpenpyxl() {
    return RunPython(QStringLiteral("import openpyxl"), {}).has_value();
}

// Gives an empty array on success and the error text otherwise; the temporary lives to the end of
// the full expression, so constData stays valid inside QVERIFY2.
template <typename T> QByteArray Why(const std::expected<T, QString>& result) {
    return result ? QByteArray() : result.error().toLocal8Bit();
}

} // namespace

class TestSpreadsheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any case, so a QSKIP here skips every test slot of the class.
    void initTestCase() {
        if (!HaveOpenpyxl())
            QSKIP("python3-openpyxl is needed to make and check real workbooks.");
    }

    // Reads a workbook made by kMakeWorkbook through ReadSpreadsheet and expects each row as five
    // text cells: numbers in short form, booleans as TRUE, the empty fourth row kept, inline text,
    // and spaces left untouched.
    void readsWorkbookOfASpreadsheetProgram() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("prices.xlsx");
        QVERIFY(RunPython(QString::fromUtf8(kMakeWorkbook), {path}).has_value());
        const auto sheet = ReadSpreadsheet(path);
        QVERIFY2(sheet.has_value(), Why(sheet).constData());
        const QList<QStringList> expected{
            {"Part", "Price", "Qty", "", ""},
            {"PX-100", "12.5", "42", "", "TRUE"},
            {QStringLiteral("PX-200 ½\""), "", "0.3", "", ""},
            {"", "", "", "", ""},
            {"", "", "", "inline & text", ""},
            {"  padded  ", "", "", "", ""},
        };
        QCOMPARE(sheet->rows, expected);
        // A clean workbook must give no warnings.
        QVERIFY(sheet->warnings.isEmpty());
    }

    // Row by row as the sheet unpacks, only the wanted columns kept: the same cells as the whole grid.
    void rowsStreamAsTheSheetReads() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("prices.xlsx");
        QVERIFY(RunPython(QString::fromUtf8(kMakeWorkbook), {path}).has_value());
        const auto sheet = ReadSpreadsheet(path);
        QVERIFY2(sheet.has_value(), Why(sheet).constData());
        QList<QStringList> rows;
        // Only columns 0 and 3 are asked for. The callback returns false on a skipped or repeated
        // row index, so rows stays short and the size comparison below fails.
        const auto read = ReadSpreadsheetRows(path, {0, 3}, [&rows](qint64 row, const QStringList& cells) {
            if (row != rows.size())
                return false;
            rows << cells;
            return true;
        });
        QVERIFY2(read.has_value(), Why(read).constData());
        QCOMPARE(rows.size(), sheet->rows.size());
        // Each streamed row has four cells: columns 0 and 3 in place, and empty text in the
        // columns between them that were not asked for.
        for (qsizetype r = 0; r < rows.size(); ++r)
            QCOMPARE(rows[r], (QStringList{sheet->rows[r][0], "", "", sheet->rows[r][3]}));

        // The reader stops when told.
        int seen = 0;
        // The first call makes seen 1 and returns true; the second makes it 2 and returns false.
        // Exactly two calls show the read stopped there, and stopping early still counts as
        // success.
        QVERIFY(ReadSpreadsheetRows(path, {0}, [&seen](qint64, const QStringList&) { return ++seen < 2; }));
        QCOMPARE(seen, 2);
    }

    void writtenWorkbookReadsBack() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("export.xlsx");
        // The rows mix text, a double, a bool, an int and a null QVariant, which must come back as
        // an empty cell.
        const QList<QVariantList> rows{
            {QStringLiteral("Part"), QStringLiteral("Price"), QStringLiteral("Print")},
            {QStringLiteral("PX-100 ½\""), 12.5, true},
            {QVariant(), QStringLiteral("x"), 3},
        };
        // Widths are given in characters. The 0.0 for the third column is checked below to come
        // back as a default width near 13.
        const auto written = WriteXlsx(path, rows, {20.0, 8.5, 0.0});
        QVERIFY2(written.has_value(), Why(written).constData());

        // kReadWorkbook prints JSON with the title, the rows and the widths. A failed run becomes
        // an empty array, so the next check fails instead of value() throwing.
        const QByteArray json = RunPython(QString::fromUtf8(kReadWorkbook), {path}).value_or(QByteArray());
        QVERIFY(!json.isEmpty());
        const QJsonObject read = QJsonDocument::fromJson(json).object();
        QCOMPARE(read.value(QLatin1String("title")).toString(), QStringLiteral("Sheet1"));
        const QJsonArray readRows = read.value(QLatin1String("rows")).toArray();
        QCOMPARE(readRows.size(), 3);
        QCOMPARE(readRows[0].toArray(), (QJsonArray{"Part", "Price", "Print"}));
        QCOMPARE(readRows[1].toArray(), (QJsonArray{QStringLiteral("PX-100 ½\""), 12.5, true}));
        // The null QVariant comes back as JSON null, and the int 3 as a number.
        QCOMPARE(readRows[2].toArray(), (QJsonArray{QJsonValue(), "x", 3}));
        // Widths are stored with the program's cell padding added, a fraction of a character.
        const QJsonArray widths = read.value(QLatin1String("widths")).toArray();
        // A tolerance of one character allows for the padding added on write.
        QVERIFY2(qAbs(widths[0].toDouble() - 20.0) < 1.0, json.constData());
        QVERIFY2(qAbs(widths[1].toDouble() - 8.5) < 1.0, json.constData());
        // The 0.0 asked for must not be stored as zero; it reads back within 0.1 of 13.
        QVERIFY2(widths[2].toDouble() != 0.0 && qAbs(widths[2].toDouble() - 13.0) < 0.1, json.constData()); // default

        // The program's own reader gives every value as text: 12.5 as "12.5", true as "TRUE" and
        // the null as empty.
        const auto ours = ReadXlsx(path);
        QVERIFY2(ours.has_value(), Why(ours).constData());
        QCOMPARE(ours->rows,
                 (QList<QStringList>{
                     {"Part", "Price", "Print"}, {QStringLiteral("PX-100 ½\""), "12.5", "TRUE"}, {"", "x", "3"}}));
    }

    void writerErrors() {
        TestEnvironment env;
        // A folder that does not exist must give an error, and the message must name the file.
        const auto noFolder = WriteXlsx(env.root() + QStringLiteral("missing/folder/out.xlsx"), {{1}});
        QVERIFY(!noFolder.has_value());
        QVERIFY2(noFolder.error().contains(QLatin1String("out.xlsx")), qPrintable(noFolder.error()));
        // A 40000-character cell must be refused, and no file may be left on disk.
        const auto tooLong = WriteXlsx(env.root() + QStringLiteral("long.xlsx"), {{QString(40000, QLatin1Char('x'))}});
        QVERIFY(!tooLong.has_value());
        QVERIFY(!QFile::exists(env.root() + QStringLiteral("long.xlsx")));
    }

    void hostileWorkbooks_data() {
        QTest::addColumn<QString>("sheetXml");
        QTest::addColumn<QString>("error");
        // What reading row by row says; empty where it reads the sheet (the limits of a whole grid do
        // not apply to it).
        QTest::addColumn<QString>("streamError");
        // References beyond the sheet's bounds are refused with the same text whether the whole
        // grid is read or the rows are streamed.
        QTest::newRow("row beyond the sheet")
            << R"(<row r="1"><c r="A99999999"><v>1</v></c></row>)"
            << "cell reference \"A99999999\"" << QStringLiteral("cell reference \"A99999999\"");
        QTest::newRow("column beyond XFD") << R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"
                                           << "cell reference \"XFE1\"" << QStringLiteral("cell reference \"XFE1\"");
        QTest::newRow("four letters") << R"(<row r="1"><c r="ABCD1"><v>1</v></c></row>)"
                                      << "cell reference" << QStringLiteral("cell reference");
        QTest::newRow("negative row") << R"(<row r="-5"><c><v>1</v></c></row>)"
                                      << "row number" << QStringLiteral("row number");
        // Type s points into the shared strings; index 7 has no entry there, so reading must fail.
        QTest::newRow("shared string that is missing") << R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)"
                                                       << "shared string" << QStringLiteral("shared string");
        // The reference is valid, but the whole grid would need 1,000,000 rows by 16,384 columns.
        // Only the whole-grid reader refuses it; streaming two columns succeeds, so the stream
        // error is empty.
        QTest::newRow("huge grid")
            << R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="1000000"><c r="XFD1000000"><v>2</v></c></row>)"
            << "too large" << QStringLiteral("");
        // The missing </c> makes the XML ill-formed.
        QTest::newRow("broken XML") << R"(<row r="1"><c r="A1"><v>1</v></row>)"
                                    << "damaged" << QStringLiteral("damaged");
        QTest::newRow("beyond column ZZ") << R"(<row r="1"><c r="AAA1"><v>1</v></c></row>)"
                                          << "too large: it has cells beyond column ZZ" << QStringLiteral("");
        // 3000 rows times 702 columns (A to ZZ, 26 + 26 * 26) gives 2,106,000 cells, above the cap
        // the message names.
        QTest::newRow("more cells than a sheet may span")
            << R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="3000"><c r="ZZ3000"><v>2</v></c></row>)"
            << "it spans 2,106,000 cells, and a sheet the program reads may span at most 2,000,000"
            << QStringLiteral("");
    }
    void hostileWorkbooks() {
        QFETCH(QString, sheetXml);
        QFETCH(QString, error);
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("hostile.xlsx");
        // kMakeRawXlsx builds a workbook around the given sheet XML.
        QVERIFY(RunPython(QString::fromUtf8(kMakeRawXlsx), {path, sheetXml}).has_value());
        const auto sheet = ReadXlsx(path);
        QVERIFY(!sheet.has_value());
        QVERIFY2(sheet.error().contains(error), qPrintable(sheet.error()));
        QFETCH(QString, streamError);
        // The callback accepts every row, so any failure comes from the reading itself.
        const auto streamed = ReadXlsxRows(path, {0, 1}, [](qint64, const QStringList&) { return true; });
        if (streamError.isEmpty())
            QVERIFY2(streamed.has_value(), Why(streamed).constData());
        else
            QVERIFY2(!streamed && streamed.error().contains(streamError), Why(streamed).constData());
    }

    // Cells without references follow on from the one before, as some writers leave them out.
    void cellsWithoutReferences() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("plain.xlsx");
        // The first row's cells have no r attribute, so they land in A1 and B1. The t="b" cell
        // holding 0 reads as FALSE, and _x000D_ in the str cell decodes to a carriage return.
        QVERIFY(RunPython(QString::fromUtf8(kMakeRawXlsx),
                          {path, QStringLiteral("<row><c><v>1</v></c><c t=\"b\"><v>0</v></c></row>"
                                                "<row><c t=\"str\"><v>x_x000D_y</v></c></row>")})
                    .has_value());
        const auto sheet = ReadXlsx(path);
        QVERIFY2(sheet.has_value(), Why(sheet).constData());
        // The second row is padded with empty text to the width of the first.
        QCOMPARE(sheet->rows, (QList<QStringList>{{"1", "FALSE"}, {"x\ry", ""}}));
    }

    // The limits leave room for what a price list uses: the last column a setting can name, empty cells (formatting
    // only) anywhere.
    void sheetAtTheLimitsIsRead() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("wide.xlsx");
        // ZZ1 is the widest cell that holds a value. XFD1 and B900000 carry only a style and no
        // value, so they must neither widen the grid nor add rows.
        QVERIFY(RunPython(QString::fromUtf8(kMakeRawXlsx),
                          {path, QStringLiteral(R"(<row r="1"><c r="ZZ1"><v>1</v></c><c r="XFD1" s="1"/></row>)"
                                                R"(<row r="2"><c r="A2" t="inlineStr"><is><t>x</t></is></c></row>)"
                                                R"(<row r="900000"><c r="B900000" s="1"/></row>)")})
                    .has_value());
        const auto sheet = ReadXlsx(path);
        QVERIFY2(sheet.has_value(), Why(sheet).constData());
        // Only rows 1 and 2 hold values, so the styled row far below is dropped.
        QCOMPARE(sheet->rows.size(), 2);
        // The first row spans kSheetMaxColumns cells, with ZZ1's value in its last cell.
        QCOMPARE(sheet->rows[0].size(), kSheetMaxColumns);
        QCOMPARE(sheet->rows[0].last(), QStringLiteral("1"));
        QCOMPARE(sheet->rows[1].first(), QStringLiteral("x"));
    }

    // Files found by fuzzing: each gives a clear message at once, with no crash.
    void hostileFixtures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("anyOf"); // the message holds one of these
        // 941 bytes that would be a sheet of ten million empty cells.
        QTest::newRow("xlsx of 10 million cells")
            << "xlsx-941-bytes-10M-cells.xlsx" << QStringList{"too large: it has cells beyond column ZZ"};
        // FreeXL reads past a stack buffer on it: refused by FreeXL, or the reader stopped (under the sanitizers,
        // or when the memory layout makes the read fault).
        QTest::newRow("xls that FreeXL overruns")
            << "xls-freexl-stack-overflow.xls"
            << QStringList{"it is not a valid .xls file", "made the .xls reader stop"};
    }
    // Each fixture's message must open in the standard way, name the file, and hold one of the
    // listed reasons. Any one reason is enough, since the .xls case can end in different ways.
    void hostileFixtures() {
        QFETCH(QString, file);
        QFETCH(QStringList, anyOf);
        const QString shared = TestEnvironment::sharedFixtures();
        // These cases are skipped, not failed, when the shared fixtures are not set up.
        if (shared.isEmpty())
            QSKIP("The shared fixtures are missing (HALVORN_SHARED_DIR).");
        const auto sheet = ReadSpreadsheet(shared + QStringLiteral("hostile/") + file);
        QVERIFY(!sheet.has_value());
        QVERIFY2(sheet.error().startsWith(QLatin1String("The spreadsheet \"")) && sheet.error().contains(file),
                 qPrintable(sheet.error()));
        QVERIFY2(std::any_of(anyOf.cbegin(), anyOf.cend(),
                             [&](const QString& part) { return sheet.error().contains(part); }),
                 qPrintable(sheet.error()));
    }

    // Whatever becomes of the .xls reader process, the caller gets a message and never a partial sheet.
    void xlsReaderThatFailsGivesAMessage_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        // The shell sends SIGSEGV to itself, so the reader ends by a signal and not by an exit
        // code.
        QTest::newRow("crashes") << "kill -SEGV $$"
                                 << "made the .xls reader stop, so it may be damaged";
        QTest::newRow("fails") << "exit 3"
                               << "made the .xls reader stop";
        // The reader exits normally, but its output cannot be decoded as a result.
        QTest::newRow("writes something else") << "echo hello"
                                               << "the .xls reader gave no usable result";
        QTest::newRow("writes nothing") << "exit 0"
                                        << "the .xls reader gave no usable result";
    }
    void xlsReaderThatFailsGivesAMessage() {
        QFETCH(QString, script);
        QFETCH(QString, error);
        TestEnvironment env;
        // The script gets a shebang line and, on the next line, execute permission, so ReadXlsWith
        // can start it as the reader.
        const QString reader = env.writeFile(QStringLiteral("reader.sh"), "#!/bin/sh\n" + script.toUtf8() + "\n");
        QVERIFY(QFile::setPermissions(reader, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The content of the book does not matter, since none of the scripts read it.
        const QString book = env.writeFile(QStringLiteral("list.xls"), "anything");
        const auto sheet = ReadXlsWith(reader, book);
        QVERIFY(!sheet.has_value());
        QVERIFY2(sheet.error().contains(QLatin1String("list.xls")) && sheet.error().contains(error),
                 qPrintable(sheet.error()));
        // A reader path with no file behind it gives a message of its own.
        const auto missing = ReadXlsWith(env.root() + QStringLiteral("no-such-reader"), book);
        QVERIFY(!missing.has_value());
        QVERIFY2(missing.error().contains(QLatin1String("is missing beside the program")), qPrintable(missing.error()));
    }

    // The reader's result read back: the whole of it gives the sheet, any part of it an error.
    void xlsResultCutShortIsAnError() {
        SpreadsheetSheet sheet;
        // The rows include an all-empty row and non-ASCII text with a quote, which must survive
        // the round trip unchanged.
        sheet.rows = {{"Part", "", "Price"}, {"", "", ""}, {QStringLiteral("PX-200 ½\""), "x", "12.5"}};
        sheet.warnings = {QStringLiteral("2 cells hold formulas")};
        const QByteArray whole = EncodeXlsResult(sheet);
        const auto back = DecodeXlsResult(QStringLiteral("list.xls"), whole);
        QVERIFY2(back.has_value(), Why(back).constData());
        QCOMPARE(back->rows, sheet.rows);
        QCOMPARE(back->warnings, sheet.warnings);
        // Every proper prefix, from zero bytes up to one byte short, must fail to decode, so
        // output cut off at any byte never yields a partial sheet.
        for (qsizetype size = 0; size < whole.size(); ++size)
            QVERIFY2(!DecodeXlsResult(QStringLiteral("list.xls"), whole.left(size)).has_value(),
                     qPrintable(QString::number(size)));
        // Extra bytes after a whole result are refused as well.
        QVERIFY(!DecodeXlsResult(QStringLiteral("list.xls"), whole + "x").has_value());

        const QString message =
            QStringLiteral("The spreadsheet \"list.xls\" cannot be read: it is protected with a password.");
        // An encoded error decodes back to exactly the same message, on the error side.
        const auto failed = DecodeXlsResult(QStringLiteral("list.xls"), EncodeXlsResult(std::unexpected(message)));
        QVERIFY(!failed.has_value());
        QCOMPARE(failed.error(), message);
    }

    void zipBombIsRefused() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("bomb.xlsx");
        QVERIFY(RunPython(QString::fromUtf8(kMakeZipBomb), {path}).has_value());
        // The file itself stays under 2 MiB; only its unpacked size is what must be refused.
        QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);
        const auto sheet = ReadXlsx(path);
        QVERIFY(!sheet.has_value());
        QVERIFY2(sheet.error().contains(QLatin1String("too large")), qPrintable(sheet.error()));

        // Row by row, a sheet part that unpacks far beyond what its file could hold is refused as it unpacks.
        const QString sheetBomb = env.root() + QStringLiteral("sheetbomb.xlsx");
        QVERIFY(RunPython(QString::fromUtf8(kMakeSheetBomb), {sheetBomb}).has_value());
        QVERIFY(QFileInfo(sheetBomb).size() < 2 * 1024 * 1024);
        // Only column 0 is asked for, yet the unpacking must still be stopped.
        const auto rows = ReadSpreadsheetRows(sheetBomb, {0}, [](qint64, const QStringList&) { return true; });
        QVERIFY(!rows.has_value());
        QVERIFY2(rows.error().contains(QLatin1String("too large")), qPrintable(rows.error()));
    }

    void notSpreadsheets() {
        TestEnvironment env;
        // Text content under an .xlsx name: ReadSpreadsheet must judge the file by its content and
        // report that it is neither kind.
        const QString text = env.writeFile(QStringLiteral("list.xlsx"), "Part;Price\n");
        const auto byContent = ReadSpreadsheet(text);
        QVERIFY(!byContent.has_value());
        QVERIFY2(byContent.error().contains(QLatin1String("neither")), qPrintable(byContent.error()));
        QVERIFY(!ReadXlsx(text).has_value());

        // A compound file header with nothing behind it: FreeXL refuses it, and so does the formula scan.
        const QString fakeXls = env.writeFile(
            QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x7f'));
        const auto xls = ReadSpreadsheet(fakeXls);
        QVERIFY(!xls.has_value());
        QVERIFY2(xls.error().contains(QLatin1String("not a valid .xls file")), qPrintable(xls.error()));
        // Missing files fail under either extension.
        QVERIFY(!ReadXls(env.root() + QStringLiteral("none.xls")).has_value());
        QVERIFY(!ReadSpreadsheet(env.root() + QStringLiteral("none.xlsx")).has_value());
    }

    // FreeXL leaves formula cells empty without a word; the scan of the compound file finds them for the warning.
    void formulaCellsOfXlsAreFound() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("formulas.xls");
        QVERIFY(RunPython(QString::fromUtf8(kMakeBiffWithFormulas), {path}).has_value());
        // Rows and columns are zero-based: row 1, column 1 is B2, and row 6, column 3 is D7, as
        // the warning below names them.
        const QList<XlsCell> cells = FindXlsFormulaCells(path);
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].row, 1);
        QCOMPARE(cells[0].column, 1);
        QCOMPARE(cells[1].row, 6);
        QCOMPARE(cells[1].column, 3);
        // FreeXL itself opens the file: the number comes through, the formula cells are named in the warning.
        const auto sheet = ReadSpreadsheet(path);
        QVERIFY2(sheet.has_value(), Why(sheet).constData());
        // The formula cells give no text, so only the stored number remains.
        QCOMPARE(sheet->rows, (QList<QStringList>{{""}, {""}, {"4.5"}}));
        QCOMPARE(sheet->warnings.size(), 1);
        QVERIFY2(sheet->warnings[0].startsWith(QLatin1String("2 cells")) &&
                     sheet->warnings[0].contains(QLatin1String("(B2, D7)")),
                 qPrintable(sheet->warnings[0]));
        // Cut short, the same file is no longer walked, and nothing is reported.
        QFile file(path);
        // At 1500 bytes the compound file can no longer be walked, so the scan returns an empty
        // list and no error.
        QVERIFY(file.resize(1500));
        QVERIFY(FindXlsFormulaCells(path).isEmpty());
        // A missing file also gives an empty list.
        QVERIFY(FindXlsFormulaCells(env.root() + QStringLiteral("none.xls")).isEmpty());
    }

    void cellReferences_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << 0 << 0;
        QTest::newRow("lower case") << "b3" << 2 << 1;
        // The column letters XFD give (24 * 26 + 6) * 26 + 4 = 16384, and the last row is 1048576;
        // zero-based, these are 16383 and 1048575.
        QTest::newRow("last cell") << "XFD1048576" << 1048575 << 16383;
        // AA is 26 + 1 = 27 counting from one, so column 26 zero-based.
        QTest::newRow("AA10") << "AA10" << 9 << 26;
        // A row of -1 in the table marks a reference that must be refused; rows start at 1, so A0
        // is refused.
        QTest::newRow("row 0") << "A0" << -1 << -1;
        QTest::newRow("no row") << "A" << -1 << -1;
        QTest::newRow("no column") << "12" << -1 << -1;
        // A leading zero is refused even though the number itself would be in range.
        QTest::newRow("leading zero") << "A01" << -1 << -1;
        QTest::newRow("row too big") << "A1048577" << -1 << -1;
        QTest::newRow("trailing junk") << "A1x" << -1 << -1;
    }
    void cellReferences() {
        QFETCH(QString, reference);
        QFETCH(int, row);
        QFETCH(int, column);
        // Both start at -1, and only the values from accepted references are compared.
        int gotRow = -1;
        int gotColumn = -1;
        // The parse must succeed exactly when the table gives a non-negative row.
        QCOMPARE(ParseCellReference(reference, &gotRow, &gotColumn), row >= 0);
        if (row >= 0) {
            QCOMPARE(gotRow, row);
            QCOMPARE(gotColumn, column);
        }
    }
};

// Runs the cases without a GUI application object; the moc include below supplies the meta-object
// code the slots need.
QTEST_GUILESS_MAIN(TestSpreadsheet)
#include "tst_Spreadsheet.moc"
