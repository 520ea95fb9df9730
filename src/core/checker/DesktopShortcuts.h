#pragma once

#include <QString>

// After the flagship program was updated, its shortcuts point at the program itself rather than
// its launcher: the desktop's "Sprindle.desktop" and the menu entry "Sprindle Roster.desktop" are
// written again when they exist. Errors are ignored.
void RefreshSprindleShortcuts(const QString& programPath);

// A desktop entry that starts the program (Exec quoted as desktop entries require).
QByteArray DesktopEntryText(const QString& name, const QString& programPath);
