#include "CliRunner.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "engine/Connection.h"
#include "po/QpoWriter.h"

#include <QFile>
#include <QTest>

namespace {

// Escape sequences a crafted file may hold: a new window title, a cleared screen, red text through the
// eight-bit CSI, and a carriage return that would print over what came before it.
const QString retitle = QStringLiteral("Tee \x1b]0;owned\x07 joint");
const QString clear = QStringLiteral("Cap \x1b[2J\x1b[H end");
const QString red = QStringLiteral("Elbow ") + QChar(0x9B) + QStringLiteral("31m red");
const QString overprint = QStringLiteral("Shown\rHidden");

// The first character a terminal would act on, or -1.
qsizetype firstControl(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if ((c < 0x20 && c != u'\n' && c != u'\t') || (c >= 0x7F && c <= 0x9F))
            return i;
    }
    return -1;
}

// A QPO file whose item lines name no part of the book: their sizes and descriptions are printed. (A CR ends
// a line of the file, and an eight-bit CSI reads as a Windows-1252 character there.)
QByteArray craftedOrder() {
    QByteArray text = Qpo::Title.toLatin1() + "\r\n\r\n      Qty Part number\r\n";
    for (const QString& desc : {retitle, clear, QStringLiteral("Back\b\b\b\bspace")}) {
        const QString line = QStringLiteral("1").rightJustified(8) + QLatin1Char(' ') +
                             QStringLiteral("NOT-IN-BOOK").leftJustified(19) + QString(26, QLatin1Char(' ')) +
                             QStringLiteral("2\x1b[8m").leftJustified(23) + QString(7, QLatin1Char(' ')) +
                             desc.leftJustified(51);
        text += line.toLatin1() + "\r\n";
    }
    return text;
}

} // namespace

class TestCliTerminalText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_book = MakeBookWithParts(m_env.root() + QStringLiteral("crafted.prb"),
                                   {TestPart{"P1", "Z1", "P1", "L1", 2.5, retitle, {}, QStringLiteral("1\x1b[2J")},
                                    TestPart{"P2", "Z2", QStringLiteral("P2\x1b[31m"), "L2", 3.5, clear},
                                    TestPart{"P3", "Z3", "P3", "L3", 4.5, red, {}, {}, QStringLiteral("Blk\x07")},
                                    TestPart{"P4", "Z4", "P4", "L4", 5.5, overprint}});
        QVERIFY(!m_book.isEmpty());
        Connection book;
        QVERIFY(book.open(m_book, QStringLiteral("qzj")));
        QVERIFY(book.exec(QStringLiteral("UPDATE System SET Company = ?"), {clear}));
        m_order = m_env.writeFile(QStringLiteral("crafted.QPO"), craftedOrder());
    }

    // Whatever a command prints of a book or a file reaches the terminal with its control characters
    // replaced, and the rest of the text as it was.
    void controlCharactersOfFilesAreReplaced_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("shown");
        QTest::newRow("search") << QStringList{"search", "@book", "--include-zero"} << "Tee \uFFFD]0;owned\uFFFD joint";
        QTest::newRow("search --csv") << QStringList{"search", "@book", "--csv"} << "Cap \uFFFD[2J\uFFFD[H end";
        QTest::newRow("dump") << QStringList{"dump", "@book", "Parts"} << "Elbow \uFFFD31m red";
        QTest::newRow("dump --csv") << QStringList{"dump", "@book", "Parts", "--csv"} << "P2\uFFFD[31m";
        QTest::newRow("info") << QStringList{"info", "@book"} << "Company: Cap \uFFFD[2J\uFFFD[H end";
        QTest::newRow("po --add") << QStringList{"po", "@book", "--add", "@order"}
                                  << "2\uFFFD[8m Tee \uFFFD]0;owned\uFFFD joint";
        QTest::newRow("dump, carriage return") << QStringList{"dump", "@book", "Parts"} << "Shown Hidden";
    }
    void controlCharactersOfFilesAreReplaced() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, shown);
        arguments.replaceInStrings(QStringLiteral("@book"), m_book);
        arguments.replaceInStrings(QStringLiteral("@order"), m_order);
        const CliRun run = RunCli(arguments);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        for (const QString& printed : {run.out, run.err}) {
            // The message is made only for a failure: QVERIFY2 evaluates it every time.
            const qsizetype control = firstControl(printed);
            if (control >= 0)
                QFAIL(qPrintable(QStringLiteral("character %1 at %2 of: %3")
                                     .arg(int(printed.at(control).unicode()))
                                     .arg(control)
                                     .arg(printed.toHtmlEscaped())));
        }
        QVERIFY2(run.out.contains(shown), qPrintable(run.out));
    }

    // A message of the program's own keeps its line ends: CR LF prints as a line end, not as a mark.
    void ownLineEndsStayLineEnds() {
        const QString notOrder = m_env.writeFile(QStringLiteral("note.QPO"), "Dear customer\r\n");
        const CliRun run = RunCli({QStringLiteral("po"), m_book, QStringLiteral("--add"), notOrder});
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.isEmpty());
        QVERIFY2(!run.err.contains(QChar(0xFFFD)) && firstControl(run.err) < 0, qPrintable(run.err));
    }

private:
    TestEnvironment m_env;
    QString m_book;
    QString m_order;
};

QTEST_GUILESS_MAIN(TestCliTerminalText)
#include "tst_CliTerminalText.moc"
