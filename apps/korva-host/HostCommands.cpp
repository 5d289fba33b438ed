/*
 * Runs one subcommand of the operator command line and turns its outcome into an exit code.
 * runCommandLine looks the name up in the hostCommands table, and runCommand parses the remaining
 * arguments, builds a CommandContext and calls the command's function. The functions here open
 * their own database connection when they need one, write to the context's streams and may throw;
 * runCommand catches standard exceptions, prints them and returns 1. The same table supplies the
 * help text.
 */
#include "apps/korva-host/HostCommands.h"

#include "apps/korva-host/Tour.h"

#include "database/DatabaseFolder.h"
#include "database/EngineApi.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace korva::host {
namespace {

using namespace korva::engine;

const QString DefaultUser = QStringLiteral("ADMIN");

// One cell of the sql command's output: dates as dd/mm/yyyy hh:nn:ss, whole numbers without a decimal
// part, and tabs and line breaks escaped so that every row stays on one line.
QString cellText(const QVariant& value) {
    // NULL prints as an empty cell, just as an empty string does.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QDate:
        // A date without a time gets midnight, so both date types print in one format.
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00");
    case QMetaType::QByteArray:
        return QStringLiteral("<BLOB %1 bytes>").arg(value.toByteArray().size());
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Below 1e15 a whole double fits qint64 exactly, so 42.0 prints as 42. NaN fails the first
        // test and infinity the second; they go to the general format with 2.5 and the like.
        // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3.
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    default:
        return value.toString()
            .replace(u'\t', QLatin1String("\\t"))
            .replace(u'\r', QLatin1String("\\r"))
            .replace(u'\n', QLatin1String("\\n"));
    }
}

// The database's own text is preferred because text() also joins in the driver's message.
QString messageOf(const QSqlError& error) {
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// The column names are printed even when the select has no rows. next() also returns false on a
// fetch error, so the caller must look at lastError afterwards.
void printRows(QSqlQuery& query, QTextStream& out) {
    const QSqlRecord record = query.record();
    QStringList cells;
    for (int i = 0; i < record.count(); ++i)
        cells << record.fieldName(i);
    out << cells.join(u'\t') << '\n';
    while (query.next()) {
        cells.clear();
        for (int i = 0; i < record.count(); ++i)
            cells << cellText(query.value(i));
        out << cells.join(u'\t') << '\n';
    }
}

// Compares the whole first word, in any letter case: "begin" followed by a line break is a block,
// while a statement starting with "beginning" is not.
bool isBlock(const QString& statement) {
    const QString start =
        statement.trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0).toUpper();
    return start == QLatin1String("BEGIN") || start == QLatin1String("DECLARE");
}

int initDb(CommandContext& context) {
    const bool demo = context.parser.isSet(QStringLiteral("demo"));
    createDatabase(context.db, demo, context.parser.isSet(QStringLiteral("force")));
    context.out << "created " << (demo ? "demo " : "") << "database in " << context.db << '\n';
    return 0;
}

int sql(CommandContext& context) {
    const QStringList statements = context.parser.positionalArguments();
    // An unquoted statement reaches the program as several words, which is why other counts are
    // refused.
    if (statements.size() != 1) {
        context.err << "sql: give exactly one STATEMENT (quote it)\n";
        return 1;
    }
    Connection connection(context.db, context.user);
    QSqlQuery query(connection.db());
    // The rows are read once from first to last, so the driver need not cache them for going back.
    query.setForwardOnly(true);
    if (!query.exec(statements.first())) {
        context.err << messageOf(query.lastError()) << '\n';
        return 1;
    }
    // A block returns no rows and is recognised by its text, before the row count is looked at. A
    // count of -1 means the driver cannot tell, and then nothing is printed.
    if (query.isSelect())
        printRows(query, context.out);
    else if (isBlock(statements.first()))
        context.out << "PL/SQL procedure successfully completed.\n";
    else if (query.numRowsAffected() >= 0)
        context.out << query.numRowsAffected() << " row(s) affected\n";
    // Catches an error that came up while rows were being fetched; the rows before it have already
    // been printed, but the exit code becomes 1.
    if (query.lastError().isValid()) {
        context.err << messageOf(query.lastError()) << '\n';
        return 1;
    }
    return 0;
}

int runJobs(CommandContext& context) {
    Connection connection(context.db, context.user);
    // What is due is judged by the session's sysdate and not by the local clock, so an offset set
    // with the clock command counts here too.
    const QStringList lines = runDueJobs(connection.db(), connection.session().sysdate());
    if (lines.isEmpty())
        context.out << "no job due\n";
    for (const QString& line : lines)
        context.out << line << '\n';
    return 0;
}

