/*
 * Finds which cells of an .xls file's first worksheet hold formulas by parsing the file itself.
 * The whole file, up to 256 MiB, is read into memory. CompoundFile rebuilds its sector tables and
 * directory, stream() pulls out the workbook stream, and FormulaCells walks its records to the
 * first worksheet, collecting the row and column of every formula record. Checked Bytes readers
 * give no value for offsets outside the data, and any failure ends in an empty list.
 */
#include "files/XlsFormulaCells.h"

#include <QByteArray>
#include <QFile>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kMaxFileBytes = qint64{256} << 20;
// Also the FAT value that ends a chain; values from kEndOfChain - 4 upward are treated as naming
// no sector.
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint16 kRecordBof = 0x0809;
constexpr quint16 kRecordEof = 0x000A;
constexpr quint16 kRecordBoundSheet = 0x0085;
constexpr quint16 kRecordFormula = 0x0006;

// Bounds-checked little-endian reads; out of range reads as nothing.
class Bytes {
public:
    explicit Bytes(const QByteArray& data)
        : m_data(data) {}
    qsizetype size() const { return m_data.size(); }
    std::optional<quint32> u32(qint64 offset) const { return read<quint32>(offset); }
    std::optional<quint16> u16(qint64 offset) const { return read<quint16>(offset); }
    // at() is unchecked; each caller tests the range before using it.
    const char* at(qint64 offset) const { return m_data.constData() + offset; }

private:
    template <typename T> std::optional<T> read(qint64 offset) const {
        if (offset < 0 || offset + qint64{sizeof(T)} > m_data.size())
            return std::nullopt;
        T value;
        std::memcpy(&value, m_data.constData() + offset, sizeof(T));
        return qFromLittleEndian(value);
    }
    const QByteArray& m_data;
};

class CompoundFile {
public:
    explicit CompoundFile(const QByteArray& data)
        : m_bytes(data) {}
    bool open();
    std::optional<QByteArray> stream(const QString& wanted) const;

private:
    // Follows a chain of a table, stopping at a loop or a bad index.
    std::optional<std::vector<quint32>> chain(const std::vector<quint32>& table, quint32 start) const;
    std::optional<QByteArray> readChain(const std::vector<quint32>& sectors, qint64 unit, const QByteArray* base) const;

    Bytes m_bytes;
    qint64 m_sectorSize = 512;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    QByteArray m_directory;
    QByteArray m_miniStream;
};

