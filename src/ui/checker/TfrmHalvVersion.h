#pragma once

#include "checker/VersionChecker.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The version checker's window: the chosen program's published and installed versions, and the
// buttons that update it. A popup without title bar, dragged by its face.
class TfrmHalvVersion : public QWidget, public CheckerView {
    Q_OBJECT

public:
    // arguments: the program's command line without the program name.
    TfrmHalvVersion(const VersionChecker::Environment& environment, const QStringList& arguments,
                    QWidget* parent = nullptr);

    VersionChecker& checker() { return m_checker; }

    // What the checker shows while it works.
    void setControlsEnabled(bool enabled) override;
    void setStatus(int line, const QString& text, bool visible) override;
    void showProgress(bool show) override;
    void setProgress(int percent) override;
    void showAbort(bool show) override;

public Q_SLOTS:
    // The unattended update of command-line mode, posted once the window is shown.
    void UnattendedUpdate();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void formShow();
    void refresh();
    void readVersionList();
    void selfUpdateCheck();
    void cboAppChange(int index);
    void chkBetaClick(bool checked);
    void lblAppEXEClick();
    void btnUpdateClick();
    void btnWebsiteClick();

    VersionChecker m_checker;
    bool m_shown = false;
    bool m_closing = false;
    QPoint m_dragOffset;
    QLabel* m_caption = nullptr;
    QLabel* m_ownVersion = nullptr;
    QComboBox* m_apps = nullptr;
    QLabel* m_officialLabel = nullptr;
    QLabel* m_published = nullptr;
    QLabel* m_exePath = nullptr;
    QLabel* m_exeLabel = nullptr;
    QLabel* m_exeVersion = nullptr;
    QCheckBox* m_beta = nullptr;
    QPushButton* m_website = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_abort = nullptr;
    QLabel* m_status2 = nullptr;
    QLabel* m_status3 = nullptr;
    QProgressBar* m_progress = nullptr;
};
