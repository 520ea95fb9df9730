/*
 * Runs PriceBookUpdateCheck::run end to end against a local HTTP server whose www folder holds a
 * primary and a fallback folder. A scripted prompter answers each question, and RecordingHost
 * counts closes and material database replacements. Each case publishes a Versions.txt list, and
 * sometimes a signed material archive or a shell-script checker, into those folders. It then runs
 * one check and compares the prompt captions and texts, the host counters, the material database
 * version and the GET requests the server logged. init gives every case a fresh TestEnvironment
 * with UpdateHost and UpdateHost2 pointing at the two folders. The key pair is made once in
 * initTestCase and installed for the whole process, so a case that swaps the key must put it back.
 */
#include "TestEnvironment.h"
#include "UpdateServer.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/SettingsStore.h"
#include "checker/Download.h"
#include "checker/PriceBookUpdateCheck.h"
#include "checker/UpdateSignature.h"
#include "engine/Connection.h"
#include "shared/RecordingUpdatingView.h"

#include <QTest>

namespace {

// Implements UpdateCheckHost by keeping the busy flag the check last set and counting closeProgram
// and materialDatabaseReplaced calls, so a case can assert how often each happened and that busy
// was cleared again.
class RecordingHost final : public UpdateCheckHost {
public:
    // Only the latest value is kept; outcomes checks that it is false once run returns, so the
    // check must not leave the host marked busy.
    void setBusy(bool busy) override { m_busy = busy; }
    void closeProgram() override { ++closed; }
    void materialDatabaseReplaced() override { ++materialReplaced; }
    bool busy() const { return m_busy; }
    // Cases expect 1 when the user chose to leave for the update web site or the checker was
    // handed the update, and 0 otherwise.
    int closed = 0;
    int materialReplaced = 0;

private:
    bool m_busy = false;
};

// Prompt texts join their lines with CR LF, so expected texts are built with this constant.
const QString crlf = QStringLiteral("\r\n");

} // namespace

