// Demo integration set-up: the cloud API and its three REST resources, a stored-procedure API whose
// resources run as jobs (one broken, one whose job is missing) or on demand, another REST API, the users
// who work with them, the site procedures behind the targets, and a log in every state.

#include "database/DemoSupport.h"
#include "database/Jobs.h"
#include "database/Packages.h"
#include "database/SiteProcedures.h"

#include <algorithm>

namespace korva::engine::demo {
namespace {

const QString Executada = QStringLiteral("Executada");
const QString Resolvido = QStringLiteral("Resolvido");
const QString Falha = QStringLiteral("Falha na Execução");
const QString Offline = QStringLiteral("Offline");

// The cloud sandbox checks the same credentials; both read them from the environment.
QString setting(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

void apis(Session& session) {
    insertRows(session, "KORVA_MAT.INTEGRACAO_API", {"ID_INTEGRACAO_API", "NOME", "URL", "USUARIO", "SENHA"},
               {{1, "TESSIVARAPI", "http://127.0.0.1:8765", setting("KORVA_CLOUD_USER", "korva"),
                 setting("KORVA_CLOUD_PASSWORD", "sandbox")},
                {2, "KORVA-ERP", QVariant(), QVariant(), QVariant()},
                {3, "TESSIVAR-API", "https://api.tessivar.example/v2", "korva", QVariant()}});
    // ADMIN administers the cloud API and the ERP's procedures; OPERADOR administers none; FISCAL
    // administers only TESSIVAR-API.
    insertRows(session, "KORVA_MAT.INTEGRACAO_USUARIO", {"USERNAME", "ID_INTEGRACAO_API", "ADMIN"},
               {{"ADMIN", 1, 1},
                {"ADMIN", 2, 1},
                {"ADMIN", 3, 0},
                {"OPERADOR", 1, 0},
                {"OPERADOR", 2, 0},
                {"FISCAL", 2, 0},
                {"FISCAL", 3, 1}});
}

QString jobText(const QString& target) {
    return " begin     " + target + "; " + "    COMMIT;       " + " end;             ";
}

QString intervalText(int minutes) {
    return QStringLiteral("(sysdate + (1/24/60) *%1)").arg(minutes);
}

struct Recurso {
    int id;
    int api;
    QString nome;
    QString forma;
    QString metodo;
    QString alvo;
    QVariant frequencia;
    QVariant job;
    int cargaInicial = 0;
    int subItem = 0;
};

const QList<Recurso> recursos = {
    {1, 1, "EscalaAbate", "R", "D", "/v1/escala-abate", {}, {}},
    {2, 1, "PesagemAbate", "R", "D", "/v1/pesagem-abate", {}, {}},
    {3, 1, "Recebimento", "R", "D", "/v1/recebimento", {}, {}},
    {4, 2, "Estoque para o WMS", "P", "T", "KORVA_MAT.PRC_INTEGRA_ESTOQUE", 15, 1, 1},
    {5, 2, "Tabela de preços", "P", "T", "KORVA_MAT.PRC_INTEGRA_PRECOS", 30, 2},
    {6, 2, "Cadastro de clientes", "P", "T", "KORVA_MAT.PRC_INTEGRA_CLIENTES", 60, 3},
    // The initial load calls the target's name before its "(" with the resource and 'S'.
    {7, 2, "Atualização de cadastros", "P", "D", "KORVA_MAT.PRC_ATUALIZA_CADASTROS(NULL, 'N')", {}, {}, 1},
    {8, 2, "Notas fiscais eletrônicas", "P", "T", "KORVA_MAT.PRC_ENVIA_NFE", 5, 4, 0, 1},
    // A target with its own argument list: its resolve procedure cannot be called.
    {9, 2, "Recalcular saldos", "P", "D", "KORVA_MAT.PRC_RECALCULA_SALDOS(30)", {}, {}},
    {10, 3, "NotaFiscalSaida", "R", "D", "/nfe/saida", {}, {}},
};

void recursosEJobs(Session& session, const Clock& clock) {
    QList<QVariantList> rows;
    for (const Recurso& r : recursos)
        rows.append({r.id, r.api, r.nome, r.forma, r.metodo, r.alvo, r.frequencia, r.job,
                     r.metodo == "T" ? QVariant(clock.dateText(1) + " 06:00:00") : QVariant(), QVariant(), 1,
                     r.cargaInicial, r.subItem});
    insertRows(session, "KORVA_MAT.INTEGRACAO_RECURSO",
               {"ID_INTEGRACAO_RECURSO", "ID_INTEGRACAO_API", "NOME_RECURSO", "FORMA_CONSUMO", "METODO",
                "STORED_PROCEDURE", "FREQUENCIA", "ID_JOB", "PONTEIRO_INTEGRACAO", "ULTIMA_MENSAGEM",
                "RESOLVE_AUTOMATICO", "CARGA_INICIAL", "GRAVAR_LOG_SUBITEM"},
               rows);
    session.exec(
        "UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ULTIMA_MENSAGEM = ? WHERE ID_INTEGRACAO_RECURSO = 5",
        {"Tabela de preços do fornecedor indisponível: arquivo de preços não encontrado."});
    // Job 3 of "Cadastro de clientes" was removed outside the console; job 2 failed until it broke.
    const QStringList columns = {"JOB",    "LOG_USER", "PRIV_USER", "SCHEMA_USER", "LAST_DATE", "NEXT_DATE",
                                 "BROKEN", "INTERVAL", "FAILURES",  "WHAT",        "TOTAL_TIME"};
    insertRows(session, "DBA_JOBS", columns,
               {{1, "ADMIN", "ADMIN", "ADMIN", clock.minutesAgo(10), clock.now + 5 / 1440.0, "N",
                 intervalText(15), 0, jobText("KORVA_MAT.PRC_INTEGRA_ESTOQUE"), 12},
                {2, "ADMIN", "ADMIN", "ADMIN", clock.at(3, 14), jobs::brokenNextDate(), "Y", intervalText(30),
                 16, jobText("KORVA_MAT.PRC_INTEGRA_PRECOS"), 40},
                {4, "ADMIN", "ADMIN", "ADMIN", clock.minutesAgo(3), clock.now + 2 / 1440.0, "N",
                 intervalText(5), 0, jobText("KORVA_MAT.PRC_ENVIA_NFE"), 25}});
}

// Writes an "Executada" log row for the resource whose target calls `alvo` and moves its pointer; an initial
// load (P_INICIAL 'S') says so in both.
QString corpoIntegracao(const QString& alvo, const QString& identificador, const QString& mensagem) {
    return QStringLiteral(R"(DECLARE
  V_AGORA   DATE := SYSDATE;
  V_PREFIXO VARCHAR2(20);
BEGIN
  IF P_INICIAL = 'S' THEN
    V_PREFIXO := 'Carga inicial: ';
  END IF;
  INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, DATA_CRIACAO_LOG, IDENTIFICADOR,
    CHAVE, SITUACAO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO, CODIGO_EMPRESA)
  SELECT ID_INTEGRACAO_RECURSO, V_AGORA, V_AGORA, V_PREFIXO || '%2', TO_CHAR(V_AGORA, 'DD/MM/YYYY HH24:MI'),
         'Executada', '%3', 0, KORVA.PKG_KORVA.GET_EMPRESA
    FROM KORVA_MAT.INTEGRACAO_RECURSO
   WHERE (STORED_PROCEDURE = '%1' OR STORED_PROCEDURE LIKE '%1(%')
     AND ID_INTEGRACAO_RECURSO = NVL(P_ID_RECURSO, ID_INTEGRACAO_RECURSO);
  UPDATE KORVA_MAT.INTEGRACAO_RECURSO
     SET PONTEIRO_INTEGRACAO = TO_CHAR(V_AGORA, 'DD/MM/YYYY HH24:MI:SS'),
         ULTIMA_MENSAGEM = V_PREFIXO || '%3 Em ' || TO_CHAR(V_AGORA, 'DD/MM/YYYY HH24:MI:SS') || '.'
   WHERE (STORED_PROCEDURE = '%1' OR STORED_PROCEDURE LIKE '%1(%')
     AND ID_INTEGRACAO_RECURSO = NVL(P_ID_RECURSO, ID_INTEGRACAO_RECURSO);
END;)")
        .arg(alvo, identificador, mensagem);
}

// Re-runs a logged exchange: a "Resolvido" row for it, and the pending entry marked as adjusted by it. An
// entry that is not pending is left alone.
const QString corpoResolve = QStringLiteral(R"(DECLARE
  V_NOVO NUMBER;
BEGIN
  INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, DATA_CRIACAO_LOG, IDENTIFICADOR,
    CHAVE, CHAVE_CARACTER, SITUACAO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO, CODIGO_EMPRESA)
  SELECT ID_INTEGRACAO_RECURSO, SYSDATE, SYSDATE, IDENTIFICADOR, CHAVE, CHAVE_CARACTER, 'Resolvido',
         'Reprocessado pelo resolve do registro ' || ID_INTEGRACAO_LOG || '.', 0, CODIGO_EMPRESA
    FROM KORVA_MAT.INTEGRACAO_LOG
   WHERE ID_INTEGRACAO_LOG = P_ID AND RESOLVE_INTEGRACAO = 1 AND ID_RESOLVE_INTEGRACAO IS NULL;
  IF SQL%ROWCOUNT = 0 THEN
    RETURN;
  END IF;
  SELECT MAX(ID_INTEGRACAO_LOG) INTO V_NOVO FROM KORVA_MAT.INTEGRACAO_LOG;
  UPDATE KORVA_MAT.INTEGRACAO_LOG
     SET RESOLVE_INTEGRACAO = 0, ID_RESOLVE_INTEGRACAO = V_NOVO
   WHERE ID_INTEGRACAO_LOG = P_ID;
END;)");

// Sends the day's invoices: a log entry with one item per invoice.
const QString corpoNfe = QStringLiteral(
    R"(INSERT INTO KORVA_MAT.INTEGRACAO_LOG (ID_INTEGRACAO_RECURSO, TIMESTAMP_LOG, DATA_CRIACAO_LOG,
  IDENTIFICADOR, CHAVE, SITUACAO, MENSAGEM_RETORNO, RESOLVE_INTEGRACAO, CODIGO_EMPRESA)
SELECT ID_INTEGRACAO_RECURSO, SYSDATE, SYSDATE, 'Envio de NF-e', TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI'), 'Executada',
  'Notas enviadas.', 0, KORVA.PKG_KORVA.GET_EMPRESA
  FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE STORED_PROCEDURE = 'KORVA_MAT.PRC_ENVIA_NFE';
INSERT INTO KORVA_MAT.INTEGRACAO_LOG_ITEM (ID_INTEGRACAO_LOG, CHAVE, SITUACAO, ARQUIVO_ENVIO, ARQUIVO_RETORNO,
  MENSAGEM_RETORNO, RESOLVE_INTEGRACAO)
SELECT MAX(ID_INTEGRACAO_LOG), 'NF-e ' || TO_CHAR(SYSDATE, 'HH24MI'), 'Executada', '<NFe/>', '<retEnviNFe/>',
  'Success', 0
  FROM KORVA_MAT.INTEGRACAO_LOG;
UPDATE KORVA_MAT.INTEGRACAO_RECURSO
   SET PONTEIRO_INTEGRACAO = TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS'),
       ULTIMA_MENSAGEM = 'Notas enviadas em ' || TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') || '.'
 WHERE STORED_PROCEDURE = 'KORVA_MAT.PRC_ENVIA_NFE';)");

