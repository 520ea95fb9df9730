/*
 * A dialog for picking a print settings (PRP) file name, either to save or to restore. On every
 * show, reload() lists the files through ListPrpFiles and preselects the designated one. After
 * each edit, textChanged lets PrpSelectEnabled decide whether Select may be pressed. select()
 * stores the chosen name in the application state and under "PRPfile" in the settings, and then
 * accepts.
 */
#include "TfrmPRPPick.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPRPPick::TfrmPRPPick(PrpPickMode mode, QWidget* parent)
    : QDialog(parent)
    , m_mode(mode) {
    setObjectName(QStringLiteral("frmPRPPick"));
    const bool saving = mode == PrpPickMode::Save;
    setWindowTitle(saving ? QStringLiteral("To Save a New Print Setting")
                          : QStringLiteral("To Restore an Existing Print Setting"));
    setMinimumWidth(340);

    auto* layout = new QVBoxLayout(this);
    m_prompt = new QLabel(saving ? QStringLiteral("Type in a new name or select an existing one:")
                                 : QStringLiteral("Type in an existing name or select from list:"),
                          this);
    m_prompt->setObjectName(QStringLiteral("lblPrompt"));
    layout->addWidget(m_prompt);
    m_names = new QComboBox(this);
    m_names->setObjectName(QStringLiteral("cboPRPFile"));
    // Saving may name a new file; restoring takes one of the files there are.
    m_names->setEditable(saving);
    // Typed names are never added to the list, so the list always shows only the files that exist.
    m_names->setInsertPolicy(QComboBox::NoInsert);
    m_names->setMaxVisibleItems(20);
    layout->addWidget(m_names);

    auto* buttons = new QHBoxLayout;
    m_select = new QPushButton(QStringLiteral("Select"), this);
    m_select->setObjectName(QStringLiteral("btnSelect"));
    m_select->setDefault(true);
    m_abort = new QPushButton(QStringLiteral("Abort"), this);
    m_abort->setObjectName(QStringLiteral("btnAbort"));
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(m_abort);
    layout->addLayout(buttons);

    connect(m_select, &QPushButton::clicked, this, &TfrmPRPPick::select);
    connect(m_abort, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_names, &QComboBox::currentTextChanged, this, &TfrmPRPPick::textChanged);
    // Filling the list here means it is already complete before the first show; showEvent fills it
    // again.
    reload();
}

void TfrmPRPPick::reload() {
    const AppState& app = App();
    m_list = ListPrpFiles(app.dataFolder, app.programFolder, app.prpFile);
    // Signals are blocked while the list is rebuilt, and textChanged is called once at the end
    // instead.
    const QSignalBlocker blocker(m_names);
    m_names->clear();
    m_names->addItems(m_list.names);
    // A designated file that is in the list is selected. Otherwise an editable box shows the
    // designated text, and a fixed list shows no selection.
    if (m_list.designatedIndex >= 0)
        m_names->setCurrentIndex(m_list.designatedIndex);
    else if (m_names->isEditable())
        m_names->setEditText(m_list.designatedText);
    else
        m_names->setCurrentIndex(-1);
    m_abort->setEnabled(true);
    textChanged();
}

void TfrmPRPPick::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
    m_names->setFocus();
}

void TfrmPRPPick::textChanged() {
    m_select->setEnabled(PrpSelectEnabled(m_mode, m_names->currentText(), m_list.names));
}

void TfrmPRPPick::select() {
    // select() is public, so it checks the button state itself; the same rule then applies whether
    // Select is pressed or the method is called directly.
    if (!m_select->isEnabled())
        return;
    AppState& app = App();
    // The text is turned into a file name by PrpNameFromPicker before it is stored.
    app.prpFile = PrpNameFromPicker(m_names->currentText());
    Settings().setText(Section::Settings, QStringLiteral("PRPfile"), app.prpFile);
    accept();
}
