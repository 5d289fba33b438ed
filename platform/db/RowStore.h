#pragma once
// Internal: the rows of an open query, column by column in compact form (numbers and dates as 8-byte
// cells, texts and blobs in a shared chunked heap, Latin-1 when they fit), so a million rows cost
// little more than their data. Rows are appended and may be rewritten in place; nothing is removed
// before clear().

#include "FieldType.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace korva::db::detail {

/// Fixed-size chunks: growing never copies or doubles what is held.
template <class T> class ChunkedVector {
public:
    static constexpr size_t ChunkBits = 14;
    static constexpr size_t ChunkSize = size_t(1) << ChunkBits;

    void push_back(const T& value) {
        if ((m_size & (ChunkSize - 1)) == 0)
            m_chunks.emplace_back(new T[ChunkSize]);
        m_chunks.back()[m_size & (ChunkSize - 1)] = value;
        ++m_size;
    }
    T& operator[](size_t i) { return m_chunks[i >> ChunkBits][i & (ChunkSize - 1)]; }
    const T& operator[](size_t i) const { return m_chunks[i >> ChunkBits][i & (ChunkSize - 1)]; }
    size_t size() const { return m_size; }
    void clear() {
        m_chunks.clear();
        m_size = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_size = 0;
};

/// Texts and blobs: entries of a 4-byte header and the bytes, in 1 MB blocks (big entries alone).
class ByteHeap {
public:
    static constexpr quint64 None = ~quint64(0);

    quint64 addLatin1(const QString& text);
    quint64 addUtf16(const QString& text);
    quint64 addBytes(const QByteArray& bytes);
    QString text(quint64 ref) const;
    QByteArray bytes(quint64 ref) const;
    /// Compares a stored text with a Latin-1 key without building a QString.
    bool equalsLatin1(quint64 ref, const QByteArray& key) const;
    void clear();

private:
    static constexpr quint32 BlockSize = 1u << 20;
    static constexpr quint32 Utf16Flag = 0x80000000u;
    char* reserve(quint32 bytes, quint64& ref);
    const char* entry(quint64 ref, quint32& header) const;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    quint32 m_used = BlockSize; ///< bytes used in the last shared block
    qint64 m_shared = -1;       ///< index of the block new small entries go to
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
