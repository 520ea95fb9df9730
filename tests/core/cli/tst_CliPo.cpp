/*
 * Exercises the po subcommand against an OrderBook fixture. It covers writing a QPO order file,
 * clearing and re-adding quantities, totals with and without a mark-up, a PDF document read back
 * through pdftotext, a CSV export, and sending by SMTP to a local test server. Each test builds
 * its own OrderBook, whose path and environment root are put into the command lines, so no test
 * depends on another's changes. The written order is compared with a committed fixture. The error
 * table checks that each misuse gives exactly one stderr line, with status 2 for option misuse and
 * 1 for runtime failure.
 */
#include "../po/OrderBook.h"
#include "CliRunner.h"
#include "CommittedFixtures.h"
#include "SmtpTestServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Splits on LF only, so each element keeps any trailing CR, which is why the expected lines end in
// \r. A file that cannot be opened yields an empty list, and value(n) on it returns an empty
// QByteArray, so the comparisons fail rather than crash.
QList<QByteArray> fileLines(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

// Passes -layout so columns keep their horizontal spacing, which the " +" patterns below depend
// on; "-" sends the text to stdout. It waits up to 60 seconds. If the tool cannot run, stdout
// stays empty and the content checks fail.
QString pdfText(const QString& path) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestCliPo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The command writes what the window writes, clears, reads the file back and totals.
    void writeClearAddTotals() {
        OrderBook order;
        // Negative quantities are zeroed before writing, so the written file, the restored state
        // and the totals leave out the negative line that csvFile still sees.
        order.exec("UPDATE Parts SET Qty = 0 WHERE Qty < 0");
        // Snapshot of the quantities after zeroing. After --clear and --add, the book must match
        // it exactly, which proves the round trip through the file.
        const QString before = order.quantities();
        // The other-info text has non-ASCII characters and a blank line, encoded as UTF-8, so the
        // file must carry them through.
        const QString info = order.env.writeFile(
            QStringLiteral("info.txt"),
            QStringLiteral("Two fire dept. connections for the Café annex\nHose ≥ 50 ft — confirm length\n\nEnd\n")
                .toUtf8());
        const QString qpo = order.env.root() + QStringLiteral("Riverside.QPO");
        const CliRun write =
            RunCli({QStringLiteral("po"), order.path, QStringLiteral("--write"), qpo, QStringLiteral("--po-number"),
                    QStringLiteral("PO-4471"), QStringLiteral("--job-name"), QStringLiteral("Riverside Clinic"),
                    QStringLiteral("--other-info"), info});
        QVERIFY2(write.status == 0, qPrintable(write.err));
        // 5 items and 220.44 are the same figures that --totals prints further down.
        QCOMPARE(write.out, QStringLiteral("Wrote 5 items, total 220.44, to ") + qpo + QLatin1Char('\n'));
        const QList<QByteArray> lines = fileLines(qpo);
        QVERIFY(lines.value(0).startsWith("PO for Halvorn Fire & Fabrication   Created:"));
        QVERIFY(lines.value(0).contains(
            "   Company:Acme Sprinkler Co   Price Book:Defprices.prb   Prices Effective:01/04/27"));
        QCOMPARE(lines.value(1), QByteArray("PRB version: 11300 Program version: 20202\r"));
        // From the order line on, the window's file and this one are the same bytes.
        const QByteArray expected = CommittedFixture(QStringLiteral("po/Riverside.QPO"));
        QVERIFY(!expected.isEmpty());
        // mid(2) skips the two header lines and compares the rest byte for byte with the committed
        // fixture, CRs included.
        QCOMPARE(lines.mid(2), expected.split('\n').mid(2));

        // --clear empties every quantity, so quantities() returns an empty string afterwards.
        const CliRun clear = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--clear")});
        QCOMPARE(clear.status, 0);
        QCOMPARE(order.quantities(), QString());
        // --add reads the file back and adds each line's quantity. Since all were zero, the result
        // equals the snapshot taken before writing.
        const CliRun add = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--add"), qpo});
        QVERIFY2(add.status == 0, qPrintable(add.err));
        QCOMPARE(add.out, QStringLiteral("Added the quantities of 5 lines\n"));
        QCOMPARE(order.quantities(), before);

        // The totals line is the sum of the lines the file and the document print: the hanger has no
        // length, so the document prints it at its plain price, once and without the mark-up.
        const CliRun totals = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--totals")});
        // Tot.Qty 20 is the sum of the quantities over the same 5 items the file holds.
        QCOMPARE(totals.out, QStringLiteral("PO Items: 5  Tot.Qty: 20  Tot.Price: $220.44\n"));
        const CliRun doubled =
            RunCli({QStringLiteral("po"), order.path, QStringLiteral("--totals"), QStringLiteral("--markup"),
                    QStringLiteral("MarkTxt"), QStringLiteral("--factor"), QStringLiteral("2")});
        // Doubling 220.44 would give 440.88; the result is 425.88, which is 15.00 less. That 15.00
        // is the hanger's plain price, added once without the mark-up: 2 × (220.44 − 15.00) +
        // 15.00 = 425.88.
        QCOMPARE(doubled.out, QStringLiteral("PO Items: 5  Tot.Qty: 20  Tot.Price: $425.88\n"));
    }

    // The PO document: columns in the order given (the seventh rank has none), the mark-up, no
    // prices, the job.
    void pdfDocument() {
        OrderBook order;
        const QString pdf = order.env.root() + QStringLiteral("order.pdf");
        // Seven ranks are given. zorvan is accepted as the seventh but prints no column, as the
        // heading regex and the absent pipe Zorvan confirm.
        const CliRun priced =
            RunCli({QStringLiteral("po"), order.path, QStringLiteral("--pdf"), pdf, QStringLiteral("--order"),
                    QStringLiteral("pentrac,abbr,sizes,desc,finish,price,zorvan"), QStringLiteral("--markup"),
                    QStringLiteral("MarkTxt"), QStringLiteral("--factor"), QStringLiteral("1.5"),
                    QStringLiteral("--job-name"), QStringLiteral("Riverside Clinic")});
        QVERIFY2(priced.status == 0, qPrintable(priced.err));
        // 6 items here against 5 in the written file: this test does not zero negative quantities,
        // so the -12 line that csvFile shows counts too.
        QVERIFY2(priced.out.startsWith(QStringLiteral("Wrote 6 items on 1 pages, total ")), qPrintable(priced.out));
        QString text = pdfText(pdf);
        // " +" between words matches the run of spaces that -layout pads columns with, which
        // varies with the text.
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Price Book +Price List"))), qPrintable(text));
        QVERIFY(
            text.contains(QRegularExpression(QStringLiteral("\\n *Pentrac +Abbr +Size +Description +Finish +Qty +Feet "
                                                            "+Price +Extended\\n"))));
        // The pipe's Qty prints as 3x21 and its Feet as 63, that is 3 × 21. The price after it may
        // carry a currency sign, hence \S*.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Sch 10 black pipe +Black +3x21 +63 +\\S*3\\.75 +"))));
        QVERIFY(text.contains(QStringLiteral("Job Name: Riverside Clinic")));
        QVERIFY(!text.contains(QStringLiteral("0112345"))); // the Zorvan of the pipe

        const CliRun plain =
            RunCli({QStringLiteral("po"), order.path, QStringLiteral("--pdf"), pdf, QStringLiteral("--no-prices")});
        QVERIFY2(plain.status == 0, qPrintable(plain.err));
        text = pdfText(pdf);
        // Without prices, the heading ends at Feet and no Extended column is drawn.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Finish +Qty +Feet\\n"))));
        QVERIFY(!text.contains(QStringLiteral("Extended")));

        // Columns and mark-ups it does not know stop it (drawing offscreen, Qt may add a line of
        // its own about the session).
        for (const auto& [option, value, message] : {std::tuple{"--order", "zorvan,qty", "--order takes zorvan"},
                                                     std::tuple{"--markup", "Double", "--markup is MarkTxt"}}) {
            // Each unknown value must give status 2 and its message, and no wrong.pdf may exist
            // afterwards, so the check happens before anything is written.
            const CliRun wrong = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--pdf"),
                                         order.env.root() + QStringLiteral("wrong.pdf"), QString::fromUtf8(option),
                                         QString::fromUtf8(value)});
            QCOMPARE(wrong.status, 2);
            QVERIFY2(wrong.err.contains(QString::fromUtf8(message)), qPrintable(wrong.err));
            QVERIFY(!QFile::exists(order.env.root() + QStringLiteral("wrong.pdf")));
        }
    }

    void csvFile() {
        OrderBook order;
        const QString csv = order.env.root() + QStringLiteral("Acme-03_15_25.CSV");
        const CliRun run = RunCli({QStringLiteral("po"), order.path, QStringLiteral("--csv"), csv});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // 6 lines, the negative one included, since this book's quantities are left as they are.
        QCOMPARE(run.out, QStringLiteral("Wrote 6 lines to ") + csv + QLatin1Char('\n'));
        // Rows are quantity, comma, part number, ending in CR LF. The pipe's 63 here matches the
        // Feet figure in the PDF.
        QCOMPARE(fileLines(csv).value(0), QByteArray("63,BP10-200\r"));
        // A negative quantity keeps its sign (this part's multiplier is 6).
        QCOMPARE(fileLines(csv).value(2), QByteArray("-12,P8\r"));
    }

    // The send of the window from a script: a STARTTLS server with a login, the password from
    // the environment; recipients of another domain, or with a line break, stop it first.
    void sendByEmail() {
        OrderBook order;
        // The local server demands STARTTLS and a login with this user and password. A non-empty
        // error() means it failed to start, and nothing after that could pass.
        SmtpTestServer server(
            {SmtpTestServer::Tls::StartTls, QStringLiteral("buyer"), QStringLiteral("Script-Secret")});
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        // The order sent is the committed fixture itself, so the received attachment can be
        // compared with it byte for byte.
        const QString qpo =
            order.env.writeFile(QStringLiteral("Riverside.QPO"), CommittedFixture(QStringLiteral("po/Riverside.QPO")));
        const QStringList send{QStringLiteral("po"),
                               order.path,
                               QStringLiteral("--send"),
                               qpo,
                               QStringLiteral("--smtp"),
                               server.hostPort(),
                               QStringLiteral("--tls"),
                               QStringLiteral("starttls"),
                               QStringLiteral("--accept-self-signed"),
                               QStringLiteral("--user"),
                               QStringLiteral("buyer"),
                               QStringLiteral("--from"),
                               QStringLiteral("buyer@acme-sprinkler.com"),
                               QStringLiteral("--name"),
                               QStringLiteral("Dana")};
        // Two comma-separated recipients, both in the required domain. The server must record both
        // as separate envelope recipients.
        const QStringList to{QStringLiteral("--to"), QStringLiteral("orders@halvornfire.com,branch7@halvornfire.com")};
        // The command reads the password from the variable named by SmtpPasswordVariable. Its
        // value must match what the server was built with.
        qputenv(SmtpPasswordVariable, "Script-Secret");
        const CliRun sent = RunCli(send + to);
        QVERIFY2(sent.status == 0, qPrintable(sent.err));
        QCOMPARE(sent.out, QStringLiteral("Email was successful.\n"));
        QCOMPARE(server.received().size(), 1);
        const SmtpTestServer::Received mail = server.received().first();
        // encrypted being true shows the session was upgraded by STARTTLS before the message went
        // out.
        QVERIFY(mail.info.value(QStringLiteral("encrypted")).toBool());
        QCOMPARE(mail.info.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(),
                 (QStringList{QStringLiteral("orders@halvornfire.com"), QStringLiteral("branch7@halvornfire.com")}));
        QCOMPARE(mail.attachment(), CommittedFixture(QStringLiteral("po/Riverside.QPO")));
        QVERIFY(mail.body().contains(QLatin1String("Company: Acme Sprinkler Co")));

        // A recipient outside the domain gives status 1 before any sending. The received count
        // checked at the end stays 1.
        const CliRun outside = RunCli(send + QStringList{QStringLiteral("--to"), QStringLiteral("me@example.com")});
        QCOMPARE(outside.status, 1);
        QVERIFY2(outside.err.contains(QLatin1String("Emails must include \"@halvornfire.com\" email addresses.")),
                 qPrintable(outside.err));
        // A recipient holding CR LF and a second header line is refused with status 1 rather than
        // sent.
        const CliRun lineBreak =
            RunCli(send + QStringList{QStringLiteral("--to"),
                                      QStringLiteral("orders@halvornfire.com\r\nBcc: me@example.com")});
        QCOMPARE(lineBreak.status, 1);
        QVERIFY2(lineBreak.err.contains(QLatin1String("holds a line break")), qPrintable(lineBreak.err));

        // Without the variable (and without a keyring) the password is missing.
        qunsetenv(SmtpPasswordVariable);
        // Clearing the session bus address keeps a desktop keyring from supplying the password.
        // The address is restored right after the run so the process environment is as before; an
        // empty original is simply left unset.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const CliRun noPassword = RunCli(send + to);
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        QCOMPARE(noPassword.status, 1);
        QVERIFY2(noPassword.err.contains(QLatin1String("no SMTP password for buyer")), qPrintable(noPassword.err));
        // Still one message, so none of the failing runs reached the server.
        QCOMPARE(server.received().size(), 1);
    }

    // @book, @file and @root/ are placeholders replaced in the test body with this fixture's
    // paths. Status 2 marks option misuse found before any work; 1 marks a failure found while
    // working, such as a missing book or file, or a file that is not an order.
    void problemsAreOneClearLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no action") << QStringList{"po", "@book"} << 2 << "say what to do";
        QTest::newRow("two actions") << QStringList{"po", "@book", "--clear", "--totals"} << 2 << "one of --write";
        QTest::newRow("order options without --write")
            << QStringList{"po", "@book", "--add", "@file", "--job-name", "J"} << 2 << "go with --write";
        QTest::newRow("missing book") << QStringList{"po", "/nonexistent/book.prb", "--totals"} << 1
                                      << "cannot find the price book";
        QTest::newRow("missing file") << QStringList{"po", "@book", "--add", "@root/gone.QPO"} << 1
                                      << "Could not open file";
        QTest::newRow("not an order") << QStringList{"po", "@book", "--add", "@file"} << 1 << "Not a valid PO file";
        // The test body zeroes every quantity, so --write finds nothing, and the check at the end
        // confirms no empty.QPO was left behind.
        QTest::newRow("nothing ordered") << QStringList{"po", "@book", "--write", "@root/empty.QPO"} << 1
                                         << "No quantities were found to create a PO.";
        QTest::newRow("send without server")
            << QStringList{"po", "@book", "--send", "@file"} << 2 << "--send needs --smtp HOST:PORT";
        QTest::newRow("unknown security")
            << QStringList{"po", "@book", "--send", "@file", "--smtp", "h:25", "--tls", "ssl"} << 2
            << "--tls is implicit, starttls or none";
        QTest::newRow("send options alone")
            << QStringList{"po", "@book", "--csv", "@root/x.CSV", "--user", "u"} << 2 << "go with --send";
        QTest::newRow("document options alone")
            << QStringList{"po", "@book", "--csv", "@root/x.CSV", "--no-prices"} << 2 << "go with --pdf";
        QTest::newRow("malformed server")
            << QStringList{"po", "@book", "--send", "@file", "--smtp", "h"} << 2 << "--smtp wants HOST:PORT";
    }
    void problemsAreOneClearLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        OrderBook order;
        order.exec("UPDATE Parts SET Qty = 0");
        // A plain text file that is not an order; it stands wherever @file appears.
        const QString file = order.env.writeFile(QStringLiteral("notes.txt"), "Shopping list\r\n");
        arguments.replaceInStrings(QStringLiteral("@book"), order.path);
        arguments.replaceInStrings(QStringLiteral("@file"), file);
        // The slash is part of the placeholder because root() is joined directly to file names.
        arguments.replaceInStrings(QStringLiteral("@root/"), order.env.root());
        const CliRun run = RunCli(arguments);
        QCOMPARE(run.status, status);
        // Exactly one newline on stderr: each problem must be reported as a single line.
        QCOMPARE(run.err.count(QLatin1Char('\n')), 1);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY(!QFile::exists(order.env.root() + QStringLiteral("empty.QPO")));
    }
};

QTEST_GUILESS_MAIN(TestCliPo)
#include "tst_CliPo.moc"
