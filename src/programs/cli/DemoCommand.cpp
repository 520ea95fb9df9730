#include "DemoCommand.h"

#include "CliStreams.h"
#include "demo/DemoArguments.h"
#include "demo/DemoData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

int RunDemoCommand(const QStringList& arguments) {
    QTextStream& out = ::out();
    QTextStream& err = ::err();
    const auto parsed = DemoArguments::parse(arguments);
    if (!parsed) {
        err << "halvorn-pricing-cli demo: " << parsed.error() << '\n';
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    const auto files = DemoData::writeAll(parsed->folder, parsed->options);
    if (!files) {
        err << "halvorn-pricing-cli demo: " << files.error() << '\n';
        return 1;
    }
    const QString folder = QDir::toNativeSeparators(QDir(parsed->folder).absolutePath());
    out << "Demo data (seed " << parsed->options.seed << ") written to " << folder << ":\n";
    for (const DemoFile& file : *files)
        out << "  " << file.name.leftJustified(20) << ' ' << file.contents.leftJustified(44) << ' '
            << QString::number(double(file.milliseconds) / 1000.0, 'f', 2) << " s\n";
    out << "Time: " << QString::number(double(timer.elapsed()) / 1000.0, 'f', 2) << " s\n";
    return 0;
}
