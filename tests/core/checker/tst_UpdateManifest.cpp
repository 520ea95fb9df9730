#include "TestEnvironment.h"
#include "UpdateServer.h"

#include "checker/UpdateManifest.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

const QByteArray digest = QByteArray(64, 'a');

QByteArray manifestText(const QByteArray& program = "HalvornPricing", const QByteArray& version = "20300",
                        const QByteArray& archive = "HalvornPricing.zip", const QByteArray& size = "45012345",
                        const QByteArray& sha = digest) {
    return "[UpdateManifest]\nProgram=" + program + "\nVersion=" + version + "\nArchive=" + archive + "\nSize=" + size +
           "\nSHA256=" + sha + "\n";
}

} // namespace

// The manifest a release signs (tools/sign-update): read strictly, and checked against what the
// installer expects. The refusals against a real server are in tst_VersionChecker.
class TestUpdateManifest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsing_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("as written") << manifestText() << true;
        QTest::newRow("windows line ends") << manifestText().replace("\n", "\r\n") << true;
        QTest::newRow("upper-case digest") << manifestText("P", "1", "P.zip", "1", QByteArray(64, 'F')) << true;
        QTest::newRow("no header") << manifestText().mid(17) << false;
        QTest::newRow("field twice") << manifestText() + "Size=1\n" << false;
        QTest::newRow("unknown field") << manifestText() + "Extra=1\n" << false;
        QTest::newRow("field missing") << manifestText().replace("Size=45012345\n", "") << false;
        QTest::newRow("path as archive") << manifestText("HalvornPricing", "20300", "../HalvornPricing.zip") << false;
        QTest::newRow("hidden archive") << manifestText("HalvornPricing", "20300", ".zip") << false;
        QTest::newRow("program with a dot") << manifestText("Halvorn.Pricing") << false;
        QTest::newRow("version 0") << manifestText("HalvornPricing", "0") << false;
        QTest::newRow("negative version") << manifestText("HalvornPricing", "-20300") << false;
        QTest::newRow("version too large") << manifestText("HalvornPricing", "1000000000") << false;
        QTest::newRow("size too large") << manifestText("HalvornPricing", "20300", "HalvornPricing.zip", "4294967297")
                                        << false;
        QTest::newRow("size with a sign")
            << manifestText("HalvornPricing", "20300", "HalvornPricing.zip", "+5") << false;
        QTest::newRow("short digest") << manifestText("HalvornPricing", "20300", "HalvornPricing.zip", "5",
                                                      QByteArray(63, 'a'))
                                      << false;
        QTest::newRow("digest not hex") << manifestText("HalvornPricing", "20300", "HalvornPricing.zip", "5",
                                                        QByteArray(64, 'g'))
                                        << false;
        QTest::newRow("too long") << manifestText() + QByteArray(UpdateManifest::MaxBytes, '\n') << false;
    }
    void parsing() {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        const auto manifest = UpdateManifest::parse(text);
        QCOMPARE(manifest.has_value(), valid);
        if (!valid)
            QVERIFY(manifest.error().startsWith(QStringLiteral("The update manifest is not valid: ")));
    }

    void signedByTheReleaseScript() {
        // The release script's manifest verifies; a changed byte or another key does not.
        TestEnvironment env;
        const UpdateKeys keys = MakeUpdateKeys(env.root());
        QDir().mkpath(env.root() + QStringLiteral("other"));
        const UpdateKeys other = MakeUpdateKeys(env.root() + QStringLiteral("other"));
        QVERIFY(!keys.publicPem.isEmpty() && !other.publicPem.isEmpty());
        const QString archive = env.writeFile(QStringLiteral("HalvornPricing.zip"), QByteArray(20000, 'z'));
        QVERIFY(SignUpdate(keys, archive, QStringLiteral("HalvornPricing"), 20300));
        const QByteArray text = FileBytes(archive + QStringLiteral(".manifest"));
        const QByteArray signature = FileBytes(archive + QStringLiteral(".manifest.sig"));
        const ManifestExpectation expected{QStringLiteral("HalvornPricing"), QStringLiteral("HalvornPricing.zip"),
                                           20300, 20202};
        const auto manifest = VerifyManifest(text, signature, keys.publicPem, expected);
        QVERIFY2(manifest.has_value(), qPrintable(manifest.error()));
        QCOMPARE(manifest->size, 20000);
        QCOMPARE(manifest->sha256, QCryptographicHash::hash(QByteArray(20000, 'z'), QCryptographicHash::Sha256));
        QVERIFY(CheckArchiveAgainstManifest(archive, *manifest).has_value());

        QByteArray changed = text;
        changed.replace("Version=20300", "Version=20400");
        QVERIFY(!VerifyManifest(changed, signature, keys.publicPem, {expected.program, expected.archive, 20400, 0}));
        QVERIFY(!VerifyManifest(text, signature, other.publicPem, expected));
        QVERIFY(!VerifyManifest(text, signature, QByteArray(), expected));
        // A repair: the installed version itself may be installed again.
        QVERIFY(VerifyManifest(text, signature, keys.publicPem, {expected.program, expected.archive, 20300, 20300}));
    }
};

QTEST_GUILESS_MAIN(TestUpdateManifest)
#include "tst_UpdateManifest.moc"
