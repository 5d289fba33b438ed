// KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL: the online accounting's inconsistencies of the session.
//
// The accounting registers each inconsistency in package state (REGISTRA_INCONSISTENCIA) before it
// raises its CTB_ONLINE error; package state is not undone by the rollback of the failed operation, so
// the error handler can still have them written to the table (GRAVA_INCONSISTENCIA) and then forget
// them (ZERA_INCONSISTENCIA).

#include "database/Packages.h"
#include "database/ServerSql.h"

namespace korva::engine::packages {
namespace {

const QString PendingKey = QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.PENDENTES");
const QString Package = QStringLiteral("KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.");

// Arguments: company (null: the session's), date, key, kind of document, document, description.
void registra(Session& session, const QVariantList& args) {
    QVariantList row = args;
    if (row[0].isNull())
        row[0] = empresaAtual(session);
    row[1] = row[1].isNull() ? toDays(session.sysdate()) : server::daysOf(row[1]);
    QVariantList pending = session.value(PendingKey).toList();
    pending.append(QVariant(row));
    session.setValue(PendingKey, pending);
}

void grava(Session& session, const QVariantList&) {
    const QVariantList pending = session.value(PendingKey).toList();
    const double now = toDays(session.sysdate());
    for (const QVariant& entry : pending) {
        QVariantList row = entry.toList();
        row << session.user() << now;
        session.exec(
            "INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
            "DOCUMENTO, DESCRICAO_ERRO, USUARIO, DATA_REGISTRO) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            row);
    }
}

void zera(Session& session, const QVariantList&) {
    session.setValue(PendingKey, QVariantList());
}

} // namespace

void registerInconsistencia() {
    registerProcedure({Package + "REGISTRA_INCONSISTENCIA", 6, 6, registra});
    registerProcedure({Package + "GRAVA_INCONSISTENCIA", 0, 0, grava});
    registerProcedure({Package + "ZERA_INCONSISTENCIA", 0, 0, zera});
}

} // namespace korva::engine::packages
