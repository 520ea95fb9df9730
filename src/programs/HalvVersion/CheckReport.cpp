/*
 * Prints a version table to stdout by driving the VersionChecker that the window uses. The checker
 * is started and shown once. Then each offered row is selected and read twice, first with beta off
 * and then on. The checker's own row is filled from the environment and the published numbers
 * instead. The exit status reports only whether the version list was read.
 */
#include "CheckReport.h"

#include "shared/VersionNumbers.h"

#include <QDir>
#include <QTextStream>

namespace {

QString column(const QString& text, int width) {
    // leftJustified pads but does not cut, so a value wider than its column pushes the later
    // columns right.
    return text.leftJustified(width);
}

} // namespace

int RunCheckReport(const VersionChecker::Environment& environment) {
    QTextStream out(stdout);
    VersionChecker checker(environment);
    checker.start({});
    checker.show();
    out << "HalvVersion " << environment.ownVersion << '\n';
    if (checker.versionListRead())
        out << "Version list: " << checker.versionListUrl() << "\n\n";
    else
        out << "Version list: not available from " << checker.versionListUrl() << "\n\n";
    out << column(QStringLiteral("Program"), 16) << column(QStringLiteral("Installed"), 15)
        << column(QStringLiteral("Official"), 15) << column(QStringLiteral("Beta"), 15) << "Executable\n";
    const int rows = int(checker.apps().size());
    for (int row = 0; row < rows; ++row) {
        // Rows from Offered onward are skipped, except the checker's own row.
        if (row >= CheckerRow::Offered && row != CheckerRow::Checker)
            continue;
        CheckerDisplay official;
        CheckerDisplay beta;
        if (row < CheckerRow::Offered) {
            checker.selectRow(row);
            checker.setBeta(false);
            official = checker.display();
            checker.setBeta(true);
            beta = checker.display();
        } else {
            // The checker itself: this program.
            const CheckerApp& app = checker.apps().at(row);
            official.exePath = QDir(environment.folder).filePath(app.key);
            official.exeVersion = environment.ownVersion;
            official.publishedVersion = IntToVersion(app.official);
            // A beta number below 1 means none is published. This row leaves the installed version
            // blank in the beta column.
            beta.publishedVersion = app.beta < 1 ? QStringLiteral("Not Available") : IntToVersion(app.beta);
        }
        out << column(checker.apps().at(row).key, 16) << column(official.exeVersion, 15)
            << column(official.publishedVersion, 15) << column(beta.publishedVersion, 15) << official.exePath << '\n';
    }
    out.flush();
    // A table printed from an unread list still exits with 1.
    return checker.versionListRead() ? 0 : 1;
}
