// Refreshing the open book: its System row, the options of its format version, the parts query;
// the groups update and the synonyms of the material database.
#include "app/SettingsStore.h"
#include "book/PriceBookOpener.h"

#include "app/AppState.h"
#include "app/MarkerFiles.h"
#include "app/ProgramLog.h"
#include "book/BookSchema.h"
#include "book/FormatVersion.h"
#include "book/PartsQuery.h"
#include "book/PriceViewHost.h"
#include "book/TDBmod.h"
#include "engine/ReadLimit.h"
#include "engine/Transaction.h"
#include "files/OpenDatabase.h"
#include "shared/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

// Reopens the System query and copies its row into the book state. When the query fails or returns
// no row, the date label, company caption and old PRB name are cleared, the notice is hidden, and
// the version falls back to Legacy through fromSystemField of an invalid variant, so later feature
// lookups still get a version.
void PriceBookOpener::readSystemRow() {
    DataSet& system = m_db.adsSystem;
    system.close();
    const auto opened = system.open(QStringLiteral("SELECT * FROM system"));
    // A damage error only sets the flag here; RefreshParts clears it before calling this and
    // decides on the repair question after the parts query.
    if (!opened && IsDamageError(opened.error()))
        m_damageFound = true;
    m_book.systemRead = opened.has_value() && !system.isEmpty();
    if (!m_book.systemRead) {
        m_book.dateLabel.clear();
        m_book.companyCaption.clear();
        m_book.showNotice = false;
        m_book.oldPrb.clear();
        m_book.formatVersion = FormatVersion::fromSystemField(QVariant());
        return;
    }
    // Returns an invalid QVariant for a missing field, so toString gives an empty text, toLongLong
    // gives 0, and fromSystemField gives Legacy.
    const auto optional = [&system](const char* name) {
        const QString field = QString::fromUtf8(name);
        return system.hasField(field) ? system.field(field) : QVariant();
    };
    // A book without the PriceDate field has no effective date, as one whose field is empty.
    const QVariant priceDate = optional("PriceDate");
    // Only the first ten characters are parsed as an ISO date, so a value with a time after its
    // yyyy-MM-dd part still parses; any other text gives an invalid date and the "not assigned"
    // label.
    const QDate date = priceDate.isNull() ? QDate() : QDate::fromString(priceDate.toString().left(10), Qt::ISODate);
    if (!date.isValid()) {
        m_book.effectiveDateText.clear();
        m_book.dateLabel = QStringLiteral("Net Price List - Effective date not assigned");
    } else {
        m_book.effectiveDateText = date.toString(m_app.shortDateFormat);
        m_book.dateLabel = QStringLiteral("Net Price List ");
        // cleanTitle leaves the date out of the label and drops the company caption below, but
        // effectiveDateText is still filled.
        if (!m_app.cleanTitle)
            m_book.dateLabel += QStringLiteral("- Effective: ") + m_book.effectiveDateText;
    }
    m_book.companyCaption = m_app.cleanTitle ? QString() : optional("Company").toString();
    m_book.showNotice = true;
    m_book.warehouse = optional("Warehouse").toString();
    m_book.email = optional("Email").toString();
    m_book.emailCC = optional("EmailCC").toString();
    // OldPrb and OldPRBdate are overwritten only when the field exists; otherwise they keep their
    // earlier values.
    if (system.hasField(QStringLiteral("OldPrb")))
        m_book.oldPrb = system.text(QStringLiteral("OldPrb"));
    if (system.hasField(QStringLiteral("OldPRBdate")))
        m_book.oldPrbDate = system.text(QStringLiteral("OldPRBdate"));
    // Any non-zero number counts as Pentrac; a missing field or a text that is not a number gives
    // 0, so false.
    m_book.pentrac = optional("Pentrac").toLongLong() != 0;
    m_book.formatVersion = FormatVersion::fromSystemField(optional("Version"));
}

