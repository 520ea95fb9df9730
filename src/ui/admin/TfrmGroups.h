#pragma once

#include "admin/GroupFactors.h"

#include <QDialog>

class QAbstractTableModel;
class QTableView;
class TDBmod;

// "Groups": the part groups of the groups database (the data module's adsGroups) with their list
// mark-up and on-factor discount, the two factors editable. The result is Accepted exactly when
// something changed.
class TfrmGroups : public QDialog {
    Q_OBJECT

public:
    explicit TfrmGroups(TDBmod& db, QWidget* parent = nullptr);
    ~TfrmGroups() override;

    QTableView* grid() const { return m_grid; }
    GroupFactorEditor& editor() { return m_editor; }

    void done(int result) override;

private:
    void commitEdit();

    GroupFactorEditor m_editor;
    QAbstractTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    bool m_leaving = false;
};
