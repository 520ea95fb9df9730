#pragma once

#include "engine/DbError.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <expected>
#include <optional>

class Connection;
class DataSet;

inline const QString GroupListSql = QStringLiteral("SELECT * FROM GroupTypes ORDER BY GroupName");
inline const QString ListMarkUpField = QStringLiteral("ListMarkUp");
inline const QString OnFactorField = QStringLiteral("OnFactorDiscount");

// One part group of the groups database (table GroupTypes).
struct GroupFactorRow {
    QString pn;
    QString groupName;
    double listMarkUp = 0;
    double onFactorDiscount = 0;
};

// How a factor shows in the group window and the command line: at most four decimals (a result
// ending in 99 raised one ten-thousandth), no trailing zeros, 0 and no value as an empty text.
QString FactorText(const QVariant& value);
// A typed factor: empty text is no value (a null QVariant); text that is no number gives
// nothing.
std::optional<QVariant> ParseFactor(const QString& text);

// The groups of an open group list, in its order.
QList<GroupFactorRow> GroupFactorRows(const DataSet& groups);

// What the group window changes in the group list (the data module's adsGroups, open on
// GroupListSql): the list mark-up and on-factor discount of a group, written at once.
class GroupFactorEditor {
public:
    explicit GroupFactorEditor(DataSet& groups);

    DataSet& dataSet() { return m_groups; }
    bool changed() const { return m_changed; }
    static bool isFactorField(const QString& field);

    // Writes one of the two factor fields of the row from the typed text. False (after the
    // message "'TEXT' is not a valid floating point value") when the text is no number, or when
    // the row could not be written.
    bool setFactor(qsizetype row, const QString& field, const QString& text);

private:
    DataSet& m_groups;
    bool m_changed = false;
};

// Sets both factors of the group with the PN in the groups database (the command line). An error
// of kind RowNotLocated when no group has the PN.
std::expected<void, DbError> SetGroupFactors(Connection& groups, const QString& pn, double listMarkUp,
                                             double onFactorDiscount);
