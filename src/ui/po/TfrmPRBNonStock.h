#pragma once

#include "po/OtherInformation.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Other Information": free text for material the price book does not hold, with the order's
// job name and PO number. The last text entered is kept in the PO folder for "Retrieve last entry".
class TfrmPRBNonStock : public QDialog {
    Q_OBJECT

public:
    enum class Mode {
        NewOrderFile, // while a QPO file is created: job name and PO number, empty text
        Review,       // from the PO print: the saved text, without the job fields
    };

    TfrmPRBNonStock(const QString& poFolder, Mode mode, QWidget* parent = nullptr);

    // What the user left in the window (the job fields trimmed).
    OtherInformation information() const;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void retrieveLastEntry();
    void finish();

    QString m_savedPath;
    bool m_finished = false;
    QLabel* m_prompt = nullptr;
    QGroupBox* m_jobInfo = nullptr;
    QLineEdit* m_jobName = nullptr;
    QLineEdit* m_poNumber = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_retrieve = nullptr;
};
