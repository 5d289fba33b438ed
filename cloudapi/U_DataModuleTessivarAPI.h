#pragma once
// The cloud API client's queries: line settings, contingency, the slaughter data of each exchange, the
// log procedure and the logged exchange read back for re-sending.

#include <QObject>

namespace korva::db {
class Query;
} // namespace korva::db

class TDMTessivarAPI : public QObject {
    Q_OBJECT
public:
    /// Every query on the session database "data_base"; object name "DMTessivarAPI".
    explicit TDMTessivarAPI(QObject* parent = nullptr);
    ~TDMTessivarAPI() override;

    // Cattle reception of a purchase order.
    korva::db::Query* q_recebimento_gado;
    korva::db::Query* q_recebimento_gado_item;
    korva::db::Query* q_recebimento_curral;
    korva::db::Query* q_recebimento_balancao;
    korva::db::Query* q_recebimento_nota_produtor;
    korva::db::Query* q_recebimento_nota_produtor_item;
    korva::db::Query* Q_recebimento_cnpj;
    korva::db::Query* Q_OrdemCompraGado;
    korva::db::Query* Q_LinhaProducaoOrdemCompra;

    // Slaughter schedule of a date.
    korva::db::Query* q_lote_abate;
    korva::db::Query* q_lote_abate_curral;
    korva::db::Query* Q_LinhaProducao;

    // Carcass weighings of a slaughter lot.
    korva::db::Query* q_carcaca_pesagem;
    korva::db::Query* q_carcaca_pesagem_lote;
    korva::db::Query* q_lote_abate_cnpj;

    korva::db::Query* Q_InsereLog;
    korva::db::Query* Q_TessivarApi_Contingencia;
    korva::db::Query* q_log_integracao;

private:
    korva::db::Query* criarQuery(const char* nome, const QString& sql);
};
