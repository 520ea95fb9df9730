#pragma once

#include "book/RepairDatabase.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"

#include <QVariantList>

// A search condition with its values: the condition's text holds one "?" per value, so nothing
// a user types ever becomes SQL.
struct SqlCondition {
    QString text;
    QVariantList params;
    bool isEmpty() const { return text.isEmpty(); }
};

// The data module: owns every connection and data set of the program and the small data
// services several windows share. All connections start closed.
class TDBmod {
public:
    TDBmod();
    ~TDBmod();
    TDBmod(const TDBmod&) = delete;
    TDBmod& operator=(const TDBmod&) = delete;

    // Connections
    Connection aconParts;         // the open price book
    Connection aconCategories;    // the open price book again, for its categories
    Connection aconPartsTmp;      // a second book: comparison, new book, import target
    Connection aconCategoriesTmp; // categories of a second file
    Connection aconCompany;       // PrbComp.mdb
    Connection aconCompanyTmp;    // XPrbComp.mdb while the company database is upgraded
    Connection aconMatl;          // the material database
    Connection aconGroups;        // Groups.mdb
    Connection aconGroupsTmp;     // GroupsInit.mdb
    Connection aconSyns;          // the material database again, for synonyms

    // Data sets, by connection
    DataSet adsParts, adsSystem, adsPartsPO, adsPartsAbbrs, adsSelectMatl, adsKinds, adsTypes, adsPartsTemp;
    DataSet adsCategories;
    DataSet adsPartsTmp, adsSystemTmp, adsPartsTmpAbbrs;
    DataSet adsCategoriesTmp;
    DataSet adsCompany;
    DataSet adsCompanyTmp;
    DataSet adsMatl, adsAbbrs, adsFinishes, adsMatlSystem, adsBranches, adsLabor, adsWeldOutlet, adsPipe, adsPPH,
        adsAltPentrac;
    DataSet adsGroups;
    DataSet adsGroupsTmp;
    DataSet adsSynonyms;

    // Spanish captions and group names follow "Show Spanish Descriptions".
    void setSpanishDescriptions(bool on) { m_spanish = on; }
    bool spanishDescriptions() const { return m_spanish; }

    // The description search: one condition per word joined by " AND ", each word with its
    // synonyms; empty when the text holds no word. The condition starts with one blank.
    SqlCondition WordFilter(const QString& fieldName, const QString& searchText) const;
    // One word: "field LIKE ?" with the word wrapped in "%", or "(... OR ...) " with the words of
    // its synonym group (the typed word is one of them, so it comes twice).
    SqlCondition WordCondition(const QString& fieldName, const QString& word) const;

    QString TranslateLabel(const QString& caption) const;
    QString FinishLabel(const QVariant& finish);
    QString GroupNameOf(const QString& groupCode);
    double GroupListMarkUp(const QString& groupCode);
    double GroupOnFactor(const QString& groupCode);
    // Opens the abbreviation's data sheet (its TechSpecURL) in the browser (http and https
    // addresses only: a book from outside must not make the program open anything else).
    void OpenTechSpec(const QVariant& abbreviation);
    bool LocatePipe(const QVariant& abbreviation);
    bool IsOutlet(const QVariant& abbreviation);
    QString OutletForBranch(const QVariant& abbreviation, const QString& fabNumber);
    // Compacts the file into a copy and puts the copy in its place; see RepairDatabaseFile.
    bool RepairDatabase(const QString& path);
    // What the last repair kept and lost.
    const RepairReport& lastRepair() const { return m_lastRepair; }
    static void DeleteAllRows(DataSet& dataSet);

    // Every connection and data set closed.
    void closeAll();

private:
    bool locateGroup(const QString& groupCode);

    bool m_spanish = false;
    RepairReport m_lastRepair;
};

// The data module of the program (tests make their own).
extern TDBmod* DBmod;

// The Sizes text of a part from its four sizes.
QString SizesText(const QVariant& size1, const QVariant& size2, const QVariant& size3, const QVariant& size4);

// The LIKE pattern that finds the text anywhere, with LIKE's own wildcards taken literally
// (used with ESCAPE '\').
QString ContainsPattern(const QString& text);
