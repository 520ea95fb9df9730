#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/AppState.h"
#include "app/StartUp.h"
#include "book/PartsQuery.h"
#include "book/PriceBookOpener.h"
#include "book/PriceViewHost.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

namespace {

const QString password = QStringLiteral("qzj");

// Keeps what the opening logic asked of the main window.
class RecordingHost final : public PriceViewHost {
public:
    QStringList captions;
    QStringList emptyGridTexts;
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

    void setCaption(const QString& caption) override { captions << caption; }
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
    void showFirstRows() override {
        if (onFirstRows)
            onFirstRows();
    }
    std::function<void()> onFirstRows;
    PartsFilters currentFilters() const override { return PartsFilters{}; }
    void uncheckOnlyItemsWithQty() override { onlyWithQtyUnchecked = true; }
};

// A program folder with its templates, a data folder and a price book folder with one book.
struct Installation {
    explicit Installation(TestEnvironment& env)
        : book(InstallProgramWithBook(env)) {}
    static QString makeBook(const QString& path, const QVariant& version) { return MakeTestBook(path, version); }
    QString book;
};

} // namespace

class TestPriceBookOpener : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartCopiesTheCompanyTemplateAndOpensTheBook() {
        TestEnvironment env;
        Installation installation(env);
        StartProgramLog(App());
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener opener(dbmod, App(), host);
        opener.DefineDB();

        QVERIFY(QFile::exists(App().dataFolder + QStringLiteral("PrbComp.mdb")));
        QVERIFY(!QFile::exists(env.programFolder() + QStringLiteral("XPrbComp.mdb")));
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
        QCOMPARE(host.totals, 1);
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
        host.onFirstRows = [&] {
            shown = true;
            QVERIFY(host.lastState.rows > 0);
            QVERIFY(dbmod.adsParts.fetchedCount() > 0);
            QVERIFY(!dbmod.aconCompany.isOpen());
            QVERIFY(!dbmod.aconGroups.isOpen());
        };
        opener.DefineDB();
        QVERIFY(shown);
        QVERIFY(dbmod.adsCompany.isOpen());
        QVERIFY(dbmod.adsGroups.isOpen());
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
        QCOMPARE(host.captions.last(), QStringLiteral("Halvorn Fire Prices   No Book Selected"));
        QCOMPARE(host.selectRequests, 1);
        QVERIFY(App().defaultPrb.isEmpty());
        QVERIFY(!dbmod.aconParts.isOpen());
    }

    void bookFromADownloadFolderIsMovedOnYes() {
        TestEnvironment env;
        Installation installation(env);
        const QString download = env.root() + QStringLiteral("Temporary Internet Files/Content.IE5/X1/");
        QDir().mkpath(download);
        QVERIFY(QFile::copy(installation.book, download + QStringLiteral("Acme.prb")));
        const QString books = App().prbFolder;
        env.prompter().script({QStringLiteral("yes")});
        PlacePriceBook(App(), download, QStringLiteral("Acme.prb"));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Move"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("This file is in a \"Temporary Internet Files\" folder.\r\n"
                                                            "Do you wish to save this file in the folder\r\n") +
                                                 books);
        QCOMPARE(App().prbFolder, books);
        QCOMPARE(App().defaultPrb, QStringLiteral("Acme.prb"));
        QVERIFY(QFile::exists(books + QStringLiteral("Acme.prb")));

        // A second copy asks before replacing; No keeps the book where it is.
        env.prompter().script({QStringLiteral("yes"), QStringLiteral("no")});
        PlacePriceBook(App(), download, QStringLiteral("Acme.prb"));
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Over Write"));
        QCOMPARE(App().prbFolder, download);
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
            rootPage =
                book.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Categories'"))->toInt();
        }
        {
            QFile file(installation.book);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(qint64(rootPage - 1) * 1024 + 300));
            file.write(QByteArray(32, '\x33'));
        }
        TDBmod dbmod;
        RecordingHost host;
        env.prompter().script({QStringLiteral("yes")});
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QCOMPARE(env.prompter().asked().first().caption, QStringLiteral("Can Not open price book"));
        QVERIFY(env.prompter().asked().first().text.startsWith(
            QStringLiteral("The selected PRB file seems to be corrupted\r\n(") + installation.book));
        QVERIFY(dbmod.aconParts.isOpen());
        QCOMPARE(dbmod.adsParts.recordCount(), TestBookPricedParts);
        QCOMPARE(host.selectRequests, 0);
    }

    void refusedRepairGoesToThePicker() {
        TestEnvironment env;
        Installation installation(env);
        env.writeFile(installation.book, QByteArray(8192, '\x01'));
        TDBmod dbmod;
        RecordingHost host;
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
        QVERIFY(CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), password));
        {
            Connection old;
            QVERIFY(old.open(groups, password));
            QVERIFY(old.exec(QStringLiteral("DELETE FROM GroupTypes WHERE PN = '20'")));
            QVERIFY(old.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = 1.35, OnFactorDiscount = 0.7 "
                                            "WHERE PN = '10'")));
            QVERIFY(old.exec(QStringLiteral("INSERT INTO GroupTypes (PN, GroupName, ListMarkUp) VALUES ('ZZ', "
                                            "'Retired group', 2)")));
        }
        {
            Connection latest;
            QVERIFY(latest.open(env.programFolder() + QStringLiteral("GroupsInit.mdb"), password));
            QVERIFY(latest.exec(QStringLiteral("UPDATE System SET Version = 5")));
            QVERIFY(latest.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = 1.9 WHERE PN = '20'")));
        }
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QVERIFY(env.prompter().asked().isEmpty());
        Connection updated;
        QVERIFY(updated.open(groups, password));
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
        Installation::makeBook(installation.book, QVariant());
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QCOMPARE(host.lastState.formatVersion, 10300);
        QCOMPARE(host.lastState.sortOrder, QStringLiteral("Partno"));
        QVERIFY(dbmod.adsParts.sql().endsWith(QLatin1String("ORDER BY Partno")));
    }

    void leftoverQuantitiesAreQuestionedOnlyAfterThePicker() {
        TestEnvironment env;
        Installation installation(env);
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener opener(dbmod, App(), host);
        opener.DefineDB();
        QVERIFY(env.prompter().asked().isEmpty());

        opener.setCheckLeftoverQuantities(true);
        env.prompter().script({QStringLiteral("yes")});
        opener.DefineDB();
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Clear"));
        QCOMPARE(env.prompter().last().text, QStringLiteral("Do you wish to set all Quantities to Zero?"));
        QVERIFY(host.onlyWithQtyUnchecked);
        QCOMPARE(dbmod.aconParts.scalar(QStringLiteral("SELECT count(*) FROM Parts WHERE Qty > 0"))->toInt(), 0);
        opener.DefineDB();
        QCOMPARE(env.prompter().asked().size(), 1);
    }

    void administratorWithoutCompanyDatabaseCannotGoOn() {
        TestEnvironment env;
        Installation installation(env);
        QFile::remove(env.programFolder() + QStringLiteral("XPrbComp.mdb"));
        App().admin = true;
        App().viewAsCustomer = false;
        TDBmod dbmod;
        RecordingHost host;
        PriceBookOpener(dbmod, App(), host).DefineDB();
        QVERIFY(host.ended);
        QCOMPARE(env.prompter().last().caption, QStringLiteral("Can Not Continue"));
        QVERIFY(env.prompter().last().text.startsWith(
            QStringLiteral("You have Admin priviledges, but do not have all needed files.\r\n(")));
    }
};

QTEST_GUILESS_MAIN(TestPriceBookOpener)
#include "tst_PriceBookOpener.moc"
