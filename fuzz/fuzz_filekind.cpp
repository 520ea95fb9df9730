// The file kind judged from a file's first bytes and its length: any bytes, any length.
#include "engine/FileKind.h"

#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));
    const QByteArrayView head = bytes.first(std::min<qsizetype>(bytes.size(), kFileKindHeaderBytes));
    // The length as given, and as if the bytes were the start of a larger file.
    for (const qint64 length : {qint64(size), qint64(size) * 4096 + 1, qint64(size) * 1024}) {
        const FileKind kind = DetectFileKind(head, length);
        if (FileKindName(kind).isEmpty())
            __builtin_trap();
        (void)FileKindProblem(kind, QStringLiteral("input"));
        (void)JetPageSize(kind);
    }
    return 0;
}
