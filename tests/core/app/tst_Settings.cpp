/*
 * Tests how the main settings are read and written through SettingsStore. ReadMainSettings fills a
 * MainSettings and also sets folder and path fields in the shared App() state, and
 * WriteMainSettings writes these back together with a WindowGeometry. Each read here is preceded
 * by setFolders with DefaultFolders. The environment's prompter records every message shown, so
 * the tests can check both what is reported and what is not. DefaultFolders, MatlPathFromSetting
 * and the store's clamping of stored numbers are also checked on their own.
 */
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/MainSettings.h"
#include "app/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestSettings : public QObject {
    Q_OBJECT

private:
    // Passing true keeps every default in the program folder, as firstStartUsesDefaults checks.
    static SettingFolders folders(const TestEnvironment& env) { return DefaultFolders(env.programFolder(), true); }

private Q_SLOTS:
    // An empty store gives the built-in defaults with no message shown. The reads of the Settings
    // and ImportSettings keys at the end show that reading also leaves defaults in the store
    // itself.
    void firstStartUsesDefaults() {
        TestEnvironment env;
        env.settings().setFolders(folders(env));
        const MainSettings read = ReadMainSettings(env.settings(), App());
        QCOMPARE(read.left, 20);
        QCOMPARE(read.top, 20);
        QCOMPARE(read.height, 540);
        QCOMPARE(read.width, 654);
        QCOMPARE(read.fontSize, 8);
        QCOMPARE(read.poMarkup, QStringLiteral("1.0"));
        QCOMPARE(read.rdoMarkup, QStringLiteral("MarkTxt"));
        QCOMPARE(App().defaultPrb, QStringLiteral("Defprices.prb"));
        QCOMPARE(App().prbFolder, env.programFolder());
        QCOMPARE(App().poFolder, env.programFolder());
        QCOMPARE(App().matlPath, env.programFolder() + QStringLiteral("Matl.mdb"));
        QCOMPARE(App().prpFile, QStringLiteral("PRBprint.prp"));
        QVERIFY(read.options.value(OptionKey::ShowPentrac));
        QVERIFY(read.options.value(OptionKey::RequireTwoClicks));
        QVERIFY(!read.options.value(OptionKey::ShowZorvan));
        QCOMPARE(read.email.value(QStringLiteral("EmailSMTPPort")), QStringLiteral("25"));
        QCOMPARE(env.settings().text(Section::Settings, QStringLiteral("DatabasePassword")), QStringLiteral("qzj"));
        QCOMPARE(env.settings().integer(Section::ImportSettings, QStringLiteral("ColPrice")), 5);
        QVERIFY(env.prompter().asked().isEmpty());
    }

    void installedCopyKeepsDataInTheUsersFolder() {
        // With false, the defaults sit in subfolders of the given user data folder, and Matl.mdb
        // sits in a sibling subfolder. With true, the program folder is used, and a trailing slash
        // is added to "/home/u/hp".
        const SettingFolders installed =
            DefaultFolders(QStringLiteral("/opt/halvorn/"), false, QStringLiteral("/home/u/.local/share"));
        QCOMPARE(installed.defaultFolder, QStringLiteral("/home/u/.local/share/Halvorn Pricing/"));
        QCOMPARE(installed.matlPath, QStringLiteral("/home/u/.local/share/Sprindle/Matl.mdb"));
        const SettingFolders local = DefaultFolders(QStringLiteral("/home/u/hp"), true);
        QCOMPARE(local.defaultFolder, QStringLiteral("/home/u/hp/"));
        QCOMPARE(local.matlPath, QStringLiteral("/home/u/hp/Matl.mdb"));
    }

    void writeThenReadRoundTrip() {
        TestEnvironment env;
        // Admin is set because, for a customer, the read forces ShowSpanish off, as
        // customersStartWithAdminOnlyOptionsOff shows.
        App().admin = true;
        env.settings().setFolders(folders(env));
        MainSettings settings = ReadMainSettings(env.settings(), App());
        const QString books = env.root() + QStringLiteral("books/");
        QDir().mkpath(books);
        App().prbFolder = books;
        App().defaultPrb = QStringLiteral("Acme.prb");
        App().matlPath = env.root() + QStringLiteral("matl/Matl.mdb");
        settings.email[QStringLiteral("EmailJobName")] = QStringLiteral("Job 7");
        settings.options[OptionKey::ShowZorvan] = true;
        // The option is made visible because options hidden in the menu are not written.
        settings.visible[OptionKey::ShowZorvan] = true;
        settings.options[OptionKey::ShowSpanish] = true;
        settings.fontSize = 11;
        // The fields are left, top, height, width, maximised and active, in that order.
        WindowGeometry window{120, 80, 600, 800, false, true};
        QVERIFY(WriteMainSettings(env.settings(), App(), settings, window));

        // A fresh store on the same path proves the values reached the file, not just the store in
        // memory.
        SettingsStore reopened(env.settingsPath());
        reopened.setFolders(folders(env));
        const MainSettings read = ReadMainSettings(reopened, App());
        QCOMPARE(read.left, 120);
        QCOMPARE(read.top, 80);
        QCOMPARE(read.height, 600);
        QCOMPARE(read.width, 800);
        QCOMPARE(read.fontSize, 11);
        QCOMPARE(read.email.value(QStringLiteral("EmailJobName")), QStringLiteral("Job 7"));
        QVERIFY(read.options.value(OptionKey::ShowZorvan));
        QVERIFY(read.options.value(OptionKey::ShowSpanish));
        QCOMPARE(App().prbFolder, books);
        QCOMPARE(App().defaultPrb, QStringLiteral("Acme.prb"));
        // A window that is not maximised is written as "Normal".
        QCOMPARE(reopened.text(Section::Settings, QStringLiteral("MainState")), QStringLiteral("Normal"));
    }

    void windowKeysFollowTheWindowState() {
        TestEnvironment env;
        env.settings().setFolders(folders(env));
        MainSettings settings = ReadMainSettings(env.settings(), App());
        // Not the active window: position is kept, size written.
        QVERIFY(WriteMainSettings(env.settings(), App(), settings, WindowGeometry{300, 300, 500, 700, false, false}));
        QCOMPARE(env.settings().integer(Section::Settings, QStringLiteral("Left")), 20);
        QCOMPARE(env.settings().integer(Section::Settings, QStringLiteral("MainWidth")), 700);
        // Maximised: only the state.
        QVERIFY(WriteMainSettings(env.settings(), App(), settings, WindowGeometry{0, 0, 900, 1200, true, true}));
        QCOMPARE(env.settings().text(Section::Settings, QStringLiteral("MainState")), QStringLiteral("Max"));
        QCOMPARE(env.settings().integer(Section::Settings, QStringLiteral("MainWidth")), 700);
    }

    void optionsHiddenInTheMenuAreNotWritten() {
        TestEnvironment env;
        env.settings().setFolders(folders(env));
        MainSettings settings = ReadMainSettings(env.settings(), App());
        settings.options[OptionKey::PricesTo3Decimals] = true;
        settings.visible[OptionKey::PricesTo3Decimals] = false;
        settings.options[OptionKey::ShowCategory] = true; // always written
        QVERIFY(WriteMainSettings(env.settings(), App(), settings, WindowGeometry{}));
        // The hidden option is left out of the file entirely, not written as "0".
        QVERIFY(!env.settings().contains(Section::Settings, OptionKey::PricesTo3Decimals));
        QCOMPARE(env.settings().text(Section::Settings, OptionKey::ShowCategory), QStringLiteral("1"));
    }

    void customersStartWithAdminOnlyOptionsOff() {
        TestEnvironment env;
        env.settings().setFolders(folders(env));
        for (const QString& key :
             {OptionKey::ShowPipeMaxLength, OptionKey::ShowMultiplier, OptionKey::ShowSpanish, OptionKey::ShowListNo})
            env.settings().setTruth(Section::Settings, key, true);
        App().admin = false;
        MainSettings read = ReadMainSettings(env.settings(), App());
        QVERIFY(!read.options.value(OptionKey::ShowPipeMaxLength));
        QVERIFY(!read.options.value(OptionKey::ShowMultiplier));
        QVERIFY(!read.options.value(OptionKey::ShowSpanish));
        // ShowListNo is not forced off, unlike the other three. As admin, the stored values come
        // back unchanged.
        QVERIFY(read.options.value(OptionKey::ShowListNo));
        App().admin = true;
        read = ReadMainSettings(env.settings(), App());
        QVERIFY(read.options.value(OptionKey::ShowPipeMaxLength));
        QVERIFY(read.options.value(OptionKey::ShowSpanish));
    }

    // Only the folder part of the setting is kept, and "Matl.mdb" is added to it. A value with no
    // folder, whether empty or a bare file name, gives the default.
    void matlSettingMeansTheFoldersMatl_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("other file") << "/srv/sprindle/Other.mdb"
                                    << "/srv/sprindle/Matl.mdb";
        QTest::newRow("folder only") << "/srv/sprindle/"
                                     << "/srv/sprindle/Matl.mdb";
        QTest::newRow("already") << "/srv/Matl.mdb"
                                 << "/srv/Matl.mdb";
        QTest::newRow("empty") << ""
                               << "/default/Matl.mdb";
        QTest::newRow("no folder") << "Matl.mdb"
                                   << "/default/Matl.mdb";
    }
    void matlSettingMeansTheFoldersMatl() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(MatlPathFromSetting(value, QStringLiteral("/default/Matl.mdb")), expected);
    }

    void missingFoldersFallBackToTheDefault() {
        TestEnvironment env;
        env.settings().setFolders(folders(env));
        // A folder that can be created is created; one that cannot is replaced and reported once.
        const QString creatable = env.root() + QStringLiteral("new/po/");
        // writeFile makes a regular file, so no folder can be created beneath it.
        const QString blocked = env.writeFile(QStringLiteral("afile")) + QStringLiteral("/books/");
        env.settings().setText(Section::Settings, QStringLiteral("POFolder"), creatable);
        env.settings().setText(Section::Settings, QStringLiteral("PRBFolder"), blocked);
        ReadMainSettings(env.settings(), App());
        QCOMPARE(App().poFolder, creatable);
        QVERIFY(QFileInfo(creatable).isDir());
        QCOMPARE(App().prbFolder, env.programFolder());
        QCOMPARE(env.prompter().asked().size(), 1);
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Folder not found"));
        // The message joins its two parts with "\r\n".
        QCOMPARE(env.prompter().last().text, QStringLiteral("Could not find folder: ") + blocked +
                                                 QStringLiteral("\r\nWill use ") + env.programFolder() +
                                                 QStringLiteral(" instead."));
    }

    // A settings file that cannot be read is reported, and every setting keeps its default:
    // options that are on by default stay on (and are written so at shutdown). Malformed content
    // and a folder in the file's place hold for root too; permission bits do not.
    void unreadableSettingsKeepTheDefaults_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("malformed") << "malformed";
        QTest::newRow("folder in its place") << "folder";
        QTest::newRow("no permission") << "permission";
    }
    void unreadableSettingsKeepTheDefaults() {
        QFETCH(QString, kind);
        TestEnvironment env;
        // The section header has no closing bracket, so the file is malformed. Every value differs
        // from its default, so any value that was read would show in the checks below.
        const QByteArray saved = "[Settings\nLeft=5\nmnuAdminRequiretwomouseclickstoeditacell=0\n"
                                 "mnuOptionsShowPentracpartnumbers=0\nmnuOptionsShowZorvanpartnumbers=1\nFontSize=20\n";
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(env.settingsPath()));
        } else {
            env.writeFile(env.settingsPath(), saved);
            if (kind == QLatin1String("permission")) {
                // The owner can write but not read the file. A user who can read every file is
                // still able to read it, so that case is skipped.
                QFile::setPermissions(env.settingsPath(), QFileDevice::WriteOwner);
                if (QFileInfo(env.settingsPath()).isReadable())
                    QSKIP("running as a user who reads every file");
            }
        }
        SettingsStore store(env.settingsPath());
        store.setFolders(folders(env));
        App().admin = true;
        const MainSettings read = ReadMainSettings(store, App());
        // Exactly one message is shown, whatever made the file unreadable.
        QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Registry Repair may be needed")});
        QCOMPARE(env.prompter().last().text, QStringLiteral("A problem occurred while reading the Windows Registry"));
        QCOMPARE(read.left, 20);
        QCOMPARE(read.fontSize, 8);
        QVERIFY(read.options.value(OptionKey::RequireTwoClicks));
        QVERIFY(read.options.value(OptionKey::ShowPentrac));
        QVERIFY(!read.options.value(OptionKey::ShowZorvan));
        QCOMPARE(read.email.value(QStringLiteral("EmailSMTPPort")), QStringLiteral("25"));
        QVERIFY(read.email.value(QStringLiteral("EmailSendToChk")) == QLatin1String("1"));
        QCOMPARE(App().defaultPrb, QStringLiteral("Defprices.prb"));

        // What the window writes back at shutdown keeps them on.
        SettingsStore written(env.root() + QStringLiteral("written.ini"));
        MainSettings toWrite = read;
        // ShowPentrac is made visible so that WriteMainSettings writes it. Options hidden in the
        // menu are not written.
        toWrite.visible[OptionKey::ShowPentrac] = true;
        QVERIFY(WriteMainSettings(written, App(), toWrite, WindowGeometry{}));
        QCOMPARE(written.text(Section::Settings, OptionKey::RequireTwoClicks), QStringLiteral("1"));
        QCOMPARE(written.text(Section::Settings, OptionKey::ShowPentrac), QStringLiteral("1"));

        // A malformed file is kept beside before the settings of this run take its place.
        if (kind == QLatin1String("malformed")) {
            // The malformed file is kept byte for byte under the ".unreadable" suffix. The next
            // write then replaces the settings file with one that reads back.
            QFile kept(env.settingsPath() + QStringLiteral(".unreadable"));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), saved);
            QVERIFY(WriteMainSettings(store, App(), toWrite, WindowGeometry{}));
            SettingsStore reread(env.settingsPath());
            QVERIFY(reread.readable());
            QVERIFY(reread.truth(Section::Settings, OptionKey::RequireTwoClicks));
        }
    }

    // Numbers from an edited or damaged file are taken within their meaningful range.
    void numbersAreClamped_data() {
        // Traced rows: FontSize 2147483647 becomes 72, while -4 and a number too large for an int
        // both fall back to the default 8 instead of a bound. MainWidth 0 becomes 100, Left
        // -2147483648 becomes -32768, port 70000 becomes 65535, LinesPerPage 3 becomes 10, and
        // ColPrice 1000000 becomes 701.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("font size at int max") << "Settings"
                                              << "FontSize"
                                              << "2147483647" << 72;
        QTest::newRow("font size negative") << "Settings"
                                            << "FontSize"
                                            << "-4" << 8;
        QTest::newRow("font size beyond any int") << "Settings"
                                                  << "FontSize"
                                                  << "99999999999999999999999" << 8;
        QTest::newRow("font size in range") << "Settings"
                                            << "FontSize"
                                            << "16" << 16;
        QTest::newRow("no width") << "Settings"
                                  << "MainWidth"
                                  << "0" << 100;
        QTest::newRow("far left") << "Settings"
                                  << "Left"
                                  << "-2147483648" << -32768;
        QTest::newRow("port") << "Settings"
                              << "EmailSMTPPort"
                              << "70000" << 65535;
        QTest::newRow("lines per page") << "Print"
                                        << "LinesPerPage"
                                        << "3" << 10;
        QTest::newRow("spreadsheet column") << "ImportSettings"
                                            << "ColPrice"
                                            << "1000000" << 701;
    }
    void numbersAreClamped() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, read);
        TestEnvironment env;
        env.settings().setText(section, key, stored);
        // integer() returns the value within its range, even though the stored text is unchanged.
        QCOMPARE(env.settings().integer(section, key), read);
        // Read as text (the e-mail port is), the number is the same.
        QCOMPARE(env.settings().text(section, key), QString::number(read));
    }
};

// The tests run without a GUI application object; only the prompter in TestEnvironment records
// messages.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_Settings.moc"
