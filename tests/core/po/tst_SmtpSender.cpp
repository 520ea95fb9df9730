/*
 * Runs SendMail against a local SMTP test server over plain, STARTTLS and implicit TLS
 * connections. It checks what arrives at the server, the transcript and the error texts, and that
 * neither the password nor its login encodings appear in them. A SilentServer provides a port that
 * accepts TCP connections but never greets, used for the timeout and abort cases and to show that
 * bad settings stop SendMail before it connects. The last tests call the settings checks
 * ServerProblem and ParseSmtpHostPort directly. Each test makes its own servers, so tests share no
 * state.
 */
#include "CommittedFixtures.h"
#include "SmtpTestServer.h"
#include "TestEnvironment.h"

#include "po/MailMessage.h"
#include "po/SmtpSender.h"

#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A server that takes connections and never says a word: the kernel completes the TCP handshake
// of a listening socket that nobody accepts from.
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(0x7f000001U); // 127.0.0.1
        socklen_t length = sizeof address;
        // Up to 8 connections can wait unaccepted in the queue.
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no listening socket");
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    // Copying is deleted so the socket is closed by one owner only.
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    int port() const { return m_port; }
    // True when a client has connected (a connection waits in the queue).
    bool connected() const {
        // A zero timeout makes poll return at once; on a listening socket POLLIN means a
        // connection waits, which only a connect attempt can cause because nothing here calls
        // accept.
        pollfd waiting{m_socket, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0;
    }

private:
    // Stays -1 when socket() fails, which the constructor then treats as fatal.
    int m_socket = -1;
    int m_port = 0;
};

const QString user = QStringLiteral("orders@acme-sprinkler.com");
// A password with spaces and non-ASCII letters, so its UTF-8 encodings are what the leak checks
// look for.
const QString password = QStringLiteral("s3cret pa55 ünïcode");

MailMessage poMessage() {
    MailMessage message;
    message.from = QStringLiteral("buyer@acme-sprinkler.com");
    message.to = {QStringLiteral("orders@halvornfire.com"), QStringLiteral("branch7@halvornfire.com")};
    message.subject = QStringLiteral("PriceBook PO");
    // The note comes first, then a blank line, the name, a "Company: " line and the sender
    // address, as the expected body in sendsThePo shows.
    message.body = ComposeBody(QStringLiteral("Deliver to the Riverside site.\nCall ahead: 555/555-5555"),
                               QStringLiteral("Dana Pérez"), QStringLiteral("Acme Sprinkler Co"), message.from);
    message.attachmentName = QStringLiteral("Riverside.QPO");
    // An empty attachment means the committed fixture was not found, which sendsThePo checks
    // before sending.
    message.attachment = CommittedFixture(QStringLiteral("po/Riverside.QPO"));
    return message;
}

SmtpServer serverFor(const SmtpTestServer& test, SmtpSecurity security) {
    SmtpServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = test.port();
    server.security = security;
    // Only the TLS kinds accept the test server's certificate;
    // selfSignedCertificateRefusedByDefault turns this off to see the refusal.
    server.acceptSelfSigned = security != SmtpSecurity::None;
    server.connectTimeoutSeconds = 20;
    server.timeoutSeconds = 60;
    return server;
}

// Neither the password nor its encodings in a login appear in the text.
void verifyNoSecret(const QString& text) {
    // NUL, user, NUL, password is the form the PLAIN mechanism sends in base64; with the base64 of
    // the password alone, as AUTH LOGIN sends it, and the raw password, none of the three may
    // appear.
    const QByteArray plain = '\0' + user.toUtf8() + '\0' + password.toUtf8();
    for (const QString& secret :
         {password, QString::fromLatin1(password.toUtf8().toBase64()), QString::fromLatin1(plain.toBase64())})
        QVERIFY2(!text.contains(secret), qPrintable(text));
}

} // namespace

