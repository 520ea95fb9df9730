/*
 * Holds the company window's editing logic. The CompanyRules helpers tidy typed file names and
 * build a company's price book name, ReadCompany turns the data set's current row into a
 * CompanyRecord, and CompanyList edits the shared data set one row at a time. Each CompanyList
 * change first finds its row by ID, then writes the field and posts it at once. When the post
 * fails, the edit is cancelled, so the data set is not left in the middle of an edit. selectGroup
 * sets m_byGroup, and reload reads it to pick the sort order, so every later reload keeps the
 * order the user last chose.
 */
#include "Companies.h"

#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "shared/DateText.h"
#include "shared/FieldValues.h"
#include "shared/Prompter.h"

namespace {

// Caption of the warning boxes that add shows when it gives up.
const QString canNotPerform = QStringLiteral("Can Not perform request");

// Field names are compared without regard to case, so "prpfile" still goes through the PRPfile
// rule.
bool Is(const QString& field, const char* name) {
    return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// One record, created on the first call and shared by every caller; its id stays -1 until someone
// assigns a company to it.
CompanyRecord& CurrentCompanyRecord() {
    static CompanyRecord current;
    return current;
}

namespace CompanyRules {

QString FileNameOnly(const QString& text) {
    QString name = text.trimmed();
    // Takes the later of the last '/' and the last '\\', so "C:\\data/x.prp" gives "x.prp"; both
    // are -1 when there is no separator, and the name is kept whole.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        name = name.mid(slash + 1);
    return name.trimmed();
}

QString PrpFile(const QString& text) {
    const QString name = FileNameOnly(text);
    if (name.isEmpty())
        return DefaultPrpFile;
    // The first point counts, not the last: "cust.v2.txt" gives point 4, left(5) is "cust.", and
    // the result is "cust.PRP".
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    if (point >= 0)
        return name.left(point + 1) + QStringLiteral("PRP");
    return name + QStringLiteral(".PRP");
}

QString XlsFile(const QString& text) {
    const QString name = FileNameOnly(text);
    // ".XLS" may stand anywhere in the name, so "a.xlsx" and "book.XLS.bak" are both kept as
    // typed.
    if (name.isEmpty() || name.toUpper().contains(QLatin1String(".XLS")))
        return name;
    return name + QStringLiteral(".XLS");
}

QString UpperCase(const QString& text) {
    return text.toUpper();
}

QString FilePrefixOf(const CompanyRecord& company) {
    const QString prefix = company.filePrefix.trimmed();
    // A name shorter than three characters is used whole, so company "AB" with no prefix gives
    // "AB".
    return prefix.isEmpty() ? company.company.left(3) : prefix;
}

// The folder is joined as it stands, so it must already end with a separator, or the prefix is
// glued to the folder name.
QString CustomerBookName(const QString& prbFolder, const CompanyRecord& company, const QDate& date) {
    return prbFolder + FilePrefixOf(company) + QLatin1Char('-') + FieldDateYmdText(QVariant(date)) +
           QStringLiteral(".PRB");
}

} // namespace CompanyRules

CompanyRecord ReadCompany(const DataSet& companies, QStringList* missing) {
    CompanyRecord record;
    // Each field name is looked up once per call, so missing gets each absent field at most once;
    // nothing is recorded when no list is given.
    const auto has = [&](const char* name) {
        const bool present = companies.hasField(QLatin1String(name));
        if (!present && missing)
            *missing << QLatin1String(name);
        return present;
    };
    const auto text = [&](const char* name, QString& target) {
        if (has(name))
            target = companies.text(QLatin1String(name));
    };
    const auto truth = [&](const char* name, bool& target) {
        if (has(name))
            target = FieldBool(companies.field(QLatin1String(name)));
    };
    // With no current row, the default record (id -1) is returned and missing is left untouched.
    if (companies.recNo() < 0)
        return record;
    if (has("ID"))
        record.id = companies.integer(QStringLiteral("ID"));
    text("Company", record.company);
    text("PentracCustomerID", record.pentracCustomerId);
    text("FilePrefix", record.filePrefix);
    text("PRPfile", record.prpFile);
    truth("UsePRP", record.usePrp);
    truth("UseXLS", record.useXls);
    text("XLSfile", record.xlsFile);
    text("XLSdir", record.xlsDir);
    text("XLSPentracColumn", record.xlsPentracColumn);
    text("Warehouse", record.warehouse);
    truth("IncludeLabor", record.includeLabor);
    if (has("LaborFactor"))
        record.laborFactor = FieldFloat(companies.field(QStringLiteral("LaborFactor")));
    truth("BurdenRate", record.burdenRate);
    truth("Selected", record.selected);
    text("SelGroup", record.selGroup);
    if (has("LastPRBgenerated"))
        record.lastPrbGenerated = companies.date(QStringLiteral("LastPRBgenerated"));
    return record;
}

CompanyList::CompanyList(DataSet& companies)
    : m_companies(companies) {}

// Returns false, leaving the data set as it was, when the company connection is closed; when the
// open fails, the previous current row is not looked up again.
bool CompanyList::reload(qint64 currentId) {
    if (!m_companies.connection() || !m_companies.connection()->isOpen())
        return false;
    if (!m_companies.open(m_byGroup ? QStringLiteral("SELECT * FROM Company ORDER BY SelGroup, company")
                                    : CompanyListSql))
        return false;
    // The result of locateId is ignored: if the row is gone, the current row stays wherever the
    // open put it.
    if (currentId >= 0)
        locateId(currentId);
    return true;
}

bool CompanyList::locateId(qint64 id) {
    return m_companies.isOpen() && m_companies.locate(QStringLiteral("ID"), id);
}

qint64 CompanyList::currentId() const {
    if (!m_companies.isOpen() || m_companies.recNo() < 0)
        return -1;
    return m_companies.integer(QStringLiteral("ID"));
}

qint64 CompanyList::add(const QString& dataFolder) {
    if (!m_companies.isOpen()) {
        ShowMessageBox(QStringLiteral("A needed file is not currently available.\r\nPlease close, re-install, and "
                                      "re-open the program."),
                       canNotPerform, MessageStyle::IconWarning);
        return -1;
    }
    QString warehouse;
    bool includeLabor = true;
    // The Warehouse and IncludeLabor values come from the row that is current before the append,
    // so a new company inherits them from the one the user was on; with no current row, the
    // warehouse is empty and labor is on.
    if (m_companies.recNo() >= 0) {
        if (m_companies.hasField(QStringLiteral("Warehouse")))
            warehouse = m_companies.text(QStringLiteral("Warehouse"));
        if (m_companies.hasField(QStringLiteral("IncludeLabor")))
            includeLabor = FieldBool(m_companies.field(QStringLiteral("IncludeLabor")));
    }
    // Any DbException raised while filling the row or by DbCheck on the post cancels the new row
    // and shows the message about updating the company file.
    try {
        m_companies.append();
        m_companies.setField(QStringLiteral("Company"), QStringLiteral("NEW"));
        m_companies.setField(QStringLiteral("PRPfile"), DefaultPrpFile);
        m_companies.setField(QStringLiteral("UsePRP"), 1);
        m_companies.setField(QStringLiteral("UseXLS"), 0);
        m_companies.setField(QStringLiteral("XLSfile"), QString());
        m_companies.setField(QStringLiteral("XLSdir"), dataFolder);
        m_companies.setField(QStringLiteral("Selected"), 0);
        m_companies.setField(QStringLiteral("LaborFactor"), 1);
        m_companies.setField(QStringLiteral("Warehouse"), warehouse);
        m_companies.setField(QStringLiteral("IncludeLabor"), includeLabor ? 1 : 0);
        DbCheck(m_companies.post());
    } catch (const DbException&) {
        m_companies.cancel();
        ShowMessageBox(QStringLiteral("The company file needs updating.\r\nPlease close, re-install, and re-open the "
                                      "program."),
                       canNotPerform, MessageStyle::IconWarning);
        return -1;
    }
    // The ID is read while the posted row is still current; reload then sorts the list again and
    // finds the row by that ID. The ID is returned even when reload fails.
    const qint64 id = currentId();
    reload(id);
    return id;
}

bool CompanyList::removeCurrent() {
    // With no current row, nothing is asked and false is returned.
    if (!m_companies.isOpen() || m_companies.recNo() < 0)
        return false;
    const QString name = m_companies.text(QStringLiteral("Company"));
    if (ShowMessageBox(QStringLiteral("Delete company ") + name + QStringLiteral("?"), QStringLiteral("Confirmation"),
                       MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return false;
    // A failed delete gives false with no message.
    return m_companies.remove().has_value();
}

bool CompanyList::setField(qint64 id, const QString& field, const QVariant& value) {
    // An ID that is not in the list changes nothing and gives false; otherwise the row becomes
    // current, and it stays current after the call.
    if (!locateId(id))
        return false;
    QString text = value.toString();
    try {
        if (Is(field, "PRPfile")) {
            m_companies.setField(QStringLiteral("PRPfile"), CompanyRules::PrpFile(text));
        } else if (Is(field, "XLSfile")) {
            text = CompanyRules::XlsFile(text);
            m_companies.setField(QStringLiteral("XLSfile"), text);
            // The default column "B" is set only when a spreadsheet is named and no column is
            // filled in yet; clearing the file name leaves the column as it was.
            if (!text.isEmpty() && m_companies.text(QStringLiteral("XLSPentracColumn")).trimmed().isEmpty())
                m_companies.setField(QStringLiteral("XLSPentracColumn"), QStringLiteral("B"));
        } else if (Is(field, "UsePRP") || Is(field, "UseXLS")) {
            const bool on = FieldBool(value);
            m_companies.setField(field, on ? 1 : 0);
            // A book takes its print marks from one source only.
            if (on)
                m_companies.setField(Is(field, "UsePRP") ? QStringLiteral("UseXLS") : QStringLiteral("UsePRP"), 0);
        } else if (Is(field, "SelGroup") || Is(field, "XLSPentracColumn")) {
            m_companies.setField(field, CompanyRules::UpperCase(text));
        } else if (Is(field, "Selected") || Is(field, "IncludeLabor") || Is(field, "BurdenRate")) {
            m_companies.setField(field, FieldBool(value) ? 1 : 0);
        } else if (Is(field, "LaborFactor")) {
            m_companies.setField(field, FieldFloat(value));
        } else if (Is(field, "ID")) {
            // ID is never written: false is returned before any post, and nothing changes.
            return false;
        } else {
            // Every other column is written as given, with no rule applied.
            m_companies.setField(field, value);
        }
        DbCheck(m_companies.post());
    } catch (const DbException&) {
        m_companies.cancel();
        return false;
    }
    return true;
}

bool CompanyList::setSelected(const QList<qint64>& ids, bool selected) {
    const qint64 before = currentId();
    bool ok = true;
    // setField is called before "&& ok", so every ID is tried even after one fails; the result is
    // false if any of them failed.
    for (qint64 id : ids)
        ok = setField(id, QStringLiteral("Selected"), selected) && ok;
    // The current row is restored because each setField call moves to its own row.
    if (before >= 0)
        locateId(before);
    return ok;
}

int CompanyList::selectGroup(const QString& group) {
    Connection* connection = m_companies.connection();
    if (!connection || !connection->isOpen())
        return 0;
    const qint64 before = currentId();
    (void)connection->exec(QStringLiteral("UPDATE Company SET Selected=0"));
    const QString wanted = group.trimmed();
    int count = 0;
    // coalesce lets an empty group name also match rows whose SelGroup is NULL. The count is the
    // number of rows the update touched, and it stays 0 when the update fails.
    if (auto marked = connection->exec(QStringLiteral("UPDATE Company SET Selected=1 WHERE coalesce(SelGroup, '') = ?"),
                                       {wanted}))
        count = int(*marked);
    // With no match, the list goes back to name order; the choice lasts until the next
    // selectGroup.
    m_byGroup = count > 0;
    reload(before);
    return count;
}
