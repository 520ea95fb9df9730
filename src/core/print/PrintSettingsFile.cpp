/*
 * Saves and restores a book's Print marks through PRP files, small databases with a parts table.
 * Saving copies a template to a hidden temporary file beside the target, inserts one row per
 * marked displayed part, and renames it over the target only after the commit. Restoring opens the
 * file read-only and checks its fields. It then matches book parts to the file by PentracPartName
 * or ListNo through PrpPartMarks, or updates by part number when the book's System row does not
 * set Pentrac. The name helpers turn picker or typed text into a PRP file name and list a folder's
 * PRP files.
 */
#include "PrintSettingsFile.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/FileKind.h"
#include "engine/ReadLimit.h"
#include "engine/SchemaCheck.h"
#include "engine/Transaction.h"
#include "files/OpenDatabase.h"
#include "shared/FieldValues.h"
#include "shared/NumberText.h"
#include "shared/SystemServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <filesystem>

namespace {

const QString unableToSave = QStringLiteral("Unable to save print settings.");
const QString saveUnsuccessful = QStringLiteral("Save Unsuccessful");
const QString cannotSet = QStringLiteral("Can not set print settings");

// aborted stays false; only Aborted sets it.
MarkFailure Failure(const QString& text, const QString& caption) {
    return MarkFailure{text, caption};
}

MarkFailure ProblemDuringSetting(const QString& reason) {
    return Failure(QStringLiteral("Ran into a problem during setting\r\n") + reason + QStringLiteral("\r\n\r\n") +
                       NothingChangedText(),
                   QStringLiteral("Could not complete operation"));
}

MarkFailure Aborted() {
    MarkFailure failure =
        Failure(QStringLiteral("The restore of the print settings was aborted.\r\n") + NothingChangedText(),
                QStringLiteral("Could not complete operation"));
    // Lets the caller tell a user's abort from a failure.
    failure.aborted = true;
    return failure;
}

// Drops what would make a typed name reach another folder or match several files.
QString WithoutPathCharacters(const QString& text) {
    QString result;
    for (const QChar c : text) {
        // Drops slashes, backslashes, * and ?, and every control character below a blank:
        // "my/list*" becomes "mylist".
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('*') || c == QLatin1Char('?') ||
            c.unicode() < u' ')
            continue;
        result += c;
    }
    return result;
}

