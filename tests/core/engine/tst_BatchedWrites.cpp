#include "TestEnvironment.h"

#include "engine/BatchedWrites.h"
#include "engine/Connection.h"
#include "engine/Transaction.h"

#include <sqlcipher/sqlite3.h>

#include <QTest>

#include <atomic>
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

// A file layer under the batching one that refuses one write of a database file, the n-th from
// when it is armed: a file system that fails once (a network share that drops a write).
namespace faulty {

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool database;
};

sqlite3_vfs* g_under = nullptr;
sqlite3_vfs g_vfs;
std::atomic<int> g_writesLeft{-1}; // the write that fails; -1: none

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<File*>(file)->real;
}

const sqlite3_io_methods g_methods = {
    3,
    [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        if (reinterpret_cast<File*>(f)->database && g_writesLeft.load() >= 0 && g_writesLeft.fetch_sub(1) == 0)
            return SQLITE_IOERR_WRITE;
        return Real(f)->pMethods->xWrite(Real(f), b, n, o);
    },
    [](sqlite3_file* f, sqlite3_int64 s) { return Real(f)->pMethods->xTruncate(Real(f), s); },
    [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* s) { return Real(f)->pMethods->xFileSize(Real(f), s); },
    [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); },
    [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); },
    [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); },
    [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int r, int s, int e, void volatile** p) {
        return Real(f)->pMethods->xShmMap(Real(f), r, s, e, p);
    },
    [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
};

// Registered as the default before the batching layer is first used, so that it lies under it.
bool Register() {
    g_under = sqlite3_vfs_find(nullptr);
    if (g_under == nullptr || g_under->iVersion < 2)
        return false;
    g_vfs = *g_under;
    g_vfs.pNext = nullptr;
    g_vfs.zName = "halvorn-test-faulty";
    g_vfs.szOsFile = int(sizeof(File)) + g_under->szOsFile;
    g_vfs.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* out) {
        File* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        f->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
        file->pMethods = nullptr;
        const int rc = g_under->xOpen(g_under, name, f->real, flags, out);
        if (f->real->pMethods != nullptr)
            file->pMethods = &g_methods;
        return rc;
    };
    g_vfs.xDelete = [](sqlite3_vfs*, const char* n, int d) { return g_under->xDelete(g_under, n, d); };
    g_vfs.xAccess = [](sqlite3_vfs*, const char* n, int fl, int* o) { return g_under->xAccess(g_under, n, fl, o); };
    g_vfs.xFullPathname = [](sqlite3_vfs*, const char* n, int s, char* o) {
        return g_under->xFullPathname(g_under, n, s, o);
    };
    return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
}

} // namespace faulty

} // namespace

class TestBatchedWrites : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(faulty::Register()); }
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
    // rolled back, and the file keeps what it had. With a small page cache the pages are written
    // while the transaction runs, and the refused write can come from the engine's hints, whose
    // own result it does not look at.
    void refusedWriteFailsTheCommit_data() {
        QTest::addColumn<int>("cachePages");
        QTest::newRow("pages written at the commit") << 0;
        QTest::newRow("pages written while the transaction runs") << 10;
    }
    void refusedWriteFailsTheCommit() {
        QFETCH(int, cachePages);
        const QString path = m_env->root() + QStringLiteral("full.db");
        Connection db;
        QVERIFY(db.open(path, Password, Connection::OpenMode::Create).has_value());
        if (cachePages > 0)
            QVERIFY(db.exec(QStringLiteral("PRAGMA cache_size=%1").arg(cachePages)).has_value());
        QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, Text TEXT)")).has_value());
        QVERIFY(db.exec(QStringLiteral("INSERT INTO t (ID, Text) VALUES (1, 'kept')")).has_value());
        bool failed = false;
        {
            FileSizeLimit limit(256 * 1024);
            QVERIFY(limit.isSet());
            try {
                Transaction transaction(db);
                for (int row = 2; row < 6000 && !failed; ++row)
                    failed = !db.exec(QStringLiteral("INSERT INTO t (ID, Text) VALUES (?, ?)"), {row, Filler(row)});
                failed = failed || !transaction.commit().has_value();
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

    // Whichever write of a transaction fails once, even one the engine learns of only later (the
    // pages gathered when it gives a hint or lets a lock go), the file is never left committed
    // without it: the transaction either commits whole or is rolled back, and the file stays sound.
    void aWriteThatFailsOnceIsNeverLost() {
        for (int failing = 0; failing < 60; failing += 3) {
            const QString path = m_env->root() + QStringLiteral("once-%1.db").arg(failing);
            bool committed = false;
            {
                Connection db;
                QVERIFY(db.open(path, Password, Connection::OpenMode::Create).has_value());
                QVERIFY(db.exec(QStringLiteral("CREATE TABLE t (ID INTEGER PRIMARY KEY, Text TEXT)")).has_value());
                QVERIFY(db.exec(QStringLiteral("INSERT INTO t (ID, Text) VALUES (1, 'kept')")).has_value());
                QVERIFY(db.exec(QStringLiteral("PRAGMA cache_size=10")).has_value());
                faulty::g_writesLeft = failing;
                try {
                    Transaction transaction(db);
                    bool failed = false;
                    for (int row = 2; row < 3000 && !failed; ++row)
                        failed = !db.exec(QStringLiteral("INSERT INTO t (ID, Text) VALUES (?, ?)"), {row, Filler(row)});
                    committed = !failed && transaction.commit().has_value();
                } catch (const DbException&) {
                }
                faulty::g_writesLeft = -1;
            }
            Connection again;
            QVERIFY(again.open(path, Password).has_value());
            QCOMPARE(again.scalar(QStringLiteral("PRAGMA integrity_check"))->toString(), QStringLiteral("ok"));
            QCOMPARE(Count(again), committed ? qint64(2999) : qint64(1));
        }
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(TestBatchedWrites)
#include "tst_BatchedWrites.moc"
