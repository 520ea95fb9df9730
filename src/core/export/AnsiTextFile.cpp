#include "AnsiTextFile.h"

namespace {

constexpr qsizetype flushCharacters = 64 * 1024;

QStringEncoder windows1252() {
    return QStringEncoder("windows-1252");
}

QByteArray encode(QStringEncoder& encoder, QStringView text) {
    if (!encoder.isValid())
        return text.toLatin1();
    QByteArray bytes = encoder(text);
    // The converter marks characters it cannot map with SUB; a text file shows "?" instead.
    bytes.replace('\x1a', '?');
    return bytes;
}

} // namespace

QByteArray ToWindows1252(QStringView text) {
    QStringEncoder encoder = windows1252();
    return encode(encoder, text);
}

AnsiTextFile::AnsiTextFile(const QString& path)
    : m_file(path)
    , m_encoder(windows1252()) {}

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
    const QByteArray bytes = encode(m_encoder, m_pending);
    if (!m_failed && m_file.write(bytes) != bytes.size())
        m_failed = true;
    m_pending.clear();
}

bool AnsiTextFile::commit() {
    flush();
    if (m_failed) {
        m_file.cancelWriting();
        m_file.commit();
        return false;
    }
    return m_file.commit();
}
