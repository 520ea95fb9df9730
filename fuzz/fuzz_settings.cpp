// The program's settings file (app/SettingsStore.h), an INI file anyone may edit, on any bytes: every setting of
// the table reads as a value it can hold (integers within their range, truths as the default when unreadable),
// a file that cannot be read gives every default and is kept beside as it was.
#include "FuzzChecks.h"
#include "FuzzInput.h"

#include "app/SettingsStore.h"
#include "app/SettingsTable.h"

#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)FuzzFolder();
    const QString path = FuzzInputFile(data, size, ".ini");
    const QString kept = path + QStringLiteral(".unreadable");
    QFile::remove(kept);
    const SettingsStore store(path);
    if (!store.readable()) {
        QFile copy(kept);
        FUZZ_REQUIRE(copy.open(QIODevice::ReadOnly));
        FUZZ_REQUIRE(copy.readAll() == QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    }
    for (const SettingSpec& setting : AllSettings()) {
        const QString section = QString::fromUtf8(setting.section);
        const QString key = QString::fromUtf8(setting.key);
        const QString text = store.text(section, key);
        const int number = store.integer(section, key);
        const bool truth = store.truth(section, key);
        if (setting.type == SettingType::Integer) {
            if (setting.minimum < setting.maximum)
                FUZZ_REQUIRE(number >= setting.minimum && number <= setting.maximum);
            FUZZ_REQUIRE(text == QString::number(number));
        }
        if (!store.readable()) {
            FUZZ_REQUIRE(!store.contains(section, key));
            if (setting.type != SettingType::Integer)
                FUZZ_REQUIRE(text == store.defaultText(section, key));
        }
        if (setting.type == SettingType::Truth && !store.contains(section, key))
            FUZZ_REQUIRE(truth == (store.defaultText(section, key) == QLatin1String("1")));
    }
    return 0;
}
