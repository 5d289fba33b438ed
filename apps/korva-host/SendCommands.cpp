// The cloud API client's operations on the command line: send or delete a slaughter schedule, the carcass
// weighings of a lot or a cattle reception, and re-send logged exchanges.

#include "apps/korva-host/HostCommands.h"
#include "cloudapi/U_TessivarAPI.h"
#include "console/U_IntegracaoSchema.h"
#include "console/U_ReexecucaoLog.h"
#include "database/DatabaseFolder.h"
#include "platform/app/Error.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <optional>

namespace korva::host {
namespace {

/// The client on the folder's database, attached as the library's "Data_Base".
class ClientSession {
public:
    explicit ClientSession(const CommandContext& context)
        : connection_(context.db, context.user), database_(QStringLiteral("Data_Base")) {
        database_.attach(&connection_.db());
        api_ = std::make_unique<tTessivarApi>(database_);
    }
    ~ClientSession() {
        api_.reset();
        database_.detach();
    }
    tTessivarApi& api() { return *api_; }

private:
    engine::Connection connection_;
    db::Database database_;
    std::unique_ptr<tTessivarApi> api_;
};

void print(QTextStream& out, const TResultado& resultado) {
    out << "result: " << (resultado.result ? "true" : "false") << '\n'
        << "situacaoIntegracao: " << resultado.situacaoIntegracao << '\n'
        << "mensagemRetorno: " << textoLimitado(resultado.mensagemRetorno) << '\n'
        << "jsonEnvio:\n"
        << textoLimitado(resultado.jsonEnvio) << '\n'
        << "jsonRetorno:\n"
        << textoLimitado(resultado.jsonRetorno) << '\n';
}

QDate dateOption(const CommandContext& context) {
    const QString text = context.parser.value(QStringLiteral("date"));
    const QDate date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        throw Error(QStringLiteral("--date takes a date as DD/MM/YYYY, not '%1'").arg(text));
    return date;
}

double idOption(const CommandContext& context, const QString& name) {
    bool ok = false;
    const double id = context.parser.value(name).toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("--%1 takes a number, not '%2'").arg(name, context.parser.value(name)));
    return id;
}

int send(CommandContext& context) {
    const QStringList what = context.parser.positionalArguments();
    if (what.size() != 1) {
        context.err << "send: say what to send: schedule, weighings or reception\n";
        return 1;
    }
    const tOperacao operacao = context.parser.isSet(QStringLiteral("delete")) ? tDelete : tInsere;
    TResultado resultado;
    if (what.first() == QLatin1String("schedule")) {
        const QDate date = dateOption(context);
        resultado = ClientSession(context).api().integrarEscalaAbate(operacao, date);
    } else if (what.first() == QLatin1String("weighings")) {
        const QDate date = dateOption(context);
        const double lot = idOption(context, QStringLiteral("lot"));
        resultado = ClientSession(context).api().integrarPesagensAbate(operacao, date, lot);
    } else if (what.first() == QLatin1String("reception")) {
        const double order = idOption(context, QStringLiteral("order"));
        resultado = ClientSession(context).api().integrarRecebimentoGado(operacao, order);
    } else {
        context.err << "send: unknown data '" << what.first() << "': schedule, weighings or reception\n";
        return 1;
    }
    print(context.out, resultado);
    return 0;
}

// The log entry as the log viewer would execute it again; null when the log holds no such entry.
std::optional<integracao::EntradaReexecucao> entradaDoLog(const QString& texto) {
    bool ok = false;
    const double id = texto.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    db::Query entrada(QStringLiteral("Data_Base"));
    entrada.setSql(integracao::selectEntradaReexecucao());
    entrada.paramByName(QStringLiteral("ID_INTEGRACAO_LOG")).setAsFloat(id);
    entrada.open();
    if (entrada.isEmpty())
        return std::nullopt;
    return integracao::EntradaReexecucao{
        entrada.fieldByName(QStringLiteral("ID_INTEGRACAO_LOG")).asLargeInt(), id,
        entrada.fieldByName(QStringLiteral("STORED_PROCEDURE")).asString(),
        entrada.fieldByName(QStringLiteral("CHAVE")).asString(),
        entrada.fieldByName(QStringLiteral("IDENTIFICADOR")).asString()};
}

// Every entry is executed again as the log viewer does, even when an earlier one fails: one line each,
// then the counts; the exit status says whether any failed.
int resolve(CommandContext& context) {
    const QStringList ids = context.parser.positionalArguments();
    if (ids.isEmpty()) {
        context.err << "resolve: give the LOG_ID of at least one log row\n";
        return 1;
    }
    ClientSession session(context);
    integracao::ReexecucaoLog execucao(QStringLiteral("Data_Base"), &session.api());
    int desconhecidas = 0;
    for (const QString& texto : ids) {
        const std::optional<integracao::EntradaReexecucao> entrada = entradaDoLog(texto);
        if (!entrada) {
            context.out << "log " << texto << ": failed: no such log entry\n";
            ++desconhecidas;
            continue;
        }
        context.out << integracao::linhaEntrada(*entrada, execucao.executa(*entrada)) << '\n';
    }
    integracao::ResumoReexecucao resumo = execucao.resumo();
    resumo.falhas += desconhecidas;
    context.out << integracao::linhaResumo(resumo) << '\n';
    return resumo.falhas > 0 ? 1 : 0;
}

} // namespace

QList<HostCommand> sendCommands() {
    return {
        {"send",
         "Sends data to the cloud API (--delete: deletes it there) and prints the result. WHAT is schedule "
         "(--date), weighings (--date, --lot) or reception (--order).",
         "WHAT",
         {{"date", "Slaughter date (schedule, weighings).", "DD/MM/YYYY"},
          {"lot", "Slaughter lot id (weighings).", "ID"},
          {"order", "Cattle purchase order id (reception).", "ID"},
          {"delete", "Delete the data at the cloud API instead of sending it."}},
         send},
        {"resolve",
         "Executes logged exchanges again as the log viewer does (the resource's resolve procedure, then "
         "the cloud API's re-send), printing one line per entry and the counts; exit status 1 when any "
         "failed.",
         "LOG_ID...",
         {},
         resolve},
    };
}

} // namespace korva::host
