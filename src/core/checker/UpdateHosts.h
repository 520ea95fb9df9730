#pragma once

#include <QString>
#include <QUrl>

// Where updates come from: the primary update host and the fallback location (a host with a
// path), both settings ("UpdateHost", "UpdateHost2"), and the web site for updates by hand. The
// marker "HostDomainName2.xxx" in a program's folder makes every request start at the fallback.
struct UpdateHosts {
    QString primary;
    QString fallback;
    QString webSite;
    bool startAtFallback = false;
};

// A setting's text as a base address: a bare host gets "https://", a trailing "/" goes; only http
// and https addresses with a host are accepted. Empty when unusable.
QString UpdateBaseAddress(const QString& setting);

// base + "/" + file name.
QUrl UpdateFileUrl(const QString& base, const QString& fileName);

// The hosts of the price book program (its settings and program folder).
UpdateHosts PriceBookUpdateHosts();

// The defaults, shared by both programs' settings.
QString DefaultUpdateHost();
QString DefaultUpdateHost2();
QString DefaultUpdateWebSite();

// What an installed copy says instead of installing a program update into the package's
// folder: where the newer version comes from and how it is installed.
QString PackageUpdateText(const QString& folder, qint64 published, const QString& webSite);

// Executables of this system carry no ".exe": a program's key is its file name.
namespace ProgramFile {
inline const QString Checker = QStringLiteral("HalvVersion");
inline const QString NewChecker = QStringLiteral("HalvVersionX");
inline const QString CheckerUpdater = QStringLiteral("halvversionupd");
inline const QString ObsoleteUpdater = QStringLiteral("UpdaterRun");
} // namespace ProgramFile
