#pragma once
// Rewriting of a list query's text around its marker lines: the sort of a title click, and the split
// of the text into base select and sort that the filter builder needs. Pure text work.
#include <QString>
#include <QStringList>

namespace korva::db {
class Query;
}

namespace korva::framework {

inline const QString MarcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

/// A field name as a quoted identifier, inner double quotes doubled.
QString campoEntreAspas(const QString& campo);

/// When a title click appends the WHERE marker line before its sort.
enum class RegraWhere {
    SeAusente,  ///< only when the text holds no WHERE marker anywhere (list form)
    SemOrderBy, ///< whenever no ORDER BY marker line stood after the first line (detail form)
};

/// Replaces the last ORDER BY marker line (past the first line) and everything after it by the
/// marker and `linhaOrdem`, adding the WHERE marker line first as `regra` says.
void substituiOrdenacao(QStringList& sql, const QString& linhaOrdem, RegraWhere regra);

/// The sort of a title click on a query: its text rewritten by substituiOrdenacao, then reopened
/// under the SQL-wait cursor. A failure to reopen propagates; the text keeps the new sort.
void ordenaConsulta(korva::db::Query& query, const QString& linhaOrdem, RegraWhere regra);

/// "ORDER BY " and the quoted field, plus the direction when one is given.
QString linhaOrderBy(const QString& campo, const QString& direcao = {});

/// A list query's text divided at its marker lines (a marker on the first line does not count).
struct PartesSql {
    QStringList base;  ///< the select without the conditions and without the sort
    QStringList ordem; ///< the ORDER BY marker line and the lines after it (empty when none)
};
PartesSql separaSql(QStringList sql);

/// Index of the last line containing `marcador`; -1 when none.
int ultimaLinhaCom(const QStringList& sql, const QString& marcador);

} // namespace korva::framework
