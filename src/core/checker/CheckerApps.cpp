/*
 * Holds the fixed list of programs the version checker knows, each with a key, a display name and
 * a default executable path. It also finds a program's row by its key.
 */
#include "CheckerApps.h"

#include <QDir>
#include <QFileInfo>

QList<CheckerApp> CheckerAppTable() {
    // The row order is what CheckerRow's constants index, so rows must keep the positions those
    // constants name.
    const QList<std::pair<const char*, const char*>> rows{
        {"Sprindle", "Sprindle"},
        {"Ventory", "Ventory"},
        {"Taskplan", "Task Plan"},
        {"Worktrail", "Work Trail"},
        {"BLG", "Bid Ledger"},
        {"OFD", "Offer Desk"},
        {"HalvornPricing", "Halvorn Pricing"},
        {"Verwatch", "Halvorn Fire Apps Version Checker"},
        {"HalvVersion", "HalvVersion"},
    };
    QList<CheckerApp> apps;
    for (const auto& [key, name] : rows) {
        CheckerApp app;
        app.key = QString::fromLatin1(key);
        app.displayName = QString::fromLatin1(name);
        // No checker folder is passed here, so every default path is /opt/<key>/<key>.
        app.exePath = DefaultExecutablePath(app.key);
        apps << app;
    }
    return apps;
}

QString DefaultExecutablePath(const QString& key, const QString& checkerFolder) {
    if (!checkerFolder.isEmpty()) {
        // Only a regular file named exactly as the key counts. A folder of that name is passed
        // over for the /opt path.
        const QString beside = QDir(checkerFolder).filePath(key);
        if (QFileInfo(beside).isFile())
            return beside;
    }
    return QStringLiteral("/opt/") + key + QLatin1Char('/') + key;
}

int CheckerRowOf(const QList<CheckerApp>& apps, const QString& key) {
    for (int row = 0; row < apps.size(); ++row) {
        if (apps.at(row).key == key)
            return row;
    }
    return -1;
}
