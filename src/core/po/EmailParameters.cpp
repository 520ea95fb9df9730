/*
 * Moves the PO e-mail settings between a string map of the "Settings" section and EmailParameters,
 * and checks recipients against the distributor's domain. fromSettings reads each key only when it
 * is present, so absent keys keep the struct's defaults. toSettings writes every key back, with
 * check boxes as "1"/"0", which truth reads again. RecipientOutsideDomain applies InDomain to each
 * enabled recipient in turn, and OutsideDomainMessage words the refusal.
 */
#include "EmailParameters.h"

#include "app/SettingsStore.h"

namespace {

const QString S = QStringLiteral("Settings");

// Reads a check box leniently. After trimming, "1" or any casing of "true" gives true, and "0" or
// "false" gives false; an absent key or any other text, such as "yes" or "", keeps the fallback.
bool truth(const QMap<QString, QString>& values, const QString& key, bool fallback) {
    if (!values.contains(key))
        return fallback;
    const QString value = values.value(key).trimmed();
    if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value == QLatin1String("0") || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return fallback;
}

QString truthText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

EmailParameters EmailParameters::fromSettings(const QMap<QString, QString>& values) {
    EmailParameters p;
    // Tells a missing key from an empty value: a present but empty EmailSMTPPort gives an empty
    // port, while an absent one keeps "25".
    const auto text = [&values](const char* key, const QString& fallback = QString()) {
        const QString name = QString::fromUtf8(key);
        return values.contains(name) ? values.value(name) : fallback;
    };
    p.name = text("EmailName");
    p.address = text("EmailAddress");
    p.body = text("EmailBody");
    for (size_t i = 0; i < p.recipients.size(); ++i) {
        p.recipients[i].address = text(RecipientKeys[i]);
        // The fallback is the recipient's own default, so an absent check key leaves the first
        // recipient enabled and the two copies disabled.
        p.recipients[i].enabled = truth(values, QString::fromUtf8(RecipientCheckKeys[i]), p.recipients[i].enabled);
    }
    p.useCustom = truth(values, QStringLiteral("EmailSMTPuseCustom"), false);
    p.host = text("EmailSMTPHost");
    p.port = text("EmailSMTPPort", p.port);
    p.ssl = truth(values, QStringLiteral("EmailSMTPSSL"), false);
    p.auth = truth(values, QStringLiteral("EmailSMTPAuthorization"), false);
    p.account = text("EmailSMTPAuthAccount");
    p.acceptSelfSigned = truth(values, QStringLiteral("EmailSMTPAcceptSelfSigned"), false);
    return p;
}

void EmailParameters::toSettings(QMap<QString, QString>& values) const {
    values.insert(QStringLiteral("EmailName"), name.trimmed());
    values.insert(QStringLiteral("EmailAddress"), address.trimmed());
    values.insert(QStringLiteral("EmailBody"), body);
    for (size_t i = 0; i < recipients.size(); ++i) {
        values.insert(QString::fromUtf8(RecipientKeys[i]), recipients[i].address.trimmed());
        values.insert(QString::fromUtf8(RecipientCheckKeys[i]), truthText(recipients[i].enabled));
    }
    values.insert(QStringLiteral("EmailSMTPuseCustom"), truthText(useCustom));
    values.insert(QStringLiteral("EmailSMTPHost"), host.trimmed());
    values.insert(QStringLiteral("EmailSMTPPort"), port.trimmed());
    values.insert(QStringLiteral("EmailSMTPSSL"), truthText(ssl));
    values.insert(QStringLiteral("EmailSMTPAuthorization"), truthText(auth));
    values.insert(QStringLiteral("EmailSMTPAuthAccount"), account.trimmed());
    values.insert(QStringLiteral("EmailSMTPAcceptSelfSigned"), truthText(acceptSelfSigned));
}

QString DefaultSmtpHost(const SettingsStore& store) {
    return store.text(S, QStringLiteral("EmailDefaultSMTPHost")).trimmed();
}

QString DistributorEmailDomain(const SettingsStore& store) {
    QString domain = store.text(S, QStringLiteral("EmailDomain")).trimmed();
    // A domain typed as "@example.com" is returned as "example.com", which is the form InDomain
    // compares against the text after the address's last "@".
    if (domain.startsWith(QLatin1Char('@')))
        domain.remove(0, 1);
    return domain;
}

bool InDomain(const QString& address, const QString& domain) {
    // The whole domain of the address counts, not text that merely holds it:
    // "x@halvornfire.com.example.net" is someone else's server.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // An empty domain matches nothing, so with no EmailDomain set, every enabled non-blank
    // recipient of a non-administrator counts as outside.
    if (at < 0 || domain.isEmpty())
        return false;
    const QString host = address.mid(at + 1);
    return host.compare(domain, Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive);
}

int RecipientOutsideDomain(const EmailParameters& parameters, const QString& domain, bool admin) {
    if (admin)
        return -1;
    for (size_t i = 0; i < parameters.recipients.size(); ++i) {
        const EmailParameters::Recipient& recipient = parameters.recipients[i];
        const QString address = recipient.address.trimmed();
        // Disabled or blank recipients are skipped. The index follows RecipientKeys order: 0 for
        // the main recipient, 1 and 2 for the copies.
        if (recipient.enabled && !address.isEmpty() && !InDomain(address, domain))
            return int(i);
    }
    return -1;
}

QString OutsideDomainMessage(const QString& domain) {
    return QStringLiteral("Emails must include \"@") + domain + QStringLiteral("\" email addresses.");
}
