#include "admin/GenerationRun.h"

#include "admin/GenerationReport.h"
#include "admin/MaterialRules.h"
#include "admin/PriceImport.h"
#include "admin/PrintableBook.h"
#include "book/BookSchema.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/KeyDerivation.h"
#include "engine/ReadLimit.h"
#include "print/CompanyPrintMarks.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString noBook = QStringLiteral("*  Operation aborted.  No PRB created.");
const QString abortedLine = QStringLiteral("***  Operation aborted  ***");
constexpr int oldFileDays = 32;

CompanyPrintSource PrintSourceOf(const CompanyRecord& company, const QString& dataFolder) {
    CompanyPrintSource source;
    source.company = company.company;
    source.prpFile = company.prpFile;
    source.usePrp = company.usePrp;
    source.useXls = company.useXls;
    source.xlsFolder = company.xlsDir.trimmed().isEmpty() ? dataFolder : company.xlsDir;
    source.xlsFile = company.xlsFile;
    source.xlsColumn = company.xlsPentracColumn;
    return source;
}

// The material rules of one plant, read once for all its companies.
struct PlantRules {
    std::shared_ptr<const MaterialRules> rules;
    QString failure; // why they could not be read
};

GenerationEvent Event(GenerationEvent::Kind kind, int index, int count, int step = 0, const QString& text = {}) {
    GenerationEvent event;
    event.kind = kind;
    event.index = index;
    event.count = count;
    event.step = step;
    event.text = text;
    return event;
}

// One company of the run.
struct Job {
    CompanyRecord company;
    QString sourcePath;   // the customer's price file
    QString customerBook; // path of the customer price book
};

// What a worker made of one company: the report lines and the files.
struct Outcome {
    QStringList lines;
    bool generated = false;
    bool aborted = false;
    bool failed = false;
    QString customerBook;
};

class Generation {
public:
    Generation(const GenerationRequest& request, const GenerationCallbacks& callbacks)
        : m_request(request)
        , m_callbacks(callbacks) {}

    GenerationResult run();

private:
    bool listCompanies();
    bool lockBookFolder();
    void waitForSameCustomer(int index);
    void line(Outcome& outcome, const QString& text);
    void removeLeftovers() const;
    bool checkOldFiles(GenerationReport& report);
    void readPlantRules(const MaterialRules& shared, int threads);
    void work();
    void runCompany(int index, Outcome& outcome);
    bool makeCustomerBook(int index, Connection& base, Outcome& outcome);
    void post(GenerationEvent event);
    void startCompany(GenerationEvent event);
    void deliverEvents();
    void acknowledgeStarts();
    void writeOutcomes(GenerationReport& report, bool finished);
    void writeOutcome(GenerationReport& report, int index);
    bool clearMark(const CompanyRecord& company, bool generated);

    const GenerationRequest& m_request;
    const GenerationCallbacks& m_callbacks;
    GenerationResult m_result;
    QDateTime m_now;
    Connection m_companies;
    std::vector<Job> m_jobs;
    std::map<QString, PlantRules> m_plantRules; // by plant, read before the workers start

    std::atomic<bool> m_abort{false};
    std::atomic<int> m_next{0};
    std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::vector<Outcome> m_outcomes;
    std::vector<bool> m_done;
    std::vector<GenerationEvent> m_events;
    int m_running = 0;
    std::uint64_t m_changes = 0; // counts what the workers tell the calling thread
    int m_startsPosted = 0;      // companies taken up by the workers
    int m_startsSeen = 0;        // of those, the ones the calling thread passed on and then asked Abort
    int m_startsDelivered = 0;   // of those, the ones passed on (calling thread)

    GenerationReport m_report;
    std::vector<int> m_sameCustomerBefore; // per company: the last earlier one with its Customer ID#, or -1
    std::unique_ptr<QLockFile> m_folderLock;

    int m_written = 0;       // outcomes in the report, in name order (calling thread only)
    bool m_cutShort = false; // a company was aborted in hand or never started
};

