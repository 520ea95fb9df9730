/*
 * Runs the PO commands against the open price book: creating a QPO file from the ordered rows,
 * adding quantities from a QPO file, clearing quantities, and choosing or reviewing PO folders and
 * files. CreatePoFile reads the positive-quantity lines, asks for a name and opens a QSaveFile. It
 * then asks the host for other information, writes through WriteQpo while driving the host's
 * status calls, and commits only when every check passes. AddQuantitiesCommand leaves the reading
 * to AddQuantitiesFromQpo and turns its status into messages.
 */
#include "PoCommands.h"

#include "PoFileName.h"
#include "QpoReader.h"
#include "app/AppState.h"
#include "book/PriceBookOpener.h"
#include "engine/Connection.h"
#include "shared/Prompter.h"
#include "shared/SystemServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Beyond this many unknown items the rest are counted in one message, so that a file of
// strangers cannot keep the user clicking.
constexpr int MostUnknownMessages = 10;

const QString poFileFilter = QStringLiteral("Sprindle PO file (*.QPO *.TXT *.qpo *.txt)");

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Shows up to MostUnknownMessages warnings, one per listed item, then one summary for the rest
// plus the items never listed. For example, 13 listed and 5 notListed give 10 warnings and "8 more
// ...".
void showItems(const QString& lead, const QStringList& items, int notListed, const QString& moreText) {
    const int listed = int(items.size());
    for (int i = 0; i < std::min(listed, MostUnknownMessages); ++i)
        prompter().warn(lead + items.at(i), QStringLiteral("QPO problem"));
    const int more = listed - std::min(listed, MostUnknownMessages) + notListed;
    if (more > 0)
        prompter().warn(QString::number(more) + moreText, QStringLiteral("QPO problem"));
}

void showUnknownItems(const QpoAddResult& result) {
    showItems(QStringLiteral("Could not find item: "), result.unknownItems, result.unknownNotListed,
              QStringLiteral(" more items of the file could not be found."));
    // A quantity that is no number or would pass what the field holds was not added.
    showItems(QStringLiteral("Could not add the quantity of item: "), result.notAddedItems, result.notAddedNotListed,
              QStringLiteral(" more items of the file could not be added."));
    // The closing count appears only when notAdded() is above zero.
    if (result.notAdded() > 0)
        prompter().warn(QStringLiteral("Added the quantities of ") + QString::number(result.added) +
                            QStringLiteral(" lines; ") + QString::number(result.notAdded()) +
                            QStringLiteral(" lines were not added."),
                        QStringLiteral("QPO problem"));
}

} // namespace

// The creation time comes from the caller rather than being read here, so the header carries
// whatever moment the caller fixed.
PoHeader PoHeaderOf(const BookState& book, const AppState& app, const QDateTime& created) {
    PoHeader header;
    header.created = created;
    header.companyCaption = book.companyCaption;
    header.bookFileName = app.defaultPrb;
    header.pricesEffective = book.effectiveDateText;
    header.warehouse = book.warehouse;
    header.formatVersion = book.formatVersion;
    header.programVersion = app.programVersion;
    header.pentrac = book.pentrac;
    return header;
}

