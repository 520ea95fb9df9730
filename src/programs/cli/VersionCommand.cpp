#include "VersionCommand.h"

#include "CliStreams.h"
#include "shared/VersionInfo.h"

#include <QFileInfo>
#include <QTextStream>

int RunVersionCommand(const QStringList& arguments) {
    QTextStream& out = ::out();
    QTextStream& err = ::err();
    if (arguments.size() != 1) {
        err << "usage: halvorn-pricing-cli version FILE\n";
        return 2;
    }
    const QString path = arguments.at(0);
    if (!QFileInfo(path).isFile()) {
        err << "halvorn-pricing-cli: cannot read \"" << path << "\"\n";
        return 1;
    }
    const VersionBlock block = ReadVersionBlock(path);
    if (!block.isValid()) {
        err << "halvorn-pricing-cli: \"" << path << "\" holds no version block\n";
        return 1;
    }
    for (const QString& name : VersionItemNames()) {
        if (block.items.contains(name))
            out << name << ": " << block.items.value(name) << '\n';
    }
    return 0;
}
