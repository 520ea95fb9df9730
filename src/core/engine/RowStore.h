#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

// The values of a data set's rows in memory. Rows live in blocks that double in size (256 rows,
// 256, 512, 1024 ...) and texts in blocks of their own: a growing result never copies what it
// read, and every byte of memory is touched once (fresh memory costs a page fault and clearing).
// Blocks of a few megabytes come in large pages (LargeBlocks).
class RowStore {
public:
    enum class Type : quint8 { Null, Integer, Real, Text, Blob };
    // One value; texts and blobs point into the store's text blocks, so a row costs no allocation.
    struct Cell {
        union {
            qint64 integer;
            double real;
            const char* bytes;
        };
        quint32 size;
        Type type;
    };

    RowStore() = default;
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Forgets every row and sets the width of the next ones; keepMemory keeps the blocks for them.
    void reset(int columns, bool keepMemory);
    int columns() const { return m_columns; }
    qsizetype rows() const { return m_rows; }

    // The cells of a new last row, to be filled.
    Cell* appendRow();
    void removeRow(qsizetype row);
    Cell& at(qsizetype row, int column) { return rowCells(row)[column]; }
    const Cell& at(qsizetype row, int column) const { return const_cast<RowStore*>(this)->rowCells(row)[column]; }

    // A copy of the bytes that lives as long as the rows (until reset).
    const char* storeBytes(const char* data, std::size_t size);

private:
    static constexpr int FirstBlockShift = 8; // 256 rows
    Cell* rowCells(qsizetype row);
    static int blockOf(qsizetype row);
    static qsizetype blockStart(int block);
    static qsizetype blockRows(int block);
    void releaseMemory();

    int m_columns = 0;
    qsizetype m_rows = 0;
    std::vector<Cell*> m_blocks;
    struct TextBlock {
        char* data;
        std::size_t size;
    };
    std::vector<TextBlock> m_texts;
    std::size_t m_textBlock = 0; // the block being filled
    std::size_t m_textUsed = 0;  // its bytes used
};
