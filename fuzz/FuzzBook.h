#pragma once

#include "FuzzChecks.h"

#include "engine/Connection.h"
#include "engine/SchemaFiles.h"

#include <QList>
#include <QVariant>

// A small price book in memory for the readers that change one: parts named as the seeds name them (the
// committed QPO fixtures and the demo data set), so that mutated inputs reach the rows.
class FuzzBook {
public:
    struct Part {
        QString listNo, pentrac, zorvan;
    };

    explicit FuzzBook(bool keyedByPartNames) {
        FUZZ_REQUIRE(m_book.openMemory().has_value());
        FUZZ_REQUIRE(m_book.exec(SchemaText(QStringLiteral("PrbInit"))).has_value());
        FUZZ_REQUIRE(m_book.exec(QStringLiteral("UPDATE System SET Pentrac = ?"), {keyedByPartNames ? 1 : 0}));
        for (const Part& part : parts())
            FUZZ_REQUIRE(
                m_book.exec(QStringLiteral("INSERT INTO Parts (ListNo, PentracPartName, Zorvan, Partno, CatNo) "
                                           "VALUES (?, ?, ?, ?, '0')"),
                            {part.listNo, part.pentrac, part.zorvan, part.pentrac}));
    }

    Connection& connection() { return m_book; }

    // The rows as they stand (ID, Qty, PBinclude, CatNo), to compare before and after.
    QList<QVariantList> rows() {
        QList<QVariantList> all;
        const auto count = m_book.scalar(QStringLiteral("SELECT COUNT(*) FROM Parts"));
        FUZZ_REQUIRE(count.has_value());
        for (qint64 id = 1; id <= count->toLongLong(); ++id) {
            QVariantList row;
            for (const char* field : {"Qty", "PBinclude", "CatNo"}) {
                const auto value =
                    m_book.scalar(QStringLiteral("SELECT %1 FROM Parts WHERE ID = ?").arg(QLatin1String(field)), {id});
                FUZZ_REQUIRE(value.has_value());
                row << *value;
            }
            all << row;
        }
        return all;
    }

    // Every part back to no quantity, no mark, category 0.
    void reset() { FUZZ_REQUIRE(m_book.exec(QStringLiteral("UPDATE Parts SET Qty = 0, PBinclude = 0, CatNo = '0'"))); }

    static const QList<Part>& parts() {
        static const QList<Part> list{
            // tests/fixtures/po: Riverside.QPO and Zorvan.QPO
            {QStringLiteral("1012"), QStringLiteral("HGR-RING-1"), QStringLiteral("1012")},
            {QStringLiteral("1001"), QStringLiteral("BP10-200"), QStringLiteral("0112345")},
            {QStringLiteral("1002"), QStringLiteral("ROD-038"), QStringLiteral("0230038")},
            {QStringLiteral("1003"), QStringLiteral("STRUT-1-5/8"), QStringLiteral("0240158")},
            {QStringLiteral("1004"), QStringLiteral("VLV-OSY-FLG-0600-300"), QStringLiteral("0830600")},
            {QStringLiteral("1006"), QStringLiteral("PUMP-SKID"), QStringLiteral("0855512")},
            // a list number shared by two parts, and a part without one
            {QStringLiteral("2000"), QStringLiteral("SHARED-A"), QStringLiteral("200001")},
            {QStringLiteral("2000"), QStringLiteral("SHARED-B"), QStringLiteral("200002")},
            {QString(), QStringLiteral("NO-LIST"), QStringLiteral("200003")},
        };
        return list;
    }

private:
    Connection m_book;
};
