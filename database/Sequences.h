#pragma once
// Sequences: CREATE SEQUENCE, DROP SEQUENCE, NEXTVAL and CURRVAL, kept in the dictionary table
// ENGINE_SEQUENCES; CURRVAL is the session's own.

#include "database/EngineSession.h"

namespace korva::engine::sequences {

/// CREATE SEQUENCE [schema.]name [START WITH n] [INCREMENT BY n] [MINVALUE n | NOMINVALUE]
/// [MAXVALUE n | NOMAXVALUE] [CYCLE | NOCYCLE] [CACHE n | NOCACHE] [ORDER | NOORDER]; tokens without End.
void create(EngineSession& session, const QString& text, const QList<sql::Token>& tokens);

/// DROP SEQUENCE [schema.]name; raises ORA-02289 when there is none.
void drop(EngineSession& session, const QList<sql::Token>& tokens);

/// Registers KORVA_SEQUENCE(name, 'NEXTVAL' | 'CURRVAL'), which the dialect writes for seq.NEXTVAL.
void registerFunction(EngineSession& session);

} // namespace korva::engine::sequences
