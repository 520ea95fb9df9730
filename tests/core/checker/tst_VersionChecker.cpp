#include "TestEnvironment.h"
#include "UpdateServer.h"

#include "checker/DesktopShortcuts.h"
#include "checker/Download.h"
#include "checker/UpdateSignature.h"
#include "checker/VersionChecker.h"
#include "shared/Updating.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {

// Presses "Abort" as soon as the progress bar moves.
class AbortingView final : public CheckerView {
public:
    void setProgress(int percent) override {
        if (percent > 0 && percent < 100)
            SetUpdatingAbortRequested(true);
    }
};

// Keeps what the window would show.
class RecordingView final : public CheckerView {
public:
    void setControlsEnabled(bool enabled) override { controls << enabled; }
    void setStatus(int line, const QString& text, bool visible) override {
        if (visible)
            statuses << QString::number(line) + QLatin1Char(':') + text;
    }
    QList<bool> controls;
    QStringList statuses;
};

const QString crlf = QStringLiteral("\r\n");

} // namespace

// The checker against a real server: a folder of its own ("checker/") and an installed program
// ("apps/HalvornPricing/").
class TestVersionChecker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        QVERIFY(m_root.isValid());
        m_www = m_root.filePath(QStringLiteral("www/"));
        QDir().mkpath(m_www);
        QVERIFY(m_server.start(m_www));
        m_keys = MakeUpdateKeys(m_root.path());
        QVERIFY(!m_keys.publicPem.isEmpty());
        SetUpdatePublicKey(m_keys.publicPem);
        SetDownloadStallSeconds(5);
        // The published archives: official and beta of the price book program.
        m_newProgram = FakeProgram(m_root.filePath(QStringLiteral("src/HalvornPricing")), QStringLiteral("2.3.0.0"));
        publishArchive(QStringLiteral("HalvornPricing.zip"),
                       {QStringLiteral("file:HalvornPricing=") + m_newProgram,
                        QStringLiteral("text:help/whatsnew.htm=<p>2.3</p>")},
                       20300);
        const QString beta =
            FakeProgram(m_root.filePath(QStringLiteral("src/beta/HalvornPricing")), QStringLiteral("2.3.1.0"));
        // The signed archive the hostile ones are made from (zip files of the tests are the same
        // bytes every time).
        const QString sized = m_root.filePath(QStringLiteral("sized/HalvornPricing.zip"));
        QDir().mkpath(QFileInfo(sized).absolutePath());
        QVERIFY(MakeZip(sized, {QStringLiteral("file:HalvornPricing=") + m_newProgram}));
        m_signedSize = QFileInfo(sized).size();
        publishArchive(QStringLiteral("HalvornPricingBeta.zip"), {QStringLiteral("file:HalvornPricing=") + beta}, 20301,
                       QStringLiteral("HalvornPricing"));
    }
    void cleanupTestCase() { SetUpdatePublicKey({}); }

    void init() {
        m_env = std::make_unique<TestEnvironment>();
        ResetProxyQuestion();
        SetUpdatingAbortRequested(false);
        m_checkerFolder = m_env->root() + QStringLiteral("checker/");
        m_appFolder = m_env->root() + QStringLiteral("apps/HalvornPricing/");
        FakeProgram(m_checkerFolder + QStringLiteral("HalvVersion"), QStringLiteral("2.2.2.0"));
        FakeProgram(m_appFolder + QStringLiteral("HalvornPricing"), QStringLiteral("2.0.0.0"));
        setSetting(QStringLiteral("UpdateHost"), m_server.base());
        setSetting(QStringLiteral("UpdateHost2"), m_server.base(QStringLiteral("/mirror")));
        setSetting(QStringLiteral("HalvornPricing_EXE"), m_appFolder + QStringLiteral("HalvornPricing"));
        setSetting(QStringLiteral("App"), QStringLiteral("HalvornPricing"));
        publish(QStringLiteral("Versions.txt"), "[ZipVersion]\r\nHalvornPricing=20300\r\nHalvornPricingBeta=20301\r\n"
                                                "HalvVersion=20202\r\nSprindle=50000\r\n");
        m_requestsBefore = m_server.requests().size();
    }
    void cleanup() { m_env.reset(); }

    void wholeUpdateOfAProgramFolder() {
        RecordingView view;
        VersionChecker checker(environment(), &view);
        checker.start({});
        checker.show();
        QVERIFY(checker.versionListRead());
        QVERIFY(!checker.commandLineMode());
        QCOMPARE(checker.selectedRow(), 6);
        CheckerDisplay shown = checker.display();
        QCOMPARE(shown.caption, QStringLiteral("Halvorn App Version"));
        QCOMPARE(shown.officialLabel, QStringLiteral("Official version"));
        QCOMPARE(shown.publishedVersion, QStringLiteral("2.3.0"));
        QCOMPARE(shown.exeVersion, QStringLiteral("2.0.0"));
        QVERIFY(shown.updateEnabled);

        QVERIFY(checker.update());
        QCOMPARE(FileBytes(m_appFolder + QStringLiteral("HalvornPricing")), FileBytes(m_newProgram));
        QCOMPARE(FileBytes(m_appFolder + QStringLiteral("help/whatsnew.htm")), QByteArray("<p>2.3</p>"));
        QCOMPARE(checker.display().exeVersion, QStringLiteral("2.3.0"));
        // The folder gets a checker of its own; the download and the staging folder are gone.
        QCOMPARE(FileBytes(m_appFolder + QStringLiteral("HalvVersion")),
                 FileBytes(m_checkerFolder + QStringLiteral("HalvVersion")));
        QCOMPARE(entriesUnder(m_appFolder),
                 (QStringList{QStringLiteral("HalvVersion"), QStringLiteral("HalvornPricing"), QStringLiteral("help"),
                              QStringLiteral("help/whatsnew.htm")}));
        QCOMPARE(view.controls, (QList<bool>{false, true}));
        QCOMPARE(view.statuses.first(), QStringLiteral("2:Downloading update file . ."));
        QVERIFY(m_env->prompter().asked().isEmpty());
        // The signed manifest comes first: it names the size the archive is taken at.
        QCOMPARE(requests().mid(1, 3), (QStringList{QStringLiteral("GET /HalvornPricing.zip.manifest"),
                                                    QStringLiteral("GET /HalvornPricing.zip.manifest.sig"),
                                                    QStringLiteral("GET /HalvornPricing.zip")}));

        // Closing the window keeps the choice and the paths.
        checker.selectRow(4);
        checker.saveSettings();
        QSettings saved(VersionChecker::settingsPath(), QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("Settings/App")).toString(), QStringLiteral("BLG"));
        QCOMPARE(saved.value(QStringLiteral("Settings/OFD_EXE")).toString(), QStringLiteral("/opt/OFD/OFD"));
    }

    void unattendedBetaUpdateOfTheCheckersFolder() {
        // The price book program passes its key; with "Beta" the beta archive is installed.
        FakeProgram(m_checkerFolder + QStringLiteral("HalvornPricing"), QStringLiteral("2.2.2.0"));
        setSetting(QStringLiteral("App"), QStringLiteral("Sprindle"));
        VersionChecker checker(environment());
        checker.start({QStringLiteral("HalvornPricingBeta")});
        checker.show();
        QVERIFY(checker.commandLineMode());
        QVERIFY(checker.beta());
        QCOMPARE(checker.key(), QStringLiteral("HalvornPricing"));
        const CheckerDisplay shown = checker.display();
        QCOMPARE(shown.caption, QStringLiteral("Updating HalvornPricing"));
        QCOMPARE(shown.officialLabel, QStringLiteral("Beta version"));
        QCOMPARE(shown.publishedVersion, QStringLiteral("2.3.1"));
        checker.unattendedUpdate();
        QCOMPARE(checker.display().exeVersion, QStringLiteral("2.3.1"));
        QCOMPARE(checker.restartPath(), m_checkerFolder + QStringLiteral("HalvornPricing"));
        QVERIFY(requests().contains(QStringLiteral("GET /HalvornPricingBeta.zip")));
        // Command-line mode leaves the settings alone.
        checker.saveSettings();
        QCOMPARE(QSettings(VersionChecker::settingsPath(), QSettings::IniFormat)
                     .value(QStringLiteral("Settings/App"))
                     .toString(),
                 QStringLiteral("Sprindle"));
    }

    void anUnknownKeyInstallsNothing() {
        FakeProgram(m_checkerFolder + QStringLiteral("HalvornPricing"), QStringLiteral("2.2.2.0"));
        const QByteArray before = FileBytes(m_checkerFolder + QStringLiteral("HalvornPricing"));
        for (const QString& argument : {QStringLiteral("../apps/HalvornPricing/HalvornPricing"),
                                        QStringLiteral("HalvVersion"), QStringLiteral("Beta")}) {
            VersionChecker checker(environment());
            checker.start({argument});
            checker.show();
            QCOMPARE(checker.selectedRow(), 0);
            QCOMPARE(checker.display().exeVersion, QStringLiteral("Not Available"));
            checker.unattendedUpdate();
            QVERIFY(checker.restartPath().isEmpty());
        }
        QVERIFY(!requests().join(QLatin1Char('\n')).contains(QLatin1String(".zip")));
        QCOMPARE(FileBytes(m_checkerFolder + QStringLiteral("HalvornPricing")), before);
    }

    void aSmallAnswerAtThePrimaryHostIsFetchedAgainFromTheFallback() {
        setSetting(QStringLiteral("UpdateHost"), m_server.base(QStringLiteral("/tiny")));
        setSetting(QStringLiteral("UpdateHost2"), m_server.base());
        // The version list comes from the primary host.
        VersionChecker checker(environment());
        checker.start({});
        checker.show();
        QVERIFY(checker.update());
        QCOMPARE(FileBytes(m_appFolder + QStringLiteral("HalvornPricing")), FileBytes(m_newProgram));
        const QStringList seen = requests();
        // The primary's small answers start with the manifest, so the fallback serves it all.
        QVERIFY(seen.contains(QStringLiteral("GET /tiny/HalvornPricing.zip.manifest")));
        QVERIFY(seen.contains(QStringLiteral("GET /HalvornPricing.zip")));
        // The manifest came from the fallback too, the primary's answer being no manifest.
        QVERIFY(seen.contains(QStringLiteral("GET /HalvornPricing.zip.manifest.sig")));
        QVERIFY(m_env->prompter().asked().isEmpty());
    }

    void refusedDownloadsLeaveTheProgramAsItWas_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("text");
        QTest::newRow("unsigned") << QStringLiteral("unsigned") << QStringList{QStringLiteral("Update refused")}
                                  << QStringLiteral("The update file HalvornPricing.zip is not signed.") + crlf +
                                         QStringLiteral("Nothing was installed.");
        QTest::newRow("tampered") << QStringLiteral("tampered") << QStringList{QStringLiteral("Update refused")}
                                  << QStringLiteral("The update file HalvornPricing.zip was changed: its SHA-256 is "
                                                    "not the one signed.") +
                                         crlf + QStringLiteral("Nothing was installed.");
        QTest::newRow("truncated") << QStringLiteral("truncated") << QStringList{QStringLiteral("Update refused")}
                                   << QStringLiteral("The update file HalvornPricing.zip has %1 bytes instead of the "
                                                     "%2 its manifest names.")
                                              .arg(m_signedSize - 200)
                                              .arg(m_signedSize) +
                                          crlf + QStringLiteral("Nothing was installed.");
        QTest::newRow("longer than signed")
            << QStringLiteral("longer") << QStringList{QStringLiteral("Download failed")}
            << QStringLiteral("The server sent more than expected for HalvornPricing.zip.");
        // An old signed release served where the list publishes 2.3.0.
        QTest::newRow("downgrade") << QStringLiteral("downgrade") << QStringList{QStringLiteral("Update refused")}
                                   << QStringLiteral("The update file HalvornPricing.zip holds version 2.1.0, but "
                                                     "version 2.3.0 is published.") +
                                          crlf + QStringLiteral("Nothing was installed.");
        // The manifest of the earlier release beside the new archive.
        QTest::newRow("replayed manifest")
            << QStringLiteral("replayed") << QStringList{QStringLiteral("Update refused")}
            << QStringLiteral("The update file HalvornPricing.zip holds version 2.2.0, but version 2.3.0 is "
                              "published.") +
                   crlf + QStringLiteral("Nothing was installed.");
        // The signed material database archive served as the program's.
        QTest::newRow("substitution") << QStringLiteral("substitution") << QStringList{QStringLiteral("Update refused")}
                                      << QStringLiteral("The update file HalvornPricing.zip is signed for HalvMatl.zip "
                                                        "of SprindleData, not for this program.") +
                                             crlf + QStringLiteral("Nothing was installed.");
        QTest::newRow("signed zip-slip") << QStringLiteral("zip-slip") << QStringList{QStringLiteral("Update refused")}
                                         << QStringLiteral(
                                                "The update file HalvornPricing.zip was refused: a path leading "
                                                "outside: \"../../outside.txt\".") +
                                                crlf + QStringLiteral("Nothing was installed.");
        // A page in the archive's place, with no manifest beside it.
        QTest::newRow("small everywhere") << QStringLiteral("small") << QStringList{QStringLiteral("Update refused")}
                                          << QStringLiteral("The update file HalvornPricing.zip is not signed.") +
                                                 crlf + QStringLiteral("Nothing was installed.");
        QTest::newRow("not found") << QString() << QStringList() << QString();
    }
    void refusedDownloadsLeaveTheProgramAsItWas() {
        QFETCH(QString, archive);
        QFETCH(QStringList, captions);
        QFETCH(QString, text);
        const QString name = QStringLiteral("Test%1.zip")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()))
                                 .replace(QLatin1Char(' '), QLatin1Char('-'));
        publishHostile(name, archive);
        // Both locations hand out the same answer.
        setSetting(QStringLiteral("UpdateHost2"), m_server.base());
        const QString program = m_appFolder + QStringLiteral("HalvornPricing");
        const QByteArray before = FileBytes(program);
        VersionChecker checker(environment());
        checker.start({});
        checker.show();
        QVERIFY(!installArchive(checker, name));
        QCOMPARE(m_env->prompter().captions(), captions);
        if (!text.isEmpty())
            QCOMPARE(m_env->prompter().texts().value(0), text);
        QCOMPARE(FileBytes(program), before);
        QCOMPARE(entriesUnder(m_appFolder), QStringList{QStringLiteral("HalvornPricing")});
        QVERIFY(!QFileInfo::exists(m_env->root() + QStringLiteral("outside.txt")));
    }

    void abortPartWayInstallsNothing() {
        setSetting(QStringLiteral("UpdateHost"), m_server.base(QStringLiteral("/slow")));
        const QByteArray before = FileBytes(m_appFolder + QStringLiteral("HalvornPricing"));
        AbortingView view;
        VersionChecker checker(environment(), &view);
        checker.start({});
        checker.show();
        QVERIFY(!checker.update());
        QVERIFY(m_env->prompter().asked().isEmpty());
        QCOMPARE(FileBytes(m_appFolder + QStringLiteral("HalvornPricing")), before);
        QCOMPARE(entriesUnder(m_appFolder), QStringList{QStringLiteral("HalvornPricing")});
    }

    void aRollBackOfTheListIsNoDowngrade() {
        // The list and a signed older release agree, but the installed program is newer.
        FakeProgram(m_appFolder + QStringLiteral("HalvornPricing"), QStringLiteral("2.2.0.0"));
        publish(QStringLiteral("Versions.txt"), "[ZipVersion]\r\nHalvornPricing=20100\r\n");
        publishHostile(QStringLiteral("Old.zip"), QStringLiteral("downgrade"));
        const QByteArray before = FileBytes(m_appFolder + QStringLiteral("HalvornPricing"));
        VersionChecker checker(environment());
        checker.start({});
        checker.show();
        QVERIFY(!installArchive(checker, QStringLiteral("Old.zip")));
        QCOMPARE(m_env->prompter().texts().value(0),
                 QStringLiteral("The update file HalvornPricing.zip holds version 2.1.0, older than the installed "
                                "2.2.0.") +
                     crlf + QStringLiteral("Nothing was installed."));
        QCOMPARE(FileBytes(m_appFolder + QStringLiteral("HalvornPricing")), before);
    }

    void withoutAKeyNothingIsFetched() {
        SetUpdatePublicKey("no key");
        VersionChecker checker(environment());
        checker.start({});
        checker.show();
        const bool installed = checker.update();
        SetUpdatePublicKey(m_keys.publicPem);
        QVERIFY(!installed);
        QCOMPARE(m_env->prompter().captions(), QStringList{QStringLiteral("Update refused")});
        QVERIFY(!requests().join(QLatin1Char('\n')).contains(QLatin1String(".zip")));
    }

    void packagedProgramsAreLeftToTheirPackage() {
        // An installed copy: the programs in bin/, their files in share/halvorn-pricing/.
        const QString prefix = m_env->root() + QStringLiteral("usr/");
        m_env->writeFile(prefix + QStringLiteral("share/halvorn-pricing/PrbInit.mdb"), "template");
        const QString program = FakeProgram(prefix + QStringLiteral("bin/HalvornPricing"), QStringLiteral("2.0.0.0"));
        FakeProgram(prefix + QStringLiteral("bin/HalvVersion"), QStringLiteral("2.2.2.0"));
        // No path remembered: the checker finds the program beside itself.
        QSettings(VersionChecker::settingsPath(), QSettings::IniFormat)
            .remove(QStringLiteral("Settings/HalvornPricing_EXE"));
        VersionChecker checker(
            {prefix + QStringLiteral("bin/"), QStringLiteral("HalvVersion"), QStringLiteral("2.2.2")});
        checker.start({});
        checker.show();
        QVERIFY(checker.versionListRead());
        QCOMPARE(checker.display().exePath, program);
        QCOMPARE(checker.display().publishedVersion, QStringLiteral("2.3.0"));
        QVERIFY(!checker.update());
        QCOMPARE(m_env->prompter().captions(), QStringList{QStringLiteral("Update")});
        QVERIFY(m_env->prompter().texts().value(0).startsWith(
            QStringLiteral("Version 2.3.0 is available from the distributor's package.")));
        QVERIFY(!checker.selfUpdateCheck());
        // Nothing was fetched but the list, and nothing was written beside the programs.
        QVERIFY(!requests().join(QLatin1Char('\n')).contains(QLatin1String(".zip")));
        QCOMPARE(entriesUnder(prefix + QStringLiteral("bin/")),
                 (QStringList{QStringLiteral("HalvVersion"), QStringLiteral("HalvornPricing")}));
    }

    void selfUpdateRunsThroughTheUpdaterCopy() {
        // A newer checker is published; its archive holds the updater copy.
        publish(QStringLiteral("Versions.txt"), "[ZipVersion]\r\nHalvVersion=20300\r\n");
        const QString updaterSource = m_root.filePath(QStringLiteral("src/halvversionupd"));
        QFile script(updaterSource);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Random bytes after "exit" keep the archive from being mistaken for an error page.
        QByteArray padding(12000, '\0');
        for (qsizetype i = 0; i < padding.size(); ++i)
            padding[i] = char(QRandomGenerator::global()->bounded(256));
        script.write(QByteArray("#!/bin/sh\necho started > \"$(dirname \"$0\")/updater-ran.txt\"\nexit 0\n") + padding);
        script.close();
        QFile::setPermissions(updaterSource, QFile::permissions(updaterSource) | QFileDevice::ExeOwner);
        publishArchive(QStringLiteral("HalvVersion.zip"), {QStringLiteral("file:halvversionupd=") + updaterSource},
                       20300, QStringLiteral("HalvVersion"));

        m_env->prompter().script({QStringLiteral("no"), QStringLiteral("yes")});
        VersionChecker declined(environment());
        declined.start({});
        declined.show();
        QVERIFY(!declined.selfUpdateCheck());
        QCOMPARE(m_env->prompter().captions(), QStringList{QStringLiteral("HalvVersion 2.3.0 update")});
        QCOMPARE(m_env->prompter().texts().first(),
                 QStringLiteral("There is a program update available.") + crlf +
                     QStringLiteral("Do you wish to close this program and automatically download the update?"));

        VersionChecker checker(environment());
        checker.start({});
        checker.show();
        QVERIFY(checker.selfUpdateCheck());
        QTRY_VERIFY(QFileInfo::exists(m_checkerFolder + QStringLiteral("updater-ran.txt")));

        // The updater copy puts itself in the checker's place and starts it.
        const QString checkerFile = m_checkerFolder + QStringLiteral("HalvVersion");
        QFile::remove(m_checkerFolder + QStringLiteral("updater-ran.txt"));
        VersionChecker::Environment asUpdater = environment();
        asUpdater.ownFileName = QStringLiteral("halvversionupd");
        VersionChecker updater(asUpdater);
        updater.start({});
        updater.show();
        QVERIFY(updater.selfUpdateCheck());
        QCOMPARE(FileBytes(checkerFile), FileBytes(updaterSource));
        QTRY_VERIFY(QFileInfo::exists(m_checkerFolder + QStringLiteral("updater-ran.txt")));

        // A checker that is current removes a left-over updater copy.
        VersionChecker::Environment current = environment();
        current.ownVersion = QStringLiteral("2.3.0");
        VersionChecker newChecker(current);
        newChecker.start({});
        newChecker.show();
        QVERIFY(!newChecker.selfUpdateCheck());
        QVERIFY(!QFileInfo::exists(m_checkerFolder + QStringLiteral("halvversionupd")));
    }

    void displayFollowsTheLauncherAndTheBetaSwitch() {
        // The flagship is remembered by its launcher; it is shown and updated as the program.
        const QString folder = m_env->root() + QStringLiteral("apps/Sprindle/");
        FakeProgram(folder + QStringLiteral("Roster"), QStringLiteral("1.0.0.0"));
        FakeProgram(folder + QStringLiteral("Sprindle"), QStringLiteral("4.9.9.0"));
        setSetting(QStringLiteral("Sprindle_EXE"), folder + QStringLiteral("Roster"));
        const QString menuEntry =
            QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/applications/Sprindle Roster.desktop");
        m_env->writeFile(menuEntry, "[Desktop Entry]\nExec=old\n");
        publishArchive(QStringLiteral("Sprindle.zip"),
                       {QStringLiteral("file:Sprindle=") +
                        FakeProgram(m_root.filePath(QStringLiteral("src/Sprindle")), QStringLiteral("5.0.0.0"))},
                       50000, QStringLiteral("Sprindle"));
        VersionChecker checker(environment());
        checker.start({});
        checker.show();
        checker.selectRow(0);
        CheckerDisplay shown = checker.display();
        QCOMPARE(shown.exePath, folder + QStringLiteral("Sprindle"));
        QCOMPARE(shown.exeVersion, QStringLiteral("4.9.9"));
        QCOMPARE(shown.publishedVersion, QStringLiteral("5.0.0"));
        checker.setBeta(true);
        shown = checker.display();
        QCOMPARE(shown.officialLabel, QStringLiteral("Beta version"));
        QCOMPARE(shown.publishedVersion, QStringLiteral("Not Available"));
        checker.setBeta(false);
        QVERIFY(checker.update());
        QCOMPARE(checker.display().exeVersion, QStringLiteral("5.0.0"));
        QCOMPARE(checker.apps().at(0).exePath, folder + QStringLiteral("Roster"));
        // The menu entry now starts the program itself.
        QVERIFY(FileBytes(menuEntry).contains("Exec=\"" + (folder + QStringLiteral("Sprindle")).toUtf8() + "\""));

        // A program that is not installed: nothing to update.
        checker.selectRow(1);
        shown = checker.display();
        QCOMPARE(shown.exeVersion, QStringLiteral("Not Available"));
        QCOMPARE(shown.publishedVersion, QStringLiteral("0.0.0"));
        QVERIFY(!shown.updateEnabled);
        QVERIFY(!checker.update());
        QVERIFY(!checker.chooseExecutable(m_env->root() + QStringLiteral("missing")));
        QVERIFY(checker.chooseExecutable(m_appFolder + QStringLiteral("HalvornPricing")));
        QCOMPARE(checker.display().exeVersion, QStringLiteral("2.0.0"));
    }

    void desktopEntriesQuoteTheProgramPath() {
        // Quoted as desktop entries require: \" \` \$ and \\ inside the quotes, string escapes on top,
        // and % doubled.
        const QByteArray entry = DesktopEntryText(QStringLiteral("Sprindle"), QStringLiteral("/opt/a b/$x\"y\\z%`"));
        QVERIFY2(entry.contains("\nExec=\"/opt/a b/\\\\$x\\\\\"y\\\\\\\\z%%\\\\`\"\n"), entry.constData());
        QVERIFY(entry.startsWith("[Desktop Entry]\nType=Application\nName=Sprindle\n"));
        // A line break in a path cannot start a line of its own.
        QVERIFY(
            !DesktopEntryText(QStringLiteral("Sprindle"), QStringLiteral("/opt/x\nExec=evil")).contains("\nExec=evil"));
    }

    void noVersionListShowsZeros() {
        setSetting(QStringLiteral("UpdateHost"), m_server.base(QStringLiteral("/nothing-here")));
        VersionChecker checker(environment());
        checker.start({});
        checker.show();
        QVERIFY(!checker.versionListRead());
        QCOMPARE(checker.display().publishedVersion, QStringLiteral("0.0.0"));
        checker.setBeta(true);
        QCOMPARE(checker.display().publishedVersion, QStringLiteral("Not Available"));
        QVERIFY(!checker.selfUpdateCheck());
        QVERIFY(m_env->prompter().asked().isEmpty());
    }

    void checkReportOfAnInstalledChecker() {
        // The program of this build, installed in a folder of its own.
        const QString installed = m_checkerFolder + QStringLiteral("HalvVersion");
        QFile::remove(installed);
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/HalvVersion"), installed));
        QProcess process;
        process.start(installed, {QStringLiteral("--check")});
        QVERIFY(process.waitForFinished(60000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(out.contains(QStringLiteral("Version list: ") + m_server.base() + QStringLiteral("/Versions.txt")),
                 qPrintable(out));
        const QString line =
            out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^HalvornPricing "))).value(0);
        QCOMPARE(line.simplified(),
                 QStringLiteral("HalvornPricing 2.0.0 2.3.0 2.3.1 ") + m_appFolder + QStringLiteral("HalvornPricing"));
        QVERIFY(
            out.contains(QRegularExpression(QStringLiteral("\\nSprindle +Not Available +5\\.0\\.0 +Not Available "))));

        // Without a list the report says so and ends with status 1.
        setSetting(QStringLiteral("UpdateHost"), m_server.base(QStringLiteral("/nothing-here")));
        process.start(installed, {QStringLiteral("--check")});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardOutput()).contains(QStringLiteral("not available from")));
    }

