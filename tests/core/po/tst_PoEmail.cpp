/*
 * Tests sending an order file by e-mail through SendFileByEmail against a local SmtpTestServer. It
 * checks who receives the message, which missing details are asked for, when a send ends without a
 * message, how failures are shown and logged, how the server and security are chosen, how settings
 * are saved and where SMTP passwords are kept. RecordingHost stands in for the parameters window
 * and the password question. The environment's prompter supplies typed answers and records
 * messages. customerParameters points a custom host at the test server with no login, so ordinary
 * sends need no password.
 */
#include "CommittedFixtures.h"
#include "SmtpTestServer.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "po/PoEmail.h"
#include "po/SmtpPasswords.h"

#include <QFile>
#include <QTest>

namespace {

// The parameters window and the sending indication, as a test sees them.
class RecordingHost : public EmailSendHost {
public:
    // Setting windowAccepted to false simulates cancelling the parameters window. windowShown
    // counts how often the window opened.
    bool windowAccepted = true;
    int windowShown = 0;
    QStringList passwordsAsked;
    QString password;
    QString sendingText;

    bool editParameters(EmailParameters&) override {
        ++windowShown;
        return windowAccepted;
    }
    // Each request logs the account. An empty password stands for a cancelled question and yields
    // nullopt.
    std::optional<QString> smtpPassword(const QString& account) override {
        passwordsAsked << account;
        return password.isEmpty() ? std::nullopt : std::optional<QString>(password);
    }
    void startSending(const QString& text) override { sendingText = text; }
    // Always answers true, so a send is never interrupted from the host side.
    bool keepSending() override { return true; }
    void endSending() override {}
};

// A customer's parameters for the test server: a custom host without a login.
EmailParameters customerParameters(const SmtpTestServer& server) {
    EmailParameters p;
    p.name = QStringLiteral("Dana Pérez");
    p.address = QStringLiteral("buyer@acme-sprinkler.com");
    p.body = QStringLiteral("Deliver to the Riverside site.");
    // Only the first recipient is enabled, so a default send reaches one address; the other two
    // are there for tests that enable them.
    p.recipients = {EmailParameters::Recipient{QStringLiteral("orders@halvornfire.com"), true},
                    EmailParameters::Recipient{QStringLiteral("branch7@halvornfire.com"), false},
                    EmailParameters::Recipient{QStringLiteral("estimating@halvornfire.com"), false}};
    p.useCustom = true;
    p.host = QStringLiteral("127.0.0.1");
    // The port is held as text, the way the parameters window keeps it.
    p.port = QString::number(server.port());
    return p;
}

EmailContext customerContext(const TestEnvironment& env) {
    EmailContext context;
    context.companyCaption = QStringLiteral("Acme Sprinkler Co");
    context.domain = QStringLiteral("halvornfire.com");
    context.defaultHost = QStringLiteral("smtp.halvornfire.com");
    context.errorLogPath = env.root() + QStringLiteral("EmailErrorLog.txt");
    context.connectTimeoutSeconds = 20;
    return context;
}

QString poFile(const TestEnvironment& env) {
    // Copies the committed fixture under the root on every call and returns its path.
    return env.writeFile(QStringLiteral("po/Riverside.QPO"), CommittedFixture(QStringLiteral("po/Riverside.QPO")));
}

QStringList recipientsOf(const SmtpTestServer& server) {
    // An empty list when nothing arrived, otherwise the envelope recipients of the last message.
    const auto received = server.received();
    return received.isEmpty() ? QStringList()
                              : received.last().info.value(QStringLiteral("rcpt_tos")).toVariant().toStringList();
}

} // namespace

