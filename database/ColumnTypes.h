#pragma once
// Oracle's column types enforced on every write: VARCHAR2(n) and CHAR(n) lengths (ORA-12899), NUMBER(p,s)
// precision (ORA-01438) and rounding to its scale, numbers and dates that are text (ORA-01722, ORA-01858).

#include <QString>

namespace korva::engine {
class EngineSession;
}

namespace korva::engine::columns {

/// Registers the functions the column triggers call.
void registerFunctions(EngineSession& session);

/// Gives every table of the database that lacks them the triggers that enforce its column types.
void enforceTypes(EngineSession& session);

} // namespace korva::engine::columns
