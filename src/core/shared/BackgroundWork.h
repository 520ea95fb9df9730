#pragma once

#include <QString>

#include <functional>

// What a job on a worker thread tells the Updating window. Safe to call from the worker: the
// texts wait for the calling thread, which shows them in the order they were given.
class WorkProgress {
public:
    virtual ~WorkProgress() = default;
    virtual void line1(const QString& text) = 0;
    virtual void line2(const QString& text) = 0;
};

// Runs work on a worker thread while the calling thread keeps its windows drawn: it processes
// pending events, except user input (nothing can be started or closed meanwhile), and passes
// each progress text to the Updating window (Updating.h). An exception of the work is thrown
// again here. Without an application object the work runs on the calling thread.
void RunWithProgress(const std::function<void(WorkProgress&)>& work);

// True while such work runs: deferred requests that arrive meanwhile wait for it.
bool BackgroundWorkRunning();