GenerationResult Generation::run() {
    m_now = m_request.now.isValid() ? m_request.now : QDateTime::currentDateTime();
    if (m_request.matlPath.isEmpty() || !QFileInfo(m_request.matlPath).isFile()) {
        m_result.outcome = GenerationResult::Outcome::NoMaterials;
        m_result.failure = m_request.matlPath;
        return m_result;
    }
    // Every file of the run is keyed: the keys of those all companies need are derived on the
    // spare cores meanwhile, and then those of the companies' print settings files.
    KeyDerivation::prefetch(
        {m_request.companiesPath, m_request.matlPath, m_request.templatePath, m_request.categoriesPath},
        m_request.password);
    // The material tables all plants share are read meanwhile too.
    auto shared = std::make_shared<MaterialRules>();
    shared->setQuiet(true);
    std::thread sharedReader([this, shared] { (void)shared->open(m_request.matlPath, m_request.password, QString()); });
    const auto joinReader = qScopeGuard([&sharedReader] {
        if (sharedReader.joinable())
            sharedReader.join();
    });
    if (!listCompanies())
        return m_result;
    m_result.listed = int(m_jobs.size());
    QStringList printSettings;
    for (const Job& job : m_jobs)
        printSettings << CompanyPrpPath(PrintSourceOf(job.company, m_request.dataFolder), m_request.dataFolder);
    printSettings.removeDuplicates();
    KeyDerivation::prefetch(printSettings, m_request.password);
    if (m_jobs.empty()) {
        m_result.outcome = GenerationResult::Outcome::NothingSelected;
        return m_result;
    }

    if (!lockBookFolder())
        return m_result;
    removeLeftovers();

    GenerationReport& report = m_report;
    if (!report.create(CreationReportPath(m_request.dataFolder, m_now.date()))) {
        m_result.outcome = GenerationResult::Outcome::ReportNotWritten;
        m_result.failure = report.failure();
        return m_result;
    }
    m_result.reportPath = report.path();
    report.write(QStringLiteral("The following actions were performed when creating PRB files ") +
                 m_now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("  Using program version: ") +
                 m_request.programVersion);
    report.write(QString());
    if (!checkOldFiles(report)) {
        m_result.outcome = GenerationResult::Outcome::StoppedOldFiles;
        m_result.reportText = report.lines();
        return m_result;
    }

    const int workers = std::clamp(m_request.jobs, 1, int(m_jobs.size()));
    sharedReader.join();
    readPlantRules(*shared, workers);
    m_outcomes.resize(m_jobs.size());
    m_done.assign(m_jobs.size(), false);
    m_sameCustomerBefore.assign(m_jobs.size(), -1);
    for (size_t i = 0; i < m_jobs.size(); ++i) {
        const QString id = m_jobs[i].company.pentracCustomerId.trimmed().toUpper();
        for (size_t j = i; j-- > 0 && !id.isEmpty();) {
            if (m_jobs[j].company.pentracCustomerId.trimmed().toUpper() == id) {
                m_sameCustomerBefore[i] = int(j);
                break;
            }
        }
    }
    m_running = workers;
    std::vector<std::thread> threads;
    threads.reserve(size_t(workers));
    for (int i = 0; i < workers; ++i)
        threads.emplace_back([this] { work(); });

    // The calling thread passes on the events, writes the report in name order as the companies
    // complete, and watches for Abort.
    std::uint64_t seen = 0;
    for (;;) {
        bool finished = false;
        {
            std::unique_lock lock(m_mutex);
            // Whatever the workers did since the last look counts, also what they did while this
            // thread was busy passing it on (a plain wait would sleep through that notification).
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_changes != seen; });
            seen = m_changes;
            finished = m_running == 0;
        }
        // The companies just taken up are let go as soon as they are shown and Abort was asked,
        // before the report and the marks are written.
        deliverEvents();
        if (!m_abort && m_callbacks.aborted && m_callbacks.aborted())
            m_abort = true;
        acknowledgeStarts();
        writeOutcomes(report, false);
        if (m_callbacks.idle)
            m_callbacks.idle();
        if (!m_abort && m_callbacks.aborted && m_callbacks.aborted())
            m_abort = true;
        if (finished)
            break;
    }
    for (std::thread& thread : threads)
        thread.join();
    deliverEvents();
    writeOutcomes(report, true);
    if (m_cutShort) {
        report.write(abortedLine);
        m_result.outcome = GenerationResult::Outcome::Aborted;
    }
    report.finish();
    if (!report.ok() && m_result.failure.isEmpty())
        m_result.failure = report.failure();
    m_result.reportText = report.lines();
    return m_result;
}

