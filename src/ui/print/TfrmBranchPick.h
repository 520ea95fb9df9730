#pragma once

#include <QDialog>

class DataSet;
class QComboBox;
class QLabel;
class QPushButton;
class QStatusBar;
class TDBmod;

// "Set Print by Location": the material database, the branch list, and Set, which marks the
// listed parts as printable when the chosen branch stocks them and closes with OK. The main window
// creates it once and keeps it.
class TfrmBranchPick : public QDialog {
    Q_OBJECT

public:
    explicit TfrmBranchPick(TDBmod& db, QWidget* parent = nullptr);

    // The parts listed in the main window, which Set marks.
    void setView(const DataSet* view) { m_view = view; }

    void fillBranches();
    void set();
    // A click on the path: another material database.
    void chooseMaterialDatabase();
    // Closing the window any way: the material data is closed, the path and branch are kept.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void branchChosen();

    TDBmod& m_db;
    const DataSet* m_view = nullptr;
    QString m_matlPath;
    QString m_plant;
    QLabel* m_path = nullptr;
    QComboBox* m_branches = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_exit = nullptr;
    QStatusBar* m_status = nullptr;
};
