/*
 * Tests saving the print marks (PBinclude) of a book's parts into a PRP file and restoring them
 * into a book, along with the company variant, the PRP name rules and the PRP picker.
 * MakeMarkedBook builds a book whose parts carry the given marks, MarksOf reads them back as
 * "mark/CatNo" strings in ID order, and Digest hashes a file so a test can show it was left alone.
 * Each test builds a Files fixture, whose save and restore both work on the same Saved.PRP path
 * and the same template database. Save and restore return an expected outcome, and a failure
 * carries a caption, a text and an aborted flag that the tests check.
 */
#include "TestBooks.h"
#include "TestEnvironment.h"

#include "app/SettingsStore.h"
#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "engine/SchemaFiles.h"
#include "print/CompanyPrintMarks.h"
#include "print/PrintMarks.h"
#include "print/PrintSettingsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// A part as the tests describe it: its three key values, its CatNo and whether it is to be marked.
// An unset QVariant is passed through to TestPart unchanged, and that is how a test leaves a key
// empty.
struct MarkedPart {
    QVariant partno;
    QVariant pentrac;
    QVariant listno;
    QVariant catNo;
    bool print = false;
};

// Copies the keys and CatNo into TestPart and gives every part the price 10. The print flag is not
// copied here; MakeMarkedBook writes it into PBinclude after the book exists.
QList<TestPart> TestPartsOf(const QList<MarkedPart>& parts) {
    QList<TestPart> result;
    for (const MarkedPart& part : parts) {
        TestPart p;
        p.partno = part.partno;
        p.pentrac = part.pentrac;
        p.listno = part.listno;
        p.catNo = part.catNo;
        p.price = 10;
        result << p;
    }
    return result;
}

// A book of the parts with their marks; keyed: System.Pentrac.
QString MakeMarkedBook(const QString& path, const QList<MarkedPart>& parts, bool keyed, bool marksAsGiven = true) {
    // Returns an empty string if the book cannot be built or opened. Callers pass that straight
    // on, so the later open or save fails inside the test.
    if (MakeBookWithParts(path, TestPartsOf(parts), keyed ? 11300 : 10300, QStringLiteral("2027-01-04"), keyed)
            .isEmpty())
        return {};
    Connection book;
    if (!book.open(path, DatabasePassword()))
        return {};
    // Marks are written by ID, counting from 1 in list order, which relies on the book numbering
    // its parts in the order they were given.
    qint64 id = 0;
    for (const MarkedPart& part : parts) {
        // When marksAsGiven is false each mark is inverted, so a part with print true gets 0. A
        // failed UPDATE is ignored.
        ++id;
        (void)book.exec(QStringLiteral("UPDATE Parts SET PBinclude = ? WHERE ID = ?"),
                        {marksAsGiven ? (part.print ? 1 : 0) : (part.print ? 0 : 1), id});
    }
    return path;
}

// Print mark and CatNo of each part, in ID order.
QStringList MarksOf(const QString& path) {
    // For example, a marked part with CatNo "07" gives "1/07". On failure the result is the single
    // entry "unreadable", which no readable book yields because each real entry contains a slash.
    Connection book;
    DataSet parts(&book);
    if (!book.open(path, DatabasePassword()) ||
        !parts.open(QStringLiteral("SELECT PBinclude, CatNo FROM Parts ORDER BY ID")))
        return {QStringLiteral("unreadable")};
    QStringList marks;
    for (parts.first(); !parts.eof(); parts.next())
        marks << QString::number(parts.integer(QStringLiteral("PBinclude"))) + QLatin1Char('/') +
                     parts.text(QStringLiteral("CatNo"));
    return marks;
}

// SHA-256 of the whole file, or an empty array if the file cannot be opened. Comparing the digest
// before and after a call shows whether the bytes changed.
QByteArray Digest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The members are initialised in declaration order, so env exists before folder, templatePath and
// prp are built from its root. The constructor creates the template database that every save
// passes to SavePrintSettings. Removing that file is how a test makes saving fail.
struct Files {
    TestEnvironment env;
    QString folder = env.root();
    QString templatePath = folder + QStringLiteral("PrpInit.mdb");
    QString prp = folder + QStringLiteral("Saved.PRP");
    Files() { CreateDatabaseFromSchema(templatePath, QStringLiteral("PrpInit"), DatabasePassword()); }

