/*
 * Reads an executable's version block through ReadVersionBlock and hands out its items by 1-based
 * index; each change of file name clears the block and the error and reads again.
 */
#include "TVersionInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

TVersionInfo::TVersionInfo(const QString& fileName) {
    setFileName(fileName);
}

void TVersionInfo::setFileName(const QString& fileName) {
    m_fileName = fileName;
    load();
}

QString TVersionInfo::itemName(int index) {
    // Index 1 maps to the first name of VersionItemNames; value() gives an empty name for an index
    // outside the list, such as 0.
    return VersionItemNames().value(index - 1);
}

QString TVersionInfo::item(int index) const {
    const QString name = itemName(index);
    return name.isEmpty() ? QString() : m_block.items.value(name);
}

void TVersionInfo::load() {
    m_block = {};
    m_error.clear();
    const QString path = m_fileName.isEmpty() ? QCoreApplication::applicationFilePath() : m_fileName;
    // A missing file leaves no block and no error.
    if (!QFileInfo::exists(path))
        return;
    if (QFile file(path); !file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Cannot retrieve Version Information for ") + path;
        return;
    }
    m_block = ReadVersionBlock(path);
}