// Removes a file on every path that does not hand it over.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path)
        : m_path(std::move(path)) {}
    // The -journal file is removed too, since a SQLite connection may leave its rollback journal
    // beside the file.
    ~TemporaryFile() {
        if (!m_path.isEmpty()) {
            QFile::remove(m_path);
            QFile::remove(m_path + QStringLiteral("-journal"));
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const QString& path() const { return m_path; }
    // After release the destructor removes nothing, so call it only once the file has been moved
    // away.
    void release() { m_path.clear(); }

private:
    QString m_path;
};

// A PRP file of this program or an old Jet one, never written.
std::expected<void, QString> OpenReadOnly(Connection& connection, const QString& path) {
    const FileKind kind = DetectFileKindOfFile(path);
    // Jet files, and files for which FileKindProblem gives a message, go through OpenDatabaseFile,
    // whose error message is passed on; the rest open read-only here.
    if (IsJetKind(kind) || !FileKindProblem(kind, path).isEmpty()) {
        if (auto opened = OpenDatabaseFile(connection, path, DatabasePassword()); !opened)
            return std::unexpected(opened.error().message);
        return {};
    }
    // A plain SQLite file is opened with no key, every other kind with the database password.
    const QString key = kind == FileKind::SQLite ? QString() : DatabasePassword();
    if (auto opened = connection.open(path, key, Connection::OpenMode::ReadOnly); !opened)
        return std::unexpected(opened.error().message);
    // Applied only on this path, not after OpenDatabaseFile.
    ReadLimit::bound(connection);
    return {};
}

bool KeyedByPartNames(Connection& book) {
    DataSet system(&book);
    // A failed query, an empty System table, a missing Pentrac field or a zero value gives false,
    // and restoring then goes by part numbers.
    return system.open(QStringLiteral("SELECT * FROM System")) && !system.isEmpty() &&
           system.hasField(QStringLiteral("Pentrac")) && system.integer(QStringLiteral("Pentrac")) != 0;
}

// A key is looked for only when it holds more than blanks.
bool HasKey(const QVariant& value) {
    return !FieldText(value).isEmpty();
}

// The enum's values are positions in prpFields, which SelectFieldsSql keeps, so PrpPartNo reads a
// NULL rather than another field when a file lacks PartNo.
enum PrpField { PrpListno, PrpPentrac, PrpPrint, PrpCatNo, PrpPartNo };
const QStringList prpFields{QStringLiteral("Listno"), QStringLiteral("PentracPartName"), QStringLiteral("PBinclude"),
                            QStringLiteral("CatNo"), QStringLiteral("PartNo")};

MarkOutcome RestoreByPartNames(Connection& book, const DataSet& prp, const MarkRun& run) {
    const PrpPartMarks marks = PrpPartMarks::fromRows(prp);
    DataSet parts(&book);
    // Must follow the order of the field list given to SelectFieldsSql below.
    enum { Id, Pentrac, Listno, CatNo, Print };
    if (auto read = parts.open(
            SelectFieldsSql(book, QStringLiteral("Parts"),
                            {QStringLiteral("ID"), QStringLiteral("PentracPartName"), QStringLiteral("ListNo"),
                             QStringLiteral("CatNo"), QStringLiteral("PBinclude")}));
        !read)
        return std::unexpected(ProblemDuringSetting(read.error().message));

    MarkResult result;
    const qsizetype total = parts.recordCount();
    const QString lead = QStringLiteral(" Restoring Print settings:");
    // Every update of the loop joins this transaction; an abort or a throwing DbCheck leaves
    // before the commit.
    Transaction transaction(book);
    for (qsizetype row = 0; row < total; ++row) {
        if (run.abortRequested())
            return std::unexpected(Aborted());
        if (row % MarkProgressEvery == 0)
            run.show(CheckingText(lead, row + 1, total));
        ++result.examined;
        QVariant catNo = parts.valueAt(row, CatNo);
        // Parts are looked up in the file by their PentracPartName, then ListNo; markFor decides
        // whether the file's CatNo replaces the part's.
        const PrpPartMarks::Mark mark = marks.markFor(parts.valueAt(row, Pentrac), parts.valueAt(row, Listno), catNo);
        const bool print = mark.print;
        const bool carryCategory = mark.takesCategory;
        if (carryCategory)
            catNo = mark.catNo;
        const bool printChanged =
            (parts.valueAt(row, Print).toLongLong() != 0) != print || parts.valueAt(row, Print).isNull();
        if (!printChanged && !carryCategory)
            continue;
        // CatNo is rewritten on every update, with the part's own value when no category is
        // carried.
        DbCheck(book.exec(QStringLiteral("UPDATE Parts SET PBinclude = ?, CatNo = ? WHERE ID = ?"),
                          {print ? 1 : 0, catNo, parts.valueAt(row, Id)}));
        ++result.changed;
    }
    DbCheck(transaction.commit());
    return result;
}

MarkOutcome RestoreByPartNumbers(Connection& book, const DataSet& prp, const MarkRun& run) {
    MarkResult result;
    // Walks the file's rows, not the book's; book parts missing from the file keep their mark, and
    // when a part number repeats, the last row's mark is the one left.
    const qsizetype total = prp.recordCount();
    const QString lead = QStringLiteral(" Restoring Print settings:");
    Transaction transaction(book);
    for (qsizetype row = 0; row < total; ++row) {
        if (run.abortRequested())
            return std::unexpected(Aborted());
        if (row % MarkProgressEvery == 0)
            run.show(CheckingText(lead, row + 1, total));
        ++result.examined;
        const QVariant partNo = prp.valueAt(row, PrpPartNo);
        // Rows without a part number are examined but never looked up.
        if (!HasKey(partNo))
            continue;
        const int print = FieldBool(prp.valueAt(row, PrpPrint)) ? 1 : 0;
        // The WHERE skips parts already holding the mark, so changed adds only what DbCheck
        // returns for the rows actually written.
        result.changed += DbCheck(book.exec(
            QStringLiteral("UPDATE Parts SET PBinclude = ? WHERE Partno = ? AND (PBinclude IS NULL OR PBinclude <> ?)"),
            {print, FieldRawText(partNo), print}));
    }
    DbCheck(transaction.commit());
    return result;
}

} // namespace

