#pragma once
// The operator command line of korva-host: a table of subcommands sharing --db and --user.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace korva::host {

/// What a subcommand receives: the database folder, the user, its parsed command line and the streams.
struct CommandContext {
    QString db;
    QString user;
    const QCommandLineParser& parser;
    QTextStream& out;
    QTextStream& err;
};

/// One subcommand: its name, one help line, positional arguments, its own options and its body.
struct HostCommand {
    QString name;
    QString summary;
    QString arguments; ///< positional arguments as shown in the usage line, e.g. "STATEMENT"
    QList<QCommandLineOption> options;
    std::function<int(CommandContext&)> run; ///< returns the exit code; may throw
};

const QList<HostCommand>& hostCommands();
/// The list of commands and the options they share.
QString generalHelp();
/// The cloud API client's commands: send and resolve (SendCommands.cpp).
QList<HostCommand> sendCommands();

/// Runs the command line (arguments[0] is the program); returns the process exit code.
int runCommandLine(const QStringList& arguments);

} // namespace korva::host
