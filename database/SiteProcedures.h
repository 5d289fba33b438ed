#pragma once
// Site procedures: integration targets and their _RESOLVE companions, kept in the dictionary table
// SITE_PROCEDURES as a parameter list and a body of Oracle statements, so an administrator can add one
// without recompiling.

#include "database/EngineApi.h"

namespace korva::engine::site {

/// One formal parameter: "NAME [type] [DEFAULT literal]"; without a default the argument is required.
struct Parameter {
    QString name;
    bool hasDefault = false;
    QVariant defaultValue;
};

/// Parses a parameter list such as "P_ID, P_INICIAL VARCHAR2 DEFAULT 'N'".
QList<Parameter> parseParameters(const QString& text);

/// Stores or replaces a site procedure. The body is a list of statements ending in ';' or a whole
/// BEGIN ... END; block; parameters are bound by name (:P_ID).
void define(Session& session, const QString& name, const QString& parameters, const QString& body);

/// The resolver the engine asks for procedures that are not built in.
std::optional<ProcedureDef> resolve(Session& session, const QString& name);

} // namespace korva::engine::site
