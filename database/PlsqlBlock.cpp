#include "database/PlsqlBlock.h"

#include "database/EngineRegistry.h"
#include "database/SqlTokenizer.h"

#include <memory>
#include <sqlite3.h>

namespace korva::engine::plsql {

using sql::Token;
using sql::TokenKind;

namespace {

const QStringList UnsupportedStatements = {
    "IF",   "LOOP",  "FOR",   "WHILE", "DECLARE",  "EXECUTE",   "RAISE", "RETURN", "GOTO",  "EXIT",
    "OPEN", "FETCH", "CLOSE", "CASE",  "ROLLBACK", "SAVEPOINT", "MERGE", "LOCK",   "PRAGMA"};

struct Argument {
    QString bind;    ///< a bind argument is passed as bound, so a QDateTime stays one
    int column = -1; ///< otherwise its column in the argument select
};

struct Step {
    enum class Kind { Null, Commit, Sql, Call, Block } kind = Kind::Null;
    QString text; ///< SQL statement or nested block
    ProcedureDef procedure;
    QList<Argument> arguments;
    std::unique_ptr<Statement> statement; ///< the DML, or the select that evaluates a call's arguments
};

/// Runs the block inside its own transaction when none is open, else inside a savepoint.
class BlockTransaction {
public:
    explicit BlockTransaction(EngineSession& session)
        : m_db(session.handle()), m_name("KORVA_BLOCK_" + QString::number(session.blockDepth())) {
        m_ownsTransaction = sqlite3_get_autocommit(m_db);
        execScript(m_db, m_ownsTransaction ? QStringLiteral("BEGIN IMMEDIATE") : "SAVEPOINT " + m_name);
    }
    void commit() {
        execScript(m_db, m_ownsTransaction ? QStringLiteral("COMMIT") : "RELEASE " + m_name);
        m_done = true;
    }
    ~BlockTransaction() {
        if (m_done)
            return;
        // SQLite may already have rolled back on its own (a full disk, an I/O error): ignore what is gone.
        const QString undo =
            m_ownsTransaction ? QStringLiteral("ROLLBACK") : "ROLLBACK TO " + m_name + "; RELEASE " + m_name;
        sqlite3_exec(m_db, undo.toUtf8().constData(), nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_db;
    QString m_name;
    bool m_ownsTransaction = false;
    bool m_done = false;
};

class Block {
public:
    Block(EngineSession& session, const QString& text, const BindValues& binds)
        : m_session(session), m_text(text), m_binds(binds), m_t(sql::tokenize(text)),
          m_match(sql::matchParentheses(m_t)) {}

    void run() {
        compile();
        EngineSession::BlockScope scope(m_session);
        BlockTransaction transaction(m_session);
        for (Step& step : m_steps)
            execute(step);
        transaction.commit();
    }

private:
    const Token& t(qsizetype i) const { return m_t[std::clamp<qsizetype>(i, 0, m_t.size() - 1)]; }
    bool is(qsizetype i, const char* word) const { return t(i).is(word); }

    QString position(qsizetype i) const {
        const qsizetype offset = t(i).begin;
        const qsizetype lineStart = m_text.lastIndexOf(u'\n', offset - 1) + 1;
        return QString("line %1, column %2")
            .arg(m_text.left(offset).count(u'\n') + 1)
            .arg(offset - lineStart + 1);
    }

    [[noreturn]] void compileError(qsizetype at, const QString& pls,
                                   const QString& ignored = "PL/SQL: Statement ignored") const {
        const QString where = position(at);
        throw OracleError(QString("ORA-06550: %1:\n%2\nORA-06550: %1:\n%3").arg(where, pls, ignored));
    }

    QString source(qsizetype begin, qsizetype end) const {
        return m_text.mid(t(begin).begin, t(end).begin + t(end).length - t(begin).begin);
    }

    void compile() {
        if (is(0, "DECLARE"))
            compileError(0, "PLS-00103: a DECLARE section is not supported by the embedded engine");
        if (!is(0, "BEGIN"))
            throw OracleError("ORA-00900: invalid SQL statement");
        qsizetype i = 1;
        while (!is(i, "END")) {
            if (t(i).kind == TokenKind::End)
                compileError(i, "PLS-00103: Encountered the symbol \"end-of-file\" when expecting one of the "
                                "following: end");
            if (is(i, "EXCEPTION"))
                compileError(i, "PLS-00103: EXCEPTION handlers are not supported by the embedded engine");
            i = compileStatement(i) + 1;
        }
        qsizetype rest = i + 1;
        if (t(rest).isIdentifier())
            ++rest; // END label
        if (is(rest, ";"))
            ++rest;
        if (t(rest).kind != TokenKind::End)
            compileError(rest, QString("PLS-00103: Encountered the symbol \"%1\" after the end of the block")
                                   .arg(sql::tokenText(m_text, t(rest))));
    }

    /// Index of the ';' that ends the statement starting at i.
    qsizetype statementEnd(qsizetype i) const {
        int nested = 0;
        for (qsizetype k = i; t(k).kind != TokenKind::End; ++k) {
            if (is(k, "("))
                k = m_match[k];
            else if (is(k, "BEGIN") || is(k, "CASE"))
                ++nested;
            else if (is(k, "END") && nested > 0)
                --nested;
            else if (nested == 0 && is(k, ";"))
                return k;
            else if (nested == 0 && is(k, "END"))
                compileError(k, "PLS-00103: Encountered the symbol \"END\" when expecting \";\"");
        }
        compileError(i, "PLS-00103: Encountered the symbol \"end-of-file\" when expecting \";\"");
    }

    qsizetype compileStatement(qsizetype i) {
        const qsizetype end = statementEnd(i);
        const qsizetype last = end - 1;
        Step step;
        if (end == i) {
            return end; // an empty statement
        }
        const QString& word = t(i).upper;
        if (is(i, "BEGIN")) {
            step.kind = Step::Kind::Block;
            step.text = source(i, end);
        } else if (is(i, "NULL") && last == i) {
            step.kind = Step::Kind::Null;
        } else if (is(i, "COMMIT") && (last == i || (last == i + 1 && is(last, "WORK")))) {
            step.kind = Step::Kind::Commit;
        } else if (is(i, "INSERT") || is(i, "UPDATE") || is(i, "DELETE")) {
            step.kind = Step::Kind::Sql;
            step.text = source(i, last);
            prepare(step, i);
        } else if (is(i, "SELECT")) {
            compileError(i, "PLS-00428: an INTO clause is expected in this SELECT statement");
        } else if (t(i).isIdentifier() && UnsupportedStatements.contains(word)) {
            compileError(
                i, QString("PLS-00103: the %1 statement is not supported by the embedded engine").arg(word));
        } else {
            compileCall(step, i, last);
        }
        m_steps.push_back(std::move(step));
        return end;
    }

    void prepare(Step& step, qsizetype at) {
        try {
            step.statement = std::make_unique<Statement>(m_session, step.text);
        } catch (const OracleError& e) {
            compileError(at, "PL/SQL: " + e.text(), "PL/SQL: SQL Statement ignored");
        }
    }

    void compileCall(Step& step, qsizetype begin, qsizetype last) {
        if (!t(begin).isIdentifier() && t(begin).kind != TokenKind::QuotedIdentifier)
            compileError(
                begin,
                QString("PLS-00103: Encountered the symbol \"%1\"").arg(sql::tokenText(m_text, t(begin))));
        qsizetype nameEnd = begin;
        QStringList parts{t(begin).upper};
        while (is(nameEnd + 1, ".") &&
               (t(nameEnd + 2).isIdentifier() || t(nameEnd + 2).kind == TokenKind::QuotedIdentifier)) {
            nameEnd += 2;
            parts.append(t(nameEnd).upper);
        }
        if (is(nameEnd + 1, ":="))
            compileError(begin, "PLS-00103: assignments are not supported by the embedded engine");
        const bool hasList = is(nameEnd + 1, "(");
        if ((hasList && m_match[nameEnd + 1] != last) || (!hasList && nameEnd != last))
            compileError(nameEnd + 1, QString("PLS-00103: Encountered the symbol \"%1\"")
                                          .arg(sql::tokenText(m_text, t(nameEnd + 1))));
        const QString name = parts.join(u'.');
        const auto procedure = registry::procedure(m_session, name);
        if (!procedure)
            compileError(begin, QString("PLS-00201: identifier '%1' must be declared").arg(name));
        const auto args =
            hasList ? splitArguments(nameEnd + 2, last - 1) : QList<std::pair<qsizetype, qsizetype>>{};
        if (args.size() < procedure->minArgs || args.size() > procedure->maxArgs)
            compileError(
                begin,
                QString("PLS-00306: wrong number or types of arguments in call to '%1'").arg(parts.last()));
        step.kind = Step::Kind::Call;
        step.procedure = *procedure;
        compileArguments(step, args, begin);
    }

    QList<std::pair<qsizetype, qsizetype>> splitArguments(qsizetype begin, qsizetype end) const {
        QList<std::pair<qsizetype, qsizetype>> args;
        if (begin > end)
            return args;
        qsizetype start = begin;
        for (qsizetype k = begin; k <= end + 1; ++k) {
            if (k <= end && is(k, "("))
                k = m_match[k];
            else if (k > end || is(k, ",")) {
                if (start > k - 1)
                    compileError(k, "PLS-00103: Encountered the symbol \",\" when expecting an argument");
                args.append({start, k - 1});
                start = k + 1;
            } else if (is(k, "=>")) {
                compileError(k, "PLS-00103: named arguments (=>) are not supported by the embedded engine");
            }
        }
        return args;
    }

    void compileArguments(Step& step, const QList<std::pair<qsizetype, qsizetype>>& args, qsizetype at) {
        QStringList expressions;
        for (const auto& [b, e] : args) {
            Argument argument;
            if (b == e && t(b).kind == TokenKind::Bind) {
                argument.bind = t(b).upper;
            } else {
                argument.column = int(expressions.size());
                expressions.append(source(b, e));
            }
            step.arguments.append(argument);
        }
        if (expressions.isEmpty())
            return;
        step.text = "SELECT " + expressions.join(", ") + " FROM DUAL";
        prepare(step, at);
    }

    void execute(Step& step) {
        switch (step.kind) {
        case Step::Kind::Null:
        case Step::Kind::Commit: // takes effect when the block ends, see runBlock()
            break;
        case Step::Kind::Block:
            runBlock(m_session, step.text, m_binds);
            break;
        case Step::Kind::Sql:
            step.statement->bind(m_binds);
            for (bool row = step.statement->execute(); row; row = step.statement->next()) {
            }
            break;
        case Step::Kind::Call:
            call(step);
            break;
        }
    }

    void call(Step& step) {
        QVariantList evaluated;
        if (step.statement) {
            step.statement->bind(m_binds);
            step.statement->execute();
            for (int i = 0; i < step.statement->columnCount(); ++i)
                evaluated.append(step.statement->value(i));
        }
        QVariantList args;
        for (const Argument& argument : step.arguments)
            args.append(argument.column >= 0 ? evaluated[argument.column] : m_binds.value(argument.bind));
        try {
            step.procedure.body(m_session, args);
        } catch (const OracleError&) {
            throw;
        } catch (const std::exception& e) {
            const QString text = QString::fromUtf8(e.what());
            throw OracleError(text.startsWith(QLatin1String("ORA-")) ? text : "ORA-20000: " + text);
        }
    }

    EngineSession& m_session;
    const QString& m_text;
    const BindValues& m_binds;
    QList<Token> m_t;
    QList<qsizetype> m_match;
    std::vector<Step> m_steps;
};

} // namespace

void runBlock(EngineSession& session, const QString& text, const BindValues& binds) {
    Block(session, text, binds).run();
}

QStringList blockBindNames(const QString& text) {
    QStringList names;
    for (const Token& token : sql::tokenize(text)) {
        if (token.kind == TokenKind::Bind && !names.contains(token.upper))
            names.append(token.upper);
    }
    return names;
}

} // namespace korva::engine::plsql
