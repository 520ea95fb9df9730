/*
 * Drives start-up behaviour through the shared App() state. InitProgramState reads marker files
 * and folders into that state, and the other calls (terminate check, caption, program log, splash
 * disk check, command-line path split) read or change it. Each test that touches App() first
 * builds a TestEnvironment and calls InitProgramState, so values left by an earlier test are
 * replaced. The log tests depend on call order: StartProgramLog, then TraceLine, then
 * FinishProgramLog or CloseProgramLogAtExit, and the file is read back only after it is closed.
 */
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/ProgramLog.h"
#include "app/SplashTexts.h"
#include "app/StartUp.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Returns an empty list when the file cannot be opened, so a missing log makes every
// lines.value(n) an empty string and the checks fail on content. Splitting on newline leaves an
// empty last element when the text ends with a newline: five written lines give six entries.
QStringList readLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void markersSetTheModes() {
        TestEnvironment env;
        // With no markers present the state has no administrator, customer view on, the version
        // kept in the title and no network run, and the template comes from the program folder.
        InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
        QVERIFY(!App().admin);
        QVERIFY(App().viewAsCustomer);
        QVERIFY(!App().cleanTitle);
        QVERIFY(!App().networkRun);
        QVERIFY(!MustTerminateAtStart(App()));
        QCOMPARE(App().prbTemplate, env.programFolder() + QStringLiteral("PrbInit.mdb"));

        env.addMarker(Marker::Admin);
        env.addMarker(Marker::CleanTitle);
        env.addMarker(Marker::Terminate);
        // Markers are read only by InitProgramState, so it runs again after they are added; the
        // Admin marker also turns customer view off.
        InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
        QVERIFY(App().admin);
        QVERIFY(!App().viewAsCustomer);
        QVERIFY(App().cleanTitle);
        // Only copies run from a network folder end at start.
        QVERIFY(!MustTerminateAtStart(App()));
        // Setting networkRun by hand is the one change that lets the Terminate marker take effect.
        App().networkRun = true;
        QVERIFY(MustTerminateAtStart(App()));
    }

    // A copy installed in a prefix: templates and help from share/halvorn-pricing, data, log
    // and marker files in the user's data folder, nothing written beside the programs.
    void installedCopy() {
        TestEnvironment env;
        const QString bin = env.root() + QStringLiteral("usr/bin/");
        const QString shared = env.root() + QStringLiteral("usr/share/halvorn-pricing/");
        // At first the only template is in the shared folder, so resource lookup falls through to
        // it.
        env.writeFile(bin + QStringLiteral("halvorn-pricing-cli"));
        env.writeFile(shared + QStringLiteral("PrbInit.mdb"));
        const QString userData = env.root() + QStringLiteral("data/Halvorn Pricing/");
        // The Admin marker sits only in the user data folder, not beside the programs.
        env.writeFile(userData + Marker::Admin);

        InitProgramState(App(), bin, QStringLiteral("2.2.2"));
        QCOMPARE(ResourceFolder(App()), shared);
        QCOMPARE(App().prbTemplate, shared + QStringLiteral("PrbInit.mdb"));
        QCOMPARE(App().helpFolder, shared + QStringLiteral("help/"));
        QVERIFY(App().programFolderReadOnly);
        QCOMPARE(App().userDataFolder, userData);
        QVERIFY(App().admin);
        QVERIFY(!App().cleanTitle);

        // CloseProgramLogAtExit closes the file, so the existence checks below see it written in
        // the user data folder and not in bin.
        StartProgramLog(App());
        QVERIFY(App().logging);
        CloseProgramLogAtExit(App());
        QVERIFY(QFile::exists(userData + QStringLiteral("HalvornPricing.log")));
        QVERIFY(!QFile::exists(bin + QStringLiteral("HalvornPricing.log")));

        // Templates beside the programs (a build tree) win, and the data folder's markers count
        // only for a copy that cannot write its own folder.
        env.writeFile(bin + QStringLiteral("PrbInit.mdb"));
        InitProgramState(App(), bin, QStringLiteral("2.2.2"));
        QCOMPARE(ResourceFolder(App()), bin);
        QVERIFY(!App().programFolderReadOnly);
        // The Admin marker is still in the user data folder, but it is ignored now that the
        // program folder is writable.
        QVERIFY(!App().admin);
    }

    void caption() {
        AppState state;
        state.programVersion = QStringLiteral("2.2.2");
        // The caption joins the product name and version with one space; a book name follows after
        // four spaces and "Book: ".
        QCOMPARE(MainCaption(state), QStringLiteral("Halvorn Fire Prices 2.2.2"));
        QCOMPARE(MainCaption(state, QStringLiteral("Acme.prb")),
                 QStringLiteral("Halvorn Fire Prices 2.2.2    Book: Acme.prb"));
        state.cleanTitle = true;
        // A clean title drops the version but keeps the space that follows the product name.
        QCOMPARE(MainCaption(state), QStringLiteral("Halvorn Fire Prices "));
    }

    void logFirstAndLastLines() {
        TestEnvironment env;
        InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
        StartProgramLog(App());
        QVERIFY(App().logging);
        // Written while logging is on, so it lands on the third line, after the header and a blank
        // line.
        TraceLine(QStringLiteral("Log file started"));
        // Finishing writes the loaded-book line and "Closing logging", then turns logging off, so
        // the following TraceLine leaves no line in the file.
        FinishProgramLog(App(), QStringLiteral("/books/Defprices.prb"));
        QVERIFY(!App().logging);
        TraceLine(QStringLiteral("not logged after the first load"));

        const QStringList lines = readLines(env.programFolder() + QStringLiteral("HalvornPricing.log"));
        // The header starts with a two-digit date and a 12-hour time, then two spaces, then fixed
        // text ending with the version passed to InitProgramState.
        QVERIFY2(QRegularExpression(QStringLiteral(R"(^\d\d/\d\d/\d\d \d{1,2}:\d\d:\d\d [AP]M  Logging data for )"
                                                   R"(Halvorn Pricing Version: 2\.2\.2$)"))
                     .match(lines.value(0))
                     .hasMatch(),
                 qPrintable(lines.value(0)));
        QCOMPARE(lines.value(1), QString());
        QCOMPARE(lines.value(2), QStringLiteral("Log file started"));
        QCOMPARE(lines.value(3), QStringLiteral("Database successfully loaded: /books/Defprices.prb"));
        QCOMPARE(lines.value(4), QStringLiteral("Closing logging"));
        QCOMPARE(lines.size(), 6); // the last line ends with a newline

        // The next start rewrites the log; closing the window before a load ends it too.
        StartProgramLog(App());
        CloseProgramLogAtExit(App());
        const QStringList again = readLines(env.programFolder() + QStringLiteral("HalvornPricing.log"));
        // Entries two and three hold the close-at-exit pair; had the second start appended, those
        // slots would still hold "Log file started" and the loaded-book line from the first run.
        QCOMPARE(again.mid(2, 2), (QStringList{QStringLiteral("FormClose called"), QStringLiteral("Closing logging")}));
    }

    void noLogMarker() {
        TestEnvironment env;
        // With the NoLog marker StartProgramLog leaves logging off, TraceLine and FinishProgramLog
        // write nothing, and no log file appears.
        env.addMarker(Marker::NoLog);
        InitProgramState(App(), env.programFolder(), QStringLiteral("2.2.2"));
        StartProgramLog(App());
        QVERIFY(!App().logging);
        TraceLine(QStringLiteral("anything"));
        FinishProgramLog(App(), QString());
        QVERIFY(!QFile::exists(env.programFolder() + QStringLiteral("HalvornPricing.log")));
    }

    void bookPathFromTheCommandLine() {
        const BookPath path = SplitBookPath(QStringLiteral("/home/ann/Downloads/Acme Fire.prb"));
        QCOMPARE(path.folder, QStringLiteral("/home/ann/Downloads/"));
        QCOMPARE(path.fileName, QStringLiteral("Acme Fire.prb"));
        // ParameterMessage separates labels and values with CRLF, and the folder keeps the
        // trailing slash SplitBookPath gave it.
        QCOMPARE(ParameterMessage(path), QStringLiteral("Parameter Dir:\r\n/home/ann/Downloads/\r\n"
                                                        "Parameter File:\r\nAcme Fire.prb"));
    }

    void splashDiskWarning_data() {
        QTest::addColumn<qint64>("programFree");
        QTest::addColumn<qint64>("homeFree");
        QTest::addColumn<QString>("statistics");
        QTest::addColumn<QString>("warning");
        // The statistics line names only the program volume and its free megabytes; the warning
        // names whichever volume is low.
        QTest::newRow("plenty") << qint64(5000) << qint64(5000) << "/srv: hard disk space = 5000 Meg free"
                                << "";
        // 999 free on the program volume is low enough to warn, while 5000 is not.
        QTest::newRow("program volume low")
            << qint64(999) << qint64(5000) << "/srv: hard disk space = 999 Meg free"
            << "Please free up some disk space on /srv: (Click here to close this screen)";
        QTest::newRow("home low") << qint64(5000) << qint64(10) << "/srv: hard disk space = 5000 Meg free"
                                  << "Please free up some disk space on /home: (Click here to close this screen)";
        // Zero free space on the program volume gives no statistics line and no warning at all,
        // even though a home volume at 10 warns in the row above.
        QTest::newRow("network folder") << qint64(0) << qint64(10) << ""
                                        << "";
    }
    void splashDiskWarning() {
        QFETCH(qint64, programFree);
        QFETCH(qint64, homeFree);
        QFETCH(QString, statistics);
        QFETCH(QString, warning);
        const SplashDiskInfo info =
            SplashDiskCheck(QStringLiteral("/srv"), programFree, QStringLiteral("/home"), homeFree);
        QCOMPARE(info.statisticsLine, statistics);
        QCOMPARE(info.warning, warning);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication, with no GUI, before running the slots.
QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_StartUp.moc"