// Resolves one item of an invoice entry; the entry is adjusted once none of its items is pending.
const QString corpoNfeResolve = QStringLiteral(R"(UPDATE KORVA_MAT.INTEGRACAO_LOG_ITEM
   SET RESOLVE_INTEGRACAO = 0, SITUACAO = 'Resolvido', MENSAGEM_RETORNO = 'Success'
 WHERE ID_INTEGRACAO_LOG_ITEM = :P_ID;
UPDATE KORVA_MAT.INTEGRACAO_LOG
   SET RESOLVE_INTEGRACAO = 0, ID_RESOLVE_INTEGRACAO = ID_INTEGRACAO_LOG
 WHERE ID_INTEGRACAO_LOG IN (SELECT ID_INTEGRACAO_LOG FROM KORVA_MAT.INTEGRACAO_LOG_ITEM WHERE ID_INTEGRACAO_LOG_ITEM = :P_ID)
   AND ID_INTEGRACAO_LOG NOT IN (SELECT ID_INTEGRACAO_LOG FROM KORVA_MAT.INTEGRACAO_LOG_ITEM WHERE RESOLVE_INTEGRACAO = 1);)");

// Accounting that refuses the operation: records two inconsistencies, then raises the CTB_ONLINE error.
const QString corpoContabiliza = QStringLiteral(
    R"(KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(NULL, SYSDATE, 4500, 'NFP', '4500', 'Conta contábil de estoque de gado não parametrizada para o CFOP 1101.');
KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(NULL, SYSDATE, 4501, 'NFP', '4501', 'Centro de custo da linha de abate inexistente.');
RAISE_APPLICATION_ERROR(-20100, 'CTB_ONLINE - Contabilização on-line com inconsistências.');)");

