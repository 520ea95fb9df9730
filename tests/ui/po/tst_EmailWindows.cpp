/*
 * Tests the purchase-order windows: the e-mail parameters window on its own, the PO export window,
 * and a whole send from the price view to a local SMTP test server. ModalAnswers checks for a
 * modal dialog on a timer and answers the two kinds a send raises, so code blocked in a dialog's
 * exec can be driven from outside. Other prompts go through the environment's scripted prompter,
 * whose answers are queued before the action that asks for them. Settings and the password vault
 * come from TestEnvironment, and each test reads back what the windows saved there.
 */
#include "../../core/po/OrderBook.h"
#include "SmtpTestServer.h"
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "po/TfrmExportPO.h"
#include "po/TfrmPRBEmailDefaults.h"
#include "po/TfrmPRBNonStock.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Looks a control up by object name and stops the whole run with qFatal if it is missing, so no
// later step works on a null pointer.
template <typename T> T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromUtf8(name));
    if (found == nullptr)
        qFatal("no control %s", name);
    return found;
}

// A missing or unreadable file gives an empty array, which then fails any comparison with real
// content.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the modal windows of a send as they come up: the other information and the e-mail
// parameters window. Anything else is left alone.
class ModalAnswers {
public:
    // Called for each other-information window met; while it is empty such windows are left alone.
    std::function<void(TfrmPRBNonStock&)> otherInformation;
    std::function<void(TfrmPRBEmailDefaults&)> emailParameters;
    // Counts the e-mail parameters windows answered, so a test can check how many sends asked for
    // them.
    int parametersShown = 0;

    // The timer keeps firing every 20 ms while a dialog's exec loop runs, which is how a blocked
    // send still gets its answer.
    ModalAnswers() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // m_answered skips the window already handled, so a dialog that is closing is not
            // answered a second time on the next tick.
            if (modal == nullptr || modal == m_answered)
                return;
            if (auto* other = qobject_cast<TfrmPRBNonStock*>(modal); other && otherInformation) {
                m_answered = modal;
                otherInformation(*other);
            } else if (auto* email = qobject_cast<TfrmPRBEmailDefaults*>(modal); email && emailParameters) {
                m_answered = modal;
                ++parametersShown;
                emailParameters(*email);
            }
        });
        m_timer.start(20);
    }

private:
    // The timer is a member, so the answering stops when the ModalAnswers object goes out of
    // scope.
    QTimer m_timer;
    // Cleared when the window answered is gone: the next one may be made at the same address.
    QPointer<QWidget> m_answered;
};

// Only recipient 0 is set and enabled; the account name is the key under which parametersWindow
// stores a password in the vault.
EmailParameters customer() {
    EmailParameters p;
    p.name = QStringLiteral("Dana");
    p.address = QStringLiteral("buyer@acme-sprinkler.com");
    p.recipients[0] = {QStringLiteral("orders@halvornfire.com"), true};
    p.account = QStringLiteral("buyer");
    return p;
}

// The domain and SMTP host are the same for every test; sending and admin select the two variants
// the tests below check.
TfrmPRBEmailDefaults::Options options(bool sending, bool admin = false) {
    return {sending, admin, QStringLiteral("halvornfire.com"), QStringLiteral("smtp.halvornfire.com")};
}

} // namespace

class TestEmailWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parametersWindow() {
        TestEnvironment env;
        // The vault entry is stored under the account from customer(), which is where the window
        // reads the password field from.
        env.passwords().write(QStringLiteral("buyer"), QStringLiteral("Kept-Secret"));
        EmailParameters parameters = customer();
        // parameters is passed to the window, and the test reads the saved values from it after
        // the window closes.
        TfrmPRBEmailDefaults window(parameters, env.passwords(), options(false));
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Email Parameters"));
        QCOMPARE(child<QPushButton>(window, "btnAbort")->text(), QStringLiteral("Exit"));
        QVERIFY(!child<QPushButton>(window, "btnCancel")->isVisible());
        QCOMPARE(child<QLineEdit>(window, "edtHost")->text(), QStringLiteral("smtp.halvornfire.com"));
        // Port 25 is shown because customer() sets no port.
        QCOMPARE(child<QLineEdit>(window, "edtPort")->text(), QStringLiteral("25"));
        QCOMPARE(child<QLineEdit>(window, "edtOutgoingServerPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(window, "edtOutgoingServerPassword")->text(), QStringLiteral("Kept-Secret"));
        QVERIFY(child<QCheckBox>(window, "chkSendTo")->isChecked());

        // The SMTP group shows beside the parameters and widens the window.
        auto* smtp = child<QGroupBox>(window, "grbSMTP");
        QVERIFY(!smtp->isVisible());
        const int narrow = window.width();
        child<QCheckBox>(window, "chkShowCustom")->setChecked(true);
        // QTRY_VERIFY allows for a resize that lands after later events; the window must grow by
        // more than half the group's width.
        QTRY_VERIFY(window.width() > narrow + smtp->width() / 2);
        QVERIFY(smtp->isVisible() && smtp->isEnabled());

        // Branch staff: an address outside the distributor's domain keeps the window open with
        // that field in focus.
        child<QCheckBox>(window, "chkSendToCC2")->setChecked(true);
        child<QLineEdit>(window, "edtSendToCC2")->setText(QStringLiteral("me@example.com"));
        QTest::mouseClick(child<QPushButton>(window, "btnAbort"), Qt::LeftButton);
        // The prompter records the message rather than showing it, so its caption and text can be
        // compared.
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Not Valid"));
        QCOMPARE(env.prompter().last().text,
                 QStringLiteral("Emails must include \"@halvornfire.com\" email addresses."));
        QVERIFY(window.isVisible());
        QCOMPARE(window.focusWidget(), child<QLineEdit>(window, "edtSendToCC2"));

        // The spaces around these values are trimmed on save, as the checks of the name and of
        // recipient 2 show.
        child<QLineEdit>(window, "edtSendToCC2")->setText(QStringLiteral(" estimating@halvornfire.com "));
        child<QLineEdit>(window, "edtName")->setText(QStringLiteral("  Dana Pérez "));
        child<QPlainTextEdit>(window, "edtBody")->setPlainText(QStringLiteral("Call me.\n"));
        child<QCheckBox>(window, "chkCustomSMTP")->setChecked(true);
        child<QLineEdit>(window, "edtHost")->setText(QStringLiteral("mail.acme-sprinkler.com"));
        child<QCheckBox>(window, "chkOutgoingServerAuthentication")->setChecked(true);
        child<QLineEdit>(window, "edtOutgoingServerPassword")->setText(QStringLiteral("New-Secret"));
        // With every field valid, btnAbort, captioned Exit here, saves and closes without
        // cancelling.
        QTest::mouseClick(child<QPushButton>(window, "btnAbort"), Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QVERIFY(!window.cancelled());
        QCOMPARE(parameters.name, QStringLiteral("Dana Pérez"));
        QCOMPARE(parameters.body, QStringLiteral("Call me.\n"));
        QCOMPARE(parameters.recipients[2].address, QStringLiteral("estimating@halvornfire.com"));
        QVERIFY(parameters.recipients[2].enabled && parameters.useCustom && parameters.auth);
        QCOMPARE(parameters.host, QStringLiteral("mail.acme-sprinkler.com"));
        // The password goes to the vault, and to nothing the settings are written from.
        QCOMPARE(env.passwords().read(QStringLiteral("buyer")), std::optional<QString>(QStringLiteral("New-Secret")));
        QMap<QString, QString> values;
        parameters.toSettings(values);
        for (const QString& value : values)
            QVERIFY(!value.contains(QLatin1String("Secret")));
    }

    // Opened for a send: "Send" and "Cancel"; Cancel keeps what was typed and ends the send.
    // An administrator may enter any domain.
    void parametersWindowForSending() {
        TestEnvironment env;
        // parameters outlives the scoped window, so the edit made before Cancel can be read after
        // the window is destroyed.
        EmailParameters parameters = customer();
        {
            TfrmPRBEmailDefaults window(parameters, env.passwords(), options(true));
            window.show();
            QCOMPARE(child<QPushButton>(window, "btnAbort")->text(), QStringLiteral("Send"));
            QVERIFY(child<QPushButton>(window, "btnCancel")->isVisible());
            child<QLineEdit>(window, "edtEmail")->setText(QStringLiteral("dana@acme-sprinkler.com"));
            QTest::mouseClick(child<QPushButton>(window, "btnCancel"), Qt::LeftButton);
            // cancelled() is true, yet the address typed before Cancel is still written back to
            // parameters.
            QVERIFY(window.cancelled());
        }
        QCOMPARE(parameters.address, QStringLiteral("dana@acme-sprinkler.com"));

        TfrmPRBEmailDefaults admin(parameters, env.passwords(), options(true, true));
        admin.show();
        // With admin set, an address outside the domain is accepted and no prompt is raised at
        // all.
        child<QLineEdit>(admin, "edtSendTo")->setText(QStringLiteral("me@example.com"));
        QTest::mouseClick(child<QPushButton>(admin, "btnAbort"), Qt::LeftButton);
        QVERIFY(!admin.cancelled());
        QCOMPARE(parameters.recipients[0].address, QStringLiteral("me@example.com"));
        QCOMPARE(env.prompter().asked().size(), 0);
    }

    void exportWindow() {
        // OrderBook supplies the environment and the book; the folders set here put the export
        // folder at the environment root.
        OrderBook order;
        App().defaultPrb = QStringLiteral("Acme.prb");
        order.env.settings().setFolders({order.env.root(), order.env.programFolder(), QString()});
        TfrmExportPO window(order.book, App().defaultPrb);
        window.show();
        auto* name = child<QLineEdit>(window, "edtPrintFile");
        // The expected name is the book's base name, a dash, today's date in MM_dd_yy and .CSV, so
        // Acme.prb gives Acme-MM_dd_yy.CSV with today's numbers.
        const QString expected = QStringLiteral("Acme-") + QDate::currentDate().toString(QStringLiteral("MM_dd_yy")) +
                                 QStringLiteral(".CSV");
        QCOMPARE(name->text(), expected);
        QCOMPARE(child<QLabel>(window, "lblFolder")->text(), order.env.root());
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("StatusBar1")) != nullptr);

        // The name field refuses separators, wildcards and points as they are typed.
        name->clear();
        // keyClicks types one key at a time, so '/', '\\', '*', '.' and '?' are refused as they
        // arrive and only the letters remain.
        QTest::keyClicks(name, QStringLiteral("May/\\*.?order"));
        QCOMPARE(name->text(), QStringLiteral("Mayorder"));
        auto* replace = child<QLineEdit>(window, "edtReplaceChar");
        replace->setText(QStringLiteral(","));
        // The correction runs on editingFinished, emitted here by hand since no focus change takes
        // place.
        Q_EMIT replace->editingFinished();
        QCOMPARE(replace->text(), QStringLiteral(";"));

        // The folder label picks the folder.
        const QString folder = order.env.root() + QStringLiteral("csv");
        // The scripted answer is the folder returned when the label is clicked; the label then
        // shows it with a trailing slash.
        order.env.prompter().script({folder});
        QTest::mouseClick(child<QLabel>(window, "lblFolder"), Qt::LeftButton);
        QCOMPARE(child<QLabel>(window, "lblFolder")->text(), folder + QLatin1Char('/'));

        // A name that is a folder there cannot be created: the window stays.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/Mayorder")));
        QTest::mouseClick(child<QPushButton>(window, "btnCreate"), Qt::LeftButton);
        QCOMPARE(order.env.prompter().last().caption, QStringLiteral("FILE NOT CREATED"));
        QVERIFY(window.isVisible());
        QVERIFY(child<QPushButton>(window, "btnCreate")->isEnabled());

        name->setText(QStringLiteral("Riverside"));
        QTest::mouseClick(child<QPushButton>(window, "btnCreate"), Qt::LeftButton);
        const QString path = folder + QStringLiteral("/Riverside");
        QVERIFY(!window.isVisible());
        // On success the window closes and the prompter records an "open" of the file just
        // written.
        QCOMPARE(order.env.prompter().last().kind, QStringLiteral("open"));
        QCOMPARE(order.env.prompter().last().text, path);
        // The file's first line is expected to be 63,BP10-200 with a CRLF end.
        QVERIFY(contentOf(path).startsWith("63,BP10-200\r\n"));
        // The chosen folder and replacement character are saved under POExport for the next
        // export.
        QCOMPARE(Settings().text(QStringLiteral("POExport"), QStringLiteral("Folder")), folder + QLatin1Char('/'));
        QCOMPARE(Settings().text(QStringLiteral("POExport"), QStringLiteral("ReplaceChar")), QStringLiteral(";"));
    }

