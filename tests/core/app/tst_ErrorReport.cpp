/*
 * Tests the error report path. An exception caught in a catch block is passed to
 * TExcDialogFilter::Handle through CurrentExceptionInfo, which writes Error.Log and a dated copy
 * into App().dataFolder and then asks the environment's prompter to open a mailto URL. The helpers
 * that build the call stack summary, the mail body and the URL are also tested on their own.
 * prepare must fill the shared App() state before each report. The crash cases start this same
 * program again with CrashVariable set, so that main reaches crashOnPurpose instead of the test
 * runner, and the parent then reads the log the dying child wrote.
 */
#include "TestEnvironment.h"
#include "app/AppState.h"
#include "app/CrashHandlers.h"
#include "app/ErrorReport.h"
#include "app/ExcDialogFilter.h"
#include "app/MarkerFiles.h"
#include "engine/DataSet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrlQuery>
#include <QtTest>

#include <cstdlib>
#include <stdexcept>
#include <sys/prctl.h>

namespace {

// Set in the environment of a child run of this program: it installs the crash handlers,
// writes its log into HALVORN_CRASH_FOLDER and crashes in the named way.
const char* const CrashVariable = "HALVORN_TEST_CRASH";
// The child copies this into App().dataFolder, so its crash log lands in the parent's temporary
// folder, where the parent can read it.
const char* const CrashFolderVariable = "HALVORN_CRASH_FOLDER";

// Unchecked even in sanitizer builds: the crash itself is what is tested.
[[gnu::noinline]] __attribute__((no_sanitize("address", "undefined"))) void writeThroughNull() {
    // The volatile pointer and noinline stop the compiler from removing or folding the store. The
    // write then really faults with SIGSEGV at address 0, as the "null write" row expects.
    volatile int* volatile target = nullptr;
    *target = 1;
}

// noinline keeps this as a frame of its own, so the crash log can name throwUncaught() with its
// file and line.
[[gnu::noinline]] void throwUncaught() {
    throw std::runtime_error("deliberate uncaught error");
}

// Runs only in the child process. If no trigger kills the process, returning 3 gives a normal
// exit, and the parent's CrashExit comparison then fails.
int crashOnPurpose(const QByteArray& kind) {
    prctl(PR_SET_DUMPABLE, 0); // no core file from a crash that is meant to happen
    // No QCoreApplication exists here, so the handlers rely only on App() fields set before
    // InstallCrashHandlers is called. An unknown kind falls through to the return.
    App().dataFolder = QString::fromLocal8Bit(qgetenv(CrashFolderVariable));
    App().programVersion = QStringLiteral("2.2.2");
    InstallCrashHandlers();
    if (kind == "null")
        writeThroughNull();
    else if (kind == "abort")
        std::abort();
    else if (kind == "throw")
        throwUncaught();
    return 3; // still alive: the trigger failed
}

// Its message becomes the Exception line of the log and the message part of the mail body in the
// tests below.
[[gnu::noinline]] void lookUpPriceThatFails() {
    throw std::runtime_error("List price missing for part 1001");
}

// The engine raises its own error here; the report is made where it is caught, further out.
[[gnu::noinline]] void editWithoutOpenQuery() {
    // The data set is never opened, so edit() raises the engine's own exception, which the test
    // expects to read "The data set is not open".
    DataSet parts;
    parts.edit();
}

// Returns an empty string when the file cannot be opened, so a missing log fails the later
// comparisons instead of stopping the test.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Pins the day so file names and Date lines are the same on every run. The hour and minute end the
// dated log name while the seconds are dropped: at(13, 45, 30) gives a name ending in 1345.LOG.
QDateTime at(int hour, int minute, int second) {
    return QDateTime(QDate(2024, 5, 1), QTime(hour, minute, second));
}

// An unexpected error reported the way the application object does it.
void reportFailure(const QDateTime& now) {
    // Handle must be called inside the catch block, because CurrentExceptionInfo reads the
    // exception in flight. The label given to it appears after the exception type in the log.
    try {
        lookUpPriceThatFails();
    } catch (...) {
        TExcDialogFilter::Handle(CurrentExceptionInfo(QStringLiteral("price lookup")), now);
    }
}

} // namespace

