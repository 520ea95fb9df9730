#pragma once

#include <QString>

// Marker files in the program folder (or an installed copy's data folder) that switch behaviour; only their existence
// counts, except "Terminate.xxx", whose first line is read by the maintenance check.
namespace Marker {
inline const QString Admin = QStringLiteral("Admin.xxx");
inline const QString NoLog = QStringLiteral("NoLog.txt");
inline const QString CleanTitle = QStringLiteral("CleanTitle.xxx");
inline const QString Terminate = QStringLiteral("Terminate.xxx");
inline const QString OrvinShow = QStringLiteral("OrvinShow.xxx");
inline const QString LaborFactorFlag = QStringLiteral("LaborFactorFlag.xxx");
inline const QString HostDomainName2 = QStringLiteral("HostDomainName2.xxx");
} // namespace Marker

struct AppState;

// True when the marker file lies in the program folder of the state, or, for an installed copy
// whose program folder the user cannot write, in the user's data folder.
bool MarkerExistsFor(const AppState& state, const QString& marker);
// The same for App().
bool MarkerExists(const QString& marker);
