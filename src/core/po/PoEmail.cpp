/*
 * Sends a file by e-mail through an SMTP server built from the user's parameters. SendFileByEmail
 * opens the host's parameters window and asks for a missing sender, name and recipients. It then
 * composes and validates the message, picks the server with ServerFor, fetches a password only
 * when a user is set, reads the attachment, and sends while the host shows progress and can abort.
 * Cancelling a question or the password ends with false and no message; every other refusal warns
 * through the prompter first. A failed send also writes its error and SMTP transcript to the
 * context's log file.
 */
#include "PoEmail.h"

#include "MailMessage.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString failureCaption = QStringLiteral("FAILURE");
const QString notSent = QStringLiteral("The email was NOT successfully sent.");

// Asks for a value; nothing when cancelled or blank.
std::optional<QString> ask(const QString& caption, const QString& prompt) {
    QString answer;
    // A blank answer counts as a cancel; the text comes back untrimmed.
    if (!prompter().inputText(caption, prompt, answer) || answer.trimmed().isEmpty())
        return std::nullopt;
    return answer;
}

void writeErrorLog(const QString& path, const QString& error, const QString& transcript) {
    // An empty path turns logging off. QSaveFile replaces the whole file, so it holds only the
    // latest failure with its timestamp, and a file that cannot be opened is skipped without a
    // message.
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const QString text = QDateTime::currentDateTime().toString(Qt::ISODate) + QStringLiteral("\r\n") + error +
                         QStringLiteral("\r\n\r\n") + transcript + QStringLiteral("\r\n");
    file.write(text.toUtf8());
    file.commit();
}

} // namespace

SmtpServer ServerFor(EmailParameters& parameters, const EmailContext& context) {
    SmtpServer server;
    server.connectTimeoutSeconds = context.connectTimeoutSeconds;
    server.responseTimeoutSeconds = context.responseTimeoutSeconds;
    server.timeoutSeconds = context.timeoutSeconds;
    // Timeouts come from the context in both branches; the default server gets no user, so no
    // password is asked for later.
    if (!parameters.useCustom || parameters.host.trimmed().isEmpty()) {
        server.host = context.defaultHost;
        server.port = 25;
        return server;
    }
    server.host = parameters.host.trimmed();
    if (parameters.port.trimmed().isEmpty())
        parameters.port = QStringLiteral("25");
    server.port = LeadingInt(parameters.port.trimmed());
    // Example: SSL with port "465" gives implicit TLS, and with "587" gives STARTTLS.
    if (parameters.ssl)
        server.security = server.port == 465 ? SmtpSecurity::Implicit : SmtpSecurity::StartTls;
    // A security named in the context overrides the port rule, even when SSL is off in the
    // parameters.
    if (context.security)
        server.security = *context.security;
    // Self-signed certificates are accepted only while some TLS mode is in use.
    server.acceptSelfSigned = parameters.acceptSelfSigned && server.security != SmtpSecurity::None;
    // Without authentication nothing of an earlier login is sent.
    if (parameters.auth)
        server.user = parameters.account.trimmed();
    return server;
}

