#pragma once
// Client of the cloud API: sends slaughter-house data (slaughter schedule, carcass weighings, cattle
// reception) as JSON over HTTP, writes every exchange to the integration log and re-sends logged
// exchanges.

#include "platform/json/Json.h"

#include <QDate>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>

namespace korva::db {
class Database;
class Query;
} // namespace korva::db
namespace korva::http {
class Cancellation;
class Client;
class Connections;
} // namespace korva::http
class TDMTessivarAPI;

/// What a public operation does: send (create or replace) the data, or delete it at the cloud API.
enum tOperacao { tInsere, tDelete };
/// Exchanges are sent, or only recorded.
enum tModoOperacao { tonline, toffline };

/// The outcome of an exchange.
struct TResultado {
    bool result = false;
    QString jsonEnvio;          ///< readable JSON text of the request body
    QString jsonRetorno;        ///< response text; empty when nothing was sent
    QString mensagemRetorno;    ///< the cloud API's status text, or the whole response text on failure
    QString situacaoIntegracao; ///< "Executada", "Resolvido", "Falha na Execução" or "Offline"
};

/// Longest text of an answer that is logged, raised or printed, in characters (1 MiB).
constexpr qsizetype LimiteTextoPadrao = 1024 * 1024;

/// At most `limite` characters of a text received from outside, followed by a mark saying how long it
/// was when it is cut.
QString textoLimitado(const QString& texto, qsizetype limite = LimiteTextoPadrao);

/// Every row of an open query as an array of objects: members named after the fields in lower case,
/// texts as strings, numbers as numbers, dates as "yyyy-mm-dd hh:nn:ss"; nulls and other field types
/// left out. The query stands after its last row afterwards.
korva::json::Json datasetParaJson(korva::db::Query& query);

class tTessivarApi {
public:
    /// Loads the cloud API's address and credentials from the integration schema; throws when the
    /// address has no usable port.
    explicit tTessivarApi(korva::db::Database& dataBase);
    virtual ~tTessivarApi();
    tTessivarApi(const tTessivarApi&) = delete;
    tTessivarApi& operator=(const tTessivarApi&) = delete;

    /// Slaughter schedule of a date: its lots and their pens.
    TResultado integrarEscalaAbate(tOperacao operacao, const QDate& data_abate);
    /// Carcass weighings of a lot; the line settings come from the date.
    TResultado integrarPesagensAbate(tOperacao operacao, const QDate& data_abate, double id_lote_abate);
    /// Cattle reception of a purchase order.
    TResultado integrarRecebimentoGado(tOperacao operacao, double id_ordem_compra_gado);
    /// Runs the exchange of a log row again, online, with the data as they stand now.
    TResultado resolverIntegracao(double id_log);

    /// Longest wait for the cloud API's answer, in milliseconds (two minutes unless changed).
    void setReadTimeout(int milliseconds) { FReadTimeout = milliseconds; }
    int readTimeout() const { return FReadTimeout; }
    /// Longest whole exchange, in milliseconds (five minutes unless changed).
    void setPrazo(int milliseconds) { FPrazo = milliseconds; }
    int prazo() const { return FPrazo; }
    /// Largest answer accepted, in bytes (16 MiB unless changed); a longer one is abandoned.
    void setLimiteResposta(qint64 bytes) { FLimiteResposta = bytes; }
    /// Trusts only these authorities (PEM) for an https address instead of the system's.
    void setCertificadosAutoridade(const QByteArray& pem) { FCertificados = pem; }

    /// Calls off the exchange in progress, and every later one until reset(): the log viewer's
    /// "Cancelar". The abandoned exchange is logged as a failure "... envio cancelado pelo usuário".
    const std::shared_ptr<korva::http::Cancellation>& cancelamento() const { return FCancelamento; }
    /// Runs on the caller's thread while an exchange waits, at most every 40 ms. Without it, paint,
    /// timer and socket events are processed and user input waits; a progress window with "Cancelar"
    /// sets its own, which also lets input reach that (modal) window.
    void setAguardando(std::function<void()> aguardando) { FAguardando = std::move(aguardando); }
    /// Longest answer text kept in the log and in an error message, in characters.
    void setLimiteTexto(qsizetype caracteres) { FLimiteTexto = caracteres; }

private:
    /// One of the six exchanges: where it goes, how it is logged and what it sends.
    struct Troca {
        QString recurso;
        QByteArray metodo;
        QString identificador;
        QString chave;
        std::function<korva::json::Json()> corpo;
    };

    void carregarConfiguracao();
    bool buscarRecurso(const QString& nome);
    void criarHttpClient();
    QString enviarRequisicao(const korva::json::Json& corpo);
    QString gerarJson(const korva::json::Json& corpo) const;
    TResultado tratarRetorno(const TResultado& entrada);
    void gravarLog(const QString& chave, const QString& identificador, const TResultado& resultado,
                   int idRecurso);
    void definirModoOperacao(int modo);
    void buscarContingencia(korva::db::Query& linha);
    void executarTroca(TResultado& resultado, const Troca& troca);

    void enviarEscalaAbate(TResultado& resultado, const QDate& data_abate);
    void excluirEscalaAbate(TResultado& resultado, const QDate& data_abate);
    void enviarPesagensAbate(TResultado& resultado, double id_lote_abate);
    void excluirPesagensAbate(TResultado& resultado, double id_lote_abate);
    void enviarRecebimento(TResultado& resultado, double id_ordem_compra_gado);
    void excluirRecebimento(TResultado& resultado, double id_ordem_compra_gado);

    /// Closes the query, binds its one parameter and opens it again.
    void abrir(korva::db::Query& query, const QString& parametro, const QVariant& valor);
    /// The request address: the path on FHost through the proxy for http; host and port for https.
    QUrl enderecoRequisicao() const;

    tModoOperacao FModoOperacao = tonline;
    std::unique_ptr<korva::http::Client> FHttpClient;
    korva::db::Database& FDataBase;
    QString FHost;
    qint16 FPorta = 0;
    QString FUsuario;
    QString FSenha;
    QString FServico;
    QString FServicoHost;
    int FServicoIdRecurso = 0;
    QString SQLBuscaRecurso;
    bool FResolve = false;
    std::unique_ptr<korva::db::Query> QBuscaRecurso;
    QVariant FidTessivarAPIContingencia;
    std::unique_ptr<TDMTessivarAPI> DMTessivarAPI;
    int FReadTimeout = 120000;
    int FPrazo = 300000;
    qint64 FLimiteResposta = 16 * 1024 * 1024;
    QByteArray FCertificados;
    std::shared_ptr<korva::http::Connections> FConexoes;
    std::shared_ptr<korva::http::Cancellation> FCancelamento;
    std::function<void()> FAguardando;
    qsizetype FLimiteTexto = LimiteTextoPadrao;
};
