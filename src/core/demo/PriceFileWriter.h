#pragma once

#include "DemoCatalog.h"
#include "DemoPriceList.h"

#include <QString>

#include <expected>

// Writes a company's price list as the distributor's systems export it: the Pentrac text file
// (heading line, fixed columns, units "EA", "FT" and "C", labor lines "M="), the older Zorvan
// text file (no heading, Zorvan numbers, labor lines "99") and a spreadsheet.
class PriceFileWriter {
public:
    // Columns of the Pentrac file (1-based): part name 1-18, description 19-53, unit 54-55,
    // price 56-67, as the heading line's words "Description", "UM" and " Net-Price" show.
    static constexpr int DescriptionColumn = 19;
    static constexpr int UnitColumn = 54;
    static constexpr int PriceColumn = 56;

    static std::expected<qsizetype, QString> writePentrac(const QString& path, const DemoCatalog& catalog,
                                                          const DemoPriceList& list);
    // Zorvan layout: number 1-6, description 8-45, price 47-57, every price per piece (pipe per
    // length). Parts without a Zorvan number are left out.
    static std::expected<qsizetype, QString> writeLegacy(const QString& path, const DemoCatalog& catalog,
                                                         const DemoPriceList& list);
    // Heading row, then part name in column B, description in C and net price in F.
    static std::expected<qsizetype, QString> writeSpreadsheet(const QString& path, const DemoCatalog& catalog,
                                                              const DemoPriceList& list);
    // Print selections of a company that takes them from a spreadsheet: part names in column B
    // of about two thirds of the parts of its list.
    static std::expected<qsizetype, QString> writePrintSelection(const QString& path, const DemoCatalog& catalog,
                                                                 const DemoPriceList& list, quint64 seed);

    // A print settings file that marks about five in six of the list's parts, chosen by the seed,
    // and every labor part of the catalog: a copy of blankPath (an empty file of the schema of
    // "PrpInit.mdb"), filled, as the program saves print settings from its template.
    static std::expected<qsizetype, QString> writePrintSettings(const QString& path, const QString& blankPath,
                                                                const DemoCatalog& catalog, const DemoPriceList& list,
                                                                quint64 seed, const QString& password);

    // The price of one piece (one length for pipe), as files without a unit give it.
    static double pieceValue(const DemoCatalog& catalog, const DemoPart& part, qint64 cents);
};
