/*
 * Tests the version checker window against a local update server that initTestCase sets up once
 * per run, serving a Versions.txt list and a signed zip that holds a newer fake program. Each test
 * builds a TestEnvironment, writes the checker's settings (every write also points UpdateHost at
 * that server) and constructs TfrmHalvVersion from the checker's own folder, name and version. An
 * empty argument list gives the interactive window, driven by clicking Update and the beta box; a
 * program name as argument gives command-line mode, which updates and closes on its own. Both
 * tests also check that the prompter was asked nothing.
 */
#include "TestEnvironment.h"
#include "UpdateServer.h"

#include "checker/Download.h"
#include "checker/TfrmHalvVersion.h"
#include "checker/UpdateSignature.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// The checker's window over a real server: what it shows, the Update button, and the unattended
// update of command-line mode.
class TestHalvVersionWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Proxy variables are cleared so that no proxy set in the environment sits between the checker
    // and the local server.
    void initTestCase() {
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        QVERIFY(m_root.isValid());
        const QString www = m_root.filePath(QStringLiteral("www/"));
        QDir().mkpath(www);
        QFile list(www + QStringLiteral("Versions.txt"));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The list uses INI form with CRLF line ends; its HalvornPricing entry is what
        // lblCurrentVersion is later expected to show as 2.3.0.
        list.write("[ZipVersion]\r\nHalvornPricing=20300\r\nHalvVersion=20202\r\n");
        list.close();
        // The public key is installed before any download, so the signature that SignUpdate writes
        // below is checked against the matching pair; cleanupTestCase removes it again.
        const UpdateKeys keys = MakeUpdateKeys(m_root.path());
        SetUpdatePublicKey(keys.publicPem);
        // m_newProgram is the reference copy: both tests compare the installed file's bytes
        // against it after updating.
        m_newProgram = FakeProgram(m_root.filePath(QStringLiteral("src/HalvornPricing")), QStringLiteral("2.3.0.0"));
        QVERIFY(MakeZip(www + QStringLiteral("HalvornPricing.zip"),
                        {QStringLiteral("file:HalvornPricing=") + m_newProgram}));
        // The signature ties the zip to the program name and to 20300, the same number the list
        // publishes for it.
        QVERIFY(SignUpdate(keys, www + QStringLiteral("HalvornPricing.zip"), QStringLiteral("HalvornPricing"), 20300));
        QVERIFY(m_server.start(www));
        // The stall limit set here applies to every download in this run.
        SetDownloadStallSeconds(5);
    }
    // Clearing the key leaves no test key installed once this class is done.
    void cleanupTestCase() { SetUpdatePublicKey({}); }

    void showsVersionsAndUpdates() {
        TestEnvironment env;
        const QString checkerFolder = env.root() + QStringLiteral("checker/");
        const QString appFolder = env.root() + QStringLiteral("apps/HalvornPricing/");
        FakeProgram(checkerFolder + QStringLiteral("HalvVersion"), QStringLiteral("2.2.2.0"));
        FakeProgram(appFolder + QStringLiteral("HalvornPricing"), QStringLiteral("2.0.0.0"));
        settings(QStringLiteral("HalvornPricing_EXE"), appFolder + QStringLiteral("HalvornPricing"));
        settings(QStringLiteral("App"), QStringLiteral("HalvornPricing"));

        // An empty argument list means interactive mode: the buttons are shown and nothing is
        // downloaded until Update is clicked.
        TfrmHalvVersion window({checkerFolder, QStringLiteral("HalvVersion"), QStringLiteral("2.2.2")}, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(text(window, QStringLiteral("lblCaption")), QStringLiteral("Halvorn App Version"));
        QCOMPARE(text(window, QStringLiteral("lblVersion")), QStringLiteral("Ver:2.2.2"));
        // cboApp is expected to list seven programs, with the one named by the App setting
        // selected.
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("cboApp"))->count(), 7);
        QCOMPARE(window.findChild<QComboBox*>(QStringLiteral("cboApp"))->currentText(),
                 QStringLiteral("HalvornPricing"));
        QCOMPARE(text(window, QStringLiteral("lblCurrentVersion")), QStringLiteral("2.3.0"));
        QCOMPARE(text(window, QStringLiteral("lblExeVersion")), QStringLiteral("2.0.0"));
        // btnAbort is expected to stay hidden while no update is running.
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("btnAbort"))->isVisible());
        shot(window, QStringLiteral("halvversion-before.png"));

        // The click must finish the whole update before it returns, because the next check reads
        // the new version without waiting.
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("btnUpdate")), Qt::LeftButton);
        QCOMPARE(text(window, QStringLiteral("lblExeVersion")), QStringLiteral("2.3.0"));
        QCOMPARE(FileBytes(appFolder + QStringLiteral("HalvornPricing")), FileBytes(m_newProgram));
        // An empty list of questions means the update ran through without any prompt.
        QVERIFY(env.prompter().asked().isEmpty());
        shot(window, QStringLiteral("halvversion-after.png"));

        // The beta box switches the published version shown.
        window.findChild<QCheckBox*>(QStringLiteral("chkBeta"))->click();
        // The list has only the [ZipVersion] section, and with beta on the window shows no
        // published version.
        QCOMPARE(text(window, QStringLiteral("lblOfficialVersion")), QStringLiteral("Beta version"));
        QCOMPARE(text(window, QStringLiteral("lblCurrentVersion")), QStringLiteral("Not Available"));
        window.close();
        // Closing the window writes the selected program back to the settings file under
        // Settings/App.
        QCOMPARE(QSettings(VersionChecker::settingsPath(), QSettings::IniFormat)
                     .value(QStringLiteral("Settings/App"))
                     .toString(),
                 QStringLiteral("HalvornPricing"));
    }

    void commandLineModeUpdatesAndRestartsTheProgram() {
        TestEnvironment env;
        const QString checkerFolder = env.root() + QStringLiteral("checker/");
        FakeProgram(checkerFolder + QStringLiteral("HalvVersion"), QStringLiteral("2.2.2.0"));
        // The program to update sits in the checker's own folder and has no HalvornPricing_EXE
        // setting.
        const QString program = FakeProgram(checkerFolder + QStringLiteral("HalvornPricing"), "2.2.2.0");
        // App names a different program, so the test shows that the command-line argument, not the
        // setting, decides what is updated.
        settings(QStringLiteral("App"), QStringLiteral("Sprindle"));

        // The extra argument names the program to update and switches the window to unattended
        // mode.
        TfrmHalvVersion window({checkerFolder, QStringLiteral("HalvVersion"), QStringLiteral("2.2.2")},
                               {QStringLiteral("HalvornPricing")});
        window.show();
        for (const char* hidden : {"btnUpdate", "btnClose", "btnWebsite", "chkBeta"})
            QVERIFY(!window.findChild<QWidget*>(QString::fromLatin1(hidden))->isVisible());
        QCOMPARE(text(window, QStringLiteral("lblCaption")), QStringLiteral("Updating HalvornPricing"));
        // The update runs from the event queue and closes the window.
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(FileBytes(program), FileBytes(m_newProgram));
        // The updated program was started again.
        QTRY_VERIFY(FileBytes(checkerFolder + QStringLiteral("ran.txt")) == (program + QStringLiteral("\n")).toUtf8());
        QVERIFY(env.prompter().asked().isEmpty());
    }

private:
    // Reads a label's text by object name; the label must exist.
    static QString text(const QWidget& window, const QString& name) { return window.findChild<QLabel*>(name)->text(); }
    // Every call also writes UpdateHost, so any test that sets even one key reaches the local
    // server.
    void settings(const QString& key, const QString& value) const {
        QSettings store(VersionChecker::settingsPath(), QSettings::IniFormat);
        store.setValue(QStringLiteral("Settings/UpdateHost"), m_server.base());
        store.setValue(QStringLiteral("Settings/") + key, value);
    }
    // Screenshots are saved only when HALVORN_SHOT_DIR is set and not empty; otherwise nothing is
    // grabbed.
    static void shot(QWidget& window, const QString& name) {
        if (const QString dir = qEnvironmentVariable("HALVORN_SHOT_DIR"); !dir.isEmpty())
            window.grab().save(dir + QLatin1Char('/') + name);
    }

    // m_root holds the served www folder and the reference program for the whole run, and is
    // removed with the test object.
    QTemporaryDir m_root;
    UpdateServer m_server;
    QString m_newProgram;
};

QTEST_MAIN(TestHalvVersionWindow)
#include "tst_HalvVersionWindow.moc"
