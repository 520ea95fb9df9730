/*
 * Tests DetectFileKind, which sorts a file into a FileKind from its leading bytes and its size,
 * using headers built in memory. Against files written to a temporary folder, it also tests
 * DetectFileKindOfFile, FileKindProblem, IsJetKind and JetPageSize.
 */
#include "TestEnvironment.h"

#include "engine/FileKind.h"

#include <QTest>

namespace {

// This builds a 64-byte zeroed header. Byte 1 is set to 1, offsets 4 to 19 hold the first 15 bytes
// of signature followed by a NUL, and the byte at 0x14 is the version. signature must have at
// least 15 bytes.
QByteArray JetHeader(const char* signature, char version) {
    QByteArray header(64, '\0');
    header[1] = '\1';
    header.replace(4, 16, QByteArray(signature, 15) + '\0');
    header[0x14] = version;
    return header;
}

} // namespace

class TestFileKind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detect_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<FileKind>("kind");
        // Size 0 gives Empty even with no bytes.
        QTest::newRow("empty") << QByteArray() << qint64{0} << FileKind::Empty;
        // A size of -1 gives Unreadable whatever the bytes are.
        QTest::newRow("size unknown") << QByteArray("x") << qint64{-1} << FileKind::Unreadable;
        QTest::newRow("Jet 3") << JetHeader("Standard Jet DB", 0) << qint64{118784} << FileKind::Jet3;
        QTest::newRow("Jet 4") << JetHeader("Standard Jet DB", 1) << qint64{131072} << FileKind::Jet4;
        QTest::newRow("ACE") << JetHeader("Standard ACE DB", 2) << qint64{4096 * 100} << FileKind::Ace;
        // A known signature with an unlisted version is Unknown.
        QTest::newRow("Jet signature, unknown version")
            << JetHeader("Standard Jet DB", 9) << qint64{4000} << FileKind::Unknown;
        // The signature and version must agree: the ACE signature with the version that goes with
        // Jet 4 is Unknown.
        QTest::newRow("ACE signature, Jet 4 version")
            << JetHeader("Standard ACE DB", 1) << qint64{4000} << FileKind::Unknown;
        // Offset 19 holds the NUL after the signature, and replacing it gives Unknown.
        QTest::newRow("signature without its NUL")
            << JetHeader("Standard Jet DB", 1).replace(19, 1, "X") << qint64{4000} << FileKind::Unknown;
        // Cutting the header to 0x14 bytes drops the version byte, and the answer is Unknown
        // rather than a read past the end.
        QTest::newRow("header cut before the version")
            << JetHeader("Standard Jet DB", 1).left(0x14) << qint64{20} << FileKind::Unknown;
        // The length argument keeps the embedded NUL, which a plain C-string constructor would
        // stop at.
        QTest::newRow("SQLite") << QByteArray("SQLite format 3\0rest", 20) << qint64{8192} << FileKind::SQLite;
        QTest::newRow("SQLite magic without NUL")
            << QByteArray("SQLite format 3X") << qint64{1000} << FileKind::Unknown;
        // These bytes match no signature, and 3072 is three whole 1024-byte pages, so the length
        // alone decides.
        QTest::newRow("whole 1 KB pages: SQLCipher")
            << QByteArray("\x93\x11\xfe\x01", 4) << qint64{3072} << FileKind::EncryptedSQLite;
        // A Jet file has whole pages too; its signature decides before the length does.
        QTest::newRow("Jet 4 wins over length")
            << JetHeader("Standard Jet DB", 1) << qint64{4096 * 3} << FileKind::Jet4;
        // Five bytes with no signature are not whole pages, so the result is Unknown.
        QTest::newRow("text file") << QByteArray("hello") << qint64{5} << FileKind::Unknown;
    }
    void detect() {
        QFETCH(QByteArray, head);
        QFETCH(qint64, size);
        QFETCH(FileKind, kind);
        QCOMPARE(DetectFileKind(head, size), kind);
    }

    void detectOfFileAndMessages() {
        TestEnvironment env;
        const QString missing = env.root() + QStringLiteral("none.mdb");
        // A missing path and a folder both give Unreadable.
        QCOMPARE(DetectFileKindOfFile(missing), FileKind::Unreadable);
        QCOMPARE(DetectFileKindOfFile(env.root()), FileKind::Unreadable); // a folder
        QVERIFY(FileKindProblem(FileKind::Unreadable, missing).contains(QLatin1String("none.mdb")));

        // A file written with no content is Empty.
        const QString empty = env.writeFile(QStringLiteral("empty.prb"));
        QCOMPARE(DetectFileKindOfFile(empty), FileKind::Empty);
        QCOMPARE(FileKindProblem(FileKind::Empty, empty), QStringLiteral("The file \"%1\" is empty.").arg(empty));

        const QString jet = env.writeFile(QStringLiteral("Matl.mdb"),
                                          JetHeader("Standard Jet DB", 1) + QByteArray(4096 * 3 - 64, '\0'));
        QCOMPARE(DetectFileKindOfFile(jet), FileKind::Jet4);
        // A recognised kind gives an empty problem message.
        QVERIFY(FileKindProblem(FileKind::Jet4, jet).isEmpty());
        QVERIFY(IsJetKind(FileKind::Jet4) && IsJetKind(FileKind::Jet3) && !IsJetKind(FileKind::SQLite));
        QCOMPARE(JetPageSize(FileKind::Jet3), 2048);

        const QString text = env.writeFile(QStringLiteral("notes.txt"), "not a database");
        QCOMPARE(DetectFileKindOfFile(text), FileKind::Unknown);
        QVERIFY(!FileKindProblem(FileKind::Unknown, text).isEmpty());

        const QString shared = TestEnvironment::sharedFixtures();
        // sharedFixtures may be empty, and then these checks are skipped.
        if (!shared.isEmpty()) {
            QCOMPARE(DetectFileKindOfFile(shared + QStringLiteral("jet/V1997_test.mdb")), FileKind::Jet3);
            QCOMPARE(DetectFileKindOfFile(shared + QStringLiteral("jet/password_V2003_with-password.mdb")),
                     FileKind::Jet4);
        }
    }
};

QTEST_GUILESS_MAIN(TestFileKind)
#include "tst_FileKind.moc"
