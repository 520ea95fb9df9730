/*
 * Sends one mail message with one attachment to an SMTP server through libcurl and reports the
 * outcome in words for the user, together with a transcript. SendMail checks the message and
 * server first, then sets the URL, login, envelope, headers and a two-part MIME body on an easy
 * handle, and drives it through a multi handle in short polls so the caller's keepGoing can abort
 * it. libcurl's debug callback feeds a Transcript that hides login data, and the socket callbacks
 * record the open sockets in Sockets so an abort can shut them down. On failure explain turns the
 * curl code, curl's error buffer and the server's last refusal into the message.
 */
#include "SmtpSender.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The static is built on the first send only, and its destructor runs curl_global_cleanup at
// program exit.
void ensureCurl() {
    struct Global {
        Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~Global() { curl_global_cleanup(); }
    };
    static Global global;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
    void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Multi = std::unique_ptr<CURLM, MultiDeleter>;
using List = std::unique_ptr<curl_slist, ListDeleter>;
using Mime = std::unique_ptr<curl_mime, MimeDeleter>;

// curl_slist_append returns the same head when the list is not empty, so the pointer is released
// before reset; reset with its own pointer would free the list. On a failed append the list stays
// as it was and the line is dropped.
void append(List& list, const QByteArray& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.constData());
    if (grown != nullptr) {
        (void)list.release();
        list.reset(grown);
    }
}

// The conversation as the error log keeps it. Our own commands are kept only when they carry
// nothing secret; whatever we send during a login (the user name and password, encoded or not)
// is replaced.
struct Transcript {
    QStringList lines;
    QString lastReply;   // the server's last reply line
    QString lastRefusal; // its last reply with a 4xx or 5xx code

    // Replies can arrive several lines in one call; each non-empty line is logged with "S: ". A
    // line starting with 4 or 5 is a refusal: "535 Authentication failed" becomes lastRefusal and
    // stays there until a later refusal replaces it.
    void received(const QByteArray& data) {
        for (const QByteArray& raw : data.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty())
                continue;
            lines << QStringLiteral("S: ") + line;
            lastReply = line;
            if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5')))
                lastRefusal = line;
        }
    }

    // Only the verbs in plainCommands are logged as sent. AUTH keeps its mechanism and hides any
    // initial response, so "AUTH LOGIN" stays whole while "AUTH PLAIN" followed by data becomes
    // "C: AUTH PLAIN [hidden]". Every other line, such as the encoded user name and password
    // answering the server's prompts, becomes "C: [hidden]".
    void sent(const QByteArray& data) {
        static const QStringList plainCommands{
            QStringLiteral("EHLO"), QStringLiteral("HELO"), QStringLiteral("STARTTLS"),
            QStringLiteral("MAIL"), QStringLiteral("RCPT"), QStringLiteral("DATA"),
            QStringLiteral("QUIT"), QStringLiteral("RSET"), QStringLiteral("NOOP")};
        for (const QByteArray& raw : data.split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty())
                continue;
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString verb = words.value(0).toUpper();
            if (plainCommands.contains(verb))
                lines << QStringLiteral("C: ") + line;
            else if (verb == QLatin1String("AUTH"))
                lines << QStringLiteral("C: AUTH ") + words.value(1) +
                             (words.size() > 2 ? QStringLiteral(" [hidden]") : QString());
            else
                lines << QStringLiteral("C: [hidden]");
        }
    }

    // curl's own informative text, marked with "* ".
    void note(const QByteArray& data) {
        const QString line = QString::fromUtf8(data).trimmed();
        if (!line.isEmpty())
            lines << QStringLiteral("* ") + line;
    }
};

// Only header traffic and curl's text reach the transcript; the message body and TLS bytes are
// dropped. libcurl expects 0 from a debug callback.
int debugCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* transcript = static_cast<Transcript*>(user);
    const QByteArray bytes(data, qsizetype(size));
    switch (type) {
    case CURLINFO_HEADER_IN:
        transcript->received(bytes);
        break;
    case CURLINFO_HEADER_OUT:
        transcript->sent(bytes);
        break;
    case CURLINFO_TEXT:
        transcript->note(bytes);
        break;
    default: // the message itself and the encrypted bytes
        break;
    }
    return 0;
}