    // Saves the marks of every part of the book (or those of the condition) into prp.
    MarkOutcome save(const QString& bookPath, const QString& condition = QString()) {
        // The condition is appended to the SELECT as raw text, so it must begin with a blank, e.g.
        // " WHERE ID <= 3". If the book or view cannot be opened, the failure has caption "book"
        // and empty text.
        Connection book;
        DataSet view(&book);
        if (!book.open(bookPath, DatabasePassword()) ||
            !view.open(QStringLiteral("SELECT * FROM parts") + condition + QStringLiteral(" ORDER BY ID")))
            return std::unexpected(MarkFailure{QStringLiteral("book"), {}});
        return SavePrintSettings(view, prp, templatePath);
    }
    // A default MarkRun sets no abort check and no log.
    MarkOutcome restore(const QString& bookPath, const MarkRun& run = {}) {
        Connection book;
        if (!book.open(bookPath, DatabasePassword()))
            return std::unexpected(MarkFailure{QStringLiteral("book"), {}});
        return RestorePrintSettings(book, prp, run);
    }
};

} // namespace

// Needed so QTest::addColumn can hold a QList<MarkedPart> in the data table.
Q_DECLARE_METATYPE(MarkedPart)

class TestPrintSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Saved from one book, restored into a fresh book of the same parts with the opposite marks:
    // the marks come back as they were, by the key each kind of book is matched by.
    void saveThenRestoreGivesTheSameMarks_data() {
        QTest::addColumn<QList<MarkedPart>>("parts");
        QTest::addColumn<bool>("keyed");
        // A nullptr argument gives an unset QVariant. Every part gets CatNo "07", so the final
        // comparison also shows that restoring leaves that category alone.
        const auto part = [](const char* partno, const char* pentrac, const char* listno, bool print) {
            const auto value = [](const char* text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); };
            return MarkedPart{value(partno), value(pentrac), value(listno), QStringLiteral("07"), print};
        };
        QTest::newRow("by Pentrac name") << QList<MarkedPart>{part("X1", "P-1", "L1", true),
                                                              part("X2", "P-2", "L2", false),
                                                              part("X3", "P-3", "L3", true),
                                                              part("X4", "P-4", nullptr, false)}
                                         << true;
        // Pentrac is null, empty or only blanks for the first three parts, so those can only be
        // matched by ListNo, as the row name says.
        QTest::newRow("by ListNo without a name")
            << QList<MarkedPart>{part("X1", nullptr, "L1", true), part("X2", "", "L2", false),
                                 part("X3", "  ", "L3", true), part("X4", "P-4", "L4", true)}
            << true;
        // An unkeyed book in which the third part has neither Pentrac nor ListNo, so only its
        // PartNo can match it.
        QTest::newRow("by PartNo in old books")
            << QList<MarkedPart>{part("X1", "P-1", "L1", true), part("X2", "P-2", "L2", false),
                                 part("X3", nullptr, nullptr, true), part("X4", "P-4", "L4", false)}
            << false;
    }
    void saveThenRestoreGivesTheSameMarks() {
        QFETCH(QList<MarkedPart>, parts);
        QFETCH(bool, keyed);
        Files files;
        const QString original = MakeMarkedBook(files.folder + QStringLiteral("a.prb"), parts, keyed);
        const auto saved = files.save(original);
        QVERIFY2(saved.has_value(), saved ? "" : qPrintable(saved.error().text));
        // Saving reports one change per marked part; the first data row has two.
        QCOMPARE(saved->changed,
                 std::count_if(parts.cbegin(), parts.cend(), [](const MarkedPart& p) { return p.print; }));

        // A new book of old books' kind starts unmarked; a keyed one starts with every other mark.
        const QString fresh = MakeMarkedBook(files.folder + QStringLiteral("b.prb"), parts, keyed, !keyed);
        // The keyed fresh book was built with inverted marks. The unkeyed one is built as given
        // and then cleared here, e.g. 1,0,1,0 becomes 0,0,0,0.
        if (!keyed) {
            Connection book;
            QVERIFY(book.open(fresh, DatabasePassword()));
            QVERIFY(book.exec(QStringLiteral("UPDATE Parts SET PBinclude = 0")));
        }
        // Guards the test: if the fresh book already matched the original, the final comparison
        // would prove nothing.
        QVERIFY(MarksOf(fresh) != MarksOf(original));
        const auto restored = files.restore(fresh);
        QVERIFY2(restored.has_value(), restored ? "" : qPrintable(restored.error().text));
        QCOMPARE(MarksOf(fresh), MarksOf(original));
    }

    // CatNo comes from the file only where the part has none (leading integer 0).
    void categoryCarriedOnlyWhereThePartsIsZero() {
        Files files;
        const auto part = [](const char* pentrac, const QVariant& catNo) {
            // Every part is keyed only by Pentrac and marked, so in the target built with inverted
            // marks every part starts at 0.
            return MarkedPart{QVariant(), QString::fromUtf8(pentrac), QVariant(), catNo, true};
        };
        const QList<MarkedPart> source{part("P-1", QStringLiteral("05")), part("P-2", QStringLiteral("05")),
                                       part("P-3", QStringLiteral("05")), part("P-4", QStringLiteral("05")),
                                       part("P-5", QStringLiteral(" "))};
        // The file records CatNo "05" for P-1 to P-4 and a blank for P-5.
        QVERIFY(files.save(MakeMarkedBook(files.folder + QStringLiteral("a.prb"), source, true)));
        const QList<MarkedPart> target{part("P-1", QStringLiteral("00")), part("P-2", QString()),
                                       part("P-3", QVariant()), part("P-4", QStringLiteral("07")),
                                       part("P-5", QStringLiteral("0"))};
        // The target covers the ways a part can lack a category: "00", an empty string, a null
        // value, plus "07" and "0".
        const QString fresh = MakeMarkedBook(files.folder + QStringLiteral("b.prb"), target, true, false);
        QVERIFY(files.restore(fresh));
        // Traced: "00", empty and null take "05" from the file; "07" keeps its own value; P-5
        // keeps "0" because the file's blank does not replace it. Every mark ends up 1.
        QCOMPARE(MarksOf(fresh), (QStringList{QStringLiteral("1/05"), QStringLiteral("1/05"), QStringLiteral("1/05"),
                                              QStringLiteral("1/07"), QStringLiteral("1/0")}));
    }

    // Only the displayed printable parts are saved; a keyed book unchecks what the file does not know.
    void savingAFilteredViewAndRestoringUnchecksTheRest() {
        Files files;
        QList<MarkedPart> parts;
        // Six marked parts keyed P-1 to P-6, all in category 07.
        for (int i = 1; i <= 6; ++i)
            parts << MarkedPart{
                {}, QStringLiteral("P-%1").arg(i), QStringLiteral("L%1").arg(i), QStringLiteral("07"), true};
        const QString book = MakeMarkedBook(files.folder + QStringLiteral("a.prb"), parts, true);
        // Only IDs 1 to 3 are in the view, so only three parts are examined and written to the
        // file.
        const auto saved = files.save(book, QStringLiteral(" WHERE ID <= 3"));
        QVERIFY(saved);
        QCOMPARE(saved->examined, 3);
        QCOMPARE(saved->changed, 3);
        // Restoring into the same book leaves parts 1 to 3 marked and unmarks parts 4 to 6,
        // because the file has no entry for them.
        QVERIFY(files.restore(book));
        QCOMPARE(MarksOf(book), (QStringList{QStringLiteral("1/07"), QStringLiteral("1/07"), QStringLiteral("1/07"),
                                             QStringLiteral("0/07"), QStringLiteral("0/07"), QStringLiteral("0/07")}));
    }

    // Restoring opens the file read-only and leaves it as it was, even a file the user may not write.
    void restoreNeverChangesThePrpFile() {
        Files files;
        const QList<MarkedPart> parts{{{}, QStringLiteral("P-1"), {}, {}, true},
                                      {{}, QStringLiteral("P-2"), {}, {}, false}};
        const QString book = MakeMarkedBook(files.folder + QStringLiteral("a.prb"), parts, true);
        QVERIFY(files.save(book));
        // Makes the PRP readable only, so the restore must succeed without write access to it.
        QFile::setPermissions(files.prp, QFileDevice::ReadOwner | QFileDevice::ReadUser);
        const QByteArray before = Digest(files.prp);
        const QDateTime modified = QFileInfo(files.prp).lastModified();
        QVERIFY(files.restore(book));
        QCOMPARE(Digest(files.prp), before);
        QCOMPARE(QFileInfo(files.prp).lastModified(), modified);
        // Also requires that no journal file is left beside the PRP.
        QVERIFY(!QFileInfo::exists(files.prp + QStringLiteral("-journal")));
    }

    // Saving over an existing file replaces it whole; a failed save leaves the old file and no
    // temporary file behind.
    void savingReplacesTheFileOnlyWhenComplete() {
        Files files;
        const QList<MarkedPart> parts{{{}, QStringLiteral("P-1"), {}, {}, true}};
        const QString book = MakeMarkedBook(files.folder + QStringLiteral("a.prb"), parts, true);
        QVERIFY(files.save(book));
        const QByteArray first = Digest(files.prp);
        // Without the template nothing can be copied, so the save fails before the old file is
        // touched.
        QVERIFY(QFile::remove(files.templatePath));
        const auto failed = files.save(book);
        QVERIFY(!failed);
        QCOMPARE(failed.error().caption, QStringLiteral("Save Unsuccessful"));
        QCOMPARE(failed.error().text,
                 QStringLiteral("Unable to save print settings.\r\nCould not find: ") + files.templatePath);
        // The failed save left the first file's bytes unchanged.
        QCOMPARE(Digest(files.prp), first);
        // A template that is no database fails after the copy was made: the copy goes again.
        QFile junk(files.templatePath);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Creates a 4096-byte template that is not a database, so the save fails after its copy
        // already exists.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        QVERIFY(!files.save(book));
        QCOMPARE(Digest(files.prp), first);
        // QStringList::filter matches substrings, so this checks that no hidden or plain file in
        // the folder still has ".saving" in its name.
        QCOMPARE(QDir(files.folder).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".saving")),
                 QStringList());
    }

    void restoreFailuresChangeNothing() {
        Files files;
        QList<MarkedPart> parts;
        // 250 parts keyed P-1 to P-250, with the even-numbered ones marked.
        for (int i = 1; i <= 250; ++i)
            parts << MarkedPart{{}, QStringLiteral("P-%1").arg(i), {}, {}, i % 2 == 0};
        const QString book = MakeMarkedBook(files.folder + QStringLiteral("a.prb"), parts, true);
        const QStringList marks = MarksOf(book);

        // No PRP exists yet at this point.
        auto missing = files.restore(book);
        QVERIFY(!missing);
        QCOMPARE(missing.error().text, QStringLiteral("Saved file does not exist"));
        QCOMPARE(missing.error().caption, QStringLiteral("Can Not Continue"));

        // A copy of the template is a valid settings database with no rows, which gives the
        // "contains no settings" failure.
        QVERIFY(QFile::copy(files.templatePath, files.prp));
        auto empty = files.restore(book);
        QVERIFY(!empty);
        QCOMPARE(empty.error().text,
                 QStringLiteral("Saved file ") + files.prp + QStringLiteral(" contains no settings."));
        QCOMPARE(empty.error().caption, QStringLiteral("Can not set print settings"));

        QVERIFY(QFile::remove(files.prp));
        QFile junk(files.prp);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 3000 bytes of filler, so the PRP cannot be opened as a database.
        junk.write(QByteArray(3000, 'x'));
        junk.close();
        QVERIFY(!files.restore(book));

        // A generation aborted part-way: nothing of the restore stays.
        QVERIFY(QFile::remove(files.prp));
        // The file is saved from a book with the inverted marks, so restoring it into a.prb would
        // change every part.
        QVERIFY(files.save(MakeMarkedBook(files.folder + QStringLiteral("b.prb"), parts, true, false)));
        int polls = 0;
        MarkRun run;
        // The abort check answers true from the 121st poll on. The test expects that poll to come
        // before the restore of the 250 parts is done.
        run.aborted = [&polls] { return ++polls > 120; };
        const auto aborted = files.restore(book, run);
        QVERIFY(!aborted);
        QVERIFY(aborted.error().aborted);
        QVERIFY(aborted.error().text.contains(NothingChangedText()));
        // Every part keeps the mark it had before the aborted restore.
        QCOMPARE(MarksOf(book), marks);
    }

    // The company's file is found in the data folder whatever the case of its name, and the
    // generation log says which file was used.
    void companyRestoreWritesTheLogLine() {
        Files files;
        const QList<MarkedPart> parts{{{}, QStringLiteral("P-1"), {}, {}, true},
                                      {{}, QStringLiteral("P-2"), {}, {}, false}};
        const QString book = MakeMarkedBook(files.folder + QStringLiteral("a.prb"), parts, true);
        QVERIFY(files.save(book));
        CompanyPrintSource company;
        // The name is lower case while the file on disk is Saved.PRP, so the company lookup must
        // ignore case.
        company.prpFile = QStringLiteral("saved.prp");
        QStringList log;
        MarkRun run;
        // With generating set and a log callback, each company restore reports the file it used,
        // or why the settings were not set.
        run.generating = true;
        run.log = [&log](const QString& line) { log << line; };
        Connection target;
        QVERIFY(target.open(book, DatabasePassword()));
        QVERIFY(RestoreCompanyPrintSettings(target, company, files.folder, run));
        QCOMPARE(log, QStringList{QStringLiteral("  PRP print settings used from file saved.prp")});
        log.clear();
        // A name with folders in it is not found in the data folder. The failure is logged with
        // its text.
        company.prpFile = QStringLiteral("../elsewhere/none.prp");
        QVERIFY(!RestoreCompanyPrintSettings(target, company, files.folder, run));
        QCOMPARE(log, QStringList{QStringLiteral("  Print settings not set: Saved file does not exist")});
    }

    void nameRules_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("entered");
        // Columns: the typed text, what PrpNameFromPicker returns and what PrpNameFromInput
        // returns. A blank name gives the picker's default name but an empty input name.
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("PRBprint.prp") << QString();
        QTest::newRow("plain") << QStringLiteral("Acme") << QStringLiteral("Acme.PRP") << QStringLiteral("Acme.PRP");
        // Only the text before the first dot is kept before ".PRP" is added.
        QTest::newRow("several dots") << QStringLiteral("Acme.2027.old") << QStringLiteral("Acme.PRP")
                                      << QStringLiteral("Acme.PRP");
        // A path that climbs folders yields nothing usable: the picker falls back to its default
        // and the input gives an empty name.
        QTest::newRow("folders dropped") << QStringLiteral("../../etc/passwd") << QStringLiteral("PRBprint.prp")
                                         << QString();
        // Slashes, backslashes, '*' and '?' are removed from the name.
        QTest::newRow("separators and wildcards")
            << QStringLiteral("a/b\\c*d?e") << QStringLiteral("abcde.PRP") << QStringLiteral("abcde.PRP");
    }
    void nameRules() {
        QFETCH(QString, typed);
        QFETCH(QString, picked);
        QFETCH(QString, entered);
        QCOMPARE(PrpNameFromPicker(typed), picked);
        QCOMPARE(PrpNameFromInput(typed), entered);
    }

    // The picker lists the PRP files whatever the case of their extension, finds the designated
    // one without regard to case, and restoring only takes a listed file.
    void pickerListsThePrpFiles() {
        TestEnvironment env;
        const QString data = env.root() + QStringLiteral("data/");
        env.writeFile(QStringLiteral("data/Acme.PRP"));
        env.writeFile(QStringLiteral("data/base.prp"));
        env.writeFile(QStringLiteral("data/notes.txt"));
        env.writeFile(QStringLiteral("program/Other.prp"));
        // The data folder holds Acme.PRP, base.prp and a text file, and the program folder holds
        // Other.prp. The designated name is lower case.
        const PrpPickerList list = ListPrpFiles(data, env.programFolder(), QStringLiteral("acme.prp"));
        QCOMPARE(list.folder, data);
        // Names are listed without their extension, whatever its case, and the text file is left
        // out.
        QCOMPARE(list.names, (QStringList{QStringLiteral("Acme"), QStringLiteral("base")}));
        QCOMPARE(list.designatedIndex, 0);
        // PrpPath returns an existing file with its name as it is on disk. A name with no matching
        // file is simply joined to the folder.
        QCOMPARE(PrpPath(data, QStringLiteral("acme.prp")), data + QStringLiteral("Acme.PRP"));
        QCOMPARE(PrpPath(data, QStringLiteral("new.prp")), data + QStringLiteral("new.prp"));

        // When the data folder does not exist, the list comes from the program folder. The
        // designated name is then not found (index -1) but is still given as text without its
        // extension.
        const PrpPickerList elsewhere =
            ListPrpFiles(env.root() + QStringLiteral("missing/"), env.programFolder(), QStringLiteral("PRBprint.prp"));
        QCOMPARE(elsewhere.folder, env.programFolder());
        QCOMPARE(elsewhere.names, QStringList{QStringLiteral("Other")});
        QCOMPARE(elsewhere.designatedIndex, -1);
        QCOMPARE(elsewhere.designatedText, QStringLiteral("PRBprint"));

        // Save is allowed for any name that is not blank. Restore is allowed only for a name on
        // the list.
        QVERIFY(PrpSelectEnabled(PrpPickMode::Save, QStringLiteral("New"), list.names));
        QVERIFY(!PrpSelectEnabled(PrpPickMode::Save, QStringLiteral(" "), list.names));
        QVERIFY(PrpSelectEnabled(PrpPickMode::Restore, QStringLiteral("base"), list.names));
        QVERIFY(!PrpSelectEnabled(PrpPickMode::Restore, QStringLiteral("New"), list.names));
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestPrintSettings)
#include "tst_PrintSettings.moc"
