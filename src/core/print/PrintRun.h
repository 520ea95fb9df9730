#pragma once

#include "PriceBookPrint.h"

#include <QHash>
#include <QList>
#include <QString>

class DataSet;

// Everything a run prepares for the document and the text list: the parts in print order, the
// heading line, the category and group names and the layout figures.
struct PrintRun {
    struct Named {
        QString code;
        QString name;
    };

    PrintRun(const PrintChoices& runChoices, const PrintContext& runContext, TDBmod& dbmod, DataSet& rows,
             PrintMonitor& runMonitor)
        : choices(runChoices)
        , context(runContext)
        , db(dbmod)
        , parts(rows)
        , monitor(runMonitor) {}

    const PrintChoices& choices;
    const PrintContext& context;
    TDBmod& db;
    DataSet& parts;
    PrintMonitor& monitor;

    QString heading;            // "Effective: 01/04/27    Acme Sprinkler Co"
    bool spanishNames = false;  // category and group names in Spanish
    QList<Named> categories;    // every Categories row, by CatNo
    QList<Named> groups;        // every group, by PN (empty without the groups database)
    QList<PrintColumn> columns; // printed columns, left to right
    int lineWidth = 0;          // text list
    int linesPerPage = 60;      // text list: 9999999 without page breaks
    int margin = 0;             // text list
    bool groupBreaks = false;   // in force
    QString sortField;

    // Field indexes of the parts (-1 when the book lacks the field).
    int zorvan = -1, pentrac = -1, abbr = -1, sizes = -1, desc = -1, descSpanish = -1, finish = -1, price = -1,
        priceOther = -1, partno = -1, categoryField = -1, groupField = -1, sortIndex = -1;

    QString text(qsizetype row, int field) const;
    // The description printed: the Spanish one while shown, the English one where it is blank.
    QString description(qsizetype row) const;
    QString categoryCode(qsizetype row) const { return text(row, categoryField).left(2); }
    QString groupCode(qsizetype row) const { return text(row, groupField).left(2); }
    QString categoryName(const QString& code) const;
    QString groupName(const QString& code) const;
    QString caption(const QString& english) const;
    // The status line's text while the item is printed.
    QString status(qsizetype row) const;
};

PrintOutcome WritePriceBookPdf(PrintRun& run, const QString& path);
PrintOutcome WriteTextPriceList(PrintRun& run, const QString& path);
