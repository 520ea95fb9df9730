#include "UpdateCheckCommand.h"

#include "app/AppState.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>

UpdateCheckCommand::UpdateCheckCommand(QMainWindow* window, QAction* action, std::function<void()> materialReplaced)
    : QObject(window)
    , m_window(window)
    , m_materialReplaced(std::move(materialReplaced)) {
    setObjectName(QStringLiteral("UpdateCheckCommand"));
    if (action)
        connect(action, &QAction::triggered, this, &UpdateCheckCommand::run);
}

void UpdateCheckCommand::run() {
    // Downloads keep the window responsive, so the command could be chosen again meanwhile.
    if (m_running)
        return;
    m_running = true;
    PriceBookUpdateCheck check(App(), *this, PriceBookUpdateHosts());
    check.run();
    setBusy(false);
    m_running = false;
}

void UpdateCheckCommand::setBusy(bool busy) {
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void UpdateCheckCommand::closeProgram() {
    // After the command's handler has returned, so the window is not closed under it.
    if (m_window)
        QMetaObject::invokeMethod(m_window.data(), &QWidget::close, Qt::QueuedConnection);
}

void UpdateCheckCommand::materialDatabaseReplaced() {
    if (m_materialReplaced)
        m_materialReplaced();
}
