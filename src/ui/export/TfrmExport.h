#pragma once

#include "export/PartsExport.h"

#include <QDialog>

class Connection;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class RankedBoxes;
class QTreeView;

// What the main window hands the export window.
struct ExportRequest {
    ExportContext context;
    PartsFilters filters;
    ExportBook book;
    Connection* connection = nullptr;
    QString dataFolder;
};

// The export window in one of its four modes: which parts, which columns in which order, and the
// file. "Create" writes the file and closes the window; a failure leaves it open.
class TfrmExport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmExport(const ExportRequest& request, QWidget* parent = nullptr);

    // The choices as the controls hold them.
    ExportChoices choices() const;
    const ExportControls& controls() const { return m_controls; }

    void create();
    void saveSettings();
    void restoreSettings();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void applyControls();
    void showChoices(const ExportChoices& choices);
    void dropBox();
    void setFolder(const QString& folder);
    void revealFolder();
    void fileNameLeft();
    void quotesToggled();
    void showStatus(const QString& text);
    void saveToSettings();

    ExportRequest m_request;
    ExportControls m_controls;
    ExportColumnBoxes m_boxes;
    QString m_folder;
    QString m_mepFolder;

    QCheckBox* m_textFilter = nullptr;
    QCheckBox* m_category = nullptr;
    QCheckBox* m_group = nullptr;
    QCheckBox* m_title = nullptr;
    QCheckBox* m_quotes = nullptr;
    QCheckBox* m_removeSpaces = nullptr;
    QLabel* m_replaceLabel = nullptr;
    QLineEdit* m_replaceChar = nullptr;
    QCheckBox* m_price2nd = nullptr;
    RankedBoxes* m_ordering = nullptr;
    QLineEdit* m_fileName = nullptr;
    QLabel* m_folderLabel = nullptr;
    QComboBox* m_drives = nullptr;
    QTreeView* m_folders = nullptr;
    QFileSystemModel* m_folderModel = nullptr;
    QPushButton* m_createButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QStatusBar* m_status = nullptr;

    bool m_running = false;
    bool m_revealFolder = true;
};
