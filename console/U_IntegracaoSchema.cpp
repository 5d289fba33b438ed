#include "console/U_IntegracaoSchema.h"

#include "platform/db/FieldType.h"
#include "platform/db/FormatSettings.h"

namespace korva::integracao {
namespace {

const QString PacoteRecurso = QStringLiteral("KORVA_MAT.PKG_INTEGRACAO_RECURSO.");

QStringList bloco(const QString& chamada) {
    return {QStringLiteral("BEGIN"), chamada, QStringLiteral("END;")};
}

} // namespace

QStringList selectRecursos() {
    return {
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("SELECT R.ID_INTEGRACAO_RECURSO,"),
        QStringLiteral("       R.ID_INTEGRACAO_API,"),
        QStringLiteral("       R.NOME_RECURSO,"),
        QStringLiteral("       R.STORED_PROCEDURE,"),
        QStringLiteral("       R.FORMA_CONSUMO,"),
        QStringLiteral(
            "       DECODE(R.FORMA_CONSUMO, 'P', 'Stored Procedure', 'R', 'API REST', 'S', 'SOAP', "
            "'-') FORMA_CONSUMO_DESCRICAO,"),
        QStringLiteral("       R.METODO,"),
        QStringLiteral("       DECODE(R.METODO, 'T', 'Intervalo de Tempo', 'D', 'Sob Demanda', '-') "
                       "METODO_DESCRICAO,"),
        QStringLiteral("       R.FREQUENCIA,"),
        QStringLiteral("       R.ID_JOB,"),
        QStringLiteral("       SUBSTR(R.PONTEIRO_INTEGRACAO, 1, 19) PONTEIRO_INTEGRACAO,"),
        QStringLiteral("       R.ULTIMA_MENSAGEM,"),
        QStringLiteral("       R.RESOLVE_AUTOMATICO,"),
        QStringLiteral("       R.CARGA_INICIAL,"),
        QStringLiteral("       R.GRAVAR_LOG_SUBITEM,"),
        QStringLiteral("       A.NOME NOME_API,"),
        QStringLiteral("       DECODE(R.FORMA_CONSUMO, 'R', A.URL || R.STORED_PROCEDURE, A.URL) URL,"),
        QStringLiteral("       J.LAST_DATE,"),
        QStringLiteral("       J.NEXT_DATE,"),
        QStringLiteral("       NVL(J.BROKEN, 'N') BROKEN,"),
        QStringLiteral("       U.ADMIN"),
        QStringLiteral("  FROM KORVA_MAT.INTEGRACAO_RECURSO R"),
        QStringLiteral("  JOIN KORVA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral("  JOIN KORVA_MAT.INTEGRACAO_USUARIO U ON U.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral("  LEFT JOIN DBA_JOBS J ON J.JOB = R.ID_JOB"),
        QStringLiteral(" WHERE U.USERNAME = USER"),
        QStringLiteral("   /*API(I)*/ AND U.ID_INTEGRACAO_API = :ID_INTEGRACAO_API /*API(F)*/"),
        QStringLiteral(")"),
        QStringLiteral("/* Clausula WHERE */"),
        QStringLiteral("/* Clausula ORDER BY */"),
        QStringLiteral("ORDER BY ID_INTEGRACAO_API, ID_INTEGRACAO_RECURSO"),
    };
}

QStringList insertRecurso() {
    return {
        QStringLiteral("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO"),
        QStringLiteral("  (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, STORED_PROCEDURE, "
                       "FORMA_CONSUMO, METODO, FREQUENCIA, ID_JOB,"),
        QStringLiteral("   PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM, RESOLVE_AUTOMATICO, CARGA_INICIAL, "
                       "GRAVAR_LOG_SUBITEM)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:ID_INTEGRACAO_RECURSO, :ID_INTEGRACAO_API, :NOME_RECURSO, :STORED_PROCEDURE, "
                       ":FORMA_CONSUMO, :METODO, :FREQUENCIA, :ID_JOB,"),
        QStringLiteral("   :PONTEIRO_INTEGRACAO, :ULTIMA_MENSAGEM, :RESOLVE_AUTOMATICO, :CARGA_INICIAL, "
                       ":GRAVAR_LOG_SUBITEM)"),
    };
}

QStringList modifyRecurso() {
    return {
        QStringLiteral("UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET"),
        QStringLiteral("  ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO,"),
        QStringLiteral("  ID_INTEGRACAO_API = :ID_INTEGRACAO_API,"),
        QStringLiteral("  NOME_RECURSO = :NOME_RECURSO,"),
        QStringLiteral("  STORED_PROCEDURE = :STORED_PROCEDURE,"),
        QStringLiteral("  FORMA_CONSUMO = :FORMA_CONSUMO,"),
        QStringLiteral("  METODO = :METODO,"),
        QStringLiteral("  FREQUENCIA = :FREQUENCIA,"),
        QStringLiteral("  ID_JOB = :ID_JOB,"),
        // The list holds the pointer cut to 19 characters: an untouched one keeps what is stored.
        QStringLiteral("  PONTEIRO_INTEGRACAO = DECODE(:PONTEIRO_INTEGRACAO, :OLD_PONTEIRO_INTEGRACAO, "
                       "PONTEIRO_INTEGRACAO, :PONTEIRO_INTEGRACAO),"),
        QStringLiteral("  RESOLVE_AUTOMATICO = :RESOLVE_AUTOMATICO,"),
        QStringLiteral("  CARGA_INICIAL = :CARGA_INICIAL,"),
        QStringLiteral("  GRAVAR_LOG_SUBITEM = :GRAVAR_LOG_SUBITEM"),
        QStringLiteral("WHERE ID_INTEGRACAO_RECURSO = :OLD_ID_INTEGRACAO_RECURSO"),
    };
}

QStringList deleteRecurso() {
    return {
        QStringLiteral("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO"),
        QStringLiteral("WHERE ID_INTEGRACAO_RECURSO = :OLD_ID_INTEGRACAO_RECURSO"),
    };
}

QStringList selectFiltroApis() {
    return {
        QStringLiteral("SELECT 0 ID_INTEGRACAO_API, :TODAS NOME FROM DUAL"),
        QStringLiteral("UNION"),
        QStringLiteral("SELECT A.ID_INTEGRACAO_API, A.NOME"),
        QStringLiteral("  FROM KORVA_MAT.INTEGRACAO_API A, KORVA_MAT.INTEGRACAO_USUARIO U"),
        QStringLiteral(" WHERE U.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API"),
        QStringLiteral("   AND U.USERNAME = USER"),
        QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVA_MAT.INTEGRACAO_RECURSO R"),
        QStringLiteral("                WHERE R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API)"),
        QStringLiteral("ORDER BY 1"),
    };
}

QStringList usuarioConectado() {
    return {QStringLiteral("SELECT USER USUARIO FROM DUAL")};
}

QStringList contaAdministracoes() {
    return {QStringLiteral("SELECT COUNT(*) QTDE FROM KORVA_MAT.INTEGRACAO_USUARIO"),
            QStringLiteral(" WHERE USERNAME = USER AND ADMIN = 1")};
}

QStringList existeLog() {
    // EXISTS stops at the first entry: a resource may have millions of them.
    return {QStringLiteral("SELECT COUNT(*) EXISTE FROM DUAL"),
            QStringLiteral(" WHERE EXISTS (SELECT 1 FROM KORVA_MAT.INTEGRACAO_LOG"),
            QStringLiteral("                WHERE ID_INTEGRACAO_RECURSO = :ID_INTEGRACAO_RECURSO)")};
}

QStringList existeJob() {
    return {QStringLiteral("SELECT COUNT(*) QTDE FROM DBA_JOBS WHERE JOB = :JOB")};
}

QStringList proximoJob() {
    return {QStringLiteral("SELECT NVL(MAX(JOB), 0) + 1 JOB FROM DBA_JOBS")};
}

QString selectApisAdministradas() {
    return QStringLiteral("SELECT A.ID_INTEGRACAO_API \"Código\", A.NOME \"API\"\n"
                          "  FROM KORVA_MAT.INTEGRACAO_API A, KORVA_MAT.INTEGRACAO_USUARIO U\n"
                          " WHERE U.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API\n"
                          "   AND U.USERNAME = USER\n"
                          "   AND U.ADMIN = 1");
}

QString condicaoApiAdministrada() {
    return QStringLiteral("ID_INTEGRACAO_API IN (SELECT ID_INTEGRACAO_API FROM KORVA_MAT.INTEGRACAO_USUARIO "
                          "WHERE USERNAME = USER AND ADMIN = 1)");
}

QStringList blocoCriarJob() {
    return bloco(QStringLiteral("  ") + PacoteRecurso +
                 QStringLiteral("CRIAR_JOB_INTEGRACAO_RECURSO(:job , :p_nextDate, :p_interval , :p_what);"));
}

QStringList blocoDropJob(qint64 job) {
    return bloco(QStringLiteral("  ") + PacoteRecurso +
                 QStringLiteral("DROP_JOB_INTEGRACAO_RECURSO(%1);").arg(job));
}

QStringList blocoExecutaJob(qint64 job) {
    return bloco(QStringLiteral("  ") + PacoteRecurso + QStringLiteral("EXECUTA_JOB(%1);").arg(job));
}

QStringList blocoExecutar(const QString& alvo) {
    return bloco(QStringLiteral("  ") + alvo + QStringLiteral("; "));
}

QStringList blocoCargaInicial(const QString& procedimento) {
    return bloco(QStringLiteral("  ") + procedimento + QStringLiteral("(:ID, :INICIAL);"));
}

QStringList blocoResolve(const QString& procedimento, qint64 id) {
    return {QStringLiteral("BEGIN    "),
            QStringLiteral("  ") + procedimento + QStringLiteral("(%1); ").arg(id),
            QStringLiteral("END;     ")};
}

QStringList selectLog() {
    return {
        QStringLiteral(
            "SELECT L.ID_INTEGRACAO_LOG, L.ID_INTEGRACAO_RECURSO, L.TIMESTAMP_LOG, L.IDENTIFICADOR,"),
        QStringLiteral("       L.SITUACAO, L.JSON_ENVIO, L.JSON_RETORNO, L.MENSAGEM_RETORNO,"),
        QStringLiteral(
            "       L.RESOLVE_INTEGRACAO, L.ID_RESOLVE_INTEGRACAO, L.INFORMACOES, L.DATA_CRIACAO_LOG,"),
        QStringLiteral("       L.CODIGO_EMPRESA,"),
        QStringLiteral("       NVL(L.CHAVE_CARACTER, L.CHAVE) CHAVE,"),
        QStringLiteral("       0 SELECIONADO,"),
        QStringLiteral("       R.STORED_PROCEDURE || '_RESOLVE' STORED_PROCEDURE,"),
        QStringLiteral("       R.NOME_RECURSO, R.GRAVAR_LOG_SUBITEM,"),
        QStringLiteral("       A.NOME"),
        QStringLiteral("  FROM KORVA_MAT.INTEGRACAO_LOG L"),
        QStringLiteral(
            "  JOIN KORVA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"),
        QStringLiteral("  JOIN KORVA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API"),
        QStringLiteral(" WHERE L.ID_INTEGRACAO_RECURSO = :id_integracao_recurso"),
        QStringLiteral("   AND L.DATA_CRIACAO_LOG BETWEEN :data_ini AND :data_fim"),
        QStringLiteral(" ORDER BY L.ID_INTEGRACAO_LOG DESC"),
    };
}

QStringList selectLogItens() {
    return {
        QStringLiteral("SELECT I.*,"),
        QStringLiteral("       0 SELECIONADO,"),
        QStringLiteral("       R.STORED_PROCEDURE || '_RESOLVE' STORED_PROCEDURE"),
        QStringLiteral("  FROM KORVA_MAT.INTEGRACAO_LOG L"),
        QStringLiteral("  JOIN KORVA_MAT.INTEGRACAO_LOG_ITEM I ON I.ID_INTEGRACAO_LOG = L.ID_INTEGRACAO_LOG"),
        QStringLiteral(
            "  JOIN KORVA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"),
        QStringLiteral(" WHERE L.ID_INTEGRACAO_RECURSO = :id_integracao_recurso"),
        QStringLiteral("   AND L.DATA_CRIACAO_LOG BETWEEN :data_ini AND :data_fim"),
        QStringLiteral(" ORDER BY I.ID_INTEGRACAO_LOG_ITEM"),
    };
}

QStringList selectEntradaReexecucao() {
    return {
        QStringLiteral("SELECT L.ID_INTEGRACAO_LOG, NVL(L.CHAVE_CARACTER, L.CHAVE) CHAVE, L.IDENTIFICADOR,"),
        QStringLiteral("       R.STORED_PROCEDURE || '_RESOLVE' STORED_PROCEDURE"),
        QStringLiteral("  FROM KORVA_MAT.INTEGRACAO_LOG L"),
        QStringLiteral(
            "  JOIN KORVA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO"),
        QStringLiteral(" WHERE L.ID_INTEGRACAO_LOG = :ID_INTEGRACAO_LOG"),
    };
}

QStringList selectDatas() {
    // Periods are whole days: each ends at the last second of its last day. Weeks run Sunday to
    // Saturday; they are counted from the ISO week (which does not depend on the session's territory),
    // so a Saturday closes its own week and a Sunday opens the next one.
    return {
        QStringLiteral("SELECT TRUNC(SYSDATE) HOJE,"),
        QStringLiteral("       TRUNC(SYSDATE) + 1 - 1/86400 HOJE_FINAL,"),
        QStringLiteral("       SYSDATE - INTERVAL '1' HOUR HOJE_DATETIME_INICIAL,"),
        QStringLiteral("       SYSDATE + INTERVAL '1' HOUR HOJE_DATETIME_FINAL,"),
        QStringLiteral("       TRUNC(SYSDATE - 1) ONTEM,"),
        QStringLiteral("       TRUNC(SYSDATE + 1, 'IW') - 1 ESTA_SEMANA_INICIAL,"),
        QStringLiteral("       TRUNC(SYSDATE + 1, 'IW') + 6 - 1/86400 ESTA_SEMANA_FINAL,"),
        QStringLiteral("       TRUNC(SYSDATE + 1, 'IW') - 8 SEMANA_PASSADA_INICIAL,"),
        QStringLiteral("       TRUNC(SYSDATE + 1, 'IW') - 1 - 1/86400 SEMANA_PASSADA_FINAL,"),
        QStringLiteral("       TRUNC(SYSDATE, 'MM') ESTE_MES_INICIAL,"),
        QStringLiteral("       TRUNC(LAST_DAY(SYSDATE)) + 1 - 1/86400 ESTE_MES_FINAL,"),
        QStringLiteral("       TRUNC(ADD_MONTHS(SYSDATE, -1), 'MM') MES_PASSADO_INICIAL,"),
        QStringLiteral("       TRUNC(SYSDATE, 'MM') - 1/86400 MES_PASSADO_FINAL,"),
        QStringLiteral("       TO_CHAR(SYSDATE - INTERVAL '1' HOUR, 'HH24:MI') HORARIO_INICIAL,"),
        QStringLiteral("       TO_CHAR(SYSDATE + INTERVAL '1' HOUR, 'HH24:MI') HORARIO_FINAL"),
        QStringLiteral("  FROM DUAL"),
    };
}

QString procedimentoCargaInicial(const QString& alvo) {
    const qsizetype parentese = alvo.indexOf(u'(');
    return parentese < 0 ? QString() : alvo.left(parentese);
}

QString textoIntervalo(const QVariant& frequencia) {
    const QString fator =
        frequencia.isNull() ? QString() : db::FormatSettings::formatFloat(frequencia.toDouble());
    return QStringLiteral("(sysdate + (1/24/60) *") + QString(fator).replace(u',', u'.') + u')';
}

QString textoJob(const QString& alvo) {
    return QStringLiteral(" begin     ") + alvo + QStringLiteral("; ") +
           QStringLiteral("    COMMIT;       ") + QStringLiteral(" end;             ");
}

QDateTime primeiraExecucao(const QDateTime& agora, const QVariant& frequencia) {
    return db::dateTimeFromDays(db::daysFromDateTime(agora) + frequencia.toDouble() / 1440.0);
}

} // namespace korva::integracao
