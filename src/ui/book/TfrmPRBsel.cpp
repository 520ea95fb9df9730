#include "TfrmPRBsel.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "shared/Prompter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPRBsel::TfrmPRBsel(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmPRBsel"));
    setWindowTitle(QStringLiteral("Price Book selection"));
    resize(295, 471);
    setMinimumSize(295, 200);

    auto* layout = new QVBoxLayout(this);
    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("FileListBox"));
    m_files->setStyleSheet(QStringLiteral("QListWidget { background-color: silver; }"));
    m_files->setToolTip(QStringLiteral("RIght click for Actions"));
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_files);

    auto* buttons = new QHBoxLayout;
    auto* selectButton = new QPushButton(QStringLiteral("Select"), this);
    selectButton->setObjectName(QStringLiteral("btnSelect"));
    selectButton->setDefault(true);
    auto* searchButton = new QPushButton(QStringLiteral("Search"), this);
    searchButton->setObjectName(QStringLiteral("btnSearch"));
    auto* exitButton = new QPushButton(QStringLiteral("Exit"), this);
    exitButton->setObjectName(QStringLiteral("btnExit"));
    buttons->addWidget(selectButton);
    buttons->addWidget(searchButton);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);

    connect(selectButton, &QPushButton::clicked, this, &TfrmPRBsel::select);
    connect(searchButton, &QPushButton::clicked, this, &TfrmPRBsel::search);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_files, &QListWidget::itemDoubleClicked, this, &TfrmPRBsel::select);
    connect(m_files, &QListWidget::customContextMenuRequested, this, &TfrmPRBsel::showContextMenu);
    reload();
}

void TfrmPRBsel::reload() {
    const AppState& app = App();
    m_list = ListPriceBooks(app.prbFolder, app.programFolder, app.defaultPrb);
    m_files->clear();
    m_files->addItems(m_list.files);
    if (m_list.highlighted >= 0)
        m_files->setCurrentRow(m_list.highlighted);
}

void TfrmPRBsel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    reload();
}

void TfrmPRBsel::select() {
    const QListWidgetItem* item = m_files->currentItem();
    if (!item || !item->isSelected())
        return;
    ChoosePriceBook(App(), Settings(), m_list.folder, item->text());
    accept();
}

void TfrmPRBsel::search() {
    const QString path = prompter().chooseFile(QStringLiteral("Price Book"), App().prbFolder,
                                               QStringLiteral("PriceBook Files (*.PRB *.prb)"), false);
    if (path.isEmpty())
        return;
    const QFileInfo chosen(path);
    ChoosePriceBook(App(), Settings(), chosen.absolutePath(), chosen.fileName());
    accept();
}

void TfrmPRBsel::showContextMenu(const QPoint& position) {
    QMenu menu(this);
    const QListWidgetItem* item = m_files->currentItem();
    QAction* selectAction = menu.addAction(item && item->isSelected() ? QStringLiteral("Select ") + item->text()
                                                                      : QStringLiteral("Select"));
    selectAction->setEnabled(item && item->isSelected());
    connect(selectAction, &QAction::triggered, this, &TfrmPRBsel::select);
    connect(menu.addAction(QStringLiteral("Search")), &QAction::triggered, this, &TfrmPRBsel::search);
    connect(menu.addAction(QStringLiteral("Exit")), &QAction::triggered, this, &QDialog::reject);
    menu.exec(m_files->viewport()->mapToGlobal(position));
}
