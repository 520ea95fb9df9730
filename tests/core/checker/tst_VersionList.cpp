#include "TestEnvironment.h"

#include "checker/UpdateHosts.h"
#include "checker/VersionList.h"

#include <QTest>

class TestVersionList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstLineDecides_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isList");
        QTest::newRow("ZipVersion") << QByteArray("[ZipVersion]\r\nHalvornPricing=20202\r\n") << true;
        QTest::newRow("Version") << QByteArray("[Version]\nHalvornPricing=2.2.2\n") << true;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[ZipVersion]\n") << true;
        QTest::newRow("html error page") << QByteArray("<html><head><title>404</title>\n[ZipVersion]\n") << false;
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE html>\n") << false;
        QTest::newRow("empty first line") << QByteArray("\n[ZipVersion]\n") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("other section") << QByteArray("[Settings]\n") << false;
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff", 4) << false;
    }
    void firstLineDecides() {
        QFETCH(QByteArray, text);
        QFETCH(bool, isList);
        TestEnvironment env;
        QCOMPARE(IsVersionList(env.writeFile(QStringLiteral("Halvorn.ini"), text)), isList);
        QVERIFY(!IsVersionList(env.root() + QStringLiteral("missing.ini")));
    }

    void numbersOfZipVersion() {
        const VersionList list = VersionList::parse("[Version]\r\n"
                                                    "HalvornPricing=1\r\n"
                                                    "[ZipVersion]\r\n"
                                                    "halvornpricing = 2010340 \r\n"
                                                    "HalvornPricing=99\r\n"
                                                    "SprindleData=not a number\r\n"
                                                    "Sprindle=-5\r\n"
                                                    "Ventory=99999999999999999999999\r\n"
                                                    "=7\r\n"
                                                    "no equals sign\r\n"
                                                    "[Other]\r\n"
                                                    "OFD=300\r\n");
        // Keys are found whatever their case, the first one counts, and anything that is not a
        // whole number reads as 0, as a missing key does.
        QCOMPARE(list.number(QStringLiteral("HalvornPricing")), 2010340);
        QCOMPARE(list.number(QStringLiteral("SprindleData")), 0);
        QCOMPARE(list.number(QStringLiteral("Sprindle")), -5);
        QCOMPARE(list.number(QStringLiteral("Ventory")), 0);
        QCOMPARE(list.number(QStringLiteral("OFD")), 0);
        QCOMPARE(list.number(QStringLiteral("HalvornPricingBeta")), 0);
    }

    void aByteOrderMarkIsReadPast() {
        // A list saved by a Windows editor: accepted by the list test, so its numbers count too.
        const QByteArray text("\xEF\xBB\xBF[ZipVersion]\r\nHalvornPricing=20300\r\n");
        TestEnvironment env;
        const QString path = env.writeFile(QStringLiteral("Halvorn.ini"), text);
        QVERIFY(IsVersionList(path));
        QCOMPARE(VersionList::read(path).number(QStringLiteral("HalvornPricing")), 20300);
    }

    void hostileFilesReadAsEmpty() {
        TestEnvironment env;
        QByteArray huge = "[ZipVersion]\nHalvornPricing=20300\n";
        huge.append(QByteArray(VersionList::MaxBytes, 'x'));
        QVERIFY(VersionList::read(env.writeFile(QStringLiteral("huge.ini"), huge)).isEmpty());
        QByteArray noise(70000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919) % 251);
        QCOMPARE(VersionList::read(env.writeFile(QStringLiteral("noise.ini"), "[ZipVersion]\n" + noise))
                     .number(QStringLiteral("HalvornPricing")),
                 0);
        QVERIFY(VersionList::read(env.root() + QStringLiteral("missing.ini")).isEmpty());
    }

    void updateAddresses_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("base");
        QTest::newRow("bare host is https")
            << QStringLiteral("update.halvornfire.com") << QStringLiteral("https://update.halvornfire.com");
        QTest::newRow("host and path") << QStringLiteral("www.halvornfire.com/update/")
                                       << QStringLiteral("https://www.halvornfire.com/update");
        QTest::newRow("plain http kept") << QStringLiteral("http://127.0.0.1:8080/")
                                         << QStringLiteral("http://127.0.0.1:8080");
        QTest::newRow("file address") << QStringLiteral("file:///etc") << QString();
        QTest::newRow("other scheme") << QStringLiteral("ftp://update.halvornfire.com") << QString();
        QTest::newRow("with a query") << QStringLiteral("https://host/?x=1") << QString();
        QTest::newRow("with a password") << QStringLiteral("https://user:secret@host") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void updateAddresses() {
        QFETCH(QString, setting);
        QFETCH(QString, base);
        QCOMPARE(UpdateBaseAddress(setting), base);
        if (!base.isEmpty())
            QCOMPARE(UpdateFileUrl(base, QStringLiteral("HalvornPricing Beta.zip")).toString(QUrl::FullyEncoded),
                     base + QStringLiteral("/HalvornPricing%20Beta.zip"));
    }
};

QTEST_GUILESS_MAIN(TestVersionList)
#include "tst_VersionList.moc"
