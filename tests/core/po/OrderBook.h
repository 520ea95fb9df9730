#pragma once

#include "TestBooks.h"
#include "TestEnvironment.h"

#include "engine/Connection.h"
#include "po/QpoWriter.h"

#include <QDateTime>
#include <QTest>

// A test book holding a known order (the parts of tests/fixtures/po/Riverside.QPO): a hanger
// without ListNo, length or multiplier; pipe in 21 ft lengths; rod with multiplier 1.01; strut
// with 1.02; a valve with a long description, a long part number and a price to round; a
// pump skid priced beyond 12 characters and not ordered; a part with a negative quantity.
// Every other part has Qty 0 and list and part numbers of its own.
struct OrderBook {
    TestEnvironment env;
    QString path;
    Connection book;

    OrderBook() {
        path = MakeTestBook(env.root() + QStringLiteral("Defprices.prb"));
        if (path.isEmpty() || !book.open(path, QStringLiteral("qzj")))
            qFatal("the test book does not open");
        exec("UPDATE Parts SET Qty = 0, ListNo = 'X' || ID, PentracPartName = 'P' || ID, Zorvan = 'Z' || ID");
        const QString longDesc = QStringLiteral("Grooved flexible coupling, ductile iron, EPDM gasket, 200 psi rated");
        part(7, {2, 7.5, {}, {}, "1", {}, "Adjustable ring hanger", {}, "HGR-RING-1", "1012"});
        part(2, {3, 2.5, 21, 1, "2", "Black", "Sch 10 black pipe", "1001", "BP10-200", "0112345"});
        part(3, {4, 1.25, 1, 1.01, "3/8", "Glv", "Threaded rod", "1002", "ROD-038", "0230038"});
        part(4, {10, 3, 1, 1.02, "1-5/8", "Glv", "Strut channel", "1003", "STRUT-1-5/8", "0240158"});
        part(5, {1, 12.345, 1, 1, "4", "Galvanized", longDesc, "1004", "VLV-OSY-FLG-0600-300", "0830600"});
        part(6, {0, 17179869184.0, 1, 1, "6", {}, "Fire pump skid", "1006", "PUMP-SKID", "0855512"});
        exec("UPDATE Parts SET Qty = -2 WHERE ID = 8");
    }

    void exec(const char* sql, const QVariantList& params = {}) {
        if (!book.exec(QString::fromUtf8(sql), params))
            qFatal("%s", sql);
    }

    void part(int id, const QVariantList& values) {
        QVariantList params = values;
        params << id;
        exec("UPDATE Parts SET Qty = ?, Price = ?, PipeMaxLength = ?, Multiplier = ?, Sizes = ?, Finish = ?, "
             "\"Desc\" = ?, ListNo = ?, PentracPartName = ?, Zorvan = ? WHERE ID = ?",
             params);
    }

    // "ID:Qty" of every part with a quantity other than zero, in ID order.
    QString quantities() {
        return book
            .scalar(QStringLiteral("SELECT group_concat(ID || ':' || Qty) FROM (SELECT ID, Qty FROM Parts WHERE Qty "
                                   "<> 0 ORDER BY ID)"))
            .value_or(QVariant())
            .toString();
    }

    // The header of the Pentrac order: 5 March 2027, 2:05:09 PM, warehouse W12.
    static PoHeader header(bool pentrac = true) {
        PoHeader header;
        header.created = QDateTime(QDate(2027, 3, 5), pentrac ? QTime(14, 5, 9) : QTime(0, 0));
        header.companyCaption = QStringLiteral("Acme Sprinkler Co");
        header.bookFileName = QStringLiteral("Defprices.prb");
        header.pricesEffective = QStringLiteral("01/04/27");
        header.warehouse = pentrac ? QStringLiteral("W12") : QString();
        header.formatVersion = 11300;
        header.programVersion = QStringLiteral("2.1.3.40");
        header.pentrac = pentrac;
        return header;
    }

    static OtherInformation riversideInformation() {
        OtherInformation info;
        info.poNumber = QStringLiteral("PO-4471");
        info.jobName = QStringLiteral("Riverside Clinic");
        info.lines = {QStringLiteral("Two fire dept. connections for the Café annex"),
                      QStringLiteral("Hose ≥ 50 ft — confirm length"), QString(), QStringLiteral("End")};
        return info;
    }
};