// The server clock is the local clock moved by a setting of the database, so that the console's
// three-hour rule can be shown on one machine.
int clock(CommandContext& context) {
    Connection connection(context.db, context.user);
    const QString offset = context.parser.value(QStringLiteral("offset"));
    // Without --offset the setting is left alone and the command just shows the clock.
    if (!offset.isEmpty()) {
        bool number = false;
        const double minutes = offset.toDouble(&number);
        if (!number) {
            context.err << "clock: --offset takes a number of minutes\n";
            return 1;
        }
        setClockOffset(connection.db(), minutes);
    }
    // Both values are read after a possible change, so the output shows the new setting.
    context.out << "SYSDATE " << cellText(connection.session().sysdate()) << " (offset "
                << cellText(clockOffset(connection.db())) << " minutes)\n";
    return 0;
}

// The pointer stays valid for the rest of the run because hostCommands returns a static list. The
// result is null for an unknown name, including the empty one.
const HostCommand* findCommand(const QString& name) {
    for (const HostCommand& command : hostCommands())
        if (command.name == name)
            return &command;
    return nullptr;
}

void setUpParser(QCommandLineParser& parser, const HostCommand& command) {
    parser.setApplicationDescription(command.summary);
    parser.addHelpOption();
    parser.addOption({"db", "The embedded database folder.", "DIR"});
    parser.addOption(
        {"user", QStringLiteral("Database user (default %1).").arg(DefaultUser), "NAME", DefaultUser});
    parser.addOptions(command.options);
    if (!command.arguments.isEmpty())
        parser.addPositionalArgument(command.arguments, command.arguments);
}

// Uses parse and not process, because process would print its own messages and end the program;
// here errors and help go to the given streams and the exit code is returned.
int runCommand(const HostCommand& command, const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QCommandLineParser parser;
    setUpParser(parser, command);
    if (!parser.parse(arguments)) {
        err << command.name << ": " << parser.errorText() << '\n';
        return 1;
    }
    // Tested before --db, so that a command's help can be read without naming a database.
    if (parser.isSet(QStringLiteral("help"))) {
        out << "korva-host " << command.name << ": " << parser.helpText();
        return 0;
    }
    const QString db = parser.value(QStringLiteral("db"));
    if (db.isEmpty()) {
        err << command.name << ": --db DIR is required\n";
        return 1;
    }
    // The user name is put in upper case here, so the commands receive ADMIN for "admin". The
    // context refers to the local parser and must not outlive this call.
    CommandContext context{db, parser.value(QStringLiteral("user")).toUpper(), parser, out, err};
    try {
        return command.run(context);
    } catch (const std::exception& error) {
        err << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
}

} // namespace

QString generalHelp() {
    QString text = QStringLiteral("Usage: korva-host COMMAND [options]\n\nCommands:\n");
    // Names are padded to ten characters to line up the summaries: "sql" gets seven spaces.
    for (const HostCommand& command : hostCommands())
        text += QStringLiteral("  %1%2\n").arg(command.name.leftJustified(10), command.summary);
    text += QStringLiteral("\nEvery command takes --db DIR and --user NAME (default %1).\n"
                           "korva-host COMMAND --help shows the command's own options.\n"
                           "Without a command, korva-host opens its window (korva-host --help).\n")
                .arg(DefaultUser);
    return text;
}

const QList<HostCommand>& hostCommands() {
    // Built on the first call and kept. sendCommands and tourCommand run during that first call,
    // so they must not call hostCommands themselves: entering the initialisation of a local static
    // again is undefined behaviour.
    static const QList<HostCommand> commands =
        QList<HostCommand>{
            {"init-db",
             "Creates an embedded database folder: the schema and, with --demo, the demo data.",
             {},
             {{"demo", "Fill in the demo data set."},
              {"force", "Replace a database the folder already holds."}},
             initDb},
            {"sql",
             "Runs one statement or block in the Oracle dialect; a select prints tab-separated rows.",
             "STATEMENT",
             {},
             sql},
            {"run-jobs", "Runs the due jobs of the database once and prints what ran.", {}, {}, runJobs},
            {"clock",
             "Shows the server clock (SYSDATE); --offset moves it away from the local clock.",
             {},
             {{"offset", "Minutes the server clock runs ahead of the local clock (negative: behind).",
               "MINUTES"}},
             clock},
        } +
        sendCommands() + QList<HostCommand>{tourCommand()};
    return commands;
}

int runCommandLine(const QStringList& arguments) {
    QTextStream out(stdout);
    QTextStream err(stderr);
    // value returns an empty string when there is no argument 1, which then ends as an unknown
    // command instead of an index out of range.
    const QString first = arguments.value(1);
    if (first == QLatin1String("help")) {
        out << generalHelp();
        return 0;
    }
    const HostCommand* command = findCommand(first);
    if (!command) {
        err << "korva-host: unknown command '" << first << "'\n\n" << generalHelp();
        return 1;
    }
    // Dropping the program name puts the command's name in first place, where the parser expects
    // the program and skips it.
    return runCommand(*command, arguments.mid(1), out, err);
}

} // namespace korva::host
