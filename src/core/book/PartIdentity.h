#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which part a reference names. A part is identified by its list number and its part number
// together: the list number finds the parts that carry it, the part number decides among them
// (the domestic and the imported pipe of a size share theirs; two part numbers that differ are
// two parts even when only one of them carries the list number), and the part number alone
// decides when the reference has no list number or the list number finds no part of it. Every reader of part references
// (an order read back, a comparison with another book) finds its parts through this one look-up.
class PartIdentityIndex {
public:
    enum class Case { Sensitive, Insensitive };
    explicit PartIdentityIndex(Case compare = Case::Sensitive)
        : m_case(compare) {}

    // Adds a part under its keys (surrounding blanks are not part of a key; an empty key is
    // never found). Among parts with equal keys the first added is found.
    void add(qint64 part, const QString& listNo, const QString& partNumber);

    // The part the reference names; nothing when none, or when a shared list number has no
    // part of that part number and the part number names no part either.
    std::optional<qint64> find(const QString& listNo, const QString& partNumber) const;

private:
    struct Entry {
        qint64 part;
        QString partNumber;
    };
    QString key(const QString& text) const;

    Case m_case;
    QHash<QString, QList<Entry>> m_byListNo;
    QHash<QString, qint64> m_byPartNumber;
};