std::optional<PoFileCreated> CreatePoFile(Connection& book, const PoHeader& header, const QString& poFolder,
                                          bool reviewAfterCreation, PoCommandHost& host) {
    const auto lines = ReadOrderLines(book, OrderSelection::PositiveQty);
    if (!lines) {
        prompter().warn(lines.error().message, QStringLiteral("Data problem"));
        return std::nullopt;
    }
    // Only positive quantities count, so a book whose quantities are all zero or negative ends
    // here and writes no file.
    if (lines->isEmpty()) {
        ShowMessageBox(QStringLiteral("No quantities were found to create a PO."), QStringLiteral("EMPTY"),
                       MessageStyle::Ok);
        return std::nullopt;
    }

    QString name;
    if (!prompter().inputText(QStringLiteral("PO File Name"),
                              QStringLiteral("Enter the file name (without any extension for .QPO, or add extension)"),
                              name) ||
        name.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QString> path = PoFilePath(poFolder, name);
    const QString notAllowed = QStringLiteral("File name is not allowed.  Please only include Letters & Numbers.");
    // A name PoFilePath refuses and a path that names an existing folder both get the same
    // letters-and-numbers warning.
    if (!path || QFileInfo(*path).isDir()) {
        prompter().warn(notAllowed, QStringLiteral("INVALID"));
        return std::nullopt;
    }
    if (QFileInfo::exists(*path) &&
        ShowMessageBox(QStringLiteral("File ") + quoted(*path) + QStringLiteral(" already exists.  Overwrite?"),
                       QStringLiteral("Confirmation"), MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return std::nullopt;
    // Written beside the target and put in its place when complete: an existing file stays as
    // it was until then.
    QSaveFile file(*path);
    // A failed open, for example in a folder without write access, reports the same message as a
    // refused name.
    if (!file.open(QIODevice::WriteOnly)) {
        prompter().warn(notAllowed, QStringLiteral("INVALID"));
        return std::nullopt;
    }

    // Other information is asked for only after the file is open, so a refused name or a declined
    // overwrite never shows that window.
    const OtherInformation info = host.askOtherInformation();
    host.startStatus();
    // Each callback updates the status text; when n is a multiple of 100, the host is also given a
    // chance to keep the window responsive.
    const QpoWritten written = WriteQpo(file, header, info, *lines, [&host](int n, int count) {
        if (n % 100 == 0)
            host.keepResponsive();
        host.showStatus(QStringLiteral(" Creating PO:  Checking: ") + QString::number(n) + QStringLiteral(" / ") +
                        QString::number(count));
    });
    // The status is ended before any message box, whatever WriteQpo returned.
    host.endStatus();
    if (!written.tooWide.isEmpty()) {
        // cancelWriting discards the temporary file, so an existing target keeps its old content
        // when a value does not fit.
        file.cancelWriting();
        prompter().warn(QStringLiteral("The price or amount of an item is too large for the PO file:\r\n") +
                            written.tooWide,
                        QStringLiteral("FILE NOT CREATED"));
        return std::nullopt;
    }
    // commit runs only when written.ok is true. Commit is what replaces the target, so a failed
    // commit also leaves any older file as it was.
    if (!written.ok || !file.commit()) {
        prompter().warn(QStringLiteral("The PO file could not be written:\r\n") + *path,
                        QStringLiteral("FILE NOT CREATED"));
        return std::nullopt;
    }

    // A zero total is reported, but the file is still kept and returned.
    if (written.total.isZero())
        ShowMessageBox(QStringLiteral("Total price for this PO is Zero."), QStringLiteral("ZERO TOTAL"),
                       MessageStyle::Ok);
    if (reviewAfterCreation &&
        ShowMessageBox(QStringLiteral("File ") + quoted(*path) + QStringLiteral(" has been created.  Review?"),
                       QStringLiteral("File Created"), MessageStyle::YesNoQuestion) == MessageResult::Yes)
        prompter().openDocument(*path);
    // A zero total is no order to send.
    const bool email =
        written.total.isPositive() &&
        ShowMessageBox(QStringLiteral("Do you wish to email this file to Halvorn now?"),
                       QStringLiteral("Email as attachment"), MessageStyle::YesNoQuestion) == MessageResult::Yes;
    // A negative total also skips the e-mail question, since isPositive is false; the caller gets
    // the path, item count, total and the user's answer.
    return PoFileCreated{*path, written.items, written.total, email};
}

bool AddQuantitiesCommand(Connection& book, const QString& poFolder, const QString& givenFile) {
    const QString source =
        givenFile.isEmpty() ? QStringLiteral("an Existing QPO file.") : QStringLiteral("the QPO file\r\n") + givenFile;
    if (ShowMessageBox(QStringLiteral("This will add Quantities from ") + source +
                           QStringLiteral("\r\nYou may need to Clear the Quantities first if you do not want those "
                                          "added to this addition.\r\nContinue?"),
                       QStringLiteral("Confirmation"), MessageStyle::YesNoQuestion) != MessageResult::Yes)
        return false;
    const QString path = givenFile.isEmpty() ? prompter().chooseFile(QStringLiteral("Add Quantities from a QPO file"),
                                                                     poFolder, poFileFilter, false)
                                             : givenFile;
    if (path.isEmpty())
        return false;
    // A path that is not a regular file, such as a folder, skips the reader and uses a
    // default-built QpoAddResult.
    const QpoAddResult result = QFileInfo(path).isFile() ? AddQuantitiesFromQpo(book, path) : QpoAddResult{};
    switch (result.status) {
    case QpoAddResult::Status::Missing:
        prompter().warn(QStringLiteral("Could not open file ") + path, QStringLiteral("Not Found"));
        break;
    case QpoAddResult::Status::NotAnOrder:
        prompter().warn(QStringLiteral("Not a valid PO file: ") + path, QStringLiteral("INVALID FILE"));
        break;
    case QpoAddResult::Status::NoHeading:
        break;
    case QpoAddResult::Status::Read:
        showUnknownItems(result);
        break;
    case QpoAddResult::Status::NotSaved:
        prompter().warn(QStringLiteral("The quantities of the file could not be added to the price book:\r\n") +
                            result.error,
                        QStringLiteral("Data problem"));
        break;
    }
    return result.headingFound();
}

bool ClearQuantities(Connection& book, const QString& poFolder) {
    // Quantities are set to 0, not NULL, and only on an open book; a failed or skipped update
    // returns false.
    const bool cleared = book.isOpen() && book.exec(QStringLiteral("UPDATE Parts SET Qty = 0")).has_value();
    // The saved other information is removed even when clearing failed, so a later retrieve of the
    // last entry finds nothing.
    QFile::remove(SavedOtherInfoPath(poFolder));
    return cleared;
}

void ChoosePoFolder(AppState& app) {
    const QString chosen = prompter().chooseFolder(QStringLiteral("Folder to save PO files"), app.poFolder);
    if (chosen.isEmpty())
        return;
    if (!EnsureFolder(chosen)) {
        prompter().warn(QStringLiteral("Selected Drive or Folder can not be used"), QStringLiteral("INVALID"));
        return;
    }
    // The trailing backslash matters because SavedOtherInfoPath joins the folder and file name by
    // plain concatenation.
    app.poFolder = WithTrailingBackslash(chosen);
    // An installed copy's folders are closed to the user: the files go with the price books.
    if (!QFileInfo(app.poFolder).isWritable()) {
        prompter().warn(QStringLiteral("Your Windows version prohibits working with data anywhere under C:\\Program "
                                       "Files\r\n\r\nChanging to: ") +
                            app.prbFolder,
                        QStringLiteral("Vista Incompatability"));
        app.poFolder = app.prbFolder;
    }
}

void ReviewExistingPoPdf(const QString& pdfFolder) {
    const QString path = prompter().chooseFile(QStringLiteral("Review existing PO PDF"), pdfFolder,
                                               QStringLiteral("PDF files (*.PDF *.pdf)"), false);
    // An empty path means the choice was cancelled, so nothing is opened.
    if (!path.isEmpty())
        prompter().openDocument(path);
}

void ReviewExistingPoFile(const QString& poFolder) {
    const QString path =
        prompter().chooseFile(QStringLiteral("Review existing PO QPO/TXT"), poFolder, poFileFilter, false);
    if (!path.isEmpty())
        prompter().openDocument(path);
}
