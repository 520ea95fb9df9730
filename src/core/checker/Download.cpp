/*
 * Fetches one URL into a file while keeping the caller's thread responsive, and falls back through
 * proxy routes when nothing answers. DownloadWithProgress and RemoteFileSize try the environment's
 * proxies first, then the stored manual proxy, and DownloadWithProgress may finally ask the user
 * once per run. Each try goes through fetch or a HEAD request; both hand their reply to runReply,
 * whose stall timer, deadline and abort polling decide when a transfer ends early. The stall and
 * deadline seconds and the proxyAsked flag are process-wide state shared by every download.
 */
#include "Download.h"

#include "shared/Prompter.h"
#include "shared/Updating.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Seconds without reply activity before runReply aborts; it is read on each call, so
// SetDownloadStallSeconds applies to the next download.
int stallSeconds = 30;
// Base of the overall deadline that runReply computes; the expected size adds to it.
int deadlineSeconds = 120;
// Set once the proxy question has been shown in this process; only ResetProxyQuestion clears it.
bool proxyAsked = false;
// The slowest rate a download of known size is given time for.
constexpr qint64 slowestBytesPerSecond = 16 * 1024;

// The User-Agent sent with downloads is the running executable's file name.
QString agentName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// Kept in the user's generic config location rather than the program folder, so the manual proxy
// is found by later runs and needs no write access beside the program.
QString proxySettingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/HalvornPricing/ManualProxy.ini");
}

void useEnvironmentProxies() {
    // The first attempt goes through the proxies of the environment (http_proxy and the like).
    static const bool done = [] {
        // Runs once per process through the static initializer, so every later call changes
        // nothing.
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return true;
    }();
    Q_UNUSED(done);
}

// An error the server sent as its answer, as opposed to a failed transfer.
bool isServerAnswer(QNetworkReply::NetworkError error) {
    // NoError and the two listed ranges count as a server's reply, so fetch reports ok even for a
    // page with an error status and leaves the status check to its callers.
    const int code = int(error);
    return code == 0 || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

// Only these failures, and only with no HTTP status, send the caller on to the next proxy route;
// any other failure is final.
bool isUnreachable(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return int(error) >= 101 && int(error) <= 199; // the proxy itself failed
    }
}

// Outcome of one route: unreachable tells DownloadWithProgress whether to try the next proxy,
// while result is what the caller finally gets.
struct Attempt {
    DownloadResult result;
    bool unreachable = false; // nothing answered: another route may work
};

// The cache is bypassed both by the Qt attribute and by the header, so a stale list or archive is
// not served from a cache; redirects are followed only when they do not drop from HTTPS to HTTP.
QNetworkRequest makeRequest(const QUrl& url, const QString& agent) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// How a reply ended early, when it did.
struct ReplyEnd {
    // Set when the stall timer or the deadline fired; aborted instead marks the abort flag or an
    // event loop that ended before the reply did.
    bool timedOut = false;
    bool aborted = false;
};

