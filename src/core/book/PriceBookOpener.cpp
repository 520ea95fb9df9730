/*
 * Opens the price book named in the application state, together with the company and groups
 * databases, and drives the busy cursor, splash, caption and picker through the view host.
 * DefineDB checks the required files, moves a book out of a download folder, converts older
 * formats and checks the small tables through a categories connection. It then connects and
 * refreshes the parts, offering one repair when damage is met. The flag m_continue carries a
 * decision to give up across the repair and conversion helpers; once it is cleared, the parts
 * connection is closed and the picker is posted instead.
 */
#include "PriceBookOpener.h"

#include "app/SettingsStore.h"
#include "book/CompanyTemplate.h"

#include "app/AppState.h"
#include "app/ProgramLog.h"
#include "app/StartUp.h"
#include "book/BookConversion.h"
#include "book/BookSchema.h"
#include "book/PriceViewHost.h"
#include "book/TDBmod.h"
#include "engine/FileKind.h"
#include "engine/KeyDerivation.h"
#include "engine/ReadLimit.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <sys/statvfs.h>

#include <sqlcipher/sqlite3.h>

namespace {

const QString notAllFiles = QStringLiteral("You have Admin priviledges, but do not have all needed files.");
const QString reinstall = QStringLiteral("Please Re-install the program to load these files.");

// Read-only files are made writable before they are opened or replaced.
void clearAttributes(const QString& path) {
    // Only owner read and write are added to the existing permissions. A missing file is left
    // alone, so callers may pass a path before it exists.
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

// Why the book cannot be written, empty when it can: the journal of every write lies beside
// the book, so its folder must take files as well.
QString ReadOnlyReason(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    struct statvfs drive {};
    // When statvfs fails, the drive test is skipped and the file and folder tests still run. The
    // drive is tested first: a book on a read-only drive gets that reason even when its file is
    // also read-only.
    if (statvfs(QFile::encodeName(folder).constData(), &drive) == 0 && (drive.f_flag & ST_RDONLY) != 0)
        return QStringLiteral("it lies on a read-only drive");
    if (!file.isWritable())
        return QStringLiteral("the file is read-only");
    if (!QFileInfo(folder).isWritable())
        return QStringLiteral("its folder cannot be written");
    return {};
}

bool copyFile(const QString& from, const QString& to) {
    return QFile::copy(from, to);
}

// Ends the busy cursor however a step leaves.
class BusyScope {
public:
    // Setting busy in the constructor and clearing it in the destructor pairs the two calls even
    // on an early return. Copies are deleted so that the clear runs only once.
    explicit BusyScope(PriceViewHost& host)
        : m_host(host) {
        m_host.setBusy(true);
    }
    ~BusyScope() { m_host.setBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    PriceViewHost& m_host;
};

} // namespace

bool IsTemporaryDownloadFolder(const QString& folder) {
    // The name match ignores case and may occur anywhere in the path.
    if (folder.contains(QLatin1String("Temporary Internet Files"), Qt::CaseInsensitive))
        return true;
    // Mail programs and browsers open attachments from their caches and temporary folders.
    const QString path = QDir::cleanPath(folder) + QLatin1Char('/');
    const QString cache = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    if (!cache.isEmpty() && path.startsWith(cache + QLatin1Char('/')))
        return true;
    return path.startsWith(QLatin1String("/tmp/mozilla_"));
}

const QStringList& RequiredPartsColumns() {
    // The list is built on the first call, and the returned reference stays valid for the rest of
    // the program.
    static const QStringList columns{QStringLiteral("ID"), QStringLiteral("Desc"), QStringLiteral("Price")};
    return columns;
}

bool IsDamageError(const DbError& error) {
    // Extended SQLite result codes keep the primary code in their low byte, so the mask maps an
    // extended corruption code back to SQLITE_CORRUPT.
    const int primary = error.code & 0xff;
    return error.kind == DbErrorKind::NotADatabase || primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

PriceBookOpener::PriceBookOpener(TDBmod& dbmod, AppState& state, PriceViewHost& host)
    : m_db(dbmod)
    , m_app(state)
    , m_host(host) {}

bool PriceBookOpener::bookOpen() const {
    return m_db.aconParts.isOpen();
}

QString PriceBookOpener::caption() const {
    QString text = QStringLiteral("Halvorn Fire Prices ");
    // With cleanTitle set, the caption is the program name alone. Otherwise the version follows,
    // then the book file name, or a placeholder when no book is chosen.
    if (!m_app.cleanTitle)
        text += m_app.programVersion + QStringLiteral("    Book: ") +
                (m_app.defaultPrb.isEmpty() ? QStringLiteral("No Book Selected") : m_app.defaultPrb);
    return text;
}

bool PriceBookOpener::openCompanyDatabase() {
    const QString path = m_app.dataFolder + QStringLiteral("PrbComp.mdb");
    const QString templatePath = ResourceFolder(m_app) + QStringLiteral("XPrbComp.mdb");
    TraceLine(QStringLiteral("Connecting PrbComp.mdb"));
    // The earlier connection is closed first, so a repeated call starts from a closed connection.
    m_db.aconCompany.close();
    if (m_app.admin)
        clearAttributes(path);
    // A failed open leads to one repair and a second open. If that also fails, the user may
    // replace the file with the template, when one exists.
    if (!m_db.aconCompany.open(path, DatabasePassword())) {
        TraceLine(QStringLiteral("Repairing PrbComp.mdb"));
        m_db.RepairDatabase(path);
        if (m_db.aconCompany.open(path, DatabasePassword())) {
            showRepairReport();
        } else {
            const QString text = QStringLiteral("Could not repair: \r\n") + path + QStringLiteral("\r\n\r\n");
            if (!QFileInfo::exists(templatePath)) {
                ShowMessageBox(text + QStringLiteral("You may need to re-install the program and delete this file."),
                               QStringLiteral("Corrupted Company database"), MessageStyle::IconWarning);
                // When called from DefineDB, its busy scope is still active, so the cursor is
                // cleared here before the program is ended.
                m_host.setBusy(false);
                m_host.endProgram();
                // The false result makes openCompanions and then DefineDB stop at once.
                return false;
            }
            if (ShowMessageBox(text + QStringLiteral("Is it OK to delete it and start with a blank copy?"),
                               QStringLiteral("Corrupted Company database"),
                               MessageStyle::YesNoQuestion) == MessageResult::Yes) {
                clearAttributes(path);
                QFile::remove(path);
                // The template stays: the build or the package installed it.
                if (copyFile(templatePath, path))
                    RecordCompanyTemplate(templatePath, m_app.dataFolder);
                (void)m_db.aconCompany.open(path, DatabasePassword());
            }
        }
    }
    TraceLine(QStringLiteral("Active adsCompany"));
    // Without a usable company database the program goes on without companies; one that is no
    // company database is neither read nor written.
    if (m_db.aconCompany.isOpen()) {
        ReadLimit::bound(m_db.aconCompany);
        if (const QString problem = SchemaProblem(m_db.aconCompany, CompanyDatabaseNeeds()); !problem.isEmpty()) {
            m_db.aconCompany.close();
            ShowMessageBox(QStringLiteral("The file ") + path + QStringLiteral(" is not a company database: ") +
                               problem + QStringLiteral(".\r\n\r\nThe program goes on without companies."),
                           QStringLiteral("Corrupted Company database"), MessageStyle::IconWarning);
        }
    }
    if (m_db.aconCompany.isOpen())
        (void)m_db.adsCompany.open(QStringLiteral("SELECT * FROM Company ORDER BY company"));
    // The result is true even when no company database could be opened; only the missing-template
    // path stops the caller.
    return true;
}

void PriceBookOpener::DefineDB() {
    // Pending edits are posted first, while the current book is still open.
    m_host.postPendingEdit();
    BusyScope busy(m_host);
    m_inDefineDB = true;
    m_repairAttempted = false;
    // A later refresh that meets damage may offer the repair again.
    const auto leaving = qScopeGuard([this] {
        m_inDefineDB = false;
        m_repairAttempted = false;
    });
    TraceLine(QStringLiteral("DefineDB called"));
    // Every file opened here costs a slow key derivation. The book's comes first, alone: the
    // first rows of the book are on screen before the company and groups databases are opened,
    // and their keys are derived while the rest of the rows is read (see openCompanions).
    m_continue = true;
    m_companyPending = false;
    m_groupsPending = true;
    m_host.setEmptyGridText(QStringLiteral("No Data to display"));

    // 2-3: the company database, copied from its template at the first start.
    const QString companyPath = m_app.dataFolder + QStringLiteral("PrbComp.mdb");
    const QString companyTemplate = ResourceFolder(m_app) + QStringLiteral("XPrbComp.mdb");
    // The template is copied only when no company file exists yet, so this step does not overwrite
    // an existing database.
    if (!QFileInfo::exists(companyPath) && QFileInfo::exists(companyTemplate)) {
        TraceLine(QStringLiteral("CopyFile XPrbComp.mdb"));
        // The template stays: the build or the package installed it, and others may share it.
        if (copyFile(companyTemplate, companyPath))
            RecordCompanyTemplate(companyTemplate, m_app.dataFolder);
    }
    if (QFileInfo::exists(companyPath)) {
        m_companyPending = true;
    } else if (m_app.admin) {
        TraceLine(QStringLiteral("Missing admin files"));
        m_host.setBusy(false);
        ShowMessageBox(notAllFiles + QStringLiteral("\r\n(") + companyPath + QStringLiteral(")\r\n") + reinstall,
                       QStringLiteral("Can Not Continue"), MessageStyle::IconWarning);
        m_host.endProgram();
        return;
    }

    TraceLine(QStringLiteral("Set Caption"));
    m_host.setCaption(caption());

    // 5: an administrator's own view needs the master categories.
    if (!m_app.viewAsCustomer) {
        const QString categories = ResourceFolder(m_app) + QStringLiteral("PRBCats.mdb");
        // A missing categories file ends the program for anyone in this view; only an
        // administrator is told the reason.
        if (!QFileInfo::exists(categories)) {
            TraceLine(QStringLiteral("PRBCats.mdb does not exist"));
            if (m_app.admin)
                ShowMessageBox(notAllFiles + QStringLiteral("\r\n(") + categories + QStringLiteral(")\r\n") + reinstall,
                               QStringLiteral("Can Not Continue"), MessageStyle::IconWarning);
            m_host.setBusy(false);
            m_host.endProgram();
            return;
        }
    } else if (m_app.defaultPrb.isEmpty()) {
        TraceLine(QStringLiteral("Send to Select PRB 1"));
        m_host.postSelectPriceBook();
        openCompanions(false);
        return;
    }

    // 6-8: the book itself.
    QString path = m_app.prbFolder + m_app.defaultPrb;
    TraceLine(QStringLiteral("Define Datafile: ") + path);
    // A path that is a folder counts as missing. For example, an empty book name leaves the path
    // as the book folder itself, which this test catches.
    if (!QFileInfo::exists(path) || QFileInfo(path).isDir()) {
        TraceLine(QStringLiteral("Datafile does not exist"));
        m_host.setCaption(QStringLiteral("Halvorn Fire Prices   No Book Selected"));
        m_app.defaultPrb.clear();
        TraceLine(QStringLiteral("Send to Select PRB 2"));
        m_host.postSelectPriceBook();
        TraceLine(QStringLiteral("Hide Splash"));
        m_host.closeSplash();
        openCompanions(false);
        return;
    }
    if (m_app.defaultPrb.isEmpty()) {
        TraceLine(QStringLiteral("Send to Select PRB 3"));
        m_host.postSelectPriceBook();
        openCompanions(false);
        return;
    }
    TraceLine(QStringLiteral("Check Temp Location"));
    PlaceBook(m_app.prbFolder, m_app.defaultPrb);

    // 10: the categories, through a second connection to the book.
    m_db.aconCategories.close();
    TraceLine(QStringLiteral("turn off readonly flag: ") + path);
    clearAttributes(path);
    // PlaceBook may have copied the book into another folder and changed prbFolder, so the path is
    // rebuilt.
    path = m_app.prbFolder + m_app.defaultPrb;
    // Books of the old program and plain SQLite files become books of this program first.
    if (IsOlderBookFormat(DetectFileKindOfFile(path))) {
        // The parts connection is closed before the conversion rewrites the file. Every refused,
        // declined or failed conversion has already posted the picker.
        m_db.aconParts.close();
        if (!offerConversion(path)) {
            bookOpenFailed();
            openCompanions(false);
            return;
        }
    }
    TraceLine(QStringLiteral("Connect aconCategories"));
    // opensReadOnly also records the reason in m_book. The same mode is used for the parts
    // connection below.
    const auto mode = opensReadOnly(path) ? Connection::OpenMode::ReadOnly : Connection::OpenMode::Existing;
    bool categoriesOpen = m_db.aconCategories.open(path, DatabasePassword(), mode).has_value();
    if (categoriesOpen) {
        // A file from outside proves that it is a book before anything reads it.
        ReadLimit::bound(m_db.aconCategories);
        if (const QString problem = PriceBookProblem(m_db.aconCategories); !problem.isEmpty()) {
            m_db.aconCategories.close();
            m_db.aconParts.close();
            refuseBook(NotAPriceBookText(path, problem), QStringLiteral("Not a price book"));
            bookOpenFailed();
            openCompanions(false);
            return;
        }
    }
    TraceLine(QStringLiteral("adsCategories Active setting"));
    if (categoriesOpen)
        categoriesOpen = m_db.adsCategories.open(QStringLiteral("SELECT * FROM Categories ORDER BY CatNo")).has_value();
    // Damaged small tables are treated like a failed open, so the repair below is offered for them
    // as well.
    if (categoriesOpen && !passesQuickCheck()) {
        TraceLine(QStringLiteral("Damaged pages found"));
        categoriesOpen = false;
    }
    if (!categoriesOpen) {
        m_host.closeSplash();
        // Marking the repair as attempted keeps a later refresh failure from offering a second
        // repair in this call.
        m_repairAttempted = true;
        PRBException(path);
    }

    // The groups database is opened when the book's categories could be read, after the parts.
    const bool withGroups = m_continue;

    // 12: the parts.
    m_db.aconParts.close();
    if (m_app.defaultPrb.isEmpty()) {
        TraceLine(QStringLiteral("Send to Select PRB 4"));
        m_host.postSelectPriceBook();
        openCompanions(withGroups);
        return;
    }
    path = m_app.prbFolder + m_app.defaultPrb;
    if (!QFileInfo::exists(path)) {
        m_host.setCaption(QStringLiteral("Halvorn Fire Prices   No Book Selected"));
        m_app.defaultPrb.clear();
        TraceLine(QStringLiteral("Send to Select PRB 5"));
        m_host.postSelectPriceBook();
        openCompanions(withGroups);
        return;
    }
    if (m_app.admin)
        clearAttributes(path);
    // A repair ends with the book connected once more, or with the picker on its way.
    const auto repairAndConnect = [&] {
        m_repairAttempted = true;
        m_db.aconParts.close();
        m_host.closeSplash();
        PRBException(path);
        if (m_continue && !m_db.aconParts.open(path, DatabasePassword(), mode)) {
            openUnsuccessful();
            m_continue = false;
        }
        if (m_db.aconParts.isOpen())
            ReadLimit::bound(m_db.aconParts);
    };
    // When m_continue is already false, no open is tried and the connection stays closed;
    // otherwise a failed open goes to the repair.
    if (m_continue && !m_db.aconParts.open(path, DatabasePassword(), mode))
        repairAndConnect();
    else if (m_db.aconParts.isOpen())
        ReadLimit::bound(m_db.aconParts);
    if (!m_continue)
        m_db.aconParts.close();

    // 13-14: commands follow the open book.
    m_host.setBookCommandsEnabled(false, false);
    if (m_db.aconParts.isOpen()) {
        bool refreshed = RefreshParts();
        // A refresh that fails with damage gets one repair, but only if none ran earlier in this
        // call, for example after the categories check found damage.
        if (!refreshed && m_damageFound && !m_repairAttempted) {
            // Damage in the pages the refresh reads: the same repair as a book that cannot be
            // connected, then the book once more.
            repairAndConnect();
            if (!m_continue) {
                bookOpenFailed();
                openCompanions(withGroups);
                return;
            }
            refreshed = RefreshParts();
        }
        if (!refreshed) {
            TraceLine(QStringLiteral("Send to Select PRB 6"));
            m_host.postSelectPriceBook();
            bookOpenFailed();
            openCompanions(withGroups);
            return;
        }
        m_host.showFirstRows();
    }
    // A false result means the program is ending because the company database could not be used,
    // so nothing more is done.
    if (!openCompanions(withGroups))
        return;
    if (!m_continue)
        m_db.aconParts.close();
    if (m_db.aconParts.isOpen()) {
        m_suspendRefresh = true;
        m_host.fillFilterLists();
        if (m_book.formatVersion >= 10600)
            (void)m_db.adsPartsAbbrs.open(QStringLiteral("SELECT * FROM Abbr"));
        m_suspendRefresh = false;
        m_host.setCaption(caption());
        m_host.setBookCommandsEnabled(true, m_app.admin);
        m_host.restoreSelectMode(m_book);
    }

    // 15
    m_host.postCompanyUpdate();
    // These last steps run whether or not the book opened; the view state and the program log get
    // the open state and the book path, or an empty path.
    m_host.applyBookState(m_db.aconParts.isOpen());
    m_host.closeSplash();
    FinishProgramLog(m_app, m_db.aconParts.isOpen() ? m_db.aconParts.path() : QString());
    m_host.keepOnMonitor();
    m_host.postPoTotals();
}

bool PriceBookOpener::openCompanions(bool withGroups) {
    const QString password = DatabasePassword();
    QStringList keys;
    // Only pending files get a key prefetched, and the groups pair is listed only when withGroups
    // is set, matching the opens below.
    if (m_companyPending)
        keys << m_app.dataFolder + QStringLiteral("PrbComp.mdb");
    if (withGroups && m_groupsPending)
        keys << m_app.dataFolder + QStringLiteral("Groups.mdb")
             << ResourceFolder(m_app) + QStringLiteral("GroupsInit.mdb");
    PrefetchKeys(keys, password);
    // The rest of the book's rows is read meanwhile, on this thread.
    if (m_db.adsParts.isOpen())
        (void)m_db.adsParts.fetchAll();
    if (m_companyPending) {
        // Each pending flag is cleared before its open, so a second call does not open the same
        // database again.
        m_companyPending = false;
        if (!openCompanyDatabase())
            return false;
    }
    if (withGroups && m_groupsPending) {
        m_groupsPending = false;
        openGroups();
    }
    return true;
}

void PriceBookOpener::PlaceBook(const QString& folder, const QString& fileName) {
    PlacePriceBook(m_app, folder, fileName);
}

void PlacePriceBook(AppState& app, const QString& folder, const QString& fileName) {
    const QString source = folder + fileName;
    // A missing source changes neither the folder nor the book name.
    if (!QFileInfo::exists(source))
        return;
    bool moved = false;
    if (IsTemporaryDownloadFolder(folder)) {
        // The book goes to the book folder, unless that folder is itself a download folder or is
        // this same folder; in those cases it goes to the data folder.
        const QString target =
            IsTemporaryDownloadFolder(app.prbFolder) || app.prbFolder == folder ? app.dataFolder : app.prbFolder;
        const QString question = QStringLiteral("This file is in a \"Temporary Internet Files\" folder.\r\n"
                                                "Do you wish to save this file in the folder\r\n") +
                                 target;
        if (ShowMessageBox(question, QStringLiteral("Move"), MessageStyle::YesNoQuestion) == MessageResult::Yes) {
            bool copy = true;
            const QString destination = target + fileName;
            // An existing file at the destination is replaced only after a second yes and a
            // successful removal; otherwise nothing is copied.
            if (QFileInfo::exists(destination)) {
                copy = ShowMessageBox(QStringLiteral("The ") + fileName +
                                          QStringLiteral(" file currently exists\r\nDo you wish to replace it?"),
                                      QStringLiteral("Over Write"), MessageStyle::YesNoQuestion) == MessageResult::Yes;
                if (copy) {
                    clearAttributes(destination);
                    if (!QFile::remove(destination)) {
                        ShowMessageBox(QStringLiteral("Could not replace existing file"), QStringLiteral("PROBLEM"),
                                       MessageStyle::IconWarning);
                        copy = false;
                    }
                }
            }
            if (copy) {
                EnsureFolder(target);
                if (copyFile(source, destination)) {
                    // prbFolder changes only after a successful copy. On any refusal or failure,
                    // the book is opened from the folder it was found in.
                    app.prbFolder = target;
                    moved = true;
                } else {
                    ShowMessageBox(QStringLiteral("Could not copy file"), QStringLiteral("PROBLEM"),
                                   MessageStyle::IconWarning);
                }
            }
        }
    }
    // The book name is set in every case, so the caller rebuilds the path from prbFolder and
    // defaultPrb.
    app.defaultPrb = fileName;
    if (!moved)
        app.prbFolder = folder;
}

// Declining the repair, or a repair that fails, clears m_continue and posts the picker. After a
// successful repair only the categories are reopened; the parts connection stays closed for the
// caller to reconnect.
void PriceBookOpener::PRBException(const QString& path) {
    TraceLine(QStringLiteral("PRBException called"));
    m_host.setCaption(QStringLiteral("Halvorn Fire Prices"));
    const QString question = QStringLiteral("The selected PRB file seems to be corrupted\r\n(") + path +
                             QStringLiteral(")\r\n\r\nDo you wish to attempt to repair it?");
    if (ShowMessageBox(question, QStringLiteral("Can Not open price book"), MessageStyle::YesNoQuestion) !=
        MessageResult::Yes) {
        m_continue = false;
        m_host.postSelectPriceBook();
        return;
    }
    m_db.aconCategories.close();
    m_db.aconParts.close();
    const QString replacement =
        QStringLiteral("Please request a replacement PRB file or check your security settings.");
    if (!m_db.RepairDatabase(path)) {
        ShowMessageBox(replacement, QStringLiteral("Repair Unsuccessful"), MessageStyle::IconWarning);
        m_continue = false;
        m_host.postSelectPriceBook();
        return;
    }
    // The query runs only when the connection opened, because && stops at the first failure.
    const bool reopened =
        m_db.aconCategories.open(path, DatabasePassword()) &&
        m_db.adsCategories.open(QStringLiteral("SELECT * FROM Categories ORDER BY CatNo")).has_value();
    if (!reopened) {
        openUnsuccessful();
        return;
    }
    showRepairReport();
}

void PriceBookOpener::openUnsuccessful() {
    ShowMessageBox(QStringLiteral("File was repaired, but still could not be opened\r\n"
                                  "Please request a replacement PRB file or check your security settings."),
                   QStringLiteral("Open Unsuccessful"), MessageStyle::IconWarning);
    // Clearing m_continue makes DefineDB skip its remaining opens and close the parts connection.
    m_continue = false;
    m_host.postSelectPriceBook();
}

void PriceBookOpener::showRepairReport() {
    const QString text = RepairReportText(m_db.lastRepair());
    if (!text.isEmpty())
        ShowMessageBox(text, QStringLiteral("File Repaired"), MessageStyle::IconInformation);
}

bool PriceBookOpener::passesQuickCheck() {
    // Every page of the small tables is read here; the parts query reads those of Parts right
    // after, and a refresh that meets damage later offers the repair as well. A check of the
    // whole file would cost as much as reading the parts once more.
    sqlite3* db = m_db.aconCategories.handle();
    for (const QString& table : m_db.aconCategories.tableNames()) {
        if (table.compare(QLatin1String("Parts"), Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray sql = (QStringLiteral("SELECT * FROM ") + Connection::quoteIdentifier(table)).toUtf8();
        sqlite3_stmt* stmt = nullptr;
        // Each statement is stepped until it stops returning rows, leaving SQLITE_DONE on success
        // or the error code. A failed prepare leaves stmt null, and finalizing a null statement is
        // a no-op in SQLite.
        int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr);
        while (rc == SQLITE_OK || rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        const int primary = rc & 0xff;
        // Only corruption counts as a failure; other errors, such as a busy database, let the
        // check pass.
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
            return false;
    }
    return true;
}

bool PriceBookOpener::offerConversion(const QString& path) {
    const FileKind kind = DetectFileKindOfFile(path);
    const QString name = QFileInfo(path).fileName();
    // The kept name is worked out before asking, so that the question can name it; the name
    // actually used comes back in the conversion result.
    const QString kept = QFileInfo(ConvertedOriginalPath(path, kind, QDateTime::currentDateTime())).fileName();
    TraceLine(QStringLiteral("Older file format: ") + FileKindName(kind));
    m_host.closeSplash();
    const auto refuse = [this](const QString& text, const QString& caption) {
        refuseBook(text, caption);
        return false;
    };
    // Only a price book is worth converting: any other file would become a book that cannot open.
    const auto missing = MissingBookTables(path);
    // MissingBookTables gives either an error, when the file cannot be read, or the list of
    // missing tables; both refuse the conversion.
    if (!missing)
        return refuse(QStringLiteral("The price book could not be converted:\r\n") + path + QStringLiteral("\r\n\r\n") +
                          missing.error(),
                      QStringLiteral("Conversion Unsuccessful"));
    // With two missing tables A and B, the text reads "it has no A and no B table."
    if (!missing->isEmpty())
        return refuse(QStringLiteral("The file ") + name + QStringLiteral(" is not a price book: it has no ") +
                          missing->join(QStringLiteral(" and no ")) + QStringLiteral(" table."),
                      QStringLiteral("Not a price book"));
    const QString question = QStringLiteral("The price book ") + name +
                             QStringLiteral(" is in an older file format (") + FileKindName(kind) +
                             QStringLiteral(").\r\n\r\nDo you wish to convert it into a price book of this "
                                            "program and open it?\r\nThe file as it is now will be kept as ") +
                             kept + QLatin1Char('.');
    if (ShowMessageBox(question, QStringLiteral("Convert price book"), MessageStyle::YesNoQuestion) !=
        MessageResult::Yes) {
        // Declining does not go through refuseBook, so the caption is left as it was and the file
        // is not converted.
        m_continue = false;
        m_host.postSelectPriceBook();
        return false;
    }
    const auto converted = ConvertBookFile(path, DatabasePassword());
    if (!converted)
        return refuse(QStringLiteral("The price book could not be converted:\r\n") + path + QStringLiteral("\r\n\r\n") +
                          converted.error(),
                      QStringLiteral("Conversion Unsuccessful"));
    TraceLine(QStringLiteral("Converted; the old file is kept as ") + converted->keptOriginal);
    return true;
}

// m_continue is cleared and the picker posted here, so every caller can return at once.
void PriceBookOpener::refuseBook(const QString& text, const QString& caption) {
    m_host.closeSplash();
    ShowMessageBox(text + QStringLiteral("\r\n\r\nThe file was left as it was."), caption, MessageStyle::IconWarning);
    // The caption no longer names a book that is not open, whatever the picker brings.
    m_host.setCaption(QStringLiteral("Halvorn Fire Prices   No Book Selected"));
    m_continue = false;
    m_host.postSelectPriceBook();
}

bool PriceBookOpener::opensReadOnly(const QString& path) {
    const QString reason = ReadOnlyReason(path);
    m_book.readOnly = !reason.isEmpty();
    // The reason text is rewritten on every call and is empty when the book can be written.
    m_book.readOnlyReason = m_book.readOnly ? QStringLiteral("Read-only price book: ") + reason +
                                                  QStringLiteral(". Quantities and other changes cannot be stored.")
                                            : QString();
    // Only the last path told is remembered: opening books A, B, then A again, all read-only,
    // shows the box three times, while opening A twice in a row shows it once.
    if (m_book.readOnly && m_readOnlyTold != path) {
        m_readOnlyTold = path;
        m_host.closeSplash();
        ShowMessageBox(QStringLiteral("The price book ") + QFileInfo(path).fileName() +
                           QStringLiteral(" is read-only: ") + reason +
                           QStringLiteral(".\r\n\r\nIt is opened for viewing only: quantities and other changes "
                                          "cannot be stored."),
                       QStringLiteral("Read-only price book"), MessageStyle::IconInformation);
    }
    return m_book.readOnly;
}

void PriceBookOpener::bookOpenFailed() {
    // The parts query and its connection are both closed, and the view is told that no book is
    // open.
    m_db.adsParts.close();
    m_db.aconParts.close();
    m_host.applyBookState(false);
    m_host.closeSplash();
}

void PriceBookOpener::repairAfterRefresh() {
    const QString path = m_db.aconParts.path();
    m_db.aconParts.close();
    m_host.applyBookState(false);
    m_repairAttempted = true;
    // m_continue is set before PRBException, so only its outcome decides whether DefineDB runs
    // again. When it does, DefineDB is posted through the host and reopens the book from the
    // start.
    m_continue = true;
    PRBException(path);
    if (m_continue)
        m_host.postDefineDB();
}
