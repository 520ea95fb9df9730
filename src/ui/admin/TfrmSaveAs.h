#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "Save As": a byte-for-byte copy of the open book under another name or folder. Accepted when
// the copy is there; the caller then opens it as the current book.
class TfrmSaveAs : public QDialog {
    Q_OBJECT

public:
    // sourcePath: the open book (price book folder + current file name).
    explicit TfrmSaveAs(const QString& sourcePath, QWidget* parent = nullptr);

    QString targetFolder() const { return m_folder; }
    QString fileName() const;
    void setTargetFolder(const QString& folder);
    void save();
    // Run before the file is copied: the open book lets go of its file.
    void setBeforeCopy(std::function<void()> beforeCopy) { m_beforeCopy = std::move(beforeCopy); }

private:
    void nameChanged();
    void nameLeft();
    void chooseFolder();

    std::function<void()> m_beforeCopy;
    QString m_source;
    QString m_folder;
    QLabel* m_folderLink = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
};
