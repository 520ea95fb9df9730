#pragma once

#include <QString>

// One row of the new book's Parts table as the import builds it. A null text is written as an
// empty field (NULL), as the book's own rows leave the fields the import did not fill.
struct ImportedPart {
    QString partno;
    QString zorvan;
    QString pentracPartName;
    QString listNo;
    QString abbr;
    QString desc;
    QString descSpanish;
    QString importedDesc;
    QString sizes;
    QString finish;
    double price = 0;
    bool pbInclude = false;
    QString catNo = QStringLiteral("0");
    QString pnGroupName = QStringLiteral("00");
    QString groupName;
    QString kind;
    QString type;
    bool pipeAbbr = false;
    double pipeMaxLength = 1;
    double multiplier = 1;
    bool techSpecUrlAvail = false;
    bool altPentrac = false;

    // What the price file line said beside the row's fields, for the material rules: the unit
    // of measure ("C" is per hundred) and the description as the line held it (Pentrac lists only).
    QString unit;
    QString rawDescription;
};