void procedimentos(Session& session) {
    const QString parametros =
        QStringLiteral("P_ID_RECURSO IN NUMBER DEFAULT NULL, P_INICIAL IN VARCHAR2 DEFAULT 'N'");
    site::define(session, "KORVA_MAT.PRC_INTEGRA_ESTOQUE", parametros,
                 corpoIntegracao("KORVA_MAT.PRC_INTEGRA_ESTOQUE", "Saldo de estoque",
                                 "Saldos de estoque enviados ao WMS."));
    site::define(
        session, "KORVA_MAT.PRC_INTEGRA_CLIENTES", parametros,
        corpoIntegracao("KORVA_MAT.PRC_INTEGRA_CLIENTES", "Cadastro de clientes", "Clientes integrados."));
    site::define(session, "KORVA_MAT.PRC_ATUALIZA_CADASTROS", parametros,
                 corpoIntegracao("KORVA_MAT.PRC_ATUALIZA_CADASTROS", "Atualização de cadastros",
                                 "Cadastros atualizados."));
    // Fails on purpose, so its job ends broken.
    site::define(
        session, "KORVA_MAT.PRC_INTEGRA_PRECOS", parametros,
        "RAISE_APPLICATION_ERROR(-20010, 'Tabela de preços do fornecedor indisponível: arquivo de preços não "
        "encontrado.');");
    site::define(session, "KORVA_MAT.PRC_ENVIA_NFE", "", corpoNfe);
    site::define(
        session, "KORVA_MAT.PRC_RECALCULA_SALDOS", "P_DIAS",
        "UPDATE KORVA_MAT.INTEGRACAO_RECURSO SET ULTIMA_MENSAGEM = 'Saldos dos últimos ' || :P_DIAS || "
        "' dias recalculados.' WHERE ID_INTEGRACAO_RECURSO = 9;");
    for (const QString name :
         {"PRC_INTEGRA_ESTOQUE", "PRC_INTEGRA_CLIENTES", "PRC_ATUALIZA_CADASTROS", "PRC_INTEGRA_PRECOS"})
        site::define(session, "KORVA_MAT." + name + "_RESOLVE", "P_ID IN NUMBER", corpoResolve);
    site::define(session, "KORVA_MAT.PRC_ENVIA_NFE_RESOLVE", "P_ID", corpoNfeResolve);
    site::define(session, "KORVA_FIS.PRC_CONTABILIZA_NOTAS", "", corpoContabiliza);
}

