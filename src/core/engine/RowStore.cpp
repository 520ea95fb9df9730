/*
 * Keeps rows in blocks of cells, each block a run of whole rows of m_columns cells. Texts go into
 * byte blocks of their own, which start at 64 KiB and double up to 8 MiB. All memory comes from
 * LargeBlocks and goes back to it, and reset may keep it for the next rows.
 */
#include "RowStore.h"

#include "engine/LargeBlocks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::size_t FirstTextBlock = 64 * 1024;
constexpr std::size_t LargestTextBlock = 8 * 1024 * 1024;

} // namespace

RowStore::~RowStore() {
    releaseMemory();
}

void RowStore::releaseMemory() {
    for (Cell* block : m_blocks)
        LargeBlocks::release(block);
    m_blocks.clear();
    for (const TextBlock& block : m_texts)
        LargeBlocks::release(block.data);
    m_texts.clear();
}

void RowStore::reset(int columns, bool keepMemory) {
    if (!keepMemory) {
        releaseMemory();
    } else if (columns != m_columns) {
        // Blocks are as wide as their rows: only the texts' blocks fit the new rows.
        for (Cell* block : m_blocks)
            LargeBlocks::release(block);
        m_blocks.clear();
    }
    m_columns = columns;
    m_rows = 0;
    m_textBlock = 0;
    m_textUsed = 0;
}

int RowStore::blockOf(qsizetype row) {
    // Example: row 100 shifts to 0, so it is in block 0; row 300 shifts to 1, block 1 (rows 256 to
    // 511); row 600 shifts to 2, block 2 (rows 512 to 1023).
    return int(std::bit_width(quint64(row) >> FirstBlockShift));
}

qsizetype RowStore::blockStart(int block) {
    return block == 0 ? 0 : qsizetype(1) << (FirstBlockShift + block - 1);
}

qsizetype RowStore::blockRows(int block) {
    return qsizetype(1) << (FirstBlockShift + std::max(block - 1, 0));
}

RowStore::Cell* RowStore::rowCells(qsizetype row) {
    const int block = blockOf(row);
    return m_blocks[std::size_t(block)] + (row - blockStart(block)) * m_columns;
}

RowStore::Cell* RowStore::appendRow() {
    const int block = blockOf(m_rows);
    if (std::size_t(block) >= m_blocks.size()) {
        // Blocks kept by reset are reused as they are; new cells are not cleared, and the caller
        // fills them.
        const std::size_t cells = std::size_t(blockRows(block)) * std::size_t(std::max(m_columns, 1));
        m_blocks.push_back(static_cast<Cell*>(LargeBlocks::allocate(cells * sizeof(Cell))));
    }
    Cell* cells = rowCells(m_rows);
    ++m_rows;
    return cells;
}

void RowStore::removeRow(qsizetype row) {
    if (row < 0 || row >= m_rows)
        return;
    // Each later row moves back by one; the text bytes its cells point to stay where they are.
    for (qsizetype r = row; r + 1 < m_rows; ++r)
        std::memcpy(static_cast<void*>(rowCells(r)), rowCells(r + 1), std::size_t(m_columns) * sizeof(Cell));
    --m_rows;
}

const char* RowStore::storeBytes(const char* data, std::size_t size) {
    static const char nothing = '\0';
    if (size == 0)
        return &nothing;
    // A block without room for the bytes is passed over, leaving its tail unused. Example: the
    // fourth new block is 64 KiB shifted by 3, which is 512 KiB; a text larger than the block gets
    // a block of its own size.
    while (m_textBlock < m_texts.size() && m_texts[m_textBlock].size - m_textUsed < size) {
        ++m_textBlock;
        m_textUsed = 0;
    }
    if (m_textBlock == m_texts.size()) {
        const std::size_t grown =
            std::min(FirstTextBlock << std::min<std::size_t>(m_texts.size(), 16), LargestTextBlock);
        const std::size_t blockSize = std::max(grown, size);
        m_texts.push_back({static_cast<char*>(LargeBlocks::allocate(blockSize)), blockSize});
        m_textUsed = 0;
    }
    char* target = m_texts[m_textBlock].data + m_textUsed;
    std::memcpy(target, data, size);
    m_textUsed += size;
    return target;
}
