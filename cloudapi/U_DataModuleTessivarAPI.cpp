/*
 * Prepares the SQL with which the cloud exchange reads its data, writes its log and finds a logged
 * exchange again. The constructor builds each query through criarQuery and opens none of them;
 * tTessivarApi later binds the parameters and opens or executes them. The data queries fall into
 * groups that share one key: a purchase order, a slaughter date or a slaughter lot. Their rows
 * become JSON objects whose member names are the column names in lower case, so a select list here
 * is also the layout of a message.
 */
#include "cloudapi/U_DataModuleTessivarAPI.h"

#include "platform/db/Query.h"

using korva::db::FieldType;
using korva::db::Query;

namespace {

// A purchase order takes part only with its id in the cloud system.
const QString OrdemIntegrada = QStringLiteral("O.ID_ORDEM_COMPRA_INTEGRACAO IS NOT NULL");

// Reads from alias E, so a query using it must join the company table under that name. The column
// name CNPJ must stay equal to the one given to addFieldDef for the two queries built on it.
const QString CnpjDaEmpresa = QStringLiteral("SUBSTR(KORVA.SO_NUMERO(E.CGC), 1, 20) AS CNPJ");

} // namespace

// The query members are plain pointers with no initial value, so a query added to the class must
// be created here before anything reads it.
TDMTessivarAPI::TDMTessivarAPI(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DMTessivarAPI"));

    // A column selected here can reach the message: ID_PROPRIEDADE_RURAL leaves as
    // id_propriedade_rural. The join repeats the order's cloud id and slaughter date beside each
    // of its receptions. The parameter is in capitals here and in small letters in
    // enviarRecebimento, so the pair depends on a lookup that ignores case.
    q_recebimento_gado = criarQuery(
        "q_recebimento_gado",
        "SELECT R.ID_RECEBIMENTO_GADO, R.DATA_EMISSAO, R.CONFERENTE, R.ID_PROPRIEDADE_RURAL,\n"
        "       R.ID_ORDEM_COMPRA_GADO, R.ID_ENTIDADE_PROPRIETARIO, R.OBSERVACAO, R.ID_PESAGEM_GADO,\n"
        "       R.MEIO_TRANSPORTE, R.PECUARISTA_PRINCIPAL, R.KM_RECEBIMENTO, R.KM_NEGOCIADO,\n"
        "       R.DATA_EMBARQUE, R.DATA_CHEGADA, R.PLACA_CAMINHAO, R.VALOR_FRETE, R.KM_NEGOCIADO_TERRA,\n"
        "       R.TEMPO_VIAGEM, R.CABECAS_NEGOCIADA, R.UF_PLACA, R.USUARIO_FECHAMENTO, R.DATA_FECHAMENTO,\n"
        "       O.ID_ORDEM_COMPRA_INTEGRACAO, O.DATA_ABATE\n"
        "  FROM KORVA_PEC.RECEBIMENTO_GADO R\n"
        " INNER JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = R.ID_ORDEM_COMPRA_GADO\n"
        " WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
    // The order is reached through the reception, so the items of all its receptions come in one
    // list; ID_RECEBIMENTO_GADO tells them apart.
    q_recebimento_gado_item = criarQuery(
        "q_recebimento_gado_item",
        "SELECT I.ID_ITEM_RECEBIMENTO_GADO, I.ID_ESPECIE_GADO, I.ID_RECEBIMENTO_GADO, I.QUANTIDADE, "
        "I.ID_RACA\n"
        "  FROM KORVA_PEC.ITEM_RECEBIMENTO_GADO I\n"
        " INNER JOIN KORVA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO\n"
        " WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
    // Two steps lead from a pen row to the order: first its reception item, then the reception.
    // Both joins are inner, so a row with a null ID_ITEM_RECEBIMENTO_GADO is left out.
    q_recebimento_curral = criarQuery(
        "q_recebimento_curral",
        "SELECT C.ID_LOTE_ABATE_CURRAL, C.ID_LOTE_ABATE, C.QUANTIDADE, C.NUMERO_CURRAL, C.OBSERVACAO,\n"
        "       C.ID_ITEM_RECEBIMENTO_GADO, C.SITUACAO, C.QUANTIDADE_MORTO, C.QUANTIDADE_REJEITADO,\n"
        "       C.RASTREADO, C.QUANTIDADE_EMERGENCIA\n"
        "  FROM KORVA_PEC.LOTE_ABATE_CURRAL C\n"
        " INNER JOIN KORVA_PEC.ITEM_RECEBIMENTO_GADO I ON I.ID_ITEM_RECEBIMENTO_GADO = "
        "C.ID_ITEM_RECEBIMENTO_GADO\n"
        " INNER JOIN KORVA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO\n"
        " WHERE R.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO");
    // One weighing may serve several receptions of the order: it is sent once.
    q_recebimento_balancao = criarQuery("q_recebimento_balancao",
                                        "SELECT P.*\n"
                                        "  FROM KORVA_PEC.PESAGEM_GADO P\n"
                                        " WHERE P.ID_PESAGEM_GADO IN (SELECT R.ID_PESAGEM_GADO\n"
                                        "                               FROM KORVA_PEC.RECEBIMENTO_GADO R\n"
                                        "                              WHERE R.ID_ORDEM_COMPRA_GADO = "
                                        ":id_ordem_compra_gado)");
    // The star follows the table: a column added there enters the message with no change here,
    // provided datasetParaJson writes its type.
    q_recebimento_nota_produtor =
        criarQuery("q_recebimento_nota_produtor", "SELECT N.*\n"
                                                  "  FROM KORVA_PEC.NOTA_FISCAL_PRODUTOR N\n"
                                                  " WHERE N.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado");
    // Selects I.* alone, so the note's own columns, joined just to find the order, do not mix with
    // those of the item.
    q_recebimento_nota_produtor_item = criarQuery("q_recebimento_nota_produtor_item",
                                                  "SELECT I.*\n"
                                                  "  FROM KORVA_PEC.ITEM_NOTA_FISCAL_PRODUTOR I\n"
                                                  " INNER JOIN KORVA_PEC.NOTA_FISCAL_PRODUTOR N ON "
                                                  "N.ID_NOTA_FISCAL_PRODUTOR = I.ID_NOTA_FISCAL_PRODUTOR\n"
                                                  " WHERE N.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado");
    // Goes from the order to its company. An order whose CODIGO_EMPRESA has no match gives no row,
    // and the message then carries an empty cnpj list.
    Q_recebimento_cnpj = criarQuery(
        "Q_recebimento_cnpj", "SELECT " + CnpjDaEmpresa +
                                  "\n"
                                  "  FROM KORVA_PEC.ORDEM_COMPRA_GADO O\n"
                                  " INNER JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
                                  " WHERE O.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado");
    // The column is an expression, so its type is declared by hand. String fields are written as
    // JSON text, which keeps leading zeros.
    Q_recebimento_cnpj->addFieldDef(QStringLiteral("CNPJ"), FieldType::String);
    // Does not filter on the cloud id: an order without one gives a row with a null field, which
    // is not the same as no row.
    Q_OrdemCompraGado =
        criarQuery("Q_OrdemCompraGado", "SELECT O.ID_ORDEM_COMPRA_INTEGRACAO\n"
                                        "  FROM KORVA_PEC.ORDEM_COMPRA_GADO O\n"
                                        " WHERE O.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado");
    // The inner join gives no row for an order without a production line. The cloud id comes along
    // so that integrarRecebimentoGado can refuse an order that lacks it.
    Q_LinhaProducaoOrdemCompra =
        criarQuery("Q_LinhaProducaoOrdemCompra",
                   "SELECT L.UTILIZA_INTEG_API_TESSIVAR, L.MODO_OPERACAO_INTEGRACAO, L.ID_LINHA_PRODUCAO,\n"
                   "       O.ID_ORDEM_COMPRA_INTEGRACAO\n"
                   "  FROM KORVA_PCP.LINHA_PRODUCAO L\n"
                   " INNER JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n"
                   " WHERE O.ID_ORDEM_COMPRA_GADO = :id_ordem_compra_gado");

    // The date is compared by equality, so a lot matches only if DATA holds exactly the bound
    // value, time of day included.
    q_lote_abate = criarQuery(
        "q_lote_abate",
        "SELECT O.ID_ORDEM_COMPRA_INTEGRACAO, LA.ID_LOTE_ABATE, LA.DATA, LA.SEQUENCIA, LA.NUMERO_LOTE,\n"
        "       LA.ID_ORDEM_COMPRA_GADO, LA.INTEGRAL, LA.SITUACAO_LOTE, LA.RASTREADO, LA.HABILITADO_UE,\n"
        "       LA.QTDE_GRAXA_BOI, LA.QTDE_GRAXA_VACA, LA.DATA_FECHAMENTO, LA.USUARIO_FECHAMENTO\n"
        "  FROM KORVA_PEC.LOTE_ABATE LA\n"
        " INNER JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
        " WHERE " +
            OrdemIntegrada +
            "\n"
            "   AND LA.DATA = :data_abate");
    // Repeats the two conditions of q_lote_abate, so that the pens sent belong to lots in that
    // list. Change both queries together.
    q_lote_abate_curral = criarQuery(
        "q_lote_abate_curral",
        "SELECT C.ID_LOTE_ABATE_CURRAL, C.ID_LOTE_ABATE, C.ID_ITEM_RECEBIMENTO_GADO, C.NUMERO_CURRAL,\n"
        "       C.QUANTIDADE, C.QUANTIDADE_MORTO, C.QUANTIDADE_REJEITADO, C.QUANTIDADE_EMERGENCIA, "
        "C.SITUACAO\n"
        "  FROM KORVA_PEC.LOTE_ABATE_CURRAL C\n"
        " INNER JOIN KORVA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = C.ID_LOTE_ABATE\n"
        " INNER JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
        " WHERE " +
            OrdemIntegrada +
            "\n"
            "   AND LA.DATA = :data_abate");
    // One row of maxima over every line with integrated orders slaughtering on that date.
    Q_LinhaProducao =
        criarQuery("Q_LinhaProducao",
                   "SELECT MAX(L.UTILIZA_INTEG_API_TESSIVAR) AS UTILIZA_INTEG_API_TESSIVAR,\n"
                   "       MAX(L.MODO_OPERACAO_INTEGRACAO) AS MODO_OPERACAO_INTEGRACAO,\n"
                   "       MAX(L.ID_LINHA_PRODUCAO) AS ID_LINHA_PRODUCAO\n"
                   "  FROM KORVA_PCP.LINHA_PRODUCAO L\n"
                   " INNER JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_LINHA_PRODUCAO = L.ID_LINHA_PRODUCAO\n"
                   " INNER JOIN KORVA_PEC.LOTE_ABATE LA ON LA.ID_ORDEM_COMPRA_GADO = O.ID_ORDEM_COMPRA_GADO\n"
                   " WHERE " +
                       OrdemIntegrada +
                       "\n"
                       "   AND LA.DATA = :data_abate");

    // Selects by lot id alone; the condition on the cloud id belongs to the lot query that
    // follows.
    q_carcaca_pesagem = criarQuery(
        "q_carcaca_pesagem",
        "SELECT CP.ID_CARCACA_PESAGEM, CP.ID_CLASSIFICACAO_PESAGEM, CP.CARCACA1, CP.CARCACA2, CP.PESO1,\n"
        "       CP.PESO2, CP.ID_QUALIDADE_CARCACA, CP.ID_TIPIFICACAO_GADO, CP.ID_LOTE_ABATE, "
        "CP.ID_ESPECIE_GADO,\n"
        "       CP.ID_TIPIFICACAO_CARCACA, CP.ID_ENDERECO_ALMOXARIFADO, CP.ORIGEM, CP.MODIFICADO, CP.TARA,\n"
        "       CP.ID_OCORRENCIA_ABATE, CP.NOME_TERMINAL\n"
        "  FROM KORVA_PEC.CARCACA_PESAGEM CP\n"
        " INNER JOIN KORVA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE\n"
        " WHERE LA.ID_LOTE_ABATE = :id_lote_abate");
    // Brings the closing data of the lot together with the order's cloud id, which links the lot
    // to the order in the cloud system.
    q_carcaca_pesagem_lote = criarQuery(
        "q_carcaca_pesagem_lote",
        "SELECT O.ID_ORDEM_COMPRA_INTEGRACAO, LA.ID_LOTE_ABATE, LA.DATA_ENCERRAMENTO, "
        "LA.USUARIO_ENCERRAMENTO\n"
        "  FROM KORVA_PEC.LOTE_ABATE LA\n"
        " INNER JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
        " WHERE " +
            OrdemIntegrada +
            "\n"
            "   AND LA.ID_LOTE_ABATE = :id_lote_abate");
    // A lot has no company of its own in this query: it is found through the lot's purchase order.
    q_lote_abate_cnpj = criarQuery(
        "q_lote_abate_cnpj",
        "SELECT " + CnpjDaEmpresa +
            "\n"
            "  FROM KORVA_PEC.LOTE_ABATE LA\n"
            " INNER JOIN KORVA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
            " INNER JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = O.CODIGO_EMPRESA\n"
            " WHERE LA.ID_LOTE_ABATE = :id_lote_abate");
    q_lote_abate_cnpj->addFieldDef(QStringLiteral("CNPJ"), FieldType::String);

    // The arguments are passed by position, so their order must match the procedure's. gravarLog
    // binds all nine by name; a parameter added here needs a value there too. The block returns no
    // rows and is run with execSql, not opened.
    Q_InsereLog = criarQuery("Q_InsereLog",
                             "BEGIN\n"
                             "  KORVA_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG(:p_id_integracao_recurso,\n"
                             "                                           :p_identificador,\n"
                             "                                           :p_chave,\n"
                             "                                           :p_situacao,\n"
                             "                                           :p_jsonenvio,\n"
                             "                                           :p_jsonretorno,\n"
                             "                                           :p_mensagemretorno,\n"
                             "                                           :p_resolve_pendencia,\n"
                             "                                           :p_id_tessivarapi_contingencia);\n"
                             "END;");
    // An aggregate without GROUP BY gives one row even when nothing matches. With open
    // contingencies 4 and 9 the answer is 9; with none it is a row holding null, which gravarLog
    // turns into 0.
    Q_TessivarApi_Contingencia =
        criarQuery("Q_TessivarApi_Contingencia",
                   "SELECT MAX(C.ID_TESSIVARAPI_CONTINGENCIA) AS ID_TESSIVARAPI_CONTINGENCIA\n"
                   "  FROM KORVA_PCP.TESSIVARAPI_CONTINGENCIA C\n"
                   " WHERE C.ID_LINHA_PRODUCAO = :id_linha_producao\n"
                   "   AND C.DATA_FIM IS NULL");
    // The character key wins and CHAVE is used only when it is null. resolverIntegracao reads the
    // result as text and converts it to a number or a date according to IDENTIFICADOR.
    q_log_integracao = criarQuery(
        "q_log_integracao",
        "SELECT L.IDENTIFICADOR, A.NOME AS NOMEAPI, NVL(L.CHAVE_CARACTER, L.CHAVE) AS CHAVE,\n"
        "       L.ID_TESSIVARAPI_CONTINGENCIA\n"
        "  FROM KORVA_MAT.INTEGRACAO_LOG L\n"
        " INNER JOIN KORVA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO\n"
        " INNER JOIN KORVA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API\n"
        " WHERE L.ID_INTEGRACAO_LOG = :id_integracao_log");
    q_log_integracao->addFieldDef(QStringLiteral("CHAVE"), FieldType::String);
}

TDMTessivarAPI::~TDMTessivarAPI() = default;

// The new query gets this object as parent, so callers use the pointer without deleting it. The
// name must be Latin-1 text.
Query* TDMTessivarAPI::criarQuery(const char* nome, const QString& sql) {
    auto* query = new Query(QStringLiteral("data_base"), this);
    query->setObjectName(QString::fromLatin1(nome));
    query->setSql(sql);
    return query;
}
