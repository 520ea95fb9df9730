/*
 * Formats, parses and writes the two factor fields of part groups: the list mark-up and the
 * on-factor discount. FactorText and ParseFactor convert between stored values and typed text.
 * GroupFactorRows copies an open group data set into plain rows. GroupFactorEditor writes one
 * typed field of the current data set row, posting at once and cancelling the edit when the post
 * fails. SetGroupFactors updates both factors of one group with a single SQL statement keyed by
 * PN.
 */
#include "GroupFactors.h"

#include "engine/Connection.h"
#include "engine/DataSet.h"
#include "shared/NumberText.h"
#include "shared/Prompter.h"

#include <cmath>

// Null, invalid, non-numeric, infinite and NaN values all give an empty text, so a bad stored
// value shows blank instead of failing.
QString FactorText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return {};
    return TrimNumberText(ShortestNumberText(number), true);
}

std::optional<QVariant> ParseFactor(const QString& text) {
    const QString trimmed = text.trimmed();
    // Empty or all-blank text is a null QVariant, which callers write as no value. Only text that
    // does not parse, or parses to a non-finite number, gives nullopt.
    if (trimmed.isEmpty())
        return QVariant();
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return QVariant(number);
}

QList<GroupFactorRow> GroupFactorRows(const DataSet& groups) {
    QList<GroupFactorRow> rows;
    const int pn = groups.fieldIndex(QStringLiteral("PN"));
    const int name = groups.fieldIndex(QStringLiteral("GroupName"));
    const int markUp = groups.fieldIndex(ListMarkUpField);
    const int onFactor = groups.fieldIndex(OnFactorField);
    // A closed data set, or any of the four columns missing, gives an empty list instead of partly
    // filled rows.
    if (!groups.isOpen() || pn < 0 || name < 0 || markUp < 0 || onFactor < 0)
        return rows;
    for (qsizetype row = 0; row < groups.recordCount(); ++row) {
        rows << GroupFactorRow{groups.valueAt(row, pn).toString(), groups.valueAt(row, name).toString(),
                               groups.valueAt(row, markUp).toDouble(), groups.valueAt(row, onFactor).toDouble()};
    }
    return rows;
}

GroupFactorEditor::GroupFactorEditor(DataSet& groups)
    : m_groups(groups) {}

bool GroupFactorEditor::isFactorField(const QString& field) {
    return field.compare(ListMarkUpField, Qt::CaseInsensitive) == 0 ||
           field.compare(OnFactorField, Qt::CaseInsensitive) == 0;
}

bool GroupFactorEditor::setFactor(qsizetype row, const QString& field, const QString& text) {
    if (!isFactorField(field) || !m_groups.moveTo(row) || !m_groups.hasField(field))
        return false;
    const std::optional<QVariant> value = ParseFactor(text);
    if (!value) {
        prompter().error(QLatin1Char('\'') + text.trimmed() + QStringLiteral("' is not a valid floating point value"),
                         QStringLiteral("Error"));
        return false;
    }
    const QVariant old = m_groups.field(field);
    // Skips the write when nothing would change: both values null, or both numbers equal. For
    // example, stored 1.5 and typed " 1.50 " leaves the record untouched, m_changed as it was, and
    // returns true.
    if (old.isNull() == value->isNull() && (old.isNull() || old.toDouble() == value->toDouble()))
        return true;
    // A failed post either returns an error or throws DbException. Both paths cancel the pending
    // edit so the data set is not left in edit state, and both show the database error.
    try {
        m_groups.setField(field, *value);
        if (auto posted = m_groups.post(); !posted) {
            m_groups.cancel();
            prompter().error(DbErrorText(posted.error()), QStringLiteral("Error"));
            return false;
        }
    } catch (const DbException& e) {
        m_groups.cancel();
        prompter().error(DbErrorText(e.error()), QStringLiteral("Error"));
        return false;
    }
    m_changed = true;
    return true;
}

std::expected<void, DbError> SetGroupFactors(Connection& groups, const QString& pn, double listMarkUp,
                                             double onFactorDiscount) {
    auto changed =
        groups.exec(QStringLiteral("UPDATE GroupTypes SET ListMarkUp = ?, OnFactorDiscount = ? WHERE PN = ?"),
                    {listMarkUp, onFactorDiscount, pn});
    if (!changed)
        return std::unexpected(changed.error());
    // Zero affected rows means no group has the PN. That is turned into a RowNotLocated error
    // instead of a silent success.
    if (*changed == 0)
        return std::unexpected(DbError{DbErrorKind::RowNotLocated, 0, QStringLiteral("No group ") + pn, {}});
    return {};
}