struct Item {
    QString chave;
    QString situacao;
    QString mensagem;
};

struct Log {
    int recurso;
    double quando;
    QString identificador;
    QString chave;
    QString situacao;
    QString mensagem;
    QVariant empresa = 1;
    QVariant contingencia = 0;
    QList<Item> itens = {};
};

QString envioDe(const Log& log) {
    return QStringLiteral("{\r\n  \"identificador\": \"%1\",\r\n  \"chave\": \"%2\"\r\n}")
        .arg(log.identificador, log.chave);
}

QString retornoDe(const Log& log) {
    if (log.situacao == Offline)
        return {};
    if (log.situacao == Falha)
        return log.mensagem;
    return QStringLiteral("{\"result\":1,\"status\":\"ok\"}");
}

QList<Log> logs(const Clock& c) {
    const QString escala = "enviarEscalaAbate (Data Abate)";
    const QString pesagem = "enviarPesagensAbate (id_lote_abate)";
    const QString receb = "enviarRecebimento (Ordem Compra Gado)";
    const QString recusa = "Erro na requisição/v1/escala-abateConnection refused";
    const Item ok{"", Executada, "Success"};
    return {
        {1, c.at(2, 7, 10), escala, c.dateText(2), Offline, "", 1, 2},
        {1, c.at(1, 9), escala, c.dateText(1), Falha, recusa},
        {1, c.at(1, 9, 30), escala, c.dateText(1), Resolvido, "ok"},
        {1, c.minutesAgo(40), escala, c.dateText(0), Executada, "ok"},
        {1, c.minutesAgo(10), escala, c.dateText(0), Falha, "Lote 5002 sem pesagem de carcaças"},
        {2, c.at(1, 18), pesagem, "5003", Executada, "ok"},
        {2, c.at(2, 18), pesagem, "5007", Offline, "", 1, 2},
        {2, c.minutesAgo(30), pesagem, "5001", Falha, "Erro na requisição/v1/pesagem-abateRead timed out"},
        {3, c.at(3, 10), receb, "1002", Falha, "Recebimento sem nota de produtor"},
        {3, c.at(3, 10, 20), receb, "1002", Resolvido, "ok"},
        {3, c.at(1, 14), "excluirRecebimento (Ordem Compra Gado)", "1002", Falha,
         "Ordem de compra inexistente na nuvem"},
        {3, c.minutesAgo(50), receb, "1001", Executada, "ok"},
        {4, c.at(2, 11), "Saldo de estoque", c.dateText(2) + " 11:00", Falha, "ORA-01722: invalid number"},
        {4, c.at(2, 11, 15), "Saldo de estoque", c.dateText(2) + " 11:00", Resolvido, "Reprocessado."},
        {4, c.at(1, 8), "Saldo de estoque", c.dateText(1) + " 08:00", Executada,
         "Saldos de estoque enviados ao WMS."},
        {4, c.at(1, 16), "Saldo de estoque", c.dateText(1) + " 16:00", Executada,
         "Saldos de estoque enviados ao WMS."},
        {4, c.minutesAgo(15), "Saldo de estoque", c.dateText(0), Executada,
         "Saldos de estoque enviados ao WMS."},
        {5, c.at(4, 14), "Tabela de preços", c.dateText(4), Falha, "Arquivo de preços não encontrado."},
        {5, c.at(3, 14), "Tabela de preços", c.dateText(3), Falha, "Arquivo de preços não encontrado."},
        {7, c.at(5, 10), "Atualização de cadastros", c.dateText(5), Executada, "Cadastros atualizados."},
        {7, c.minutesAgo(25), "Atualização de cadastros", c.dateText(0), Falha, "Cliente 3120 sem CNPJ."},
        {8,
         c.at(1, 10),
         "Envio de NF-e",
         c.dateText(1) + " 10:00",
         Falha,
         "Uma nota rejeitada.",
         1,
         0,
         {{"NF-e 88120", Executada, "Success"}, {"NF-e 88121", Resolvido, "Success"}}},
        {8,
         c.minutesAgo(35),
         "Envio de NF-e",
         c.dateText(0),
         Executada,
         "Notas enviadas.",
         1,
         0,
         {{"NF-e 88200", ok.situacao, ok.mensagem},
          {"NF-e 88201", ok.situacao, ok.mensagem},
          {"NF-e 88202", ok.situacao, ok.mensagem}}},
        {8,
         c.minutesAgo(5),
         "Envio de NF-e",
         c.dateText(0),
         Falha,
         "Uma nota rejeitada.",
         1,
         0,
         {{"NF-e 88203", ok.situacao, ok.mensagem},
          {"NF-e 88204", Falha, "Rejeição 539: Duplicidade de NF-e"}}},
        {10, c.at(1, 15), "NotaFiscalSaida", "NF 10231", Executada, "ok", 2},
        {10, c.minutesAgo(45), "NotaFiscalSaida", "NF 10310", Executada, "ok", 1},
        {10, c.minutesAgo(20), "NotaFiscalSaida", "NF 10311", Falha, "Destinatário não cadastrado.", 2},
    };
}

