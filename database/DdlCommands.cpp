#include "database/DdlCommands.h"

#include "database/PlsqlBlock.h"
#include "database/Sequences.h"
#include "database/SiteProcedures.h"

namespace korva::engine::ddl {
namespace {

using sql::Token;

bool is(const QList<Token>& tokens, qsizetype i, const char* word) {
    return i < tokens.size() && tokens[i].is(word);
}

/// Index of the object keyword after CREATE [OR REPLACE] or DROP; -1 when the text is neither.
qsizetype objectWord(const QList<Token>& tokens) {
    if (is(tokens, 0, "DROP"))
        return 1;
    if (!is(tokens, 0, "CREATE"))
        return -1;
    return is(tokens, 1, "OR") && is(tokens, 2, "REPLACE") ? 3 : 1;
}

QString qualifiedName(const QList<Token>& tokens, qsizetype& i) {
    QString name = tokens.value(i).upper;
    if (!(tokens.value(i).isIdentifier() || tokens.value(i).kind == sql::TokenKind::QuotedIdentifier))
        throw OracleError("ORA-04050: invalid or missing procedure, function, or package name");
    ++i;
    if (is(tokens, i, ".") && tokens.value(i + 1).isIdentifier()) {
        name += u'.' + tokens[i + 1].upper;
        i += 2;
    }
    return name;
}

// CREATE [OR REPLACE] PROCEDURE name [(parameters)] IS | AS [declarations] BEGIN ... END [name];
void createProcedure(EngineSession& session, const QString& text, const QList<Token>& tokens,
                     qsizetype word) {
    qsizetype i = word + 1;
    const QString name = qualifiedName(tokens, i);
    QString parameters;
    if (is(tokens, i, "(")) {
        const qsizetype close = sql::matchParentheses(tokens)[i];
        parameters = text.mid(tokens[i].begin + 1, tokens[close].begin - tokens[i].begin - 1).simplified();
        i = close + 1;
    }
    if (!is(tokens, i, "IS") && !is(tokens, i, "AS"))
        throw OracleError("ORA-00922: missing or invalid option (IS or AS expected)");
    if (word == 1 && site::exists(session, name))
        throw OracleError(QString("ORA-00955: name is already used by an existing object (%1)").arg(name));
    const QString body = "DECLARE" + text.mid(tokens[i].begin + tokens[i].length);
    site::define(session, name, parameters, body);
    QList<PlsqlParameter> formal;
    for (const site::Parameter& p : site::parseParameters(parameters))
        formal.append({p.name, p.type, p.out});
    try {
        plsql::checkProcedure(session, body, formal);
    } catch (const OracleError& e) {
        // Oracle keeps a procedure that does not compile, and says so.
        throw OracleError("ORA-24344: success with compilation error\n" + e.text());
    }
}

} // namespace

bool isCommand(const QList<Token>& tokens) {
    const qsizetype word = objectWord(tokens);
    return word > 0 && (is(tokens, word, "PROCEDURE") || is(tokens, word, "SEQUENCE"));
}

bool run(EngineSession& session, const QString& text, const QList<Token>& tokens) {
    if (!isCommand(tokens))
        return false;
    const qsizetype word = objectWord(tokens);
    const bool create = is(tokens, 0, "CREATE");
    if (is(tokens, word, "SEQUENCE")) {
        if (word != 1)
            throw OracleError("ORA-00922: missing or invalid option (a sequence has no OR REPLACE)");
        create ? sequences::create(session, text, tokens) : sequences::drop(session, tokens);
    } else if (create) {
        createProcedure(session, text, tokens, word);
    } else {
        qsizetype i = 2;
        site::drop(session, qualifiedName(tokens, i));
    }
    return true;
}

} // namespace korva::engine::ddl