bool SendFileByEmail(EmailSendHost& host, EmailParameters& parameters, const EmailContext& context,
                     const QString& subject, const QString& path) {
    if (!host.editParameters(parameters))
        return false;
    // What the questions below add is kept only once the message is accepted.
    const EmailParameters beforeQuestions = parameters;

    if (parameters.address.trimmed().isEmpty()) {
        const auto answer = ask(QStringLiteral("Your Reply Email Address"), QStringLiteral("Enter your email address"));
        if (!answer)
            return false;
        parameters.address = *answer;
    }
    if (parameters.name.trimmed().isEmpty()) {
        const auto answer = ask(QStringLiteral("Your personal name"), QStringLiteral("Enter your Name"));
        if (!answer)
            return false;
        parameters.name = *answer;
    }
    auto& recipients = parameters.recipients;
    // With no recipient enabled, the first is switched on, so there is always one to ask for.
    if (!recipients[0].enabled && !recipients[1].enabled && !recipients[2].enabled)
        recipients[0].enabled = true;
    // The first recipient is required: cancelling its question ends the send, while cancelling the
    // question for a second or third recipient only disables that one.
    if (recipients[0].enabled && recipients[0].address.trimmed().isEmpty()) {
        const auto answer =
            ask(QStringLiteral("TO: Email Address"), QStringLiteral("Enter the email address this is to be sent to"));
        if (!answer)
            return false;
        recipients[0].address = answer->trimmed();
    }
    const QString nth[] = {QString(), QStringLiteral("second "), QStringLiteral("third ")};
    for (int i = 1; i < 3; ++i) {
        if (!recipients[i].enabled || !recipients[i].address.trimmed().isEmpty())
            continue;
        const auto answer =
            ask(QStringLiteral("TO: Email Address"),
                QStringLiteral("Enter the ") + nth[i] + QStringLiteral("email address this is to be sent to"));
        if (answer)
            recipients[i].address = answer->trimmed();
        else
            recipients[i].enabled = false;
    }

    MailMessage message;
    for (const EmailParameters::Recipient& recipient : recipients) {
        if (recipient.enabled && !recipient.address.trimmed().isEmpty())
            message.to << recipient.address.trimmed();
    }
    // This happens when the first recipient is disabled and the question for an enabled later one
    // was cancelled.
    if (message.to.isEmpty()) {
        prompter().warn(QStringLiteral("There were no addresses specified to send this to."), failureCaption);
        return false;
    }
    message.from = parameters.address.trimmed();
    message.subject = subject;
    message.body = ComposeBody(parameters.body, parameters.name.trimmed(), context.companyCaption, message.from);
    message.attachmentName = QFileInfo(path).fileName();
    // An invalid message restores every parameter to what the window left, dropping the sender,
    // name and addresses typed into the questions.
    if (const QString problem = MessageProblem(message); !problem.isEmpty()) {
        parameters = beforeQuestions;
        prompter().warn(problem, QStringLiteral("Not Valid"));
        return false;
    }
    // Addresses typed into the questions above answer to the same rule as the window's; a
    // refused one is not kept for the next send.
    if (RecipientOutsideDomain(parameters, context.domain, context.admin) >= 0) {
        // Only the recipients are restored here; a sender address or name typed into the questions
        // is kept.
        parameters.recipients = beforeQuestions.recipients;
        prompter().warn(OutsideDomainMessage(context.domain), QStringLiteral("Not Valid"));
        return false;
    }

    // ServerFor can write "25" into the parameters' port, and that value then stays with them.
    SmtpServer server = ServerFor(parameters, context);
    if (const QString problem = ServerProblem(server); !problem.isEmpty()) {
        prompter().warn(notSent + QStringLiteral("\r\n\r\n") + problem, failureCaption);
        return false;
    }
    // A password is fetched only when ServerFor set a user, that is, for a custom server with
    // authentication.
    if (!server.user.isEmpty()) {
        const auto password = host.smtpPassword(server.user);
        if (!password)
            return false;
        server.password = *password;
    }

    QFile file(path);
    // The isFile test turns away a folder or a missing path; the whole file is then read into
    // memory as the attachment.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        prompter().warn(notSent + QStringLiteral("\r\n\r\nThe file could not be read: ") + path, failureCaption);
        return false;
    }
    message.attachment = file.readAll();
    file.close();

    host.startSending(QStringLiteral("Sending ") + message.attachmentName + QStringLiteral(" to ") +
                      message.to.join(QStringLiteral(", ")));
    // The callback lets the host's Abort button stop the send; endSending runs whatever the
    // outcome.
    const SmtpResult result = SendMail(server, message, [&host] { return host.keepSending(); });
    host.endSending();
    if (result.sent) {
        prompter().inform(QStringLiteral("Email was successful."), QStringLiteral("Email sent"));
        return true;
    }
    // Only a failed send touches the log; a successful one writes nothing there.
    writeErrorLog(context.errorLogPath, result.error, result.transcript);
    prompter().warn(notSent + QStringLiteral("\r\n\r\n") + result.error, failureCaption);
    return false;
}
