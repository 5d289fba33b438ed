#pragma once
// Oracle's built-in functions as SQLite user functions, and the bridge to registered package functions.

#include <QString>

namespace korva::engine {
class EngineSession;
}

namespace korva::engine::functions {

/// Registers every function on the session's connection.
void registerAll(EngineSession& session);

/// A number written the way Oracle converts it to text (no trailing zeros, ".5" for a half).
QString numberText(double value);

} // namespace korva::engine::functions
