/*
 * Tests the helpers for the order's free-form extra text: splitting typed text into lines, saving
 * and re-reading the remembered text file, and storing the job name and PO number in the settings.
 * Each test builds its own TestEnvironment, so files and settings start empty.
 */
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "po/OtherInformation.h"

#include <QFile>
#include <QTest>

class TestOtherInformation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A trailing line break adds no empty last line, yet a lone "\n" still yields one empty line.
    // CR LF and a bare CR split the same way LF does.
    void textLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one line") << "two hose valves" << QStringList{"two hose valves"};
        QTest::newRow("final line break") << "a\nb\n" << QStringList{"a", "b"};
        QTest::newRow("empty lines kept") << "a\n\nb" << QStringList{"a", "", "b"};
        QTest::newRow("only a line break") << "\n" << QStringList{""};
        QTest::newRow("CR LF and CR") << "a\r\nb\rc" << QStringList{"a", "b", "c"};
    }
    void textLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextLines(text), lines);
    }

    // The saved text comes back as typed; empty text keeps what was saved before.
    void savedText() {
        TestEnvironment env;
        const QString path = SavedOtherInfoPath(env.root());
        QCOMPARE(path, env.root() + QStringLiteral("SavedOtherInfo.txt"));
        const QStringList lines{QStringLiteral("Café annex: 2 FDCs"), QString(), QStringLiteral("≥ 50 ft hose, 消火")};
        QVERIFY(SaveOtherInfo(path, lines));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is written with CR LF line ends, and the empty middle line survives as a bare
        // CR LF pair.
        QVERIFY(file.readAll().endsWith("\r\n\r\n\xe2\x89\xa5 50 ft hose, \xe6\xb6\x88\xe7\x81\xab\r\n"));
        QCOMPARE(ReadSavedOtherInfo(path).value(), lines);
        // Saving an empty list reports success but leaves the earlier file as it was, so the same
        // three lines read back.
        QVERIFY(SaveOtherInfo(path, {}));
        QCOMPARE(ReadSavedOtherInfo(path).value(), lines);

        // A file from an older copy is in the Windows code page.
        env.writeFile(path, "Caf\xe9 annex\r\n\x93quoted\x94\r\n");
        QCOMPARE(ReadSavedOtherInfo(path).value(),
                 (QStringList{QStringLiteral("Café annex"), QStringLiteral("“quoted”")}));

        const QString failure = QStringLiteral("Problem encountered trying open \"Extra Info\" file.");
        QCOMPARE(ReadSavedOtherInfo(path + QStringLiteral(".gone")).error(), failure);
        // A 5 MiB file is refused with the same message as a missing one.
        env.writeFile(path, QByteArray(5 * 1024 * 1024, 'x'));
        QCOMPARE(ReadSavedOtherInfo(path).error(), failure);
    }

    void jobInfoIsTrimmedAndCut() {
        TestEnvironment env;
        // The expected name keeps the first 29 characters, because the thirtieth is a space that
        // is trimmed away. The PO number loses its padding.
        StoreJobInfo(Settings(), QStringLiteral("Riverside Clinic, phase 2 and the parking deck"),
                     QStringLiteral(" PO-4471 "));
        const OtherInformation info = CurrentJobInfo(Settings());
        QCOMPARE(info.jobName, QStringLiteral("Riverside Clinic, phase 2 and"));
        QCOMPARE(info.poNumber, QStringLiteral("PO-4471"));
    }
};

QTEST_GUILESS_MAIN(TestOtherInformation)
#include "tst_OtherInformation.moc"
