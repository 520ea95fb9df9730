/*
 * Runs the download code against a local UpdateServer that serves files from a temporary folder.
 * initTestCase clears the proxy variables, writes a 300000-byte payload, starts the server and
 * shortens the stall timeout to 2 s; init clears the shared abort flag before each test. The tests
 * check the saved file, progress, status codes, aborts, stalls, size caps and deadlines, the
 * one-time proxy question, HTTPS trust and proxy text parsing. Qt Test runs the slots in
 * declaration order, so the slot that quits the application must stay last.
 */
#include "TestEnvironment.h"
#include "UpdateServer.h"

#include "checker/Download.h"
#include "shared/Updating.h"

#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QTest>

#include <algorithm>

// Downloads against a real server on the loopback interface.
class TestDownload : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Proxies of the machine running the tests must not come between the test and its server.
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        QVERIFY(m_root.isValid());
        m_files = m_root.filePath(QStringLiteral("www"));
        QDir().mkpath(m_files);
        m_payload.resize(300000);
        for (qsizetype i = 0; i < m_payload.size(); ++i)
            m_payload[i] = char((i * 131 + i / 977) % 256);
        QFile file(m_files + QStringLiteral("/HalvornPricing.zip"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_payload);
        file.close();
        QVERIFY(m_server.start(m_files));
        // A short stall timeout keeps aStallingServerTimesOut fast; it holds for every later test
        // in this process.
        SetDownloadStallSeconds(2);
    }
    // The abort flag is global and outlives a download, so each test starts with it cleared.
    void init() { SetUpdatingAbortRequested(false); }

    void savesTheFileWithProgress() {
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("Download.zip");
        // The target already holds other bytes, so comparing it with m_payload afterwards proves
        // the download replaced it.
        env.writeFile(target, "an older download");
        const QUrl url(m_server.base() + QStringLiteral("/HalvornPricing.zip"));
        // RemoteFileSize sends the HEAD request that the request log is checked for below.
        QCOMPARE(RemoteFileSize(url), m_payload.size());
        QList<int> percents;
        int arrivals = 0;
        DownloadOptions options;
        options.expectedSize = m_payload.size();
        options.progress = [&](int percent) { percents << percent; };
        options.dataArrived = [&] { ++arrivals; };
        const DownloadResult result = DownloadWithProgress(url, target, options);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.httpStatus, 200);
        QCOMPARE(FileBytes(target), m_payload);
        // dataArrived must fire exactly once for the whole transfer, not once per received block.
        QCOMPARE(arrivals, 1);
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.last(), 100);
        // Progress may repeat a value but never goes backwards, and it finishes at 100.
        QVERIFY(std::is_sorted(percents.cbegin(), percents.cend()));
        // The server saw the program's own name as agent, and "Host Agent" for the length.
        const QStringList requests = m_server.requests();
        // The server logs each request as method, path, user agent and route, where "direct" means
        // no proxy was used.
        QVERIFY(requests.contains(QStringLiteral("HEAD /HalvornPricing.zip Host Agent direct")));
        QVERIFY(requests.contains(QStringLiteral("GET /HalvornPricing.zip tst_Download direct")));
    }

    void errorPagesAreSavedForTheCallerToJudge() {
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("Halvorn.ini");
        const DownloadResult result =
            DownloadWithProgress(QUrl(m_server.base() + QStringLiteral("/Versions.txt")), target);
        // ok means the transfer finished; an HTTP error status is still saved as the file's body,
        // and the caller must inspect httpStatus.
        QVERIFY(result.ok);
        QCOMPARE(result.httpStatus, 404);
        QVERIFY(FileBytes(target).contains("404"));
    }

    void abortStopsPartWayAndKeepsNothing() {
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("Download.zip");
        DownloadOptions options;
        qint64 seen = 0;
        // The user presses "Abort" once the first blocks are in.
        options.received = [&](qint64 bytes) {
            seen = bytes;
            SetUpdatingAbortRequested(true);
        };
        const DownloadResult result = DownloadWithProgress(
            QUrl(m_server.base(QStringLiteral("/slow")) + QStringLiteral("/HalvornPricing.zip")), target, options);
        QVERIFY(!result.ok);
        QVERIFY(result.aborted);
        QVERIFY(seen > 0 && seen < m_payload.size());
        QVERIFY(!QFileInfo::exists(target));
    }

    void aStallingServerTimesOut() {
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("Download.zip");
        // Under /stall the server stops sending, and the 2 s stall timeout from initTestCase must
        // end the download as timedOut, not as aborted.
        const DownloadResult result = DownloadWithProgress(
            QUrl(m_server.base(QStringLiteral("/stall")) + QStringLiteral("/HalvornPricing.zip")), target);
        QVERIFY(!result.ok);
        QVERIFY(result.timedOut);
        QVERIFY(!result.aborted);
        QVERIFY(!QFileInfo::exists(target));
    }

    // Every download is capped and has a deadline: a server cannot fill the disk or keep the
    // program waiting by sending slowly.
    void limitsEndHostileAnswers_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("timedOut");
        // The endless answer has no end, so only the 256 KiB cap stops it.
        QTest::newRow("endless list") << QStringLiteral("/endless/Versions.txt") << qint64(256 * 1024) << true << false;
        // The full 300000-byte file is refused because its announced length is above the 1000-byte
        // cap.
        QTest::newRow("announced too long") << QStringLiteral("/HalvornPricing.zip") << qint64(1000) << true << false;
        // maxBytes 0 means no cap here, so only the 3 s deadline can end the trickling answer.
        QTest::newRow("trickling") << QStringLiteral("/trickle/HalvornPricing.zip") << qint64(0) << false << true;
    }
    void limitsEndHostileAnswers() {
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QFETCH(bool, tooLarge);
        QFETCH(bool, timedOut);
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("Download.zip");
        // The deadline is lowered for this test and restored before any check, so a failing check
        // cannot leave the other tests running with a 3 s deadline.
        SetDownloadDeadlineSeconds(3);
        DownloadOptions options;
        options.maxBytes = maxBytes;
        QElapsedTimer clock;
        clock.start();
        const DownloadResult result = DownloadWithProgress(QUrl(m_server.base() + path), target, options);
        SetDownloadDeadlineSeconds(120);
        QVERIFY(!result.ok);
        QCOMPARE(result.tooLarge, tooLarge);
        QCOMPARE(result.timedOut, timedOut);
        QVERIFY(maxBytes == 0 || result.bytes <= maxBytes);
        // A 15 s bound leaves a margin above the 3 s deadline while still catching a download that
        // ignores it.
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(!QFileInfo::exists(target));
    }

    void anAbortEndsOnlyItsOwnDownload() {
        TestEnvironment env;
        // "Abort" was pressed in an earlier download; the next one starts afresh.
        SetUpdatingAbortRequested(true);
        const QString target = env.root() + QStringLiteral("Download.zip");
        const DownloadResult result =
            DownloadWithProgress(QUrl(m_server.base() + QStringLiteral("/HalvornPricing.zip")), target);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(FileBytes(target), m_payload);
    }

    void unreachableServerAsksOnceForAProxyAndRemembersOneThatWorks() {
        TestEnvironment env;
        // Allows the proxy question again, because it is asked at most once per run.
        ResetProxyQuestion();
        const QString target = env.root() + QStringLiteral("Download.zip");
        // A host only the proxy can reach: the direct attempt fails, the typed proxy works.
        const QUrl url(QStringLiteral("http://update.invalid/HalvornPricing.zip"));
        // The local server also answers requests sent to it as a proxy, and logs them with the
        // route "proxy".
        const QString proxy = QStringLiteral("127.0.0.1:") + QString::number(m_server.port());
        // The prompter returns this address as the typed answer to the first question.
        env.prompter().script({proxy});
        const DownloadResult result = DownloadWithProgress(url, target);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(FileBytes(target), m_payload);
        // Exactly one question, with the caption "Proxy info", is asked, and the address that
        // worked is stored.
        QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Proxy info")});
        QCOMPARE(ManualProxyAddress(), proxy);
        QVERIFY(m_server.requests().contains(QStringLiteral("GET /HalvornPricing.zip tst_Download proxy")));

        // Next time the remembered proxy is used without a question.
        env.prompter().clear();
        QVERIFY(DownloadWithProgress(url, target).ok);
        QVERIFY(env.prompter().asked().isEmpty());

        // Without a working route the question is not repeated in the same run.
        StoreManualProxyAddress(QString());
        const DownloadResult failed = DownloadWithProgress(url, target);
        QVERIFY(!failed.ok);
        QVERIFY(env.prompter().asked().isEmpty());
        QVERIFY(!QFileInfo::exists(target));
    }

    void httpsNeedsATrustedCertificate() {
        TestEnvironment env;
        const QString certificate = env.root() + QStringLiteral("server.pem");
        const QString key = env.root() + QStringLiteral("server.key");
        QVERIFY(RunTool(QStringLiteral("openssl"),
                        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                         QStringLiteral("ec"), QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                         QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                         QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), key,
                         QStringLiteral("-out"), certificate}));
        UpdateServer https;
        QVERIFY(https.start(m_files, certificate, key));
        const QUrl url(https.base() + QStringLiteral("/HalvornPricing.zip"));
        const QString target = env.root() + QStringLiteral("Download.zip");

        // A certificate nobody vouches for is refused (no proxy question for it either).
        ResetProxyQuestion();
        const DownloadResult refused = DownloadWithProgress(url, target);
        QVERIFY(!refused.ok);
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(env.prompter().asked().isEmpty());

        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = saved;
        trusting.addCaCertificates(certificate);
        // The certificate is added to the default configuration only for the next download and is
        // restored before the checks, so a failure cannot leave it trusted.
        QSslConfiguration::setDefaultConfiguration(trusting);
        const DownloadResult result = DownloadWithProgress(url, target);
        QSslConfiguration::setDefaultConfiguration(saved);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(FileBytes(target), m_payload);
    }

    void proxyAddresses_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host and port") << QStringLiteral("proxy.example.com:3128") << true
                                       << QStringLiteral("proxy.example.com") << 3128;
        // Without a port, or with a port that is not a number, the port defaults to 80.
        QTest::newRow("no port") << QStringLiteral("10.0.0.1") << true << QStringLiteral("10.0.0.1") << 80;
        QTest::newRow("port not a number")
            << QStringLiteral("10.0.0.1:abc") << true << QStringLiteral("10.0.0.1") << 80;
        // A full URL is also accepted; its host and port are used and the scheme and path are
        // dropped.
        QTest::newRow("as an address") << QStringLiteral("http://proxy:8080/") << true << QStringLiteral("proxy")
                                       << 8080;
        QTest::newRow("empty") << QString() << false << QString() << 80;
        // A blank in the host makes the text unusable, yet the host and the default port are still
        // written out.
        QTest::newRow("blank in the host") << QStringLiteral("a b:80") << false << QStringLiteral("a b") << 80;
    }
    void proxyAddresses() {
        QFETCH(QString, text);
        QFETCH(bool, usable);
        QFETCH(QString, host);
        QFETCH(int, port);
        QString parsedHost;
        // parsedPort starts at 0, so the expected 80 in the unusable rows shows that the parser
        // writes the default in every case.
        quint16 parsedPort = 0;
        QCOMPARE(ParseProxyAddress(text, parsedHost, parsedPort), usable);
        QCOMPARE(parsedHost, host);
        QCOMPARE(int(parsedPort), port);
    }

    // Last: once the program is told to quit, no event loop of this process runs again.
    void quittingPartWayKeepsNothing() {
        TestEnvironment env;
        const QString target = env.root() + QStringLiteral("Halvorn.ini");
        // An earlier file sits under the target's name; a download that is cut off must not leave
        // it behind.
        env.writeFile(target, "[ZipVersion]\r\nHalvornPricing=20300\r\n");
        DownloadOptions options;
        // Quitting the application from inside the receive callback must end the transfer as
        // aborted rather than hang its event loop.
        options.received = [](qint64) { QCoreApplication::exit(0); };
        const DownloadResult result = DownloadWithProgress(
            QUrl(m_server.base(QStringLiteral("/slow")) + QStringLiteral("/HalvornPricing.zip")), target, options);
        QVERIFY(!result.ok);
        QVERIFY(result.aborted);
        // Neither a cut file nor the earlier one under the target's name.
        QVERIFY(!QFileInfo::exists(target));
        // Hidden files are listed too, so a leftover temporary file whose name contains the
        // target's base name would fail the check.
        QCOMPARE(QDir(env.root()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Halvorn")),
                 QStringList());
    }

private:
    // The temporary folder and the served files are removed when the test object is destroyed.
    QTemporaryDir m_root;
    QString m_files;
    QByteArray m_payload;
    UpdateServer m_server;
};

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_Download.moc"