QString PrpNameFromPicker(const QString& text) {
    const QString name = WithoutPathCharacters(text).trimmed();
    const qsizetype point = name.indexOf(QLatin1Char('.'));
    // Examples: " my/list.old " becomes "mylist.PRP"; blank text or ".old" gives DefaultPrpFile;
    // "spring" gives "spring.PRP".
    if (name.isEmpty() || point == 0)
        return DefaultPrpFile;
    if (point > 0)
        return name.left(point + 1) + QStringLiteral("PRP");
    return name + QStringLiteral(".PRP");
}

QString PrpNameFromInput(const QString& text) {
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Unlike PrpNameFromPicker, the text is cut at its first dot before cleaning, and blank gives
    // an empty name: "list.txt" gives "list.PRP", ".txt" gives an empty QString.
    const QString name = WithoutPathCharacters(point >= 0 ? text.left(point) : text).trimmed();
    return name.isEmpty() ? QString() : name + QStringLiteral(".PRP");
}

QString PrpPath(const QString& folder, const QString& name) {
    return FileInFolder(folder, name);
}

PrpPickerList ListPrpFiles(const QString& dataFolder, const QString& programFolder, const QString& designated) {
    PrpPickerList list;
    const QFileInfo data(dataFolder);
    // The program folder is used when the data folder is missing, not a folder, or unreadable.
    list.folder = data.isDir() && data.isReadable() ? dataFolder : programFolder;
    const QStringList files =
        QDir(list.folder).entryList({QStringLiteral("*.prp")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files) {
        // Compared with the whole file name, extension included, before chopped(4) removes the
        // four-character ".prp".
        if (file.compare(designated, Qt::CaseInsensitive) == 0)
            list.designatedIndex = int(list.names.size());
        list.names << file.chopped(4);
    }
    // The designated name is shown without ".prp" even when it is not among the files.
    list.designatedText =
        designated.endsWith(QLatin1String(".prp"), Qt::CaseInsensitive) ? designated.chopped(4) : designated;
    return list;
}

bool PrpSelectEnabled(PrpPickMode mode, const QString& text, const QStringList& names) {
    if (text.trimmed().isEmpty())
        return false;
    // Saving may name a new file; restoring needs one of the listed names, matched ignoring case.
    return mode == PrpPickMode::Save || names.contains(text, Qt::CaseInsensitive);
}

MarkOutcome SavePrintSettings(const DataSet& view, const QString& prpPath, const QString& templatePath,
                              const MarkRun& run) {
    // Checked before the temporary file is made, so a missing template leaves nothing behind.
    if (!QFileInfo(templatePath).isFile())
        return std::unexpected(
            Failure(unableToSave + QStringLiteral("\r\nCould not find: ") + templatePath, saveUnsuccessful));
    const QFileInfo target(prpPath);
    // Example: target "/data/Spring.PRP" gives "/data/.Spring.PRP.saving", in the same folder, so
    // the final rename stays within one file system.
    TemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".saving"));
    // A leftover from an earlier run is removed first, since QFile::copy does not overwrite.
    QFile::remove(temporary.path());
    if (!QFile::copy(templatePath, temporary.path()))
        return std::unexpected(Failure(unableToSave, saveUnsuccessful));
    // A copy keeps the template's permissions, so a read-only template would give a file that
    // could not be written.
    QFile::setPermissions(temporary.path(), QFile::permissions(temporary.path()) | QFileDevice::WriteOwner);

    MarkResult result;
    try {
        Connection prp;
        DbCheck(prp.open(temporary.path(), DatabasePassword()));
        const QStringList present = prp.columnNames(QStringLiteral("parts"));
        // An empty column list means the template has no parts table.
        if (present.isEmpty())
            throw DbException(DbError{DbErrorKind::Usage, 0, templatePath + QStringLiteral(" has no parts table"), {}});
        // The part number is written too, so that a book keyed by part numbers gets its marks back.
        const std::pair<QString, QString> fields[] = {
            {QStringLiteral("Listno"), QStringLiteral("ListNo")},
            {QStringLiteral("PentracPartName"), QStringLiteral("PentracPartName")},
            {QStringLiteral("PBinclude"), QStringLiteral("PBinclude")},
            {QStringLiteral("CatNo"), QStringLiteral("CatNo")},
            {QStringLiteral("PartNo"), QStringLiteral("Partno")},
        };
        QStringList columns;
        QList<int> viewColumns;
        // columns and viewColumns stay parallel: a field the template lacks is left out of both,
        // and a field the view lacks gets index -1 and a NULL value.
        for (const auto& [prpField, bookField] : fields) {
            if (!present.contains(prpField, Qt::CaseInsensitive))
                continue;
            columns << Connection::quoteIdentifier(prpField);
            viewColumns << view.fieldIndex(bookField);
        }
        const int printColumn = view.fieldIndex(QStringLiteral("PBinclude"));
        const QString insert = QStringLiteral("INSERT INTO parts (%1) VALUES (%2)")
                                   .arg(columns.join(QStringLiteral(", ")),
                                        QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
        const qsizetype total = view.recordCount();
        const QString lead = QStringLiteral(" Saving Print setting:");
        Transaction transaction(prp);
        QVariantList values;
        // Without a PBinclude field in the view the loop does not run, and the file is saved with
        // no added rows and zero examined.
        for (qsizetype row = 0; row < total && printColumn >= 0; ++row) {
            if (row % MarkProgressEvery == 0)
                run.show(CheckingText(lead, row + 1, total));
            ++result.examined;
            if (view.valueAt(row, printColumn).toLongLong() == 0)
                continue;
            values.clear();
            for (const int column : std::as_const(viewColumns))
                values << (column == printColumn ? QVariant(1) : column >= 0 ? view.valueAt(row, column) : QVariant());
            DbCheck(prp.exec(insert, values));
            ++result.changed;
        }
        DbCheck(transaction.commit());
        // Closed before the rename, so the connection no longer has the file open.
        prp.close();
    } catch (const DbException& failure) {
        return std::unexpected(Failure(unableToSave + QStringLiteral("\r\n") + failure.message(), saveUnsuccessful));
    }

    // Put in place in one step: the old file stays whole until the new one is.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.path().toStdString()),
                            std::filesystem::path(prpPath.toStdString()), error);
    // On a failed rename the temporary file is still owned and is removed on return, leaving any
    // old PRP file as it was.
    if (error)
        return std::unexpected(
            Failure(unableToSave + QStringLiteral("\r\n") + QString::fromStdString(error.message()), saveUnsuccessful));
    temporary.release();
    return result;
}

