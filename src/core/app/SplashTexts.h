#pragma once

#include <QString>

// The disk line and the low-space warning of the splash window. Where the original program
// named a drive letter, the name of the file system's mount point stands here; the user's home
// folder takes the place of the system drive.
struct SplashDiskInfo {
    QString statisticsLine; // empty when nothing could be measured
    QString warning;        // empty when there is enough space
    QString warningVolume;  // the mount point the warning names
};

// Free megabytes are passed in so that the rule can be tested without a full disk.
SplashDiskInfo SplashDiskCheck(const QString& programVolume, qint64 programFreeMb, const QString& homeVolume,
                               qint64 homeFreeMb);

// The mount point of the file system holding the path ("/" when unknown).
QString VolumeName(const QString& path);

// Subject of the support e-mail of the splash window.
QString SupportRequestSubject(const QString& title, const QString& version);
