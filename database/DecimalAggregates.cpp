#include "database/DecimalAggregates.h"

#include "database/EngineSession.h"
#include "database/SqlFunctions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <type_traits>

namespace korva::engine::aggregates {

namespace {

using Wide = __int128;

/// Decimal places a sum keeps exactly; a term finer than this (or a sum past 38 digits) goes on in binary.
constexpr int MaxPlaces = 30;

/// A number as coefficient / 10^places.
struct Term {
    Wide coefficient;
    int places;
};

bool shift(Wide& value, int digits) {
    for (; digits > 0; --digits) {
        if (__builtin_mul_overflow(value, Wide(10), &value))
            return false;
    }
    return true;
}

/// The 15 significant digits the engine keeps of a double, as an exact decimal.
std::optional<Term> termOf(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    char text[32];
    const char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14).ptr;
    const char* p = text + (text[0] == '-' ? 1 : 0);
    qint64 digits = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits = digits * 10 + (*p - '0');
    }
    int exponent = 0;
    std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    Term term{text[0] == '-' ? -digits : digits, 14 - exponent};
    while (term.places > 0 && term.coefficient % 10 == 0) {
        term.coefficient /= 10;
        --term.places;
    }
    if (term.places > MaxPlaces || !shift(term.coefficient, -term.places))
        return std::nullopt;
    term.places = std::max(term.places, 0);
    return term;
}

double numberOf(sqlite3_value* value) {
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_value_double(value);
    return functions::parseNumber(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                                    sqlite3_value_bytes(value)));
}

/// A running sum in SQLite's zeroed aggregate memory: all zero bits are the empty sum.
struct Sum {
    Wide coefficient;
    int places;
    bool binary; ///< the exact form overflowed: approximate holds the sum
    double approximate;
    qint64 count;

    bool addExact(Term term, int sign) {
        if (term.places > places) {
            if (!shift(coefficient, term.places - places))
                return false;
            places = term.places;
        }
        return shift(term.coefficient, places - term.places) &&
               !__builtin_add_overflow(coefficient, sign * term.coefficient, &coefficient);
    }

    void add(sqlite3_value* value, int sign) {
        if (sqlite3_value_type(value) == SQLITE_NULL)
            return;
        const double number = numberOf(value);
        count += sign;
        approximate += sign * number;
        if (!binary) {
            const std::optional<Term> term = sqlite3_value_type(value) == SQLITE_INTEGER
                                                 ? Term{sqlite3_value_int64(value), 0}
                                                 : termOf(number);
            binary = !term || !addExact(*term, sign);
        }
    }

    /// The exact sum written out and read back as the nearest double.
    double value() const {
        if (binary)
            return approximate;
        Wide magnitude = coefficient < 0 ? -coefficient : coefficient;
        char text[48];
        char* p = text + sizeof text;
        for (int digit = 0; magnitude != 0 || digit <= places; ++digit) {
            if (digit == places && places > 0)
                *--p = '.';
            *--p = char('0' + int(magnitude % 10));
            magnitude /= 10;
        }
        double result = 0;
        std::from_chars(p, text + sizeof text, result);
        return coefficient < 0 ? -result : result;
    }

    /// A whole sum that fits 64 bits, kept exact.
    std::optional<qint64> whole() const {
        Wide reduced = coefficient;
        for (int k = 0; k < places; ++k) {
            if (reduced % 10 != 0)
                return std::nullopt;
            reduced /= 10;
        }
        if (binary || reduced > std::numeric_limits<qint64>::max() ||
            reduced < std::numeric_limits<qint64>::min())
            return std::nullopt;
        return qint64(reduced);
    }
};
static_assert(std::is_trivial_v<Sum>);

// SQLite's aggregate memory is only 8-byte aligned, the 128-bit coefficient needs 16: the sum sits at the
// first aligned address of a block with room to spare (the same block, so the same address, every call).
Sum* alignedSum(sqlite3_context* context, int bytes) {
    const auto raw = reinterpret_cast<std::uintptr_t>(sqlite3_aggregate_context(context, bytes));
    if (!raw)
        return nullptr;
    constexpr std::uintptr_t mask = alignof(Sum) - 1;
    return reinterpret_cast<Sum*>((raw + mask) & ~mask);
}

template <int Sign> void step(sqlite3_context* context, int, sqlite3_value** args) {
    Sum* sum = alignedSum(context, int(sizeof(Sum) + alignof(Sum)));
    if (!sum)
        return sqlite3_result_error_nomem(context);
    try {
        sum->add(args[0], Sign);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

const Sum* sumOf(sqlite3_context* context) {
    const Sum* sum = alignedSum(context, 0);
    return sum && sum->count > 0 ? sum : nullptr;
}

void sumResult(sqlite3_context* context) {
    const Sum* sum = sumOf(context);
    if (!sum)
        sqlite3_result_null(context);
    else if (const auto whole = sum->whole())
        sqlite3_result_int64(context, *whole);
    else
        functions::resultNumber(context, functions::decimal(sum->value()));
}

void averageResult(sqlite3_context* context) {
    if (const Sum* sum = sumOf(context))
        functions::resultNumber(context, functions::decimal(sum->value() / double(sum->count)));
    else
        sqlite3_result_null(context);
}

void define(EngineSession& session, const char* name, void (*result)(sqlite3_context*)) {
    if (sqlite3_create_window_function(session.handle(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       step<1>, result, result, step<-1>, nullptr) != SQLITE_OK)
        throw OracleError(QString("ORA-00600: cannot register function %1").arg(name));
}

} // namespace

void registerAll(EngineSession& session) {
    define(session, "SUM", sumResult);
    define(session, "AVG", averageResult);
}

} // namespace korva::engine::aggregates
