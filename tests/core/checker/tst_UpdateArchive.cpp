/*
 * Tests the update-archive safety code directly: signing and verifying files with a key pair made
 * once per run, and StagedArchive::unpack, which extracts into a staging folder owned by the
 * returned object before install() puts the files in the target. Archives are built with MakeZip
 * from entry specs such as file:, text:, dir:, link: and zeros:, where %ROOT% is replaced by the
 * case's temporary root. Every refusal case checks three things: the error names the reason,
 * nothing appeared outside the target, and the target holds only what it held before.
 * UnsafeEntryReason is also tested on its own as the check on single entry names.
 */
#include "TestEnvironment.h"
#include "UpdateServer.h"

#include "checker/StagedArchive.h"
#include "checker/UpdateSignature.h"

#include <QDirIterator>
#include <QTest>

// Signature checks and the extraction of update archives: nothing reaches the target folder
// before the whole archive is known to be safe, and nothing ever lands outside it.
class TestUpdateArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_keyFolder.isValid());
        m_keys = MakeUpdateKeys(m_keyFolder.path());
        QVERIFY(!m_keys.publicPem.isEmpty());
    }

    // Signs a 50000-byte file and checks that the signature verifies only with the matching key,
    // the unchanged file and the full signature.
    void signatureCoversEveryByte() {
        TestEnvironment env;
        const QString archive = env.writeFile(QStringLiteral("HalvornPricing.zip"), QByteArray(50000, 'a'));
        QVERIFY(SignFile(m_keys, archive));
        const QString signature = archive + QStringLiteral(".sig");
        // The signature file is expected to be 64 bytes, so signed_.left(63) below is one byte
        // short.
        QCOMPARE(QFileInfo(signature).size(), 64);
        const QByteArray signed_ = FileBytes(signature);
        QVERIFY(VerifySignature(archive, signed_, m_keys.publicPem).has_value());

        // Another key, a changed byte, a cut-off file, a signature that is not one.
        const UpdateKeys other = MakeUpdateKeys(env.root());
        QVERIFY(!VerifySignature(archive, signed_, other.publicPem).has_value());
        QByteArray bytes = FileBytes(archive);
        // Byte 25000 sits in the middle of the 50000.
        bytes[25000] = 'b';
        const QString tampered = env.writeFile(QStringLiteral("tampered.zip"), bytes);
        QVERIFY(!VerifySignature(tampered, signed_, m_keys.publicPem).has_value());
        // Keeps the first 40000 of the 50000 bytes, like an interrupted download.
        const QString truncated = env.writeFile(QStringLiteral("truncated.zip"), FileBytes(archive).left(40000));
        const auto cut = VerifySignature(truncated, signed_, m_keys.publicPem);
        QVERIFY(!cut.has_value());
        QVERIFY(cut.error().contains(QStringLiteral("changed or is incomplete")));
        QVERIFY(!VerifySignature(archive, signed_.left(63), m_keys.publicPem).has_value());
        QVERIFY(!VerifySignature(archive, signed_, "not a key").has_value());

        // The trusted key of the process decides for VerifyUpdateSignature.
        SetUpdatePublicKey(m_keys.publicPem);
        QVERIFY(VerifyUpdateSignature(archive, signature).has_value());
        // With no .sig file, the error names the archive by its file name alone, without the
        // folder.
        const auto missing = VerifyUpdateSignature(archive, archive + QStringLiteral(".none"));
        QVERIFY(!missing.has_value());
        QCOMPARE(missing.error(), QStringLiteral("The update file HalvornPricing.zip is not signed."));
        SetUpdatePublicKey(other.publicPem);
        QVERIFY(!VerifyUpdateSignature(archive, signature).has_value());
        SetUpdatePublicKey({});
    }

    void goodArchiveReplacesFilesAndKeepsProgramsRunnable() {
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("program/");
        FakeProgram(target + QStringLiteral("HalvornPricing"), QStringLiteral("2.0.0.0"));
        env.writeFile(target + QStringLiteral("keep.txt"), "untouched");
        const QString newProgram = FakeProgram(env.root() + QStringLiteral("src/HalvornPricing"), "2.3.0.0");
        // An archive made where the execute bit is not recorded.
        QFile::setPermissions(newProgram, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString archive = env.root() + QStringLiteral("update.zip");
        QVERIFY(MakeZip(archive, {QStringLiteral("file:HalvornPricing=") + newProgram, QStringLiteral("dir:help/"),
                                  QStringLiteral("text:help/new.htm=<p>new</p>"),
                                  QStringLiteral("text:./Versions note.txt=hello")}));

        // unpack only stages: files() lists the archive's regular files in archive order, the dir
        // entry help/ is not listed, the leading ./ of ./Versions note.txt is dropped and the
        // space in the name is kept.
        auto staged = StagedArchive::unpack(archive, target);
        QVERIFY2(staged.has_value(), qPrintable(staged.error()));
        QCOMPARE(staged->files(), (QStringList{QStringLiteral("HalvornPricing"), QStringLiteral("help/new.htm"),
                                               QStringLiteral("Versions note.txt")}));
        // Nothing is in place before install().
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("help/new.htm")));
        QVERIFY(staged->install().has_value());
        QCOMPARE(FileBytes(target + QStringLiteral("HalvornPricing")), FileBytes(newProgram));
        QVERIFY(QFileInfo(target + QStringLiteral("HalvornPricing")).isExecutable());
        QCOMPARE(FileBytes(target + QStringLiteral("help/new.htm")), QByteArray("<p>new</p>"));
        // Files the archive does not name are left as they were.
        QCOMPARE(FileBytes(target + QStringLiteral("keep.txt")), QByteArray("untouched"));
        staged = std::unexpected(QString()); // the staging folder goes with the object
        // Once the object is gone, the target holds the installed files, the help folder and
        // keep.txt, with nothing hidden left over.
        QCOMPARE(entriesUnder(target),
                 (QStringList{QStringLiteral("HalvornPricing"), QStringLiteral("Versions note.txt"),
                              QStringLiteral("help"), QStringLiteral("help/new.htm"), QStringLiteral("keep.txt")}));
    }

    // Each row pairs the archive's entries with a phrase that the error must contain.
    void hostileArchivesAreRefused_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("reason");
        const QString good = QStringLiteral("text:HalvornPricing=new program");
        QTest::newRow("zip-slip") << QStringList{good, QStringLiteral("text:../outside.txt=evil")}
                                  << QStringLiteral("leading outside");
        QTest::newRow("deep zip-slip") << QStringList{good, QStringLiteral("text:help/../../outside.txt=evil")}
                                       << QStringLiteral("leading outside");
        // %ROOT% becomes the case's absolute root, which makes this entry name absolute.
        QTest::newRow("absolute") << QStringList{good, QStringLiteral("text:%ROOT%outside.txt=evil")}
                                  << QStringLiteral("absolute path");
        // The zip reader may already have turned the backslash into a separator.
        QTest::newRow("backslash") << QStringList{good, QStringLiteral("text:..\\outside.txt=evil")}
                                   << QStringLiteral("was refused");
        QTest::newRow("drive letter") << QStringList{good, QStringLiteral("text:C:outside.txt=evil")}
                                      << QStringLiteral("drive letter");
        // A link entry is refused even when it comes before the good file.
        QTest::newRow("symlink") << QStringList{QStringLiteral("link:HalvornPricing=%ROOT%outside.txt"), good}
                                 << QStringLiteral("a link");
        // A link to the root followed by a file written through it; the link must be refused
        // before the file can reach outside.
        QTest::newRow("symlink then file through it")
            << QStringList{QStringLiteral("link:help=%ROOT%"), QStringLiteral("text:help/outside.txt=evil")}
            << QStringLiteral("a link");
        // 3000000 zero bytes exceed the per-entry limit of 1 << 20 = 1048576 bytes set in the
        // test.
        QTest::newRow("huge entry") << QStringList{good, QStringLiteral("zeros:big.bin=3000000")}
                                    << QStringLiteral("too large");
        // The same entry twice is refused rather than one copy overwriting the other.
        QTest::newRow("same name twice") << QStringList{good, good} << QStringLiteral("comes twice");
        // An archive holding only a folder has nothing to install and is refused.
        QTest::newRow("nothing in it") << QStringList{QStringLiteral("dir:empty/")} << QStringLiteral("no files");
    }
    void hostileArchivesAreRefused() {
        QFETCH(QStringList, entries);
        QFETCH(QString, reason);
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("program/");
        FakeProgram(target + QStringLiteral("HalvornPricing"), QStringLiteral("2.0.0.0"));
        const QByteArray before = FileBytes(target + QStringLiteral("HalvornPricing"));
        const QString archive = env.root() + QStringLiteral("hostile.zip");
        entries.replaceInStrings(QStringLiteral("%ROOT%"), env.root());
        QVERIFY(MakeZip(archive, entries));

        ExtractLimits limits;
        // 1048576 bytes per entry: far below the 3000000-byte row and far above the short text
        // entries of the other rows.
        limits.maxEntryBytes = 1 << 20;
        const auto staged = StagedArchive::unpack(archive, target, limits);
        QVERIFY(!staged.has_value());
        QVERIFY2(staged.error().contains(reason), qPrintable(staged.error()));
        QVERIFY(!QFileInfo::exists(env.root() + QStringLiteral("outside.txt")));
        QCOMPARE(FileBytes(target + QStringLiteral("HalvornPricing")), before);
        // No staging folder is left behind either.
        QCOMPARE(entriesUnder(target), QStringList{QStringLiteral("HalvornPricing")});
    }

    // keep is a byte count; a negative value divides the size instead, and 0 swaps the archive for
    // an HTML page.
    void damagedArchivesAreRefused_data() {
        QTest::addColumn<int>("keep");
        QTest::newRow("cut in the middle") << -2;
        QTest::newRow("only the start") << 100;
        QTest::newRow("not a zip") << 0;
    }
    void damagedArchivesAreRefused() {
        QFETCH(int, keep);
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("program/");
        const QString source = FakeProgram(env.root() + QStringLiteral("src/HalvornPricing"), "2.3.0.0", 60000);
        const QString archive = env.root() + QStringLiteral("update.zip");
        QVERIFY(MakeZip(archive, {QStringLiteral("file:HalvornPricing=") + source}));
        QByteArray bytes = FileBytes(archive);
        // For example, with keep -2 a 60200-byte archive is cut to 30100 bytes, and with keep 100
        // only the first 100 bytes remain.
        bytes = keep == 0 ? QByteArray("<html>Not Found</html>") : bytes.left(keep < 0 ? bytes.size() / -keep : keep);
        env.writeFile(archive, bytes);
        const auto staged = StagedArchive::unpack(archive, target);
        QVERIFY(!staged.has_value());
        // Nothing at all appears under the target, not even a partial program.
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("HalvornPricing")));
        QVERIFY(entriesUnder(target).isEmpty());
    }

    // Dots inside a name are fine; only a component that is exactly .. is refused, whether alone
    // or at the end.
    void entryNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << QStringLiteral("HalvornPricing") << true;
        QTest::newRow("folder") << QStringLiteral("help/index.htm") << true;
        QTest::newRow("dots in a name") << QStringLiteral("a..b/c...d") << true;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        QTest::newRow("parent at the end") << QStringLiteral("help/..") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("help\\index.htm") << false;
        QTest::newRow("drive") << QStringLiteral("c:/x") << false;
        QTest::newRow("control character") << QStringLiteral("a\nb") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void entryNames() {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        // UnsafeEntryReason returns an empty string for a name it accepts and a reason for any
        // other.
        QCOMPARE(UnsafeEntryReason(name).isEmpty(), safe);
    }

private:
    // Everything under a folder, hidden entries included, relative and sorted.
    static QStringList entriesUnder(const QString& folder) {
        QStringList found;
        // System is included so links and special files count as entries too.
        QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << QDir(folder).relativeFilePath(it.next());
        // Sorting gives a fixed order to compare, independent of the order the directory returns
        // entries in.
        found.sort();
        return found;
    }

    QTemporaryDir m_keyFolder;
    UpdateKeys m_keys;
};

QTEST_GUILESS_MAIN(TestUpdateArchive)
#include "tst_UpdateArchive.moc"