// The sockets of the transfer, so that an Abort can cut them: a transfer taken off midway would
// otherwise still say goodbye to the server and wait for its answer.
struct Sockets {
    // Sockets curl opened and has not yet closed.
    std::vector<curl_socket_t> open;

    // shutdown rather than close: the descriptor stays curl's, which then sees the connection
    // fail, ends the transfer and closes the socket through closeSocket.
    void cut() {
        for (const curl_socket_t socket : open)
            ::shutdown(socket, SHUT_RDWR);
    }
};

// Opens the socket as curl would and records it; a failed socket is not recorded and
// CURL_SOCKET_BAD goes back to curl.
curl_socket_t openSocket(void* user, curlsocktype, curl_sockaddr* address) {
    const curl_socket_t socket = ::socket(address->family, address->socktype, address->protocol);
    if (socket != CURL_SOCKET_BAD)
        static_cast<Sockets*>(user)->open.push_back(socket);
    return socket;
}

// Forgets the socket before closing it, so cut never touches a descriptor number the system may
// have handed out again.
int closeSocket(void* user, curl_socket_t socket) {
    auto& open = static_cast<Sockets*>(user)->open;
    std::erase(open, socket);
    return ::close(socket);
}

// A host name is dot-separated labels of 1 to 63 letters, digits and hyphens, not starting or
// ending with a hyphen, with an optional final dot, at most 253 characters in all:
// "mail.example.com" passes, "mail_server" fails. Text with a colon may instead be an IPv6 literal
// of hex digits, colons and dots, with or without brackets, such as "::1" or "[::1]".
bool isHostName(const QString& host) {
    static const QRegularExpression name(QStringLiteral(
        R"(^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\.?$)"));
    static const QRegularExpression ipv6(QStringLiteral(R"(^\[?[0-9A-Fa-f:.]+\]?$)"));
    return host.size() <= 253 &&
           (name.match(host).hasMatch() || (host.contains(QLatin1Char(':')) && ipv6.match(host).hasMatch()));
}

// The name we greet the server with: this machine's, when it is a plain host name.
QByteArray greetingName() {
    const QString machine = QSysInfo::machineHostName();
    // IPv6 literals and names that fail isHostName give "localhost".
    return isHostName(machine) && !machine.contains(QLatin1Char(':')) ? machine.toLatin1() : QByteArray("localhost");
}

QByteArray urlOf(const SmtpServer& server) {
    QString host = server.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const QByteArray scheme = server.security == SmtpSecurity::Implicit ? "smtps://" : "smtp://";
    return scheme + host.toLatin1() + ':' + QByteArray::number(server.port) + '/' + greetingName();
}

// CR LF goes to LF first, then a lone CR to LF, and only then every LF to CR LF, so "a\r\nb\rc\nd"
// becomes "a\r\nb\r\nc\r\nd". In this order each kind of break ends as exactly one CR LF.
QByteArray crlfText(const QString& text) {
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    normal.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return normal.toUtf8();
}

// The text after the last '@'; with no '@' lastIndexOf gives -1 and the whole address comes back.
QString domainOf(const QString& address) {
    return address.mid(address.lastIndexOf(QLatin1Char('@')) + 1);
}

