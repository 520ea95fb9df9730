#include "UpdateHosts.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/SettingsStore.h"
#include "app/SettingsTable.h"

#include <QFileInfo>

namespace {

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
    return QUrl(base + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(fileName)));
}

UpdateHosts PriceBookUpdateHosts() {
    SettingsStore& store = Settings();
    UpdateHosts hosts;
    hosts.primary = UpdateBaseAddress(store.text(Section::Settings, QStringLiteral("UpdateHost")));
    hosts.fallback = UpdateBaseAddress(store.text(Section::Settings, QStringLiteral("UpdateHost2")));
    hosts.webSite = store.text(Section::Settings, QStringLiteral("WebSite"));
    hosts.startAtFallback = MarkerExists(Marker::HostDomainName2);
    return hosts;
}
