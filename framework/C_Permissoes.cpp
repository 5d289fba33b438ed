/*
 * Reads the session's three flags with one select on DUAL, which returns a single row. NVL turns a
 * null flag into 0, so it ends up false, as does a value other than 1.
 */
#include "framework/C_Permissoes.h"

#include "platform/db/Query.h"

namespace korva::framework {

Permissoes lePermissoes() {
    korva::db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, "
                            "NVL(korva.pkg_korva.get_NO_UPDATE,0) NO_UPDATE, "
                            "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL"));
    q.open();
    return {q.fieldByName(QStringLiteral("NO_INSERT")).asInteger() == 1,
            q.fieldByName(QStringLiteral("NO_UPDATE")).asInteger() == 1,
            q.fieldByName(QStringLiteral("NO_DELETE")).asInteger() == 1};
}

} // namespace korva::framework
