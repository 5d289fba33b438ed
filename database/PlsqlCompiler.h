#pragma once
// Parses a PL/SQL block and prepares its SQL: unknown names, procedures and syntax fail here, before any of
// the block runs, as Oracle compiles a block before running it.

#include "database/PlsqlProgram.h"

namespace korva::engine::plsql {

/// Longest block text compiled, and deepest nesting of blocks, loops and IFs.
inline constexpr qsizetype MaxTextSize = 1'000'000;
inline constexpr int MaxNesting = 64;

/// Compiles `text` (BEGIN ... END or DECLARE ... BEGIN ... END). `parameters` are declared around it, in
/// slots 0.. in order: a procedure's formal parameters. Raises OracleError (ORA-06550 with the PLS error).
Program compile(EngineSession& session, const QString& text, const std::vector<Variable>& parameters);

/// The kind, length and rounding of a declared type such as "VARCHAR2(30)" or "PLS_INTEGER"; false when
/// the type is unknown.
bool parseType(const QString& type, Variable& variable);

/// Oracle's error number of an error text ("ORA-01403: ..." gives 1403), 0 when it has none.
int errorCode(const QString& text);

} // namespace korva::engine::plsql
