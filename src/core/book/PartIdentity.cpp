/*
 * Keeps two look-ups over the added parts. One maps a list number to every part carrying it, with
 * each part's part number; the other maps a part number to the first part added with it. Both add
 * and find pass their text through key, so the stored keys and the searched keys are trimmed and,
 * when set, case-folded the same way.
 */
#include "PartIdentity.h"

QString PartIdentityIndex::key(const QString& text) const {
    const QString trimmed = text.trimmed();
    return m_case == Case::Insensitive ? trimmed.toCaseFolded() : trimmed;
}

void PartIdentityIndex::add(qint64 part, const QString& listNo, const QString& partNumber) {
    const QString list = key(listNo);
    const QString number = key(partNumber);
    if (!list.isEmpty())
        m_byListNo[list].append(Entry{part, number});
    // Only the first part added under a part number is kept, so a later part with the same number
    // never replaces it.
    if (!number.isEmpty() && !m_byPartNumber.contains(number))
        m_byPartNumber.insert(number, part);
}

std::optional<qint64> PartIdentityIndex::find(const QString& listNo, const QString& partNumber) const {
    const QString number = key(partNumber);
    if (const QString list = key(listNo); !list.isEmpty()) {
        if (const auto found = m_byListNo.constFind(list); found != m_byListNo.cend()) {
            const QList<Entry>& sharing = *found;
            // Two part numbers that differ name two parts, whatever their list number says.
            const Entry& only = sharing.first();
            // A list number held by one part matches when either side lacks a part number. For
            // example, the reference ("12", "") finds that part whatever part number it was added
            // with.
            if (sharing.size() == 1 && (number.isEmpty() || only.partNumber.isEmpty() || only.partNumber == number))
                return only.part;
            // Equal part numbers decide; parts without one go by their list number, the first.
            for (const Entry& entry : sharing) {
                if (entry.partNumber == number)
                    return entry.part;
            }
        }
    }
    if (!number.isEmpty()) {
        if (const auto found = m_byPartNumber.constFind(number); found != m_byPartNumber.cend())
            return *found;
    }
    return std::nullopt;
}
