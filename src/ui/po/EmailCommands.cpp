/*
 * Handles the purchase-order e-mail menu commands of the price view, and also serves as the host
 * that SendFileByEmail calls back. Sending reads the parameters from the window's e-mail settings
 * map, sends the file with a context built from the book, app state and settings, and then keeps
 * the parameters. Host callbacks supply the parameters dialog and the SMTP password. They also
 * manage a progress dialog: startSending opens it, keepSending pumps events and reports Abort, and
 * endSending removes it.
 */
#include "EmailCommands.h"

#include "TfrmExportPO.h"
#include "TfrmPRBEmailDefaults.h"
#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "po/SmtpPasswords.h"
#include "shared/Prompter.h"
#include "shared/WindowPlacement.h"
#include "view/TfrmPriceView.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QProgressDialog>

EmailCommands::EmailCommands(TfrmPriceView& window)
    : QObject(&window)
    , m_window(window) {
    setObjectName(QStringLiteral("EmailCommands"));
    // Connects the named menu action to one member command.
    const auto wire = [this](const char* name, void (EmailCommands::*command)()) {
        connect(m_window.menus().action(QString::fromUtf8(name)), &QAction::triggered, this, command);
    };
    wire("mnuPurchaseOrderSendEmail", &EmailCommands::sendEmailCommand);
    wire("mnuPurchaseOrderEmailParameters", &EmailCommands::editParametersCommand);
    wire("mnuPurchaseOrderCreateCSV", &EmailCommands::exportCsvCommand);
    // Older copies kept the SMTP password in the settings file in the clear.
    MoveClearSmtpPassword(Settings(), SmtpPasswordVault());
}

bool EmailCommands::bookOpen() const {
    // Every command that needs the book checks that the parts connection is open.
    return m_window.dbmod().aconParts.isOpen();
}

EmailContext EmailCommands::context() const {
    EmailContext context;
    context.companyCaption = m_window.opener().book().companyCaption;
    context.admin = App().admin;
    context.domain = DistributorEmailDomain(Settings());
    context.defaultHost = DefaultSmtpHost(Settings());
    // The error log lives in the data folder.
    context.errorLogPath = App().dataFolder + QStringLiteral("EmailErrorLog.txt");
    return context;
}

// The main window writes its e-mail settings at shutdown; they are written at once as well, so
// that a send's settings outlive a program that does not end normally.
void EmailCommands::keep(const EmailParameters& parameters) {
    QMap<QString, QString>& values = m_window.emailSettings();
    parameters.toSettings(values);
    SettingsStore& store = Settings();
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // The job name and PO number stay in the window's map but are never written to the
        // settings store.
        if (it.key() != QLatin1String("EmailJobName") && it.key() != QLatin1String("EmailPoNumber"))
            store.setText(Section::Settings, it.key(), it.value());
    }
    store.sync();
}

bool EmailCommands::openParameters(EmailParameters& parameters, bool sending) {
    TfrmPRBEmailDefaults::Options options;
    options.sending = sending;
    options.admin = App().admin;
    options.domain = DistributorEmailDomain(Settings());
    options.defaultHost = DefaultSmtpHost(Settings());
    TfrmPRBEmailDefaults window(parameters, SmtpPasswordVault(), options, &m_window);
    // Centred by the size it will show with: before its layout runs it has none yet.
    window.adjustSize();
    CentreOverForm(&window, &m_window);
    window.exec();
    // The parameters are kept even when the window was cancelled; only the return value reports
    // the cancel.
    keep(parameters);
    return !window.cancelled();
}

void EmailCommands::editParametersCommand() {
    EmailParameters parameters = EmailParameters::fromSettings(m_window.emailSettings());
    // Opened for editing only, not sending, and its result is not used.
    openParameters(parameters, false);
}

bool EmailCommands::editParameters(EmailParameters& parameters) {
    // Used by a send in progress, with the sending flag on.
    return openParameters(parameters, true);
}

void EmailCommands::sendFile(const QString& path) {
    EmailParameters parameters = EmailParameters::fromSettings(m_window.emailSettings());
    SendFileByEmail(*this, parameters, context(), PoEmailSubject, path);
    // The parameters are kept after the send, whatever its outcome.
    keep(parameters);
}

void EmailCommands::sendEmailCommand() {
    if (!bookOpen())
        return;
    const QString path = prompter().chooseFile(QStringLiteral("Send Email with PO file"), App().poFolder,
                                               QStringLiteral("PO files (*.QPO *.TXT *.qpo *.txt)"), false);
    // An empty path means the chooser was cancelled.
    if (!path.isEmpty())
        sendFile(path);
}

void EmailCommands::exportCsvCommand() {
    if (!bookOpen())
        return;
    // An edit still open in the grid is committed before the CSV window reads the parts.
    m_window.commitGridEdit();
    TfrmExportPO window(m_window.dbmod().aconParts, App().defaultPrb, &m_window);
    CentreOverForm(&window, &m_window);
    window.exec();
}

std::optional<QString> EmailCommands::smtpPassword(const QString& account) {
    PasswordVault& vault = SmtpPasswordVault();
    // A password already in the vault is returned without asking.
    if (auto kept = vault.read(account))
        return kept;
    // Asked once: the keyring keeps it, or memory for the rest of the run.
    bool ok = false;
    const QString password = QInputDialog::getText(
        &m_window, QStringLiteral("SMTP Password"),
        QStringLiteral("Password of the account ") + account + QLatin1Char(':'), QLineEdit::Password, QString(), &ok);
    // A cancel or an empty password returns nullopt, and nothing is written to the vault.
    if (!ok || password.isEmpty())
        return std::nullopt;
    vault.write(account, password);
    return password;
}

void EmailCommands::startSending(const QString& text) {
    // Clears any abort left over from an earlier send.
    m_aborted = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With both ends of the range set to 0, Qt shows a busy indicator instead of a percentage.
    m_sending = new QProgressDialog(text, QStringLiteral("Abort"), 0, 0, &m_window);
    m_sending->setObjectName(QStringLiteral("frmSending"));
    m_sending->setWindowTitle(QStringLiteral("Sending email"));
    m_sending->setWindowModality(Qt::WindowModal);
    m_sending->setMinimumDuration(0);
    // The dialog shows at once and stays up until endSending, never closing or resetting itself.
    m_sending->setAutoClose(false);
    m_sending->setAutoReset(false);
    connect(m_sending, &QProgressDialog::canceled, this, [this] { m_aborted = true; });
    m_sending->show();
}

bool EmailCommands::keepSending() {
    // Processing events lets the dialog paint and its Abort button be clicked during the send.
    QApplication::processEvents();
    return !m_aborted;
}

void EmailCommands::endSending() {
    // Pairs with startSending: it deletes the dialog and restores the cursor set there.
    delete m_sending;
    m_sending = nullptr;
    QApplication::restoreOverrideCursor();
}
