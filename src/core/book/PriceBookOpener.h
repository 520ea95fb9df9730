#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class PriceViewHost;
struct DbError;
class TDBmod;
struct AppState;

// What the main window knows of the open book after a refresh.
struct BookState {
    bool systemRead = false;
    QString dateLabel;         // "Net Price List - Effective: 01/02/27"
    QString effectiveDateText; // the book's PriceDate in the short date format
    QString companyCaption;    // the company label's text
    bool showNotice = false;   // "Prices Subject to Change Without Notice."
    QString warehouse;
    QString email;   // the branch's PO address
    QString emailCC; // and its copy address
    QString oldPrb;
    QString oldPrbDate;
    bool pentrac = false;
    int formatVersion = 10300;
    QString sortOrder = QStringLiteral("Partno");
    bool hasPNGroupName = false;
    bool hasDescSpanish = false;
    bool itemSelectionPossible = false;
    bool oldPricesAvailable = false;
    // A book that cannot be written (read-only file, folder or drive) is opened for viewing only;
    // the reason is the window's status line.
    bool readOnly = false;
    QString readOnlyReason;
    // The rows read by the refresh: the first screen (0 when the query found none); the rest
    // is read while the grid shows them.
    int rows = 0;
};

// The rows the parts query reads before the grid shows them: more than a screen holds.
inline constexpr int FirstScreenRows = 100;

// Opens the price book and its companion databases for the main window: the DefineDB request,
// the refresh of the parts query, the repair questions, the groups update and the synonyms.
class PriceBookOpener {
public:
    PriceBookOpener(TDBmod& dbmod, AppState& state, PriceViewHost& host);

    void DefineDB();
    // Rereads the System row and reopens the parts query; false when the query failed.
    bool RefreshParts();
    // The parts query failed, at once or while its later rows were read.
    void PartsReadFailed();
    // The book could not be opened: offer to repair it.
    void PRBException(const QString& path);
    // Replaces Groups.mdb by its newer template, keeping the factors of the groups both have.
    bool UpdateStructureGroups(int templateVersion);
    // A book given on the command line or found at start: moves it out of a download folder on
    // request and makes it the default book.
    void PlaceBook(const QString& folder, const QString& fileName);
    // Opens the synonyms of the material database.
    void OpenSynonyms();

    const BookState& book() const { return m_book; }
    bool bookOpen() const;

    // Set after a book was chosen in the picker: quantities left in it raise a question.
    void setCheckLeftoverQuantities(bool check) { m_checkLeftovers = check; }
    void setSuspendRefresh(bool suspend) { m_suspendRefresh = suspend; }
    // A damaged book found by a refresh is offered a repair (the window); without it the refresh
    // reports the open failure only (the command line).
    void setRepairOffered(bool offered) { m_repairOffered = offered; }
    bool refreshSuspended() const { return m_suspendRefresh; }

    QString caption() const;

private:
    bool openCompanyDatabase();
    // A Jet or plain SQLite book: offers its conversion into a book of this program. False when
    // the book is not to be opened (declined or failed).
    bool offerConversion(const QString& path);
    // A fast check for damage where the book is first validated: false when a page of the
    // book's small tables cannot be read.
    bool passesQuickCheck();
    // Damage found by a refresh outside DefineDB: the repair question, then the book anew.
    void repairAfterRefresh();
    // DefineDB could not open the book: the picker, with the window in the no-book state.
    void bookOpenFailed();
    void showRepairReport();
    // A file that is no price book: said, left as it was, and the picker comes.
    void refuseBook(const QString& text, const QString& caption);
    // How the book is to be opened: read-only (told once a book) when it cannot be written.
    bool opensReadOnly(const QString& path);
    void openUnsuccessful();
    // Opens the company database (when found) and, with `withGroups`, the groups database, once
    // each per DefineDB; false when the program cannot go on.
    bool openCompanions(bool withGroups);
    void openGroups();
    void readSystemRow();
    void clearLeftoverQuantities();

    TDBmod& m_db;
    AppState& m_app;
    PriceViewHost& m_host;
    BookState m_book;
    bool m_continue = true;
    bool m_checkLeftovers = false;
    bool m_suspendRefresh = false;
    bool m_repairOffered = true;
    bool m_inDefineDB = false;
    bool m_repairAttempted = false; // one repair per opening
    bool m_damageFound = false;     // the last refresh met a damaged page
    bool m_companyPending = false;
    bool m_groupsPending = false;
    QString m_readOnlyTold; // the read-only book the user was told of
};

// The columns every price book has; a book without one of them cannot be shown.
const QStringList& RequiredPartsColumns();

// An engine error that means a damaged file (or not a database at all), not a failing query.
bool IsDamageError(const DbError& error);

// Makes folder + file name the book to open, after offering to move it out of a download folder.
void PlacePriceBook(AppState& state, const QString& folder, const QString& fileName);

// "Temporary Internet Files" and the browsers' download caches: a book opened from there is
// offered a move to the price book folder.
bool IsTemporaryDownloadFolder(const QString& folder);
