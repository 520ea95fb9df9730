#include "VersionInfo.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QByteArray startMarker = QByteArrayLiteral("<<HALVORN-VERSION>>");
const QByteArray endMarker = QByteArrayLiteral("<<END>>");

VersionBlock parseBlock(const QByteArray& body) {
    VersionBlock block;
    for (const QByteArray& pair : body.split(';')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = pair.left(equals);
        const QString value = QString::fromUtf8(pair.mid(equals + 1));
        block.items.insert(QString::fromUtf8(key), value);
        if (key == "FileVersion")
            block.fileVersion = value;
        else if (key == "ProductName")
            block.productName = value;
    }
    return block;
}

} // namespace

const QStringList& VersionItemNames() {
    static const QStringList names{QStringLiteral("CompanyName"),    QStringLiteral("FileDescription"),
                                   QStringLiteral("FileVersion"),    QStringLiteral("InternalName"),
                                   QStringLiteral("LegalCopyRight"), QStringLiteral("OriginalFileName"),
                                   QStringLiteral("ProductName"),    QStringLiteral("ProductVersion")};
    return names;
}

VersionBlock ReadVersionBlock(const QString& executablePath) {
    QFile file(executablePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read in overlapping chunks so that a block across a chunk border is still found.
    constexpr qint64 chunkSize = 1 << 20;
    const qint64 overlap = 256;
    QByteArray carry;
    while (!file.atEnd()) {
        const QByteArray data = carry + file.read(chunkSize);
        qsizetype start = data.indexOf(startMarker);
        while (start >= 0) {
            const qsizetype bodyStart = start + startMarker.size();
            const qsizetype end = data.indexOf(endMarker, bodyStart);
            if (end < 0)
                break;
            // The marker text also appears inside this reader's own code; only a block with a
            // version counts.
            const VersionBlock block = parseBlock(data.mid(bodyStart, end - bodyStart));
            if (block.isValid())
                return block;
            start = data.indexOf(startMarker, start + 1);
        }
        carry = data.right(overlap);
    }
    return {};
}

QString ShortProgramVersion(const QString& fileVersion) {
    return fileVersion.endsWith(QLatin1String(".0")) ? fileVersion.chopped(2) : fileVersion;
}

QString ReadProgramVersion() {
    return ShortProgramVersion(ReadVersionBlock(QCoreApplication::applicationFilePath()).fileVersion);
}
