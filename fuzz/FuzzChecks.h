#pragma once

#include "app/SettingsStore.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// What must hold for every input; a broken property is a finding like a crash, with the property named.
#define FUZZ_REQUIRE(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "fuzz: %s:%d: does not hold: %s\n", __FILE__, __LINE__, #condition);                  \
            __builtin_trap();                                                                                          \
        }                                                                                                              \
    } while (0)

// A folder of this process for the settings and whatever a reader writes beside its file; the settings of the
// process (the database password among them) are a file there, never the user's own.
inline const QString& FuzzFolder() {
    static const QString path = [] {
        static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/halvorn-fuzz-XXXXXX"));
        if (!folder.isValid()) {
            std::fprintf(stderr, "fuzz: no temporary folder\n");
            std::abort();
        }
        qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
        static SettingsStore settings(folder.filePath(QStringLiteral("HalvornPricing.ini")));
        SetSettingsStore(&settings);
        return folder.path() + QLatin1Char('/');
    }();
    return path;
}