private:
    VersionChecker::Environment environment() const {
        return {m_checkerFolder, QStringLiteral("HalvVersion"), QStringLiteral("2.2.2")};
    }

    static void setSetting(const QString& key, const QString& value) {
        QSettings settings(VersionChecker::settingsPath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/") + key, value);
    }

    void publish(const QString& name, const QByteArray& content) {
        QFile file(m_www + name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // An archive with its signed manifest; the program is the archive's name unless given.
    void publishArchive(const QString& name, const QStringList& entries, qint64 version,
                        const QString& program = QString()) {
        QVERIFY(MakeZip(m_www + name, entries));
        QVERIFY(SignUpdate(m_keys, m_www + name, program.isEmpty() ? QFileInfo(name).completeBaseName() : program,
                           version));
    }

    // Makes a signed archive of the program named HalvornPricing.zip in a scratch folder and
    // publishes it, its manifest and signature under name.
    void publishSigned(const QString& name, const QStringList& entries, const QString& program, qint64 version,
                       const QString& signedName = QStringLiteral("HalvornPricing.zip")) {
        const QString scratch = m_root.filePath(QStringLiteral("scratch/"));
        QDir(scratch).removeRecursively();
        QDir().mkpath(scratch);
        QVERIFY(MakeZip(scratch + signedName, entries));
        QVERIFY(SignUpdate(m_keys, scratch + signedName, program, version));
        for (const QString& suffix : {QString(), QStringLiteral(".manifest"), QStringLiteral(".manifest.sig")}) {
            QFile::remove(m_www + name + suffix);
            QVERIFY(QFile::rename(scratch + signedName + suffix, m_www + name + suffix));
        }
    }

    // The kinds of bad archive a server could hand out, under the given name.
    void publishHostile(const QString& name, const QString& kind) {
        const QString path = m_www + name;
        for (const QString& suffix : {QString(), QStringLiteral(".manifest"), QStringLiteral(".manifest.sig")})
            QFile::remove(path + suffix);
        if (kind.isEmpty())
            return;
        if (kind == QLatin1String("small")) {
            publish(name, QByteArray(3000, 'x'));
            return;
        }
        const QString program = QStringLiteral("file:HalvornPricing=") + m_newProgram;
        if (kind == QLatin1String("downgrade")) {
            const QString old =
                FakeProgram(m_root.filePath(QStringLiteral("src/old/HalvornPricing")), QStringLiteral("2.1.0.0"));
            publishSigned(name, {QStringLiteral("file:HalvornPricing=") + old}, QStringLiteral("HalvornPricing"),
                          20100);
            return;
        }
        if (kind == QLatin1String("substitution")) {
            publishSigned(name, {QStringLiteral("zeros:Matl.mdb=20000")}, QStringLiteral("SprindleData"), 1906,
                          QStringLiteral("HalvMatl.zip"));
            return;
        }
        if (kind == QLatin1String("replayed")) {
            // The earlier release's manifest, then the new archive in its place.
            publishSigned(name, {program}, QStringLiteral("HalvornPricing"), 20200);
            QVERIFY(MakeZip(path, {program, QStringLiteral("text:help/whatsnew.htm=<p>2.3</p>")}));
            return;
        }
        QStringList entries{program};
        if (kind == QLatin1String("zip-slip"))
            entries << QStringLiteral("text:../../outside.txt=evil");
        if (kind == QLatin1String("unsigned")) {
            QVERIFY(MakeZip(path, entries));
            return;
        }
        publishSigned(name, entries, QStringLiteral("HalvornPricing"), 20300);
        QByteArray bytes = FileBytes(path);
        if (kind == QLatin1String("tampered"))
            bytes[100] = char(bytes[100] ^ 1);
        else if (kind == QLatin1String("truncated"))
            bytes.chop(200);
        else if (kind == QLatin1String("longer"))
            bytes.append(QByteArray(5000, 'x'));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Installs a named archive into the program's folder as an update of HalvornPricing would:
    // the test publishes the archive under the program's key for the duration.
    bool installArchive(VersionChecker& checker, const QString& name) {
        const QString official = m_www + QStringLiteral("HalvornPricing.zip");
        const QStringList suffixes{QString(), QStringLiteral(".manifest"), QStringLiteral(".manifest.sig")};
        for (const QString& suffix : suffixes) {
            QFile::rename(official + suffix, official + suffix + QStringLiteral(".keep"));
            QFile::rename(m_www + name + suffix, official + suffix);
        }
        const bool installed = checker.update();
        for (const QString& suffix : suffixes) {
            QFile::remove(official + suffix);
            QFile::rename(official + suffix + QStringLiteral(".keep"), official + suffix);
        }
        return installed;
    }

    QStringList requests() const {
        QStringList paths;
        const QStringList lines = m_server.requests().mid(m_requestsBefore);
        for (const QString& line : lines)
            paths << line.section(QLatin1Char(' '), 0, 1);
        return paths;
    }

    static QStringList entriesUnder(const QString& folder) {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        found.sort();
        return found;
    }

    QTemporaryDir m_root;
    QString m_www;
    UpdateServer m_server;
    UpdateKeys m_keys;
    QString m_newProgram;
    qint64 m_signedSize = 0; // the size of the signed archive the hostile ones start from
    QString m_checkerFolder;
    QString m_appFolder;
    qsizetype m_requestsBefore = 0;
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestVersionChecker)
#include "tst_VersionChecker.moc"
