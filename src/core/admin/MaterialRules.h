#pragma once

#include "admin/ImportedPart.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The rules by which the import completes the items of a price file from the material database
// ("Matl.mdb", ours or a Jet file of the fabrication program): list numbers, abbreviations,
// groups, sizes, finishes, categories, descriptions, pipe lengths, rod multipliers, the plant's
// outlets, its labor and its alternative part names. The material tables are read once when the
// selections are opened and looked up through hash indexes, so an item costs no query.
class DataSet;

class MaterialRules {
public:
    using Status = std::function<void(const QString&)>;

    // One abbreviation row of the new book, with its TechSpecURL.
    struct BookAbbr {
        QString abbr;
        QString techSpecUrl;
    };
    // The abbreviations the completed items of one import use, in the order first used. The rules
    // themselves stay unchanged while items are completed, so that one set of rules can serve
    // several imports at once.
    class BookAbbrs {
    public:
        const QList<BookAbbr>& rows() const { return m_rows; }
        // True when abbr is listed with a TechSpecURL.
        bool hasTechSpec(const QString& abbr) const;

    private:
        friend class MaterialRules;
        QList<BookAbbr> m_rows;
        QHash<QString, qsizetype> m_index;
    };

    // Opens the material database and reads the selections for the plant (a warehouse code of four
    // characters, or a branch code; empty for none). On failure the message has been shown
    // through the prompter and false is returned.
    bool open(const QString& matlPath, const QString& password, const QString& plant, const Status& status = {});
    // The same for another plant of the material database that `read` was opened on: only the
    // plant's own rows are read (its outlets, labor, alternative names and the items its fab shop
    // makes); the items and the other tables are shared with `read`.
    bool openPlant(const MaterialRules& read, const QString& matlPath, const QString& password, const QString& plant,
                   const Status& status = {});
    void close();
    // Quiet rules show no message: what went wrong is only given to the status (the generation
    // run, whose imports run on worker threads and ask nothing). Kept by open() and close().
    void setQuiet(bool quiet) { m_quiet = quiet; }
    // The plant the rules were opened for, upper case.
    QString plant() const { return m_plant; }

    // The plant's fab number ("0" when its branch is unknown) and branch e-mail addresses.
    QString fabNumber() const { return m_fab; }
    QString email() const { return m_email; }
    QString emailCc() const { return m_emailCc; }
    int adminVersion() const { return m_adminVersion; }

    // Completes an item read from a price file (its fields from the file set) and lists its
    // abbreviation in abbrs. pentracMode: the items carry Pentrac part names; otherwise Zorvan
    // numbers.
    void completeItem(ImportedPart& item, bool pentracMode, BookAbbrs& abbrs) const;

    // Appends the plant's labor items with their costs times the factor. False when adding
    // failed (the message has been shown): the import must not make the book. A plant whose
    // branch is unknown gets no labor, with a message, and true.
    bool addLabor(QList<ImportedPart>& parts, double laborFactor, qsizetype& itemCount,
                  const Status& status = {}) const;

    // Removes, per list number, the items that the plant's alternative part names replace;
    // returns how many were removed.
    static qsizetype removeAlternativeDuplicates(QList<ImportedPart>& parts, const Status& status = {});

    // The finish that the words of a description name (" BLK ", " GALV " ...), or empty.
    static QString finishFromDescription(const QString& desc, const QString& pentracPartName);
    // The pipe length that words of a description name ("21 ", "10-5 " ...).
    static std::optional<double> pipeLengthFromDescription(const QString& rawDescription);
    static bool hasPipePrefix(const QString& partName);

private:
    struct Item {
        QString partNo, pentracPartName, listNo, catNo, pnGroupName, abbr, rangeSizes, finish, groupName, kind, type;
        QVariant size1, size2, size3, size4;
        QString sizes; // the item's sizes as a book shows them, made once when read
    };
    // The items of the material database, the same for every plant, with their look-ups.
    struct ItemTable {
        std::vector<Item> items; // in PentracPartName order
        QHash<QString, QList<int>> byName;
        QHash<QString, QList<int>> byPartNo;
        QHash<QString, int> firstByListNo;
        QHash<qint64, int> byRow; // the Matl row's rowid -> index
    };
    struct Abbr {
        QString desc, descSpanish, techSpecUrl;
    };
    struct Outlet {
        QString abbr, labor;
        QVariant group;
        bool branch = false;
    };
    struct Branch {
        QString code, warehouse, email, emailCc;
        int fabId = 0;
        int sortOrder = 0;
    };
    struct LaborRow {
        QString partNo, pentracPartName, listNo, desc, abbr, descSpanish, finish, catNo, groupName, kind, type;
        QVariant size1, size2, size3, size4;
        double cost = 0;
    };

    bool load(const QString& matlPath, const QString& password, const QString& plant, const Status& status,
              const MaterialRules* read);
    bool loadShared(DataSet& ds);
    void warn(const QString& text, const QString& caption, const Status& status) const;
    const Branch* plantBranch() const;
    int matchItem(const ImportedPart& item, bool pentracMode, bool& viaAlternative) const;
    QString finishLabel(const QString& finish) const;
    bool isOutlet(const QString& abbr) const;
    QString outletForBranch(const QString& abbr) const;

    bool m_quiet = false;
    QString m_plant;
    QString m_fab = QStringLiteral("0");
    QString m_email, m_emailCc;
    int m_adminVersion = 0;
    bool m_hasRangeSizes = false;

    std::shared_ptr<const ItemTable> m_items;
    std::vector<bool> m_itemMade;        // per item: this plant's fab shop makes it
    QHash<QString, QString> m_altListNo; // alternative part name of the plant -> its list number
    QHash<QString, Abbr> m_abbrs;
    QHash<QString, QString> m_finishLabels; // finish in lower case -> label
    std::vector<Outlet> m_outlets;          // in SortOrder, ID order
    QHash<QString, int> m_firstOutlet;
    QHash<QString, QList<int>> m_outletsByLabor;
    std::vector<Branch> m_branches;
    QHash<QString, double> m_pipeMaxLen;
    std::vector<LaborRow> m_labor;
};
