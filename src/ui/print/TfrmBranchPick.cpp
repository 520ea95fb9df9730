/*
 * A dialog for choosing a material database and a branch, and then marking the main window's
 * listed parts as printable wherever that branch stocks them. Each time it is shown, it reloads
 * the path from the application state and the branch from the settings, and then refills the list.
 * The branch combo box holds the current branch code in m_plant, which done() writes back on every
 * close. Set runs the marking through SetPrintByBranchStock. It needs setView() to have been
 * called first, and it closes with OK only when the marking succeeds.
 */
#include "TfrmBranchPick.h"

#include "app/AppState.h"
#include "app/SettingsStore.h"
#include "book/TDBmod.h"
#include "print/BranchStockMarks.h"
#include "shared/FixedPitchFont.h"
#include "shared/Prompter.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

TfrmBranchPick::TfrmBranchPick(TDBmod& db, QWidget* parent)
    : QDialog(parent)
    , m_db(db) {
    setObjectName(QStringLiteral("frmBranchPick"));
    setWindowTitle(QStringLiteral("Set Print by Location"));
    setMinimumWidth(460);

    auto* layout = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Matl.mdb:"), this);
    caption->setObjectName(QStringLiteral("lblMatl"));
    m_path = new QLabel(this);
    m_path->setObjectName(QStringLiteral("lblMatlDirFile"));
    m_path->setToolTip(QStringLiteral("Click to change"));
    m_path->setCursor(Qt::PointingHandCursor);
    m_path->setStyleSheet(QStringLiteral("QLabel { color: #000080; text-decoration: underline; }"));
    // Clicks on the path label are caught in eventFilter, which opens the file chooser in place of
    // the label's own handling.
    m_path->installEventFilter(this);
    pathRow->addWidget(caption);
    pathRow->addWidget(m_path, 1);
    layout->addLayout(pathRow);

    m_branches = new QComboBox(this);
    m_branches->setObjectName(QStringLiteral("cb_Plant"));
    m_branches->setMaxVisibleItems(30);
    m_branches->setFont(FixedPitchFont());
    layout->addWidget(m_branches);

    auto* buttons = new QHBoxLayout;
    m_set = new QPushButton(QStringLiteral("Set"), this);
    m_set->setObjectName(QStringLiteral("btnSet"));
    m_set->setDefault(true);
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QStringLiteral("btnExit"));
    buttons->addStretch();
    buttons->addWidget(m_set);
    buttons->addWidget(m_exit);
    layout->addLayout(buttons);
    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    layout->addWidget(m_status);

    connect(m_set, &QPushButton::clicked, this, &TfrmBranchPick::set);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);
    // Each change of selection turns the chosen entry back into a branch code held in m_plant.
    connect(m_branches, &QComboBox::currentIndexChanged, this, &TfrmBranchPick::branchChosen);
}

void TfrmBranchPick::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window is kept between uses, so buttons left disabled by a run and an old status message
    // are reset here.
    m_set->setEnabled(true);
    m_exit->setEnabled(true);
    m_status->clearMessage();
    m_matlPath = App().matlPath;
    m_plant = Settings().text(Section::Settings, QStringLiteral("Plant"));
    m_path->setText(m_matlPath);
    // The list is rebuilt on every show, so a path or branch changed elsewhere since the last use
    // is picked up.
    fillBranches();
}

bool TfrmBranchPick::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_path && event->type() == QEvent::MouseButtonRelease) {
        chooseMaterialDatabase();
        // Returning true consumes the release, so the label does nothing further with it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBranchPick::fillBranches() {
    // Signals are blocked so that clearing and refilling the list cannot reach branchChosen and
    // overwrite m_plant with an empty or temporary entry.
    const QSignalBlocker blocker(m_branches);
    m_branches->clear();
    // A path that does not exist leaves the list empty, with no message.
    if (!QFileInfo::exists(m_matlPath))
        return;
    // The connection is opened only when it is not already open; chooseMaterialDatabase closes it
    // first so that a new path gets opened here.
    if (!m_db.aconMatl.isOpen()) {
        if (auto opened = OpenMaterialDatabase(m_db, m_matlPath); !opened) {
            ShowMessageBox(QStringLiteral("Could not open ") + m_matlPath + QStringLiteral("\r\n") + opened.error(),
                           windowTitle(), MessageStyle::IconWarning);
            return;
        }
    }
    const BranchList list = ReadBranches(m_db, m_plant);
    m_branches->addItems(list.entries);
    // The stored branch is preselected through the index that ReadBranches works out from m_plant.
    m_branches->setCurrentIndex(list.selected);
    if (!list.problem.isEmpty())
        ShowMessageBox(list.problem, list.problemCaption, MessageStyle::IconWarning);
}

