/*
 * Builds a price book database from a distributor price file, either a text list or a spreadsheet.
 * RunPriceImport makes a Run, which copies the template into a hidden temporary file beside the
 * target and opens the material rules. For a text list it first scans the file for its encoding
 * and heading. Then, in one transaction, it clears the template's parts and streams each item
 * through the reader, the rules and a RowInserter, adds labor, drops superseded duplicates, and
 * writes abbreviations, the System header, categories and print selections. A successful commit
 * ends with a rename over the target. The flags m_error and m_aborted tie the stages together, and
 * the last status text becomes the result's failure.
 */
#include "PriceImport.h"

#include "admin/BookCopy.h"

#include "admin/ImportPrintSelections.h"
#include "admin/MaterialRules.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/RowInserter.h"
#include "engine/Transaction.h"
#include "files/OpenDatabase.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"
#include "shared/TextHelpers.h"
#include "shared/VersionNumbers.h"
#include "shared/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <algorithm>

#include <filesystem>

namespace {

// Shared by the text and spreadsheet paths: the message and caption of every "unusable file"
// warning.
const QString notFormatted = QStringLiteral("Import file not correctly formatted.");
const QString invalidFile = QStringLiteral("Invalid file");

// A null QString becomes a null QVariant, so the column gets SQL NULL; an empty but non-null
// string stays empty text.
QVariant Text(const QString& text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

// One import from start to end. It holds references to the request and callbacks, so it lives only
// inside RunPriceImport.
class Run {
public:
    Run(const ImportRequest& request, const ImportCallbacks& callbacks)
        : m_request(request)
        , m_callbacks(callbacks) {}

    ImportResult run();

private:
    // Every status is kept, so run() can hand the last one back as the failure text.
    void status(const QString& text) {
        m_lastStatus = text;
        if (m_callbacks.status)
            m_callbacks.status(text);
    }
    // Latches: once the callback has said abort, it is never asked again and every later check
    // answers true.
    bool aborted() {
        if (!m_aborted && m_callbacks.aborted && m_callbacks.aborted())
            m_aborted = true;
        return m_aborted;
    }
    // A problem with the price file: a message, or for a quiet run only the status (the
    // generation run reports it for the company and goes on with the next).
    void warn(const QString& text, const QString& caption) {
        if (m_request.quiet)
            status(text);
        else
            prompter().warn(text, caption);
    }
    // Generation steps: 0 at the start, 1 once all parts are written.
    void step(int n) {
        if (m_callbacks.generationStep)
            m_callbacks.generationStep(n);
    }
    bool writeBaseBook();
    bool readTextList();
    bool readSpreadsheet();
    void noteUnreadable(qint64 number, const QString& text);
    bool mostUnreadable(qint64 items) const;
    QString unreadableReason(qint64 items) const;
    bool writeBook(Connection& book);
    bool storePart(ImportedPart& part);
    bool removeAlternativeDuplicates(Connection& book);
    bool writeHeader(Connection& book);
    void copyCategories(Connection& book);

    const ImportRequest& m_request;
    const ImportCallbacks& m_callbacks;
    ImportResult m_result;
    std::shared_ptr<const MaterialRules> m_rules; // the request's, or read for this import
    MaterialRules::BookAbbrs m_bookAbbrs;
    PriceFileScan m_scan;
    ImportedPartMarks m_marks;
    // Set when the company's marks were prepared; storePart then applies them to each part as it
    // is written.
    bool m_marked = false;
    std::unique_ptr<RowInserter> m_parts; // of the book being written
    bool m_spanish = false;               // the book has Desc_Spanish
    bool m_alternatives = false;          // items were found through an alternative part name
    bool m_pentrac = false;
    // Set when the file is unusable or a row could not be written; the later stages test it rather
    // than a return value alone.
    bool m_error = false;
    bool m_aborted = false;
    double m_laborFactor = 1;
    QString m_lastStatus;
};

// A missing source file fails with its status. A finished book only counts as created when no
// abort was seen.
ImportResult Run::run() {
    step(0);
    status(QStringLiteral("Starting Import"));
    // Unreadable or non-positive factor text gives 1.
    m_laborFactor = LaborFactorOf(m_request.laborFactorText);
    const QString targetName = ImportTargetName(m_request.targetName);
    m_result.targetPath = QDir(m_request.targetFolder).filePath(targetName);
    if (!QFileInfo(m_request.sourcePath).isFile()) {
        status(QStringLiteral("Unable to locate file: ") + m_request.sourcePath);
    } else if (writeBaseBook()) {
        m_result.created = true;
        status(QStringLiteral("Import Completed.  Created: ") + m_result.targetPath);
    }
    m_result.aborted = m_aborted;
    m_result.created = m_result.created && !m_aborted;
    if (!m_result.created)
        m_result.failure = m_lastStatus;
    return m_result;
}

bool Run::writeBaseBook() {
    status(QStringLiteral("Saving to Price Book"));
    m_result.itemCount = 0;
    const QString target = m_result.targetPath;
    const QString targetName = QFileInfo(target).fileName();
    // In procedure mode an existing target is replaced without asking.
    if (!m_request.procedureMode && QFileInfo::exists(target) &&
        !prompter().askYesNo(QStringLiteral("Do you wish to replace the existing file?"),
                             targetName + QStringLiteral(" already exists")))
        return false;

    // The new book is made beside the target under a name of its own; the target is replaced
    // only by the rename at the end.
    QFile templateFile(m_request.templatePath);
    if (!templateFile.open(QIODevice::ReadOnly)) {
        status(QStringLiteral("Cannot read the price book template ") + m_request.templatePath);
        return false;
    }
    // What an import killed before its end left beside the target is never complete.
    RemoveLeftoverSiblings(target);
    // The temporary lies in the target's own folder and its name begins with a dot, so the final
    // rename moves it within one directory.
    QTemporaryFile temporary(
        QDir(m_request.targetFolder).filePath(QStringLiteral(".") + targetName + QStringLiteral(".XXXXXX")));
    const QByteArray templateBytes = templateFile.readAll();
    if (!temporary.open() || temporary.write(templateBytes) != templateBytes.size() || !temporary.flush()) {
        // A missing, read-only or full folder: the file itself is not the trouble.
        status(QStringLiteral("Cannot write the new price book in ") +
               QDir::toNativeSeparators(m_request.targetFolder) + QStringLiteral(": ") + temporary.errorString());
        return false;
    }
    // QTemporaryFile creates owner-only files; the book gets group write and world read like a
    // normal file.
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::WriteGroup | QFileDevice::ReadOther);
    // Closed so that the database connection can open it by name.
    temporary.close();

    // Rules given with the request are shared; otherwise they are opened here, and a failure
    // leaves its status from the open.
    if (m_request.materialRules) {
        m_rules = m_request.materialRules;
    } else {
        auto rules = std::make_shared<MaterialRules>();
        rules->setQuiet(m_request.quiet);
        if (!rules->open(m_request.matlPath, m_request.password, m_request.plant,
                         [this](const QString& text) { status(text); }))
            return false;
        m_rules = std::move(rules);
    }

    // How the company's marks apply depends on the list's kind, known before its items are read.
    if (m_request.kind == PriceFileKind::Spreadsheet) {
        m_pentrac = true;
    } else {
        QFile file(m_request.sourcePath);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = true;
            warn(notFormatted, invalidFile);
            return false;
        }
        // The scan reads the whole file once. Its heading flag picks the mark handling, and its
        // encoding is reused when readTextList opens the file again.
        m_scan = ScanPriceFile(file);
        m_pentrac = m_scan.heading;
    }

