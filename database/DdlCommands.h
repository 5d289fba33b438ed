#pragma once
// Data definition the engine runs itself rather than through SQLite: CREATE [OR REPLACE] PROCEDURE,
// DROP PROCEDURE, CREATE [OR REPLACE] PACKAGE [BODY] of procedures, DROP PACKAGE [BODY], CREATE SEQUENCE and
// DROP SEQUENCE.

#include "database/EngineSession.h"

namespace korva::engine::ddl {

/// Whether the tokens start one of those statements.
bool isCommand(const QList<sql::Token>& tokens);

/// Runs one of those statements; false when the text is none of them.
bool run(EngineSession& session, const QString& text, const QList<sql::Token>& tokens);

} // namespace korva::engine::ddl
