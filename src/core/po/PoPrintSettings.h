#pragma once

#include "PoPrintChoices.h"

#include <optional>

class SettingsStore;

// The PO print window's settings: section "PrintPO" of the program's settings (read when the
// window opens, written when it closes) and the window's POP files ("Save settings" / "Restore
// settings"), INI files with the same keys in a section "PrintPO". A missing or unreadable value
// leaves the choice as it was; the folder falls back to the data folder. The mark-up mode is
// read for a book with or without part groups.
void ReadPoPrintSettings(const SettingsStore& store, bool bookHasGroups, PoPrintChoices& choices);
void WritePoPrintSettings(SettingsStore& store, const PoPrintChoices& choices);

// The POP file name for a chosen one: a name that does not end in ".POP" (in any case) loses
// everything from the first "." of its file name on and gets ".POP".
QString PopFileName(const QString& chosen);

// Writes the choices to the POP file (the name as PopFileName makes it), asking before an
// existing file is replaced. False when the user declined or the file could not be written
// (the user was told).
bool SavePoPrintSettingsFile(const QString& chosen, const PoPrintChoices& choices);

// Reads a POP file into the choices (the boxes keep the stored tops); false when the file does
// not exist.
bool RestorePoPrintSettingsFile(const QString& path, bool bookHasGroups, PoPrintChoices& choices);

// The PDF's path: the folder (made when missing) and the file name as PoPdfFileName makes it,
// so that no typed name leads out of the folder. Nothing, after telling the user, when the folder
// cannot be made or an existing file of that name cannot be replaced.
std::optional<QString> PoPdfOutputPath(const PoPrintChoices& choices);
