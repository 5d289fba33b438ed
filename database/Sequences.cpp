#include "database/Sequences.h"

#include "database/Schema.h"
#include "database/ServerSql.h"

#include <cmath>
#include <map>
#include <mutex>
#include <sqlite3.h>

namespace korva::engine::sequences {
namespace {

using server::raise;
using sql::Token;

// Oracle's limits for a sequence without MINVALUE or MAXVALUE.
constexpr double AscendingMax = 1e28 - 1;
constexpr double DescendingMin = -(1e27 - 1);

struct Options {
    std::optional<double> start;
    double increment = 1;
    std::optional<double> min;
    std::optional<double> max;
    bool cycle = false;
};

struct Sequence {
    QString name;
    double next = 0;
    double increment = 1;
    double min = 0;
    double max = 0;
    bool cycle = false;
};

/// Reads `[schema.]name` at tokens[i]; returns the index after it.
qsizetype readName(const QList<Token>& tokens, qsizetype i, QString& name) {
    const auto isName = [&](qsizetype k) {
        return k < tokens.size() &&
               (tokens[k].isIdentifier() || tokens[k].kind == sql::TokenKind::QuotedIdentifier);
    };
    if (!isName(i))
        throw OracleError("ORA-02277: invalid sequence name");
    name = tokens[i].upper;
    if (i + 2 < tokens.size() && tokens[i + 1].is(".") && isName(i + 2)) {
        name += u'.' + tokens[i + 2].upper;
        return i + 3;
    }
    return i + 1;
}

/// A signed integer literal at tokens[i]; advances i past it.
double readNumber(const QList<Token>& tokens, qsizetype& i) {
    const bool negative = i < tokens.size() && tokens[i].is("-");
    if (negative)
        ++i;
    bool ok = false;
    const double value =
        i < tokens.size() && tokens[i].kind == sql::TokenKind::Number ? tokens[i].upper.toDouble(&ok) : 0;
    if (!ok || std::trunc(value) != value)
        throw OracleError("ORA-01722: invalid number (a sequence takes whole numbers)");
    ++i;
    return negative ? -value : value;
}

Options readOptions(const QList<Token>& tokens, qsizetype i) {
    Options options;
    while (i < tokens.size() && tokens[i].kind != sql::TokenKind::End && !tokens[i].is(";")) {
        const Token& word = tokens[i++];
        if (word.is("START") && i < tokens.size() && tokens[i].is("WITH"))
            options.start = readNumber(tokens, ++i);
        else if (word.is("INCREMENT") && i < tokens.size() && tokens[i].is("BY"))
            options.increment = readNumber(tokens, ++i);
        else if (word.is("MINVALUE"))
            options.min = readNumber(tokens, i);
        else if (word.is("MAXVALUE"))
            options.max = readNumber(tokens, i);
        else if (word.is("CYCLE") || word.is("NOCYCLE"))
            options.cycle = word.is("CYCLE");
        else if (word.is("CACHE"))
            readNumber(tokens, i); // numbers are not cached ahead: nothing is lost on a restart
        else if (!(word.is("NOMINVALUE") || word.is("NOMAXVALUE") || word.is("NOCACHE") || word.is("ORDER") ||
                   word.is("NOORDER")))
            throw OracleError("ORA-00933: SQL command not properly ended");
    }
    return options;
}

// The rules of CREATE SEQUENCE: limits and start from the direction, then their checks.
Sequence sequenceOf(const QString& name, const Options& options) {
    if (options.increment == 0)
        raise(4002, QStringLiteral("INCREMENT must be a nonzero integer"));
    const bool ascending = options.increment > 0;
    Sequence s;
    s.name = name;
    s.increment = options.increment;
    s.min = options.min.value_or(ascending ? 1 : DescendingMin);
    s.max = options.max.value_or(ascending ? AscendingMax : -1);
    s.cycle = options.cycle;
    s.next = options.start.value_or(ascending ? s.min : s.max);
    if (s.min >= s.max)
        raise(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
    if (s.next < s.min)
        raise(4006, QStringLiteral("START WITH cannot be less than MINVALUE"));
    if (s.next > s.max)
        raise(4008, QStringLiteral("START WITH cannot be more than MAXVALUE"));
    return s;
}

bool hasTable(Session& session) {
    return !server::scalar(
                session,
                "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'ENGINE_SEQUENCES'")
                .isNull();
}

// An unqualified name finds the one sequence of that name in any schema, as a public synonym would.
std::optional<Sequence> find(Session& session, const QString& name) {
    if (!hasTable(session))
        return std::nullopt;
    const QString columns = "SELECT NAME, NEXT_VALUE, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE_FLAG FROM "
                            "main.ENGINE_SEQUENCES WHERE ";
    auto rows = session.select(columns + "NAME = ?", {name});
    if (rows.isEmpty() && !name.contains(u'.'))
        rows =
            session.select(columns + "NAME LIKE ? ESCAPE '\\'", {"%." + QString(name).replace("_", "\\_")});
    if (rows.size() != 1)
        return std::nullopt;
    const QVariantList& r = rows.first();
    return Sequence{r[0].toString(), r[1].toDouble(), r[2].toDouble(),
                    r[3].toDouble(), r[4].toDouble(), r[5].toString() == u"Y"};
}

Sequence existing(Session& session, const QString& name) {
    const auto sequence = find(session, name);
    if (!sequence)
        raise(2289, QStringLiteral("sequence does not exist (%1)").arg(name));
    return *sequence;
}

QString currvalKey(const QString& name) {
    return "SEQUENCE." + name + ".CURRVAL";
}

QVariant number(double value) {
    return std::fabs(value) < 9e18 ? QVariant(qlonglong(value)) : QVariant(value);
}

// Oracle never hands a number out twice, but a rollback gives the dictionary row its old NEXT_VALUE back.
// So the next number of each sequence is also kept here, for every session of the process, and NEXTVAL
// takes whichever of the two is further along.
std::mutex handedOutMutex;
std::map<std::string, double>& handedOut() {
    static std::map<std::string, double> next;
    return next;
}

std::string handedOutKey(EngineSession& session, const QString& sequence) {
    const char* file = sqlite3_db_filename(session.handle(), "main");
    const std::string database =
        file && *file ? std::string(file) : std::to_string(quintptr(session.handle()));
    return database + '|' + sequence.toStdString();
}

double resumeAfter(const std::string& key, const Sequence& s) {
    const std::lock_guard lock(handedOutMutex);
    const auto it = handedOut().find(key);
    if (it == handedOut().end())
        return s.next;
    return s.increment > 0 ? std::max(s.next, it->second) : std::min(s.next, it->second);
}

void forget(EngineSession& session, const QString& sequence) {
    const std::lock_guard lock(handedOutMutex);
    handedOut().erase(handedOutKey(session, sequence));
}

QVariant nextValue(EngineSession& session, const QString& name) {
    Sequence s = existing(session, name);
    const std::string key = handedOutKey(session, s.name);
    double value = resumeAfter(key, s);
    if (value > s.max || value < s.min) {
        if (!s.cycle)
            raise(8004, QStringLiteral("sequence %1.NEXTVAL %2 and cannot be instantiated")
                            .arg(s.name, value > s.max ? "exceeds MAXVALUE" : "goes below MINVALUE"));
        value = s.increment > 0 ? s.min : s.max;
    }
    session.exec("UPDATE main.ENGINE_SEQUENCES SET NEXT_VALUE = ? WHERE NAME = ?",
                 {value + s.increment, s.name});
    {
        const std::lock_guard lock(handedOutMutex);
        handedOut()[key] = value + s.increment;
    }
    session.setValue(currvalKey(s.name), value);
    return number(value);
}

QVariant currentValue(EngineSession& session, const QString& name) {
    const Sequence s = existing(session, name);
    const QVariant value = session.value(currvalKey(s.name));
    if (!value.isValid())
        raise(8002, QStringLiteral("sequence %1.CURRVAL is not yet defined in this session").arg(s.name));
    return number(value.toDouble());
}

void sequenceFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    auto& session = *static_cast<EngineSession*>(sqlite3_user_data(context));
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const bool next = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(argv[1]))) == "NEXTVAL";
    try {
        const QVariant value = next ? nextValue(session, name) : currentValue(session, name);
        if (value.typeId() == QMetaType::LongLong)
            sqlite3_result_int64(context, value.toLongLong());
        else
            sqlite3_result_double(context, value.toDouble());
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

} // namespace

void create(EngineSession& session, const QString&, const QList<Token>& tokens) {
    QString name;
    const qsizetype after = readName(tokens, 2, name);
    const Sequence s = sequenceOf(name, readOptions(tokens, after));
    session.exec(schema::sequencesTable());
    if (!server::scalar(session, "SELECT 1 FROM main.ENGINE_SEQUENCES WHERE NAME = ?", {name}).isNull())
        raise(955, QStringLiteral("name is already used by an existing object (%1)").arg(name));
    session.exec("INSERT INTO main.ENGINE_SEQUENCES (NAME, NEXT_VALUE, INCREMENT_BY, MIN_VALUE, MAX_VALUE, "
                 "CYCLE_FLAG) VALUES (?, ?, ?, ?, ?, ?)",
                 {s.name, s.next, s.increment, s.min, s.max, s.cycle ? "Y" : "N"});
    forget(session, s.name);
}

void drop(EngineSession& session, const QList<Token>& tokens) {
    QString name;
    const qsizetype after = readName(tokens, 2, name);
    if (after < tokens.size() && tokens[after].kind != sql::TokenKind::End && !tokens[after].is(";"))
        throw OracleError("ORA-00933: SQL command not properly ended");
    const Sequence s = existing(session, name);
    session.exec("DELETE FROM main.ENGINE_SEQUENCES WHERE NAME = ?", {s.name});
    session.setValue(currvalKey(s.name), QVariant());
    forget(session, s.name);
}

void registerFunction(EngineSession& session) {
    if (sqlite3_create_function_v2(session.handle(), "KORVA_SEQUENCE", 2, SQLITE_UTF8, &session,
                                   sequenceFunction, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw OracleError(QStringLiteral("ORA-00600: cannot register function KORVA_SEQUENCE"));
}

} // namespace korva::engine::sequences