bool Generation::lockBookFolder() {
    // Two runs on one folder would remove each other's books in the making: the second is refused.
    m_folderLock =
        std::make_unique<QLockFile>(QDir(m_request.bookFolder).filePath(QStringLiteral(".PRB creation.lock")));
    m_folderLock->setStaleLockTime(0); // a lock left by a run that ended abruptly is taken over
    if (m_folderLock->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host, application;
    m_folderLock->getLockInfo(&pid, &host, &application);
    m_result.outcome = GenerationResult::Outcome::FolderInUse;
    m_result.failure =
        m_folderLock->error() == QLockFile::LockFailedError
            ? QStringLiteral("Another PRB creation is writing to %1 (process %2 on %3). Wait until it has finished.")
                  .arg(QDir::toNativeSeparators(m_request.bookFolder))
                  .arg(pid)
                  .arg(host)
            : QStringLiteral("Cannot write in %1: no PRB creation can run there.")
                  .arg(QDir::toNativeSeparators(m_request.bookFolder));
    return false;
}

void Generation::waitForSameCustomer(int index) {
    // Companies of one Customer ID# write the same base book: they are made in name order, so
    // the result does not depend on which worker finishes last.
    const int before = m_sameCustomerBefore[size_t(index)];
    if (before < 0)
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this, before] { return m_done[size_t(before)] || m_abort; });
}

void Generation::line(Outcome& outcome, const QString& text) {
    outcome.lines << text;
    m_report.journal(text);
}

bool Generation::listCompanies() {
    const auto fail = [this](const QString& text) {
        m_result.outcome = GenerationResult::Outcome::NoCompanyList;
        m_result.failure = text;
        return false;
    };
    if (auto opened = m_companies.open(m_request.companiesPath, m_request.password); !opened)
        return fail(opened.error().message);
    ReadLimit::bound(m_companies);
    if (const QString problem = SchemaProblem(m_companies, CompanyDatabaseNeeds()); !problem.isEmpty())
        return fail(QStringLiteral("The file ") + m_request.companiesPath +
                    QStringLiteral(" is not a company database: ") + problem + QLatin1Char('.'));
    DataSet list(&m_companies);
    const bool marked = m_request.companies.isEmpty();
    if (auto opened = list.open(marked ? QStringLiteral("SELECT * FROM Company WHERE Selected ORDER BY company")
                                       : CompanyListSql);
        !opened)
        return fail(opened.error().message);
    for (list.first(); !list.eof(); list.next()) {
        const CompanyRecord company = ReadCompany(list);
        const QString id = company.pentracCustomerId.trimmed();
        if (!marked && !m_request.companies.contains(QString::number(company.id)) &&
            (id.isEmpty() || !m_request.companies.contains(id, Qt::CaseInsensitive)))
            continue;
        m_jobs.push_back(
            {company, FileInFolder(WithTrailingBackslash(m_request.sourceFolder), id + QStringLiteral(".TXT")),
             CompanyRules::CustomerBookName(WithTrailingBackslash(m_request.bookFolder), company, m_now.date())});
    }
    return true;
}