// The price book program's "Update Check" against a real server: a primary and a fallback
// location as two folders of one server.
class TestPriceBookUpdateCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Removes proxy variables, so a proxy set in the shell that runs the tests cannot come
        // between the check and the local server.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        QVERIFY(m_root.isValid());
        m_www = m_root.filePath(QStringLiteral("www/"));
        QDir().mkpath(m_www + QStringLiteral("primary"));
        QDir().mkpath(m_www + QStringLiteral("fallback"));
        QVERIFY(m_server.start(m_www));
        // The key files go under the temporary root; the public half becomes the key that
        // signature checks in this process trust.
        m_keys = MakeUpdateKeys(m_root.path());
        QVERIFY(!m_keys.publicPem.isEmpty());
        SetUpdatePublicKey(m_keys.publicPem);
        SetDownloadStallSeconds(5);
    }
    void cleanupTestCase() { SetUpdatePublicKey({}); }

    void init() {
        // Every case starts with empty primary and fallback folders on the server.
        clearServer();
        m_env = std::make_unique<TestEnvironment>();
        // The question for a proxy comes once per run; every case here is a run of its own.
        ResetProxyQuestion();
        // The list writes 2.2.2 as 20202, so HalvornPricing=20202 reads as current and 20300
        // (shown as Version 2.3.0) as newer.
        App().programVersion = QStringLiteral("2.2.2");
        App().matlPath = App().programFolder + QStringLiteral("Matl.mdb");
        // Both locations are folders of the one local server, which lets a case tell from the
        // request paths which location was asked.
        m_env->settings().setText(QStringLiteral("Settings"), QStringLiteral("UpdateHost"),
                                  m_server.base(QStringLiteral("/primary")));
        m_env->settings().setText(QStringLiteral("Settings"), QStringLiteral("UpdateHost2"),
                                  m_server.base(QStringLiteral("/fallback")));
        // The view records its history, whether it is shown and how often, so material-update
        // cases can inspect what the check displayed.
        m_updating = std::make_unique<RecordingUpdatingView>();
        SetUpdatingView(m_updating.get());
    }
    void cleanup() {
        // Detached before the environment goes and before init replaces m_updating, so the check
        // never reaches a view from an earlier case.
        SetUpdatingView(nullptr);
        m_env.reset();
    }

    // Each row holds the published list, whether a checker script is present, the scripted
    // answers, the captions expected in order, the first prompt's text and the expected close
    // count.
    void outcomes_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("withChecker");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<int>("closed");
        // 20202 equals the program's 2.2.2, so the only prompt is Verified.
        QTest::newRow("current") << QByteArray("[ZipVersion]\r\nHalvornPricing=20202\r\n") << true << QStringList()
                                 << QStringList{QStringLiteral("Verified")}
                                 << QStringLiteral("Versions appear to be up to date.") << 0;
        // LF line endings and an extra [Version] section still parse; 20100 is below 20202, so the
        // copy counts as up to date even without a checker.
        QTest::newRow("older list") << QByteArray("[Version]\nx=1\n[ZipVersion]\nHalvornPricing=20100\n") << false
                                    << QStringList() << QStringList{QStringLiteral("Verified")}
                                    << QStringLiteral("Versions appear to be up to date.") << 0;
        // A [ZipVersion] section with no keys leaves the version unverifiable; answering no keeps
        // the program open.
        QTest::newRow("no keys, stay") << QByteArray("[ZipVersion]\r\n") << true << QStringList{QStringLiteral("no")}
                                       << QStringList{QStringLiteral("Check Version 2.2.2")}
                                       << QStringLiteral("Version verification check failed.") + crlf +
                                              QStringLiteral("Do you wish to leave this program and go to the update "
                                                             "web site?")
                                       << 0;
        // Answering yes opens the update location, which the prompter records as a second entry
        // with no caption, and closes the program once.
        QTest::newRow("no keys, go") << QByteArray("[ZipVersion]\r\n") << true << QStringList{QStringLiteral("yes")}
                                     << QStringList{QStringLiteral("Check Version 2.2.2"), QString()}
                                     << QStringLiteral("Version verification check failed.") + crlf +
                                            QStringLiteral("Do you wish to leave this program and go to the update "
                                                           "web site?")
                                     << 1;
        // 20300 is newer and a checker exists, so the user is asked whether to update; no changes
        // nothing.
        QTest::newRow("newer, declined") << QByteArray("[ZipVersion]\r\nHalvornPricing=20300\r\n") << true
                                         << QStringList{QStringLiteral("no")}
                                         << QStringList{QStringLiteral("Update from Version 2.2.2")}
                                         << QStringLiteral("Version 2.3.0 is available.") + crlf +
                                                QStringLiteral("Do you wish to update?")
                                         << 0;
        // Without a checker the copy cannot update itself, so the caption says an update is needed
        // and yes sends the user to the web site and closes.
        QTest::newRow("newer, no checker")
            << QByteArray("[ZipVersion]\r\nHalvornPricing=20300\r\n") << false << QStringList{QStringLiteral("yes")}
            << QStringList{QStringLiteral("Update needed from Version 2.2.2"), QString()}
            << QStringLiteral("Version 2.3.0 is available.") + crlf +
                   QStringLiteral("Do you wish to leave this program and go to the update web site?")
            << 1;
    }
    // Runs one row against the primary list and checks captions, the first text, the close count,
    // that busy was cleared and that a Halvorn.ini was written.
    void outcomes() {
        QFETCH(QByteArray, list);
        QFETCH(bool, withChecker);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, captions);
        QFETCH(QString, firstText);
        QFETCH(int, closed);
        publish(QStringLiteral("primary/Versions.txt"), list);
        if (withChecker)
            writeChecker(QStringLiteral("exit 0"));
        m_env->prompter().script(answers);
        RecordingHost host;
        PriceBookUpdateCheck check(App(), host, PriceBookUpdateHosts());
        check.run();
        QCOMPARE(m_env->prompter().captions(), captions);
        QCOMPARE(m_env->prompter().texts().value(0), firstText);
        QCOMPARE(host.closed, closed);
        QVERIFY(!host.busy());
        if (closed) // the update location opens in the browser
            QCOMPARE(m_env->prompter().last().text, m_server.base(QStringLiteral("/primary")));
        // In every row Halvorn.ini ends up in the program folder, whether or not anything was
        // updated.
        QVERIFY(QFileInfo::exists(App().programFolder + QStringLiteral("Halvorn.ini")));
    }

    // With the user agreeing, the check moves NewChecker into the checker's place, starts it and
    // closes the program.
    void newerVersionIsHandedToTheChecker() {
        publish(QStringLiteral("primary/Versions.txt"), "[ZipVersion]\r\nHalvornPricing=20300\r\n");
        // A newer checker delivered with the last update takes the old one's place first.
        writeChecker(QStringLiteral("echo old > started.txt"));
        // The new script writes its own arguments to started.txt beside itself, while the old one
        // would write old, so the file shows which checker ran and with what.
        writeChecker(QStringLiteral("echo \"$@\" > \"$(dirname \"$0\")/started.txt\""), ProgramFile::NewChecker);
        m_env->prompter().script({QStringLiteral("yes")});
        RecordingHost host;
        PriceBookUpdateCheck check(App(), host, PriceBookUpdateHosts());
        check.run();
        QCOMPARE(m_env->prompter().captions(), QStringList{QStringLiteral("Update from Version 2.2.2")});
        QCOMPARE(host.closed, 1);
        // NewChecker no longer exists under its own name, so it was moved into the checker's place
        // rather than copied.
        QVERIFY(!QFileInfo::exists(App().programFolder + ProgramFile::NewChecker));
        const QString started = App().programFolder + QStringLiteral("started.txt");
        // QTRY_VERIFY polls because the checker runs as a separate process; the content
        // HalvornPricing followed by a newline means the new script ran with that one argument.
        QTRY_VERIFY(QFileInfo::exists(started) && FileBytes(started) == "HalvornPricing\n");
    }

    void aCheckerThatCannotStartIsReported() {
        publish(QStringLiteral("primary/Versions.txt"), "[ZipVersion]\r\nHalvornPricing=20300\r\n");
        writeChecker(QStringLiteral("exit 0"));
        // Read permission alone, without the execute bit, makes starting the checker fail; the
        // check reports Failure and keeps the program open.
        QFile::setPermissions(App().programFolder + ProgramFile::Checker, QFileDevice::ReadOwner);
        m_env->prompter().script({QStringLiteral("yes")});
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        QCOMPARE(m_env->prompter().captions(),
                 (QStringList{QStringLiteral("Update from Version 2.2.2"), QStringLiteral("Failure")}));
        QCOMPARE(m_env->prompter().texts().last(), QStringLiteral("Update was unsuccessful"));
        QCOMPARE(host.closed, 0);
    }

    void anErrorPageAtThePrimaryHostSendsTheCheckToTheFallback() {
        // An HTML page in place of the list is not taken as a list, so the check goes on to the
        // fallback, and location() then reports the fallback.
        publish(QStringLiteral("primary/Versions.txt"), "<html><body>Service unavailable</body></html>\n");
        publish(QStringLiteral("fallback/Versions.txt"), "[ZipVersion]\r\nHalvornPricing=20202\r\n");
        RecordingHost host;
        PriceBookUpdateCheck check(App(), host, PriceBookUpdateHosts());
        check.run();
        QCOMPARE(m_env->prompter().captions(), QStringList{QStringLiteral("Verified")});
        QCOMPARE(check.location(), m_server.base(QStringLiteral("/fallback")));
        // Exactly one request to each location, primary first.
        QCOMPARE(getRequests(),
                 (QStringList{QStringLiteral("/primary/Versions.txt"), QStringLiteral("/fallback/Versions.txt")}));
    }

    // No Versions.txt is published anywhere in this case.
    void noListAnywhereOffersTheWebSite() {
        m_env->addMarker(Marker::HostDomainName2);
        m_env->prompter().script({QStringLiteral("yes")});
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        // With the marker both attempts go to the fallback location.
        QCOMPARE(getRequests(),
                 (QStringList{QStringLiteral("/fallback/Versions.txt"), QStringLiteral("/fallback/Versions.txt")}));
        // With no list at all the user is offered the web site; yes adds an uncaptioned entry
        // carrying the site address, but the program stays open.
        QCOMPARE(m_env->prompter().captions(),
                 (QStringList{QStringLiteral("Current Version Undetermined"), QString()}));
        QCOMPARE(m_env->prompter().texts().first(),
                 QStringLiteral("Unable to determine if a newer version is available.") + crlf +
                     QStringLiteral("This may be due to Firewall settings on your computer or company network.") +
                     crlf + QStringLiteral("Also, be sure that your Internet connection is currently active.") + crlf +
                     crlf + QStringLiteral("Do you wish to visit the web site now?"));
        QCOMPARE(m_env->prompter().last().text, QStringLiteral("https://www.halvornfire.com/"));
        QCOMPARE(host.closed, 0);
    }

    void unreachableHostsAskForAProxyFirst() {
        m_env->settings().setText(QStringLiteral("Settings"), QStringLiteral("UpdateHost"),
                                  QStringLiteral("http://127.0.0.1:1"));
        m_env->settings().setText(QStringLiteral("Settings"), QStringLiteral("UpdateHost2"),
                                  QStringLiteral("http://127.0.0.1:1/update"));
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        QCOMPARE(m_env->prompter().captions(),
                 (QStringList{QStringLiteral("Proxy info"), QStringLiteral("Current Version Undetermined")}));
    }

    // signed replaces the database; tampered and unsigned archives are refused first, after which
    // the check says the version is current and the material update is needed; an archive with the
    // wrong version inside, or none at all, skips straight to those two.
    void materialDatabaseIsReplacedOnlyByAFileThatChecksOut_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QStringList>("captions");
        const QString current = QStringLiteral("Version is current");
        const QString needed = QStringLiteral("Update needed from Material table 1905");
        const QString refused = QStringLiteral("Update refused");
        QTest::newRow("signed") << QStringLiteral("signed") << true << QStringList{QStringLiteral("Updated")};
        QTest::newRow("tampered") << QStringLiteral("tampered") << false << QStringList{refused, current, needed};
        QTest::newRow("unsigned") << QStringLiteral("unsigned") << false << QStringList{refused, current, needed};
        QTest::newRow("wrong version inside")
            << QStringLiteral("wrong version") << false << QStringList{current, needed};
        QTest::newRow("not published") << QString() << false << QStringList{current, needed};
    }
    void materialDatabaseIsReplacedOnlyByAFileThatChecksOut() {
        QFETCH(QString, archive);
        QFETCH(bool, updated);
        QFETCH(QStringList, captions);
        // Admin mode turns on the material step; the local database holds 1905 while the list
        // offers SprindleData=1906.
        App().admin = true;
        writeMaterialDatabase(App().matlPath, 1905);
        publish(QStringLiteral("primary/Versions.txt"),
                "[ZipVersion]\r\nHalvornPricing=20202\r\nSprindleData=1906\r\n");
        // For the wrong-version row the database inside holds 1907, so it disagrees with the 1906
        // the list offers.
        if (!archive.isEmpty())
            publishMaterialArchive(archive == QLatin1String("wrong version") ? 1907 : 1906, archive);
        // No answers the needed-update question in the rows that reach it; the signed row asks
        // only Updated.
        m_env->prompter().script({QStringLiteral("no")});
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        QCOMPARE(m_env->prompter().captions(), captions);
        QCOMPARE(ReadMaterialVersion(App().matlPath), updated ? 1906 : 1905);
        QCOMPARE(host.materialReplaced, updated ? 1 : 0);
        // In every row the view's history starts with the material step, names the offered
        // version, and the view is hidden again once run returns.
        QCOMPARE(m_updating->history().first(), QStringLiteral("Updating Material file"));
        QVERIFY(m_updating->history().contains(QStringLiteral("Version 1906 available")));
        QVERIFY(!m_updating->isShown());
        // Neither the archive nor a staging folder is left behind.
        QVERIFY(!QFileInfo::exists(App().dataFolder + QStringLiteral("HalvMatl.zip")));
        // Lists folders only, hidden ones included, so the program folder must end without any
        // folder at all.
        QCOMPARE(QDir(App().programFolder).entryList(QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void withoutAKeyNothingIsOffered() {
        // A build without an update key: the newer version is named, nothing is fetched or run.
        App().admin = true;
        writeMaterialDatabase(App().matlPath, 1905);
        publish(QStringLiteral("primary/Versions.txt"),
                "[ZipVersion]\r\nHalvornPricing=20300\r\nSprindleData=1906\r\n");
        publishMaterialArchive(1906, QStringLiteral("signed"));
        writeChecker(QStringLiteral("echo ran > \"$(dirname \"$0\")/started.txt\""));
        // Replaced for this case only and restored straight after run, before any QCOMPARE can end
        // the case early and leave the wrong key for later cases.
        SetUpdatePublicKey("no key");
        m_env->prompter().script({QStringLiteral("no")});
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        SetUpdatePublicKey(m_keys.publicPem);
        // Both questions still appear, but only Versions.txt is requested, the database stays at
        // 1905 and the checker never writes started.txt.
        QCOMPARE(m_env->prompter().captions(), (QStringList{QStringLiteral("Update from Version 2.2.2"),
                                                            QStringLiteral("Update needed from Material table 1905")}));
        QCOMPARE(m_env->prompter().texts().first(),
                 QStringLiteral("Version 2.3.0 is available.") + crlf +
                     QStringLiteral("This copy cannot install updates itself; updates come with the distributor's "
                                    "package."));
        QCOMPARE(host.closed, 0);
        QCOMPARE(ReadMaterialVersion(App().matlPath), 1905);
        QCOMPARE(getRequests(), QStringList{QStringLiteral("/primary/Versions.txt")});
        QVERIFY(!QFileInfo::exists(App().programFolder + QStringLiteral("started.txt")));
    }

    void anInstalledCopyLeavesItsFolderAlone() {
        // The programs in <prefix>/bin with their templates in <prefix>/share/halvorn-pricing: the
        // list goes to the user's data folder, the program update to the package, and the
        // material database (a data file of the user's) is still updated.
        const QString prefix = m_env->root() + QStringLiteral("usr/");
        m_env->writeFile(prefix + QStringLiteral("share/halvorn-pricing/PrbInit.mdb"), "template");
        m_env->writeFile(prefix + QStringLiteral("bin/HalvornPricing"), "program");
        // The program folder is read-only, and the user data folder serves as dataFolder and as
        // the home of Matl.mdb.
        App().programFolder = prefix + QStringLiteral("bin/");
        App().programFolderReadOnly = true;
        App().userDataFolder = m_env->root() + QStringLiteral("home/");
        App().dataFolder = App().userDataFolder;
        App().matlPath = App().userDataFolder + QStringLiteral("Matl.mdb");
        App().admin = true;
        QDir().mkpath(App().userDataFolder);
        writeMaterialDatabase(App().matlPath, 1905);
        publish(QStringLiteral("primary/Versions.txt"),
                "[ZipVersion]\r\nHalvornPricing=20300\r\nSprindleData=1906\r\n");
        publishMaterialArchive(1906, QStringLiteral("signed"));
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        // Only one prompt appears, naming the distributor's package and the program folder in
        // native separators.
        QCOMPARE(m_env->prompter().captions(), (QStringList{QStringLiteral("Update from Version 2.2.2")}));
        QVERIFY(m_env->prompter().texts().first().startsWith(
            QStringLiteral("Version 2.3.0 is available from the distributor's package.") + crlf +
            QStringLiteral("The programs in ") + QDir::toNativeSeparators(App().programFolder)));
        // The material database in the user folder is still updated from 1905 to 1906.
        QCOMPARE(ReadMaterialVersion(App().matlPath), 1906);
        QCOMPARE(host.closed, 0);
        // Halvorn.ini goes to the user data folder, and the program folder still holds only the
        // program it started with.
        QVERIFY(QFileInfo::exists(App().userDataFolder + QStringLiteral("Halvorn.ini")));
        QCOMPARE(QDir(App().programFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("HalvornPricing")});
    }

    void aVersionEqualToTheListIsCurrent() {
        // 2 010 340 is how the list writes 2.1.3.40.
        App().admin = true;
        App().programVersion = QStringLiteral("2.1.3.40");
        writeMaterialDatabase(App().matlPath, 1905);
        publish(QStringLiteral("primary/Versions.txt"),
                "[ZipVersion]\r\nHalvornPricing=2010340\r\nSprindleData=1906\r\n");
        m_env->prompter().script({QStringLiteral("no")});
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        // Equal versions count as current, and the text spells the version as the program holds
        // it, with four parts.
        QCOMPARE(m_env->prompter().texts().first(), QStringLiteral("Version 2.1.3.40 is the current version."));
        QCOMPARE(m_env->prompter().captions().first(), QStringLiteral("Version is current"));
    }

    void customersNeverTouchTheMaterialDatabase() {
        // admin stays false here, so the newer SprindleData is ignored: the updating view never
        // opens and no archive is requested.
        writeMaterialDatabase(App().matlPath, 1905);
        publish(QStringLiteral("primary/Versions.txt"),
                "[ZipVersion]\r\nHalvornPricing=20202\r\nSprindleData=1906\r\n");
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        QCOMPARE(m_env->prompter().captions(), QStringList{QStringLiteral("Verified")});
        QCOMPARE(m_updating->timesShown(), 0);
        QVERIFY(!getRequests().contains(QStringLiteral("/primary/HalvMatl.zip")));
    }

    void missingMaterialDatabaseIsReported() {
        // No Matl.mdb is written, so the check names the missing path before its usual Verified
        // prompt.
        App().admin = true;
        publish(QStringLiteral("primary/Versions.txt"), "[ZipVersion]\r\nHalvornPricing=20202\r\nSprindleData=0\r\n");
        RecordingHost host;
        PriceBookUpdateCheck(App(), host, PriceBookUpdateHosts()).run();
        QCOMPARE(m_env->prompter().captions(),
                 (QStringList{QStringLiteral("Missing Matl.mdb file"), QStringLiteral("Verified")}));
        QCOMPARE(m_env->prompter().texts().first(), QStringLiteral("Unable to find: ") + App().matlPath);
    }

private:
    void clearServer() {
        // Only files are removed; the two folders stay, since the server serves from them.
        for (const QString& folder : {QStringLiteral("primary"), QStringLiteral("fallback")}) {
            QDir dir(m_www + folder);
            for (const QString& name : dir.entryList(QDir::Files))
                dir.remove(name);
        }
        // Marks where this case's entries begin in the server's request log.
        m_requestsBefore = m_server.requests().size();
    }

    void publish(const QString& relative, const QByteArray& content) {
        // Opening with Truncate replaces any earlier file at the same path.
        QFile file(m_www + relative);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // The paths of the GET requests of this case.
    QStringList getRequests() const {
        QStringList paths;
        const QStringList lines = m_server.requests().mid(m_requestsBefore);
        for (const QString& line : lines) {
            // For a request line such as GET /primary/Versions.txt HTTP/1.1, the second
            // space-separated field is the path.
            if (line.startsWith(QLatin1String("GET ")))
                paths << line.section(QLatin1Char(' '), 1, 1);
        }
        return paths;
    }

    void writeChecker(const QString& body, const QString& name = ProgramFile::Checker) {
        // Writes a /bin/sh script under the given name in the program folder, then adds owner
        // execute so it can be started.
        const QString path = m_env->writeFile(App().programFolder + name, ("#!/bin/sh\n" + body + "\n").toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }

    // Builds the database from scratch with one System row whose AdminVersion is the given
    // version, which ReadMaterialVersion reads back in the cases.
    static void writeMaterialDatabase(const QString& path, int version) {
        // Removing the old file first lets Create start from an empty file.
        QFile::remove(path);
        Connection connection;
        QVERIFY(connection.open(path, DatabasePassword(), Connection::OpenMode::Create).has_value());
        QVERIFY(connection.exec(QStringLiteral("CREATE TABLE System (AdminVersion INTEGER)")).has_value());
        QVERIFY(connection.exec(QStringLiteral("INSERT INTO System (AdminVersion) VALUES (?)"), {version}).has_value());
        connection.close();
    }

    // Builds Matl.mdb at the given version outside the served folder, zips it as
    // primary/HalvMatl.zip and signs it unless the kind is unsigned; tampered is altered after
    // signing.
    void publishMaterialArchive(int version, const QString& kind) {
        const QString matl = m_root.filePath(QStringLiteral("new/Matl.mdb"));
        QDir().mkpath(QFileInfo(matl).absolutePath());
        writeMaterialDatabase(matl, version);
        const QString archive = m_www + QStringLiteral("primary/HalvMatl.zip");
        QVERIFY(MakeZip(archive, {QStringLiteral("file:Matl.mdb=") + matl}));
        if (kind == QLatin1String("unsigned"))
            return;
        // The manifest always names the published version; "wrong version" differs only inside.
        QVERIFY(SignUpdate(m_keys, archive, QStringLiteral("SprindleData"), 1906));
        if (kind == QLatin1String("tampered")) {
            QByteArray bytes = FileBytes(archive);
            // XOR with 0x20 flips one bit of the middle byte, for example byte 500 of a 1000-byte
            // archive, so the signature no longer matches.
            bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x20);
            QFile file(archive);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
    }

    // Holds the served www tree and the key files for the whole run.
    QTemporaryDir m_root;
    QString m_www;
    UpdateServer m_server;
    UpdateKeys m_keys;
    // Size of the server's request log when the case began.
    qsizetype m_requestsBefore = 0;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<RecordingUpdatingView> m_updating;
};

QTEST_GUILESS_MAIN(TestPriceBookUpdateCheck)
#include "tst_PriceBookUpdateCheck.moc"