// The sentence for the code comes first. Then curl's error buffer follows, or curl's generic text
// for the code when the buffer is empty, and last the final 4xx or 5xx reply. Codes not listed
// read as the message not being taken.
QString explain(CURLcode code, const SmtpServer& server, const char* detail, const Transcript& transcript) {
    const QString where = server.host.trimmed() + QLatin1Char(':') + QString::number(server.port);
    QString text;
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        text = QStringLiteral("The mail server %1 did not answer in time.").arg(where);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        text = QStringLiteral("The mail server %1 could not be found.").arg(server.host.trimmed());
        break;
    case CURLE_COULDNT_CONNECT:
        text = QStringLiteral("Could not connect to the mail server %1.").arg(where);
        break;
    case CURLE_LOGIN_DENIED:
        text = QStringLiteral("The mail server %1 refused the login: check the account name and password.").arg(where);
        break;
    case CURLE_USE_SSL_FAILED:
        text = QStringLiteral("The mail server %1 does not offer a secure connection (STARTTLS).").arg(where);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        text = QStringLiteral("The certificate of the mail server %1 could not be verified, so nothing was sent to "
                              "it. If the server uses a self-signed certificate, you may choose to accept it in the "
                              "Email Parameters.")
                   .arg(where);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        text = QStringLiteral("A secure connection to the mail server %1 could not be made.").arg(where);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
        text = QStringLiteral("The connection to the mail server %1 failed.").arg(where);
        break;
    default:
        text = QStringLiteral("The mail server %1 did not take the message.").arg(where);
        break;
    }
    const QString detailText = QString::fromUtf8(detail).trimmed();
    if (!detailText.isEmpty())
        text += QStringLiteral("\r\n") + detailText;
    else
        text += QStringLiteral("\r\n") + QString::fromUtf8(curl_easy_strerror(code));
    if (!transcript.lastRefusal.isEmpty())
        text += QStringLiteral("\r\nThe server said: ") + transcript.lastRefusal;
    return text;
}

} // namespace

// Splits at the last colon, so "[::1]:587" gives host "::1" and port 587, while an unbracketed
// "::1:25" is refused because its host part keeps a colon. No colon, a leading colon, an empty
// host or a port that is not an integer gives nothing; the port's range is left to ServerProblem.
std::optional<SmtpHostPort> ParseSmtpHostPort(const QString& text) {
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    QString host = text.left(colon).trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(QLatin1Char(':')))
        return std::nullopt;
    bool ok = false;
    const int port = text.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok || host.isEmpty())
        return std::nullopt;
    return SmtpHostPort{host, port};
}

// Checks run in order (empty host, a host that is neither a name nor an IPv6 literal, then the
// port range), and the first problem found is returned.
QString ServerProblem(const SmtpServer& server) {
    const QString host = server.host.trimmed();
    if (host.isEmpty())
        return QStringLiteral("No SMTP server host is set.");
    if (!isHostName(host))
        return QStringLiteral("The SMTP server host is not a valid host name: \"") + host + QLatin1Char('"');
    if (server.port < 1 || server.port > 65535)
        return QStringLiteral("The SMTP port must be a number from 1 to 65535.");
    return QString();
}