class TestSmtpSender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A PO through a real server with a login, over each kind of connection: what a mail program
    // reads at the other end is what was sent, the file to the byte.
    void sendsThePo_data() {
        QTest::addColumn<SmtpTestServer::Tls>("tls");
        QTest::addColumn<SmtpSecurity>("security");
        // Each row pairs how the test server talks with the matching client setting.
        QTest::newRow("plain") << SmtpTestServer::Tls::Plain << SmtpSecurity::None;
        QTest::newRow("STARTTLS") << SmtpTestServer::Tls::StartTls << SmtpSecurity::StartTls;
        QTest::newRow("implicit TLS") << SmtpTestServer::Tls::Implicit << SmtpSecurity::Implicit;
    }
    void sendsThePo() {
        QFETCH(SmtpTestServer::Tls, tls);
        QFETCH(SmtpSecurity, security);
        SmtpTestServer test({tls, user, password});
        QVERIFY2(test.error().isEmpty(), qPrintable(test.error()));
        SmtpServer server = serverFor(test, security);
        server.user = user;
        server.password = password;
        const MailMessage message = poMessage();
        QVERIFY(!message.attachment.isEmpty());

        int ticks = 0;
        // The callback is asked repeatedly whether to go on; answering true every time lets the
        // send run to its end.
        const SmtpResult result = SendMail(server, message, [&ticks] { return ++ticks > 0; });
        // On failure the message carries the error and the whole transcript.
        QVERIFY2(result.sent, qPrintable(result.error + QStringLiteral("\n") + result.transcript));
        QVERIFY(!result.transcript.isEmpty());
        verifyNoSecret(result.transcript);

        const QList<SmtpTestServer::Received> received = test.received();
        QCOMPARE(received.size(), 1);
        const SmtpTestServer::Received& mail = received.first();
        // encrypted is true for both TLS kinds and false only for plain.
        QCOMPARE(mail.info.value(QStringLiteral("encrypted")).toBool(), tls != SmtpTestServer::Tls::Plain);
        QCOMPARE(mail.info.value(QStringLiteral("login")).toString(), user);
        QCOMPARE(mail.info.value(QStringLiteral("mail_from")).toString(), message.from);
        QCOMPARE(mail.info.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(), message.to);
        QCOMPARE(mail.header(QStringLiteral("Subject")), QStringLiteral("PriceBook PO"));
        QCOMPARE(mail.header(QStringLiteral("From")), message.from);
        // The To header joins the recipients with a comma and a space.
        QCOMPARE(mail.header(QStringLiteral("To")), message.to.join(QStringLiteral(", ")));
        QVERIFY(!mail.header(QStringLiteral("Date")).isEmpty());
        // The Message-ID ends in the domain of the From address.
        QVERIFY(mail.header(QStringLiteral("Message-ID")).endsWith(QLatin1String("@acme-sprinkler.com>")));
        // Line ends are normalized and outer whitespace trimmed so only the text is compared.
        QCOMPARE(QString(mail.body()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
                 QStringLiteral("Deliver to the Riverside site.\nCall ahead: 555/555-5555\n\nDana Pérez\n"
                                "Company: Acme Sprinkler Co\nbuyer@acme-sprinkler.com"));
        QCOMPARE(mail.attachmentName(), QStringLiteral("Riverside.QPO"));
        // The attachment must match the fixture byte for byte after encoding and decoding.
        QCOMPARE(mail.attachment(), message.attachment);
        // The message itself has CR LF lines, as SMTP wants.
        QVERIFY(mail.raw.contains("\r\nSubject: PriceBook PO\r\n"));
    }

    // Certificates are verified unless the user accepts a self-signed one.
    // A file name beyond ASCII goes as RFC 2231 says, so that servers without SMTPUTF8 take it,
    // and a mail program reads the name back whole.
    void attachmentNameBeyondAscii() {
        SmtpTestServer test({SmtpTestServer::Tls::Plain, user, password});
        QVERIFY2(test.error().isEmpty(), qPrintable(test.error()));
        SmtpServer server = serverFor(test, SmtpSecurity::None);
        server.user = user;
        server.password = password;
        MailMessage message = poMessage();
        message.attachmentName = QStringLiteral("Café Ørder 50%.QPO");
        // No abort callback: the send runs until it succeeds or fails.
        const SmtpResult result = SendMail(server, message, {});
        QVERIFY2(result.sent, qPrintable(result.error + QStringLiteral("\n") + result.transcript));
        const QList<SmtpTestServer::Received> received = test.received();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().attachmentName(), message.attachmentName);
        // In RFC 2231 form the name is percent-encoded UTF-8: each non-ASCII byte, each space as
        // %20 and the % itself as %25.
        QVERIFY(received.first().raw.contains("filename*=UTF-8''Caf%C3%A9%20%C3%98rder%2050%25.QPO"));
        // Every byte of the raw message is below 0x80, so no 8-bit data reaches the server.
        for (const char c : received.first().raw)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        // A plain ASCII name yields no special disposition.
        QVERIFY(!AttachmentDisposition(QStringLiteral("Riverside.QPO")).has_value());
    }

    void selfSignedCertificateRefusedByDefault() {
        // No login is configured, so the certificate check is the only thing that can stop the
        // send.
        SmtpTestServer test({SmtpTestServer::Tls::Implicit, {}, {}});
        QVERIFY2(test.error().isEmpty(), qPrintable(test.error()));
        SmtpServer server = serverFor(test, SmtpSecurity::Implicit);
        // Only this setting differs from a working implicit TLS send.
        server.acceptSelfSigned = false;
        const SmtpResult result = SendMail(server, poMessage());
        QVERIFY(!result.sent);
        QVERIFY2(result.error.contains(QLatin1String("certificate")), qPrintable(result.error));
        QCOMPARE(test.received().size(), 0);
    }

    // A STARTTLS the server does not offer ends the send before anything is said in the clear.
    void startTlsRequired() {
        // The server runs in the clear while the client demands STARTTLS.
        SmtpTestServer test({SmtpTestServer::Tls::Plain, user, password});
        QVERIFY2(test.error().isEmpty(), qPrintable(test.error()));
        SmtpServer server = serverFor(test, SmtpSecurity::StartTls);
        server.user = user;
        server.password = password;
        const SmtpResult result = SendMail(server, poMessage());
        QVERIFY(!result.sent);
        QVERIFY2(result.error.contains(QLatin1String("does not offer a secure connection")), qPrintable(result.error));
        // No AUTH command in the transcript shows the credentials were never sent unencrypted.
        QVERIFY(!result.transcript.contains(QLatin1String("C: AUTH")));
        QCOMPARE(test.received().size(), 0);
    }

    void refusedLogin() {
        // The server expects another password, so the login is refused with 535.
        SmtpTestServer test({SmtpTestServer::Tls::StartTls, user, QStringLiteral("another one")});
        QVERIFY2(test.error().isEmpty(), qPrintable(test.error()));
        SmtpServer server = serverFor(test, SmtpSecurity::StartTls);
        server.user = user;
        server.password = password;
        const SmtpResult result = SendMail(server, poMessage());
        QVERIFY(!result.sent);
        QVERIFY2(result.error.contains(QLatin1String("refused the login")), qPrintable(result.error));
        QVERIFY2(result.error.contains(QLatin1String("The server said: 535")), qPrintable(result.error));
        // The error text is checked for the password too, not only the transcript.
        verifyNoSecret(result.error);
        verifyNoSecret(result.transcript);
        QCOMPARE(test.received().size(), 0);
    }

    // A server that never greets: the send ends at the connect timeout with a clear message;
    // the Abort ends it at once.
    void serverThatNeverAnswers() {
        SilentServer silent;
        SmtpServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = silent.port();
        // The kernel completes the TCP connect, so the wait for a greeting is what times out;
        // short timeouts keep the test quick.
        server.connectTimeoutSeconds = 2;
        server.responseTimeoutSeconds = 2;
        const SmtpResult timedOut = SendMail(server, poMessage());
        QVERIFY(!timedOut.sent);
        QVERIFY(!timedOut.aborted);
        QVERIFY2(timedOut.error.startsWith(
                     QStringLiteral("The mail server 127.0.0.1:%1 did not answer in time.").arg(silent.port())),
                 qPrintable(timedOut.error));

        // A long response timeout leaves the abort as the only way the second send can end.
        server.responseTimeoutSeconds = 300;
        int ticks = 0;
        // The callback answers true four times and false on the fifth call; ticks ending at 5
        // shows SendMail stops asking once told to abort.
        const SmtpResult aborted = SendMail(server, poMessage(), [&ticks] { return ++ticks < 5; });
        QVERIFY(aborted.aborted);
        QCOMPARE(aborted.error, QStringLiteral("Sending was aborted."));
        QCOMPARE(ticks, 5);
    }

    // Header values that would end their line, and addresses of the wrong shape, are refused
    // before any connection is made.
    void refusedBeforeConnecting_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The expected messages show line breaks as the escapes \r and \n, keeping the error on
        // one line.
        QTest::newRow("recipient with CR LF") << "to"
                                              << "orders@halvornfire.com\r\nBcc: all@example.com"
                                              << "The address to send to holds a line break and cannot be used: "
                                                 "orders@halvornfire.com\\r\\nBcc: all@example.com";
        QTest::newRow("recipient with LF") << "to"
                                           << "orders@halvornfire.com\n"
                                           << "The address to send to holds a line break and cannot be used: "
                                              "orders@halvornfire.com\\n";
        QTest::newRow("sender with CR") << "from"
                                        << "buyer@acme.com\rX: y"
                                        << "Your email address holds a line break and cannot be used: "
                                           "buyer@acme.com\\rX: y";
        QTest::newRow("subject with LF") << "subject"
                                         << "PriceBook PO\nBcc: all@example.com"
                                         << "The subject holds a line break and cannot be used: "
                                            "PriceBook PO\\nBcc: all@example.com";
        // Each is refused with the address in quotes: a missing local part or domain, two @, a
        // space, angle brackets, two addresses, an empty label or a label starting with a hyphen.
        for (const char* bad : {"orders", "orders@", "@halvornfire.com", "a@b@halvornfire.com", "a b@halvornfire.com",
                                "<orders@halvornfire.com>", "orders@halvornfire.com,x@example.com",
                                "orders@halvornfire..com", "orders@-halvornfire.com"})
            QTest::newRow(bad) << "to" << bad
                               << QStringLiteral("The address to send to is not a valid email address: \"%1\"")
                                      .arg(QString::fromUtf8(bad));
        // The "none" field clears every recipient.
        QTest::newRow("no recipient") << "none"
                                      << ""
                                      << "There were no addresses specified to send this to.";
    }
    void refusedBeforeConnecting() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, message);
        // The silent server listens so any connection attempt would be seen by connected().
        SilentServer silent;
        SmtpServer server;
        server.host = QStringLiteral("127.0.0.1");
        server.port = silent.port();
        server.connectTimeoutSeconds = 2;
        MailMessage mail = poMessage();
        if (field == QLatin1String("to"))
            mail.to = QStringList{value};
        else if (field == QLatin1String("from"))
            mail.from = value;
        else if (field == QLatin1String("subject"))
            mail.subject = value;
        else
            mail.to.clear();
        const SmtpResult result = SendMail(server, mail);
        QVERIFY(!result.sent);
        QCOMPARE(result.error, message);
        // Nothing waits in the listen queue, so no connection was tried.
        QVERIFY(!silent.connected());
    }

    void serverSettingsChecked_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("problem");
        // An empty problem means the settings pass.
        QTest::newRow("fine") << "smtp.example.com" << 587 << "";
        QTest::newRow("IPv6") << "::1" << 25 << "";
        // A host of only a space counts as no host.
        QTest::newRow("no host") << " " << 25 << "No SMTP server host is set.";
        QTest::newRow("URL as host") << "smtp://x@example.com/" << 25
                                     << "The SMTP server host is not a valid host name: \"smtp://x@example.com/\"";
        // Here the CR LF stays raw in the quoted host, unlike the address errors.
        QTest::newRow("host with CR LF")
            << "smtp.example.com\r\nRCPT" << 25
            << "The SMTP server host is not a valid host name: \"smtp.example.com\r\nRCPT\"";
        // Ports outside 1 to 65535 give the same message.
        QTest::newRow("port 0") << "smtp.example.com" << 0 << "The SMTP port must be a number from 1 to 65535.";
        QTest::newRow("port too large") << "smtp.example.com" << 65536
                                        << "The SMTP port must be a number from 1 to 65535.";
    }
    void serverSettingsChecked() {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, problem);
        SmtpServer server;
        server.host = host;
        server.port = port;
        QCOMPARE(ServerProblem(server), problem);
    }

    void hostAndPortOfTheCommandLine() {
        QCOMPARE(ParseSmtpHostPort(QStringLiteral("mail.example.com:587"))->port, 587);
        // An IPv6 host must be in brackets, which are dropped from the host returned.
        QCOMPARE(ParseSmtpHostPort(QStringLiteral("[::1]:2525"))->host, QStringLiteral("::1"));
        // Refused: no port, no host, a port that is not a number, and an unbracketed IPv6 address
        // with a port.
        for (const char* bad : {"mail.example.com", ":25", "mail.example.com:x", "::1:25"})
            QVERIFY2(!ParseSmtpHostPort(QString::fromUtf8(bad)).has_value(), bad);
    }
};

QTEST_GUILESS_MAIN(TestSmtpSender)
#include "tst_SmtpSender.moc"
