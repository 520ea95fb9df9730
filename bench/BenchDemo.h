#pragma once

// What the benchmarks share: a program folder, settings and data folders inside a temporary
// folder, the demo price book written by a child process, the bare engine's side, and figures.

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "app/StartUp.h"
#include "demo/DemoData.h"
#include "engine/SchemaFiles.h"

#include "BareRows.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace bench {

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

inline const char* Verdict(double ratio, double target) {
    return ratio <= target ? "PASS" : "FAIL";
}

// "12.3 14.1 ..." of the runs, to show the spread beside the median.
inline QByteArray Runs(const std::vector<double>& values) {
    QByteArray text;
    for (const double value : values)
        text += QByteArray::number(value, 'f', 1) + ' ';
    return text.trimmed();
}

// The processor time of this process so far (every thread, user and system), in ms: on a busy
// machine steadier than the time on the clock, so shown beside it.
inline double CpuMs(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Resident memory of this process (VmRSS) and its peak (VmHWM), in MB.
inline std::pair<double, double> ResidentMemory() {
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = -1;
    double peak = -1;
    if (!status.open(QIODevice::ReadOnly))
        return {rss, peak};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const auto mb = [&line] { return line.simplified().split(' ').value(1).toDouble() / 1024.0; };
        if (line.startsWith("VmRSS:"))
            rss = mb();
        else if (line.startsWith("VmHWM:"))
            peak = mb();
    }
    return {rss, peak};
}

// The folders of a benchmark run; every child process of the run finds them through the
// environment (settings, data) and its arguments.
struct Folders {
    QString root;
    QString program;
    QString data;
    QString books;
    QString book() const { return books + QLatin1String(DemoData::BookName); }
    QString matl() const { return books + QStringLiteral("Matl.mdb"); }
};

inline Folders FoldersIn(const QString& root) {
    return {root + QLatin1Char('/'), root + QStringLiteral("/program/"), root + QStringLiteral("/data/"),
            root + QStringLiteral("/books/")};
}

// Settings, program folder and data of this process (and of its children) inside the run's folder.
inline void UseFolders(const Folders& folders) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.root + QStringLiteral("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(folders.root + QStringLiteral("share")));
    qputenv("HALVORN_PROGRAM_DIR", QFile::encodeName(folders.program));
    InitProgramState(App(), folders.program, QStringLiteral("2.2.2"));
    App().dataFolder = folders.data;
    App().prbFolder = folders.books;
    App().defaultPrb = QLatin1String(DemoData::BookName);
    App().matlPath = folders.matl();
}

// The child's part of PrepareDemo: the book and the material database (for its synonyms).
inline int WriteDemo(const Folders& folders, int parts) {
    DemoOptions options;
    options.parts = parts;
    if (auto done = DemoData::writeBook(folders.book(), options); !done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    if (auto done = DemoData::writeMaterialDatabase(folders.matl(), options); !done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error()));
        return 1;
    }
    return 0;
}

// The program folder with its templates and the demo book of `parts` rows, written by a child
// process (this program with "--write-demo ROOT PARTS"), so that no memory of the writing stays
// in the process that measures.
inline bool PrepareDemo(const Folders& folders, int parts) {
    UseFolders(folders);
    for (const QString& folder : {folders.program, folders.data, folders.books})
        QDir().mkpath(folder);
    for (const char* name : {"XPrbComp", "GroupsInit", "PRBCats"}) {
        const QString schema = QString::fromUtf8(name);
        if (auto made =
                CreateDatabaseFromSchema(folders.program + schema + QStringLiteral(".mdb"), schema, DatabasePassword());
            !made) {
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(made.error().message));
            return false;
        }
    }
    QElapsedTimer timer;
    timer.start();
    const int written = QProcess::execute(QCoreApplication::applicationFilePath(),
                                          {QStringLiteral("--write-demo"), folders.root, QString::number(parts)});
    if (written != 0) {
        std::fprintf(stderr, "writing the demo book failed\n");
        return false;
    }
    std::printf("demo book of %d parts written in %.0f ms (%.1f MB)\n", parts, double(timer.elapsed()),
                double(QFileInfo(folders.book()).size()) / 1e6);
    return true;
}

// The bare engine: a connection of its own, keyed with the password (the engine derives the key),
// with the engine's own functions only.
inline sqlite3* BareOpen(const QString& path, const QString& password, int cacheKiB = 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    const QByteArray key = password.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    if (cacheKiB > 0) {
        const QByteArray pragma = "PRAGMA cache_size=-" + QByteArray::number(cacheKiB);
        sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    return db;
}

// A statement with its values bound; null on failure (told on stderr).
inline sqlite3_stmt* BarePrepare(sqlite3* db, const QString& sql, const QVariantList& params) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bare prepare: %s\n", sqlite3_errmsg(db));
        return nullptr;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(stmt, i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(stmt, i + 1, value.toDouble());
            break;
        default: {
            const QByteArray bytes = value.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        }
    }
    return stmt;
}

} // namespace bench