// Runs the reply to its end in a local event loop; the stall timer, the overall deadline and the
// abort flag end it early. onData runs for every block; it returns false to stop the transfer.
void runReply(QNetworkReply* reply, qint64 expectedSize, ReplyEnd& end, const std::function<bool()>& onData) {
    QEventLoop loop;
    QTimer stall;
    stall.setSingleShot(true);
    // Clamped again because stallSeconds is a plain global; the timer restarts on every block and
    // on header changes, so it measures silence, not total time.
    stall.setInterval(std::max(1, stallSeconds) * 1000);
    QTimer deadline;
    deadline.setSingleShot(true);
    // Example with the default settings: an expected size of 4,194,304 bytes adds 256 seconds to
    // 120, giving 376 seconds.
    const qint64 allowed =
        qint64(std::max(1, deadlineSeconds)) + std::max<qint64>(0, expectedSize) / slowestBytesPerSecond;
    // QTimer takes an int of milliseconds, so the value is capped at the largest int instead of
    // overflowing for a huge expected size.
    deadline.setInterval(int(std::min<qint64>(allowed * 1000, std::numeric_limits<int>::max())));
    QTimer abortPoll;
    // Polled every 100 ms so Abort also works while no data arrives and readyRead never fires.
    abortPoll.setInterval(100);
    const auto timeOut = [&] {
        end.timedOut = true;
        reply->abort();
    };
    QObject::connect(&stall, &QTimer::timeout, reply, timeOut);
    QObject::connect(&deadline, &QTimer::timeout, reply, timeOut);
    QObject::connect(&abortPoll, &QTimer::timeout, reply, [&] {
        if (UpdatingAbortRequested()) {
            end.aborted = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        stall.start();
        // Checked on each block too, so a fast stream stops without waiting for the next poll.
        if (UpdatingAbortRequested()) {
            end.aborted = true;
            reply->abort();
            return;
        }
        // Aborting makes the reply emit finished, which quits the loop; the caller learns why from
        // the flags its own onData set.
        if (onData && !onData())
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] { stall.start(); });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    stall.start();
    deadline.start();
    abortPoll.start();
    // A reply that already finished emitted finished before this connection existed, so entering
    // the loop would wait until a timer fired.
    if (!reply->isFinished())
        loop.exec();
    // The program is quitting (every event loop was told to end): the answer is incomplete.
    if (!reply->isFinished()) {
        end.aborted = true;
        reply->abort();
    }
}

// Writes through QSaveFile, so the target appears only on commit; every block passes the
// announced-length, size-limit and write checks before it is counted.
Attempt fetch(const QUrl& url, const QString& target, const DownloadOptions& options,
              const std::optional<QNetworkProxy>& proxy) {
    Attempt attempt;
    DownloadResult& result = attempt.result;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target);
        return attempt;
    }
    // A fresh manager per attempt keeps a proxy set for one route out of the next.
    QNetworkAccessManager manager;
    if (proxy)
        manager.setProxy(*proxy);
    QNetworkReply* reply = manager.get(makeRequest(url, agentName()));
    ReplyEnd end;
    bool writeFailed = false;
    bool firstBlock = true;
    // Example: maxBytes 1000 with 900 bytes saved rejects a 200-byte block, since 1100 passes the
    // limit; maxBytes 0 never rejects.
    const auto overLimit = [&](qint64 more) { return options.maxBytes > 0 && result.bytes + more > options.maxBytes; };
    runReply(reply, options.expectedSize, end, [&] {
        // A server that announces more than may come is not read at all.
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (options.maxBytes > 0 && announced.isValid() && announced.toLongLong() > options.maxBytes) {
            result.tooLarge = true;
            return false;
        }
        const QByteArray block = reply->readAll();
        // An empty read is not an error; the transfer simply continues.
        if (block.isEmpty())
            return true;
        if (overLimit(block.size())) {
            result.tooLarge = true;
            return false;
        }
        if (file.write(block) != block.size()) {
            writeFailed = true;
            return false;
        }
        result.bytes += block.size();
        if (firstBlock) {
            firstBlock = false;
            if (options.dataArrived)
                options.dataArrived();
        }
        // Example: 50,000 of 200,000 expected bytes gives 25; more bytes than expected stay at
        // 100.
        if (options.progress && options.expectedSize > 0)
            options.progress(
                int(std::min<qint64>(100, std::llround(double(result.bytes) * 100.0 / double(options.expectedSize)))));
        if (options.received)
            options.received(result.bytes);
        return true;
    });
    result.aborted = end.aborted;
    const bool timedOut = end.timedOut;
    // What is left after the last readyRead.
    if (!result.aborted && !timedOut && !writeFailed && !result.tooLarge) {
        const QByteArray rest = reply->readAll();
        if (overLimit(rest.size()))
            result.tooLarge = true;
        else if (!rest.isEmpty()) {
            writeFailed = file.write(rest) != rest.size();
            result.bytes += rest.size();
        }
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.httpStatus = status.isValid() ? status.toInt() : 0;
    const QNetworkReply::NetworkError error = reply->error();
    result.timedOut = timedOut;
    // The checks run in this order, so an abort hides a size overrun and a timeout counts only
    // when nothing earlier explains the end.
    if (result.aborted) {
        result.error = QStringLiteral("The download was aborted.");
    } else if (result.tooLarge) {
        result.error = QStringLiteral("The server sent more than expected for ") + url.fileName() + QLatin1Char('.');
    } else if (writeFailed) {
        result.error = QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target);
    } else if (timedOut) {
        result.error = QStringLiteral("The server stopped answering, or answered too slowly.");
        // A timeout is unreachable only when not one byte and no HTTP status came, so a slow
        // server that did answer is not retried through a proxy.
        attempt.unreachable = result.bytes == 0 && result.httpStatus == 0;
    } else if (result.httpStatus > 0 && isServerAnswer(error)) {
        // Here ok means a server answered, whatever its status; callers compare httpStatus and the
        // content.
        result.ok = true;
    } else {
        result.error = reply->errorString();
        attempt.unreachable = result.httpStatus == 0 && isUnreachable(error);
    }
    delete reply;
    // commit moves the temporary file onto target; if that fails the download is reported as a
    // write failure although every byte arrived.
    if (result.ok && !file.commit()) {
        result.ok = false;
        result.error = QStringLiteral("Cannot write ") + QDir::toNativeSeparators(target);
    }
    // Any failure discards the temporary file, leaving target absent, since DownloadWithProgress
    // removed it beforehand.
    if (!result.ok)
        file.cancelWriting();
    return attempt;
}

// Only HTTP proxies are built; an address ParseProxyAddress refuses yields no proxy, so that route
// is skipped.
std::optional<QNetworkProxy> proxyFrom(const QString& address) {
    QString host;
    quint16 port = 0;
    if (!ParseProxyAddress(address, host, port))
        return std::nullopt;
    return QNetworkProxy(QNetworkProxy::HttpProxy, host, port);
}

} // namespace

