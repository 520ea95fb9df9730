#pragma once

#include "engine/DbError.h"

#include <QDate>
#include <QString>

#include <expected>

class DataSet;

// The header row of the open book (table System, the data module's adsSystem): the company name
// and the effective date that the main window's labels show.

// PriceDate in the short date format; empty text when the book has no effective date.
QString EffectiveDateText(const DataSet& system);
// The effective date a typed text gives: the text read in the short date format; an invalid date
// (no effective date) for text that is no date, empty text included.
QDate EffectiveDateFromText(const QString& text);
// Writes PriceDate (null for an invalid date) and posts the row.
std::expected<void, DbError> SetEffectiveDate(DataSet& system, const QDate& date);
// Writes Company and posts the row.
std::expected<void, DbError> SetBookCompany(DataSet& system, const QString& company);