class TestPoEmail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // A server that cannot start fails the run once here, instead of producing a confusing
        // failure in every test.
        if (SmtpTestServer test; !test.error().isEmpty())
            QFAIL(qPrintable(test.error()));
    }

    // The file goes to the enabled recipients with the body the branch reads, and the result is
    // shown as the program shows it.
    void sendsTheFile() {
        TestEnvironment env;
        SmtpTestServer server;
        EmailParameters parameters = customerParameters(server);
        RecordingHost host;
        QVERIFY(SendFileByEmail(host, parameters, customerContext(env), PoEmailSubject, poFile(env)));
        QCOMPARE(host.windowShown, 1);
        // The parameters have no login, so no password is requested.
        QCOMPARE(host.passwordsAsked, QStringList());
        // The sending text names only the file's base name and the first recipient.
        QCOMPARE(host.sendingText, QStringLiteral("Sending Riverside.QPO to orders@halvornfire.com"));
        QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Email sent")});
        QCOMPARE(env.prompter().last().text, QStringLiteral("Email was successful."));

        const auto received = server.received();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().header(QStringLiteral("Subject")), QStringLiteral("PriceBook PO"));
        QCOMPARE(received.first().header(QStringLiteral("From")), QStringLiteral("buyer@acme-sprinkler.com"));
        // Line ends are normalised before comparing. The body is the typed text, a blank line,
        // then the sender's name, the company caption and the sender's address.
        QCOMPARE(QString(received.first().body()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(),
                 QStringLiteral("Deliver to the Riverside site.\n\nDana Pérez\nCompany: Acme Sprinkler Co\n"
                                "buyer@acme-sprinkler.com"));
        QCOMPARE(received.first().attachment(), CommittedFixture(QStringLiteral("po/Riverside.QPO")));

        // Without a body text the branch is asked to process the file.
        parameters.body.clear();
        // A blank body is replaced by a standard request to process the attached file.
        QVERIFY(SendFileByEmail(host, parameters, customerContext(env), PoEmailSubject, poFile(env)));
        QVERIFY(server.received().last().body().startsWith(
            QLatin1String("Please process the attached PO file from the Halvorn Pricing program.")));
    }

    // Which recipients receive the message: the enabled ones with an address, in order; an
    // enabled second or third recipient without one is asked for and left out when the
    // question is cancelled.
    void recipients_data() {
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("expected");
        const QString a = QStringLiteral("orders@halvornfire.com");
        const QString b = QStringLiteral("branch7@halvornfire.com");
        const QString c = QStringLiteral("estimating@halvornfire.com");
        // A disabled recipient is skipped even when it has an address.
        QTest::newRow("only the third") << QList<bool>{false, false, true} << QStringList{a, b, c} << QStringList{}
                                        << QStringList{c};
        QTest::newRow("first and third") << QList<bool>{true, false, true} << QStringList{a, b, c} << QStringList{}
                                         << QStringList{a, c};
        // The enabled second slot has no address, so it is asked for. The empty script cancels
        // that question, and only the first and third are sent to.
        QTest::newRow("second asked, cancelled")
            << QList<bool>{true, true, true} << QStringList{a, QString(), c} << QStringList{} << QStringList{a, c};
        QTest::newRow("second asked, answered")
            << QList<bool>{true, true, false} << QStringList{a, QString(), c} << QStringList{b} << QStringList{a, b};
        // With nothing enabled the first recipient is still asked for and used.
        QTest::newRow("none enabled: the first is asked")
            << QList<bool>{false, false, false} << QStringList{QString(), b, c} << QStringList{a} << QStringList{a};
    }
    void recipients() {
        QFETCH(QList<bool>, enabled);
        QFETCH(QStringList, addresses);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, expected);
        TestEnvironment env;
        SmtpTestServer server;
        EmailParameters parameters = customerParameters(server);
        for (int i = 0; i < 3; ++i)
            parameters.recipients[size_t(i)] = {addresses.at(i), enabled.at(i)};
        env.prompter().script(answers);
        RecordingHost host;
        QVERIFY(SendFileByEmail(host, parameters, customerContext(env), PoEmailSubject, poFile(env)));
        QCOMPARE(recipientsOf(server), expected);
        // Checked only in the row where the second address was missing and its question cancelled.
        if (answers.isEmpty() && addresses.at(1).isEmpty()) {
            QCOMPARE(env.prompter().asked().first().text,
                     QStringLiteral("Enter the second email address this is to be sent to"));
            // The cancellation is written back: the second recipient is disabled in the caller's
            // parameters.
            QVERIFY(!parameters.recipients[1].enabled);
        }
    }

    // What the window leaves out is asked for; the answers are kept in the parameters.
    void asksForTheSender() {
        TestEnvironment env;
        SmtpTestServer server;
        EmailParameters parameters = customerParameters(server);
        parameters.name.clear();
        parameters.address.clear();
        // The answers follow the order of the questions: the reply address first, then the name.
        env.prompter().script({QStringLiteral("buyer@acme-sprinkler.com"), QStringLiteral("Dana")});
        RecordingHost host;
        QVERIFY(SendFileByEmail(host, parameters, customerContext(env), PoEmailSubject, poFile(env)));
        QCOMPARE(env.prompter().captions(),
                 (QStringList{QStringLiteral("Your Reply Email Address"), QStringLiteral("Your personal name"),
                              QStringLiteral("Email sent")}));
        QCOMPARE(env.prompter().asked().at(0).text, QStringLiteral("Enter your email address"));
        QCOMPARE(env.prompter().asked().at(1).text, QStringLiteral("Enter your Name"));
        // Answers given to the questions are kept in the caller's parameters for the next send.
        QCOMPARE(parameters.address, QStringLiteral("buyer@acme-sprinkler.com"));
        QCOMPARE(parameters.name, QStringLiteral("Dana"));
    }

    // Cancelling the window or a question ends the send without a word.
    void endsQuietly_data() {
        QTest::addColumn<bool>("windowAccepted");
        QTest::addColumn<QString>("cleared");
        QTest::addColumn<int>("questions");
        // A cancelled window asks nothing. Each other row blanks one detail, and its single
        // question gets a blank answer that counts as cancelling.
        QTest::newRow("window cancelled") << false << "" << 0;
        QTest::newRow("no sender address") << true << "address" << 1;
        QTest::newRow("no name") << true << "name" << 1;
        QTest::newRow("no first recipient") << true << "first" << 1;
    }
    void endsQuietly() {
        QFETCH(bool, windowAccepted);
        QFETCH(QString, cleared);
        QFETCH(int, questions);
        TestEnvironment env;
        SmtpTestServer server;
        EmailParameters parameters = customerParameters(server);
        if (cleared == QLatin1String("address"))
            parameters.address = QStringLiteral("  ");
        if (cleared == QLatin1String("name"))
            parameters.name.clear();
        if (cleared == QLatin1String("first"))
            parameters.recipients[0].address.clear();
        env.prompter().script({QStringLiteral("   ")});
        RecordingHost host;
        host.windowAccepted = windowAccepted;
        QVERIFY(!SendFileByEmail(host, parameters, customerContext(env), PoEmailSubject, poFile(env)));
        // Besides not sending, no error message follows the cancelled question.
        QCOMPARE(env.prompter().asked().size(), questions);
        QCOMPARE(server.received().size(), 0);
    }

    // Branch staff send to the distributor's domain only, also for an address typed into a
    // question; administrators anywhere.
    void recipientDomain() {
        TestEnvironment env;
        SmtpTestServer server;
        EmailParameters parameters = customerParameters(server);
        parameters.recipients[0].address.clear();
        // The typed address holds the domain but does not end with it, so it is outside.
        env.prompter().script({QStringLiteral("me@halvornfire.com.example.net")});
        RecordingHost host;
        EmailContext context = customerContext(env);
        // The domain check also covers an address typed into a question, and a refusal ends the
        // send with nothing received.
        QVERIFY(!SendFileByEmail(host, parameters, context, PoEmailSubject, poFile(env)));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Not Valid"));
        QCOMPARE(env.prompter().last().text,
                 QStringLiteral("Emails must include \"@halvornfire.com\" email addresses."));
        QCOMPARE(server.received().size(), 0);
        // The refused address is not kept for the next send.
        QCOMPARE(parameters.recipients[0].address, QString());

        // With the admin flag the same address is accepted and becomes the only recipient.
        context.admin = true;
        env.prompter().script({QStringLiteral("me@halvornfire.com.example.net")});
        QVERIFY(SendFileByEmail(host, parameters, context, PoEmailSubject, poFile(env)));
        QCOMPARE(recipientsOf(server), QStringList{QStringLiteral("me@halvornfire.com.example.net")});
    }

    void inDomain_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("inside");
        QTest::newRow("the domain") << "orders@halvornfire.com" << true;
        QTest::newRow("case aside") << "Orders@HalvornFire.COM" << true;
        QTest::newRow("a subdomain") << "orders@branch7.halvornfire.com" << true;
        // The domain must end the address, right after "@" or a dot. Case does not matter.
        QTest::newRow("holds the domain") << "orders@halvornfire.com.example.net" << false;
        QTest::newRow("ends like it") << "orders@nothalvornfire.com" << false;
        QTest::newRow("no at sign") << "halvornfire.com" << false;
    }
    void inDomain() {
        QFETCH(QString, address);
        QFETCH(bool, inside);
        QCOMPARE(InDomain(address, QStringLiteral("halvornfire.com")), inside);
        EmailParameters parameters;
        parameters.recipients = {EmailParameters::Recipient{QStringLiteral("orders@halvornfire.com"), true},
                                 EmailParameters::Recipient{address, false}, EmailParameters::Recipient{address, true}};
        QCOMPARE(RecipientOutsideDomain(parameters, QStringLiteral("halvornfire.com"), false), inside ? -1 : 2);
        QCOMPARE(RecipientOutsideDomain(parameters, QStringLiteral("halvornfire.com"), true), -1);
    }

    // A failed send says why, and writes the conversation without the password to the log.
    void refusedLoginIsReported() {
        TestEnvironment env;
        // A plain, unencrypted server that requires a login for the account "buyer" with a
        // different password.
        SmtpTestServer server({SmtpTestServer::Tls::Plain, QStringLiteral("buyer"), QStringLiteral("right one")});
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        EmailParameters parameters = customerParameters(server);
        parameters.auth = true;
        parameters.account = QStringLiteral("buyer");
        RecordingHost host;
        host.password = QStringLiteral("wrong-Secret-42");
        const EmailContext context = customerContext(env);
        QVERIFY(!SendFileByEmail(host, parameters, context, PoEmailSubject, poFile(env)));
        // The password is asked for once, for the configured account.
        QCOMPARE(host.passwordsAsked, QStringList{QStringLiteral("buyer")});
        QCOMPARE(env.prompter().last().caption, QStringLiteral("FAILURE"));
        const QString shown = env.prompter().last().text;
        QVERIFY2(
            shown.startsWith(QLatin1String("The email was NOT successfully sent.\r\n\r\nThe mail server 127.0.0.1:")),
            qPrintable(shown));
        QVERIFY2(shown.contains(QLatin1String("refused the login")), qPrintable(shown));
        QFile log(context.errorLogPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        QVERIFY(logged.contains("refused the login"));
        // The log keeps the client's AUTH line, while neither the password nor its Base64 form
        // appears in the log or in the message.
        QVERIFY(logged.contains("C: AUTH"));
        QVERIFY(!logged.contains("wrong-Secret-42"));
        QVERIFY(!logged.contains(QByteArray("wrong-Secret-42").toBase64()));
        QVERIFY(!shown.contains(QLatin1String("wrong-Secret-42")));

        // No password given: nothing is sent and nothing shown.
        env.prompter().clear();
        // An empty password makes the host return nullopt, which ends the send with no message.
        host.password.clear();
        QVERIFY(!SendFileByEmail(host, parameters, context, PoEmailSubject, poFile(env)));
        QCOMPARE(env.prompter().asked().size(), 0);
    }

    void unreadableFileIsReported() {
        TestEnvironment env;
        SmtpTestServer server;
        EmailParameters parameters = customerParameters(server);
        RecordingHost host;
        const QString missing = env.root() + QStringLiteral("gone.QPO");
        // A missing file is reported under the same FAILURE caption, with its path.
        QVERIFY(!SendFileByEmail(host, parameters, customerContext(env), PoEmailSubject, missing));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("FAILURE"));
        QCOMPARE(env.prompter().last().text,
                 QStringLiteral("The email was NOT successfully sent.\r\n\r\nThe file could not be read: ") + missing);
    }

    // The server of a send: the custom one when chosen with a host, else the distributor's.
    void serverChoice_data() {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("ssl");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QString>("usedHost");
        QTest::addColumn<int>("usedPort");
        QTest::addColumn<SmtpSecurity>("security");
        QTest::addColumn<QString>("user");
        // Without useCustom every custom value is ignored: the default host on port 25, no
        // security and no user.
        QTest::newRow("default server") << false << "mail.acme.com"
                                        << "587" << true << true << "smtp.halvornfire.com" << 25 << SmtpSecurity::None
                                        << "";
        // A blank custom host also falls back to the default server.
        QTest::newRow("custom without host")
            << true << " "
            << "587" << true << true << "smtp.halvornfire.com" << 25 << SmtpSecurity::None << "";
        // SSL on port 587 becomes STARTTLS, and auth on gives the account as user.
        QTest::newRow("SSL on 587 is STARTTLS")
            << true << "mail.acme.com"
            << "587" << true << true << "mail.acme.com" << 587 << SmtpSecurity::StartTls << "buyer";
        // SSL on port 465 is implicit TLS. With auth off the user stays empty.
        QTest::newRow("SSL on 465 is implicit")
            << true << "mail.acme.com"
            << "465" << true << false << "mail.acme.com" << 465 << SmtpSecurity::Implicit << "";
        // An empty port means 25, and that value is written back into the parameters, as checked
        // at the end.
        QTest::newRow("empty port is 25") << true << "mail.acme.com"
                                          << "" << false << false << "mail.acme.com" << 25 << SmtpSecurity::None << "";
        // Digits are read up to the first other character: "2525x" gives 2525.
        QTest::newRow("port read to its first non-digit")
            << true << "mail.acme.com"
            << "2525x" << false << true << "mail.acme.com" << 2525 << SmtpSecurity::None << "buyer";
    }
    void serverChoice() {
        QFETCH(bool, custom);
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(bool, ssl);
        QFETCH(bool, auth);
        QFETCH(QString, usedHost);
        QFETCH(int, usedPort);
        QFETCH(SmtpSecurity, security);
        QFETCH(QString, user);
        EmailParameters parameters;
        parameters.useCustom = custom;
        parameters.host = host;
        parameters.port = port;
        parameters.ssl = ssl;
        parameters.auth = auth;
        parameters.account = QStringLiteral("buyer");
        EmailContext context;
        context.defaultHost = QStringLiteral("smtp.halvornfire.com");
        const SmtpServer server = ServerFor(parameters, context);
        QCOMPARE(server.host, usedHost);
        QCOMPARE(server.port, usedPort);
        QCOMPARE(server.security, security);
        QCOMPARE(server.user, user);
        // The port is written back only for a custom host with an empty port.
        if (custom && port.isEmpty() && !host.trimmed().isEmpty())
            QCOMPARE(parameters.port, QStringLiteral("25"));
    }

    void settingsAndPasswords() {
        TestEnvironment env;
        // The defaults of a new user: the first recipient enabled, port 25, nothing custom.
        const EmailParameters fresh = EmailParameters::fromSettings({});
        QVERIFY(fresh.recipients[0].enabled && !fresh.recipients[1].enabled && !fresh.recipients[2].enabled);
        QCOMPARE(fresh.port, QStringLiteral("25"));
        QVERIFY(!fresh.useCustom && !fresh.acceptSelfSigned);
        EmailParameters typed = fresh;
        typed.name = QStringLiteral("  Dana ");
        typed.body = QStringLiteral("  as typed\n");
        typed.recipients[2] = {QStringLiteral(" estimating@halvornfire.com "), true};
        QMap<QString, QString> values;
        // toSettings trims the name and addresses but keeps the body exactly as typed. A checkbox
        // is stored as "1", and no password key is ever written.
        typed.toSettings(values);
        QCOMPARE(values.value(QStringLiteral("EmailName")), QStringLiteral("Dana"));
        QCOMPARE(values.value(QStringLiteral("EmailBody")), QStringLiteral("  as typed\n"));
        QCOMPARE(values.value(QStringLiteral("EmailSendToCC2")), QStringLiteral("estimating@halvornfire.com"));
        QCOMPARE(values.value(QStringLiteral("EmailSendToCC2Chk")), QStringLiteral("1"));
        QVERIFY(!values.contains(QStringLiteral("EmailSMTPAuthPassword")));
        QVERIFY(EmailParameters::fromSettings(values).recipients[2].enabled);

        // Empty settings give the default server and the domain used for the checks.
        QCOMPARE(DefaultSmtpHost(env.settings()), QStringLiteral("smtp.halvornfire.com"));
        QCOMPARE(DistributorEmailDomain(env.settings()), QStringLiteral("halvornfire.com"));

        // A password an older copy left in the clear moves to the vault and out of the file.
        env.settings().setText(QStringLiteral("Settings"), QStringLiteral("EmailSMTPAuthAccount"),
                               QStringLiteral("buyer"));
        env.settings().setText(QStringLiteral("Settings"), QStringLiteral("EmailSMTPAuthPassword"),
                               QStringLiteral("Old-Secret-7"));
        QVERIFY(env.settings().sync());
        // The first call moves the password and reports true. The call at the end finds none and
        // reports false.
        QVERIFY(MoveClearSmtpPassword(env.settings(), env.passwords()));
        QCOMPARE(env.passwords().read(QStringLiteral("buyer")), std::optional<QString>(QStringLiteral("Old-Secret-7")));
        QFile file(env.settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY(written.contains("EmailSMTPAuthAccount=buyer"));
        QVERIFY(!written.contains("Old-Secret-7"));
        QVERIFY(!written.contains("EmailSMTPAuthPassword"));
        QVERIFY(!MoveClearSmtpPassword(env.settings(), env.passwords()));
    }

    // Where no keyring runs, the password is kept for the run in memory.
    void noKeyringKeepsThePasswordForTheRun() {
        // Unsetting the D-Bus session address makes the keyring unreachable for this vault. The
        // saved value is put back at the end.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        KeyringVault vault(QStringLiteral("HalvornPricingTest"));
        QCOMPARE(vault.read(QStringLiteral("buyer")), std::nullopt);
        // write reports false when no keyring works, yet the value is still readable from memory
        // for the rest of the run.
        QVERIFY(!vault.write(QStringLiteral("buyer"), QStringLiteral("Run-Secret")));
        QVERIFY(!vault.keyringWorks());
        QCOMPARE(vault.read(QStringLiteral("buyer")), std::optional<QString>(QStringLiteral("Run-Secret")));
        // remove also drops the copy held in memory.
        vault.remove(QStringLiteral("buyer"));
        QCOMPARE(vault.read(QStringLiteral("buyer")), std::nullopt);
        if (!bus.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }
};

QTEST_GUILESS_MAIN(TestPoEmail)
#include "tst_PoEmail.moc"
