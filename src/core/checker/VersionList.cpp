#include "VersionList.h"

#include <QFile>
#include <QList>

namespace {

const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray firstLine(const QByteArray& text) {
    qsizetype end = text.indexOf('\n');
    QByteArray line = end < 0 ? text : text.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

bool VersionList::FirstLineIsVersionList(const QByteArray& text) {
    QByteArray line = firstLine(text);
    // A list saved by a Windows editor may start with a byte-order mark.
    if (line.startsWith(byteOrderMark))
        line.remove(0, byteOrderMark.size());
    return !line.isEmpty() && QByteArrayLiteral("[Version][ZipVersion]").contains(line);
}

VersionList VersionList::parse(const QByteArray& text) {
    VersionList list;
    if (text.size() > MaxBytes)
        return list;
    bool inZipVersion = false;
    // The mark the list test accepts is read past here too, or its first section would be lost.
    const QByteArray body = text.startsWith(byteOrderMark) ? text.mid(byteOrderMark.size()) : text;
    for (QByteArray line : body.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            inZipVersion = close > 0 && line.mid(1, close - 1).trimmed().toLower() == "zipversion";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inZipVersion || equals <= 0)
            continue;
        const QString key = QString::fromUtf8(line.left(equals).trimmed()).toLower();
        // The first occurrence counts, as the INI readers of the other programs do it.
        if (!list.m_zipVersion.contains(key))
            list.m_zipVersion.insert(key, QString::fromUtf8(line.mid(equals + 1).trimmed()));
    }
    return list;
}

VersionList VersionList::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxBytes)
        return {};
    return parse(file.read(MaxBytes + 1));
}

qint64 VersionList::number(const QString& key) const {
    bool ok = false;
    const qint64 value = m_zipVersion.value(key.toLower()).toLongLong(&ok);
    return ok ? value : 0;
}

bool IsVersionList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return VersionList::FirstLineIsVersionList(file.read(4096));
}
