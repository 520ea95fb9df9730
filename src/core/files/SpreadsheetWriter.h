#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <expected>

// Writes one worksheet ("Sheet1") to an .xlsx file. Numbers and yes/no values are written as such, every other
// value as text; null values leave the cell empty. columnWidths[i] is the width of column i + 1 in characters,
// as a spreadsheet counts them; 0 or less keeps the default width.
std::expected<void, QString> WriteXlsx(const QString& path, const QList<QVariantList>& rows,
                                       const QList<double>& columnWidths = {});

// A column's width in characters (0 or less: the default width) and the number format of its number
// cells ("0.00"; empty: the general format).
struct XlsxColumn {
    double width = 0;
    QString numberFormat;
};
std::expected<void, QString> WriteXlsx(const QString& path, const QList<QVariantList>& rows,
                                       const QList<XlsxColumn>& columns);
