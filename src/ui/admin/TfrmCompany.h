#pragma once

#include <QDialog>
#include <QPoint>

#include <functional>
#include <memory>

class CompanyList;
class CompanyTableModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TDBmod;

// The company window: the company list of the company database as a chooser ("Company
// Selection") or for the generation of the customers' price books ("Generate PRB files").
class TfrmCompany : public QDialog {
    Q_OBJECT

public:
    enum class Mode {
        Chooser,            // "Select" makes the focused company the current company
        ChooserSpreadsheet, // the same, for spreadsheet print settings (print file columns hidden)
        Generation,         // marks, groups and the generation run
    };

    // bookCompany: System.Company of the open book (the chooser starts on that company).
    TfrmCompany(TDBmod& db, Mode mode, const QString& dataFolder, const QString& bookCompany = QString(),
                QWidget* parent = nullptr);
    ~TfrmCompany() override;

    QTableView* grid() const { return m_grid; }
    CompanyTableModel* model() const { return m_model; }
    CompanyList& list() { return *m_list; }

    void selectCompany();
    void addCompany();
    void deleteCompany();
    void markHighlighted(bool selected);
    void selectGroup();
    // What "Create Selected PRB files" starts (the generation run of the main window); the button
    // is enabled once it is set.
    void setGeneration(std::function<void()> run);
    void createSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void applyMode();
    void enableButtons();
    void focusId(qint64 id);
    void keepScrollAcrossReload();
    void chooseFileForCell(const QModelIndex& index);

    TDBmod& m_db;
    Mode m_mode;
    std::function<void()> m_generation;
    QString m_dataFolder;
    std::unique_ptr<CompanyList> m_list;
    CompanyTableModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_selectHighlighted = nullptr;
    QPushButton* m_unselectHighlighted = nullptr;
    QWidget* m_groupPanel = nullptr;
    QLineEdit* m_group = nullptr;
    // Where the grid was before the list was read again.
    QPoint m_scrolled;
    int m_column = -1;
};
