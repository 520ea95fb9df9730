#pragma once

#include "PrintChoices.h"

class SettingsStore;

// The print window's settings: section "Print" of the program's settings (read when the window
// opens, written when it closes) and the window's own PFC files ("Save settings" / "Restore
// settings"), an INI file with the same keys in a section "Print" and "PDFChecked" besides.
// Values that are missing or unreadable leave the choice as it was (the folder falls back to the
// data folder).
void ReadPrintSettings(const SettingsStore& store, PrintChoices& choices);
void WritePrintSettings(SettingsStore& store, const PrintChoices& choices);

// The PFC file name for a chosen one: a name that does not end in ".PFC" (in any case) loses
// everything from the first "." of its file name on and gets ".PFC".
QString PfcFileName(const QString& chosen);

// Writes the choices to the PFC file (the name as PfcFileName makes it), asking before an
// existing file is replaced. False when the user declined or the file could not be written
// (the user was told).
bool SavePrintSettingsFile(const QString& chosen, const PrintChoices& choices);

// Reads a PFC file into the choices; false when the file does not exist. A file holding other
// things changes only the keys it has readable values for.
bool RestorePrintSettingsFile(const QString& path, const QString& dataFolder, PrintChoices& choices);
