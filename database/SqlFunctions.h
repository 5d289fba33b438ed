#pragma once
// Oracle's built-in functions as SQLite user functions, and the bridge to registered package functions.

#include <QString>

namespace korva::engine {
class EngineSession;
}

namespace korva::engine::functions {

/// Registers every function on the session's connection.
void registerAll(EngineSession& session);

/// Oracle's NUMBER is decimal; the engine stores doubles and keeps every computed result at the nearest
/// double of its value rounded to 15 significant digits (all a double holds exactly), so 0.1 + 0.2 = 0.3.
double decimal(double value);

/// A number written the way Oracle converts it to text (no trailing zeros, ".5" for a half).
QString numberText(double value);

} // namespace korva::engine::functions
