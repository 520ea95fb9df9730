#pragma once

#include "MailMessage.h"

#include <QString>

#include <functional>
#include <optional>

// How the connection to the SMTP server is secured.
enum class SmtpSecurity {
    None,     // plain SMTP
    StartTls, // plain at first, then STARTTLS, which must succeed before anything else is sent
    Implicit, // TLS from the first byte (smtps, usually port 465)
};

struct SmtpServer {
    QString host;
    int port = 25;
    SmtpSecurity security = SmtpSecurity::None;
    // Authentication (LOGIN, or PLAIN when the server offers only that) when the user is not empty.
    QString user;
    QString password;
    // The server's certificate is verified against the system's authorities unless the user
    // chose explicitly to accept a self-signed one.
    bool acceptSelfSigned = false;
    int connectTimeoutSeconds = 30;  // until the connection (and its TLS) stands
    int responseTimeoutSeconds = 60; // for each reply of the server, its greeting among them
    int timeoutSeconds = 300;        // for the whole send
};

struct SmtpResult {
    bool sent = false;
    bool aborted = false;
    // What went wrong, in words for the user (with the server's last reply when there was one).
    // Never holds the password.
    QString error;
    // The conversation with the server for the error log: the server's replies and our commands,
    // with everything sent during the login replaced by "[hidden]".
    QString transcript;
};

struct SmtpHostPort {
    QString host;
    int port = 25;
};
// "host:port", or "[ipv6]:port"; nothing when the text is not of that form.
std::optional<SmtpHostPort> ParseSmtpHostPort(const QString& text);

// The reason the server settings cannot be used (an empty or malformed host, a port outside
// 1 to 65535); empty when they are fine.
QString ServerProblem(const SmtpServer& server);

// Sends the message and returns when it was accepted, refused, timed out or aborted. keepGoing
// runs about every 50 milliseconds while the send waits; returning false aborts it. The message
// and server are checked first (MessageProblem, ServerProblem): nothing is connected for a
// message that cannot be sent.
SmtpResult SendMail(const SmtpServer& server, const MailMessage& message, const std::function<bool()>& keepGoing = {});
