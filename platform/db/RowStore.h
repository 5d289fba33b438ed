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

/// Chunks that double from a small first one up to a big block, then big blocks: growing never copies
/// what is held, a small query stays small and at most half of what is taken waits for rows.
template <class T> class ChunkedVector {
public:
    static constexpr size_t FirstSize = 64;
    static constexpr size_t ChunkSize = BigBlockSize / sizeof(T); ///< the biggest chunk, a big block
    static_assert(std::has_single_bit(ChunkSize) && ChunkSize > FirstSize);
    static constexpr int FirstBits = std::countr_zero(FirstSize);
    static constexpr int ChunkBits = std::countr_zero(ChunkSize);
    static constexpr int DoublingChunks = ChunkBits - FirstBits;  ///< the chunks smaller than a big block
    static constexpr size_t DoublingSize = ChunkSize - FirstSize; ///< the elements they hold

    ChunkedVector() = default;
    ChunkedVector(const ChunkedVector&) = delete;
    ChunkedVector& operator=(const ChunkedVector&) = delete;
    ChunkedVector(ChunkedVector&& other) noexcept
        : m_chunks(std::move(other.m_chunks)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)), m_next(std::exchange(other.m_next, nullptr)),
          m_end(std::exchange(other.m_end, nullptr)) {}
    ChunkedVector& operator=(ChunkedVector&& other) noexcept {
        if (this != &other) {
            clear();
            m_chunks = std::move(other.m_chunks);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_next = std::exchange(other.m_next, nullptr);
            m_end = std::exchange(other.m_end, nullptr);
        }
        return *this;
    }
    ~ChunkedVector() { clear(); }

    void push_back(const T& value) {
        if (m_next == m_end)
            addChunk();
        *m_next++ = value;
        ++m_size;
    }
    T& operator[](size_t i) {
        if (i < DoublingSize) {
            // Chunk k holds the elements from FirstSize·(2^k − 1) on.
            const size_t shifted = i + FirstSize;
            const int k = std::bit_width(shifted) - 1 - FirstBits;
            return m_chunks[size_t(k)][shifted - (FirstSize << k)];
        }
        i -= DoublingSize;
        return m_chunks[DoublingChunks + (i >> ChunkBits)][i & (ChunkSize - 1)];
    }
    const T& operator[](size_t i) const { return const_cast<ChunkedVector&>(*this)[i]; }
    size_t size() const { return m_size; }
    void clear() {
        for (size_t k = 0; k < m_chunks.size(); ++k) {
            const size_t n = chunkSize(k);
            std::destroy_n(m_chunks[k], n);
            if (n == ChunkSize)
                freeBigBlock(m_chunks[k]);
            else
                ::operator delete(m_chunks[k], std::align_val_t(alignof(T)));
        }
        m_chunks.clear();
        m_size = m_capacity = 0;
        m_next = m_end = nullptr;
    }

private:
    static size_t chunkSize(size_t k) { return k < DoublingChunks ? FirstSize << k : ChunkSize; }

    void addChunk() {
        if (m_chunks.size() == m_chunks.capacity()) // grow first: a failed push_back would leak the chunk
            m_chunks.reserve(2 * m_chunks.size() + 4);
        const size_t n = chunkSize(m_chunks.size());
        T* chunk =
            static_cast<T*>(n == ChunkSize ? allocateBigBlock()
                                           : ::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
        std::uninitialized_default_construct_n(chunk, n);
        m_chunks.push_back(chunk);
        m_capacity += n;
        m_next = chunk;
        m_end = chunk + n;
    }

    std::vector<T*> m_chunks;
    size_t m_size = 0;
    size_t m_capacity = 0;
    T* m_next = nullptr; ///< where the next element goes, in the last chunk
    T* m_end = nullptr;
};

/// Texts and blobs: entries of a short header (the length) and the bytes, in shared blocks (big entries
/// alone).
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

    static constexpr quint32 FirstBlockSize = 1u << 12; ///< shared blocks double from here to a big block
    static constexpr quint32 OwnBlock = 1u << 18; ///< entries at least this big get a block of their own
    /// Writes an entry's header; returns where its bytes go.
    char* reserve(quint32 length, bool utf16, quint64& ref);
    char* addBlock(quint64 bytes, bool big);
    const char* entry(quint64 ref, quint32& length, bool& utf16) const;

    std::vector<Block> m_blocks;
    qint64 m_shared = -1;   ///< index of the block new small entries go to
    quint32 m_used = 0;     ///< bytes used in it
    quint32 m_capacity = 0; ///< its size, which the next shared block doubles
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
    /// Appends copies of the rows, in their order, without decoding them (texts and blobs shared);
    /// returns the first copy's index.
    quint32 copyRows(const std::vector<quint32>& rows);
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
