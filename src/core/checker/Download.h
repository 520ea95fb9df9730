#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Downloads over HTTP(S) for the update check and the checker. Everything runs on the caller's
// thread: the call waits in a local event loop, so windows repaint and "Abort" can be pressed.
// Blocks are written to the target as they arrive. The process-wide abort flag of the Updating
// window stops a download.

struct DownloadOptions {
    // Length the server announced; the progress callback runs only when it is above 0.
    qint64 expectedSize = 0;
    // The most the answer may hold (0: no limit); a longer answer fails and nothing is kept.
    qint64 maxBytes = 0;
    std::function<void(int percent)> progress;
    // Once, when the first block arrives (the caller hides its "check your firewall" label).
    std::function<void()> dataArrived;
    // After every block with the bytes so far.
    std::function<void(qint64 bytes)> received;
};

struct DownloadResult {
    bool ok = false;       // a complete answer was saved and the download was not aborted
    bool aborted = false;  // the abort flag stopped it
    bool timedOut = false; // the server stopped sending, or the whole download took too long
    bool tooLarge = false; // the answer passed maxBytes
    int httpStatus = 0;    // 0 when no server answered
    qint64 bytes = 0;
    QString error; // what went wrong, for messages and logs
};

// Saves what the server answers (an error page too: callers check the content) to target,
// deleting any earlier file first. The answer is written under a temporary name and renamed only
// when it is complete. The abort flag is cleared first, and every download has an overall
// deadline (DownloadDeadlineSeconds, plus a second for every 16 KiB of the expected size), so a
// server that trickles ends like one that stalls. When the server cannot be reached directly (or through the
// proxy of the environment), the manual proxy setting is tried, then the user is asked once per
// run for a proxy, which is remembered when it works.
DownloadResult DownloadWithProgress(const QUrl& url, const QString& target, const DownloadOptions& options = {});
bool DownloadFile(const QUrl& url, const QString& target);

// The length the server announces for the file: -1 when the request cannot be made, 0 when the
// server does not say. status, when given, receives the HTTP status (0 when none answered).
qint64 RemoteFileSize(const QUrl& url, int* status = nullptr);

// Seconds without a byte after which a download counts as failed (30 unless changed).
int DownloadStallSeconds();
void SetDownloadStallSeconds(int seconds);

// The deadline of a download of unknown or small size (120 unless changed).
int DownloadDeadlineSeconds();
void SetDownloadDeadlineSeconds(int seconds);

// The proxy question comes once per run; a test that wants it again starts a new "run".
void ResetProxyQuestion();

// The manual proxy, "host:port", remembered for later runs. Empty when none.
QString ManualProxyAddress();
bool StoreManualProxyAddress(const QString& address);
// Splits "host:port" (port 80 when missing or not a number); false for an unusable text.
bool ParseProxyAddress(const QString& text, QString& host, quint16& port);
