/*
 * Builds the splash window's disk-space line and low-space warning from free megabytes handed in
 * by the caller. It also finds the mount point of a path through QStorageInfo and composes the
 * support e-mail subject.
 */
#include "SplashTexts.h"

#include <QStorageInfo>

namespace {
// Megabytes below which a volume counts as low: 999 warns, 1000 does not.
constexpr qint64 lowSpaceMb = 1000;
}

SplashDiskInfo SplashDiskCheck(const QString& programVolume, qint64 programFreeMb, const QString& homeVolume,
                               qint64 homeFreeMb) {
    SplashDiskInfo info;
    // A zero or negative figure for the program volume means nothing was measured, so every field
    // stays empty and the home volume is not checked either.
    if (programFreeMb <= 0)
        return info;
    info.statisticsLine = programVolume + QStringLiteral(": hard disk space = ") + QString::number(programFreeMb) +
                          QStringLiteral(" Meg free");
    if (programFreeMb < lowSpaceMb) {
        info.warning = QStringLiteral("Please free up some disk space on ") + programVolume +
                       QStringLiteral(": (Click here to close this screen)");
        info.warningVolume = programVolume;
    } else if (homeFreeMb > 0 && homeFreeMb < lowSpaceMb) {
        // The home volume is checked only when the program volume has enough space and the home
        // figure is positive; program 5000 with home 400 names the home volume.
        info.warning = QStringLiteral("Please free up some disk space on ") + homeVolume +
                       QStringLiteral(": (Click here to close this screen)");
        info.warningVolume = homeVolume;
    }
    return info;
}

QString VolumeName(const QString& path) {
    const QStorageInfo storage(path);
    // A path QStorageInfo cannot resolve falls back to "/".
    return storage.isValid() ? storage.rootPath() : QStringLiteral("/");
}

QString SupportRequestSubject(const QString& title, const QString& version) {
    return QStringLiteral("Request for Technical Support for ") + title + QStringLiteral(": ") + version;
}
