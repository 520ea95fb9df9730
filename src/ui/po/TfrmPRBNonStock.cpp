/*
 * Runs the other-information window, which collects a job name, a PO number and free text for a
 * new PO file, or shows the saved text for review. The job name and PO number are read from the
 * settings and stored back to them. The free text is saved to a file whose path comes from the PO
 * folder, and "Retrieve last entry" appends that file back into the text. Every close passes
 * through done, which runs finish once and turns a rejection into acceptance, so the caller can
 * read information() however the window was closed.
 */
#include "TfrmPRBNonStock.h"

#include "app/SettingsStore.h"
#include "shared/Prompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The title bar has no close button; the width is fixed, and the height can grow from 200.
TfrmPRBNonStock::TfrmPRBNonStock(const QString& poFolder, Mode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_savedPath(SavedOtherInfoPath(poFolder)) {
    setObjectName(QStringLiteral("frmPRBNonStock"));
    setWindowTitle(QStringLiteral("Other Information"));
    setFixedWidth(575);
    setMinimumHeight(200);
    resize(575, 360);

    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(
        QStringLiteral("Enter any information needed to purchase material not found via the normal input areas."),
        this);
    m_prompt->setObjectName(QStringLiteral("lblProjectName"));
    m_prompt->setWordWrap(true);

    m_jobInfo = new QGroupBox(QStringLiteral("Job Info"), this);
    m_jobInfo->setObjectName(QStringLiteral("grbJobInfo"));
    auto* jobLayout = new QFormLayout(m_jobInfo);
    m_jobName = new QLineEdit(m_jobInfo);
    m_jobName->setObjectName(QStringLiteral("edtJobName"));
    // Both job fields are capped by the length constants, so longer input cannot be typed.
    m_jobName->setMaxLength(JobNameLength);
    m_poNumber = new QLineEdit(m_jobInfo);
    m_poNumber->setObjectName(QStringLiteral("edtPOnum"));
    m_poNumber->setMaxLength(PoNumberLength);
    jobLayout->addRow(QStringLiteral("Job Name:"), m_jobName);
    jobLayout->addRow(QStringLiteral("PO Number"), m_poNumber);
    layout->addWidget(m_jobInfo);
    layout->addWidget(m_prompt);

    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("MemoNonStock"));
    layout->addWidget(m_text, 1);

    auto* buttons = new QHBoxLayout;
    m_retrieve = new QPushButton(QStringLiteral("Retrieve last entry"), this);
    m_retrieve->setObjectName(QStringLiteral("btnRetrieve"));
    m_retrieve->setAutoDefault(false);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("btnAbort"));
    done->setAutoDefault(false);
    buttons->addWidget(m_retrieve);
    buttons->addStretch();
    buttons->addWidget(done);
    layout->addLayout(buttons);

    connect(m_retrieve, &QPushButton::clicked, this, &TfrmPRBNonStock::retrieveLastEntry);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);

    const OtherInformation current = CurrentJobInfo(Settings());
    m_jobName->setText(current.jobName);
    m_poNumber->setText(current.poNumber);
    // In review mode the job fields are still filled but hidden, and the saved text is loaded
    // straight away.
    if (mode == Mode::Review) {
        // The prompt takes the job group's place and the text grows into the rest.
        m_jobInfo->hide();
        retrieveLastEntry();
    }
}

void TfrmPRBNonStock::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The retrieve button is shown only if the saved file exists at the moment the window is
    // shown.
    m_retrieve->setVisible(QFileInfo::exists(m_savedPath));
}

void TfrmPRBNonStock::retrieveLastEntry() {
    if (!QFileInfo::exists(m_savedPath))
        return;
    const auto lines = ReadSavedOtherInfo(m_savedPath);
    // A read failure shows the returned message and leaves the text unchanged.
    if (!lines) {
        prompter().warn(lines.error(), RetrieveFailureCaption);
        return;
    }
    // The text already typed stays; the saved lines follow it.
    for (const QString& line : *lines)
        m_text->appendPlainText(line);
}

OtherInformation TfrmPRBNonStock::information() const {
    OtherInformation info;
    info.jobName = m_jobName->text().trimmed();
    info.poNumber = m_poNumber->text().trimmed();
    // TextLines splits the memo into the lines that OtherInformation carries.
    info.lines = TextLines(m_text->toPlainText());
    return info;
}

// "Done", and every other way of closing (Escape among them), keeps what was typed: the window
// has no Cancel.
void TfrmPRBNonStock::done(int result) {
    finish();
    QDialog::done(result == QDialog::Rejected ? QDialog::Accepted : result);
}

void TfrmPRBNonStock::finish() {
    // If finish is reached again, the guard stops it from saving a second time.
    if (m_finished)
        return;
    m_finished = true;
    // The window is gone from the screen before the file is written.
    hide();
    // Only non-input events run, so the hide is painted while no click can reach the closing
    // window.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const OtherInformation info = information();
    // Empty text is not saved, so the last saved entry survives a close with nothing typed. The
    // job name and PO number are stored every time, even when blank.
    if (!info.lines.isEmpty() && !SaveOtherInfo(m_savedPath, info.lines))
        prompter().warn(QStringLiteral("The text could not be saved for \"Retrieve last entry\":\r\n") + m_savedPath,
                        QStringLiteral("Not Saved"));
    StoreJobInfo(Settings(), info.jobName, info.poNumber);
}