    Connection book;
    if (!book.open(temporary.fileName(), m_request.password)) {
        status(QStringLiteral("File ") + target +
               QStringLiteral(" already open.  Make sure no other programs have this file open."));
        return false;
    }
    if (!writeBook(book))
        return false;
    // The complete book replaces the target; its connection reads on from the renamed file.
    std::error_code renamed;
    // If the rename fails, autoremove is still on and the temporary is deleted when it leaves
    // scope, so the target is left as it was.
    std::filesystem::rename(std::filesystem::path(temporary.fileName().toStdString()),
                            std::filesystem::path(target.toStdString()), renamed);
    if (renamed) {
        status(QStringLiteral("File ") + target +
               QStringLiteral(" already open.  Make sure no other programs have this file open."));
        return false;
    }
    // The book now stands under the target name; the temporary object must not remove anything on
    // destruction.
    temporary.setAutoRemove(false);
    // The callback gets the still-open book and, in procedure mode, the report line built by
    // writeHeader.
    if (m_callbacks.written)
        m_callbacks.written(book, m_result.reportLine);
    return true;
}

bool Run::readTextList() {
    QFile file(m_request.sourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = true;
        warn(notFormatted, invalidFile);
        return false;
    }
    const qint64 total = file.size();
    const PriceFileEncoding encoding = m_scan.encoding;
    // includeLabor is passed as skipLaborLines: the file's own labor lines are dropped when labor
    // is added from the material database.
    TextPriceListReader reader(m_request.includeLabor, encoding);
    PriceFileLines lines(file);
    qint64 items = 0;
    // An abort simply ends the loop without an error; writeBook sees the abort afterwards and
    // gives up the book.
    while (!aborted()) {
        const std::optional<QByteArray> line = lines.next(TextPriceListReader::MaxLineLength);
        if (!line) {
            // next() returns nullopt both at the end and on an over-long line; only the second
            // makes the file unusable.
            m_error = lines.tooLong(); // a line longer than any price list has
            break;
        }
        auto item = reader.readLine(*line);
        if (!item) {
            m_error = true;
            break;
        }
        // Progress is sent every 100th line, as bytes read against the file size.
        if (lines.lineNumber() % 100 == 0 && m_callbacks.progress)
            m_callbacks.progress(file.pos(), total);
        // For display only: the first 80 bytes shown as Latin-1 whatever the encoding.
        if (m_callbacks.status)
            m_callbacks.status(QString::fromLatin1(line->left(80)));
        // The heading or a skipped labor line gives no item and is not counted.
        if (!item->has_value())
            continue;
        ++items;
        if (reader.lastPriceUnclean())
            noteUnreadable(lines.lineNumber(),
                           encoding == PriceFileEncoding::Utf8 ? QString::fromUtf8(*line) : FromWindows1252(*line));
        ++m_result.itemCount;
        // Fills the item's remaining fields from the rules and collects its abbreviation into
        // m_bookAbbrs for the Abbr table.
        m_rules->completeItem(**item, reader.pentracMode(), m_bookAbbrs);
        if (!storePart(**item))
            return false;
    }
    // With 10 items and 6 unclean prices, 12 > 10 rejects the file; with 5 unclean, 10 > 10 is
    // false and the import goes on.
    if (!m_error && mostUnreadable(items)) {
        m_error = true;
        warn(notFormatted + QStringLiteral("\r\n") + unreadableReason(items), invalidFile);
        return false;
    }
    if (m_error) {
        warn(notFormatted, invalidFile);
        return false;
    }
    if (m_callbacks.progress)
        m_callbacks.progress(total, total);
    return true;
}