SmtpResult SendMail(const SmtpServer& server, const MailMessage& message, const std::function<bool()>& keepGoing) {
    SmtpResult result;
    if (QString problem = MessageProblem(message); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    if (QString problem = ServerProblem(server); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    // Checked before curl is set up, so a user or password that fails here never reaches the
    // server.
    if (HoldsLineBreak(server.user) || server.password.contains(QChar(0))) {
        result.error = QStringLiteral("The SMTP account name holds a line break and cannot be used.");
        return result;
    }

    ensureCurl();
    // What curl's callbacks write to outlives the handles.
    Transcript transcript;
    Sockets sockets;
    // curl writes its detailed error text here; it must live until explain reads it after the
    // transfer.
    char errorText[CURL_ERROR_SIZE] = {};
    Easy easy(curl_easy_init());
    Multi multi(curl_multi_init());
    if (!easy || !multi) {
        result.error = QStringLiteral("The mail sender could not be started.");
        return result;
    }
    CURL* e = easy.get();

    const QByteArray url = urlOf(server);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    // Only smtp and smtps URLs are allowed on this handle.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // NOSIGNAL keeps libcurl from using signals, which matters when the call runs inside a GUI
    // program.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(server.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(server.responseTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT, long(server.timeoutSeconds));
    // VERBOSE is what makes curl call debugCallback at all.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, debugCallback);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &transcript);
    // Each send uses a fresh connection that is closed when the transfer ends.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &sockets);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, closeSocket);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, &sockets);
    // With CURLUSESSL_ALL a failed STARTTLS ends the send with CURLE_USE_SSL_FAILED instead of
    // carrying on in plain text.
    if (server.security == SmtpSecurity::StartTls)
        curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // Accepting a self-signed certificate turns off both the chain check and the name check;
    // otherwise VERIFYHOST is 2, which requires the certificate to match the host.
    const long verify = server.acceptSelfSigned ? 0L : 1L;
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, verify);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, verify * 2L);

    const QByteArray user = server.user.toUtf8();
    QByteArray password = server.password.toUtf8();
    // Without a user no login is attempted.
    if (!server.user.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
        // LOGIN as the distributor's servers expect; PLAIN where a server offers only that.
        curl_easy_setopt(e, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN;AUTH=PLAIN");
    }

    // Envelope addresses go in angle brackets; the addresses are converted to Latin-1.
    const QByteArray from = "<" + message.from.toLatin1() + ">";
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.constData());
    List recipients;
    for (const QString& to : message.to)
        append(recipients, "<" + to.toLatin1() + ">");
    // The list holds strings curl reads during the transfer, so it must live until the handles are
    // gone.
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, recipients.get());

    List headers;
    // These lines form the message's own header, which libcurl sends from CURLOPT_HTTPHEADER for a
    // MIME post. The Message-ID pairs a fresh UUID with the sender's domain.
    append(headers, "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    append(headers, "From: " + message.from.toLatin1());
    append(headers, "To: " + message.to.join(QStringLiteral(", ")).toLatin1());
    append(headers, "Subject: " + EncodedHeaderText(message.subject));
    append(headers, "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" +
                        domainOf(message.from).toLatin1() + ">");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());

    // The body has two parts: the text as UTF-8 in quoted-printable, then the attachment in
    // base64.
    Mime mime(curl_mime_init(e));
    curl_mimepart* text = curl_mime_addpart(mime.get());
    const QByteArray body = crlfText(message.body);
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    curl_mimepart* file = curl_mime_addpart(mime.get());
    curl_mime_data(file, message.attachment.constData(), size_t(message.attachment.size()));
    if (const std::optional<QByteArray> disposition = AttachmentDisposition(message.attachmentName)) {
        // With the flag 1, curl_mime_headers takes ownership of fileHeaders and frees it with the
        // MIME tree; without a disposition only a file name is given to curl.
        curl_slist* fileHeaders = curl_slist_append(nullptr, disposition->constData());
        curl_mime_headers(file, fileHeaders, 1);
    } else {
        curl_mime_filename(file, AttachmentName(message.attachmentName).toUtf8().constData());
    }
    curl_mime_type(file, "application/octet-stream");
    curl_mime_encoder(file, "base64");
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.get());

    // Driven step by step so that the caller's window stays alive and its Abort is heard.
    curl_multi_add_handle(multi.get(), e);
    CURLcode code = CURLE_OK;
    int running = 1;
    // Each pass lets curl make progress, then stops when the transfer ended, aborts once, or waits
    // up to 50 ms for socket activity. After an abort keepGoing is no longer called, and continue
    // skips the wait so curl meets the cut connection at once.
    while (running > 0) {
        // A multi error ends the loop with CURLE_SEND_ERROR, which explain reports as a failed
        // connection.
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            code = CURLE_SEND_ERROR;
            break;
        }
        if (running == 0)
            break;
        if (!result.aborted && keepGoing && !keepGoing()) {
            // The transfer ends on its own once its connection is gone.
            result.aborted = true;
            sockets.cut();
            continue;
        }
        curl_multi_poll(multi.get(), nullptr, 0, 50, nullptr);
    }
    int left = 0;
    // The transfer's own result comes from its DONE message; without one, code keeps the value set
    // in the loop.
    while (CURLMsg* done = curl_multi_info_read(multi.get(), &left)) {
        if (done->msg == CURLMSG_DONE && done->easy_handle == e)
            code = done->data.result;
    }
    curl_multi_remove_handle(multi.get(), e);
    // The handles go before the recipient and header lists and the MIME parts they point to.
    easy.reset();
    multi.reset();
    // The local UTF-8 copy of the password is overwritten once curl no longer holds it.
    password.fill('\0');

    result.transcript = transcript.lines.join(QStringLiteral("\r\n"));
    // An abort wins over any error curl reported after the sockets were cut.
    if (result.aborted) {
        result.error = QStringLiteral("Sending was aborted.");
        return result;
    }
    if (code != CURLE_OK) {
        result.error = explain(code, server, errorText, transcript);
        return result;
    }
    result.sent = true;
    return result;
}
