/*
 * Sends slaughter schedules, carcass weighings and cattle receptions to a cloud API as JSON, or
 * asks for their removal, and logs the exchanges. A public operation reads the production line's
 * settings, fixes the mode and the contingency, and picks one of six exchanges; each of these
 * describes itself to executarTroca, which finds the resource, builds the body, sends it when
 * online, judges the answer and writes the log. The steps pass mode, contingency, service and HTTP
 * client along in members, so their order matters and one object can run only one exchange at a
 * time. resolverIntegracao repeats an exchange from its log row.
 */
#include "cloudapi/U_TessivarAPI.h"

#include "cloudapi/U_DataModuleTessivarAPI.h"
#include "common/U_Funcoes.h"
#include "platform/app/Error.h"
#include "platform/db/Database.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"

using korva::db::FieldType;
using korva::db::FormatSettings;
using korva::db::Query;
using korva::json::Json;

namespace {

// The situations written to the log, chosen in tratarRetorno: a good answer gives Executada, or
// Resolvido during a repeat; anything else gives the failure text; offline mode overrides them
// all.
const QString Executada = QStringLiteral("Executada");
const QString Resolvido = QStringLiteral("Resolvido");
const QString FalhaNaExecucao = QStringLiteral("Falha na Execução");
const QString Offline = QStringLiteral("Offline");

// These texts are stored in the log and compared whole in resolverIntegracao to choose the
// exchange to repeat. Changing one, even by a space, leaves the rows already logged under it
// without a match. The part in brackets names the key that goes with it.
const QString EnviarRecebimento = QStringLiteral("enviarRecebimento (Ordem Compra Gado)");
const QString ExcluirRecebimento = QStringLiteral("excluirRecebimento (Ordem Compra Gado)");
const QString EnviarEscalaAbate = QStringLiteral("enviarEscalaAbate (Data Abate)");
const QString ExcluirEscalaAbate = QStringLiteral("excluirEscalaAbate (Data Abate)");
const QString EnviarPesagensAbate = QStringLiteral("enviarPesagensAbate (id_lote_abate)");
const QString ExcluirPesagensAbate = QStringLiteral("excluirPesagensAbate (id_lote_abate)");

std::string utf8(const QString& text) {
    return text.toStdString();
}

// In Qt formats MM is the month and mm the minutes. A date without a time comes out with the time
// of the start of its day, and an invalid value gives an empty text.
QString dataHoraJson(const QDateTime& dataHora) {
    return dataHora.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

/// "dd/mm/yyyy" with the date separator of the format settings: the log key of a date.
QString padraoChaveData() {
    // The separator is read on each call, so a key written with "/" can be read back only while
    // the setting is still "/"; after a change to "-" dataDaChave rejects it.
    const QString separador = FormatSettings::dateSeparator();
    return "dd" + separador + "MM" + separador + "yyyy";
}

QString chaveData(const QDate& data) {
    return data.toString(padraoChaveData());
}

// Counterpart of numeroDaChave: both go through FormatSettings, so a logged number is read back by
// the same settings that wrote it.
QString chaveNumero(double numero) {
    return FormatSettings::formatFloat(numero);
}

// Throws on a key that is empty or not a number. The key is converted before the exchange is
// called, so in that case nothing is sent or logged.
double numeroDaChave(const QString& chave) {
    const std::optional<double> numero = FormatSettings::parseFloat(chave.trimmed());
    if (!numero)
        throw korva::Error(QStringLiteral("'%1' is not a valid floating point value").arg(chave));
    return *numero;
}

QDate dataDaChave(const QString& chave) {
    // One-digit days and months read as well, as the desktop platform's date reader accepts them.
    const QString separador = FormatSettings::dateSeparator();
    // The separator must be the one the key was written with. Impossible days, such as 31 in month
    // 2, give an invalid date and end in the error below.
    const QDate data = QDate::fromString(chave.trimmed(), "d" + separador + "M" + separador + "yyyy");
    if (!data.isValid())
        throw korva::Error(QStringLiteral("'%1' is not a valid date").arg(chave));
    return data;
}

/// The answer's `result` read as the cloud API means it: the number 1 (or a text holding it).
bool resultadoUm(const Json& valor) {
    // Numbers are compared as doubles, so 1 and 1.0 both count as success, while 2 does not.
    if (valor.is_number())
        return valor.get<double>() == 1;
    // Text that is no number gives an empty optional, which is unequal to 1.0 and so means
    // failure; " 1 " passes because of the trim.
    if (valor.is_string())
        return FormatSettings::parseFloat(QString::fromStdString(valor.get<std::string>()).trimmed()) == 1.0;
    // Other kinds of value are a failure, a boolean true included.
    return false;
}

// A text is taken without its JSON quotes; a number, list or object is kept as its JSON text, so
// that a structured status can still be shown.
QString textoDoValor(const Json& valor) {
    if (valor.is_string())
        return QString::fromStdString(valor.get<std::string>());
    return QString::fromUtf8(korva::json::readableText(valor));
}

/// Runs on every path out of a scope.
template <typename F> class AoSair {
public:
    // The guard needs a named variable: a temporary would run its action at the end of the same
    // statement. What the action captures must outlive the guard.
    explicit AoSair(F acao) : acao_(std::move(acao)) {}
    // Also runs while an exception passes through. Destructors are noexcept by default, so an
    // action that throws would end the program.
    ~AoSair() { acao_(); }
    // A copy would run the action a second time.
    AoSair(const AoSair&) = delete;
    AoSair& operator=(const AoSair&) = delete;

private:
    F acao_;
};

} // namespace

// The limit counts UTF-16 units and covers the kept text alone; the notice is added on top, so a
// cut result may be longer than the limit.
QString textoLimitado(const QString& texto, qsizetype limite) {
    if (texto.size() <= limite)
        return texto;
    // A character outside the basic plane is not split in half.
    const qsizetype corte = limite > 0 && texto.at(limite - 1).isHighSurrogate() ? limite - 1 : limite;
    // With a limit of 5, "abcdefgh" becomes "abcde" followed by the notice with 5 and 8. If the
    // fifth unit is the first half of a pair, 4 units are kept.
    return texto.left(corte) +
           QStringLiteral("… [texto cortado: %1 de %2 caracteres]").arg(corte).arg(texto.size());
}

// Turns an open query into an array with one object per row; no rows give an empty array, not
// null. A row with ID_RACA 7 and a null OBSERVACAO becomes {"id_raca":7}.
Json datasetParaJson(Query& query) {
    Json linhas = Json::array();
    // The position in this list is also the column number used for the values below, so the list
    // must not be sorted or filtered.
    const std::vector<korva::db::Field*> campos = query.fields();
    std::vector<std::string> nomes;
    for (const korva::db::Field* campo : campos)
        nomes.push_back(utf8(campo->fieldName().toLower()));

    // Rows are read straight from the data set: no scrolling, no data-source notifications per row.
    const int total = query.rowCount();
    for (int linha = 0; linha < total; ++linha) {
        // The reference is used for this row only: the next emplace_back may move the array's
        // elements and leave it dangling.
        Json& objeto = linhas.emplace_back(Json::object());
        for (std::size_t c = 0; c < campos.size(); ++c) {
            const int coluna = static_cast<int>(c);
            // A null field is left out of the object instead of being sent as a JSON null.
            if (query.isNull(linha, coluna))
                continue;
            const QVariant valor = query.value(linha, coluna);
            switch (campos[c]->dataType()) {
            case FieldType::String:
                objeto[nomes[c]] = utf8(valor.toString());
                break;
            case FieldType::Float:
                objeto[nomes[c]] = valor.toDouble();
                break;
            case FieldType::Integer:
                objeto[nomes[c]] = valor.toInt();
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                objeto[nomes[c]] = utf8(dataHoraJson(valor.toDateTime()));
                break;
            // A column of one of these types is missing from the object just as a null one is.
            // Before selecting such a column for a message, add a case for it.
            default: // small and large integers, booleans, fixed-point, times, long texts, binaries
                break;
            }
        }
    }
    // Moves the cursor to the end, where a loop over the rows would have left it. Callers must not
    // count on the first row still being current.
    query.last();
    query.next();
    return linhas;
}

// ================================================================ construction and configuration

tTessivarApi::tTessivarApi(korva::db::Database& dataBase)
    : FDataBase(dataBase), FConexoes(std::make_shared<korva::http::Connections>()),
      FCancelamento(std::make_shared<korva::http::Cancellation>()) {
    // If loading the configuration throws, the destructor does not run, but the members already
    // built are still released by their own destructors.
    DMTessivarAPI = std::make_unique<TDMTessivarAPI>();
    carregarConfiguracao();
    // Kept in a member because buscarRecurso replaces the query's text after a miss and has to
    // restore it on the next call.
    SQLBuscaRecurso = QStringLiteral("SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, "
                                     "R.STORED_PROCEDURE\n"
                                     "  FROM KORVA_MAT.INTEGRACAO_RECURSO R\n"
                                     " INNER JOIN KORVA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = "
                                     "R.ID_INTEGRACAO_API\n"
                                     " WHERE Upper(A.NOME) = 'TESSIVARAPI'\n"
                                     "   AND R.NOME_RECURSO = :NOME_RECURSO");
    QBuscaRecurso = std::make_unique<Query>(FDataBase.databaseName());
    QBuscaRecurso->setSql(SQLBuscaRecurso);
    FResolve = false;
}

tTessivarApi::~tTessivarApi() {
    FHttpClient.reset();
    QBuscaRecurso.reset();
    DMTessivarAPI.reset();
}

void tTessivarApi::carregarConfiguracao() {
    Query query(FDataBase.databaseName());
    query.setSql(QStringLiteral("SELECT SUBSTR(URL, 1, INSTR(URL, ':', 1, 2) - 1) AS HOST,\n"
                                "       SUBSTR(URL, INSTR(URL, ':', 1, 2) + 1) AS PORTA,\n"
                                "       USUARIO, SENHA\n"
                                "  FROM KORVA_MAT.INTEGRACAO_API\n"
                                " WHERE NOME = 'TESSIVARAPI'"));
    query.addFieldDef(QStringLiteral("HOST"), FieldType::String);
    query.addFieldDef(QStringLiteral("PORTA"), FieldType::String);
    query.open();
    // Without a configuration row the object is still built; buscarRecurso then decides whether an
    // exchange is an error or is skipped.
    if (query.isEmpty())
        return;
    FHost = query.fieldByName(QStringLiteral("host")).asString();
    bool portaValida = false;
    const int porta = query.fieldByName(QStringLiteral("porta")).asString().trimmed().toInt(&portaValida);
    // Out of the range of ports the address cannot be reached at all.
    if (!portaValida || porta < 1 || porta > 65535)
        throw korva::Error(QStringLiteral("Porta de comunicação não detectada na url TessivarAPI\" Por favor "
                                          "verifique"));
    // Held as the 16-bit number it was always kept in; the connection reads it back unsigned.
    FPorta = static_cast<qint16>(porta);
    FUsuario = query.fieldByName(QStringLiteral("usuario")).asString();
    FSenha = query.fieldByName(QStringLiteral("senha")).asString();
}

// ================================================================ the exchange

bool tTessivarApi::buscarRecurso(const QString& nome) {
    // There are three outcomes. A known resource fills the service members, creates the client and
    // returns true. An unknown resource of a registered API throws. With no registered API the
    // result is false and the exchange is skipped.
    QBuscaRecurso->close();
    // The previous call may have left the query with the text of the second lookup.
    QBuscaRecurso->setSql(SQLBuscaRecurso);
    QBuscaRecurso->paramByName(QStringLiteral("NOME_RECURSO")).setAsString(nome);
    QBuscaRecurso->open();
    if (!QBuscaRecurso->isEmpty()) {
        // gravarLog receives this id later, so it must belong to the exchange under way.
        FServicoIdRecurso = QBuscaRecurso->fieldByName(QStringLiteral("ID_INTEGRACAO_RECURSO")).asInteger();
        FServico = QBuscaRecurso->fieldByName(QStringLiteral("STORED_PROCEDURE")).asString();
        FServicoHost = FHost + FServico;
        criarHttpClient();
        return true;
    }
    // Forgets the previous exchange's path before the second lookup, which tells a missing
    // resource from a missing API.
    FServico.clear();
    QBuscaRecurso->setSql(QStringLiteral("SELECT A.ID_INTEGRACAO_API\n"
                                         "  FROM KORVA_MAT.INTEGRACAO_API A\n"
                                         " WHERE Upper(A.NOME) = 'TESSIVARAPI'"));
    QBuscaRecurso->open();
    if (!QBuscaRecurso->isEmpty())
        throw korva::Error("Recurso " + nome + " não parametrizado na TessivarAPI! Por forvor verifique");
    return false;
}

QUrl tTessivarApi::enderecoRequisicao() const {
    const QUrl host(FHost);
    // The port is kept in 16 signed bits: 50000 is held as -15536, and the cast to quint16 gives
    // 50000 again. Only https carries the port in the address; for plain http it is given to the
    // proxy setting.
    if (host.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return QUrl(FHost + u':' + QString::number(static_cast<quint16>(FPorta)) + FServico);
    return QUrl(FServicoHost);
}

void tTessivarApi::criarHttpClient() {
    // Every exchange's client shares the connections kept alive by the ones before.
    FHttpClient = std::make_unique<korva::http::Client>(FConexoes);
    // Plain http goes to FHost's host at FPorta with the whole address as request target, the way an
    // HTTP proxy is spoken to. https goes to that host and port directly, over TLS.
    const QUrl host(FHost);
    // A host written without a scheme gives QUrl no host part, so FHost itself is used then.
    if (host.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        FHttpClient->setProxy(host.host().isEmpty() ? FHost : host.host(), static_cast<quint16>(FPorta));
    // The limits are read when the client is made, so a changed member takes effect from the next
    // exchange.
    FHttpClient->setReadTimeout(FReadTimeout);
    FHttpClient->setDeadline(FPrazo);
    FHttpClient->setMaxAnswerBytes(FLimiteResposta);
    FHttpClient->setCancellation(FCancelamento);
    if (FAguardando)
        FHttpClient->setWaiting(FAguardando);
    if (!FCertificados.isEmpty())
        FHttpClient->setCaCertificates(FCertificados);
}

// Returns text in success and failure alike: errors from the sending are caught and turned into a
// message. That message does not start as JSON, so tratarRetorno fails to parse it and judges it a
// failure. buscarRecurso must have created the client first.
QString tTessivarApi::enviarRequisicao(const Json& corpo) {
    // Runs after the return value is built, so the messages below can still read the client's last
    // status.
    const AoSair liberar([this] { FHttpClient.reset(); });
    const QByteArray bytes = korva::json::readableText(corpo);
    FHttpClient->clearRequest();
    FHttpClient->setContentType("application/json");
    FHttpClient->setBasicAuthentication(FUsuario, FSenha);
    const QString falha = "Erro na requisição" + FServico;
    try {
        const QByteArray resposta = FHttpClient->send(enderecoRequisicao(), bytes);
        // An answer with no body says nothing of the outcome: a failure that names the status.
        if (resposta.isEmpty())
            return falha + ": resposta sem corpo (" +
                   korva::http::statusText(FHttpClient->lastStatus(), FHttpClient->lastReason()) + ')';
        return QString::fromUtf8(resposta);
    } catch (const korva::http::ProtocolError& erro) {
        // Keeps the server's own error text. Behind the prefix even a JSON body no longer parses,
        // so an error answer containing "result": 1 is not taken for success.
        return falha + QString::fromUtf8(erro.body()) + " (" + erro.statusText() + ')';
    } catch (const std::exception& erro) {
        return falha + ": " + QString::fromUtf8(erro.what());
    }
}

// Uses the same conversion as the sending, so the log shows the text that was sent.
QString tTessivarApi::gerarJson(const Json& corpo) const {
    return QString::fromUtf8(korva::json::readableText(corpo));
}

// The caller passes and receives the same object, so the work is done on a local copy.
// {"result":1,"status":"ok"} gives success with the message ok; {"result":0,"status":"x"} gives
// failure with x; an answer without a usable result is a failure whose message is the whole
// answer.
TResultado tTessivarApi::tratarRetorno(const TResultado& entrada) {
    TResultado resultado;
    resultado.jsonEnvio = entrada.jsonEnvio;
    resultado.jsonRetorno = entrada.jsonRetorno;
    bool avaliado = false;
    if (!resultado.jsonRetorno.trimmed().isEmpty()) {
        try {
            const Json resposta = korva::json::parse(resultado.jsonRetorno.toStdString());
            // A null result counts as missing, so the answer goes to the general failure branch.
            if (resposta.is_object() && resposta.contains("result") && !resposta.at("result").is_null()) {
                resultado.result = resultadoUm(resposta.at("result"));
                if (resposta.contains("status") && !resposta.at("status").is_null())
                    resultado.mensagemRetorno = textoDoValor(resposta.at("status"));
                avaliado = true;
            }
        } catch (const std::exception&) {
            avaliado = false; // not JSON: judged below as a failure
        }
    }
    if (!avaliado) {
        resultado.result = false;
        resultado.mensagemRetorno = resultado.jsonRetorno;
    }
    // Judged on the whole answer; what is kept of it is bounded.
    resultado.jsonRetorno = textoLimitado(resultado.jsonRetorno, FLimiteTexto);
    resultado.mensagemRetorno = textoLimitado(resultado.mensagemRetorno, FLimiteTexto);
    // Failure is tested first, so a repeat that fails again is logged as a failure and not as
    // Resolvido.
    resultado.situacaoIntegracao = !resultado.result ? FalhaNaExecucao : FResolve ? Resolvido : Executada;
    // Nothing was sent, so the blank answer was judged a failure above. Turning it into success
    // keeps executarTroca from throwing, while the log row says Offline.
    if (FModoOperacao == toffline) {
        resultado.result = true;
        resultado.situacaoIntegracao = Offline;
    }
    // Online the client is already gone; offline this drops the one buscarRecurso created.
    FHttpClient.reset();
    return resultado;
}

void tTessivarApi::gravarLog(const QString& chave, const QString& identificador, const TResultado& resultado,
                             int idRecurso) {
    // No contingency is logged as 0, and the member itself is changed, not just the logged value.
    if (FidTessivarAPIContingencia.isNull())
        FidTessivarAPIContingencia = 0;
    Query& log = *DMTessivarAPI->Q_InsereLog;
    log.close();
    log.paramByName(QStringLiteral("p_id_integracao_recurso")).setAsFloat(idRecurso);
    log.paramByName(QStringLiteral("p_identificador")).setAsString(identificador);
    log.paramByName(QStringLiteral("p_chave")).setAsString(chave);
    log.paramByName(QStringLiteral("p_situacao")).setAsString(resultado.situacaoIntegracao);
    log.paramByName(QStringLiteral("p_jsonenvio")).setAsMemo(resultado.jsonEnvio);
    log.paramByName(QStringLiteral("p_jsonretorno")).setAsMemo(resultado.jsonRetorno);
    log.paramByName(QStringLiteral("p_mensagemretorno")).setAsMemo(resultado.mensagemRetorno);
    log.paramByName(QStringLiteral("p_resolve_pendencia")).setAsInteger(0);
    log.paramByName(QStringLiteral("p_id_tessivarapi_contingencia"))
        .setAsFloat(FidTessivarAPIContingencia.toDouble());
    log.execSql();
}

// Only 0 means online; 1, 2 or any other value selects offline.
void tTessivarApi::definirModoOperacao(int modo) {
    FModoOperacao = modo == 0 ? tonline : toffline;
}

// The line query must be open on its row. Because the search uses MAX, having no open contingency
// normally shows as a null value rather than as an empty result; both lead to a null id.
void tTessivarApi::buscarContingencia(Query& linha) {
    Query& contingencia = *DMTessivarAPI->Q_TessivarApi_Contingencia;
    abrir(contingencia, QStringLiteral("id_linha_producao"),
          linha.fieldByName(QStringLiteral("id_linha_producao")).asInteger());
    FidTessivarAPIContingencia =
        contingencia.isEmpty()
            ? QVariant()
            : contingencia.fieldByName(QStringLiteral("ID_TESSIVARAPI_CONTINGENCIA")).value();
}

// The common path of the six exchanges. If the resource lookup returns false, the result is left
// untouched and no log is written.
void tTessivarApi::executarTroca(TResultado& resultado, const Troca& troca) {
    if (!buscarRecurso(troca.recurso))
        return;
    // A failing query must not leave the connection of this exchange behind.
    const AoSair liberar([this] { FHttpClient.reset(); });
    // The body is built in both modes, because the offline log keeps it as well. The function
    // captures by reference, which works because the Troca and its captures live until this call
    // returns.
    const Json corpo = troca.corpo();
    if (FModoOperacao == tonline) {
        FHttpClient->setMethod(troca.metodo);
        resultado.jsonRetorno = enviarRequisicao(corpo);
    } else {
        resultado.jsonRetorno.clear();
    }
    resultado.jsonEnvio = gerarJson(corpo);
    resultado = tratarRetorno(resultado);
    // Logged before the throw below, so that a failed exchange leaves its record.
    gravarLog(troca.chave, troca.identificador, resultado, FServicoIdRecurso);
    // A failure with an empty message, such as {"result":0} without a status, does not throw;
    // callers have to look at result as well.
    if (!resultado.result && !resultado.mensagemRetorno.isEmpty())
        throw korva::Error(resultado.mensagemRetorno);
}

// Binds one parameter and opens the query afresh. A QDate is bound as a date and everything else
// as a number, so a text that is not numeric would be bound as 0.
void tTessivarApi::abrir(Query& query, const QString& parametro, const QVariant& valor) {
    query.close();
    korva::db::Param& param = query.paramByName(parametro);
    if (valor.metaType().id() == QMetaType::QDate)
        param.setAsDate(valor.toDate());
    else
        param.setAsFloat(valor.toDouble());
    query.open();
}

// ================================================================ the six exchanges

void tTessivarApi::enviarEscalaAbate(TResultado& resultado, const QDate& data_abate) {
    // PUT sends and POST removes, on the same resource; the removal's body carries just the key.
    executarTroca(resultado,
                  {QStringLiteral("EscalaAbate"), "PUT", EnviarEscalaAbate, chaveData(data_abate), [&] {
                       abrir(*DMTessivarAPI->q_lote_abate, QStringLiteral("data_abate"), data_abate);
                       abrir(*DMTessivarAPI->q_lote_abate_curral, QStringLiteral("data_abate"), data_abate);
                       Json corpo = Json::object();
                       corpo["lote_abate"] = datasetParaJson(*DMTessivarAPI->q_lote_abate);
                       corpo["lote_abate_curral"] = datasetParaJson(*DMTessivarAPI->q_lote_abate_curral);
                       return corpo;
                   }});
}

void tTessivarApi::excluirEscalaAbate(TResultado& resultado, const QDate& data_abate) {
    executarTroca(resultado,
                  {QStringLiteral("EscalaAbate"), "POST", ExcluirEscalaAbate, chaveData(data_abate), [&] {
                       Json corpo = Json::object();
                       // startOfDay is the first moment of the day in local time, normally
                       // 00:00:00, so the date travels in the same form as the dates of the rows.
                       corpo["data_abate"] = utf8(dataHoraJson(data_abate.startOfDay()));
                       return corpo;
                   }});
}

void tTessivarApi::enviarPesagensAbate(TResultado& resultado, double id_lote_abate) {
    executarTroca(
        resultado,
        {QStringLiteral("PesagemAbate"), "PUT", EnviarPesagensAbate, chaveNumero(id_lote_abate), [&] {
             const QString lote = QStringLiteral("id_lote_abate");
             abrir(*DMTessivarAPI->q_lote_abate_cnpj, lote, id_lote_abate);
             abrir(*DMTessivarAPI->q_carcaca_pesagem, lote, id_lote_abate);
             abrir(*DMTessivarAPI->q_carcaca_pesagem_lote, lote, id_lote_abate);
             Json corpo = Json::object();
             // Sent as an array of row objects like the other members, not as a plain text.
             corpo["cnpj"] = datasetParaJson(*DMTessivarAPI->q_lote_abate_cnpj);
             corpo["lote_abate"] = datasetParaJson(*DMTessivarAPI->q_carcaca_pesagem_lote);
             corpo["carcaca_pesagem"] = datasetParaJson(*DMTessivarAPI->q_carcaca_pesagem);
             return corpo;
         }});
}

void tTessivarApi::excluirPesagensAbate(TResultado& resultado, double id_lote_abate) {
    executarTroca(resultado, {QStringLiteral("PesagemAbate"), "POST", ExcluirPesagensAbate,
                              chaveNumero(id_lote_abate), [&] {
                                  Json corpo = Json::object();
                                  // Sends the local lot id, whereas excluirRecebimento sends the
                                  // cloud system's id of the order.
                                  corpo["id_lote_abate"] = id_lote_abate;
                                  return corpo;
                              }});
}

void tTessivarApi::enviarRecebimento(TResultado& resultado, double id_ordem_compra_gado) {
    executarTroca(resultado, {QStringLiteral("Recebimento"), "PUT", EnviarRecebimento,
                              chaveNumero(id_ordem_compra_gado), [&] {
                                  const QString ordem = QStringLiteral("id_ordem_compra_gado");
                                  TDMTessivarAPI& dm = *DMTessivarAPI;
                                  // Each pair joins a member name of the message to its query. A
                                  // new list needs just a pair here, if its query takes the same
                                  // order parameter.
                                  const std::pair<const char*, Query*> listas[] = {
                                      {"cnpj", dm.Q_recebimento_cnpj},
                                      {"recebimento", dm.q_recebimento_gado},
                                      {"recebimento_item", dm.q_recebimento_gado_item},
                                      {"recebimento_curral", dm.q_recebimento_curral},
                                      {"recebimento_pesagens", dm.q_recebimento_balancao},
                                      {"recebimento_npr", dm.q_recebimento_nota_produtor},
                                      {"recebimento_npr_item", dm.q_recebimento_nota_produtor_item}};
                                  // All queries are opened before the first is converted, so a
                                  // failing one stops the exchange before anything is sent.
                                  for (const auto& [membro, query] : listas)
                                      abrir(*query, ordem, id_ordem_compra_gado);
                                  Json corpo = Json::object();
                                  for (const auto& [membro, query] : listas)
                                      corpo[membro] = datasetParaJson(*query);
                                  return corpo;
                              }});
}

void tTessivarApi::excluirRecebimento(TResultado& resultado, double id_ordem_compra_gado) {
    executarTroca(
        resultado,
        {QStringLiteral("Recebimento"), "POST", ExcluirRecebimento, chaveNumero(id_ordem_compra_gado), [&] {
             Query& ordem = *DMTessivarAPI->Q_OrdemCompraGado;
             abrir(ordem, QStringLiteral("id_ordem_compra_gado"), id_ordem_compra_gado);
             // The cloud system's id of the order, 0 when it has none.
             Json corpo = Json::object();
             // A null cloud id is read through asFloat, while the explicit 0.0 covers an order
             // that was not found. The log key stays the local id.
             corpo["id_ordem_compra_gado"] =
                 ordem.isEmpty() ? 0.0
                                 : ordem.fieldByName(QStringLiteral("id_ordem_compra_integracao")).asFloat();
             return corpo;
         }});
}

// ================================================================ public operations

TResultado tTessivarApi::integrarEscalaAbate(tOperacao operacao, const QDate& data_abate) {
    TResultado resultado;
    Query& linha = *DMTessivarAPI->Q_LinhaProducao;
    abrir(linha, QStringLiteral("data_abate"), data_abate);
    if (!UtilizaIntegracaoApi(linha))
        return resultado;
    // Mode and contingency must be set before the exchange, which reads them from members;
    // otherwise it would use those of the previous operation.
    definirModoOperacao(ModoOperacaoIntegracao(linha));
    buscarContingencia(linha);
    // Any operation other than tInsere is a removal.
    if (operacao == tInsere)
        enviarEscalaAbate(resultado, data_abate);
    else
        excluirEscalaAbate(resultado, data_abate);
    return resultado;
}

// The date selects the line settings and the lot id selects the data. Nothing here compares the
// two, so the caller must pass the date of that lot.
TResultado tTessivarApi::integrarPesagensAbate(tOperacao operacao, const QDate& data_abate,
                                               double id_lote_abate) {
    TResultado resultado;
    Query& linha = *DMTessivarAPI->Q_LinhaProducao;
    abrir(linha, QStringLiteral("data_abate"), data_abate);
    if (!UtilizaIntegracaoApi(linha))
        return resultado;
    definirModoOperacao(ModoOperacaoIntegracao(linha));
    buscarContingencia(linha);
    if (operacao == tInsere)
        enviarPesagensAbate(resultado, id_lote_abate);
    else
        excluirPesagensAbate(resultado, id_lote_abate);
    return resultado;
}

TResultado tTessivarApi::integrarRecebimentoGado(tOperacao operacao, double id_ordem_compra_gado) {
    TResultado resultado;
    Query& linha = *DMTessivarAPI->Q_LinhaProducaoOrdemCompra;
    abrir(linha, QStringLiteral("id_ordem_compra_gado"), id_ordem_compra_gado);
    if (!UtilizaIntegracaoApi(linha))
        return resultado;
    // Checked after the test for integration, so an order whose line does not use the API returns
    // quietly instead of raising this error.
    if (linha.fieldByName(QStringLiteral("id_ordem_compra_integracao")).isNull())
        throw korva::Error(QStringLiteral("Ordem de Compra Integração não Informada!"));
    definirModoOperacao(ModoOperacaoIntegracao(linha));
    buscarContingencia(linha);
    if (operacao == tInsere)
        enviarRecebimento(resultado, id_ordem_compra_gado);
    else
        excluirRecebimento(resultado, id_ordem_compra_gado);
    return resultado;
}

// Repeats a logged exchange with data read again from the database, not with the logged JSON. The
// row supplies only the kind of exchange, the key and the contingency.
TResultado tTessivarApi::resolverIntegracao(double id_log) {
    TResultado resultado;
    Query& log = *DMTessivarAPI->q_log_integracao;
    abrir(log, QStringLiteral("id_integracao_log"), id_log);
    FidTessivarAPIContingencia =
        log.isEmpty() ? QVariant() : log.fieldByName(QStringLiteral("id_tessivarapi_contingencia")).value();
    // A repeat goes online whatever the line's setting is. The mode stays online afterwards, and
    // the three integrar operations set it anew.
    FModoOperacao = tonline;
    FResolve = true;
    // Resets the flag on errors too; otherwise later ordinary exchanges would be logged as
    // Resolvido.
    const AoSair restaurar([this] { FResolve = false; });
    if (log.isEmpty() || log.fieldByName(QStringLiteral("nomeAPI")).asString().toUpper() != "TESSIVARAPI")
        return resultado;

    using PorNumero = void (tTessivarApi::*)(TResultado&, double);
    using PorData = void (tTessivarApi::*)(TResultado&, const QDate&);
    // Two tables, because the exchanges take different key types. An exchange with a new
    // identifier needs an entry in one of them to be repeatable.
    const std::pair<QString, PorNumero> porNumero[] = {
        {EnviarRecebimento, &tTessivarApi::enviarRecebimento},
        {ExcluirRecebimento, &tTessivarApi::excluirRecebimento},
        {EnviarPesagensAbate, &tTessivarApi::enviarPesagensAbate},
        {ExcluirPesagensAbate, &tTessivarApi::excluirPesagensAbate}};
    const std::pair<QString, PorData> porData[] = {{EnviarEscalaAbate, &tTessivarApi::enviarEscalaAbate},
                                                   {ExcluirEscalaAbate, &tTessivarApi::excluirEscalaAbate}};
    const QString identificador = log.fieldByName(QStringLiteral("identificador")).asString();
    const QString chave = log.fieldByName(QStringLiteral("chave")).asString();
    for (const auto& [texto, troca] : porNumero)
        if (identificador == texto) {
            (this->*troca)(resultado, numeroDaChave(chave));
            return resultado;
        }
    for (const auto& [texto, troca] : porData)
        if (identificador == texto) {
            (this->*troca)(resultado, dataDaChave(chave));
            return resultado;
        }
    // An identifier found in neither table sends nothing and returns the result as it was
    // constructed.
    return resultado;
}
