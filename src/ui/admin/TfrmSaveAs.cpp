#include "TfrmSaveAs.h"

#include "admin/BookCopy.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

TfrmSaveAs::TfrmSaveAs(const QString& sourcePath, QWidget* parent)
    : QDialog(parent)
    , m_source(sourcePath)
    , m_folder(WithTrailingBackslash(QFileInfo(sourcePath).absolutePath())) {
    setObjectName(QStringLiteral("frmSaveAs"));
    setWindowTitle(QStringLiteral("Save As"));
    auto* grid = new QGridLayout(this);
    const auto label = [this](const char* name, const QString& text) {
        auto* created = new QLabel(text, this);
        created->setObjectName(QString::fromUtf8(name));
        return created;
    };
    grid->addWidget(label("lblCopyOf", QStringLiteral("Create a copy of:")), 0, 0);
    QLabel* source = label("lblSource", sourcePath);
    grid->addWidget(source, 0, 1);
    grid->addWidget(label("lblFolderCaption", QStringLiteral("Folder:")), 1, 0);
    m_folderLink = label("lblFolder", QString());
    m_folderLink->setToolTip(QStringLiteral("Click to change"));
    m_folderLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_folderLink, &QLabel::linkActivated, this, [this] { chooseFolder(); });
    grid->addWidget(m_folderLink, 1, 1);
    grid->addWidget(label("lblAs", QStringLiteral("As")), 2, 0);
    grid->addWidget(label("lblNewName", QStringLiteral("New File Name:")), 3, 0);
    m_name = new QLineEdit(QFileInfo(sourcePath).fileName(), this);
    m_name->setObjectName(QStringLiteral("edtNewName"));
    grid->addWidget(m_name, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("btnExit"));
    buttons->addWidget(m_save);
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 4, 0, 1, 2);
    connect(m_name, &QLineEdit::textChanged, this, [this] { nameChanged(); });
    connect(m_name, &QLineEdit::editingFinished, this, [this] { nameLeft(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    setTargetFolder(m_folder);
    m_save->setEnabled(false);
    resize(std::max(400, source->sizeHint().width() + 12 + 120), sizeHint().height());
}

QString TfrmSaveAs::fileName() const {
    return m_name->text().trimmed();
}

void TfrmSaveAs::setTargetFolder(const QString& folder) {
    m_folder = WithTrailingBackslash(folder);
    m_folderLink->setText(QStringLiteral("<a href=\"folder\">") + m_folder.toHtmlEscaped() + QStringLiteral("</a>"));
    nameChanged();
}

void TfrmSaveAs::nameChanged() {
    m_save->setEnabled(SaveAsAllowed(m_source, m_folder, m_name->text()));
}

void TfrmSaveAs::nameLeft() {
    const QString cleaned = SaveAsFileName(m_name->text());
    if (!cleaned.isEmpty() && cleaned != m_name->text())
        m_name->setText(cleaned);
    nameChanged();
}

void TfrmSaveAs::chooseFolder() {
    const QString chosen = prompter().chooseFolder(QStringLiteral("Folder:"), m_folder);
    if (!chosen.isEmpty())
        setTargetFolder(chosen);
}

void TfrmSaveAs::save() {
    nameLeft();
    if (!m_save->isEnabled() || !SaveAsAllowed(m_source, m_folder, fileName()))
        return;
    // Asked while the book is still open: No leaves it as it is.
    if (!ConfirmSaveAsTarget(m_folder, fileName()))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_beforeCopy)
        m_beforeCopy();
    const bool copied = CopyBookAs(m_source, m_folder, fileName());
    QApplication::restoreOverrideCursor();
    if (copied)
        accept();
}
