#include "TestBooks.h"
#include "TestEnvironment.h"

#include "book/RepairDatabase.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/PlainImage.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

const QString password = QStringLiteral("qzj");
constexpr int Parts = 3000;
constexpr qint64 PageSize = 1024;

// One page of the Parts table in the undamaged book, as the engine's page statistics show it.
struct TablePage {
    qint64 page = 0;
    QString kind; // "internal" or "leaf"
    QString path; // "/" is the root, "/000/" its first child, ... in key order
    int cells = 0;
};

// Every row of Parts by its key, as text to compare.
QHash<qint64, QString> partsRows(const QString& path) {
    QHash<qint64, QString> rows;
    Connection book;
    if (!book.open(path, password))
        return rows;
    DataSet parts(&book);
    if (!parts.open(QStringLiteral("SELECT * FROM Parts ORDER BY ID")))
        return rows;
    for (parts.first(); !parts.eof(); parts.next()) {
        QStringList values;
        for (int column = 0; column < parts.fieldCount(); ++column)
            values << parts.value(column).toString();
        rows.insert(parts.field(QStringLiteral("ID")).toLongLong(), values.join(QLatin1Char('|')));
    }
    return rows;
}

// The pages of Parts in key order, read from the decrypted book by the sqlite3 program.
QList<TablePage> partsPages(const QString& book, const QString& folder) {
    const QString image = folder + QStringLiteral("image.db");
    if (!WritePlainImage(book, password, image))
        return {};
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {QStringLiteral("-init"), QStringLiteral("/dev/null"), QStringLiteral("-batch"), QStringLiteral("-csv"), image,
         QStringLiteral("SELECT pageno, pagetype, path, ncell FROM dbstat WHERE name = 'Parts' ORDER BY path")});
    if (!sqlite.waitForFinished(60000) || sqlite.exitCode() != 0)
        return {};
    QFile::remove(image);
    QList<TablePage> pages;
    for (const QString& line : QString::fromUtf8(sqlite.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.trimmed().split(QLatin1Char(','));
        if (fields.size() == 4)
            pages << TablePage{fields[0].toLongLong(), fields[1], fields[2], fields[3].toInt()};
    }
    return pages;
}

} // namespace

// The repair reads what is on the pages, not what the pages above them promise: whichever page
// is damaged, every row on an undamaged page of the table is kept, unchanged.
class TestRepairSalvage : public QObject {
    Q_OBJECT

private:
    TestEnvironment m_env;
    QString m_original;
    QHash<qint64, QString> m_rows;
    QList<TablePage> m_pages;
    QHash<qint64, QList<qint64>> m_keysOnPage; // leaf page -> the keys it holds

    QList<TablePage> leaves() const {
        QList<TablePage> found;
        for (const TablePage& page : m_pages)
            if (page.kind == QLatin1String("leaf"))
                found << page;
        return found;
    }
    qint64 pageAt(const QString& path) const {
        for (const TablePage& page : m_pages)
            if (page.path == path)
                return page.page;
        return 0;
    }

private Q_SLOTS:
    void initTestCase() {
        m_original = MakeLargeTestBook(m_env.root() + QStringLiteral("Original.prb"), Parts);
        QVERIFY(!m_original.isEmpty());
        m_rows = partsRows(m_original);
        QCOMPARE(m_rows.size(), Parts);
        m_pages = partsPages(m_original, m_env.root());
        QVERIFY(m_pages.size() > 100);
        // The leaves hold the keys in order: their cell counts share out the sorted keys.
        QList<qint64> keys = m_rows.keys();
        std::sort(keys.begin(), keys.end());
        qsizetype next = 0;
        for (const TablePage& leaf : leaves()) {
            m_keysOnPage.insert(leaf.page, keys.mid(next, leaf.cells));
            next += leaf.cells;
        }
        QCOMPARE(next, keys.size());
        // A tree of three levels, so that a page between the root and the leaves exists.
        QCOMPARE(m_pages.first().path, QStringLiteral("/"));
        QCOMPARE(m_pages.first().kind, QStringLiteral("internal"));
        QCOMPARE(m_pages.at(1).kind, QStringLiteral("internal"));
    }

