#pragma once

#include "po/EmailParameters.h"

#include <QDialog>

class PasswordVault;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Email Parameters": the sender, the message body, the three recipients and the custom SMTP
// server of the PO e-mail. Whatever button closes it, the fields go back into the parameters
// (and a changed password into the vault); only "Exit"/"Send" checks the recipients first.
class TfrmPRBEmailDefaults : public QDialog {
    Q_OBJECT

public:
    struct Options {
        bool sending = false; // opened for a send: "Send" and "Cancel"
        bool admin = false;   // administrators may send to any domain
        QString domain;       // the distributor's e-mail domain
        QString defaultHost;  // shown when no custom host is set
    };

    TfrmPRBEmailDefaults(EmailParameters& parameters, PasswordVault& vault, const Options& options,
                         QWidget* parent = nullptr);

    // True unless the window was closed by "Exit"/"Send".
    bool cancelled() const { return m_cancelled; }

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* createParameters();
    QWidget* createSmtp();
    void fill();
    void store();
    void accept() override;
    void applyShowCustom();
    void applyAuthentication();
    void moreInfo();

    EmailParameters& m_parameters;
    PasswordVault& m_vault;
    Options m_options;
    bool m_cancelled = true;
    bool m_stored = false;
    QString m_loadedAccount;
    QString m_loadedPassword;

    QLineEdit* m_name = nullptr;
    QLineEdit* m_email = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QCheckBox* m_sendToChecks[3] = {};
    QLineEdit* m_sendTo[3] = {};
    QGroupBox* m_smtp = nullptr;
    QCheckBox* m_custom = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_auth = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_ssl = nullptr;
    QCheckBox* m_selfSigned = nullptr;
    QCheckBox* m_showCustom = nullptr;
    QPushButton* m_accept = nullptr;
    QPushButton* m_cancel = nullptr;
};
