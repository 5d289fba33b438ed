#pragma once
// Anonymous PL/SQL blocks: procedure calls, DML, COMMIT and NULL, all or nothing.

#include "database/EngineSession.h"

namespace korva::engine::plsql {

/// Checks the whole block first (unknown procedures, argument counts, SQL that does not prepare), then runs
/// its statements in order inside a savepoint; any failure undoes the block and raises OracleError.
///
/// COMMIT inside a block commits at the block's successful end: on its own (autocommit) the block's work is
/// committed anyway; inside a transaction the caller opened, the caller's commit or rollback decides, so
/// a block never commits half of someone else's unit of work.
void runBlock(EngineSession& session, const QString& text, const BindValues& binds);

/// Distinct bind names of a block text, upper case, in order of first appearance.
QStringList blockBindNames(const QString& text);

} // namespace korva::engine::plsql
