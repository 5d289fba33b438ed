// The cloud API client's operations on the command line: send or delete a slaughter schedule, the carcass
// weighings of a lot or a cattle reception, and re-send logged exchanges.

#include "apps/korva-host/HostCommands.h"
#include "cloudapi/U_TessivarAPI.h"
#include "database/DatabaseFolder.h"
#include "platform/app/Error.h"
#include "platform/db/Database.h"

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

// Every log row is re-sent even when an earlier one fails, as the log viewer does.
int resolve(CommandContext& context) {
    const QStringList ids = context.parser.positionalArguments();
    if (ids.isEmpty()) {
        context.err << "resolve: give the LOG_ID of at least one log row\n";
        return 1;
    }
    ClientSession session(context);
    int exitCode = 0;
    for (const QString& text : ids) {
        bool ok = false;
        const double id = text.toDouble(&ok);
        context.out << "log: " << text << '\n';
        try {
            if (!ok)
                throw Error(QStringLiteral("'%1' is not a log id").arg(text));
            print(context.out, session.api().resolverIntegracao(id));
        } catch (const std::exception& error) {
            context.out.flush();
            context.err << QString::fromUtf8(error.what()) << '\n';
            exitCode = 1;
        }
    }
    return exitCode;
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
         "Re-sends the logged exchanges of the cloud API and prints each result.",
         "LOG_ID...",
         {},
         resolve},
    };
}

} // namespace korva::host
