#include "database/OracleDialect.h"

#include "database/EngineApi.h"
#include "database/EngineRegistry.h"
#include "database/OracleDates.h"
#include "database/SqlTokenizer.h"

#include <QSet>

namespace korva::engine::dialect {

using sql::Token;
using sql::TokenKind;

bool DateHints::isDate(int column, int columnCount) const {
    if (column < leading.size())
        return leading[column];
    const int fromRight = columnCount - 1 - column;
    if (hasStar && fromRight >= 0 && fromRight < trailing.size())
        return trailing[trailing.size() - 1 - fromRight];
    return false;
}

namespace {

// Words that never name a function or end an operand, so a '(' or sign after them opens a new expression.
const QSet<QString> Keywords = {"AND",   "OR",        "NOT",    "IN",     "EXISTS",    "SELECT", "WHERE",
                                "THEN",  "ELSE",      "WHEN",   "ON",     "BY",        "VALUES", "AS",
                                "FROM",  "HAVING",    "LIKE",   "IS",     "BETWEEN",   "INTO",   "SET",
                                "CASE",  "DISTINCT",  "ALL",    "ANY",    "SOME",      "UNION",  "USING",
                                "JOIN",  "RETURNING", "WITH",   "END",    "INTERSECT", "MINUS",  "EXCEPT",
                                "ORDER", "GROUP",     "UNIQUE", "ESCAPE", "PRIOR",     "NULL"};

const QSet<QString> SelectListEnds = {"FROM",  "INTO",  "UNION", "INTERSECT", "MINUS", "EXCEPT",
                                      "WHERE", "GROUP", "ORDER", "HAVING",    "BULK"};

const QSet<QString> ClockWords = {"SYSDATE", "CURRENT_DATE", "SYSTIMESTAMP", "CURRENT_TIMESTAMP",
                                  "LOCALTIMESTAMP"};

[[noreturn]] void unsupported(const QString& what) {
    throw OracleError(
        QString("ORA-03001: unimplemented feature: %1 is not supported by the embedded engine").arg(what));
}

QString sqlString(const QString& value) {
    return u'\'' + QString(value).replace(u'\'', QLatin1String("''")) + u'\'';
}

QString quotedName(const QString& name) {
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

struct Item {
    qsizetype begin = 0;
    qsizetype end = 0;     ///< inclusive
    qsizetype exprEnd = 0; ///< inclusive end of the expression, before any alias
    bool hasAlias = false;
    bool star = false;
};

class Rewriter {
public:
    Rewriter(const QString& source, const DateColumnLookup& isDateColumn)
        : m_src(source), m_isDateColumn(isDateColumn) {
        m_t = sql::tokenize(source);
        dropTrailingSemicolon();
        m_match = sql::matchParentheses(m_t);
        computeDepths();
        m_out.resize(m_t.size());
        m_prefix.resize(m_t.size());
        m_suffix.resize(m_t.size());
        m_changed.resize(m_t.size());
        for (qsizetype i = 0; i < m_t.size(); ++i)
            m_out[i] = m_t[i].isIdentifier() ? m_t[i].upper : sql::tokenText(m_src, m_t[i]);
    }

    RewrittenSql run() {
        rejectUnsupported();
        for (qsizetype i = 0; i < last(); ++i)
            rewriteToken(i);
        rewriteSequenceReferences();
        rewritePackageCalls();
        rewriteTypedFunctions();
        rewriteDeleteWithoutFrom();
        dropForUpdate();
        rewriteConcatenations();
        nameSelectItems();
        RewrittenSql result;
        result.dates = dateHints();
        result.binds = m_binds;
        result.text = output();
        return result;
    }

private:
    // --- token helpers -------------------------------------------------------------------------------------
    qsizetype last() const { return m_t.size() - 1; } // index of the End token
    const Token& t(qsizetype i) const { return m_t[std::clamp<qsizetype>(i, 0, last())]; }
    bool is(qsizetype i, const char* word) const { return i >= 0 && i <= last() && t(i).is(word); }
    bool isKeyword(qsizetype i) const { return t(i).isIdentifier() && Keywords.contains(t(i).upper); }
    bool isName(qsizetype i) const {
        return i >= 0 && i < last() &&
               (t(i).kind == TokenKind::QuotedIdentifier || (t(i).isIdentifier() && !isKeyword(i)));
    }

    void set(qsizetype i, const QString& text) {
        m_out[i] = text;
        m_changed[i] = true;
    }

    void dropTrailingSemicolon() {
        const qsizetype end = m_t.size() - 1;
        if (end > 0 && m_t[end - 1].is(";")) {
            m_t[end].triviaBegin = m_t[end].begin;
            m_t.removeAt(end - 1);
        }
        for (qsizetype i = 0; i + 1 < m_t.size(); ++i) {
            if (m_t[i].is(";"))
                throw OracleError("ORA-00933: SQL command not properly ended (one statement at a time)");
        }
    }

    void computeDepths() {
        m_depth.resize(m_t.size());
        int depth = 0;
        for (qsizetype i = 0; i < m_t.size(); ++i) {
            if (m_t[i].is(")"))
                --depth;
            m_depth[i] = depth;
            if (m_t[i].is("("))
                ++depth;
        }
    }

    /// The last token of the unit starting at i: a parenthesised group, a CASE ... END, or the token itself.
    qsizetype unitEnd(qsizetype i) const {
        if (is(i, "("))
            return m_match[i];
        if (is(i, "CASE")) {
            int nested = 0;
            for (qsizetype k = i; k < last(); k = unitEndInner(k) + 1) {
                if (is(k, "CASE"))
                    ++nested;
                else if (is(k, "END") && --nested == 0)
                    return k;
            }
            throw OracleError("ORA-00905: missing keyword (CASE without END)");
        }
        return i;
    }
    qsizetype unitEndInner(qsizetype i) const { return is(i, "(") ? m_match[i] : i; }

    /// The first token of the unit ending at i (inverse of unitEnd).
    qsizetype unitStart(qsizetype i) const {
        if (is(i, ")"))
            return m_match[i];
        if (is(i, "END")) {
            int nested = 0;
            for (qsizetype k = i; k >= 0; k = (is(k, ")") ? m_match[k] : k) - 1) {
                if (is(k, "END"))
                    ++nested;
                else if (is(k, "CASE") && --nested == 0)
                    return k;
            }
        }
        return i;
    }

    /// Splits [begin, end] at commas that are not nested.
    QList<std::pair<qsizetype, qsizetype>> splitCommas(qsizetype begin, qsizetype end) const {
        QList<std::pair<qsizetype, qsizetype>> parts;
        qsizetype start = begin;
        for (qsizetype k = begin; k <= end; k = unitEnd(k) + 1) {
            if (is(k, ",")) {
                parts.append({start, k - 1});
                start = k + 1;
            }
        }
        if (start <= end)
            parts.append({start, end});
        return parts;
    }

    /// Last index of the dotted name starting at i (a.b.c).
    qsizetype chainEnd(qsizetype i) const {
        while (is(i + 1, ".") && (isName(i + 2) || is(i + 2, "*")))
            i += 2;
        return i;
    }
    qsizetype chainStart(qsizetype i) const {
        while (is(i - 1, ".") && isName(i - 2))
            i -= 2;
        return i;
    }
    QString chainName(qsizetype begin, qsizetype end) const {
        QStringList parts;
        for (qsizetype k = begin; k <= end; k += 2)
            parts.append(t(k).upper);
        return parts.join(u'.');
    }

    // --- unsupported constructs ----------------------------------------------------------------------------
    void rejectUnsupported() const {
        if (is(0, "MERGE"))
            unsupported("MERGE");
        for (qsizetype i = 0; i < last(); ++i) {
            if (is(i, "(") && is(i + 1, "+") && is(i + 2, ")"))
                unsupported("the outer join operator (+); write LEFT JOIN");
            if ((is(i, "CONNECT") && is(i + 1, "BY")) || (is(i, "START") && is(i + 1, "WITH")) ||
                is(i, "PRIOR"))
                unsupported("CONNECT BY");
            if ((is(i, "PIVOT") || is(i, "UNPIVOT")) && is(i + 1, "("))
                unsupported(t(i).upper);
            if (is(i, "ROWNUM"))
                unsupported("ROWNUM");
            if (t(i).kind == TokenKind::Bind && t(i).upper.isEmpty())
                throw OracleError("ORA-01745: invalid host/bind variable name");
        }
    }

    // --- single tokens -------------------------------------------------------------------------------------
    void rewriteToken(qsizetype i) {
        const Token& token = t(i);
        switch (token.kind) {
        case TokenKind::Bind:
            set(i, "?" + QString::number(bindNumber(token.upper)));
            break;
        case TokenKind::String:
            if (token.upper.isEmpty())
                set(i, "NULL"); // Oracle reads an empty text as NULL
            break;
        case TokenKind::Operator:
            if (token.is("/"))
                set(i, "* 1.0 /"); // Oracle divides numbers exactly; SQLite would divide integers
            else if (token.is("?"))
                set(i, "?" + QString::number(bindNumber(u'?' + QString::number(m_positional++))));
            break;
        case TokenKind::Identifier:
            rewriteWord(i);
            break;
        default:
            break;
        }
    }

    int bindNumber(const QString& name) {
        qsizetype index = m_binds.indexOf(name);
        if (index < 0) {
            m_binds.append(name);
            index = m_binds.size() - 1;
        }
        return int(index) + 1;
    }

    bool standalone(qsizetype i) const { return !is(i - 1, ".") && !is(i + 1, ".") && !is(i + 1, "("); }

    void rewriteWord(qsizetype i) {
        const QString& word = t(i).upper;
        if (ClockWords.contains(word) && standalone(i))
            set(i, "?" + QString::number(bindNumber(ClockBind))); // one clock reading per execution
        else if (word == u"USER" && standalone(i))
            set(i, "KORVA_USER()");
        else if (word == u"MINUS")
            set(i, "EXCEPT");
        else if (word == u"UNIQUE" && is(i - 1, "SELECT"))
            set(i, "DISTINCT");
        else if (word == u"INTERVAL" && t(i + 1).kind == TokenKind::String)
            rewriteInterval(i);
        else if ((word == u"DATE" || word == u"TIMESTAMP") && t(i + 1).kind == TokenKind::String)
            rewriteDateLiteral(i);
    }

    void rewriteInterval(qsizetype i) {
        bool ok = false;
        const double amount = t(i + 1).upper.trimmed().toDouble(&ok);
        const QString unit = t(i + 2).upper;
        static const QHash<QString, QString> Divisors = {
            {"DAY", ""}, {"HOUR", "/24.0"}, {"MINUTE", "/1440.0"}, {"SECOND", "/86400.0"}};
        if (!t(i + 2).isIdentifier() || !Divisors.contains(unit) || is(i + 3, "(") || is(i + 3, "TO"))
            unsupported("INTERVAL '" + t(i + 1).upper + "' " + unit);
        if (!ok)
            throw OracleError("ORA-01867: the interval is invalid");
        set(i, "(" + QString::number(amount, 'g', 17) + Divisors[unit] + ")");
        set(i + 1, {});
        set(i + 2, {});
    }

    void rewriteDateLiteral(qsizetype i) {
        const QString text = t(i + 1).upper.trimmed();
        const bool hasTime = text.contains(u':');
        const double days = dates::parse(text.left(19), hasTime ? "YYYY-MM-DD HH24:MI:SS" : "YYYY-MM-DD");
        set(i, QString::number(days, 'g', 17));
        set(i + 1, {});
    }

    // --- sequences -----------------------------------------------------------------------------------------
    /// [schema.]sequence.NEXTVAL and .CURRVAL become KORVA_SEQUENCE('[SCHEMA.]SEQUENCE', 'NEXTVAL').
    void rewriteSequenceReferences() {
        for (qsizetype i = 2; i < last(); ++i) {
            if (!(is(i, "NEXTVAL") || is(i, "CURRVAL")) || !is(i - 1, ".") || !isName(i - 2) ||
                is(i + 1, "("))
                continue;
            const qsizetype begin = chainStart(i - 2);
            set(begin, "KORVA_SEQUENCE(" + sqlString(chainName(begin, i - 2)) + ", '" + t(i).upper + "')");
            for (qsizetype k = begin + 1; k <= i; ++k)
                set(k, {});
        }
    }

    // --- package functions ---------------------------------------------------------------------------------
    void rewritePackageCalls() {
        for (qsizetype i = 0; i < last(); ++i) {
            if (!t(i).isIdentifier() || is(i - 1, ".") || m_changed[i])
                continue;
            const qsizetype end = chainEnd(i);
            const bool call = is(end + 1, "(");
            const int parts = int(end - i) / 2 + 1;
            if (!call && parts < 2) {
                continue;
            }
            const QString name = chainName(i, end);
            const auto def = registry::function(name);
            if (!def) {
                if (call && parts >= 2 && !namesObject(i - 1))
                    throw OracleError(QString("ORA-00904: \"%1\": invalid identifier").arg(name));
                i = end;
                continue;
            }
            set(i, "KORVA_CALL(" + sqlString(def->name) + (call ? QString() : QString(")")));
            for (qsizetype k = i + 1; k <= end; ++k)
                set(k, {});
            if (call)
                set(end + 1, m_match[end + 1] == end + 2 ? QString() : QString(","));
            i = end;
        }
    }

    /// Whether the word before a name says it names a table or view (`INSERT INTO s.t (a, b)`).
    bool namesObject(qsizetype i) const {
        static const QSet<QString> Words = {"TABLE", "INTO", "REFERENCES", "ON", "VIEW", "INDEX", "EXISTS"};
        return i >= 0 && t(i).isIdentifier() && Words.contains(t(i).upper);
    }

    // --- functions whose meaning depends on whether their argument is a date
    // --------------------------------
    void rewriteTypedFunctions() {
        for (qsizetype i = 0; i < last(); ++i) {
            if (m_changed[i] || !t(i).isIdentifier() || !is(i + 1, "(") || is(i - 1, "."))
                continue;
            const QString& name = t(i).upper;
            if (name != u"TO_CHAR" && name != u"TRUNC")
                continue;
            const auto args = splitCommas(i + 2, m_match[i + 1] - 1);
            if (args.isEmpty())
                continue;
            bool date = isDateExpr(args[0].first, args[0].second);
            if (!date && args.size() > 1 && t(args[1].first).kind == TokenKind::String &&
                args[1].first == args[1].second) {
                const QString format = t(args[1].first).upper;
                date = name == u"TRUNC" || !(format.contains(u'9') || format.contains(u'0'));
            }
            if (date)
                set(i, name == u"TRUNC" ? "KORVA_TRUNC_DATE" : "KORVA_TO_CHAR_DATE");
        }
    }

    // --- statement shapes ----------------------------------------------------------------------------------
    void rewriteDeleteWithoutFrom() {
        if (is(0, "DELETE") && !is(1, "FROM"))
            m_suffix[0] += " FROM";
    }

    void dropForUpdate() {
        for (qsizetype i = 0; i < last(); ++i) {
            if (m_depth[i] == 0 && is(i, "FOR") && is(i + 1, "UPDATE")) {
                for (qsizetype k = i; k < last(); ++k)
                    set(k, {});
                return;
            }
        }
    }

    // --- concatenation: Oracle treats NULL as an empty text and an empty result as NULL
    // ---------------------
    qsizetype primaryEnd(qsizetype i) const {
        while (is(i, "+") || is(i, "-"))
            ++i;
        if (is(i, "(") || is(i, "CASE"))
            return unitEnd(i);
        if (is(i, "INTERVAL") && t(i + 1).kind == TokenKind::String)
            return i + 2;
        if ((is(i, "DATE") || is(i, "TIMESTAMP")) && t(i + 1).kind == TokenKind::String)
            return i + 1;
        if (t(i).isIdentifier() || t(i).kind == TokenKind::QuotedIdentifier) {
            const qsizetype end = chainEnd(i);
            return is(end + 1, "(") ? m_match[end + 1] : end;
        }
        return i;
    }

    qsizetype operandEnd(qsizetype i) const {
        qsizetype end = primaryEnd(i);
        while (is(end + 1, "*") || is(end + 1, "/"))
            end = primaryEnd(end + 2);
        return end;
    }

    qsizetype primaryStart(qsizetype i) const {
        qsizetype start = i;
        if (is(i, ")")) {
            start = m_match[i];
            if (t(start - 1).isIdentifier() && !isKeyword(start - 1))
                start = chainStart(start - 1);
        } else if (is(i, "END")) {
            start = unitStart(i);
        } else if (t(i).isIdentifier() || t(i).kind == TokenKind::QuotedIdentifier) {
            start = chainStart(i);
            if (is(start - 2, "INTERVAL") && t(start - 1).kind == TokenKind::String)
                start -= 2;
        } else if (t(i).kind == TokenKind::String && (is(i - 1, "DATE") || is(i - 1, "TIMESTAMP"))) {
            start = i - 1;
        }
        const bool signAllowed = start < 2 ||
                                 (t(start - 2).kind == TokenKind::Operator && !is(start - 2, ")")) ||
                                 isKeyword(start - 2);
        if ((is(start - 1, "-") || is(start - 1, "+")) && signAllowed)
            --start;
        return start;
    }

    qsizetype operandStart(qsizetype i) const {
        qsizetype start = primaryStart(i);
        while (is(start - 1, "*") || is(start - 1, "/"))
            start = primaryStart(start - 2);
        return start;
    }

    void wrapConcatOperand(qsizetype begin, qsizetype end) {
        if (isDateExpr(begin, end)) {
            m_prefix[begin] = "KORVA_TO_CHAR_DATE(" + m_prefix[begin];
            m_suffix[end] += ")";
        }
    }

    void rewriteConcatenations() {
        QSet<qsizetype> done;
        for (qsizetype i = 0; i < last(); ++i) {
            if (!is(i, "||") || done.contains(i))
                continue;
            const qsizetype start = operandStart(i - 1);
            wrapConcatOperand(start, i - 1);
            qsizetype op = i;
            qsizetype end = i;
            for (;;) {
                done.insert(op);
                set(op, ",");
                const qsizetype operandBegin = op + 1;
                end = operandEnd(operandBegin);
                wrapConcatOperand(operandBegin, end);
                if (!is(end + 1, "||"))
                    break;
                op = end + 1;
            }
            m_prefix[start] = "KORVA_CONCAT(" + m_prefix[start];
            m_suffix[end] += ")";
            m_changed[start] = true;
        }
    }

    // --- select lists --------------------------------------------------------------------------------------
    QList<Item> selectItems(qsizetype select) const {
        qsizetype begin = select + 1;
        if (is(begin, "DISTINCT") || is(begin, "ALL") || is(begin, "UNIQUE"))
            ++begin;
        qsizetype end = begin;
        while (end < last() && !is(end, ")") && !is(end, ";") &&
               !(t(end).isIdentifier() && SelectListEnds.contains(t(end).upper)))
            end = unitEnd(end) + 1;
        QList<Item> items;
        for (const auto& [b, e] : splitCommas(begin, end - 1))
            items.append(describeItem(b, e));
        return items;
    }

    Item describeItem(qsizetype b, qsizetype e) const {
        Item item{b, e, e, false, false};
        item.star = is(e, "*") && (b == e || is(e - 1, "."));
        if (e > b && !item.star) {
            const bool aliasToken =
                t(e).kind == TokenKind::QuotedIdentifier || (t(e).isIdentifier() && !isKeyword(e));
            const bool endsExpression = t(e - 1).kind != TokenKind::Operator || is(e - 1, ")");
            if (aliasToken && !is(e - 1, ".") && !is(e - 2, "INTERVAL") &&
                (is(e - 1, "AS") || endsExpression)) {
                item.hasAlias = true;
                item.exprEnd = is(e - 1, "AS") ? e - 2 : e - 1;
            }
        }
        return item;
    }

    bool isPlainColumn(const Item& item) const {
        if (!isName(item.begin) || chainEnd(item.begin) != item.exprEnd)
            return false;
        for (qsizetype k = item.begin; k <= item.exprEnd; ++k) {
            if (m_changed[k])
                return false;
        }
        return true;
    }

    /// Oracle names an expression column after its text: upper case outside quotes, blanks removed.
    QString oracleColumnName(const Item& item) const {
        QString name;
        for (qsizetype k = item.begin; k <= item.exprEnd; ++k)
            name += t(k).isIdentifier() ? t(k).upper : sql::tokenText(m_src, t(k));
        return name;
    }

    void nameSelectItems() {
        for (qsizetype i = 0; i < last(); ++i) {
            if (!is(i, "SELECT"))
                continue;
            for (const Item& item : selectItems(i)) {
                if (item.star || item.hasAlias || isPlainColumn(item))
                    continue;
                m_suffix[item.exprEnd] += " AS " + quotedName(oracleColumnName(item));
            }
        }
    }

    // --- which expressions are dates -----------------------------------------------------------------------
    bool endsOperand(qsizetype i) const {
        const TokenKind kind = t(i).kind;
        return is(i, ")") || kind == TokenKind::QuotedIdentifier || kind == TokenKind::String ||
               kind == TokenKind::Number || kind == TokenKind::Bind ||
               (t(i).isIdentifier() && !isKeyword(i)) || is(i, "END");
    }

    bool isDateExpr(qsizetype b, qsizetype e) const {
        if (b > e)
            return false;
        // Additive terms: a date plus or minus numbers is a date, a date minus a date is a number.
        int dateSign = 0;
        int sign = 1;
        qsizetype termBegin = b;
        bool split = false;
        for (qsizetype k = b; k <= e; k = unitEnd(k) + 1) {
            if ((is(k, "+") || is(k, "-")) && k > b && endsOperand(k - 1)) {
                if (isDateTerm(termBegin, k - 1))
                    dateSign += sign;
                sign = is(k, "+") ? 1 : -1;
                termBegin = k + 1;
                split = true;
            }
        }
        if (!split)
            return isDateTerm(b, e);
        if (isDateTerm(termBegin, e))
            dateSign += sign;
        return dateSign == 1;
    }

    bool isDateTerm(qsizetype b, qsizetype e) const {
        while (b < e && (is(b, "+") || is(b, "-")))
            ++b;
        for (qsizetype k = b; k <= e; k = unitEnd(k) + 1) {
            if (is(k, "*") || is(k, "/") || is(k, "||"))
                return false;
        }
        if (is(b, "(") && m_match[b] == e)
            return isDateExpr(b + 1, e - 1);
        if (b == e && t(b).isIdentifier() && ClockWords.contains(t(b).upper))
            return true;
        if ((is(b, "DATE") || is(b, "TIMESTAMP")) && e == b + 1 && t(e).kind == TokenKind::String)
            return true;
        if (is(b, "CASE") && unitEnd(b) == e)
            return isDateCase(b, e);
        if (!isName(b))
            return false;
        const qsizetype nameEnd = chainEnd(b);
        if (nameEnd == e)
            return m_isDateColumn && m_isDateColumn(t(e).upper);
        if (is(nameEnd + 1, "(") && m_match[nameEnd + 1] == e && nameEnd == b)
            return isDateCall(t(b).upper, nameEnd + 1);
        return false;
    }

    bool isDateCall(const QString& name, qsizetype open) const {
        static const QSet<QString> DateResults = {"TO_DATE", "ADD_MONTHS", "LAST_DAY", "NEXT_DAY",
                                                  "NEW_TIME"};
        static const QSet<QString> FirstArgument = {"TRUNC", "ROUND", "NVL", "COALESCE", "GREATEST",
                                                    "LEAST", "MAX",   "MIN", "NULLIF"};
        if (DateResults.contains(name))
            return true;
        const auto args = splitCommas(open + 1, m_match[open] - 1);
        const auto argIsDate = [&](int n) {
            return n < args.size() && isDateExpr(args[n].first, args[n].second);
        };
        if (FirstArgument.contains(name))
            return argIsDate(0);
        if (name == u"NVL2")
            return argIsDate(1);
        if (name == u"DECODE")
            return argIsDate(2);
        if (name == u"CAST" && args.size() == 1) {
            const qsizetype typeName = args[0].second;
            return is(typeName - 1, "AS") && (is(typeName, "DATE") || is(typeName, "TIMESTAMP"));
        }
        return false;
    }

    bool isDateCase(qsizetype b, qsizetype e) const {
        for (qsizetype k = b + 1; k < e; k = unitEnd(k) + 1) {
            if (is(k, "THEN") || is(k, "ELSE")) {
                qsizetype end = k + 1;
                while (end < e && !is(end, "WHEN") && !is(end, "ELSE") && !is(end, "END"))
                    end = unitEnd(end) + 1;
                return isDateExpr(k + 1, end - 1);
            }
        }
        return false;
    }

    qsizetype outermostSelect() const {
        qsizetype first = -1;
        for (qsizetype i = 0; i < last(); ++i) {
            if (is(i, "SELECT")) {
                if (m_depth[i] == 0)
                    return i;
                if (first < 0)
                    first = i;
            }
        }
        return first;
    }

    /// The select inside "SELECT * FROM (subquery) [alias]" when that is the whole from clause.
    qsizetype derivedSelect(qsizetype select) const {
        qsizetype from = select + 2;
        if (!is(from, "FROM") || !is(from + 1, "("))
            return -1;
        qsizetype inner = from + 2;
        while (is(inner, "("))
            ++inner;
        if (!is(inner, "SELECT"))
            return -1;
        qsizetype after = m_match[from + 1] + 1;
        if (isName(after))
            ++after;
        const bool alone = after >= last() || is(after, ")") ||
                           (t(after).isIdentifier() && SelectListEnds.contains(t(after).upper));
        return alone ? inner : -1;
    }

    DateHints dateHints() const {
        DateHints hints;
        qsizetype select = outermostSelect();
        if (select < 0 || (!is(0, "SELECT") && !is(0, "WITH") && !is(0, "(")))
            return hints;
        auto items = selectItems(select);
        while (items.size() == 1 && items[0].star && items[0].begin == items[0].end) {
            const qsizetype inner = derivedSelect(select);
            if (inner < 0)
                break;
            select = inner;
            items = selectItems(select);
        }
        QList<bool>* target = &hints.leading;
        for (const Item& item : items) {
            if (item.star) {
                hints.hasStar = true;
                hints.trailing.clear();
                target = &hints.trailing;
                continue;
            }
            const bool plain = isName(item.begin) && chainEnd(item.begin) == item.exprEnd &&
                               !ClockWords.contains(t(item.begin).upper);
            target->append(!plain && isDateExpr(item.begin, item.exprEnd));
        }
        return hints;
    }

    QString output() const {
        QString text;
        text.reserve(m_src.size() + 64);
        for (qsizetype i = 0; i <= last(); ++i) {
            text += QStringView(m_src).mid(m_t[i].triviaBegin, m_t[i].begin - m_t[i].triviaBegin);
            if (i < last())
                text += m_prefix[i] + m_out[i] + m_suffix[i];
        }
        return text;
    }

    const QString& m_src;
    const DateColumnLookup& m_isDateColumn;
    QList<Token> m_t;
    QList<qsizetype> m_match;
    QList<int> m_depth;
    QStringList m_out, m_prefix, m_suffix;
    QList<bool> m_changed;
    QStringList m_binds;
    int m_positional = 1;
};

} // namespace

RewrittenSql rewrite(const QString& oracleSql, const DateColumnLookup& isDateColumn) {
    return Rewriter(oracleSql, isDateColumn).run();
}

} // namespace korva::engine::dialect