void TfrmBranchPick::branchChosen() {
    // Index -1 means an empty list or no selection, and it leaves the last branch code untouched.
    if (m_branches->currentIndex() >= 0)
        m_plant = BranchCodeOfEntry(m_branches->currentText());
}

void TfrmBranchPick::chooseMaterialDatabase() {
    const QString chosen = prompter().chooseFile(QStringLiteral("Matl.mdb"), QFileInfo(m_matlPath).absolutePath(),
                                                 QStringLiteral("Sprindle matl file (Matl.mdb)"), false);
    // A cancelled chooser keeps the current path and list.
    if (chosen.isEmpty())
        return;
    m_matlPath = chosen;
    m_path->setText(m_matlPath);
    // The branch data set and the connection are closed so that fillBranches opens the newly
    // chosen file instead of reusing the old connection.
    m_db.adsBranches.close();
    m_db.aconMatl.close();
    fillBranches();
}

void TfrmBranchPick::set() {
    // Without a view there are no parts to mark, so Set does nothing.
    if (m_view == nullptr)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_status->showMessage(QStringLiteral("Searching material data"));
    m_set->setEnabled(false);
    m_exit->setEnabled(false);
    const QString code = BranchCodeOfEntry(m_branches->currentText());
    MarkRun run;
    // The marking runs without returning to the event loop, so the status bar is repainted at once
    // for each message.
    run.status = [this](const QString& text) {
        m_status->showMessage(text);
        m_status->repaint();
    };
    // The initial value is replaced on both branches below; it exists only because the expected
    // type needs something to start from.
    MarkOutcome outcome = std::unexpected(MarkFailure{});
    if (auto opened = OpenMaterialDatabase(m_db, m_matlPath); !opened)
        outcome = std::unexpected(MarkFailure{
            QStringLiteral("Could not open ") + m_matlPath + QStringLiteral("\r\n") + opened.error(), windowTitle()});
    else
        outcome = SetPrintByBranchStock(m_db, *m_view, code, run);
    QApplication::restoreOverrideCursor();
    if (!outcome) {
        m_status->showMessage(QStringLiteral("Nothing changed"));
        ShowMessageBox(outcome.error().text, outcome.error().caption, MessageStyle::IconWarning);
        m_set->setEnabled(true);
        m_exit->setEnabled(true);
        // The branch list lives on the material connection, which Set closed.
        fillBranches();
        return;
    }
    // accept() goes through done(), which closes the material data and stores the path and branch.
    accept();
}

void TfrmBranchPick::done(int result) {
    // Every close, whether by OK, Exit or Escape, closes these data sets and the material
    // connection.
    for (DataSet* ds :
         {&m_db.adsMatl, &m_db.adsAltPentrac, &m_db.adsPipe, &m_db.adsAbbrs, &m_db.adsFinishes, &m_db.adsBranches})
        ds->close();
    m_db.aconMatl.close();
    // The path is stored only when it is not empty and does not begin with "lbl"; the branch code
    // is stored in every case.
    if (!m_matlPath.startsWith(QLatin1String("lbl")) && !m_matlPath.isEmpty()) {
        App().matlPath = m_matlPath;
        Settings().setText(Section::Settings, QStringLiteral("MatlDirFile"), m_matlPath);
    }
    Settings().setText(Section::Settings, QStringLiteral("Plant"), m_plant);
    QDialog::done(result);
}
