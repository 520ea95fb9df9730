#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The borderless start-up window: title, version, support and system lines, the folders, the
// latest start-up step and a notice when disk space runs low.
class TFrmSplash : public QWidget {
    Q_OBJECT

public:
    explicit TFrmSplash(QWidget* parent = nullptr);
    ~TFrmSplash() override;

    void showTrace(const QString& text);

    // The low-space notice on its button: a mount path too long for the window is shortened in
    // its middle, and the whole text stays in the button's tooltip.
    void showDiskWarning(const QString& text, const QString& volume);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillCaptions();
    void checkDiskSpace();
    void fitTitle();

    qint64 m_freeMb = 0;
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
    QLabel* m_materialTable = nullptr;
    QLabel* m_credit = nullptr;
    QLabel* m_support = nullptr;
    QLabel* m_osName = nullptr;
    QLabel* m_statistics = nullptr;
    QLabel* m_exeFolder = nullptr;
    QLabel* m_mdbFolder = nullptr;
    QLabel* m_userDataFolder = nullptr;
    QLabel* m_trace = nullptr;
    QPushButton* m_warning = nullptr;
};
