/*
 * Turns the update settings into usable base addresses and file URLs, takes the defaults from the
 * settings table and builds the message shown to a package-installed copy. PriceBookUpdateHosts
 * reads the store and the marker file on every call, so it reflects the current settings.
 */
#include "UpdateHosts.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/SettingsStore.h"
#include "app/SettingsTable.h"

#include "shared/VersionNumbers.h"

#include <QFileInfo>

namespace {

// An unknown key gives an empty default.
QString tableDefault(const char* key) {
    const SettingSpec* known = FindSetting(Section::Settings, QString::fromLatin1(key));
    return known ? QString::fromUtf8(known->literal) : QString();
}

} // namespace

QString DefaultUpdateHost() {
    return tableDefault("UpdateHost");
}

QString DefaultUpdateHost2() {
    return tableDefault("UpdateHost2");
}

QString DefaultUpdateWebSite() {
    return tableDefault("WebSite");
}

QString UpdateBaseAddress(const QString& setting) {
    QString text = setting.trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QStringLiteral("https://"));
    // Every trailing slash goes, so the join in UpdateFileUrl never doubles it.
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return QString();
    return text;
}

QUrl UpdateFileUrl(const QString& base, const QString& fileName) {
    if (base.isEmpty())
        return QUrl();
    // The file name is percent-encoded, so a space, "#" or "/" in it stays inside one path
    // segment.
    return QUrl(base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
}

UpdateHosts PriceBookUpdateHosts() {
    SettingsStore& store = Settings();
    UpdateHosts hosts;
    hosts.primary = UpdateBaseAddress(store.text(Section::Settings, QStringLiteral("UpdateHost")));
    hosts.fallback = UpdateBaseAddress(store.text(Section::Settings, QStringLiteral("UpdateHost2")));
    // The web site is not passed through UpdateBaseAddress; it is kept as written.
    hosts.webSite = store.text(Section::Settings, QStringLiteral("WebSite"));
    hosts.startAtFallback = MarkerExists(Marker::HostDomainName2);
    return hosts;
}

QString PackageUpdateText(const QString& folder, qint64 published, const QString& webSite) {
    const QString crlf = QStringLiteral("\r\n");
    // The version text is made once and used in the message and in both package file names.
    const QString version = IntToVersion(published);
    QString text =
        QStringLiteral("Version ") + version + QStringLiteral(" is available from the distributor's package.") + crlf +
        QStringLiteral("The programs in ") + folder +
        QStringLiteral(" were installed from a package and are updated with it, not here.") + crlf + crlf +
        QStringLiteral("When the distributor's package source is set up:") + crlf +
        QStringLiteral("    sudo apt-get update && sudo apt-get install --only-upgrade halvorn-pricing") + crlf +
        QStringLiteral("Otherwise download halvorn-pricing_") + version + QStringLiteral("_<arch>.deb");
    // Without a web site the sentence just says to download the file.
    if (!webSite.isEmpty())
        text += QStringLiteral(" from ") + webSite;
    text += QStringLiteral(" and install it with:") + crlf +
            QStringLiteral("    sudo apt-get install ./halvorn-pricing_") + version + QStringLiteral("_<arch>.deb");
    return text;
}
