#include "TestEnvironment.h"

#include "shared/MaintenanceCheck.h"
#include "shared/OsVersion.h"
#include "shared/SystemServices.h"
#include "shared/VersionInfo.h"

#include <QDir>
#include <QTest>

class TestSystemServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanFileName_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("example") << "My Book.v2-1.prb"
                                 << "My Book.v21prb";
        QTest::newRow("separators dropped") << "../../etc/passwd"
                                            << ".etcpasswd";
        QTest::newRow("dots after first") << "a..b"
                                          << "a.b";
        QTest::newRow("symbols") << "Job #5: A/B*C?"
                                 << "Job 5 ABC";
        QTest::newRow("underscore before point") << "po_12-3.qpo"
                                                 << "po_12-3.qpo";
        QTest::newRow("empty") << ""
                               << "";
    }
    void cleanFileName() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(CleanFileName(input), expected);
    }

    void trailingSeparator() {
        QCOMPARE(WithTrailingBackslash(QString()), QString());
        QCOMPARE(WithTrailingBackslash(QStringLiteral("/a/b")), QStringLiteral("/a/b/"));
        QCOMPARE(WithTrailingBackslash(QStringLiteral("/a/b/")), QStringLiteral("/a/b/"));
        QCOMPARE(WithoutTrailingBackslash(QStringLiteral("/a/b/")), QStringLiteral("/a/b"));
        QCOMPARE(WithoutTrailingBackslash(QStringLiteral("/a/b")), QStringLiteral("/a/b"));
    }

    void ensureFolderCreatesEveryLevel() {
        TestEnvironment env;
        const QString deep = env.root() + QStringLiteral("one/two/three");
        QVERIFY(!FileExists(env.root() + QStringLiteral("one")));
        QVERIFY(EnsureFolder(deep));
        QVERIFY(QFileInfo(deep).isDir());
        QVERIFY(EnsureFolder(deep)); // existing
        QVERIFY(!EnsureFolder(QStringLiteral("relative/folder")));
        QVERIFY(!EnsureFolder(QString()));
        // A file in the way is not a folder.
        const QString file = env.writeFile(QStringLiteral("plain.txt"), "x");
        QVERIFY(!EnsureFolder(file));
        QVERIFY(!EnsureFolder(file + QStringLiteral("/below")));
    }

    void freeMegabytes() {
        TestEnvironment env;
        QCOMPARE(FreeMegabytes(QStringLiteral("//server/share/books")), 0);
        QVERIFY(IsNetworkPath(QStringLiteral("//server/share")));
        QVERIFY(!IsNetworkPath(env.root()));
        QVERIFY(FreeMegabytes(env.root()) >= 1);
        // A folder still to be created is measured on the file system it would land on.
        QVERIFY(FreeMegabytes(env.root() + QStringLiteral("not/yet")) >= 1);
    }

    // Only file systems that reach another machine count; FUSE alone says nothing.
    void networkFileSystems_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("network");
        QTest::newRow("NFS") << QByteArray("nfs4") << true;
        QTest::newRow("SMB") << QByteArray("cifs") << true;
        QTest::newRow("sshfs") << QByteArray("fuse.sshfs") << true;
        QTest::newRow("desktop shares") << QByteArray("fuse.gvfsd-fuse") << true;
        QTest::newRow("NTFS drive") << QByteArray("fuseblk") << false;
        QTest::newRow("AppImage") << QByteArray("fuse.Halvorn-x86_64.AppImage") << false;
        QTest::newRow("plain FUSE") << QByteArray("fuse") << false;
        QTest::newRow("local disk") << QByteArray("ext4") << false;
        QTest::newRow("memory") << QByteArray("tmpfs") << false;
    }
    void networkFileSystems() {
        QFETCH(QByteArray, type);
        QFETCH(bool, network);
        QCOMPARE(IsNetworkFileSystem(type), network);
    }

    void keepPlainCharacters() {
        QCOMPARE(KeepPlainCharacters(QStringLiteral("Tab\there, ñ & <ok> \"q\" 'a' `b` ~|_")),
                 QStringLiteral("Tabhere,  & <ok> q a b "));
    }

    void sortIntegers() {
        QList<int> list{5, 3, 9, 1, 7};
        SortIntegers(list, 1, 3);
        QCOMPARE(list, (QList<int>{5, 1, 3, 9, 7}));
        SortIntegers(list, 0, 99);
        QCOMPARE(list, (QList<int>{1, 3, 5, 7, 9}));
    }

    void versionBlockFromFile() {
        TestEnvironment env;
        QByteArray bytes(3 << 20, '\0');
        // A block across the first read chunk's border, after a decoy marker without a version.
        // Put together at run time, so that this program's own file does not carry a second block.
        const QByteArray decoy = QByteArray("<<HALVORN-") + "VERSION>>";
        const QByteArray block = decoy + "FileVersion=3.1.0.0;ProductName=X;<<END>>";
        bytes.replace(100, decoy.size(), decoy);
        bytes.replace((1 << 20) - 20, block.size(), block);
        const QString path = env.writeFile(QStringLiteral("prog.bin"), bytes);
        const VersionBlock read = ReadVersionBlock(path);
        QCOMPARE(read.fileVersion, QStringLiteral("3.1.0.0"));
        QCOMPARE(ShortProgramVersion(read.fileVersion), QStringLiteral("3.1.0"));
        QCOMPARE(ShortProgramVersion(QStringLiteral("2.2.2.0")), QStringLiteral("2.2.2"));
        QVERIFY(!ReadVersionBlock(env.writeFile(QStringLiteral("empty.bin"))).isValid());
        QVERIFY(!ReadVersionBlock(env.root() + QStringLiteral("missing")).isValid());
        // This test program carries the block of the build.
        QCOMPARE(ReadProgramVersion(), ShortProgramVersion(QStringLiteral("2.2.2.0")));
    }

    void osVersion() {
        TestEnvironment env;
        const QString path = env.writeFile(QStringLiteral("os-release"),
                                           "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                           "VERSION_ID=\"12\"\nID=debian\n");
        const OsVersionInfo info = WindowsVersion(path);
        QCOMPARE(info.productName, QStringLiteral("Debian GNU/Linux 12 (bookworm)"));
        QCOMPARE(info.shortName, QStringLiteral("Debian12"));
        const OsVersionInfo unknown = WindowsVersion(env.root() + QStringLiteral("none"));
        QCOMPARE(unknown.productName, QStringLiteral("Unknown"));
        QVERIFY(unknown.shortName.isEmpty());
    }

    // Ticks at which the check answers "close now", and the texts of the timed messages.
    void maintenanceCheck_data() {
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<int>("closingTick");
        QTest::addColumn<int>("secondWarningTick");
        QTest::addColumn<QString>("firstText");
        QTest::addColumn<QString>("secondText");
        QTest::newRow("60 seconds") << QByteArray("60\n") << 6 << 3 << "within 60 seconds"
                                    << "Termination in 30 seconds";
        QTest::newRow("30 seconds") << QByteArray("30") << 3 << 1 << "within 30 seconds"
                                    << "Termination in 20 seconds";
        QTest::newRow("not a number") << QByteArray("soon\n45") << 6 << 3 << "within 60 seconds"
                                      << "Termination in 30 seconds";
        QTest::newRow("under ten seconds") << QByteArray("5") << 1 << -1 << "within 5 seconds"
                                           << "";
    }
    void maintenanceCheck() {
        QFETCH(QByteArray, firstLine);
        QFETCH(int, closingTick);
        QFETCH(int, secondWarningTick);
        QFETCH(QString, firstText);
        QFETCH(QString, secondText);
        TestEnvironment env;
        MaintenanceCheck check(env.programFolder());
        bool shown = false;
        check.setShowControl([&](bool show) { shown = show; });

        QVERIFY(!check.tick()); // no file yet
        QCOMPARE(env.prompter().asked().size(), 0);
        env.writeFile(env.programFolder() + QStringLiteral("Terminate.xxx"), firstLine);

        int closedAt = -1;
        for (int tick = 0; tick <= 8 && closedAt < 0; ++tick) {
            const qsizetype before = env.prompter().asked().size();
            if (check.tick())
                closedAt = tick;
            if (tick == 0) {
                QVERIFY(shown);
                QCOMPARE(env.prompter().last().caption, QStringLiteral("WARNING: PROGRAM WILL SOON TERMINATE"));
                QVERIFY(env.prompter().last().text.contains(firstText));
            } else if (tick == secondWarningTick) {
                QCOMPARE(env.prompter().last().text, secondText);
            } else {
                QCOMPARE(env.prompter().asked().size(), before);
            }
        }
        QCOMPARE(closedAt, closingTick);

        QFile::remove(env.programFolder() + QStringLiteral("Terminate.xxx"));
        QVERIFY(!check.tick());
        QCOMPARE(check.counter(), 0);
        QVERIFY(!shown);
    }
};

QTEST_GUILESS_MAIN(TestSystemServices)
#include "tst_SystemServices.moc"