qint64 gravaLog(Session& session, qint64 id, const Log& log) {
    const bool pendente = log.situacao == Falha || log.situacao == Offline;
    insertRows(
        session, "KORVA_MAT.INTEGRACAO_LOG",
        {"ID_INTEGRACAO_LOG", "ID_INTEGRACAO_RECURSO", "TIMESTAMP_LOG", "DATA_CRIACAO_LOG", "IDENTIFICADOR",
         "CHAVE", "SITUACAO", "JSON_ENVIO", "JSON_RETORNO", "MENSAGEM_RETORNO", "RESOLVE_INTEGRACAO",
         "CODIGO_EMPRESA", "ID_TESSIVARAPI_CONTINGENCIA"},
        {{id, log.recurso, log.quando, log.quando, log.identificador, log.chave, log.situacao, envioDe(log),
          retornoDe(log), log.mensagem, pendente ? 1 : 0, log.empresa, log.contingencia}});
    for (const Item& item : log.itens)
        insertRows(session, "KORVA_MAT.INTEGRACAO_LOG_ITEM",
                   {"ID_INTEGRACAO_LOG", "CHAVE", "SITUACAO", "ARQUIVO_ENVIO", "ARQUIVO_RETORNO",
                    "MENSAGEM_RETORNO", "RESOLVE_INTEGRACAO"},
                   {{id, item.chave, item.situacao, "<NFe chave=\"" + item.chave + "\"/>", "<retEnviNFe/>",
                     item.mensagem, item.situacao == Falha ? 1 : 0}});
    if (log.situacao == Resolvido)
        packages::marcaResolvidos(session, id, log.recurso, log.identificador, log.chave);
    // An entry whose failed items were all resolved counts as adjusted by itself.
    if (!log.itens.isEmpty() && pendente &&
        std::none_of(log.itens.begin(), log.itens.end(), [](const Item& i) { return i.situacao == Falha; }))
        session.exec("UPDATE KORVA_MAT.INTEGRACAO_LOG SET RESOLVE_INTEGRACAO = 0, ID_RESOLVE_INTEGRACAO = ? "
                     "WHERE ID_INTEGRACAO_LOG = ?",
                     {id, id});
    return id;
}

void logsDeIntegracao(Session& session, const Clock& clock) {
    QList<Log> entradas = logs(clock);
    // Identifiers follow time, as the log viewer lists the newest entry first by identifier.
    std::stable_sort(entradas.begin(), entradas.end(),
                     [](const Log& a, const Log& b) { return a.quando < b.quando; });
    qint64 id = 0;
    for (const Log& log : entradas)
        gravaLog(session, ++id, log);
}

} // namespace

void fillIntegracao(Session& session, const Clock& clock) {
    apis(session);
    recursosEJobs(session, clock);
    procedimentos(session);
    logsDeIntegracao(session, clock);
}

} // namespace korva::engine::demo
