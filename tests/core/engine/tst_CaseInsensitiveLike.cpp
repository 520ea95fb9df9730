/*
 * Checks a LIKE matcher that folds case across all Unicode letters, not only ASCII, while keeping
 * accented letters distinct from plain ones. A data-driven test calls LikeMatches directly on
 * UTF-8 bytes with backslash as the escape character. A second test runs LIKE through an in-memory
 * Connection to check that the engine applies the same rules, along with nulls, ESCAPE clauses and
 * the error for a bad escape.
 */
#include "engine/CaseInsensitiveLike.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"

#include <QTest>

class TestCaseInsensitiveLike : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matches_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Capital and small accented letters fold into each other, so 'á' in the pattern meets 'Á'
        // in the text.
        QTest::newRow("accented capitals") << "%válvula%"
                                           << "VÁLVULA DE BOLA" << true;
        QTest::newRow("accented small letters") << "%VÁLVULA%"
                                                << "válvula de bola" << true;
        // Folding changes only case, so an unaccented 'a' never matches 'Á'.
        QTest::newRow("accents still count") << "%valvula%"
                                             << "VÁLVULA DE BOLA" << false;
        QTest::newRow("n with tilde") << "%caño%"
                                      << "CAÑO GALVANIZADO" << true;
        QTest::newRow("greek") << "%σωλήνας%"
                               << "ΣΩΛΉΝΑΣ" << true;
        QTest::newRow("cyrillic") << "труба%"
                                  << "ТРУБА стальная" << true;
        // The Kelvin sign folds to a plain k under Unicode case folding, so it matches the 'K' of
        // "KG".
        QTest::newRow("kelvin sign folds to k") << "%\u212A%"
                                                << "5 KG" << true;
        QTest::newRow("ascii") << "%elbow%grv%"
                               << "ELBOW 90 GRV" << true;
        QTest::newRow("order of words") << "%grv%elbow%"
                                        << "ELBOW 90 GRV" << false;
        QTest::newRow("one character") << "TEE_1"
                                       << "tee 1" << true;
        // In UTF-8 'Á' takes two bytes, yet one '_' consumes it whole, so matching steps by
        // character and not by byte.
        QTest::newRow("one character is one letter") << "_LV%"
                                                     << "ÁLVULA" << true;
        QTest::newRow("one character is not two") << "T_E"
                                                  << "TE" << false;
        // Without wildcards the pattern must cover the whole text, so matching only a prefix
        // fails.
        QTest::newRow("whole text without wildcards") << "pipe"
                                                      << "PIPE SCH 40" << false;
        QTest::newRow("empty pattern") << ""
                                       << "" << true;
        QTest::newRow("any text") << "%"
                                  << "" << true;
        // If '%' first takes nothing, the match fails at the third letter ('b' against 'a'). It
        // must retry taking one 'a' so that "aab" lines up with the rest.
        QTest::newRow("a star backs off") << "%aab"
                                          << "aaab" << true;
        // The C++ literal yields %50\%%, so the escaped percent must meet a literal '%'. That is
        // why "500" fails in the next row.
        QTest::newRow("escaped percent") << "%50\\%%"
                                         << "50% OFF" << true;
        QTest::newRow("escaped percent is a percent") << "%50\\%%"
                                                      << "500 OFF" << false;
        QTest::newRow("escaped underscore") << "A\\_B"
                                            << "AXB" << false;
        // An escape character with nothing after it makes the pattern match nothing, not even
        // identical text.
        QTest::newRow("escape at the end matches nothing") << "A\\"
                                                           << "A\\" << false;
    }
    void matches() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, expected);
        // The third argument makes backslash the escape character for every row.
        QCOMPARE(LikeMatches(pattern.toUtf8(), text.toUtf8(), U'\\'), expected);
    }

    // Through the engine: LIKE of every connection, with and without ESCAPE, nulls and the
    // engine's error for a wrong escape; a pattern longer than the engine's own LIKE takes.
    void likeOfTheEngine() {
        Connection db;
        QVERIFY(db.openMemory().has_value());
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE Parts (Desc TEXT); INSERT INTO Parts VALUES "
                                       "('VÁLVULA DE BOLA'), ('válvula check'), ('TUBO'), (NULL)"))
                    .has_value());
        // Returns -1 when the query fails, so a refused statement can never pass for a count of
        // zero.
        const auto count = [&db](const QString& condition, const QVariantList& values) {
            return db.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE ") + condition, values)
                .value_or(QVariant(-1))
                .toInt();
        };
        QCOMPARE(count(QStringLiteral("Desc LIKE ?"), {QStringLiteral("%Válvula%")}), 2);
        // The escaped underscore must meet a literal '_', which no row has. Unescaped, it would
        // match the space after VÁLVULA and count 2.
        QCOMPARE(count(QStringLiteral("Desc LIKE ? ESCAPE '\\'"), {QStringLiteral("%VÁLVULA\\_%")}), 0);
        QCOMPARE(count(QStringLiteral("Desc NOT LIKE ?"), {QStringLiteral("%válvula%")}), 1); // null is neither
        // A null pattern makes LIKE itself null rather than false.
        QCOMPARE(db.scalar(QStringLiteral("SELECT ? LIKE NULL"), {QStringLiteral("x")})->isNull(), true);
        const auto wrongEscape = db.scalar(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'xy'"));
        QVERIFY(!wrongEscape.has_value());
        QVERIFY(wrongEscape.error().message.contains(QLatin1String("ESCAPE")));
        // Bytes that are no UTF-8 are read as one character each.
        QVERIFY(LikeMatches("%x_", QByteArray("\xffX\xfe")));
        const QString longWord = QString(60000, QLatin1Char('x'));
        // A refused pattern would give -1 through the lambda, so 0 shows that the 60002-character
        // pattern was accepted and matched nothing.
        QCOMPARE(count(QStringLiteral("Desc LIKE ?"), {QLatin1Char('%') + longWord + QLatin1Char('%')}), 0);
    }
};

QTEST_GUILESS_MAIN(TestCaseInsensitiveLike)
#include "tst_CaseInsensitiveLike.moc"