    // A customer's order from the main window to a real server: "Create PO file" offers the
    // e-mail, the parameters window shows the book's branch address, and the file arrives;
    // "Send Email with PO file" sends any file chosen.
    void sendFromTheMainWindow() {
        TestEnvironment env;
        SmtpTestServer server;
        // The server must start without error before anything is sent; error() gives the reason
        // otherwise.
        QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
        const QString book = InstallProgramWithBook(env);
        {
            Connection connection;
            QVERIFY(connection.open(book, QStringLiteral("qzj")));
            // The book's own address becomes the only recipient, with no CC, and is what the
            // parameters window is expected to show.
            QVERIFY(
                connection.exec(QStringLiteral("UPDATE System SET Email = 'orders@halvornfire.com', EmailCC = NULL"))
                    .has_value());
        }
        SettingsStore& store = Settings();
        const QString S = QStringLiteral("Settings");
        store.setText(S, QStringLiteral("PRBFolder"), App().prbFolder);
        store.setText(S, QStringLiteral("EmailName"), QStringLiteral("Dana"));
        store.setText(S, QStringLiteral("EmailAddress"), QStringLiteral("buyer@acme-sprinkler.com"));
        // Custom SMTP points the send at the local server's loopback address and port.
        store.setText(S, QStringLiteral("EmailSMTPuseCustom"), QStringLiteral("1"));
        store.setText(S, QStringLiteral("EmailSMTPHost"), QStringLiteral("127.0.0.1"));
        store.setText(S, QStringLiteral("EmailSMTPPort"), QString::number(server.port()));
        TfrmPriceView window;
        window.show();
        QVERIFY(QTest::qWaitFor([] { return !App().logging; }));
        for (const char* name :
             {"mnuPurchaseOrderCreateCSV", "mnuPurchaseOrderSendEmail", "mnuPurchaseOrderEmailParameters"})
            QVERIFY2(window.menus().action(QString::fromUtf8(name))->isEnabled(), name);

        // Constructed before the menu is triggered, so its timer is already running while the send
        // waits in its dialogs.
        ModalAnswers answers;
        answers.otherInformation = [](TfrmPRBNonStock& other) {
            QTest::mouseClick(child<QPushButton>(other, "btnAbort"), Qt::LeftButton);
        };
        QString shownRecipient;
        answers.emailParameters = [&shownRecipient](TfrmPRBEmailDefaults& parameters) {
            shownRecipient = child<QLineEdit>(parameters, "edtSendTo")->text();
            QTest::mouseClick(child<QPushButton>(parameters, "btnAbort"), Qt::LeftButton);
        };
        // The scripted answers are taken in order: the file name, then yes to sending it by
        // e-mail.
        env.prompter().script({QStringLiteral("Riverside"), QStringLiteral("yes")});
        window.menus().action(QStringLiteral("mnuPurchaseOrderCreate"))->trigger();
        // The parameters window came up once for this send, with the book's address already in its
        // recipient field.
        QCOMPARE(answers.parametersShown, 1);
        QCOMPARE(shownRecipient, QStringLiteral("orders@halvornfire.com"));
        // mid(1) skips the first recorded caption and checks the two that follow.
        QCOMPARE(env.prompter().captions().mid(1),
                 (QStringList{QStringLiteral("Email as attachment"), QStringLiteral("Email sent")}));
        const QString path = App().poFolder + QStringLiteral("Riverside.QPO");
        QList<SmtpTestServer::Received> received = server.received();
        QCOMPARE(received.size(), 1);
        // The attachment must match, byte for byte, the QPO file written to the PO folder.
        QCOMPARE(received.first().attachment(), contentOf(path));
        // rcpt_tos from the server's record lists the envelope recipients, which must be only the
        // book's address.
        QCOMPARE(received.first().info.value(QStringLiteral("rcpt_tos")).toVariant().toStringList(),
                 QStringList{QStringLiteral("orders@halvornfire.com")});
        QVERIFY(received.first().body().contains(QLatin1String("Company: Acme Sprinkler Co")));

        // Any file can be sent: a plain text file is chosen here through the scripted prompter.
        const QString other = env.writeFile(QStringLiteral("older.TXT"), "PO for Halvorn Fire & Fabrication\r\n");
        env.prompter().script({other});
        window.menus().action(QStringLiteral("mnuPurchaseOrderSendEmail"))->trigger();
        // The parameters window is shown again for the second send, bringing the count to two.
        QCOMPARE(answers.parametersShown, 2);
        received = server.received();
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.last().attachmentName(), QStringLiteral("older.TXT"));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Email sent"));

        // The recipient taken from the book outlives the program.
        window.close();
        // A fresh SettingsStore reads the file on disk, so the recipient must have been written by
        // the time the window closed.
        SettingsStore reread(env.settingsPath());
        QCOMPARE(reread.text(S, QStringLiteral("EmailSendTo")), QStringLiteral("orders@halvornfire.com"));
    }
};

QTEST_MAIN(TestEmailWindows)
#include "tst_EmailWindows.moc"