// Every unclean price is counted, but only the first kMaxListedUnreadable are kept with their
// text.
void Run::noteUnreadable(qint64 number, const QString& text) {
    ++m_result.unreadableCount;
    if (m_result.unreadable.size() < kMaxListedUnreadable)
        m_result.unreadable.append({number, text});
}

// Zero items never counts as mostly unreadable, so an empty list is not rejected here.
bool Run::mostUnreadable(qint64 items) const {
    return items > 0 && m_result.unreadableCount * 2 > items;
}

QString Run::unreadableReason(qint64 items) const {
    return QStringLiteral("%1 of its %2 lines have a price that is not a number.")
        .arg(m_result.unreadableCount)
        .arg(items);
}

bool Run::readSpreadsheet() {
    m_pentrac = true;
    // Makes the report say "row" rather than "line".
    m_result.unreadableRows = true;
    const QFileInfo source(m_request.sourcePath);
    const qint64 total = source.size();
    qint64 items = 0;
    // Returning false from the callback stops the reader; that happens on an abort or when
    // storePart fails.
    auto read = ReadSpreadsheetPriceRows(m_request.sourcePath, m_request.columns, [&](SpreadsheetPriceRow& row) {
        if (aborted())
            return false;
        ImportedPart& item = row.item;
        if (m_callbacks.status)
            m_callbacks.status(PadRight(item.pentracPartName, 18) + QStringLiteral(", \"") + PadRight(item.desc, 35) +
                               QStringLiteral("\", ") + row.priceText);
        ++items;
        if (row.priceUnclean)
            noteUnreadable(row.rowNumber,
                           item.pentracPartName + QStringLiteral(", price \"") + row.priceText + QLatin1Char('"'));
        m_rules->completeItem(item, true, m_bookAbbrs);
        ++m_result.itemCount;
        // The rows read stand for the bytes read: the sheet's row count is not known ahead.
        if (items % 100 == 0 && m_callbacks.progress)
            m_callbacks.progress(std::min(total - 1, items * 64), total);
        return storePart(item);
    });
    if (m_error)
        return false; // the book could not take a row: its status says why
    if (!read) {
        // An unreadable spreadsheet makes no book: an empty one would go out as a price book. The
        // reader's reason goes with the message and into the log.
        m_error = true;
        if (m_callbacks.log)
            m_callbacks.log(read.error());
        warn(QStringLiteral("Problem importing XLS file.") + QStringLiteral("\r\n") + read.error(), invalidFile);
        return false;
    }
    // An abort stops here without a warning; run() reports the last status.
    if (aborted())
        return false;
    if (mostUnreadable(items)) {
        m_error = true;
        warn(QStringLiteral("Problem importing XLS file.") + QStringLiteral("\r\n") + unreadableReason(items),
             invalidFile);
        return false;
    }
    if (m_callbacks.progress)
        m_callbacks.progress(total, total);
    return true;
}