// Re-reads the System row, rebuilds the parts query from the host's filters and the book's
// version, reopens the parts data set and goes back to the part that was current. Returns true
// without doing anything while refreshing is suspended or the parts connection is closed.
// Otherwise it returns true only when the query opened with every required column and no damage
// was met. The pending edit is posted first, so that an edit in progress is written before the
// data set is closed below.
bool PriceBookOpener::RefreshParts() {
    if (m_suspendRefresh || !m_db.aconParts.isOpen())
        return true;
    m_host.postPendingEdit();
    DataSet& parts = m_db.adsParts;
    QVariant currentId;
    // The host's focused part wins, with 0 meaning none. Otherwise the ID of the data set's
    // current row is used, provided it is still open and not past its end.
    if (const qint64 focused = m_host.focusedPartId(); focused != 0)
        currentId = focused;
    else if (parts.isOpen() && !parts.eof() && parts.hasField(QStringLiteral("ID")))
        currentId = parts.field(QStringLiteral("ID"));
    // Damage from an earlier refresh must not count; readSystemRow and the parts open below set
    // the flag again.
    m_damageFound = false;

    readSystemRow();
    // The sort follows the version: for 11300, which has Zorvan part numbers, it is "Listno,
    // PentracPartName"; for Legacy 10300 it is "Partno".
    m_book.sortOrder = FormatVersion::featuresOf(m_book.formatVersion).sortOrder();

    parts.close();
    // A book opened for viewing only keeps its quantities: there is nothing to ask.
    if (m_checkLeftovers && m_book.readOnly)
        m_checkLeftovers = false;
    // clearLeftoverQuantities resets the flag itself, so the question comes at most once each time
    // the flag is set.
    if (m_checkLeftovers)
        clearLeftoverQuantities();

    PartsFilters filters = m_host.currentFilters();
    filters.sortOrder = m_book.sortOrder;
    filters.formatVersion = m_book.formatVersion;
    // The Qty column is only asked for in books with purchase orders, version 10500 and up.
    filters.purchaseOrderVisible = FormatVersion::hasQty(m_book.formatVersion);
    const PartsQuery query = ComposePartsQuery(filters);
    // The warning does not stop the refresh; the query is still opened.
    if (query.quantitiesUnsupported)
        ShowMessageBox(QStringLiteral("Please request a PRB file from Halvorn Fire and Fabrication"),
                       QStringLiteral("Price Book Incompatible: No Qty"), MessageStyle::IconWarning);
    parts.setSql(query.sql);
    parts.setParams(query.params);
    // The SQL is kept while the query opens, so an error report made during the open can show it;
    // it is cleared again on the repair path and at the end.
    m_app.lastQueryText = query.sql;
    // The grid shows its first screen as soon as it is read; the rest follows (PartsTableModel).
    const auto result = parts.openFirstRows(FirstScreenRows);
    bool opened = result.has_value();
    if (!opened && IsDamageError(result.error()))
        m_damageFound = true;
    // A book without a column every book has cannot be shown: it is opened as a failed one.
    if (opened && std::any_of(RequiredPartsColumns().cbegin(), RequiredPartsColumns().cend(),
                              [&parts](const QString& column) { return !parts.hasField(column); })) {
        // Closed, so the grid shows nothing of a book that lacks a required column.
        parts.close();
        opened = false;
    }
    if (m_damageFound) {
        // A damaged book never passes as opened. It goes to the repair question: DefineDB asks it
        // itself, any other refresh here.
        parts.close();
        opened = false;
        // The repair question comes once: only when it is offered and no repair has been tried
        // yet. Returning here skips both the failure message and the host's bookRefreshed call.
        if (m_repairOffered && !m_repairAttempted) {
            m_app.lastQueryText.clear();
            if (!m_inDefineDB)
                repairAfterRefresh();
            return false;
        }
    }
    // Damage without a repair to offer, for example after a repair was already tried, ends with
    // the plain failure message.
    if (!opened)
        PartsReadFailed();

    // The count is what the data set reports as fetched after the first-screen open, not
    // necessarily the query's total.
    m_book.rows = opened ? int(parts.fetchedCount()) : 0;
    // Told by the query's fields, so that a filter that leaves no rows (no price differences) keeps
    // the Old Prices menu that turns it off again.
    m_book.oldPricesAvailable = opened && parts.hasField(QStringLiteral("PriceOther"));
    // When the earlier part is no longer in the result, because it was filtered out or deleted,
    // the cursor goes to the first row.
    if (opened && currentId.isValid() && !parts.locate(QStringLiteral("ID"), currentId))
        parts.first();
    // Optional columns are told by the query's fields, whether or not it found rows.
    m_book.hasPNGroupName = opened && parts.hasField(QStringLiteral("PNGroupName"));
    m_book.hasDescSpanish = opened && parts.hasField(QStringLiteral("Desc_Spanish"));
    // For example, 11200 with a GroupName column gives true, 11200 without it gives false, and
    // 10600 gives false either way.
    m_book.itemSelectionPossible = opened && FormatVersion::featuresOf(m_book.formatVersion)
                                                 .itemSelectionPossible(parts.hasField(QStringLiteral("GroupName")));
    m_app.lastQueryText.clear();
    // The host is told on success and after a plain failure, with zero rows and the optional
    // columns off.
    m_host.bookRefreshed(m_book);
    return opened;
}

