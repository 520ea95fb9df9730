#include "BackgroundWork.h"

#include "Updating.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

int running = 0;

// The texts of the worker, kept until the calling thread shows them.
class QueuedProgress final : public WorkProgress {
public:
    void line1(const QString& text) override { push(1, text); }
    void line2(const QString& text) override { push(2, text); }

    void finish() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
    }

    // Waits a little for news; true once the work has ended and every text was taken.
    bool waitAndShow(std::chrono::milliseconds wait) {
        std::deque<std::pair<int, QString>> lines;
        bool done = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, wait, [this] { return m_done || !m_lines.empty(); });
            lines.swap(m_lines);
            done = m_done;
        }
        for (const auto& [line, text] : lines)
            (line == 1 ? SetUpdatingLine1 : SetUpdatingLine2)(text);
        return done;
    }

private:
    void push(int line, const QString& text) {
        {
            const std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line, text);
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<int, QString>> m_lines;
    bool m_done = false;
};

// Direct texts when the work runs on the calling thread.
class DirectProgress final : public WorkProgress {
public:
    void line1(const QString& text) override { SetUpdatingLine1(text); }
    void line2(const QString& text) override { SetUpdatingLine2(text); }
};

class RunningScope {
public:
    RunningScope() { ++running; }
    ~RunningScope() { --running; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;
};

} // namespace

void RunWithProgress(const std::function<void(WorkProgress&)>& work) {
    RunningScope scope;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread()) {
        DirectProgress progress;
        work(progress);
        return;
    }
    QueuedProgress progress;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
        progress.finish();
    });
    // The window gets its paint and expose events between the texts; user input waits.
    while (true) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        if (progress.waitAndShow(std::chrono::milliseconds(20)))
            break;
    }
    worker.join();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (failure)
        std::rethrow_exception(failure);
}

bool BackgroundWorkRunning() {
    return running > 0;
}
