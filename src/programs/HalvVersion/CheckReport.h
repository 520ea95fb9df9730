#pragma once

#include "checker/VersionChecker.h"

// "HalvVersion --check": the installed and published versions of every program, printed without
// a window. Exit status 0 when the version list was read, 1 when not.
int RunCheckReport(const VersionChecker::Environment& environment);
