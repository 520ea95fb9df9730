#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <expected>

// What the import window and the command line need before an import starts: the customer
// companies, the plants of the material database and the proposed name of the new book.

// One customer company of the company database ("PrbComp.mdb"), as the import uses it.
struct ImportCompany {
    int id = 0;
    QString name;
    QString pentracCustomerId;
    QString filePrefix;
    QString prpFile;
    bool usePrp = false;
    bool useXls = false;
    QString xlsFile;
    QString xlsDir;
    QString xlsColumn; // column letters of the Pentrac part names in the spreadsheet
    QString warehouse;
    bool includeLabor = false;
    double laborFactor = 1;
    bool burdenRate = false;
};

// Every company of the company database, in name order. The failure is a one-line reason.
std::expected<QList<ImportCompany>, QString> ReadImportCompanies(const QString& path, const QString& password);

// What the material database offers the import window.
// One line per company for a list to choose from: Customer ID#, name and file prefix, each line
// different from the others (a company identical to an earlier one in all three gets " (2)", ...).
QStringList CompanyChoiceEntries(const QList<ImportCompany>& companies);

struct MaterialCheck {
    bool found = false;  // the file exists
    bool usable = false; // its branches could be read: an import may start
    int adminVersion = 0;
    QStringList plants; // "WHSE : Name" entries of the branches that take price files
    QString message;    // a problem to show, with its caption
    QString caption;
};

MaterialCheck CheckMaterialDatabase(const QString& path, const QString& password);

// The plant of a plant list entry: its first four characters, trimmed.
QString PlantOfEntry(const QString& entry);

// The name proposed for the new book when a source file is chosen (empty: none chosen).
QString ProposedTargetName(const QString& sourceFileName, const QString& filePrefix);

// The target name an import writes: names without ".prb" become "Halvornprices.prb"; the
// name is cleaned so that it stays a file of the price book folder.
QString ImportTargetName(const QString& typed);

// The import may start only when its target is not the default price book (it is open in the
// main window).
bool TargetAllowed(const QString& targetName, const QString& defaultPrb);
