/*
 * Writes freedesktop desktop entries that start a program, and points the two Sprindle shortcuts,
 * on the desktop and in the applications menu, at a new program path. Names and paths are made
 * single-line and escaped: string values get their backslashes doubled, and the Exec path gets the
 * extra escaping quoted arguments need. Missing shortcuts are not created.
 */
#include "DesktopShortcuts.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Desktop entries quote an argument in double quotes; a literal % is written twice.
QString quotedExec(const QString& path) {
    QString quoted;
    // The string escapes apply first, so an escaped character is preceded by two backslashes and
    // a backslash itself becomes four.
    for (const QChar c : path) {
        // Example: the path /a"b\c is written as "/a\\"b\\\\c".
        if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('%'))
            quoted += QStringLiteral("%%");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString singleLine(const QString& text) {
    QString line = text;
    // A line break would end the key's value and start a new line of the entry.
    line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// A plain string value: a backslash is written twice.
QString stringValue(const QString& text) {
    return singleLine(text).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

void rewrite(const QString& entryPath, const QString& programPath) {
    // Only an entry that already exists is rewritten, so a shortcut the user deleted stays gone.
    if (!QFileInfo::exists(entryPath))
        return;
    // QSaveFile replaces the entry only on commit, so a failed write leaves the old entry whole.
    // Failures are not reported.
    QSaveFile file(entryPath);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(DesktopEntryText(QStringLiteral("Sprindle"), programPath));
    file.commit();
}

} // namespace

QByteArray DesktopEntryText(const QString& name, const QString& programPath) {
    // The name also serves as Comment. Path, the program's folder, is the working folder it starts
    // in.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + stringValue(name) +
                         QStringLiteral("\nComment=") + stringValue(name) + QStringLiteral("\nExec=") +
                         singleLine(quotedExec(programPath)) + QStringLiteral("\nPath=") +
                         stringValue(QFileInfo(programPath).absolutePath()) + QStringLiteral("\nTerminal=false\n");
    return text.toUtf8();
}

void RefreshSprindleShortcuts(const QString& programPath) {
    // A location that cannot be found comes back empty, and its shortcut is skipped.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty())
        rewrite(QDir(desktop).filePath(QStringLiteral("Sprindle.desktop")), programPath);
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    if (!applications.isEmpty())
        rewrite(QDir(applications).filePath(QStringLiteral("Sprindle Roster.desktop")), programPath);
}
