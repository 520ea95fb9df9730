#pragma once

#include <QList>
#include <QString>

// One program of the maker's suite as the checker knows it.
struct CheckerApp {
    QString key; // also the executable's file name and the archive's base name
    QString displayName;
    QString exePath;     // the installed executable
    qint64 official = 0; // from the version list
    qint64 beta = 0;
    qint64 externalFiles = 0; // read, without effect
};

// The fixed table, in order; the first seven rows are offered in the program list, the last is
// the checker itself.
QList<CheckerApp> CheckerAppTable();

namespace CheckerRow {
constexpr int Offered = 7;
constexpr int Checker = 8;
} // namespace CheckerRow

// Where a program lies when nothing else is known: beside the checker when it is there (the
// packaged programs share one folder), else /opt/<key>/<key>.
QString DefaultExecutablePath(const QString& key, const QString& checkerFolder = QString());

// The row of a key (exact comparison), -1 when unknown.
int CheckerRowOf(const QList<CheckerApp>& apps, const QString& key);
