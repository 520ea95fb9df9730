/*
 * Exports the open book's PO quantities to a CSV file. The window reads the saved folder and
 * replacement character and proposes a file name built from the book's file name and today's date.
 * When Create is pressed, it writes the file through ExportPoCsv. Characters typed into the name
 * are filtered, and the folder label works as a link to a folder chooser. The settings are written
 * back on Create, on choosing a folder, on losing activation and when the window finishes. A
 * successful export opens the file and accepts the window; a failure leaves the window open with a
 * warning.
 */
#include "TfrmExportPO.h"

#include "app/SettingsStore.h"
#include "po/PoCsv.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

// The title bar has a close button but no minimize or maximize buttons.
TfrmExportPO::TfrmExportPO(Connection& book, const QString& bookFileName, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_book(book) {
    setObjectName(QStringLiteral("frmExportPO"));
    setWindowTitle(QStringLiteral("Export PO CSV File"));
    resize(520, 190);

    const PoCsvSettings settings = ReadPoCsvSettings(Settings());
    m_folder = settings.folder;

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_fileName = new QLineEdit(PoCsv::DefaultFileName(bookFileName, QDate::currentDate()), this);
    m_fileName->setObjectName(QStringLiteral("edtPrintFile"));
    // Key presses in the name box and mouse releases on the folder label are both handled in
    // eventFilter below.
    m_fileName->installEventFilter(this);
    form->addRow(QStringLiteral("Save in File:"), m_fileName);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("lblFolder"));
    m_folderLabel->setCursor(Qt::PointingHandCursor);
    m_folderLabel->setStyleSheet(QStringLiteral("QLabel { color: #000080; text-decoration: underline; }"));
    m_folderLabel->setToolTip(QStringLiteral("Click to choose the folder"));
    m_folderLabel->installEventFilter(this);
    form->addRow(QStringLiteral("Folder"), m_folderLabel);
    m_replaceChar = new QLineEdit(settings.replaceChar, this);
    m_replaceChar->setObjectName(QStringLiteral("edtReplaceChar"));
    // At most one character; replaceCharDone passes it through PoCsv::ReplaceChar when editing
    // ends.
    m_replaceChar->setMaxLength(1);
    m_replaceChar->setFixedWidth(30);
    form->addRow(QStringLiteral("Replace commas in Description with"), m_replaceChar);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    m_create = new QPushButton(QStringLiteral("Create"), this);
    m_create->setObjectName(QStringLiteral("btnCreate"));
    m_create->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("btnExit"));
    m_exit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_create);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    m_folderLabel->setText(m_folder);
    m_status->showMessage(QStringLiteral("Create CSV file."));
    connect(m_create, &QPushButton::clicked, this, &TfrmExportPO::create);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_replaceChar, &QLineEdit::editingFinished, this, &TfrmExportPO::replaceCharDone);
    // finished is emitted on accept, reject and the close button, so the settings are stored
    // however the window closes.
    connect(this, &QDialog::finished, this, &TfrmExportPO::saveSettings);
}

bool TfrmExportPO::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_fileName && event->type() == QEvent::KeyPress) {
        // The name is a file of the folder: no separators, wildcards or extension of its own.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows the key press, so if any character of its text is refused, none
        // of that press reaches the box.
        for (const QChar c : typed) {
            if (PoCsv::RefusedNameCharacters.contains(c))
                return true;
        }
    }
    // While the export runs the label is disabled and clicks are ignored; otherwise a release
    // opens the chooser and is consumed.
    if (watched == m_folderLabel && event->type() == QEvent::MouseButtonRelease && m_folderLabel->isEnabled()) {
        chooseFolder();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmExportPO::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Saving when activation is lost keeps the settings current while the user works in another
    // window.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        saveSettings();
}

void TfrmExportPO::replaceCharDone() {
    m_replaceChar->setText(PoCsv::ReplaceChar(m_replaceChar->text()));
}

void TfrmExportPO::saveSettings() {
    WritePoCsvSettings(Settings(), {m_folder, m_replaceChar->text()});
}

void TfrmExportPO::chooseFolder() {
    const QString chosen = prompter().chooseFolder(QStringLiteral("Folder"), m_folder);
    // An empty result means the chooser was cancelled, and the current folder stays.
    if (chosen.isEmpty())
        return;
    if (!EnsureFolder(chosen)) {
        prompter().warn(QStringLiteral("Selected Drive or Folder can not be used"), QStringLiteral("INVALID"));
        return;
    }
    // The trailing backslash lets a file name be appended directly, as the error text in create
    // does with m_folder plus the name.
    m_folder = WithTrailingBackslash(chosen);
    m_folderLabel->setText(m_folder);
    saveSettings();
}

void TfrmExportPO::setWorking(bool working) {
    // Disables every input while the export runs. The override cursor is a stack, so each true
    // call must be matched by exactly one false call.
    for (QWidget* control :
         {static_cast<QWidget*>(m_fileName), static_cast<QWidget*>(m_folderLabel), static_cast<QWidget*>(m_replaceChar),
          static_cast<QWidget*>(m_create), static_cast<QWidget*>(m_exit)})
        control->setEnabled(!working);
    // Pushes the wait cursor on true and pops it on false.
    if (working)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TfrmExportPO::create() {
    // The replacement character is normalised and both settings are stored before anything is
    // written.
    replaceCharDone();
    saveSettings();
    setWorking(true);
    m_status->showMessage(QStringLiteral("Creating Export file"));
    // An empty optional means no usable path could be formed from the folder and the name; it is
    // reported the same way as a file that could not be created.
    const std::optional<QString> path = PoCsv::FilePath(m_folder, m_fileName->text());
    PoCsvExport result;
    if (path) {
        int count = 0;
        // Runs once per exported line: it shows the part name and, on every 100th line (100, 200,
        // ...), lets paint and timer events run while user input stays blocked.
        result = ExportPoCsv(m_book, *path, [this, &count](const OrderLine& line) {
            m_status->showMessage(QStringLiteral("Creating Export file  ") + line.pentracPartName.trimmed());
            if (++count % 100 == 0)
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } else {
        result.error = QStringLiteral("There was a problem trying to create ") + m_folder + m_fileName->text() +
                       QStringLiteral("\r\nMake sure it is not open by another application.");
        result.errorCaption = QStringLiteral("FILE NOT CREATED");
    }
    setWorking(false);
    // A non-empty error from either branch leaves the window open with its controls enabled again;
    // only success opens the file and accepts the window.
    if (!result.error.isEmpty()) {
        m_status->clearMessage();
        prompter().warn(result.error, result.errorCaption);
        return;
    }
    prompter().openDocument(*path);
    accept();
}
