#pragma once

#include "EmailParameters.h"
#include "SmtpSender.h"

#include <QString>

#include <optional>

// What sending a PO by e-mail needs from the window (or command) that runs it.
class EmailSendHost {
public:
    virtual ~EmailSendHost() = default;
    // The "Email Parameters" window opened for a send; false when the user cancelled. The
    // parameters hold what the user left in the window either way.
    virtual bool editParameters(EmailParameters& parameters) = 0;
    // The SMTP password of the account: kept from before, or asked once. Nothing when the user
    // cancelled.
    virtual std::optional<QString> smtpPassword(const QString& account) = 0;
    // The send under way (hourglass and an Abort button); keepSending() is false once the user
    // aborted.
    virtual void startSending(const QString& text) = 0;
    virtual bool keepSending() = 0;
    virtual void endSending() = 0;
};

// What the program knows around the send.
struct EmailContext {
    QString companyCaption; // the main window's company label
    bool admin = false;     // administrators may send to any domain
    QString domain;         // the distributor's e-mail domain
    QString defaultHost;    // the distributor's SMTP server
    QString errorLogPath;   // the conversation of a failed send is written there
    int connectTimeoutSeconds = 30;
    int responseTimeoutSeconds = 60;
    int timeoutSeconds = 300;
    // The command line names the security of a custom server itself instead of the port rule.
    std::optional<SmtpSecurity> security;
};

inline const QString PoEmailSubject = QStringLiteral("PriceBook PO");

// The server the message goes through: the custom one when it is chosen and has a host
// (authentication and security from the parameters: SSL on port 465 is implicit TLS, on any
// other port STARTTLS), otherwise the distributor's server on port 25 without a login. An empty
// custom port becomes "25" in the parameters too. The password is filled in by the caller.
SmtpServer ServerFor(EmailParameters& parameters, const EmailContext& context);

// Sends the file as an attachment after the parameters window, asking for what is missing
// (sender, name, first recipient); shows the result as the program does. True when the server
// took the message. The parameters keep what the user entered on the way.
bool SendFileByEmail(EmailSendHost& host, EmailParameters& parameters, const EmailContext& context,
                     const QString& subject, const QString& path);
