#pragma once
// Oracle's built-in functions as SQLite user functions, and the bridge to registered package functions.

#include <QString>

struct sqlite3_context;

namespace korva::engine {
class EngineSession;
}

namespace korva::engine::functions {

/// Registers every function on the session's connection.
void registerAll(EngineSession& session);

/// Oracle's NUMBER is decimal; the engine stores doubles and keeps every computed result at the nearest
/// double of its value rounded to 15 significant digits (all a double holds exactly), so 0.1 + 0.2 = 0.3.
double decimal(double value);

/// Text read as a number; ORA-01722 when it is not one.
double parseNumber(const QString& text);

/// Sets a function's result: a whole number as an integer, as the arithmetic operators give it.
void resultNumber(sqlite3_context* context, double value);

/// A number written the way Oracle converts it to text (no trailing zeros, ".5" for a half).
QString numberText(double value);

} // namespace korva::engine::functions
