/*
 * Builds and runs the e-mail parameters window over a caller-owned EmailParameters and a
 * PasswordVault. The constructor lays out the parameters group and the custom SMTP group, fills
 * both from the parameters and the vault, then sets their visibility and enabled states. Every
 * close goes through done, which writes the fields back once through store, whatever the result.
 * accept first checks the recipients against the distributor's domain and keeps the window open
 * while one falls outside it. The cancelled flag is set to true on each show, cleared by accept
 * and set again by done for any result other than Accepted.
 */
#include "TfrmPRBEmailDefaults.h"

#include "shared/WindowPlacement.h"

#include "app/AppState.h"
#include "po/SmtpPasswords.h"
#include "shared/Prompter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Sets the Qt object name and returns the widget, so creating and naming fit in one expression.
template <typename T> T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The title bar has no close button, so the window closes only through its buttons or Escape.
TfrmPRBEmailDefaults::TfrmPRBEmailDefaults(EmailParameters& parameters, PasswordVault& vault, const Options& options,
                                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_parameters(parameters)
    , m_vault(vault)
    , m_options(options) {
    setObjectName(QStringLiteral("frmPRBEmailDefaults"));
    setWindowTitle(QStringLiteral("Email Parameters"));

    auto* layout = new QVBoxLayout(this);
    // The window follows its groups: it narrows when the SMTP group is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* groups = new QHBoxLayout;
    groups->addWidget(createParameters(), 0, Qt::AlignTop);
    groups->addWidget(createSmtp(), 0, Qt::AlignTop);
    layout->addLayout(groups);

    auto* bottom = named(new QWidget(this), "pnlBottom");
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_showCustom = named(new QCheckBox(QStringLiteral("Show Custom sending Parameters"), bottom), "chkShowCustom");
    // Send when opened for sending, Exit otherwise; both run accept, so either one checks the
    // recipients before storing.
    m_accept =
        named(new QPushButton(options.sending ? QStringLiteral("Send") : QStringLiteral("Exit"), bottom), "btnAbort");
    m_accept->setDefault(true);
    m_cancel = named(new QPushButton(QStringLiteral("Cancel"), bottom), "btnCancel");
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_showCustom);
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    layout->addWidget(bottom);

    connect(m_accept, &QPushButton::clicked, this, &TfrmPRBEmailDefaults::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_showCustom, &QCheckBox::toggled, this, &TfrmPRBEmailDefaults::applyShowCustom);
    // Both checkboxes feed one handler, which recomputes all the states that depend on them.
    connect(m_auth, &QCheckBox::toggled, this, &TfrmPRBEmailDefaults::applyAuthentication);
    connect(m_ssl, &QCheckBox::toggled, this, &TfrmPRBEmailDefaults::applyAuthentication);

    fill();
    // The custom server in use is shown; otherwise it stays out of the way.
    m_showCustom->setChecked(m_parameters.useCustom);
    // Called directly because setChecked emits toggled only on a change. When useCustom is false
    // the box stays unchecked, and without this call the group would keep its default visibility.
    applyShowCustom();
    // Called for the same reason: fill may leave both boxes unchanged, so their toggled signals
    // never fire.
    applyAuthentication();
}

