// KORVA_MAT integration packages: the jobs of integration resources and the integration log.

#include "database/Jobs.h"
#include "database/Packages.h"
#include "database/ServerSql.h"

namespace korva::engine::packages {
namespace {

using server::raise;
using server::scalar;
using server::wholeNumber;

const QString Recurso = QStringLiteral("KORVA_MAT.PKG_INTEGRACAO_RECURSO.");
const QString Falha = QStringLiteral("Falha na Execução");
const QString Offline = QStringLiteral("Offline");
const QString Resolvido = QStringLiteral("Resolvido");

void criarJob(Session& session, const QVariantList& args) {
    const double next = args[1].isNull() ? toDays(session.sysdate()) : server::daysOf(args[1]);
    jobs::create(session, wholeNumber(args[0]), next, args[2].toString(), args[3].toString());
}

void checkRecurso(Session& session, const QVariant& recurso) {
    if (scalar(session, "SELECT 1 FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = ?",
               {recurso})
            .isNull())
        raise(2291, QStringLiteral(
                        "integrity constraint (KORVA_MAT.FK_INTEGRACAO_LOG_RECURSO) violated - parent key "
                        "not found (resource %1)")
                        .arg(recurso.toString()));
}

// Arguments: resource, identifier, key, outcome, sent text, received text, message, pending flag,
// contingency episode. A failed or offline exchange stays pending resolution whatever the flag says.
void inserirLog(Session& session, const QVariantList& args) {
    const QVariant recurso = wholeNumber(args[0]);
    checkRecurso(session, recurso);
    const QString situacao = args[3].toString();
    const bool pendente = args[7].toInt() == 1 || situacao == Falha || situacao == Offline;
    const double now = toDays(session.sysdate());
    const qint64 id =
        scalar(session, "SELECT COALESCE(MAX(ID_INTEGRACAO_LOG), 0) + 1 FROM KORVA_MAT.INTEGRACAO_LOG")
            .toLongLong();
    const QVariant chave = args[2].isNull() ? QVariant() : QVariant(args[2].toString());
    session.exec(
        "INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_LOG, ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, "
        "DATA_CRIACAO_LOG, IDENTIFICADOR, CHAVE, SITUACAO, JSON_ENVIO, JSON_RETORNO, MENSAGEM_RETORNO, "
        "RESOLVE_INTEGRACAO, CODIGO_EMPRESA, ID_TESSIVARAPI_CONTINGENCIA) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, recurso, now, now, args[1], chave, situacao, args[4], args[5], args[6], pendente ? 1 : 0,
         empresaAtual(session), args[8]});
    if (situacao == Resolvido)
        marcaResolvidos(session, id, recurso, args[1], chave);
}

} // namespace

// A "Resolvido" exchange settles the pending entries of the same resource, identifier and key written
// before it: they become adjusted, pointing at the entry that resolved them.
const char* const MarcaResolvidosSql =
    "UPDATE KORVA_MAT.INTEGRACAO_LOG SET RESOLVE_INTEGRACAO = 0, ID_RESOLVE_INTEGRACAO = ? "
    "WHERE ID_INTEGRACAO_RECURSO = ? AND IDENTIFICADOR IS ? AND COALESCE(CHAVE_CARACTER, CHAVE) IS ? "
    "AND RESOLVE_INTEGRACAO = 1 AND ID_RESOLVE_INTEGRACAO IS NULL AND ID_INTEGRACAO_LOG < ?";

void marcaResolvidos(Session& session, qint64 id, const QVariant& recurso, const QVariant& identificador,
                     const QVariant& chave) {
    session.exec(MarcaResolvidosSql, {id, recurso, identificador, chave, id});
}

void registerIntegracao() {
    registerProcedure({Recurso + "CRIAR_JOB_INTEGRACAO_RECURSO", 4, 4, criarJob});
    registerProcedure(
        {Recurso + "DROP_JOB_INTEGRACAO_RECURSO", 1, 1,
         [](Session& session, const QVariantList& args) { jobs::drop(session, wholeNumber(args[0])); }});
    registerProcedure({Recurso + "EXECUTA_JOB", 1, 1, [](Session& session, const QVariantList& args) {
                           jobs::runNow(session, wholeNumber(args[0]));
                       }});
    registerProcedure({"KORVA_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG", 9, 9, inserirLog});
}

} // namespace korva::engine::packages