void Generation::removeLeftovers() const {
    // A run that ended abruptly (a crash, a power cut) left its books under temporary names
    // (".NAME.XXXXXX" beside NAME): they are never complete, and a new run starts without them.
    QDir folder(m_request.bookFolder);
    for (const Job& job : m_jobs) {
        const QString base = job.company.pentracCustomerId.trimmed() + QStringLiteral("-Base.PRB");
        const QString customer = QFileInfo(job.customerBook).fileName();
        for (const QString& name : {base, customer}) {
            const QStringList leftovers =
                folder.entryList({QStringLiteral(".") + name + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
            for (const QString& leftover : leftovers)
                folder.remove(leftover);
        }
    }
}

bool Generation::checkOldFiles(GenerationReport& report) {
    QStringList old;
    for (const Job& job : m_jobs) {
        const QFileInfo source(job.sourcePath);
        if (job.company.pentracCustomerId.trimmed().isEmpty() || !source.isFile())
            continue;
        const double days = double(source.lastModified().msecsTo(m_now)) / (24.0 * 3600 * 1000);
        if (days <= oldFileDays)
            continue;
        old << QDir::toNativeSeparators(job.sourcePath) + QStringLiteral(" is ") + QString::number(qRound(days)) +
                   QStringLiteral(" days old");
        report.write(old.last());
    }
    return old.isEmpty() || !m_callbacks.continueWithOldFiles || m_callbacks.continueWithOldFiles(old);
}

void Generation::readPlantRules(const MaterialRules& shared, int threads) {
    // Each plant reads only its own rows and shares the rest (a material database that could
    // not be read so is read whole for each plant, which then reports why it cannot be used),
    // as many plants at once as there are workers.
    QStringList plants;
    for (const Job& job : m_jobs) {
        const QString plant = job.company.warehouse.trimmed().toUpper();
        if (!plants.contains(plant))
            plants << plant;
    }
    std::vector<PlantRules> read(size_t(plants.size()));
    std::atomic<qsizetype> next{0};
    const auto readPlants = [&] {
        for (qsizetype i = next++; i < plants.size(); i = next++) {
            auto rules = std::make_shared<MaterialRules>();
            rules->setQuiet(true);
            QString failure;
            if (rules->openPlant(shared, m_request.matlPath, m_request.password, plants.at(i),
                                 [&failure](const QString& text) { failure = text; }))
                read[size_t(i)] = {std::move(rules), QString()};
            else
                read[size_t(i)] = {nullptr, failure};
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < std::min(threads, int(plants.size())); ++t)
        helpers.emplace_back(readPlants);
    readPlants();
    for (std::thread& helper : helpers)
        helper.join();
    for (qsizetype i = 0; i < plants.size(); ++i)
        m_plantRules[plants.at(i)] = std::move(read[size_t(i)]);
}

void Generation::work() {
    for (;;) {
        const int index = m_next.fetch_add(1);
        if (index >= int(m_jobs.size()) || m_abort)
            break;
        Outcome outcome;
        waitForSameCustomer(index);
        runCompany(index, outcome);
        if (m_abort && !outcome.aborted && !outcome.generated && !outcome.failed)
            outcome.aborted = true;
        const std::lock_guard lock(m_mutex);
        m_outcomes[size_t(index)] = std::move(outcome);
        m_done[size_t(index)] = true;
        ++m_changes;
        m_changed.notify_all();
    }
    const std::lock_guard lock(m_mutex);
    --m_running;
    ++m_changes;
    m_changed.notify_all();
}

void Generation::runCompany(int index, Outcome& outcome) {
    const Job& job = m_jobs[size_t(index)];
    const CompanyRecord& company = job.company;
    const QString customerId = company.pentracCustomerId.trimmed();
    const QString baseBook = customerId + QStringLiteral("-Base.PRB");
    GenerationEvent started = Event(GenerationEvent::Kind::CompanyStarted, index, int(m_jobs.size()));
    started.company = company;
    started.sourceFile = QFileInfo(job.sourcePath).fileName();
    started.baseBook = baseBook;
    started.customerBook = job.customerBook;
    startCompany(std::move(started));
    line(outcome, company.company + QStringLiteral(" : Company Import"));

    const auto fail = [this, &outcome](const QString& text, const QString& reason = {}, const QStringList& more = {}) {
        line(outcome, text);
        // The reason on one line of its own (messages may carry line breaks).
        const QString why = reason.simplified();
        if (!why.isEmpty())
            line(outcome, QStringLiteral("   ") + why);
        for (const QString& further : more)
            line(outcome, further);
        outcome.failed = true;
    };
    const CompanyPrintSource print = PrintSourceOf(company, m_request.dataFolder);
    const PlantRules& plant = m_plantRules.at(company.warehouse.trimmed().toUpper());
    if (customerId.isEmpty())
        return fail(QStringLiteral("*  Operation aborted.  Customer ID# not assigned.  No PRB created."));
    if (!QFileInfo(job.sourcePath).isFile())
        return fail(QStringLiteral("*  Operation aborted.  File: ") + QDir::toNativeSeparators(job.sourcePath) +
                    QStringLiteral(" does not exist.  No PRB created."));
    if (!company.usePrp && !company.useXls)
        return fail(QStringLiteral("*  Niether a PRP or XLS file selected.  No PRB created."));
    // A company that names no print settings file passes the second check: the data folder is there.
    if ((company.usePrp && company.prpFile.trimmed().isEmpty()) ||
        (!company.prpFile.trimmed().isEmpty() && !QFileInfo(CompanyPrpPath(print, m_request.dataFolder)).isFile()))
        return fail(QStringLiteral("*  PRP file not found.  No PRB created."));
    if (company.useXls && (company.xlsFile.trimmed().isEmpty() || !QFileInfo(CompanySpreadsheetPath(print)).isFile()))
        return fail(QStringLiteral("*  XLS file not found.  No PRB created."));
    if (!plant.rules)
        return fail(noBook, plant.failure);

    ImportRequest request;
    request.sourcePath = job.sourcePath;
    request.kind = PriceFileKind::Text;
    request.matlPath = m_request.matlPath;
    request.password = m_request.password;
    request.plant = company.warehouse.trimmed();
    request.includeLabor = company.includeLabor;
    request.laborFactorText = QString::number(company.laborFactor);
    request.burdenRate = company.burdenRate;
    request.targetFolder = m_request.bookFolder;
    request.targetName = baseBook;
    request.templatePath = m_request.templatePath;
    request.categoriesPath = m_request.categoriesPath;
    request.dataFolder = m_request.dataFolder;
    request.defaultBookPath = m_request.defaultBookPath;
    request.programVersion = m_request.programVersion;
    request.company = ImportCompanyOf(company);
    request.company.xlsDir = print.xlsFolder;
    request.procedureMode = true;
    request.quiet = true;
    request.xlsFlag = company.useXls;
    request.materialRules = plant.rules;

    // The status changes with every line of the price file: only the latest is passed on, at most
    // ten times a second.
    Clock::time_point shown;
    ImportCallbacks callbacks;
    callbacks.status = [this, index, &shown](const QString& text) {
        const Clock::time_point now = Clock::now();
        if (now - shown < std::chrono::milliseconds(100))
            return;
        shown = now;
        post(Event(GenerationEvent::Kind::Status, index, int(m_jobs.size()), 0, text));
    };
    callbacks.aborted = [this] { return m_abort.load(); };
    callbacks.generationStep = [this, index](int step) {
        post(Event(GenerationEvent::Kind::Step, index, int(m_jobs.size()), step));
    };
    // The print settings lines come after the base book's line in the report; they are told first.
    QStringList printLines;
    callbacks.log = [&printLines](const QString& text) { printLines << text; };
    // The customer's book is copied from the base book as soon as that is in place, through the
    // connection that wrote it.
    bool customerBookTried = false;
    callbacks.written = [&](Connection& base, const QString& reportLine) {
        customerBookTried = true;
        line(outcome, reportLine);
        for (const QString& text : std::as_const(printLines))
            line(outcome, text);
        printLines.clear();
        makeCustomerBook(index, base, outcome);
    };
    const ImportResult imported = RunPriceImport(request, callbacks);
    const QStringList unreadable = UnreadableLinesReport(imported);
    if (!customerBookTried) {
        for (const QString& text : std::as_const(printLines))
            line(outcome, text);
        if (imported.aborted || m_abort) {
            outcome.aborted = true;
            return;
        }
        return fail(noBook, imported.created ? QString() : imported.failure, unreadable);
    }
    for (const QString& text : unreadable)
        line(outcome, text);
}

bool Generation::makeCustomerBook(int index, Connection& base, Outcome& outcome) {
    const Job& job = m_jobs[size_t(index)];
    // The checklist: base book and print settings done, the customer book next.
    for (const int step : {2, 3})
        post(Event(GenerationEvent::Kind::Step, index, int(m_jobs.size()), step));
    PrintableBookRequest request;
    request.source = &base;
    request.writeThroughSource = true;
    request.company = job.company;
    request.targetPath = job.customerBook;
    request.templatePath = m_request.templatePath;
    request.password = m_request.password;
    request.abort = &m_abort;
    const auto written = WritePrintableBook(request);
    if (!written && written.error() == PrintableBookError::Aborted) {
        outcome.aborted = true;
        return false;
    }
    if (!written) {
        line(outcome, noBook);
        line(outcome, QStringLiteral("   Cannot write ") + QDir::toNativeSeparators(job.customerBook));
        outcome.failed = true;
        return false;
    }
    // A book that was put in place is complete: an abort from now on leaves it and reports it.
    line(outcome, QStringLiteral("  ") + QDir::toNativeSeparators(job.customerBook) +
                      QStringLiteral(" : New PRB file created with ") + QString::number(written->parts) +
                      QStringLiteral(" items."));
    outcome.generated = true;
    outcome.customerBook = job.customerBook;
    for (const int step : {4, 5, 6})
        post(Event(GenerationEvent::Kind::Step, index, int(m_jobs.size()), step));
    return true;
}

void Generation::post(GenerationEvent event) {
    const std::lock_guard lock(m_mutex);
    // A newer status of the same company replaces one not yet passed on.
    if (event.kind == GenerationEvent::Kind::Status) {
        for (GenerationEvent& waiting : m_events) {
            if (waiting.kind == GenerationEvent::Kind::Status && waiting.index == event.index) {
                waiting.text = std::move(event.text);
                return;
            }
        }
    }
    m_events.push_back(std::move(event));
    ++m_changes;
    m_changed.notify_all();
}

void Generation::startCompany(GenerationEvent event) {
    // A company is taken up once the calling thread has shown it and asked for Abort since: an
    // Abort given as it appears stops that company, however fast it would be done.
    std::unique_lock lock(m_mutex);
    const int ticket = ++m_startsPosted;
    m_events.push_back(std::move(event));
    ++m_changes;
    m_changed.notify_all();
    m_changed.wait(lock, [this, ticket] { return m_startsSeen >= ticket || m_abort; });
}

void Generation::deliverEvents() {
    std::vector<GenerationEvent> events;
    {
        const std::lock_guard lock(m_mutex);
        events.swap(m_events);
        m_startsDelivered = m_startsPosted;
    }
    if (m_callbacks.event) {
        for (const GenerationEvent& event : events)
            m_callbacks.event(event);
    }
}

void Generation::acknowledgeStarts() {
    const std::lock_guard lock(m_mutex);
    if (m_startsSeen == m_startsDelivered && !m_abort)
        return;
    m_startsSeen = m_startsDelivered;
    m_changed.notify_all();
}

void Generation::writeOutcomes(GenerationReport& report, bool finished) {
    while (m_written < int(m_jobs.size())) {
        bool done = false;
        {
            const std::lock_guard lock(m_mutex);
            done = m_done[size_t(m_written)];
        }
        if (done) {
            writeOutcome(report, m_written);
        } else if (finished) {
            // The workers have ended: this company was never taken up, as after an abort one
            // worker would not have either. It keeps its mark.
            m_cutShort = true;
        } else {
            return; // the report goes on in name order once this company is done
        }
        ++m_written;
    }
}

void Generation::writeOutcome(GenerationReport& report, int index) {
    const Job& job = m_jobs[size_t(index)];
    Outcome outcome;
    {
        const std::lock_guard lock(m_mutex);
        outcome = m_outcomes[size_t(index)];
    }
    // Journaled as they happened; here they take their place in name order.
    for (const QString& text : std::as_const(outcome.lines))
        report.record(text);
    if (outcome.aborted) {
        // The company in hand keeps its mark (and its book of an earlier run, if any); the others
        // stop at their next item. Companies another worker had finished meanwhile are reported.
        m_cutShort = true;
        m_abort = true;
        return;
    }
    if (outcome.generated)
        m_result.generated << outcome.customerBook;
    else
        m_result.failed << job.company.company;
    if (!clearMark(job.company, outcome.generated))
        report.write(QStringLiteral("*  The mark of ") + job.company.company +
                     QStringLiteral(" could not be cleared in the company file."));
    GenerationEvent done = Event(GenerationEvent::Kind::CompanyDone, index, int(m_jobs.size()));
    done.company = job.company;
    done.customerBook = outcome.customerBook;
    if (m_callbacks.event)
        m_callbacks.event(done);
}

bool Generation::clearMark(const CompanyRecord& company, bool generated) {
    if (generated)
        return m_companies
            .exec(QStringLiteral("UPDATE Company SET Selected = 0, LastPRBgenerated = ? WHERE ID = ?"),
                  {m_now.date().toString(Qt::ISODate), company.id})
            .has_value();
    return m_companies.exec(QStringLiteral("UPDATE Company SET Selected = 0 WHERE ID = ?"), {company.id}).has_value();
}

} // namespace

ImportCompany ImportCompanyOf(const CompanyRecord& company) {
    ImportCompany c;
    c.id = int(company.id);
    c.name = company.company;
    c.pentracCustomerId = company.pentracCustomerId;
    c.filePrefix = company.filePrefix;
    c.prpFile = company.prpFile;
    c.usePrp = company.usePrp;
    c.useXls = company.useXls;
    c.xlsFile = company.xlsFile;
    c.xlsDir = company.xlsDir;
    c.xlsColumn = company.xlsPentracColumn;
    c.warehouse = company.warehouse;
    c.includeLabor = company.includeLabor;
    c.laborFactor = company.laborFactor;
    c.burdenRate = company.burdenRate;
    return c;
}

GenerationResult RunGeneration(const GenerationRequest& request, const GenerationCallbacks& callbacks) {
    Generation generation(request, callbacks);
    return generation.run();
}