QWidget* TfrmPRBEmailDefaults::createParameters() {
    auto* group = named(new QGroupBox(QStringLiteral("Email Parameters"), this), "grbEmailParameters");
    auto* grid = new QGridLayout(group);
    m_name = named(new QLineEdit(group), "edtName");
    m_email = named(new QLineEdit(group), "edtEmail");
    m_body = named(new QPlainTextEdit(group), "edtBody");
    m_body->setMinimumSize(300, 110);
    // Tab moves the focus instead of inserting a tab character into the body.
    m_body->setTabChangesFocus(true);
    grid->addWidget(new QLabel(QStringLiteral("Your Name:"), group), 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Your Email address:"), group), 1, 0);
    grid->addWidget(m_email, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Message Body text:"), group), 2, 0, 1, 3);
    // The body spans columns 0 and 1 of row 3, and the example label sits beside it in column 2.
    grid->addWidget(m_body, 3, 0, 1, 2);
    auto* example = named(new QLabel(QStringLiteral("Example:\nYou may contact me at 555/555-5555. \n"
                                                    "ABC Fire Protection Inc.\n123 Main St\nLos Angeles CA 99999"),
                                     group),
                          "lblExample");
    example->setStyleSheet(QStringLiteral("QLabel { color: #555555; }"));
    example->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(example, 3, 2);

    auto* sendTo = named(new QGroupBox(QStringLiteral("Halvorn Send To email addresses"), group), "grbSendTo");
    auto* rows = new QGridLayout(sendTo);
    const char* checks[] = {"chkSendTo", "chkSendToCC", "chkSendToCC2"};
    const char* edits[] = {"edtSendTo", "edtSendToCC", "edtSendToCC2"};
    // Three recipient rows, each a checkbox for whether it is used plus its address. Index i
    // matches recipients[i] in fill, accept and store.
    for (int i = 0; i < 3; ++i) {
        m_sendToChecks[i] = named(new QCheckBox(sendTo), checks[i]);
        m_sendTo[i] = named(new QLineEdit(sendTo), edits[i]);
        rows->addWidget(m_sendToChecks[i], i, 0);
        rows->addWidget(m_sendTo[i], i, 1);
    }
    grid->addWidget(sendTo, 4, 0, 1, 3);
    return group;
}

QWidget* TfrmPRBEmailDefaults::createSmtp() {
    m_smtp = named(new QGroupBox(QStringLiteral("Custom sending parameters"), this), "grbSMTP");
    // Wide enough for the caption of the self-signed option, which must be read in full.
    m_smtp->setFixedWidth(400);
    auto* layout = new QVBoxLayout(m_smtp);
    layout->addWidget(wrappedLabel(QStringLiteral("If the default SMTP settings do not allow you to send email from "
                                                  "this program, you can try entering the SMTP settings used in "
                                                  "your email program."),
                                   m_smtp));
    m_custom = named(new QCheckBox(QStringLiteral("Use the following SMTP parameters"), m_smtp), "chkCustomSMTP");
    layout->addWidget(m_custom);
    layout->addWidget(new QLabel(QStringLiteral("Outgoing mail SMTP server host"), m_smtp));
    auto* hostRow = new QHBoxLayout;
    m_host = named(new QLineEdit(m_smtp), "edtHost");
    m_port = named(new QLineEdit(m_smtp), "edtPort");
    // Five characters cover the largest port number, 65535.
    m_port->setMaxLength(5);
    m_port->setFixedWidth(60);
    hostRow->addWidget(m_host, 1);
    hostRow->addWidget(new QLabel(QStringLiteral("Port:"), m_smtp));
    hostRow->addWidget(m_port);
    layout->addLayout(hostRow);

    auto* server = named(new QGroupBox(QStringLiteral("Outgoing Mail Server"), m_smtp), "grbOutgoingServer");
    auto* form = new QFormLayout(server);
    m_auth = named(new QCheckBox(QStringLiteral("Server requires Authentication"), server),
                   "chkOutgoingServerAuthentication");
    m_account = named(new QLineEdit(server), "edtOutgoingServerAccountName");
    m_password = named(new QLineEdit(server), "edtOutgoingServerPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    m_ssl = named(new QCheckBox(QStringLiteral("Server requires a secure connection (SSL)"), server), "chkSSL");
    m_selfSigned =
        named(new QCheckBox(QStringLiteral("Accept a self-signed certificate (server not verified)"), server),
              "chkAcceptSelfSigned");
    form->addRow(m_auth);
    form->addRow(QStringLiteral("Account Name:"), m_account);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(m_ssl);
    form->addRow(m_selfSigned);
    layout->addWidget(server);
    layout->addWidget(wrappedLabel(
        QStringLiteral("If using the Custom SMTP settings, they should be set up as they exist in your email program."),
        m_smtp));
    auto* moreInfo = named(new QPushButton(QStringLiteral("More Info"), m_smtp), "btnMoreInfo");
    moreInfo->setAutoDefault(false);
    layout->addWidget(moreInfo, 0, Qt::AlignLeft);
    connect(moreInfo, &QPushButton::clicked, this, &TfrmPRBEmailDefaults::moreInfo);
    return m_smtp;
}

void TfrmPRBEmailDefaults::fill() {
    const EmailParameters& p = m_parameters;
    m_name->setText(p.name);
    m_email->setText(p.address);
    m_body->setPlainText(p.body);
    for (int i = 0; i < 3; ++i) {
        m_sendToChecks[i]->setChecked(p.recipients[size_t(i)].enabled);
        m_sendTo[i]->setText(p.recipients[size_t(i)].address);
    }
    m_custom->setChecked(p.useCustom);
    // A blank host falls back to the configured default host and a blank port to 25; text that is
    // only whitespace counts as blank.
    m_host->setText(p.host.trimmed().isEmpty() ? m_options.defaultHost : p.host);
    m_port->setText(p.port.trimmed().isEmpty() ? QStringLiteral("25") : p.port);
    m_auth->setChecked(p.auth);
    m_account->setText(p.account);
    // The trimmed account and its password from the vault are kept so that store can tell whether
    // either one changed. With no account, the vault is not read and the password starts empty.
    m_loadedAccount = p.account.trimmed();
    if (!m_loadedAccount.isEmpty())
        m_loadedPassword = m_vault.read(m_loadedAccount).value_or(QString());
    m_password->setText(m_loadedPassword);
    m_ssl->setChecked(p.ssl);
    m_selfSigned->setChecked(p.acceptSelfSigned);
}

void TfrmPRBEmailDefaults::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    unsetCursor();
    // Each show starts as cancelled; only accept clears the flag.
    m_cancelled = true;
    // Cancel is shown only when the window was opened for a send.
    m_cancel->setVisible(m_options.sending);
}

void TfrmPRBEmailDefaults::applyShowCustom() {
    const bool shown = m_showCustom->isChecked();
    // The group is disabled as well as hidden while unchecked.
    m_smtp->setEnabled(shown);
    m_smtp->setVisible(shown);
    // The window widens or narrows with the group and stays whole on the screen.
    if (isVisible()) {
        adjustSize();
        KeepOnMonitor(this);
    }
}

void TfrmPRBEmailDefaults::applyAuthentication() {
    m_account->setEnabled(m_auth->isChecked());
    m_password->setEnabled(m_auth->isChecked());
    // The self-signed option depends on SSL, not on authentication.
    m_selfSigned->setEnabled(m_ssl->isChecked());
}

void TfrmPRBEmailDefaults::moreInfo() {
    const QString page = QDir(App().programFolder).filePath(QStringLiteral("help/SMTP_settings.htm"));
    // A missing page and a failed open both lead to the same warning, which names the page.
    if (!QFileInfo(page).isFile() || !prompter().openDocument(QUrl::fromLocalFile(page).toString()))
        prompter().warn(QStringLiteral("The help page could not be opened:\r\n") + page, QStringLiteral("Help"));
}

void TfrmPRBEmailDefaults::accept() {
    m_cancelled = false;
    // The check runs on a copy that holds the typed recipients, so a refused send leaves the
    // caller's parameters unchanged until done stores them.
    EmailParameters typed = m_parameters;
    for (int i = 0; i < 3; ++i)
        typed.recipients[size_t(i)] = {m_sendTo[i]->text(), m_sendToChecks[i]->isChecked()};
    // A non-negative result is the index of a recipient outside the domain. The focus goes to that
    // row's address while the window stays open.
    const int outside = RecipientOutsideDomain(typed, m_options.domain, m_options.admin);
    if (outside >= 0) {
        prompter().warn(OutsideDomainMessage(m_options.domain), QStringLiteral("Not Valid"));
        m_sendTo[outside]->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmPRBEmailDefaults::done(int result) {
    // Cancel and Escape arrive here as Rejected, and an accepted check as Accepted.
    if (result != QDialog::Accepted)
        m_cancelled = true;
    store();
    QDialog::done(result);
}

void TfrmPRBEmailDefaults::store() {
    // The guard keeps a second call to done from writing the fields and the vault again.
    if (m_stored)
        return;
    m_stored = true;
    EmailParameters& p = m_parameters;
    p.name = m_name->text().trimmed();
    p.address = m_email->text().trimmed();
    // The body is stored exactly as typed, not trimmed like the single-line fields.
    p.body = m_body->toPlainText();
    for (int i = 0; i < 3; ++i)
        p.recipients[size_t(i)] = {m_sendTo[i]->text().trimmed(), m_sendToChecks[i]->isChecked()};
    p.useCustom = m_custom->isChecked();
    p.host = m_host->text().trimmed();
    p.port = m_port->text().trimmed();
    p.auth = m_auth->isChecked();
    p.account = m_account->text().trimmed();
    p.ssl = m_ssl->isChecked();
    p.acceptSelfSigned = m_selfSigned->isChecked();
    // The password goes to the keyring (or memory for the run), never with the other fields.
    const QString password = m_password->text();
    // The vault changes only for a non-empty account whose password or name differs from what fill
    // loaded, and an emptied password removes the stored one. Example: account A was loaded with
    // password x and is changed to B while x stays; x is then written under B, and A's entry is
    // left alone.
    if (!p.account.isEmpty() && (password != m_loadedPassword || p.account != m_loadedAccount)) {
        if (password.isEmpty())
            m_vault.remove(p.account);
        else
            m_vault.write(p.account, password);
    }
}
