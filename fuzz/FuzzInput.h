#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

// The readers take a path, as the programs give them: each input is written over one temporary file of this
// process (one per process, so that parallel fuzzing jobs do not share it).
inline QString FuzzInputFile(const uint8_t* data, size_t size, const char* suffix) {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/halvorn-fuzz-%1%2").arg(getpid()).arg(QString::fromLatin1(suffix));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    return path;
}
