// Demo slaughter-house data: every purchase order has one reception with its truck weighing and two
// items, two slaughter lots with one pen each, four carcasses per lot and one producer invoice.

#include "database/DemoSupport.h"

namespace korva::engine::demo {
namespace {

struct Ordem {
    int id;
    QVariant integracao; ///< the order's id in the cloud system; null: the order is not integrated
    int linha;
    int empresa;
    int diasAtras; ///< slaughter date, days before today
};

// Line 1 online, line 2 offline (lots two days ago), line 3 not integrated; order 1003 has no cloud id.
const QList<Ordem> ordens = {
    {1001, 70001, 1, 1, 0}, {1002, 70002, 1, 1, 1}, {1003, QVariant(), 1, 1, 0},
    {1004, 70004, 2, 1, 2}, {1005, 70005, 3, 2, 3},
};

void linhas(Session& session, const Clock& clock) {
    insertRows(session, "KORVA_PCP.LINHA_PRODUCAO",
               {"ID_LINHA_PRODUCAO", "DESCRICAO", "CODIGO_EMPRESA", "UTILIZA_INTEG_API_TESSIVAR",
                "MODO_OPERACAO_INTEGRACAO"},
               {{1, "Abate Bovinos - Linha 1", 1, 1, 0},
                {2, "Abate Bovinos - Linha 2", 1, 1, 1},
                {3, "Abate Ovinos", 2, 0, 0}});
    insertRows(
        session, "KORVA_PCP.TESSIVARAPI_CONTINGENCIA",
        {"ID_TESSIVARAPI_CONTINGENCIA", "ID_LINHA_PRODUCAO", "DATA_INICIO", "DATA_FIM", "MOTIVO", "USUARIO"},
        {{1, 1, clock.at(10, 8), clock.at(9, 17), "Queda do link de internet", "ADMIN"},
         {2, 2, clock.at(2, 6), QVariant(), "Linha 2 em contingência: nuvem indisponível", "OPERADOR"}});
}

void recebimento(Session& session, const Clock& clock, const Ordem& ordem, int i) {
    const int dia = ordem.diasAtras + 1; // cattle arrive the day before slaughter
    const double entrada = clock.at(dia, 6 + i, 10);
    const int pesoEntrada = 38200 + i * 310;
    const int pesoSaida = 14650 + i * 20;
    insertRows(
        session, "KORVA_PEC.PESAGEM_GADO",
        {"ID_PESAGEM_GADO", "NUMERO_TICKET", "PLACA_VEICULO", "MOTORISTA", "DATA_ENTRADA", "PESO_ENTRADA",
         "DATA_SAIDA", "PESO_SAIDA", "PESO_LIQUIDO", "USUARIO_PESAGEM", "OBSERVACAO"},
        {{3001 + i, 15000 + i, QStringLiteral("QAB%1C4%2").arg(i + 1).arg(i), "Carlos Pereira", entrada,
          pesoEntrada, entrada + 45 / 1440.0, pesoSaida, pesoEntrada - pesoSaida, "OPERADOR", QVariant()}});
    insertRows(session, "KORVA_PEC.RECEBIMENTO_GADO", {"ID_RECEBIMENTO_GADO",  "DATA_EMISSAO",
                                                       "CONFERENTE",           "ID_PROPRIEDADE_RURAL",
                                                       "ID_ORDEM_COMPRA_GADO", "ID_ENTIDADE_PROPRIETARIO",
                                                       "OBSERVACAO",           "ID_PESAGEM_GADO",
                                                       "MEIO_TRANSPORTE",      "PECUARISTA_PRINCIPAL",
                                                       "KM_RECEBIMENTO",       "KM_NEGOCIADO",
                                                       "DATA_EMBARQUE",        "DATA_CHEGADA",
                                                       "PLACA_CAMINHAO",       "VALOR_FRETE",
                                                       "KM_NEGOCIADO_TERRA",   "TEMPO_VIAGEM",
                                                       "CABECAS_NEGOCIADA",    "UF_PLACA",
                                                       "USUARIO_FECHAMENTO",   "DATA_FECHAMENTO"},
               {{2001 + i,
                 clock.at(dia, 7),
                 "João Batista",
                 600 + i,
                 ordem.id,
                 900 + i,
                 i == 1 ? QVariant("Dois animais com lesão de transporte") : QVariant(),
                 3001 + i,
                 "R",
                 "Antônio Siqueira",
                 180 + 10 * i,
                 175 + 10 * i,
                 clock.at(dia, 2),
                 entrada,
                 QStringLiteral("QAB%1C4%2").arg(i + 1).arg(i),
                 1850.5 + 100 * i,
                 35,
                 4.5,
                 38,
                 "MS",
                 "OPERADOR",
                 clock.at(dia, 9)}});
    insertRows(
        session, "KORVA_PEC.ITEM_RECEBIMENTO_GADO",
        {"ID_ITEM_RECEBIMENTO_GADO", "ID_ESPECIE_GADO", "ID_RECEBIMENTO_GADO", "QUANTIDADE", "ID_RACA"},
        {{4001 + 2 * i, 1, 2001 + i, 20, 3}, {4002 + 2 * i, 2, 2001 + i, 18, 5}});
}

void carcacas(Session& session, const Clock& clock, const Ordem& ordem, int lote, int especie) {
    QList<QVariantList> rows;
    for (int k = 0; k < 4; ++k) {
        const double peso = 128.5 + (lote * 7 + k * 13) % 23;
        rows.append({7001 + (lote - 5001) * 4 + k, 1 + k % 3, 2 * k + 1, 2 * k + 2, peso, peso - 1.2, 1,
                     especie, lote, especie, 2, 30, "B", "N", 1.8, QVariant(), "BALANCA-01",
                     clock.at(ordem.diasAtras, 8, 10 * k)});
    }
    insertRows(session, "KORVA_PEC.CARCACA_PESAGEM",
               {"ID_CARCACA_PESAGEM", "ID_CLASSIFICACAO_PESAGEM", "CARCACA1", "CARCACA2", "PESO1", "PESO2",
                "ID_QUALIDADE_CARCACA", "ID_TIPIFICACAO_GADO", "ID_LOTE_ABATE", "ID_ESPECIE_GADO",
                "ID_TIPIFICACAO_CARCACA", "ID_ENDERECO_ALMOXARIFADO", "ORIGEM", "MODIFICADO", "TARA",
                "ID_OCORRENCIA_ABATE", "NOME_TERMINAL", "DATA_PESAGEM"},
               rows);
}

// The first lot of an order is closed, the second still open.
void lotes(Session& session, const Clock& clock, const Ordem& ordem, int i) {
    const double data = clock.today - ordem.diasAtras;
    const double fechamento = clock.at(ordem.diasAtras, 11, 30);
    insertRows(session, "KORVA_PEC.LOTE_ABATE",
               {"ID_LOTE_ABATE", "ID_ORDEM_COMPRA_GADO", "DATA", "SEQUENCIA", "NUMERO_LOTE", "INTEGRAL",
                "SITUACAO_LOTE", "RASTREADO", "HABILITADO_UE", "QTDE_GRAXA_BOI", "QTDE_GRAXA_VACA",
                "DATA_FECHAMENTO", "USUARIO_FECHAMENTO", "DATA_ENCERRAMENTO", "USUARIO_ENCERRAMENTO"},
               {{5001 + 2 * i, ordem.id, data, 1, 2 * i + 1, "S", "F", "S", "S", 12.5, 9.8, fechamento,
                 "OPERADOR", fechamento + 30 / 1440.0, "ADMIN"},
                {5002 + 2 * i, ordem.id, data, 2, 2 * i + 2, "N", "A", "N", "N", 11.0, 8.4, QVariant(),
                 QVariant(), QVariant(), QVariant()}});
    insertRows(session, "KORVA_PEC.LOTE_ABATE_CURRAL",
               {"ID_LOTE_ABATE_CURRAL", "ID_LOTE_ABATE", "ID_ITEM_RECEBIMENTO_GADO", "NUMERO_CURRAL",
                "QUANTIDADE", "QUANTIDADE_MORTO", "QUANTIDADE_REJEITADO", "QUANTIDADE_EMERGENCIA", "SITUACAO",
                "OBSERVACAO", "RASTREADO"},
               {{6001 + 2 * i, 5001 + 2 * i, 4001 + 2 * i, 11 + i, 20, 0, 0, 0, "F", QVariant(), "S"},
                {6002 + 2 * i, 5002 + 2 * i, 4002 + 2 * i, 21 + i, 18, 1, 0, 1, "A",
                 "Um animal para abate de emergência", "N"}});
    carcacas(session, clock, ordem, 5001 + 2 * i, 1);
    carcacas(session, clock, ordem, 5002 + 2 * i, 2);
}

void notaProdutor(Session& session, const Clock& clock, const Ordem& ordem, int i) {
    insertRows(session, "KORVA_PEC.NOTA_FISCAL_PRODUTOR",
               {"ID_NOTA_FISCAL_PRODUTOR", "ID_ORDEM_COMPRA_GADO", "NUMERO_NOTA", "SERIE", "DATA_EMISSAO",
                "ID_ENTIDADE_PRODUTOR", "INSCRICAO_ESTADUAL_PRODUTOR", "CHAVE_ACESSO", "CFOP",
                "QUANTIDADE_CABECAS", "PESO_TOTAL", "VALOR_TOTAL", "OBSERVACAO"},
               {{8001 + i, ordem.id, 4500 + i, "1", clock.at(ordem.diasAtras + 2, 15), 900 + i,
                 QStringLiteral("28.123.456-%1").arg(i),
                 QStringLiteral("5024%1550123456780001905500100000450%2")
                     .arg(i)
                     .arg(1000 + i, 7, 10, QLatin1Char('0')),
                 1101, 38, 17800, 98500.04, "Gado para abate"}});
    insertRows(session, "KORVA_PEC.ITEM_NOTA_FISCAL_PRODUTOR",
               {"ID_ITEM_NOTA_FISCAL_PRODUTOR", "ID_NOTA_FISCAL_PRODUTOR", "SEQUENCIA", "ID_ESPECIE_GADO",
                "DESCRICAO", "QUANTIDADE", "PESO_KG", "VALOR_UNITARIO", "VALOR_TOTAL"},
               {{9001 + 2 * i, 8001 + i, 1, 1, "Boi gordo", 20, 9400, 2650.0, 53000.0},
                {9002 + 2 * i, 8001 + i, 2, 2, "Vaca gorda", 18, 8400, 2527.78, 45500.04}});
}

} // namespace

void fillAbate(Session& session, const Clock& clock) {
    linhas(session, clock);
    for (int i = 0; i < ordens.size(); ++i) {
        const Ordem& ordem = ordens[i];
        insertRows(
            session, "KORVA_PEC.ORDEM_COMPRA_GADO",
            {"ID_ORDEM_COMPRA_GADO", "ID_ORDEM_COMPRA_INTEGRACAO", "ID_LINHA_PRODUCAO", "CODIGO_EMPRESA",
             "DATA_EMISSAO", "DATA_ABATE", "ID_ENTIDADE_FORNECEDOR", "CABECAS", "VALOR_ARROBA", "SITUACAO"},
            {{ordem.id, ordem.integracao, ordem.linha, ordem.empresa, clock.at(ordem.diasAtras + 5, 10),
              clock.today - ordem.diasAtras, 900 + i, 38, 265.5, "A"}});
        recebimento(session, clock, ordem, i);
        lotes(session, clock, ordem, i);
        notaProdutor(session, clock, ordem, i);
    }
}

} // namespace korva::engine::demo