    void everyRowOnAnUndamagedPageIsKept_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("first leaf") << "first leaf";
        QTest::newRow("leftmost interior page") << "leftmost interior";
        QTest::newRow("root") << "root";
        QTest::newRow("middle leaf") << "middle leaf";
        QTest::newRow("two stretches of leaves") << "stretches";
        QTest::newRow("last page of the file") << "last page";
        QTest::newRow("half the file gone") << "half";
    }
    void everyRowOnAnUndamagedPageIsKept() {
        QFETCH(QString, damage);
        const QString book = m_env.root() + QStringLiteral("Damaged %1.prb").arg(damage);
        QFile::remove(book);
        QVERIFY(QFile::copy(m_original, book));
        QFile::setPermissions(book, QFile::permissions(book) | QFileDevice::WriteOwner);
        const qint64 pages = QFileInfo(book).size() / PageSize;
        const QList<TablePage> leafPages = leaves();

        QList<qint64> damaged;
        qint64 keptPages = pages;
        if (damage == QLatin1String("first leaf"))
            damaged << leafPages.first().page;
        else if (damage == QLatin1String("leftmost interior"))
            damaged << pageAt(QStringLiteral("/000/"));
        else if (damage == QLatin1String("root"))
            damaged << pageAt(QStringLiteral("/"));
        else if (damage == QLatin1String("middle leaf"))
            damaged << leafPages.at(leafPages.size() / 2).page;
        else if (damage == QLatin1String("stretches"))
            damaged << leafPages.at(20).page << leafPages.at(21).page << leafPages.at(40).page;
        else if (damage == QLatin1String("last page"))
            damaged << pages;
        for (const qint64 page : std::as_const(damaged))
            QVERIFY(page > 0 && DamagePage(book, page));
        if (damage == QLatin1String("half")) {
            keptPages = pages / 2;
            QVERIFY(QFile::resize(book, keptPages * PageSize + 100)); // cut inside a page
        }
        {
            Connection check;
            const bool opens = check.open(book, password).has_value();
            const auto checked = opens ? check.scalar(QStringLiteral("PRAGMA integrity_check"))
                                       : std::expected<QVariant, DbError>(QVariant());
            QVERIFY(!opens || !checked || checked->toString() != QLatin1String("ok"));
        }

        // What the undamaged copy holds on the pages left whole.
        QSet<qint64> expected;
        for (auto page = m_keysOnPage.cbegin(); page != m_keysOnPage.cend(); ++page) {
            if (!damaged.contains(page.key()) && page.key() <= keptPages)
                for (const qint64 key : page.value())
                    expected.insert(key);
        }
        QVERIFY(expected.size() > Parts / 3);

        const RepairReport report = RepairDatabaseWithReport(book, password);
        QVERIFY(report.replaced);
        QVERIFY(report.salvaged);
        QVERIFY(QFile::exists(report.keptOriginal));
        const QHash<qint64, QString> repaired = partsRows(book);
        qsizetype missing = 0;
        for (const qint64 key : std::as_const(expected)) {
            if (repaired.value(key) != m_rows.value(key))
                ++missing;
        }
        QVERIFY2(missing == 0,
                 qPrintable(QStringLiteral("%1 of %2 readable rows lost").arg(missing).arg(expected.size())));
        // Nothing is made up, and the count said is the count kept.
        for (auto row = repaired.cbegin(); row != repaired.cend(); ++row)
            QCOMPARE(row.value(), m_rows.value(row.key()));
        const auto loss = std::find_if(report.losses.cbegin(), report.losses.cend(),
                                       [](const TableLoss& l) { return l.table == QLatin1String("Parts"); });
        if (repaired.size() == Parts) {
            QVERIFY(loss == report.losses.cend());
        } else {
            QVERIFY(loss != report.losses.cend());
            QCOMPARE(loss->kept, qint64(repaired.size()));
            QCOMPARE(loss->lost, qint64(Parts - repaired.size()));
            QVERIFY(
                RepairReportText(report).contains(QStringLiteral("Parts: up to %1 (%2 kept)")
                                                      .arg(QLocale(QLocale::English).toString(Parts - repaired.size()),
                                                           QLocale(QLocale::English).toString(repaired.size()))));
        }
        // The rebuilt book is whole: every page reads and it has its header row.
        Connection rebuilt;
        QVERIFY(rebuilt.open(book, password));
        QCOMPARE(rebuilt.scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
        QCOMPARE(rebuilt.scalar(QStringLiteral("SELECT count(*) FROM System"))->toInt(), 1);
        // New keys start above every key the book had handed out.
        QVERIFY(rebuilt.exec(QStringLiteral("INSERT INTO Parts (Partno) VALUES ('NEW')")));
        QVERIFY(rebuilt.lastInsertId() > Parts);
    }

    // No page of the book can be read with another password: nothing is made.
    void aWrongPasswordRebuildsNothing() {
        const QString book = m_env.root() + QStringLiteral("Other key.prb");
        QFile::remove(book);
        QVERIFY(QFile::copy(m_original, book));
        QFile::setPermissions(book, QFile::permissions(book) | QFileDevice::WriteOwner);
        QVERIFY(DamagePage(book, leaves().first().page));
        const RepairReport report = RepairDatabaseWithReport(book, QStringLiteral("not the key"));
        QVERIFY(!report.result);
        QVERIFY(!report.replaced);
        QVERIFY(QFile::exists(book));
        QVERIFY(!QFile::exists(RepairCopyPath(book)));
    }
};

QTEST_GUILESS_MAIN(TestRepairSalvage)
#include "tst_RepairSalvage.moc"
