#pragma once
// What a Qt SQL driver's result may offer beyond QSqlResult: the cells of its rows as the driver holds
// them, without a QVariant per value. Query::open reads a result that implements it that way and every
// other driver's through QSqlQuery::value.

#include <QtGlobal>

namespace korva::db {

/// One cell of the current row.
struct DirectCell {
    enum class Kind : quint8 {
        Null,
        Integer,  ///< `integer`
        Real,     ///< `real`
        Utf8Text, ///< `text`, `size` bytes, valid until the next row
        DateTime, ///< `integer`: wall-clock milliseconds since the start of Julian day 0
        Other     ///< read it through QSqlQuery::value
    };
    Kind kind = Kind::Other;
    qint64 integer = 0;
    double real = 0;
    const char* text = nullptr;
    qsizetype size = 0;
};

/// Implemented by a forward-only result beside QSqlResult.
class DirectRows {
public:
    virtual ~DirectRows() = default;
    /// Moves to the next row like QSqlResult::fetchNext (errors go to the result's lastError) and fills
    /// one cell per column; false after the last row.
    virtual bool nextDirectRow(DirectCell* cells) = 0;
};

} // namespace korva::db