// Handles a parts query that could not be read. A damage error met while the remaining rows were
// fetched goes to the repair question under the same conditions as in RefreshParts. Any other
// error shows the message naming the default price book.
void PriceBookOpener::PartsReadFailed() {
    // Damage met while the rest of the rows is read goes to the repair question, as damage met
    // by the first rows does.
    const auto& error = m_db.adsParts.fetchError();
    if (error && IsDamageError(*error) && m_repairOffered && !m_repairAttempted && !m_inDefineDB) {
        m_damageFound = true;
        m_app.lastQueryText.clear();
        repairAfterRefresh();
        return;
    }
    ShowMessageBox(QStringLiteral("Unable to open file:\r\n") + m_app.defaultPrb +
                       QStringLiteral("\r\n\r\nFile may be corrupted and need to be replaced."),
                   QStringLiteral("Data problem"), MessageStyle::IconWarning);
}

// Asks whether to zero the quantities only when some part has a qty above 0. The flag is reset
// first, so a probe query that fails does not lead to asking again.
void PriceBookOpener::clearLeftoverQuantities() {
    m_checkLeftovers = false;
    DataSet& temp = m_db.adsPartsTemp;
    if (!temp.open(QStringLiteral("SELECT * FROM Parts WHERE qty>0")))
        return;
    const bool any = !temp.isEmpty();
    temp.close();
    if (!any || ShowMessageBox(QStringLiteral("Do you wish to set all Quantities to Zero?"), QStringLiteral("Clear"),
                               MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return;
    // The host's "only items with a quantity" filter is turned off only after the update succeeds,
    // since every quantity is then zero.
    if (m_db.aconParts.exec(QStringLiteral("UPDATE Parts SET Qty = 0"))) {
        m_host.uncheckOnlyItemsWithQty();
    } else {
        ShowMessageBox(QStringLiteral("Problem encountered trying to set all Quantities to Zero."),
                       QStringLiteral("Not Cleared"), MessageStyle::IconWarning);
    }
}

// Checks Groups.mdb in the data folder against the groups schema and compares its System version
// with the template's, upgrading it when older. It copies the template in when the file is
// missing, then fills the host's group list with "All" followed by each GroupName. Without a
// template the program ends and m_continue is set false.
void PriceBookOpener::openGroups() {
    const QString groupsPath = m_app.dataFolder + QStringLiteral("Groups.mdb");
    const QString templatePath = ResourceFolder(m_app) + QStringLiteral("GroupsInit.mdb");
    TraceLine(QStringLiteral("Check: ") + groupsPath);
    // Closes both groups objects. The "could not find" message appears only when the file does not
    // exist.
    const auto failed = [&] {
        TraceLine(QStringLiteral("Exception: ") + groupsPath);
        if (!QFileInfo::exists(groupsPath))
            ShowMessageBox(QStringLiteral("Could not find file ") + groupsPath, QStringLiteral("File not found"),
                           MessageStyle::IconWarning);
        m_db.adsGroups.close();
        m_db.aconGroups.close();
    };

    // A groups database that is no such thing is neither read nor replaced: the book opens
    // without groups.
    if (QFileInfo::exists(groupsPath)) {
        // A file that cannot be opened yields an empty problem, so it is not reported as "not a
        // groups database" here; it fails instead at the version check below.
        const QString problem = [&] {
            if (auto opened = m_db.aconGroups.open(groupsPath, DatabasePassword()); !opened)
                return QString();
            ReadLimit::bound(m_db.aconGroups);
            return SchemaProblem(m_db.aconGroups, GroupsDatabaseNeeds());
        }();
        // Closed whatever the result; the checks below open it again.
        m_db.aconGroups.close();
        if (!problem.isEmpty()) {
            ShowMessageBox(QStringLiteral("The file ") + groupsPath + QStringLiteral(" is not a groups database: ") +
                               problem + QStringLiteral(".\r\n\r\nThe price book opens without groups."),
                           QStringLiteral("Not a groups database"), MessageStyle::IconWarning);
            failed();
            return;
        }
    }

    // There are three cases. With both files, the versions are compared. With only the template, a
    // new groups file is copied from it. With no template, even an existing groups file leads to
    // the "Can Not Continue" path.
    if (QFileInfo::exists(groupsPath) && QFileInfo::exists(templatePath)) {
        TraceLine(QStringLiteral("Connect aconGroups: ") + groupsPath);
        TraceLine(QStringLiteral("Connect aconGroupsTmp: ") + templatePath);
        int current = 0;
        int latest = 0;
        if (m_db.aconGroups.open(groupsPath, DatabasePassword()) &&
            m_db.aconGroupsTmp.open(templatePath, DatabasePassword()) &&
            m_db.adsGroups.open(QStringLiteral("SELECT * FROM System")) &&
            m_db.adsGroupsTmp.open(QStringLiteral("SELECT * FROM System"))) {
            TraceLine(QStringLiteral("adsGroups Active set"));
            TraceLine(QStringLiteral("adsGroupsTmp Active set"));
            // Each Version is read from the current, first row of that file's System table.
            current = int(m_db.adsGroups.integer(QStringLiteral("Version")));
            latest = int(m_db.adsGroupsTmp.integer(QStringLiteral("Version")));
        } else {
            m_db.aconGroupsTmp.close();
            failed();
            return;
        }
        m_db.aconGroups.close();
        m_db.aconGroupsTmp.close();
        // For example, a file at version 3 with a template at version 5 is upgraded to 5; an equal
        // or newer file is left as it is.
        if (current < latest) {
            TraceLine(QStringLiteral("UpdateStructureGroups"));
            UpdateStructureGroups(latest);
        }
    } else if (QFileInfo::exists(templatePath)) {
        TraceLine(QStringLiteral("CopyFile: ") + templatePath);
        QFile::copy(templatePath, groupsPath);
    } else {
        m_host.setBusy(false);
        ShowMessageBox(QStringLiteral("You do not have all needed files\r\n (") + templatePath +
                           QStringLiteral(")\r\nPlease Re-install the program to load these files."),
                       QStringLiteral("Can Not Continue"), MessageStyle::IconWarning);
        m_host.endProgram();
        m_continue = false;
        return;
    }

    TraceLine(QStringLiteral("Connect: ") + groupsPath);
    // The read limit is applied only when the open succeeds; the isOpen test below turns a failed
    // open into the failure path.
    if (m_db.aconGroups.open(groupsPath, DatabasePassword()))
        ReadLimit::bound(m_db.aconGroups);
    if (!m_db.aconGroups.isOpen() ||
        !m_db.adsGroups.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY GroupName"))) {
        failed();
        return;
    }
    TraceLine(QStringLiteral("GroupTypes Active set"));
    QStringList entries{QStringLiteral("All")};
    // The names follow the query's ORDER BY GroupName, after the fixed "All" entry.
    for (qsizetype row = 0; row < m_db.adsGroups.recordCount(); ++row)
        entries << m_db.adsGroups.valueAt(row, m_db.adsGroups.fieldIndex(QStringLiteral("GroupName"))).toString();
    m_host.setItemSelectionGroups(entries);
    TraceLine(QStringLiteral("cboGroup set"));
}

// Backs up Groups.mdb as Groups.OLD and replaces it with the template. It then copies ListMarkUp
// and OnFactorDiscount for each PN found in both files, and sets System.Version to
// templateVersion, all in one transaction. Any failure copies Groups.OLD back over Groups.mdb and
// shows a message. Success removes the backup and returns true.
bool PriceBookOpener::UpdateStructureGroups(int templateVersion) {
    const QString groupsPath = m_app.dataFolder + QStringLiteral("Groups.mdb");
    const QString oldPath = m_app.dataFolder + QStringLiteral("Groups.OLD");
    const QString templatePath = ResourceFolder(m_app) + QStringLiteral("GroupsInit.mdb");
    const auto closeAll = [this] {
        m_db.adsGroups.close();
        m_db.aconGroups.close();
        m_db.adsGroupsTmp.close();
        m_db.aconGroupsTmp.close();
    };
    // Closes all four handles before the restore copy, so no connection holds either file while it
    // is replaced.
    const auto fail = [&] {
        closeAll();
        if (QFileInfo::exists(oldPath)) {
            QFile::remove(groupsPath);
            QFile::copy(oldPath, groupsPath);
        }
        ShowMessageBox(QStringLiteral("There was a problem updating the Groups file."), QStringLiteral("Update Error"),
                       MessageStyle::IconWarning);
        return false;
    };

    // QFile::copy does not overwrite an existing file, so an earlier backup must be removed first
    // or the copy would fail.
    QFile::remove(oldPath);
    if (!QFile::copy(groupsPath, oldPath))
        return fail();
    // Without a template, the groups file is kept and only its factors and version are rewritten
    // from its own backup.
    if (QFileInfo::exists(templatePath)) {
        QFile::remove(groupsPath);
        if (!QFile::copy(templatePath, groupsPath))
            return fail();
        // The copy keeps the template's permissions; owner write is added so the new groups file
        // can be updated.
        QFile::setPermissions(groupsPath, QFile::permissions(groupsPath) | QFileDevice::WriteOwner);
    }
    if (!m_db.aconGroups.open(groupsPath, DatabasePassword()) ||
        !m_db.aconGroupsTmp.open(oldPath, DatabasePassword()) ||
        !m_db.adsGroups.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY PN")) ||
        !m_db.adsGroupsTmp.open(QStringLiteral("SELECT * FROM GroupTypes ORDER BY PN")))
        return fail();
    try {
        Transaction transaction(m_db.aconGroups);
        DataSet& old = m_db.adsGroupsTmp;
        // A PN found only in the old file is skipped; a PN found only in the template keeps the
        // template's factors.
        for (old.first(); !old.eof(); old.next()) {
            if (!m_db.adsGroups.locate(QStringLiteral("PN"), old.field(QStringLiteral("PN"))))
                continue;
            m_db.adsGroups.edit();
            m_db.adsGroups.setField(QStringLiteral("ListMarkUp"), old.field(QStringLiteral("ListMarkUp")));
            m_db.adsGroups.setField(QStringLiteral("OnFactorDiscount"), old.field(QStringLiteral("OnFactorDiscount")));
            // A single failed post abandons the whole update and restores the backup.
            if (!m_db.adsGroups.post())
                return fail();
        }
        m_db.adsGroupsTmp.close();
        m_db.aconGroupsTmp.close();
        // The version is written in the same transaction as the factors, so it only advances
        // together with them.
        if (!m_db.aconGroups.exec(QStringLiteral("UPDATE System SET Version = ?"), {templateVersion}) ||
            !transaction.commit())
            return fail();
    } catch (const std::exception&) {
        // Any std::exception from the data set calls takes the same restore path.
        return fail();
    }
    closeAll();
    // The backup is removed only after the update has committed.
    QFile::remove(oldPath);
    return true;
}

// Opens the material database at matlPath and its Synonyms table ordered by Group. A missing file
// is skipped without a message. A file that cannot be opened, lacks Synonyms with Word and Group,
// or whose query fails gets the update message. The data set is closed first, so it never keeps a
// previous file's rows. "Group" is quoted because GROUP is an SQL keyword.
void PriceBookOpener::OpenSynonyms() {
    m_db.adsSynonyms.close();
    if (!QFileInfo::exists(m_app.matlPath))
        return;
    if (!OpenDatabaseFile(m_db.aconSyns, m_app.matlPath, DatabasePassword()) ||
        !SchemaProblem(m_db.aconSyns, {{QStringLiteral("Synonyms"), {QStringLiteral("Word"), QStringLiteral("Group")}}})
             .isEmpty() ||
        !m_db.adsSynonyms.open(QStringLiteral("SELECT * FROM Synonyms ORDER BY \"Group\"")))
        ShowMessageBox(QStringLiteral("You should update your Sprindle Matl.mdb file."),
                       QStringLiteral("Old Material file"), MessageStyle::IconWarning);
}
