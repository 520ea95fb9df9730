#pragma once

#include "admin/CategoryList.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAbstractTableModel;
class QTableView;
class TDBmod;

// "Categories": the category list of the open book (the data module's adsCategories), edited in
// place. Leaving the window after a change gives every price book of the price book folder the
// same list; the result is Accepted exactly when something changed.
class TfrmCat : public QDialog {
    Q_OBJECT

public:
    TfrmCat(TDBmod& db, const QString& prbFolder, QWidget* parent = nullptr);
    ~TfrmCat() override;

    QTableView* grid() const { return m_grid; }
    CategoryEditor& editor() { return m_editor; }
    // What the last copy into the folder's books did.
    const CategoryCopyReport& report() const { return m_report; }
    // Told each book's file name while the folder is updated.
    void setProgress(std::function<void(const QString&)> progress) { m_progress = std::move(progress); }

    void addCategory();
    void deleteCategory();

    void done(int result) override;

private:
    void commitEdit();
    void copyToFolder();

    TDBmod& m_db;
    QString m_prbFolder;
    CategoryEditor m_editor;
    QAbstractTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    CategoryCopyReport m_report;
    std::function<void(const QString&)> m_progress;
    bool m_leaving = false;
};
