#pragma once

// A small price book with known parts, categories and groups, and a run of the print window's
// core on it. Shared by the tests of the printed price book.

#include "TestEnvironment.h"
#include "app/SettingsStore.h"

#include "book/SearchFilters.h"
#include "book/TDBmod.h"
#include "engine/Connection.h"
#include "engine/SchemaFiles.h"
#include "print/PriceBookPrint.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QProcess>

#include <memory>

struct FixturePart {
    const char* partno;
    const char* zorvan;
    const char* pentrac;
    const char* listNo;
    const char* abbr;
    const char* desc;
    const char* descSpanish;
    const char* sizes;
    const char* finish;
    double price;
    const char* catNo;
    const char* group;
};

// Two grooved elbows (category 01, group 03), two pipes (07, group 01; one without a price and one
// whose description is longer than its column) and a hanger (09, group 10).
inline const QList<FixturePart>& FixtureParts() {
    static const QList<FixturePart> parts{
        {"01-101", "010102", "GRV90-300", "1002", "G90", "GROOVED 90 ELBOW", "CODO RANURADO 90", "3", "Glv", 1234.5,
         "01", "03"},
        {"01-100", "010101", "GRV90-200", "1001", "G90", "GROOVED 90 ELBOW", "CODO RANURADO 90", "2", "Blk", 12.5, "01",
         "03"},
        {"07-200", "070201", "PIPE-S40-100-21FT", "2001", "P40TCBLK",
         "SCH 40 BLACK STEEL PIPE THREADED AND COUPLED 21 FT", "", "1", "Blk", 3.25, "07", "01"},
        {"07-201", "070202", "PIPE-S10-200", "2002", "P10", "SCH 10 STEEL PIPE", "TUBO SCH 10", "2", "Blk", 0, "07",
         "01"},
        {"09-300", "090301", "HGR-CLEVIS-2", "3001", "CLV", "CLEVIS HANGER", "COLGADOR DE HORQUILLA", "2", "Glv", 0.87,
         "09", "10"},
    };
    return parts;
}

// The book at path, of the given format version, with the fixture's rows; the groups database
// beside it. False when a file could not be made.
inline bool MakePrintBook(const QString& path, int version = 11300) {
    const QString password = DatabasePassword();
    if (!CreateDatabaseFromSchema(path, QStringLiteral("PrbInit"), password))
        return false;
    Connection book;
    if (!book.open(path, password))
        return false;
    bool ok = book.exec(QStringLiteral("UPDATE System SET Version = ?, Company = 'Acme Sprinkler Co', "
                                       "PriceDate = '2027-01-04'"),
                        {version})
                  .has_value();
    ok = ok && book.exec(QStringLiteral("DELETE FROM Categories")).has_value();
    const QList<QVariantList> categories{
        {QStringLiteral("00"), QStringLiteral("All Categories"), QStringLiteral("Todas las categorías")},
        {QStringLiteral("01"), QStringLiteral("Grooved Fittings"), QStringLiteral("Accesorios ranurados")},
        {QStringLiteral("07"), QStringLiteral("Pipe"), QStringLiteral("Tubería")},
        {QStringLiteral("09"), QStringLiteral("Hangers and Supports for pipe"), QStringLiteral("Colgadores")},
        {QStringLiteral("12"), QStringLiteral("Sprinklerheadsandaccessories"), QString()},
    };
    for (const QVariantList& row : categories)
        ok = ok &&
             book.exec(QStringLiteral("INSERT INTO Categories (CatNo, CatName, CatName_Spanish) VALUES (?, ?, ?)"), row)
                 .has_value();
    for (const FixturePart& p : FixtureParts()) {
        const auto t = [](const char* text) { return QVariant(QString::fromUtf8(text)); };
        ok = ok &&
             book.exec(QStringLiteral("INSERT INTO Parts (Partno, Zorvan, PentracPartName, ListNo, Abbr, \"Desc\", "
                                      "Desc_Spanish, Sizes, Finish, Price, CatNo, PNGroupName) VALUES "
                                      "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       {t(p.partno), t(p.zorvan), t(p.pentrac), t(p.listNo), t(p.abbr), t(p.desc), t(p.descSpanish),
                        t(p.sizes), t(p.finish), p.price, t(p.catNo), t(p.group)})
                 .has_value();
    }
    book.close();
    const QString groups = QFileInfo(path).absolutePath() + QStringLiteral("/Groups.mdb");
    return ok && CreateDatabaseFromSchema(groups, QStringLiteral("GroupsInit"), password).has_value();
}

// Records the status texts and aborts on request.
class RecordingMonitor : public PrintMonitor {
public:
    void status(const QString& text) override { texts << text; }
    bool aborted() override { return abortAt >= 0 && texts.size() > abortAt; }

    QStringList texts;
    qsizetype abortAt = -1;
};

// The print window's core on the fixture book, with the choices and the main window's filters a
// test sets up.
class PrintBench {
public:
    explicit PrintBench(int version = 11300) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        book = env.root() + QStringLiteral("books/Fixture.prb");
        QDir().mkpath(env.root() + QStringLiteral("books"));
        made = MakePrintBook(book, version);
        made = made && db.aconParts.open(book, DatabasePassword()).has_value();
        made =
            made && db.aconGroups.open(env.root() + QStringLiteral("books/Groups.mdb"), DatabasePassword()).has_value();
        context.formatVersion = version;
        context.hasGroups = true;
        context.hasSpanish = true;
        context.programVersion = QStringLiteral("2.2.2");
        context.today = QDate(2027, 2, 3);
        choices.folder = env.root() + QStringLiteral("out/");
    }

    void selectCategory(const QString& code) {
        context.filters.category = CategoryFilter(code, context.formatVersion);
        choices.selectedCategory = true;
    }

    void searchWords(const QString& words) {
        SearchChoices search;
        search.words = words;
        context.filters.description = DescriptionFilter(db, search);
    }

    // Columns in this order, the others unchecked.
    void columns(const QList<PrintColumn>& order) {
        int top = 16;
        for (int tag = 0; tag < PrintColumnCount; ++tag)
            choices.checked[size_t(tag)] = false;
        for (const PrintColumn column : order) {
            choices.checked[size_t(TagOf(column))] = true;
            choices.tops[size_t(TagOf(column))] = top;
            top += 16;
        }
        for (int tag = 0; tag < PrintColumnCount; ++tag) {
            if (!choices.checked[size_t(tag)]) {
                choices.tops[size_t(tag)] = top;
                top += 16;
            }
        }
    }

    PrintOutcome run(const QString& fileName) {
        choices.fileName = fileName;
        const std::optional<QString> path = PrintOutputPath(choices, context);
        if (!path)
            return {};
        return PrintPriceBook(db, choices, context, *path, monitor);
    }

    QByteArray bytes(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
    }

    TestEnvironment env;
    TDBmod db;
    QString book;
    bool made = false;
    PrintContext context;
    PrintChoices choices;
    RecordingMonitor monitor;
};

// The text of a PDF as pdftotext gives it (with -layout its columns stay in place); pages end
// in a form feed.
inline QString PdfText(const QString& path, bool layout = true) {
    QProcess process;
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << path << QStringLiteral("-");
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}
