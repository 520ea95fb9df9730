/*
 * Checks the key cache that Connection uses to open password-keyed database files. Each test
 * builds files in a TestEnvironment through MakeKeyedFile, reads them back through ValueIn, and
 * compares the counters that KeyDerivation and Connection expose before and after. The counting
 * test clears the cache first, so that keys derived while creating the files don't count. The
 * other tests pin what happens on a wrong password or foreign cipher settings, the salt read from
 * a file's head, and the text form of a raw key.
 */
#include "TestEnvironment.h"

#include "engine/Connection.h"
#include "engine/KeyDerivation.h"

#include <QFile>
#include <QTest>

namespace {

const QString Password = QStringLiteral("qzj");

// Creates a file keyed with the given password that holds table t with one row of 7. It returns
// the path, or an empty string when the open or the SQL fails, so callers test isEmpty.
// saltsOnlyOfKeyedFiles passes an empty password to get its plain file.
QString MakeKeyedFile(const QString& path, const QString& password = Password) {
    Connection db;
    if (!db.open(path, password, Connection::OpenMode::Create) ||
        !db.exec(QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (7);")))
        return QString();
    return path;
}

// Opens the file with the password and returns the one value of t.a, or an invalid QVariant when
// the open or the query fails. A refused key therefore compares equal to QVariant().
QVariant ValueIn(const QString& path, const QString& password = Password) {
    Connection db;
    if (!db.open(path, password))
        return QVariant();
    return db.scalar(QStringLiteral("SELECT a FROM t")).value_or(QVariant());
}

} // namespace

class TestKeyDerivation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Opening the same file again costs no second derivation; prefetched keys are derived once.
    void keysAreDerivedOncePerFile() {
        TestEnvironment env;
        const QString first = MakeKeyedFile(env.root() + QStringLiteral("a.db"));
        const QString second = MakeKeyedFile(env.root() + QStringLiteral("b.db"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // Empties the cache so that the counts below see only this test's derivations, not those
        // made while the files were created.
        KeyDerivation::clear();
        const quint64 before = KeyDerivation::derivationCount();
        const quint64 fallbacks = Connection::keyFallbackCount();
        // The list names first twice and also a file that doesn't exist; the expected count of two
        // below shows that neither the duplicate nor the missing file adds a derivation.
        KeyDerivation::prefetch({first, second, first, env.root() + QStringLiteral("missing.db")}, Password);
        // Three rounds of opening each file: once the keys are cached, later opens must not derive
        // again.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ValueIn(first).toInt(), 7);
            QCOMPARE(ValueIn(second).toInt(), 7);
        }
        QCOMPARE(KeyDerivation::derivationCount() - before, quint64(2));
        QCOMPARE(Connection::keyFallbackCount(), fallbacks); // the derived keys opened the files
    }

    // The wrong password still opens nothing, whichever way the key is given.
    void wrongPasswordIsRefused() {
        TestEnvironment env;
        const QString path = MakeKeyedFile(env.root() + QStringLiteral("a.db"));
        Connection db;
        // A wrong password must fail the open and leave the connection closed. Reading with the
        // right password afterwards still gives 7.
        QVERIFY(!db.open(path, QStringLiteral("other")));
        QVERIFY(!db.isOpen());
        QCOMPARE(ValueIn(path).toInt(), 7);
    }

    // A file written with other cipher settings refuses the derived key; it is tried once more with the
    // password, as files always were, which the engine's defaults cannot read either: a clear failure.
    void otherCipherSettingsFallBackToThePassword() {
        TestEnvironment env;
        const QString path = env.root() + QStringLiteral("fewer-rounds.db");
        {
            // Writes the file through an in-memory connection after lowering the default KDF
            // iteration count, so the file's cipher settings differ from the ones the engine's
            // defaults expect.
            Connection db;
            QVERIFY(db.openMemory());
            QVERIFY(db.exec(QStringLiteral("PRAGMA cipher_default_kdf_iter = 4000")));
            QVERIFY(db.exec(QStringLiteral("ATTACH DATABASE ? AS other KEY 'qzj'"), {path}));
            QVERIFY(db.exec(QStringLiteral("CREATE TABLE other.t (a INTEGER); INSERT INTO other.t VALUES (7);")));
            QVERIFY(db.exec(QStringLiteral("DETACH DATABASE other")));
            // Puts the default back before the block ends, so ValueIn below opens with the
            // engine's default settings.
            QVERIFY(db.exec(QStringLiteral("PRAGMA cipher_default_kdf_iter = 64000")));
        }
        const quint64 fallbacks = Connection::keyFallbackCount();
        // ValueIn gives an invalid QVariant. The fallback counter rising by exactly one shows that
        // the password was tried once, after the derived key was refused.
        QCOMPARE(ValueIn(path, QStringLiteral("qzj")), QVariant()); // the engine's defaults cannot read it
        QCOMPARE(Connection::keyFallbackCount() - fallbacks, quint64(1));
    }

    void saltsOnlyOfKeyedFiles() {
        TestEnvironment env;
        const QString keyed = MakeKeyedFile(env.root() + QStringLiteral("a.db"));
        QFile header(keyed);
        QVERIFY(header.open(QIODevice::ReadOnly));
        // The salt is the first SaltBytes bytes of a keyed file, compared here with the bytes read
        // straight from disk.
        QCOMPARE(KeyDerivation::saltOfFile(keyed), header.read(KeyDerivation::SaltBytes));
        // An unkeyed file, a missing path, a directory and a file shorter than a salt all give an
        // empty salt.
        const QString plain = MakeKeyedFile(env.root() + QStringLiteral("plain.db"), QString());
        QVERIFY(KeyDerivation::saltOfFile(plain).isEmpty());
        QVERIFY(KeyDerivation::saltOfFile(env.root() + QStringLiteral("missing.db")).isEmpty());
        QVERIFY(KeyDerivation::saltOfFile(env.root()).isEmpty());
        QFile shortFile(env.root() + QStringLiteral("short.db"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        // header has already consumed SaltBytes bytes, so this copies the next five. All that
        // matters is that the file ends up shorter than a salt.
        shortFile.write(header.read(5));
        shortFile.close();
        QVERIFY(KeyDerivation::saltOfFile(shortFile.fileName()).isEmpty());
    }

    void rawKeyText() {
        // A fixed salt makes the derived key reproducible, so its exact text can be pinned.
        const QByteArray salt(KeyDerivation::SaltBytes, 's');
        const KeyDerivation::Secret text = KeyDerivation::rawKeyText("qzj", salt);
        // Two hex digits per key byte plus the three characters of x'…': for a 32-byte key, 64 + 3
        // = 67.
        QCOMPARE(text.size(), qsizetype(2 * KeyDerivation::KeyBytes + 3));
        // PBKDF2-HMAC-SHA1 of "qzj" and sixteen "s", 64000 rounds, 32 bytes.
        QCOMPARE(text.view(), QByteArrayView("x'8656d932fbe249fbe5a5d424fc7b5b8acbc763445b0fc88d4930609e72f4f4dc'"));
        QVERIFY(text.view().startsWith("x'") && text.view().endsWith("'"));
        // The same inputs give the same text, and a one-letter change of password gives a
        // different one.
        QCOMPARE(KeyDerivation::rawKeyText("qzj", salt).view(), text.view());
        QVERIFY(KeyDerivation::rawKeyText("qzk", salt).view() != text.view());
    }
};

QTEST_GUILESS_MAIN(TestKeyDerivation)
#include "tst_KeyDerivation.moc"