// Each slot builds its own TestEnvironment, so logs, prompter records and settings do not carry
// over between slots. The crash slots run in a separate process.
class TestErrorReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unexpectedErrorWritesLogsAndOpensMail();
    void sameMinuteOverwritesDatedLog();
    void orvinShowOpensNoMail();
    void withoutErrorLogMailHasNoSummary();
    void ownErrorsBringTheStackWhereTheyWereRaised();
    void callStackSummary_data();
    void callStackSummary();
    void mailBody_data();
    void mailBody();
    void mailUrlEncodesEverything();
    void crashWritesLog_data();
    void crashWritesLog();

private:
    // Must run before any report, because the report reads the data folder, version and OS name
    // from App().
    void prepare(TestEnvironment& env);
};

void TestErrorReport::prepare(TestEnvironment& env) {
    // The folder is created here because the report writes into it but does not create it, as
    // withoutErrorLogMailHasNoSummary shows.
    App().dataFolder = env.root() + QStringLiteral("data/");
    QVERIFY(QDir().mkpath(App().dataFolder));
    App().programVersion = QStringLiteral("2.2.2");
    App().osShortName = QStringLiteral("Debian12");
}

void TestErrorReport::unexpectedErrorWritesLogsAndOpensMail() {
    TestEnvironment env;
    prepare(env);
    // A stale Error.Log checks that the report replaces the file instead of appending to it.
    env.writeFile(App().dataFolder + QStringLiteral("Error.Log"), "an old report\n");

    reportFailure(at(13, 45, 30));

    const QString log = readText(App().dataFolder + QStringLiteral("Error.Log"));
    QVERIFY(!log.contains(QLatin1String("an old report")));
    const QStringList lines = log.split(QLatin1Char('\n'));
    QVERIFY(lines.at(0).contains(QLatin1String("----------")));
    // The log layout is a separator line, the Date line, the Exception line with message, type and
    // label, the "Call stack:" header, and then the frames.
    QCOMPARE(lines.at(1), QStringLiteral("Date: 05/01/24 13:45:30"));
    QCOMPARE(lines.at(2),
             QStringLiteral("Exception: List price missing for part 1001 (std::runtime_error, price lookup)"));
    QCOMPARE(lines.at(3), QStringLiteral("Call stack:"));
    // For a standard exception, the first frame is reportFailure, where the exception was caught,
    // not the function that threw it. ownErrorsBringTheStackWhereTheyWereRaised shows the other
    // case.
    QVERIFY2(lines.at(4).contains(QLatin1String("reportFailure")) && lines.at(4).contains(QLatin1String("in module ")),
             qPrintable(lines.at(4)));
    // Optimised builds may name a split-off part of the function ("[clone .cold]").
    QVERIFY2(log.contains(QLatin1String("TestErrorReport::unexpectedErrorWritesLogsAndOpensMail()")) &&
                 log.contains(QLatin1String("at tst_ErrorReport.cpp, line ")),
             qPrintable(log));
    // The thread line appears in the log, but the mail body leaves it out.
    QVERIFY(log.contains(QLatin1String("Main Thread ID = ")));

    // The dated copy holds one version and date header line followed by exactly the lines of
    // Error.Log.
    const QString dated = App().dataFolder + QStringLiteral("05011345.LOG");
    const QStringList datedLines = readText(dated).split(QLatin1Char('\n'));
    QCOMPARE(datedLines.at(0), QStringLiteral("Halvorn PriceBook Version 2.2.2  05/01/24 13:45:30"));
    QCOMPARE(datedLines.mid(1), lines);

    // Exactly one prompter request is made, of kind "open", and its text is the whole mailto URL.
    QCOMPARE(env.prompter().asked().size(), 1);
    const ScriptedPrompter::Entry mail = env.prompter().last();
    QCOMPARE(mail.kind, QStringLiteral("open"));
    const QUrl url(mail.text);
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QCOMPARE(url.path(), QStringLiteral("support@halvornfire.com"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
             QStringLiteral("Error occurred in Halvorn PriceBook Version 2.2.2 PRB: Defprices.prb"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // The body joins its parts with no separators: the fixed opening with the OS name, the PRB
    // name, the message, and then the call stack summary of the dated log.
    QVERIFY2(body.startsWith(QStringLiteral("Ran into an error in Halvorn PriceBook 2.2.2, and am sending you this "
                                            "Email to try to resolve the error. (Debian12) PRB: Defprices.prbList "
                                            "price missing for part 1001Halvorn PriceBook Version 2.2.2  05/01/24 "
                                            "13:45:30Exception: List price missing")),
             qPrintable(body));
    // The summary writes the file name without its underscore, because characters outside its
    // allowed set are removed.
    QVERIFY2(body.contains(QLatin1String("reportFailure(QDateTime const&) at tstErrorReport.cpp")), qPrintable(body));
    QVERIFY(body.contains(QLatin1String(" *** ")));
    QVERIFY(!body.contains(QLatin1String("Main Thread ID")));
    // The body is capped at 1800 characters; the "cut to 1800" row of mailBody shows where the cut
    // falls.
    QVERIFY(body.size() <= 1800);
}

// The dated name has no seconds, so a second report in the same minute overwrites the first file.
// Each report still opens its own mail.
void TestErrorReport::sameMinuteOverwritesDatedLog() {
    TestEnvironment env;
    prepare(env);
    reportFailure(at(9, 5, 2));
    try {
        throw std::logic_error("second failure");
    } catch (...) {
        TExcDialogFilter::Handle(CurrentExceptionInfo(QStringLiteral("menu")), at(9, 5, 58));
    }

    const QStringList logs =
        QDir(App().dataFolder).entryList({QStringLiteral("*.LOG")}, QDir::Files | QDir::CaseSensitive);
    QCOMPARE(logs, QStringList{QStringLiteral("05010905.LOG")});
    const QString dated = readText(App().dataFolder + logs.first());
    QVERIFY(dated.startsWith(QLatin1String("Halvorn PriceBook Version 2.2.2  05/01/24 09:05:58\n")));
    QVERIFY(dated.contains(QLatin1String("second failure (std::logic_error, menu)")));
    QVERIFY(!dated.contains(QLatin1String("List price missing")));
    QCOMPARE(env.prompter().asked().size(), 2);
}

void TestErrorReport::orvinShowOpensNoMail() {
    TestEnvironment env;
    prepare(env);
    // With this marker, both logs are still written, but no prompter request is made.
    env.addMarker(Marker::OrvinShow);
    reportFailure(at(10, 0, 0));
    QVERIFY(QFileInfo::exists(App().dataFolder + QStringLiteral("Error.Log")));
    QVERIFY(QFileInfo::exists(App().dataFolder + QStringLiteral("05011000.LOG")));
    QVERIFY(env.prompter().asked().isEmpty());
}

void TestErrorReport::withoutErrorLogMailHasNoSummary() {
    TestEnvironment env;
    prepare(env);
    // The folder does not exist and is not created, so no log can be written. The body then ends
    // at the message, with no summary.
    App().dataFolder = env.root() + QStringLiteral("missing/folder/");
    reportFailure(at(10, 0, 0));

    QCOMPARE(env.prompter().asked().size(), 1);
    const QString body =
        QUrlQuery(QUrl(env.prompter().last().text)).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    QVERIFY2(body.endsWith(QLatin1String("PRB: Defprices.prbList price missing for part 1001")), qPrintable(body));
    QVERIFY(!QFileInfo::exists(App().dataFolder));
}

void TestErrorReport::ownErrorsBringTheStackWhereTheyWereRaised() {
    TestEnvironment env;
    prepare(env);
    try {
        // The engine's error carries the stack from where it was raised, so frames that had
        // already returned still appear in the report.
        editWithoutOpenQuery();
    } catch (...) {
        TExcDialogFilter::Handle(CurrentExceptionInfo(QStringLiteral("menu")), at(11, 0, 0));
    }
    const QString log = readText(App().dataFolder + QStringLiteral("Error.Log"));
    QVERIFY2(log.contains(QLatin1String("Exception: The data set is not open (DbException, menu)")), qPrintable(log));
    // The functions that had returned by the time the error was caught are in the stack.
    QVERIFY2(log.contains(QLatin1String("DataSet::edit()")) && log.contains(QLatin1String("editWithoutOpenQuery")),
             qPrintable(log));
    const QString body =
        QUrlQuery(QUrl(env.prompter().last().text)).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // The summary keeps the failing place by its file and the caller by its name.
    QVERIFY2(body.contains(QLatin1String("DataSet.cpp")) && body.contains(QLatin1String("editWithoutOpenQuery")),
             qPrintable(body));
}

// In each row, a log text maps to its expected summary. The " *** " marker is always present, and
// an empty log gives only the marker. In "windows line ends", a and b are kept, the third line c
// is skipped and d is kept. In the last two rows, " in module" and the rest of its line become a
// colon, also when the phrase starts the line.
void TestErrorReport::callStackSummary_data() {
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("summary");

    QTest::newRow("report") << QStringLiteral("Halvorn PriceBook Version 2.2.2  05/01/24 13:45:30\n"
                                              "----------\n"
                                              "Date: 05/01/24 13:45:30\n"
                                              "Exception: Access violation [at 0x1234] in Foo\n"
                                              "Call stack:\n"
                                              "  Unit1.TForm1.Button1Click at Unit1.pas, line 30 in module Prog\n"
                                              "  Forms.TApplication.Run in module Prog\n"
                                              "  Procedure: UNKNOWN at 0x1 in module libc.so.6\n"
                                              "Recursive call (2 times)\n"
                                              "Module: Prog base 0x400000\n"
                                              "  Unit1.TForm1.Button1Click at Unit1.pas, line 30 in module Prog\n"
                                              "Main Thread ID = 42\n"
                                              "  After.End in module Prog\n")
                            << QStringLiteral("Halvorn PriceBook Version 2.2.2  05/01/24 13:45:30Exception in Foo  "
                                              "Unit1.TForm1.Button1Click at Unit1.pas, line 30:  *** "
                                              "  Unit1.TForm1.Button1Click at Unit1:30:   Forms.TApplication.Run:    "
                                              "Unit1.TForm1.Button1Click at Unit1:30: ");
    QTest::newRow("characters outside the set") << QStringLiteral("a\nb\nc\n  ~Widget_Impl() \"x\" in module m\n")
                                                << QStringLiteral("ab  WidgetImpl() x:  *** ");
    QTest::newRow("library units and lower-case thread id")
        << QStringLiteral("x\ny\nz\nCall stack:\n  Grid.Paint (cxGridView, line 12) in module P\n"
                          "main thread id = 5 (tail)\n")
        << QStringLiteral("xy  Grid.Paint:  ***   Grid.Paint (cxGridView:12): main thread id = 5 (tail)");
    QTest::newRow("empty") << QString() << QStringLiteral(" *** ");
    QTest::newRow("windows line ends") << QStringLiteral("a\r\nb\r\nc\r\nd\r\n") << QStringLiteral("abd *** ");
    QTest::newRow("module at line start") << QStringLiteral("a\nb\nc\nin module x\n") << QStringLiteral("ab:  *** ");
}

void TestErrorReport::callStackSummary() {
    QFETCH(QString, log);
    QFETCH(QString, summary);
    // The text function and the file function must agree, with the file written as UTF-8.
    QCOMPARE(CallStackSummaryOfText(log), summary);

    TestEnvironment env;
    const QString path = env.writeFile(QStringLiteral("some.LOG"), log.toUtf8());
    QCOMPARE(CallStackSummary(path), summary);
}

// In "admin, no book, query", admin adds "(Admin)", an empty PRB name gives "NONE", and the query
// is added after "Last SQL:". From the message, the tab, the é, the ~ and the _ are removed, so
// "Bad\tvalue é ~ok_" becomes "Badvalue  ok".
void TestErrorReport::mailBody_data() {
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("defaultPrb");
    QTest::addColumn<QString>("lastQuery");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");

    const QString start = QStringLiteral(
        "Ran into an error in Halvorn PriceBook 2.2.2, and am sending you this Email to try to resolve the error. "
        "(Debian12)");
    QTest::newRow("customer") << false << "Defprices.prb" << QString() << "Bad value"
                              << " *** x" << start + " PRB: Defprices.prbBad value *** x";
    QTest::newRow("admin, no book, query")
        << true << QString() << "SELECT * FROM Parts WHERE ID = ?"
        << "Bad\tvalue é ~ok_" << QString()
        << start + " (Admin)  PRB: NONELast SQL:SELECT * FROM Parts WHERE ID = ?. Badvalue  ok";
    QTest::newRow("cut to 1800") << false << "Defprices.prb" << QString() << QString(3000, QLatin1Char('m'))
                                 << "summary"
                                 << (start + " PRB: Defprices.prb" + QString(3000, QLatin1Char('m'))).left(1800);
}

void TestErrorReport::mailBody() {
    QFETCH(bool, admin);
    QFETCH(QString, defaultPrb);
    QFETCH(QString, lastQuery);
    QFETCH(QString, message);
    QFETCH(QString, summary);
    QFETCH(QString, body);

    TestEnvironment env;
    prepare(env);
    // These are set after prepare, which fills only the folder, version and OS name.
    App().admin = admin;
    App().defaultPrb = defaultPrb;
    App().lastQueryText = lastQuery;
    QCOMPARE(ErrorMailBody(message, summary), body);
}

void TestErrorReport::mailUrlEncodesEverything() {
    const QString subject = QStringLiteral("Error & more? PRB: a+b=c #1");
    const QString body = QStringLiteral("line&body=injected\nsecond 100% é");
    // The address, subject and body are percent-encoded, so the '?', '&', '=', '#', '%', spaces
    // and newlines inside them cannot add query items. The single '?' and '&' counted below are
    // the separators that ErrorMailUrl adds.
    const QString url = ErrorMailUrl(QStringLiteral("help@example.com?cc=someone@else"), subject, body);
    QVERIFY(!url.contains(QLatin1Char(' ')) && !url.contains(QLatin1Char('\n')));
    QCOMPARE(url.count(QLatin1Char('?')), 1);
    QCOMPARE(url.count(QLatin1Char('&')), 1);

    const QUrl parsed(url);
    QCOMPARE(parsed.path(QUrl::FullyDecoded), QStringLiteral("help@example.com?cc=someone@else"));
    const QUrlQuery query(parsed);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
}

void TestErrorReport::crashWritesLog_data() {
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QStringList>("expected");

    // Fragments common to every crash log. Each row adds the parts that are specific to its kind
    // of crash.
    const QStringList layout{QStringLiteral("----------"), QStringLiteral("\nCall stack:\n"),
                             QStringLiteral("\nMain Thread ID = ")};
    const QString nullSignal = QStringLiteral("Exception: Fatal signal SIGSEGV (signal 11, address 0x0)");
    QTest::newRow("null write") << QByteArray("null")
                                << layout + QStringList{nullSignal, QStringLiteral("Procedure: UNKNOWN at 0x"),
                                                        QStringLiteral(" in module tst_ErrorReport +0x")};
    QTest::newRow("abort") << QByteArray("abort")
                           << layout + QStringList{QStringLiteral("Exception: Fatal signal SIGABRT (signal 6")};
    QTest::newRow("uncaught exception")
        << QByteArray("throw")
        << layout + QStringList{QStringLiteral("Exception: deliberate uncaught error (std::runtime_error, uncaught)"),
                                QStringLiteral("throwUncaught() at tst_ErrorReport.cpp, line ")};
}

void TestErrorReport::crashWritesLog() {
    QFETCH(QByteArray, kind);
    QFETCH(QStringList, expected);

    TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("crash/");
    QVERIFY(QDir().mkpath(folder));

    // The child is this same executable. Because CrashVariable is in its environment, main sends
    // it to crashOnPurpose before any test runs.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CrashVariable), QString::fromLatin1(kind));
    environment.insert(QString::fromLatin1(CrashFolderVariable), folder);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    // The child must die by a signal. Reaching the return in crashOnPurpose would give a normal
    // exit and fail here.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QString log = readText(folder + QStringLiteral("Error.Log"));
    for (const QString& part : expected)
        QVERIFY2(log.contains(part), qPrintable(part + QStringLiteral("\n---\n") + log));
    if (kind == "throw") // the full report, with its dated copy, not the signal handler's
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.LOG")}, QDir::Files | QDir::CaseSensitive).size(), 1);
}

int main(int argc, char* argv[]) {
    // This is checked before QCoreApplication is built, so the crash child creates neither the
    // application object nor the test object.
    if (const QByteArray kind = qgetenv(CrashVariable); !kind.isEmpty())
        return crashOnPurpose(kind);
    QCoreApplication app(argc, argv);
    TestErrorReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ErrorReport.moc"
