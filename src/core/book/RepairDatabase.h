#pragma once

#include <QString>

// Repairs a database file: compacts it into path-without-its-last-three-characters + "FIX"
// (Book.PRB gives Book.FIX) and puts the copy in its place. Where pages are damaged, every
// readable row is saved table by table instead, so the file opens again with the rest of its
// rows. The Updating window shows the steps.
// True when the copy replaced the file, false when no copy could be made, and true when a step
// failed on the way (the caller then tries to open the file and reports a failure itself).
bool RepairDatabaseFile(const QString& path, const QString& password);

// The path of the repaired copy.
QString RepairCopyPath(const QString& path);
