#pragma once
// SUM and AVG in decimal, as Oracle's NUMBER adds: the ten tenths of a sum make exactly one.

namespace korva::engine {
class EngineSession;
}

namespace korva::engine::aggregates {

/// Replaces SQLite's SUM and AVG (aggregate and window forms) on the session's connection.
void registerAll(EngineSession& session);

} // namespace korva::engine::aggregates
