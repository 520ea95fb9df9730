#include "RepairCommand.h"

#include "CliStreams.h"

#include "app/SettingsStore.h"
#include "book/RepairDatabase.h"
#include "engine/Connection.h"

#include <QFileInfo>
#include <QLocale>

namespace {

constexpr char Usage[] = "repair BOOK";

int fail(const QString& message, int status = 1) {
    err() << "halvorn-pricing-cli: " << message << '\n';
    err().flush();
    return status;
}

// The rebuilt book's tables with their rows; false when it does not open.
bool printTables(const QString& path) {
    Connection book;
    if (!book.open(path, DatabasePassword(), Connection::OpenMode::ReadOnly))
        return false;
    out() << "Rows of the repaired book:\n";
    for (const QString& table : book.tableNames()) {
        const auto rows = book.scalar(QStringLiteral("SELECT count(*) FROM ") + Connection::quoteIdentifier(table));
        if (!rows)
            return false;
        out() << "  " << table.leftJustified(24) << ' ' << QLocale(QLocale::English).toString(rows->toLongLong())
              << '\n';
    }
    return true;
}

} // namespace

int RunRepairCommand(const QStringList& arguments) {
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1String("--")))
        return fail(QStringLiteral("usage: ") + QLatin1String(Usage), 2);
    const QString path = arguments.first();
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no such file: ") + path);
    const RepairReport report = RepairDatabaseWithReport(path, DatabasePassword());
    if (!report.replaced) {
        if (!report.result)
            return fail(QStringLiteral("Repair Unsuccessful: Please request a replacement PRB file or check your "
                                       "security settings."));
        return fail(QStringLiteral("Repair Unsuccessful: the repaired copy could not take the place of ") + path);
    }
    QString text = RepairReportText(report);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out() << text << "\n\n";
    if (!printTables(path)) {
        out().flush();
        return fail(QStringLiteral("File was repaired, but still could not be opened"));
    }
    out().flush();
    return 0;
}
