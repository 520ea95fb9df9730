/*
 * Registers the Liberation font files with Qt's font database once per process, and maps the font
 * names that layouts use to the Liberation families that print in their place. LoadDocumentFonts
 * runs registerFonts only once and keeps its result, so an early failure is returned again on
 * every later call and is not retried. registerFonts adds the matching files from each folder that
 * fontFolders lists. DocumentFontFamily is a plain name lookup that does not depend on the fonts
 * being registered.
 */
#include "DocumentFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>

#include <mutex>

namespace {

const QString sans = QStringLiteral("Liberation Sans");

QStringList fontFolders() {
    QStringList folders;
    // An unset or empty variable adds no folder; a set one is searched before the fixed folders.
    const QString configured = qEnvironmentVariable("HALVORN_FONT_DIR");
    if (!configured.isEmpty())
        folders << configured;
    folders << QStringLiteral("/usr/share/fonts/truetype/liberation")
            << QStringLiteral("/usr/share/fonts/truetype/liberation2");
    for (const QString& base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << base + QStringLiteral("/fonts/truetype/liberation");
    return folders;
}

std::expected<void, QString> registerFonts() {
    // Qt's font database needs a QGuiApplication, so a console-only process fails here before any
    // font is added.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::unexpected(QStringLiteral("Documents can only be made by a program with a display connection."));
    for (const QString& folder : fontFolders()) {
        const QDir dir(folder);
        if (!dir.exists())
            continue;
        // The result of addApplicationFont is not checked; the family test below decides success.
        for (const QString& file : dir.entryList({QStringLiteral("Liberation*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(dir.filePath(file));
    }
    // Only Liberation Sans is tested, so missing Mono or Serif files do not fail the load. A
    // Liberation Sans already installed on the system also passes.
    if (!QFontDatabase::families().contains(sans))
        return std::unexpected(
            QStringLiteral("The Liberation fonts are not installed (package fonts-liberation); no document "
                           "can be made without them."));
    return {};
}

} // namespace

std::expected<void, QString> LoadDocumentFonts() {
    static std::once_flag once;
    static std::expected<void, QString> loaded;
    // Concurrent first callers wait for the one registration; an error is cached like a success.
    std::call_once(once, [] { loaded = registerFonts(); });
    return loaded;
}

QString DocumentFontFamily(const QString& name) {
    static const QList<std::pair<QString, QString>> twins{
        {QStringLiteral("Arial"), sans},
        {QStringLiteral("Helvetica"), sans},
        {QStringLiteral("Arial Narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Courier"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")},
    };
    for (const auto& [original, twin] : twins) {
        // For example, "times new roman" gives "Liberation Serif", and "Verdana" falls through
        // unchanged.
        if (name.compare(original, Qt::CaseInsensitive) == 0)
            return twin;
    }
    return name;
}