namespace {

// The rows of a PRP file, opened read-only.
std::expected<void, MarkFailure> ReadPrpRows(const QString& prpPath, Connection& prp, DataSet& rows) {
    // Checks run in order: the file exists, opens, has the three key and mark fields, can be read,
    // and has rows; the first that fails gives its own message.
    if (!QFileInfo(prpPath).isFile())
        return std::unexpected(
            Failure(QStringLiteral("Saved file does not exist"), QStringLiteral("Can Not Continue")));
    if (auto opened = OpenReadOnly(prp, prpPath); !opened)
        return std::unexpected(Failure(QStringLiteral("The print settings file ") + prpPath +
                                           QStringLiteral(" could not be opened:\r\n") + opened.error(),
                                       cannotSet));
    // Without its keys and marks a file would uncheck every part of the book.
    const QString problem = SchemaProblem(
        prp, {{QStringLiteral("parts"),
               {QStringLiteral("Listno"), QStringLiteral("PentracPartName"), QStringLiteral("PBinclude")}}});
    if (!problem.isEmpty())
        return std::unexpected(Failure(QStringLiteral("The file ") + prpPath +
                                           QStringLiteral(" is not a print settings file: ") + problem +
                                           QLatin1Char('.'),
                                       cannotSet));
    // CatNo and PartNo may be missing and then read as NULL.
    if (auto read = rows.open(SelectFieldsSql(prp, QStringLiteral("parts"), prpFields)); !read)
        return std::unexpected(Failure(QStringLiteral("The print settings file ") + prpPath +
                                           QStringLiteral(" could not be read:\r\n") + read.error().message,
                                       cannotSet));
    // An empty file is refused rather than restoring nothing.
    if (rows.isEmpty())
        return std::unexpected(
            Failure(QStringLiteral("Saved file ") + prpPath + QStringLiteral(" contains no settings."), cannotSet));
    return {};
}

} // namespace

