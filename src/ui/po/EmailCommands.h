#pragma once

#include "po/PoEmail.h"

#include <QObject>

class QProgressDialog;
class TfrmPriceView;

// The Purchase Order menu's commands that send the order: the e-mail with a PO file, its
// parameters window, and the PO CSV file. The window that runs the sends for the core.
class EmailCommands : public QObject, public EmailSendHost {
    Q_OBJECT

public:
    explicit EmailCommands(TfrmPriceView& window);

    // Sends a PO file by e-mail ("Create PO file" hands its new file over).
    void sendFile(const QString& path);

    bool editParameters(EmailParameters& parameters) override;
    std::optional<QString> smtpPassword(const QString& account) override;
    void startSending(const QString& text) override;
    bool keepSending() override;
    void endSending() override;

private:
    void editParametersCommand();
    void sendEmailCommand();
    void exportCsvCommand();
    bool openParameters(EmailParameters& parameters, bool sending);
    void keep(const EmailParameters& parameters);
    EmailContext context() const;
    bool bookOpen() const;

    TfrmPriceView& m_window;
    QProgressDialog* m_sending = nullptr;
    bool m_aborted = false;
};
