/*
 * Tests PriceBookOpener::DefineDB against a throwaway installation. The opener copies the company
 * template, opens the book with its company and groups databases, repairs or converts books, and
 * reports to a RecordingHost that stands in for the main window. Each test sets up a
 * TestEnvironment and an Installation, then may damage, strip, convert or replace the book.
 * Answers are scripted into env.prompter() in the order the prompts will be asked. The checks then
 * cover the prompts asked, the host's recorded calls, the TDBmod connections and datasets, and the
 * shared App() state.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/StartUp.h"
#include "book/BookConversion.h"
#include "book/PartsQuery.h"
#include "book/PriceBookOpener.h"
#include "book/PriceViewHost.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/FileKind.h"
#include "engine/SchemaFiles.h"
#include "shared/RecordingUpdatingView.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

// Opens the encrypted test books and databases that the tests read directly through Connection.
const QString password = QStringLiteral("qzj");

// Keeps what the opening logic asked of the main window.
class RecordingHost final : public PriceViewHost {
public:
    QStringList captions;
    QStringList emptyGridTexts;
    // Counts postSelectPriceBook calls, the requests for the book picker that follow a failed or
    // refused open.
    int selectRequests = 0;
    int companyUpdates = 0;
    int totals = 0;
    int splashClosed = 0;
    bool ended = false;
    QStringList groups;
    bool commandsEnabled = false;
    bool bookOpen = false;
    BookState lastState;
    int refreshes = 0;
    bool onlyWithQtyUnchecked = false;

    // Counts postDefineDB calls, the requests to open the book anew, as after a repair found by a
    // search.
    int defineRequests = 0;

    void setCaption(const QString& caption) override { captions << caption; }
    void postDefineDB() override { ++defineRequests; }
    void setEmptyGridText(const QString& text) override { emptyGridTexts << text; }
    void setBusy(bool) override {}
    void closeSplash() override { ++splashClosed; }
    void endProgram() override { ended = true; }
    void postSelectPriceBook() override { ++selectRequests; }
    void postCompanyUpdate() override { ++companyUpdates; }
    void postPoTotals() override { ++totals; }
    void setItemSelectionGroups(const QStringList& entries) override { groups = entries; }
    void fillFilterLists() override {}
    void setBookCommandsEnabled(bool enabled, bool) override { commandsEnabled = enabled; }
    void applyBookState(bool open) override { bookOpen = open; }
    void bookRefreshed(const BookState& state) override {
        lastState = state;
        ++refreshes;
    }
    void restoreSelectMode(const BookState&) override {}
    // Lets a test run checks at the moment the first rows are shown, inside DefineDB.
    void showFirstRows() override {
        if (onFirstRows)
            onFirstRows();
    }
    std::function<void()> onFirstRows;
    // Refreshes run with default filters.
    PartsFilters currentFilters() const override { return PartsFilters{}; }
    void uncheckOnlyItemsWithQty() override { onlyWithQtyUnchecked = true; }
};

// A program folder with its templates, a data folder and a price book folder with one book.
struct Installation {
    explicit Installation(TestEnvironment& env)
        : book(InstallProgramWithBook(env)) {}
    // Rewrites the book at path with the given format version; a null version gives a book read as
    // format 10300.
    static QString makeBook(const QString& path, const QVariant& version) { return MakeTestBook(path, version); }
    QString book;
};

QByteArray hashOf(const QString& path) {
    QFile file(path);
    // An unreadable file hashes to an empty array, so two unreadable files compare equal.
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// Files beside the book whose names start with the book's name and the given mark.
QStringList keptBeside(const QString& book, const QString& mark) {
    const QFileInfo info(book);
    // The pattern is the file name, the mark and a wildcard, for example Defprices.prb.damaged-*,
    // matched against files in the book's folder only.
    return info.dir().entryList({info.fileName() + mark + QStringLiteral("*")}, QDir::Files);
}

} // namespace

class TestPriceBookOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCopiesTheCompanyTemplateAndOpensTheBook() {
        TestEnvironment env;
        Installation installation(env);
        // Starts the log that is read back at the end of the test.
        StartProgramLog(App());
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener opener(dbmod, App(), host);
        opener.DefineDB();

        QVERIFY(QFile::exists(App().dataFolder + QStringLiteral("PrbComp.mdb")));
        // The template the build or the package installed stays.
        QVERIFY(QFile::exists(env.programFolder() + QStringLiteral("XPrbComp.mdb")));
        QVERIFY(QFile::exists(App().dataFolder + QStringLiteral("Groups.mdb")));
        QVERIFY(dbmod.aconParts.isOpen());
        QVERIFY(dbmod.adsCompany.isOpen());
        QCOMPARE(host.captions.last(), QStringLiteral("Halvorn Fire Prices 2.2.2    Book: Defprices.prb"));
        QCOMPARE(host.selectRequests, 0);
        QVERIFY(host.bookOpen);
        QVERIFY(host.commandsEnabled);
        QCOMPARE(host.groups.first(), QStringLiteral("All"));
        QCOMPARE(host.lastState.companyCaption, QStringLiteral("Acme Sprinkler Co"));
        QCOMPARE(host.lastState.dateLabel, QStringLiteral("Net Price List - Effective: 01/04/27"));
        QCOMPARE(host.lastState.formatVersion, 11300);
        QCOMPARE(dbmod.adsParts.recordCount(), TestBookPricedParts); // the unpriced part is left out
        // Purchase order totals are posted exactly once per opening.
        QCOMPARE(host.totals, 1);
        // A clean first start asks the user nothing.
        QVERIFY(env.prompter().asked().isEmpty());

        QFile log(env.programFolder() + QStringLiteral("HalvornPricing.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().endsWith(
            ("Database successfully loaded: " + installation.book + "\nClosing logging\n").toUtf8()));
    }

    // The book's first rows are shown before the company and groups databases are opened (each
    // costs a key derivation); by the end of the opening those are open and every row is read.
    void firstRowsComeBeforeTheCompanyAndGroups() {
        TestEnvironment env;
        Installation installation(env);
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener opener(dbmod, App(), host);
        bool shown = false;
        // Runs during DefineDB. A failing QVERIFY here records the failure and returns from the
        // lambda only.
        host.onFirstRows = [&] {
            shown = true;
            QVERIFY(host.lastState.rows > 0);
            QVERIFY(dbmod.adsParts.fetchedCount() > 0);
            // The connections are still closed here, while at the end of the test their datasets
            // are open.
            QVERIFY(!dbmod.aconCompany.isOpen());
            QVERIFY(!dbmod.aconGroups.isOpen());
        };
        opener.DefineDB();
        QVERIFY(shown);
        QVERIFY(dbmod.adsCompany.isOpen());
        QVERIFY(dbmod.adsGroups.isOpen());
        // No fetch is pending and every priced row has been read.
        QVERIFY(!dbmod.adsParts.fetchPending());
        QCOMPARE(dbmod.adsParts.fetchedCount(), TestBookPricedParts);
        QVERIFY(host.commandsEnabled);
    }

    void missingBookLeadsToThePicker() {
        TestEnvironment env;
        Installation installation(env);
        QFile::remove(installation.book);
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        // The caption shows the no-book state, the picker is requested once and the default book
        // name is cleared.
        QCOMPARE(host.captions.last(), QStringLiteral("Halvorn Fire Prices   No Book Selected"));
        QCOMPARE(host.selectRequests, 1);
        QVERIFY(App().defaultPrb.isEmpty());
        QVERIFY(!dbmod.aconParts.isOpen());
    }

    void bookFromADownloadFolderIsMovedOnYes() {
        TestEnvironment env;
        Installation installation(env);
        // A path containing "Temporary Internet Files" counts as a download folder.
        const QString download = env.root() + QStringLiteral("Temporary Internet Files/Content.IE5/X1/");
        QDir().mkpath(download);
        QVERIFY(QFile::copy(installation.book, download + QStringLiteral("Acme.prb")));
        const QString books = App().prbFolder;
        // The one scripted yes answers the Move prompt.
        env.prompter().script({QStringLiteral("yes")});
        PlacePriceBook(App(), download, QStringLiteral("Acme.prb"));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Move"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("This file is in a \"Temporary Internet Files\" folder.\r\n"
                                                            "Do you wish to save this file in the folder\r\n") +
                                                 books);
        // prbFolder stays the books folder, and the book is copied there under its own name.
        QCOMPARE(App().prbFolder, books);
        QCOMPARE(App().defaultPrb, QStringLiteral("Acme.prb"));
        QVERIFY(QFile::exists(books + QStringLiteral("Acme.prb")));

        // A second copy asks before replacing; No keeps the book where it is.
        env.prompter().script({QStringLiteral("yes"), QStringLiteral("no")});
        PlacePriceBook(App(), download, QStringLiteral("Acme.prb"));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Over Write"));
        QCOMPARE(App().prbFolder, download);
        // A mozilla_ folder under /tmp also counts as a download folder, while the books folder
        // does not.
        QVERIFY(IsTemporaryDownloadFolder(QStringLiteral("/tmp/mozilla_ann0/")));
        QVERIFY(!IsTemporaryDownloadFolder(books));
    }

    void damagedBookIsRepairedOnYes() {
        TestEnvironment env;
        Installation installation(env);
        int rootPage = 0;
        {
            Connection book;
            QVERIFY(book.open(installation.book, password));
            // Reads which page holds the root of the Categories table.
            rootPage =
                book.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Categories'"))->toInt();
        }
        {
            QFile file(installation.book);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Pages are taken as 1024 bytes, numbered from 1. Offset 300 lands inside the
            // Categories root page, so 32 overwritten bytes damage that table.
            QVERIFY(file.seek(qint64(rootPage - 1) * 1024 + 300));
            file.write(QByteArray(32, '\x33'));
        }
        TDBmod dbmod;
        RecordingHost host;
        // Yes answers the repair question.
        env.prompter().script({QStringLiteral("yes")});
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QCOMPARE(env.prompter().asked().first().caption, QStringLiteral("Can Not open price book"));
        QVERIFY(env.prompter().asked().first().text.startsWith(
            QStringLiteral("The selected PRB file seems to be corrupted\r\n(") + installation.book));
        QVERIFY(dbmod.aconParts.isOpen());
        QCOMPARE(dbmod.adsParts.recordCount(), TestBookPricedParts);
        // After the repair the book opens with all its priced rows and the picker is not
        // requested.
        QCOMPARE(host.selectRequests, 0);
    }

    // Damaged Parts pages let the book connect and read its categories: the damage shows only
    // when the parts are read. It reaches the repair question all the same; the repair keeps
    // every readable row, keeps the damaged file and says what was lost.
    void damagedPartsPagesReachTheRepair() {
        TestEnvironment env;
        Installation installation(env);
        RecordingUpdatingView view;
        // Records every step the repair shows in the Updating window; it is unregistered at the
        // end.
        SetUpdatingView(&view);
        const int parts = 3000;
        const QString original = env.root() + QStringLiteral("Original.prb");
        QVERIFY(!MakeLargeTestBook(original, parts).isEmpty());
        // The page count at 1024 bytes per page; the damage is aimed at the middle page.
        const qint64 pages = QFileInfo(original).size() / 1024;
        // A rare hit on a page that leads to the rows loses a whole stretch: the next page then.
        int kept = 0;
        // Retries on the next page while 100 or more rows were lost, at most 4 times. For example,
        // kept = 2950 stops the loop, while kept = 2800 moves on to the next page.
        for (int attempt = 0; attempt < 4 && kept <= parts - 100; ++attempt) {
            // Emptying the folder keeps an earlier attempt's .damaged- copy out of the count
            // checked below.
            for (const QString& name : QDir(App().prbFolder).entryList(QDir::Files))
                QFile::remove(App().prbFolder + name);
            QVERIFY(QFile::copy(original, installation.book));
            QVERIFY(DamagePage(installation.book, pages / 2 + attempt));
            // Hashed before opening, so the kept copy can be checked as byte-identical to the
            // damaged file.
            const QByteArray damaged = hashOf(installation.book);

            TDBmod dbmod;
            RecordingHost host;
            // Clearing the prompter leaves only this attempt's prompts for the caption check.
            env.prompter().clear();
            env.prompter().script({QStringLiteral("yes")});
            PriceBookOpener(dbmod, App(), host).DefineDB();
            // Exactly two prompts appear: the repair question and the report.
            QCOMPARE(env.prompter().captions(),
                     (QStringList{QStringLiteral("Can Not open price book"), QStringLiteral("File Repaired")}));
            QVERIFY(dbmod.aconParts.isOpen());
            QCOMPARE(host.selectRequests, 0);
            QVERIFY(host.bookOpen);
            kept = int(dbmod.aconParts.scalar(QStringLiteral("SELECT count(*) FROM Parts"))->toInt());
            // Some rows must have been lost, or the damage missed the Parts pages.
            QVERIFY2(kept < parts, qPrintable(QString::number(kept)));

            const QStringList originals = keptBeside(installation.book, QStringLiteral(".damaged-"));
            QCOMPARE(originals.size(), 1);
            QCOMPARE(hashOf(App().prbFolder + originals.first()), damaged);
            const QString message = env.prompter().last().text;
            QVERIFY2(message.contains(App().prbFolder + originals.first()), qPrintable(message));
            // Keys are dense in a book: the keys missing are the rows lost.
            QVERIFY2(message.contains(QStringLiteral("Parts: up to %1 (%2 kept)")
                                          .arg(QLocale(QLocale::English).toString(parts - kept),
                                               QLocale(QLocale::English).toString(kept))),
                     qPrintable(message));
        }
        // The last attempt must have lost fewer than 100 of the 3000 rows.
        QVERIFY2(kept > parts - 100, qPrintable(QString::number(kept)));
        // The steps reached the Updating window in their order.
        const QStringList steps = view.history();
        const QStringList expected{QStringLiteral("Repairing file"), QStringLiteral("File compacting . ."),
                                   QStringLiteral("Damaged pages: saving the readable rows . ."),
                                   QStringLiteral("Parts . ."), QStringLiteral("Replacing the file . .")};
        // Each expected step must come after the one before it; other entries may fall between
        // them.
        qsizetype at = -1;
        for (const QString& step : expected) {
            const qsizetype found = steps.indexOf(step, at + 1);
            QVERIFY2(found > at, qPrintable(step + QStringLiteral(" in ") + steps.join(QStringLiteral(" | "))));
            at = found;
        }
        // The Updating window is hidden once the repair is done.
        QVERIFY(!view.isShown());
        SetUpdatingView(nullptr);
    }

    // The one System row on a damaged page: the repaired book gets a new one with the format
    // version its columns show, and the user is told what is missing.
    void lostSystemRowIsMadeAgain() {
        TestEnvironment env;
        Installation installation(env);
        // Damages the root page of the System table, which holds the book's one System row.
        QVERIFY(DamagePage(installation.book, RootPageOf(installation.book, QStringLiteral("System"))));
        TDBmod dbmod;
        RecordingHost host;
        env.prompter().script({QStringLiteral("yes")});
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QCOMPARE(env.prompter().captions(),
                 (QStringList{QStringLiteral("Can Not open price book"), QStringLiteral("File Repaired")}));
        QVERIFY(env.prompter().last().text.contains(QStringLiteral("System row was lost. A new one was made with "
                                                                   "format version 11300")));
        // No Parts line appears, since the Parts rows were not on the damaged page.
        QVERIFY(env.prompter().last().text.contains(QStringLiteral("Parts: ")) == false);
        QVERIFY(dbmod.aconParts.isOpen());
        QCOMPARE(host.lastState.formatVersion, 11300);
        // The price date went with the lost System row, so the label shows it as not assigned.
        QCOMPARE(host.lastState.dateLabel, QStringLiteral("Net Price List - Effective date not assigned"));
        QCOMPARE(dbmod.adsParts.recordCount(), TestBookPricedParts);
    }

    // A book without a column every book has is not a price book: the message, the picker, and
    // the window in its no-book state with the splash closed.
    void bookWithoutARequiredColumnIsAnOpenFailure_data() {
        QTest::addColumn<QString>("column");
        QTest::newRow("ID") << QStringLiteral("ID");
        QTest::newRow("Desc") << QStringLiteral("Desc");
        QTest::newRow("Price") << QStringLiteral("Price");
    }
    void bookWithoutARequiredColumnIsAnOpenFailure() {
        QFETCH(QString, column);
        TestEnvironment env;
        Installation installation(env);
        // Removes one required column from Parts before the opening.
        QVERIFY(DropBookColumn(installation.book, QStringLiteral("Parts"), column));
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        // A book with a missing column gets a single "Not a price book" message and is not offered
        // a repair.
        QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Not a price book")});
        QCOMPARE(env.prompter().last().text,
                 QStringLiteral("The file Defprices.prb is not a price book: its Parts "
                                "table has no %1 column.\r\n\r\nThe file was left as it was.")
                     .arg(column));
        QCOMPARE(host.selectRequests, 1);
        // The splash is closed so the message and the picker are not hidden behind it.
        QVERIFY(host.splashClosed > 0);
        QVERIFY(!host.bookOpen);
        QVERIFY(!host.commandsEnabled);
        QVERIFY(!dbmod.aconParts.isOpen());
    }

    // PriceDate and Company are optional: a book without them opens as one whose fields are empty.
    void systemWithoutOptionalFieldsOpens_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("dateLabel");
        QTest::addColumn<QString>("company");
        // Dropping PriceDate leaves the unassigned date label, and dropping Company leaves an
        // empty company caption; the other field keeps its value.
        QTest::newRow("PriceDate") << QStringLiteral("PriceDate")
                                   << QStringLiteral("Net Price List - Effective date not assigned")
                                   << QStringLiteral("Acme Sprinkler Co");
        QTest::newRow("Company") << QStringLiteral("Company") << QStringLiteral("Net Price List - Effective: 01/04/27")
                                 << QString();
    }
    void systemWithoutOptionalFieldsOpens() {
        QFETCH(QString, column);
        QFETCH(QString, dateLabel);
        QFETCH(QString, company);
        TestEnvironment env;
        Installation installation(env);
        QVERIFY(DropBookColumn(installation.book, QStringLiteral("System"), column));
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        // A missing optional field raises no prompt.
        QVERIFY(env.prompter().asked().isEmpty());
        QVERIFY(host.bookOpen);
        QCOMPARE(host.lastState.dateLabel, dateLabel);
        QCOMPARE(host.lastState.companyCaption, company);
        QCOMPARE(dbmod.adsParts.recordCount(), TestBookPricedParts);
    }

    // A plain SQLite book is left as it was on No; on Yes it is converted and opens with its
    // rows, and the old file is kept.
    void unkeyedBookIsConvertedAndOpened() {
        TestEnvironment env;
        Installation installation(env);
        const QString plain = env.root() + QStringLiteral("plain.prb");
        // Writes an unencrypted copy of the book, which then replaces the book itself.
        QVERIFY(ExportUnkeyed(installation.book, plain));
        QVERIFY(QFile::remove(installation.book));
        QVERIFY(QFile::copy(plain, installation.book));
        {
            // On No the file is left as it was and the picker follows.
            TDBmod dbmod;
            RecordingHost host;
            env.prompter().script({QStringLiteral("no")});
            PriceBookOpener(dbmod, App(), host).DefineDB();
            QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Convert price book")});
            QVERIFY(env.prompter().asked().first().text.startsWith(
                QStringLiteral("The price book Defprices.prb is in an older file format (SQLite)")));
            QCOMPARE(host.selectRequests, 1);
            QVERIFY(!dbmod.aconParts.isOpen());
            // On No the file is byte-identical to the plain copy.
            QCOMPARE(hashOf(installation.book), hashOf(plain));
        }
        TDBmod dbmod;
        RecordingHost host;
        env.prompter().clear();
        env.prompter().script({QStringLiteral("yes")});
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Convert price book")});
        QVERIFY(dbmod.aconParts.isOpen());
        QCOMPARE(dbmod.adsParts.recordCount(), TestBookPricedParts);
        QCOMPARE(host.lastState.companyCaption, QStringLiteral("Acme Sprinkler Co"));
        // After Yes the book is an encrypted SQLite file again.
        QCOMPARE(DetectFileKindOfFile(installation.book), FileKind::EncryptedSQLite);
        // The plain file is kept beside the book under a .sqlite- name and is byte-identical to
        // it.
        const QStringList originals = keptBeside(installation.book, QStringLiteral(".sqlite-"));
        QCOMPARE(originals.size(), 1);
        QCOMPARE(hashOf(App().prbFolder + originals.first()), hashOf(plain));
        // Edits and new rows still find their key.
        QVERIFY(dbmod.aconParts.exec(QStringLiteral("INSERT INTO Categories (CatNo, CatName) VALUES ('77', 'New')")));
        // A positive insert id shows that the key still numbers new rows after the conversion.
        QVERIFY(dbmod.aconParts.lastInsertId() > 0);
    }

    // A Jet file that is not a price book (one table, Table1) is not offered the conversion: it
    // is left as it was and the picker follows. The conversion itself carries every row.
    void jetFileThatIsNoBookIsNotConverted() {
        const QString jet = TestEnvironment::sharedFixtures() + QStringLiteral("jet/V2000_test.mdb");
        if (!QFile::exists(jet))
            QSKIP("The shared Jet fixtures are missing (HALVORN_SHARED_DIR/fixtures/jet).");
        TestEnvironment env;
        Installation installation(env);
        QVERIFY(QFile::remove(installation.book));
        QVERIFY(QFile::copy(jet, installation.book));
        // Adds owner write permission, so the later conversion can replace the copied fixture.
        QFile::setPermissions(installation.book, QFile::permissions(installation.book) | QFileDevice::WriteOwner);
        {
            TDBmod dbmod;
            RecordingHost host;
            PriceBookOpener(dbmod, App(), host).DefineDB();
            QCOMPARE(env.prompter().captions(), QStringList{QStringLiteral("Not a price book")});
            QVERIFY2(env.prompter().asked().first().text.startsWith(
                         QStringLiteral("The file Defprices.prb is not a price book: it has no Parts and "
                                        "no Categories table.")),
                     qPrintable(env.prompter().asked().first().text));
            QCOMPARE(host.selectRequests, 1);
            QVERIFY(!dbmod.aconParts.isOpen());
            QCOMPARE(hashOf(installation.book), hashOf(jet));
            // Nothing was converted or kept beside the book.
            QCOMPARE(QDir(App().prbFolder).entryList(QDir::Files), QStringList{QStringLiteral("Defprices.prb")});
        }

        // Converts directly; on failure the result carries an error text for the message below.
        const auto converted = ConvertBookFile(installation.book, password);
        QVERIFY2(converted, converted ? "" : qPrintable(converted.error()));
        QCOMPARE(DetectFileKindOfFile(installation.book), FileKind::EncryptedSQLite);
        QCOMPARE(hashOf(converted->keptOriginal), hashOf(jet));
        // The kept original's name up to its first '-' is the book name with a .jet mark.
        QCOMPARE(QFileInfo(converted->keptOriginal).fileName().section(u'-', 0, 0),
                 QStringLiteral("Defprices.prb.jet"));
        Connection book;
        QVERIFY(book.open(installation.book, password));
        // The fixture's one known row survives the conversion.
        QCOMPARE(
            book.scalar(QStringLiteral("SELECT count(*) FROM Table1 WHERE A = 'abcdefg' AND B = 'hijklmnop'"))->toInt(),
            1);
    }

    // Damage met by a later refresh (a search) closes the book and offers the repair; after it
    // the book is opened anew.
    void damageFoundByASearchOffersTheRepair() {
        TestEnvironment env;
        Installation installation(env);
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener opener(dbmod, App(), host);
        opener.DefineDB();
        QVERIFY(dbmod.aconParts.isOpen());
        dbmod.aconCategories.close();
        QVERIFY(DamagePage(installation.book, RootPageOf(installation.book, QStringLiteral("System"))));
        // As another machine's change would, the damage empties the connection's page cache.
        QVERIFY(dbmod.aconParts.open(installation.book, password));
        env.prompter().script({QStringLiteral("yes")});
        // The refresh meets the damaged System page and returns false. The yes answers the repair
        // question.
        QVERIFY(!opener.RefreshParts());
        QCOMPARE(env.prompter().captions(),
                 (QStringList{QStringLiteral("Can Not open price book"), QStringLiteral("File Repaired")}));
        // After the repair the host is asked once to open the book anew, and the book stays closed
        // until then.
        QCOMPARE(host.defineRequests, 1);
        QVERIFY(!host.bookOpen);
        // The damaged file is kept beside the repaired book.
        QCOMPARE(keptBeside(installation.book, QStringLiteral(".damaged-")).size(), 1);
    }

    void refusedRepairGoesToThePicker() {
        TestEnvironment env;
        Installation installation(env);
        // Overwrites the book with bytes that are not a readable database.
        env.writeFile(installation.book, QByteArray(8192, '\x01'));
        TDBmod dbmod;
        RecordingHost host;
        // No declines the repair, so the book stays closed and the picker follows.
        env.prompter().script({QStringLiteral("no")});
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Can Not open price book"));
        QCOMPARE(host.selectRequests, 1);
        QVERIFY(!dbmod.aconParts.isOpen());
    }

    void olderGroupsKeepTheirFactors() {
        TestEnvironment env;
        Installation installation(env);
        const QString groups = App().dataFolder + QStringLiteral("Groups.mdb");
        // Builds the user's Groups database from the GroupsInit schema, standing in for an older
        // copy.
        QVERIFY(CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), password));
        {
            Connection old;
            QVERIFY(old.open(groups, password));
            // The user copy lacks group 20, has its own factors for group 10 and an extra group
            // ZZ.
            QVERIFY(old.exec(QStringLiteral("DELETE FROM GroupTypes WHERE PN = '20'")));
            QVERIFY(old.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = 1.35, OnFactorDiscount = 0.7 "
                                            "WHERE PN = '10'")));
            QVERIFY(old.exec(QStringLiteral("INSERT INTO GroupTypes (PN, GroupName, ListMarkUp) VALUES ('ZZ', "
                                            "'Retired group', 2)")));
        }
        {
            Connection latest;
            QVERIFY(latest.open(env.programFolder() + QStringLiteral("GroupsInit.mdb"), password));
            // The program's template becomes version 5 with a new markup for group 20.
            QVERIFY(latest.exec(QStringLiteral("UPDATE System SET Version = 5")));
            QVERIFY(latest.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = 1.9 WHERE PN = '20'")));
        }
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QVERIFY(env.prompter().asked().isEmpty());
        Connection updated;
        QVERIFY(updated.open(groups, password));
        // The update takes version 5 and group 20 from the template, keeps the user's factors for
        // group 10, and drops ZZ. No Groups.OLD file is left behind.
        QCOMPARE(updated.scalar(QStringLiteral("SELECT Version FROM System"))->toInt(), 5);
        QCOMPARE(updated.scalar(QStringLiteral("SELECT ListMarkUp FROM GroupTypes WHERE PN = '10'"))->toDouble(), 1.35);
        QCOMPARE(updated.scalar(QStringLiteral("SELECT OnFactorDiscount FROM GroupTypes WHERE PN = '10'"))->toDouble(),
                 0.7);
        QCOMPARE(updated.scalar(QStringLiteral("SELECT ListMarkUp FROM GroupTypes WHERE PN = '20'"))->toDouble(), 1.9);
        QCOMPARE(updated.scalar(QStringLiteral("SELECT count(*) FROM GroupTypes WHERE PN = 'ZZ'"))->toInt(), 0);
        QVERIFY(!QFile::exists(App().dataFolder + QStringLiteral("Groups.OLD")));
    }

    void oldFormatBookSortsByPartNumber() {
        TestEnvironment env;
        Installation installation(env);
        // A null version writes an old-format book.
        Installation::makeBook(installation.book, QVariant());
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QCOMPARE(host.lastState.formatVersion, 10300);
        QCOMPARE(host.lastState.sortOrder, QStringLiteral("Partno"));
        // The parts query of a 10300 book orders by Partno.
        QVERIFY(dbmod.adsParts.sql().endsWith(QLatin1String("ORDER BY Partno")));
    }

    void leftoverQuantitiesAreQuestionedOnlyAfterThePicker() {
        TestEnvironment env;
        Installation installation(env);
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener opener(dbmod, App(), host);
        // With the leftover check off, the opening asks nothing.
        opener.DefineDB();
        QVERIFY(env.prompter().asked().isEmpty());

        opener.setCheckLeftoverQuantities(true);
        // Yes answers the Clear prompt: every quantity is set to zero and the only-with-quantity
        // choice is unchecked.
        env.prompter().script({QStringLiteral("yes")});
        opener.DefineDB();
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Clear"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Do you wish to set all Quantities to Zero?"));
        QVERIFY(host.onlyWithQtyUnchecked);
        QCOMPARE(dbmod.aconParts.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE Qty > 0"))->toInt(), 0);
        // With every Qty now zero, the third opening adds no prompt.
        opener.DefineDB();
        QCOMPARE(env.prompter().asked().size(), 1);
    }

    void administratorWithoutCompanyDatabaseCannotGoOn() {
        TestEnvironment env;
        Installation installation(env);
        // Without the company template, an administrator not viewing as a customer cannot
        // continue.
        QFile::remove(env.programFolder() + QStringLiteral("XPrbComp.mdb"));
        App().admin = true;
        App().viewAsCustomer = false;
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        // The opener ends the program after the message instead of going on to the picker.
        QVERIFY(host.ended);
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Can Not Continue"));
        QVERIFY(env.prompter().last().text.startsWith(
            QStringLiteral("You have Admin priviledges, but do not have all needed files.\r\n(")));
    }
};

QTEST_GUILESS_MAIN(TestPriceBookOpener)
#include "tst_PriceBookOpener.moc"
