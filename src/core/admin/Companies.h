#pragma once

#include "print/PrintSettingsFile.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class Connection;
class DataSet;

// One row of the company database (table Company of PrbComp.mdb).
struct CompanyRecord {
    qint64 id = -1;
    QString company;
    QString pentracCustomerId;
    QString filePrefix;
    QString prpFile;
    bool usePrp = true;
    bool useXls = false;
    QString xlsFile;
    QString xlsDir;
    QString xlsPentracColumn;
    QString warehouse;
    bool includeLabor = false;
    double laborFactor = 1;
    bool burdenRate = false;
    bool selected = false;
    QString selGroup;
    QDate lastPrbGenerated;
};

// The company that "Select" in the company window made current, read by the print settings, the
// import and the save-as-new copy. Invalid (id -1) until a company is chosen.
CompanyRecord& CurrentCompanyRecord();

inline const QString CompanyListSql = QStringLiteral("SELECT * FROM Company ORDER BY company");

// The editing rules of the company columns.
namespace CompanyRules {
// Only the name of a typed or chosen file is kept: the data folder is where the file is looked for.
QString FileNameOnly(const QString& text);
// "" gives "PRBprint.prp"; "cust.txt" gives "cust.PRP"; "CUST" gives "CUST.PRP".
QString PrpFile(const QString& text);
// Trimmed; a name without ".XLS" (any case) gets ".XLS"; an empty name stays empty.
QString XlsFile(const QString& text);
QString UpperCase(const QString& text);
// The prefix of the company's price book names: FilePrefix trimmed, or the first three
// characters of the name when it is empty.
QString FilePrefixOf(const CompanyRecord& company);
// Price book folder + prefix + "-" + yyyymmdd + ".PRB".
QString CustomerBookName(const QString& prbFolder, const CompanyRecord& company, const QDate& date);
} // namespace CompanyRules

// The record of the data set's current row. Fields the row does not have keep their defaults;
// missing lists them (a company database of an older layout).
CompanyRecord ReadCompany(const DataSet& companies, QStringList* missing = nullptr);

// What the company window does to the company list (the data module's adsCompany, open on
// CompanyListSql). Every change is written at once.
class CompanyList {
public:
    explicit CompanyList(DataSet& companies);

    DataSet& dataSet() { return m_companies; }
    // Reads the list again (by company name, after a group was selected by group first); the row
    // with the ID stays current when given.
    bool reload(qint64 currentId = -1);
    bool locateId(qint64 id);
    qint64 currentId() const;

    // A new company "NEW" with the defaults, taking Warehouse and IncludeLabor from the current
    // row; it becomes current. -1 (after the message) when the list is not open.
    qint64 add(const QString& dataFolder);
    // Asks "Delete company NAME?" and deletes the current row on Yes. True when it was deleted.
    bool removeCurrent();
    // Writes one field of the row with the ID through the column's editing rule (and the rules
    // it brings along: the other print source switched off, the spreadsheet column "B").
    bool setField(qint64 id, const QString& field, const QVariant& value);
    // Marks or unmarks the rows; the current row stays current.
    bool setSelected(const QList<qint64>& ids, bool selected);
    // Marks exactly the companies of the group; returns how many ("N selected", "Selected Set").
    // When any matched, the list is sorted by group and then by name, so that they stand
    // together, and stays so; otherwise by name.
    int selectGroup(const QString& group);

private:
    DataSet& m_companies;
    bool m_byGroup = false;
};
