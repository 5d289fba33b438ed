#pragma once
// Internal: the rows of an open query, column by column in compact form (numbers and dates as 8-byte
// cells, texts and blobs in a shared chunked heap, Latin-1 when they fit), so a million rows cost
// little more than their data. Rows are appended and may be rewritten in place; nothing is removed
// before clear().

#include "DirectRows.h"
#include "FieldType.h"

#include <QVariant>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

namespace korva::db::detail {

/// Memory for big stores: 2 MB blocks straight from the system, marked for huge pages where the
/// system has them, so a million rows arrive with a few hundred page faults instead of tens of
/// thousands, and closing the query gives the memory back at once.
void* allocateBigBlock();
void freeBigBlock(void* block);
inline constexpr size_t BigBlockSize = size_t(1) << 21;

/// A small first chunk, then big blocks: growing never copies or doubles what is held, and small
/// queries stay small.
template <class T> class ChunkedVector {
public:
    static constexpr size_t FirstSize = 1024;
    static constexpr size_t ChunkSize = BigBlockSize / sizeof(T);
    static_assert((ChunkSize & (ChunkSize - 1)) == 0 && ChunkSize > FirstSize);
    static constexpr size_t ChunkBits = std::countr_zero(ChunkSize);

    ChunkedVector() = default;
    ChunkedVector(const ChunkedVector&) = delete;
    ChunkedVector& operator=(const ChunkedVector&) = delete;
    ChunkedVector(ChunkedVector&& other) noexcept
        : m_first(std::move(other.m_first)), m_chunks(std::move(other.m_chunks)),
          m_size(std::exchange(other.m_size, 0)) {}
    ChunkedVector& operator=(ChunkedVector&& other) noexcept {
        if (this != &other) {
            clear();
            m_first = std::move(other.m_first);
            m_chunks = std::move(other.m_chunks);
            m_size = std::exchange(other.m_size, 0);
        }
        return *this;
    }
    ~ChunkedVector() { clear(); }

    void push_back(const T& value) {
        if (m_size < FirstSize) {
            if (m_size == 0)
                m_first.reset(new T[FirstSize]);
            m_first[m_size++] = value;
            return;
        }
        const size_t at = (m_size - FirstSize) & (ChunkSize - 1);
        if (at == 0)
            addChunk();
        m_chunks.back()[at] = value;
        ++m_size;
    }
    T& operator[](size_t i) {
        if (i < FirstSize)
            return m_first[i];
        i -= FirstSize;
        return m_chunks[i >> ChunkBits][i & (ChunkSize - 1)];
    }
    const T& operator[](size_t i) const { return const_cast<ChunkedVector&>(*this)[i]; }
    size_t size() const { return m_size; }
    void clear() {
        for (T* chunk : m_chunks) {
            std::destroy_n(chunk, ChunkSize);
            freeBigBlock(chunk);
        }
        m_chunks.clear();
        m_first.reset();
        m_size = 0;
    }

private:
    void addChunk() {
        if (m_chunks.size() == m_chunks.capacity()) // grow first: a failed push_back would leak the block
            m_chunks.reserve(2 * m_chunks.size() + 4);
        T* chunk = static_cast<T*>(allocateBigBlock());
        std::uninitialized_default_construct_n(chunk, ChunkSize);
        m_chunks.push_back(chunk);
    }

    std::unique_ptr<T[]> m_first;
    std::vector<T*> m_chunks;
    size_t m_size = 0;
};

/// Texts and blobs: entries of a 4-byte header and the bytes, in shared blocks (big entries alone).
class ByteHeap {
public:
    /// Stores a text as Latin-1 when every character fits, else as UTF-16.
    quint64 addText(const QString& text);
    quint64 addBytes(const QByteArray& bytes);
    QString text(quint64 ref) const;
    QByteArray bytes(quint64 ref) const;
    /// Stores ASCII bytes (a text that is the same in Latin-1); false, storing nothing, for any other.
    bool addAscii(const char* text, qsizetype size, quint64& ref);
    /// Compares a stored text with a Latin-1 key without building a QString.
    bool equalsLatin1(quint64 ref, const QByteArray& key) const;
    void clear();

private:
    struct BlockDeleter {
        bool big = false;
        void operator()(char* block) const;
    };
    using Block = std::unique_ptr<char, BlockDeleter>;

    static constexpr quint32 FirstBlockSize = 1u << 16;
    static constexpr quint32 OwnBlock = 1u << 18; ///< entries at least this big get a block of their own
    static constexpr quint32 Utf16Flag = 0x80000000u;
    char* reserve(quint32 bytes, quint64& ref);
    char* addBlock(quint32 bytes, bool big);
    const char* entry(quint64 ref, quint32& header) const;

    std::vector<Block> m_blocks;
    qint64 m_shared = -1;   ///< index of the block new small entries go to
    quint32 m_used = 0;     ///< bytes used in it
    quint32 m_capacity = 0; ///< its size
};

enum class StoreKind : quint8 { Pending, Float, Int, Bool, Date, Time, DateTime, Text, Bytes, Variant };

StoreKind storeKindOf(FieldType type);

/// The cells of all rows, column by column.
class RowStore {
public:
    /// Starts an empty store; Pending columns take their kind from their first non-null value.
    void reset(const std::vector<StoreKind>& kinds);
    void clear();
    int columnCount() const { return int(m_columns.size()); }
    quint32 rowCount() const { return m_rows; }
    StoreKind kind(int column) const { return m_columns[column].kind; }

    /// Appends a cell to a column; rows are complete once every column got its cell.
    void append(int column, const QVariant& value);
    /// Appends a driver's plain cell when it fits the column as it stands; false, appending nothing,
    /// when only the cell's QVariant can tell.
    bool appendDirect(int column, const DirectCell& cell);
    void finishRow() { ++m_rows; }
    /// Appends a whole row; returns its index.
    quint32 appendRow(const QVariantList& values);
    void setRow(quint32 row, const QVariantList& values);
    /// Appends a copy of a row without decoding it (texts and blobs shared); returns its index.
    quint32 copyRow(quint32 row);
    /// Rewrites one cell of a row.
    void setValue(quint32 row, int column, const QVariant& value);

    QVariant value(quint32 row, int column) const;
    bool isNull(quint32 row, int column) const;
    QVariantList row(quint32 row) const;
    /// Rows whose cell equals key (already converted to the column's type), from `from` on.
    bool equals(quint32 row, int column, const QVariant& key) const;

private:
    struct Column {
        StoreKind kind = StoreKind::Pending;
        ChunkedVector<quint64> cells;
        ChunkedVector<QVariant> variants;
        std::vector<quint64> nulls; ///< bit per row
    };
    void pushCell(Column& column, quint32 row, const QVariant& value);
    void setCell(Column& column, quint32 row, const QVariant& value);
    bool encode(Column& column, const QVariant& value, quint64& cell);
    void promote(Column& column, quint32 rows);
    QVariant decode(const Column& column, quint64 cell) const;
    static void setNull(Column& column, quint32 row, bool null);

    std::vector<Column> m_columns;
    ByteHeap m_heap;
    quint32 m_rows = 0;
};

} // namespace korva::db::detail