std::expected<PrpPartMarks, MarkFailure> PrpPartMarks::read(const QString& prpPath) {
    Connection prp;
    DataSet rows(&prp);
    if (auto read = ReadPrpRows(prpPath, prp, rows); !read)
        return std::unexpected(read.error());
    // The marks are built before prp and rows go out of scope.
    return fromRows(rows);
}

PrpPartMarks PrpPartMarks::fromRows(const DataSet& prp) {
    PrpPartMarks marks;
    for (qsizetype row = 0; row < prp.recordCount(); ++row) {
        // One row may be indexed under both its PentracPartName and its ListNo.
        const Row entry{FieldBool(prp.valueAt(row, PrpPrint)), prp.valueAt(row, PrpCatNo)};
        if (const QVariant name = prp.valueAt(row, PrpPentrac);
            HasKey(name) && !marks.m_byPentrac.contains(FieldRawText(name)))
            marks.m_byPentrac.insert(FieldRawText(name), entry);
        if (const QVariant listno = prp.valueAt(row, PrpListno);
            HasKey(listno) && !marks.m_byListno.contains(FieldRawText(listno)))
            marks.m_byListno.insert(FieldRawText(listno), entry);
    }
    return marks;
}

PrpPartMarks::Mark PrpPartMarks::markFor(const QVariant& pentracPartName, const QVariant& listNo,
                                         const QVariant& catNo) const {
    const Row* match = nullptr;
    // PentracPartName is tried first; ListNo only when that finds nothing, including a name the
    // file does not hold.
    if (HasKey(pentracPartName)) {
        const auto found = m_byPentrac.constFind(FieldRawText(pentracPartName));
        match = found != m_byPentrac.cend() ? &found.value() : nullptr;
    }
    if (match == nullptr && HasKey(listNo)) {
        const auto found = m_byListno.constFind(FieldRawText(listNo));
        match = found != m_byListno.cend() ? &found.value() : nullptr;
    }
    Mark mark;
    // No match returns a default-constructed Mark.
    if (match == nullptr)
        return mark;
    mark.print = match->print;
    // The file's CatNo is taken only when LeadingInt gives 0 for the part's CatNo and the file row
    // has one: a part with a blank CatNo and a file row with "12" takes "12", while a part with
    // "05" keeps it.
    mark.takesCategory = LeadingInt(FieldRawText(catNo)) == 0 && HasKey(match->catNo);
    if (mark.takesCategory)
        mark.catNo = match->catNo;
    return mark;
}

MarkOutcome RestorePrintSettings(Connection& book, const QString& prpPath, const MarkRun& run) {
    Connection prp;
    DataSet rows(&prp);
    if (auto read = ReadPrpRows(prpPath, prp, rows); !read)
        return std::unexpected(read.error());

    MarkOutcome outcome;
    try {
        // The choice depends only on the book's System row; a DbException from either path,
        // including a throwing DbCheck, becomes one failure message.
        outcome = KeyedByPartNames(book) ? RestoreByPartNames(book, rows, run) : RestoreByPartNumbers(book, rows, run);
    } catch (const DbException& failure) {
        return std::unexpected(ProblemDuringSetting(failure.message()));
    }
    // Shown only on success; an abort or a failure returns without it.
    if (outcome)
        run.show(QStringLiteral(" Restore Completed.  Opening file . . ."));
    return outcome;
}