// The parts, labor, abbreviations, header and print selections go into the book in one
// transaction, which is committed only when every step succeeded.
bool Run::writeBook(Connection& book) {
    // The parts take the company's print selections as they are written; the marks of a print
    // settings file for a book keyed by Zorvan numbers are set in the written book below.
    bool marked = false;
    {
        QString failure;
        // Done means marks are applied part by part in storePart. NotApplicable leaves them to
        // ApplyImportPrintSelections on the finished book.
        switch (m_marks.prepare(m_request, {m_callbacks.status, m_callbacks.aborted, m_callbacks.log}, m_pentrac,
                                failure)) {
        case PartMarking::Failed:
            status(failure);
            return false;
        case PartMarking::Done:
            marked = true;
            break;
        case PartMarking::NotApplicable:
            break;
        }
    }
    m_marked = marked;
    try {
        Transaction transaction(book);
        // The writer's statement ends before the transaction and the book do.
        const auto release = qScopeGuard([this] { m_parts.reset(); });
        // The template's sample rows are removed first; its Categories are replaced later by
        // copyCategories.
        if (!book.exec(QStringLiteral("DELETE FROM Parts")) || !book.exec(QStringLiteral("DELETE FROM Abbr")))
            return false;
        // The Spanish column is written only when the template has it; the column count of 21 or
        // 22 must match the values storePart binds.
        m_spanish = book.columnNames(QStringLiteral("Parts")).contains(QStringLiteral("Desc_Spanish"));
        m_parts = std::make_unique<RowInserter>(
            book,
            QStringLiteral("INSERT INTO Parts (Partno, Zorvan, PentracPartName, ListNo, Abbr, \"Desc\", "
                           "ImportedDesc, Sizes, Finish, Price, PBinclude, CatNo, PNGroupName, GroupName, "
                           "Kind, Type, PipeAbbr, PipeMaxLength, Multiplier, TechSpecURLavail, "
                           "AltPentrac") +
                (m_spanish ? QStringLiteral(", Desc_Spanish)") : QStringLiteral(")")),
            m_spanish ? 22 : 21);
        // The items go into the book as they are read: a list of any length is never held.
        if (!(m_request.kind == PriceFileKind::Spreadsheet ? readSpreadsheet() : readTextList()))
            return false;
        // Labor rows come only for text lists, and only with includeLabor set and a plant given;
        // addLabor is told the item count so far.
        if (m_request.kind == PriceFileKind::Text && !aborted() && m_request.includeLabor &&
            !m_request.plant.trimmed().isEmpty()) {
            QList<ImportedPart> labor;
            if (!m_rules->addLabor(labor, m_laborFactor, m_result.itemCount,
                                   [this](const QString& text) { status(text); }))
                m_error = true;
            // After a labor failure the remaining rows are skipped, and the m_error test below
            // fails the book.
            for (ImportedPart& part : labor) {
                if (!m_error && !storePart(part))
                    return false;
            }
        }
        if (m_error || aborted())
            return false;
        if (auto written = m_parts->finish(); !written) {
            status(written.error().message);
            return false;
        }
        // The inserter is released before the next statements run on the same book.
        m_parts.reset();
        step(1);
        // Must follow the insert of all parts, labor included, since it compares the rows already
        // in Parts.
        if (!removeAlternativeDuplicates(book))
            return false;
        // Each abbreviation gathered by completeItem is written once, after all parts.
        for (const MaterialRules::BookAbbr& abbr : m_bookAbbrs.rows()) {
            if (!book.exec(QStringLiteral("INSERT INTO Abbr (Abbr, TechSpecURL) VALUES (?, ?)"),
                           {Text(abbr.abbr), Text(abbr.techSpecUrl)}))
                return false;
        }
        if (!writeHeader(book))
            return false;
        copyCategories(book);
        QString failure;
        // Print selections are applied here only when the marks were not already set part by part.
        if (!marked && !ApplyImportPrintSelections(
                           book, m_request, {m_callbacks.status, m_callbacks.aborted, m_callbacks.log}, failure)) {
            status(failure);
            return false;
        }
        if (aborted())
            return false;
        if (auto committed = transaction.commit(); !committed) {
            status(committed.error().message);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        status(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

// The values are bound in the exact column order of the INSERT in writeBook; adding a field means
// changing both.
bool Run::storePart(ImportedPart& p) {
    if (m_marked)
        m_marks.apply(p);
    // An alternative item with a list number marks the book for removeAlternativeDuplicates.
    if (p.altPentrac && !p.listNo.trimmed().isEmpty()) {
        status(QStringLiteral("Removing duplicate Pentrac from Alt Pentrac: ") + p.pentracPartName);
        m_alternatives = true;
    }
    RowInserter& parts = *m_parts;
    parts.text(p.partno);
    parts.text(p.zorvan);
    parts.text(p.pentracPartName);
    parts.text(p.listNo);
    parts.text(p.abbr);
    parts.text(p.desc);
    parts.text(p.importedDesc);
    parts.text(p.sizes);
    parts.text(p.finish);
    parts.real(p.price);
    parts.integer(p.pbInclude);
    parts.text(p.catNo);
    parts.text(p.pnGroupName);
    parts.text(p.groupName);
    parts.text(p.kind);
    parts.text(p.type);
    parts.integer(p.pipeAbbr);
    parts.real(p.pipeMaxLength);
    parts.real(p.multiplier);
    parts.integer(p.techSpecUrlAvail);
    parts.integer(p.altPentrac);
    if (m_spanish)
        parts.text(p.descSpanish);
    if (auto written = parts.endRow(); !written) {
        status(written.error().message);
        m_error = true;
        return false;
    }
    return true;
}

// A list number "123" held by an AltPentrac row and an ordinary row loses the ordinary row; rows
// with a blank or NULL list number are kept.
bool Run::removeAlternativeDuplicates(Connection& book) {
    // Per list number, the items found through an alternative part name replace the others.
    if (!m_alternatives)
        return true;
    auto removed = book.exec(
        QStringLiteral("DELETE FROM Parts WHERE NOT AltPentrac AND ListNo IN "
                       "(SELECT ListNo FROM Parts WHERE AltPentrac AND ListNo IS NOT NULL AND trim(ListNo) <> '')"));
    if (!removed) {
        status(removed.error().message);
        return false;
    }
    // Rows deleted here no longer count as items of the book.
    m_result.itemCount -= *removed;
    return true;
}

bool Run::writeHeader(Connection& book) {
    const QFileInfo source(m_request.sourcePath);
    const QDateTime modified = source.lastModified();
    // The price date is the source file's modification date as ISO text, or NULL when it is
    // unknown.
    const QVariant priceDate = modified.isValid() ? QVariant(modified.date().toString(Qt::ISODate)) : QVariant();
    QString email = m_rules->email().trimmed();
    // Only an interactive run asks for a missing email address; a cancelled prompt leaves it
    // empty.
    if (!m_request.procedureMode && email.isEmpty()) {
        QString typed;
        if (prompter().inputText(QStringLiteral("TO: Email Address"),
                                 QStringLiteral("Enter the email address that PO's should be sent to"), typed))
            email = typed.trimmed();
    }
    auto rows = book.scalar(QStringLiteral("SELECT count(*) FROM System"));
    if (!rows)
        return false;
    // The System table needs a row to update; when it has several, only the one with the lowest ID
    // is updated.
    if (FieldInt(*rows) == 0 && !book.exec(QStringLiteral("INSERT INTO System (PriceDate) VALUES (NULL)")))
        return false;
    auto updated = book.exec(QStringLiteral("UPDATE System SET PriceDate = ?, Company = ?, Pentrac = ?, Version = ?, "
                                            "Email = ?, EmailCC = ?, Warehouse = ?, MatlVersion = ? "
                                            "WHERE ID = (SELECT min(ID) FROM System)"),
                             {priceDate, m_request.company.name, int(m_pentrac), VersionToInt(m_request.programVersion),
                              email, m_rules->emailCc().trimmed(), m_request.plant.left(4), m_rules->adminVersion()});
    if (!updated) {
        status(updated.error().message);
        return false;
    }
    // In procedure mode the summary looks like "  Book : Base file created from: list.txt using
    // Warehouse 12 with 500 items."
    if (m_request.procedureMode) {
        QString line = QStringLiteral("  ") + QFileInfo(m_result.targetPath).fileName() +
                       QStringLiteral(" : Base file created from: ") + source.fileName();
        if (!m_request.plant.trimmed().isEmpty())
            line += QStringLiteral(" using Warehouse ") + m_request.plant;
        if (m_request.includeLabor)
            line +=
                QStringLiteral(" Including Labor based on ") +
                (m_request.burdenRate ? QStringLiteral("Burden Rate")
                                      : QStringLiteral("Labor Costs with a Factor of ") + m_request.laborFactorText);
        line += QStringLiteral(" with %1 items.").arg(m_result.itemCount);
        m_result.reportLine = line;
    }
    return true;
}

// Replaces the book's categories with the master list; every failure returns silently.
void Run::copyCategories(Connection& book) {
    status(QStringLiteral("Setting Categories . ."));
    // A failure here leaves the template's list, which is a copy of the same master list.
    Connection master;
    if (!OpenDatabaseFile(master, m_request.categoriesPath, m_request.password))
        return;
    DataSet categories(&master);
    if (!categories.open(QStringLiteral("SELECT CatNo, CatName, CatName_Spanish FROM Categories ORDER BY CatNo")))
        return;
    // Exceptions are swallowed too, so a category problem never fails the import.
    try {
        Transaction copy(book);
        if (!book.exec(QStringLiteral("DELETE FROM Categories")))
            return;
        for (categories.first(); !categories.eof(); categories.next()) {
            if (!book.exec(QStringLiteral("INSERT INTO Categories (CatNo, CatName, CatName_Spanish) VALUES (?, ?, ?)"),
                           {categories.field(QStringLiteral("CatNo")), categories.field(QStringLiteral("CatName")),
                            categories.field(QStringLiteral("CatName_Spanish"))}))
                return;
        }
        (void)copy.commit();
    } catch (const std::exception&) {
    }
}

} // namespace

// "1.5" gives 1.5; "0", "-2" or a text read as 0 give 1.
double LaborFactorOf(const QString& text) {
    const double factor = TextToNumber(text);
    return factor > 0 ? factor : 1.0;
}

QStringList UnreadableLinesReport(const ImportResult& result) {
    if (result.unreadableCount == 0)
        return {};
    QStringList lines;
    lines << QStringLiteral("%1 line(s) had a price that is not a plain number; it was read as far as it goes "
                            "(0 where nothing could be read)%2:")
                 .arg(result.unreadableCount)
                 .arg(result.unreadableCount > result.unreadable.size()
                          ? QStringLiteral(", the first %1 listed").arg(result.unreadable.size())
                          : QString());
    for (const UnreadableLine& line : result.unreadable)
        lines << QStringLiteral("   %1 %2: %3")
                     .arg(result.unreadableRows ? QStringLiteral("row") : QStringLiteral("line"))
                     .arg(line.number)
                     .arg(line.text.trimmed());
    return lines;
}

// The Run lives only for this call, so its references to request and callbacks stay valid.
ImportResult RunPriceImport(const ImportRequest& request, const ImportCallbacks& callbacks) {
    Run run(request, callbacks);
    return run.run();
}
