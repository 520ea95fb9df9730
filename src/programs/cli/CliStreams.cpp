#include "CliStreams.h"

#include <QIODevice>

#include <cstdio>

namespace {

// Standard output or error as a device that filters what the stream writes.
class TerminalDevice : public QIODevice {
public:
    explicit TerminalDevice(FILE* file)
        : m_file(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~TerminalDevice() override {
        QByteArray rest;
        m_filter.finish(rest);
        put(rest);
    }
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    bool isSequential() const override { return true; }
    // After whatever the filter still holds back.
    bool putUnfiltered(QByteArrayView bytes) {
        QByteArray pending;
        m_filter.finish(pending);
        return put(pending + bytes.toByteArray());
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        QByteArray safe;
        m_filter.append(safe, QByteArrayView(data, size));
        return put(safe) ? size : -1;
    }

private:
    bool put(const QByteArray& bytes) {
        if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_file) != size_t(bytes.size()))
            return false;
        return std::fflush(m_file) == 0;
    }

    FILE* m_file;
    TerminalSafeText m_filter;
};

// The stream is destroyed (and flushed) before its device.
struct TerminalStream {
    explicit TerminalStream(FILE* file)
        : device(file)
        , stream(&device) {}
    TerminalDevice device;
    QTextStream stream;
};

} // namespace

QTextStream& out() {
    static TerminalStream terminal(stdout);
    return terminal.stream;
}

QTextStream& err() {
    static TerminalStream terminal(stderr);
    return terminal.stream;
}

void StartLineAgain(QTextStream& stream) {
    stream.flush();
    if (auto* device = dynamic_cast<TerminalDevice*>(stream.device()))
        device->putUnfiltered("\r");
}

qsizetype TerminalControlLength(QByteArrayView utf8) {
    if (utf8.isEmpty())
        return 0;
    const auto byte = static_cast<unsigned char>(utf8.front());
    if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F)
        return 1;
    if (byte == 0xC2 && utf8.size() > 1) {
        const auto next = static_cast<unsigned char>(utf8.at(1));
        if (next >= 0x80 && next <= 0x9F)
            return 2;
    }
    return 0;
}

void TerminalSafeText::append(QByteArray& safe, QByteArrayView utf8) {
    QByteArray joined;
    if (!m_held.isEmpty()) {
        joined = m_held + utf8.toByteArray();
        m_held.clear();
        utf8 = joined;
    }
    safe.reserve(safe.size() + utf8.size());
    qsizetype i = 0;
    while (i < utf8.size()) {
        const QByteArrayView rest = utf8.sliced(i);
        const char c = rest.front();
        // Decided only with the next byte: CR LF, or a C1 control.
        if ((c == '\r' || c == '\xC2') && rest.size() == 1) {
            m_held = rest.toByteArray();
            return;
        }
        if (c == '\r' && rest.at(1) == '\n') {
            ++i;
            continue;
        }
        const qsizetype control = TerminalControlLength(rest);
        if (control > 0) {
            safe.append(TerminalReplacement);
            i += control;
            continue;
        }
        safe.append(c);
        ++i;
    }
}

void TerminalSafeText::finish(QByteArray& safe) {
    if (m_held == "\r")
        safe.append(TerminalReplacement);
    else
        safe.append(m_held);
    m_held.clear();
}
