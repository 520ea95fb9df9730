#pragma once

#include "checker/PriceBookUpdateCheck.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMainWindow;

// The main window's "Update Check" command: runs the update check of the price book program
// with the window as its host.
class UpdateCheckCommand : public QObject, public UpdateCheckHost {
    Q_OBJECT

public:
    // materialReplaced runs after the material database file was replaced.
    UpdateCheckCommand(QMainWindow* window, QAction* action, std::function<void()> materialReplaced);

    void run();

    void setBusy(bool busy) override;
    void closeProgram() override;
    void materialDatabaseReplaced() override;

private:
    QPointer<QMainWindow> m_window;
    std::function<void()> m_materialReplaced;
    bool m_busy = false;
    bool m_running = false;
};
