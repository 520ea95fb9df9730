/*
 * Reads and writes the effective date and the company name in the book's header row, through the
 * System data set. Dates are stored as ISO text and shown in the short date format. Both writes go
 * through WriteField, which refuses a closed or empty data set or a missing field, sets the field
 * on the first row and posts it. WriteField cancels the edit when the post fails or throws, so the
 * row is not left in edit state.
 */
#include "BookHeader.h"

#include "engine/DataSet.h"
#include "shared/DateText.h"

#include <QVariant>

namespace {

const QString priceDateField = QStringLiteral("PriceDate");

std::expected<void, DbError> WriteField(DataSet& system, const QString& field, const QVariant& value) {
    if (!system.isOpen() || system.isEmpty())
        return std::unexpected(DbError{DbErrorKind::Usage, 0, QStringLiteral("The book has no header"), {}});
    if (!system.hasField(field))
        return std::unexpected(DbError{
            DbErrorKind::FieldNotFound, 0, QStringLiteral("Field '") + field + QStringLiteral("' not found"), {}});
    try {
        system.first();
        system.setField(field, value);
        if (auto posted = system.post(); !posted) {
            system.cancel();
            return posted;
        }
    } catch (const DbException& e) {
        system.cancel();
        return std::unexpected(e.error());
    }
    return {};
}

QDate StoredDate(const DataSet& system) {
    if (!system.isOpen() || system.isEmpty() || !system.hasField(priceDateField))
        return {};
    const QVariant value = system.field(priceDateField);
    if (value.isNull())
        return {};
    // Only the first ten characters are read, the ISO date part, so a time stored after the date
    // is ignored. Text that is no ISO date gives an invalid date, which EffectiveDateText shows as
    // empty text.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace

QString EffectiveDateText(const DataSet& system) {
    const QDate date = StoredDate(system);
    return date.isValid() ? date.toString(ShortDateFormat()) : QString();
}

QDate EffectiveDateFromText(const QString& text) {
    return ReadShortDate(text.trimmed());
}

std::expected<void, DbError> SetEffectiveDate(DataSet& system, const QDate& date) {
    // Dates are stored as ISO text, as the books have them.
    return WriteField(system, priceDateField, date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant());
}

std::expected<void, DbError> SetBookCompany(DataSet& system, const QString& company) {
    return WriteField(system, QStringLiteral("Company"), company);
}
