#pragma once

#include <QDialog>

class Connection;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// "Export PO CSV File": the ordered quantities of the open book as a two-column CSV file for the
// distributor's ordering system, under a name and in a folder the user picks. The file opens on
// the desktop once written.
class TfrmExportPO : public QDialog {
    Q_OBJECT

public:
    // bookFileName: the open book's file name ("Acme.prb"), which the default file name starts with.
    TfrmExportPO(Connection& book, const QString& bookFileName, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void create();
    void chooseFolder();
    void replaceCharDone();
    void saveSettings();
    void setWorking(bool working);

    Connection& m_book;
    QString m_folder;
    QLineEdit* m_fileName = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLineEdit* m_replaceChar = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_exit = nullptr;
    QStatusBar* m_status = nullptr;
};
