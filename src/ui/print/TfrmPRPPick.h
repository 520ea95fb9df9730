#pragma once

#include "print/PrintSettingsFile.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

// The PRP picker: the print settings files of the data folder in an editable list. Saving takes
// any name typed; restoring takes a listed file. "Select" makes the text the designated PRP file
// (kept in the settings) and closes with OK; "Abort" cancels.
class TfrmPRPPick : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPRPPick(PrpPickMode mode, QWidget* parent = nullptr);

    PrpPickMode mode() const { return m_mode; }
    // The files listed when the window came up.
    const PrpPickerList& list() const { return m_list; }
    void reload();
    void select();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void textChanged();

    PrpPickMode m_mode;
    PrpPickerList m_list;
    QLabel* m_prompt = nullptr;
    QComboBox* m_names = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_abort = nullptr;
};
