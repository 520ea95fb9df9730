#pragma once

#include <QMap>
#include <QString>

#include <array>

class SettingsStore;

// The e-mail settings of the PO e-mail, as the main window keeps them (keys of section
// "Settings", string values, "1"/"0" for the check boxes). The SMTP password is not among them:
// it lives in the desktop's keyring (see SmtpPasswords.h).
struct EmailParameters {
    struct Recipient {
        QString address;
        bool enabled = false;
    };

    QString name;    // EmailName
    QString address; // EmailAddress, the sender
    QString body;    // EmailBody
    std::array<Recipient, 3> recipients{Recipient{QString(), true}, Recipient{}, Recipient{}};
    bool useCustom = false; // EmailSMTPuseCustom
    QString host;           // EmailSMTPHost
    QString port = QStringLiteral("25");
    bool ssl = false;  // EmailSMTPSSL
    bool auth = false; // EmailSMTPAuthorization
    QString account;   // EmailSMTPAuthAccount
    // EmailSMTPAcceptSelfSigned: the server's certificate is taken without being verified. Off
    // unless the user ticks it in the window.
    bool acceptSelfSigned = false;

    // Missing keys keep the defaults above.
    static EmailParameters fromSettings(const QMap<QString, QString>& values);
    // Names and addresses trimmed, the body as typed.
    void toSettings(QMap<QString, QString>& values) const;
};

// The keys of the recipients, their check boxes and their numbers in messages.
inline constexpr std::array<const char*, 3> RecipientKeys{"EmailSendTo", "EmailSendToCC", "EmailSendToCC2"};
inline constexpr std::array<const char*, 3> RecipientCheckKeys{"EmailSendToChk", "EmailSendToCCChk",
                                                               "EmailSendToCC2Chk"};

// The values a deployment sets for the distributor: its SMTP server (setting
// EmailDefaultSMTPHost) and the domain of its branch addresses (setting EmailDomain).
QString DefaultSmtpHost(const SettingsStore& store);
QString DistributorEmailDomain(const SettingsStore& store);

// True when the address belongs to the domain or one of its subdomains (case aside).
bool InDomain(const QString& address, const QString& domain);

// Branch staff send only to the distributor's own addresses: the first enabled, non-blank
// recipient (in order) whose address is not InDomain, or -1. An
// administrator may send anywhere.
int RecipientOutsideDomain(const EmailParameters& parameters, const QString& domain, bool admin);
// "Emails must include "@domain" email addresses."
QString OutsideDomainMessage(const QString& domain);