bool ParseProxyAddress(const QString& text, QString& host, quint16& port) {
    QString address = text.trimmed();
    // A typed "http://proxy:8080/" means the same proxy.
    if (const qsizetype scheme = address.indexOf(QLatin1String("://")); scheme >= 0)
        address = address.mid(scheme + 3);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    host = colon < 0 ? address : address.left(colon);
    bool ok = false;
    const int number = colon < 0 ? 80 : address.mid(colon + 1).toInt(&ok);
    port = quint16(colon < 0 || !ok || number <= 0 || number > 65535 ? 80 : number);
    // Only an empty host, or one with characters other than letters, digits, dot, hyphen or
    // underscore, is refused; the port never fails the parse.
    if (host.isEmpty())
        return false;
    for (const QChar c : std::as_const(host)) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

QString ManualProxyAddress() {
    QSettings settings(proxySettingsPath(), QSettings::IniFormat);
    // Empty when the file or the key does not exist.
    return settings.value(QStringLiteral("ManualProxy/Address")).toString().trimmed();
}

bool StoreManualProxyAddress(const QString& address) {
    QSettings settings(proxySettingsPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("ManualProxy/Address"), address);
    // sync writes at once, so status tells whether the file could be written; DownloadWithProgress
    // ignores this result.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

void ResetProxyQuestion() {
    proxyAsked = false;
}

int DownloadStallSeconds() {
    return stallSeconds;
}

void SetDownloadStallSeconds(int seconds) {
    stallSeconds = std::max(1, seconds);
}

int DownloadDeadlineSeconds() {
    return deadlineSeconds;
}

void SetDownloadDeadlineSeconds(int seconds) {
    deadlineSeconds = std::max(1, seconds);
}

DownloadResult DownloadWithProgress(const QUrl& url, const QString& target, const DownloadOptions& options) {
    useEnvironmentProxies();
    // An Abort of an earlier download must not end this one.
    SetUpdatingAbortRequested(false);
    // Write permission is added first so a read-only leftover can still be removed; a failed
    // download then leaves no old file to be mistaken for the new one.
    if (QFileInfo::exists(target)) {
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteUser);
        QFile::remove(target);
    }
    // First route: no explicit proxy, so the manager uses the environment's proxies enabled above.
    Attempt attempt = fetch(url, target, options, std::nullopt);
    if (!attempt.unreachable)
        return attempt.result;
    const QString stored = ManualProxyAddress();
    // Second route: the stored address, skipped when it is empty or unusable.
    if (const std::optional<QNetworkProxy> proxy = proxyFrom(stored)) {
        attempt = fetch(url, target, options, proxy);
        if (!attempt.unreachable)
            return attempt.result;
    }
    // Asked once per run: a computer that is simply offline should not ask at every request.
    if (proxyAsked)
        return attempt.result;
    proxyAsked = true;
    // The text box is prefilled with the stored address, or with a sample when none is stored.
    QString typed = stored.isEmpty() ? QStringLiteral("192.168.1.1:80") : stored;
    // Cancelling the dialog returns the last failed attempt.
    if (!prompter().inputText(QStringLiteral("Proxy info"),
                              QStringLiteral("Unable to reach the update server.\nProxy address and port "
                                             "(for example 192.168.1.1:80):"),
                              typed))
        return attempt.result;
    const std::optional<QNetworkProxy> proxy = proxyFrom(typed);
    if (!proxy)
        return attempt.result;
    attempt = fetch(url, target, options, proxy);
    // Remembered only when it worked; failing to store it means the question comes again.
    if (!attempt.unreachable)
        StoreManualProxyAddress(typed.trimmed());
    return attempt.result;
}

bool DownloadFile(const QUrl& url, const QString& target) {
    return DownloadWithProgress(url, target).ok;
}

// Sends a HEAD request with no expected size, so only the base deadline applies; it retries only
// through the stored manual proxy and never asks the user.
qint64 RemoteFileSize(const QUrl& url, int* httpStatus) {
    useEnvironmentProxies();
    if (httpStatus)
        *httpStatus = 0;
    auto ask = [&url, httpStatus](const std::optional<QNetworkProxy>& proxy, bool& unreachable) -> qint64 {
        QNetworkAccessManager manager;
        if (proxy)
            manager.setProxy(*proxy);
        QNetworkReply* reply = manager.head(makeRequest(url, QStringLiteral("Host Agent")));
        ReplyEnd end;
        runReply(reply, 0, end, {});
        const bool timedOut = end.timedOut;
        const bool aborted = end.aborted;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // Unreachable needs no status and no abort, plus a timeout or a failure isUnreachable
        // accepts; an aborted request is not retried.
        unreachable = !status.isValid() && !aborted && (timedOut || isUnreachable(reply->error()));
        if (httpStatus)
            *httpStatus = status.isValid() ? status.toInt() : 0;
        delete reply;
        if (!status.isValid() || aborted)
            return -1;
        return length.isValid() ? length.toLongLong() : 0;
    };
    bool unreachable = false;
    qint64 size = ask(std::nullopt, unreachable);
    if (unreachable) {
        if (const std::optional<QNetworkProxy> proxy = proxyFrom(ManualProxyAddress()))
            size = ask(proxy, unreachable);
    }
    return size;
}
