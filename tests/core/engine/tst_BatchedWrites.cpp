#include "TestEnvironment.h"

#include "engine/BatchedWrites.h"
#include "engine/Connection.h"
#include "engine/Transaction.h"

#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

const QString Password = QStringLiteral("qzj");

// A text of about a hundred bytes that differs from row to row.
QString Filler(int row) {
    return QStringLiteral("row %1 ").arg(row).repeated(12);
}

qint64 Count(Connection& db) {
    const auto count = db.scalar(QStringLiteral("SELECT count(*) FROM t"));
    return count ? count->toLongLong() : -1;
}

// Limits the size of the files this process writes while it lives (what a full disk would refuse).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN); // a write past it fails instead of ending the process
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace

class TestBatchedWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // Pages written by a transaction of many batches, larger than the page cache (which writes and
    // reads back pages before the commit), read the same inside the transaction, after it and
    // through another connection; so do those of a write outside a transaction.
    void pagesReadAsWritten() {
        QVERIFY(BatchedWrites::vfsName() != nullptr);
        const QString path = m_env->root() + QStringLiteral("big.db");
        Connection db;
        QVERIFY(db.open(path, Password, Connection::OpenMode::Create).has_value());
        QVERIFY(db.exec(QStringLiteral("PRAGMA cache_size=20")).has_value());
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, Text TEXT)")).has_value());
        const int rows = 30000; // about 3 MB
        {
            Transaction transaction(db);
            for (int row = 0; row < rows; ++row)
                QVERIFY(db.exec(QStringLiteral("INSERT INTO t (ID, Text) VALUES (?, ?)"), {row, Filler(row)}));
            QCOMPARE(Count(db), qint64(rows));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Text FROM t WHERE ID = 12345"))->toString(), Filler(12345));
            QVERIFY(transaction.commit().has_value());
        }
        QVERIFY(db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                                       "3000) INSERT INTO t (Text) SELECT hex(randomblob(100)) FROM n"))
                    .has_value());
        Connection other;
        QVERIFY(other.open(path, Password).has_value());
        QCOMPARE(Count(other), qint64(rows + 3000));
        QCOMPARE(other.scalar(QStringLiteral("SELECT Text FROM t WHERE ID = 29999"))->toString(), Filler(29999));
        QCOMPARE(other.scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
    }

    // A write the file system refuses is not lost quietly: the commit fails, the transaction is
    // rolled back, and the file keeps what it had.
    void refusedWriteFailsTheCommit() {
        const QString path = m_env->root() + QStringLiteral("full.db");
        Connection db;
        QVERIFY(db.open(path, Password, Connection::OpenMode::Create).has_value());
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, Text TEXT)")).has_value());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO t (ID, Text) VALUES (1, 'kept')")).has_value());
        bool failed = false;
        {
            FileSizeLimit limit(256 * 1024);
            QVERIFY(limit.isSet());
            try {
                Transaction transaction(db);
                for (int row = 2; row < 6000; ++row)
                    (void)db.exec(QStringLiteral("INSERT INTO t (ID, Text) VALUES (?, ?)"), {row, Filler(row)});
                failed = !transaction.commit().has_value();
            } catch (const DbException&) {
                failed = true;
            }
        }
        QVERIFY(failed);
        db.close();
        Connection again;
        QVERIFY(again.open(path, Password).has_value());
        QCOMPARE(Count(again), qint64(1));
        QCOMPARE(again.scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestBatchedWrites)
#include "tst_BatchedWrites.moc"
