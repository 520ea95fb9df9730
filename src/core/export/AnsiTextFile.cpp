/*
 * Collects lines with CR LF endings in a text buffer and converts the buffer to Windows-1252 when
 * it reaches 64K characters or on commit(). After a failed write m_failed stays set, so later
 * buffers are converted but no longer written.
 */
#include "AnsiTextFile.h"

#include "shared/Windows1252.h"

namespace {

constexpr qsizetype flushCharacters = 64 * 1024;

} // namespace

AnsiTextFile::AnsiTextFile(const QString& path)
    : m_file(path) {}

bool AnsiTextFile::open() {
    m_failed = !m_file.open(QIODevice::WriteOnly);
    return !m_failed;
}

void AnsiTextFile::writeLine(QStringView line) {
    m_pending += line;
    m_pending += QLatin1String("\r\n");
    if (m_pending.size() >= flushCharacters)
        flush();
}

void AnsiTextFile::flush() {
    if (m_pending.isEmpty())
        return;
    const QByteArray bytes = ToWindows1252(m_pending);
    if (!m_failed && m_file.write(bytes) != bytes.size())
        m_failed = true;
    m_pending.clear();
}

bool AnsiTextFile::commit() {
    flush();
    if (m_failed) {
        // Cancelling makes the following commit() discard the temporary file, so the previous file
        // stays in place.
        m_file.cancelWriting();
        m_file.commit();
        return false;
    }
    return m_file.commit();
}
