#pragma once

#include <QDate>
#include <QString>

class PriceViewHost;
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
    bool refreshSuspended() const { return m_suspendRefresh; }

    QString caption() const;

private:
    bool openCompanyDatabase();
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
    bool m_companyPending = false;
    bool m_groupsPending = false;
};

// Makes folder + file name the book to open, after offering to move it out of a download folder.
void PlacePriceBook(AppState& state, const QString& folder, const QString& fileName);

// "Temporary Internet Files" and the browsers' download caches: a book opened from there is
// offered a move to the price book folder.
bool IsTemporaryDownloadFolder(const QString& folder);