bool CompoundFile::open() {
    static const char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (m_bytes.size() < 512 || std::memcmp(m_bytes.at(0), kSignature, 8) != 0)
        return false;
    const auto shift = m_bytes.u16(0x1E);
    if (!shift || (*shift != 9 && *shift != 12))
        return false;
    // The header's value at 0x1E is a power of two: 9 gives 512-byte sectors and 12 gives
    // 4096-byte sectors.
    m_sectorSize = qint64{1} << *shift;
    m_miniCutoff = m_bytes.u32(0x38).value_or(4096);

    // The FAT sectors are listed in the header (109) and in a chain of further list sectors.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < 109; ++i)
        if (const auto sector = m_bytes.u32(0x4C + 4 * i); sector && *sector < kEndOfChain - 4)
            fatSectors.push_back(*sector);
    quint32 listSector = m_bytes.u32(0x44).value_or(kEndOfChain);
    const qint64 sectorCount = m_bytes.size() / m_sectorSize;
    // Each list sector holds sector size / 4 - 1 sector numbers, with the next list sector in its
    // last four bytes (127 numbers for 512-byte sectors). The guard stops a looping list after as
    // many steps as the file has sectors.
    for (qint64 guard = 0; listSector < kEndOfChain - 4 && guard < sectorCount; ++guard) {
        // Sector n starts at (n + 1) × sector size because the first sector-sized block holds the
        // header: with 512-byte sectors, sector 3 starts at 2048.
        const qint64 base = (qint64{listSector} + 1) * m_sectorSize;
        const qint64 entries = m_sectorSize / 4 - 1;
        for (qint64 i = 0; i < entries; ++i)
            if (const auto sector = m_bytes.u32(base + 4 * i); sector && *sector < kEndOfChain - 4)
                fatSectors.push_back(*sector);
        listSector = m_bytes.u32(base + 4 * entries).value_or(kEndOfChain);
    }
    if (qint64(fatSectors.size()) > sectorCount)
        return false; // more FAT sectors than the file has sectors
    for (quint32 sector : fatSectors) {
        const qint64 base = (qint64{sector} + 1) * m_sectorSize;
        // Each FAT sector must lie wholly inside the file; this test is what lets the u32 results
        // below be dereferenced without a further check.
        if (base + m_sectorSize > m_bytes.size())
            return false;
        for (qint64 i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(*m_bytes.u32(base + 4 * i));
    }

    const auto directoryChain = chain(m_fat, m_bytes.u32(0x30).value_or(kEndOfChain));
    const auto directory = directoryChain ? readChain(*directoryChain, m_sectorSize, nullptr) : std::nullopt;
    // The directory must hold at least the root entry, one 128-byte record.
    if (!directory || directory->size() < 128)
        return false;
    m_directory = *directory;

    // Streams below the cutoff live in the mini stream (the root entry's data), in 64-byte units.
    const auto miniFatChain = chain(m_fat, m_bytes.u32(0x3C).value_or(kEndOfChain));
    // A missing or broken mini FAT does not fail open(); it only leaves small streams unreadable.
    if (miniFatChain) {
        if (const auto miniFat = readChain(*miniFatChain, m_sectorSize, nullptr)) {
            const Bytes table(*miniFat);
            for (qint64 i = 0; i + 4 <= miniFat->size(); i += 4)
                m_miniFat.push_back(*table.u32(i));
        }
    }
    const Bytes root(m_directory);
    // The first directory entry is the root, and its start sector at 0x74 begins the chain that
    // holds the mini stream.
    if (const auto rootChain = chain(m_fat, root.u32(0x74).value_or(kEndOfChain)))
        m_miniStream = readChain(*rootChain, m_sectorSize, nullptr).value_or(QByteArray());
    return true;
}

std::optional<std::vector<quint32>> CompoundFile::chain(const std::vector<quint32>& table, quint32 start) const {
    std::vector<quint32> sectors;
    // Example: with table {1, kEndOfChain} and start 0, the chain is {0, 1}. A chain longer than
    // the table must revisit a sector, so that, or an index outside the table, gives nullopt.
    for (quint32 sector = start; sector != kEndOfChain;) {
        if (sector >= table.size() || sectors.size() > table.size())
            return std::nullopt;
        sectors.push_back(sector);
        sector = table[sector];
    }
    return sectors;
}

std::optional<QByteArray> CompoundFile::readChain(const std::vector<quint32>& sectors, qint64 unit,
                                                  const QByteArray* base) const {
    QByteArray data;
    for (quint32 sector : sectors) {
        // With a base, the sectors are 64-byte mini stream units counted from 0; without one, they
        // are file sectors shifted past the header.
        const qint64 offset = base ? qint64{sector} * unit : (qint64{sector} + 1) * unit;
        const qint64 available = base ? base->size() : m_bytes.size();
        if (offset + unit > available)
            return std::nullopt;
        data.append((base ? base->constData() : m_bytes.at(0)) + offset, static_cast<qsizetype>(unit));
    }
    return data;
}

std::optional<QByteArray> CompoundFile::stream(const QString& wanted) const {
    const Bytes entries(m_directory);
    for (qint64 entry = 0; entry + 128 <= m_directory.size(); entry += 128) {
        const quint16 nameBytes = entries.u16(entry + 0x40).value_or(0);
        // Only entries whose type byte is 2 are considered. The name length in bytes counts a
        // terminating null, so "Workbook" has 18 bytes and 8 characters.
        if (entries.at(entry + 0x42)[0] != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(entries.at(entry)), nameBytes / 2 - 1);
        if (name.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        const quint32 start = entries.u32(entry + 0x74).value_or(kEndOfChain);
        const quint32 size = entries.u32(entry + 0x78).value_or(0);
        const bool mini = size < m_miniCutoff;
        const auto sectors = chain(mini ? m_miniFat : m_fat, start);
        if (!sectors)
            return std::nullopt;
        auto data = mini ? readChain(*sectors, 64, &m_miniStream) : readChain(*sectors, m_sectorSize, nullptr);
        // Chains cover whole sectors or units, so the data is cut to the stated size; data shorter
        // than that size is refused.
        if (!data || data->size() < qint64{size})
            return std::nullopt;
        data->truncate(size);
        return data;
    }
    return std::nullopt;
}

// The formula records of the first worksheet's substream of a BIFF5/8 workbook stream.
QList<XlsCell> FormulaCells(const QByteArray& workbook) {
    const Bytes bytes(workbook);
    qint64 sheetStart = -1;
    for (qint64 at = 0; at + 4 <= workbook.size();) {
        // The loop condition keeps the 4-byte record header in range, so these reads always have a
        // value. Each record advances at least 4 bytes, so the walk ends.
        const quint16 id = *bytes.u16(at);
        const quint16 length = *bytes.u16(at + 2);
        if (id == kRecordEof)
            break;
        // BOUNDSHEET: position of the sheet's BOF, visibility, type (0 = worksheet)
        if (id == kRecordBoundSheet && length >= 6 && at + 4 + 6 <= workbook.size() &&
            static_cast<unsigned char>(*bytes.at(at + 9)) == 0) {
            // The stated offset of the sheet's BOF record, counted from the start of the workbook
            // stream.
            sheetStart = *bytes.u32(at + 4);
            break;
        }
        at += 4 + length;
    }
    QList<XlsCell> cells;
    if (sheetStart < 0 || bytes.u16(sheetStart) != kRecordBof)
        return cells;
    for (qint64 at = sheetStart; at + 4 <= workbook.size();) {
        const quint16 id = *bytes.u16(at);
        const quint16 length = *bytes.u16(at + 2);
        if (id == kRecordEof)
            break;
        if (id == kRecordFormula && length >= 4 && at + 8 <= workbook.size())
            cells.append({*bytes.u16(at + 4), *bytes.u16(at + 6)});
        at += 4 + length;
    }
    return cells;
}

} // namespace

QList<XlsCell> FindXlsFormulaCells(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return {};
    const QByteArray data = file.readAll();
    CompoundFile compound(data);
    if (!compound.open())
        return {};
    std::optional<QByteArray> workbook = compound.stream(QStringLiteral("Workbook"));
    if (!workbook)
        workbook = compound.stream(QStringLiteral("Book"));
    return workbook ? FormulaCells(*workbook) : QList<XlsCell>();
}
