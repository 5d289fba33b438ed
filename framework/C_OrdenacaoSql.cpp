/*
 * Treats a query's text as a list of lines and cuts it at the marker comments, searching from the
 * end. Sorting drops the old tail, appends a new one and reopens the query; splitting only returns
 * the pieces.
 */
#include "framework/C_OrdenacaoSql.h"

#include "platform/db/Query.h"
#include "platform/ui/Desktop.h"

namespace korva::framework {

QString campoEntreAspas(const QString& campo) {
    QString quoted = campo;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int ultimaLinhaCom(const QStringList& sql, const QString& marcador) {
    for (int i = int(sql.size()) - 1; i >= 0; --i)
        if (sql[i].contains(marcador))
            return i;
    return -1;
}

void substituiOrdenacao(QStringList& sql, const QString& linhaOrdem, RegraWhere regra) {
    // Tested before the cut, which could remove a WHERE marker standing below the ORDER BY one.
    const bool tinhaWhere = sql.join(QLatin1Char('\n')).contains(MarcadorWhere);
    const int orderBy = ultimaLinhaCom(sql, MarcadorOrderBy);
    if (orderBy > 0)
        sql.erase(sql.begin() + orderBy, sql.end());
    const bool poeWhere = regra == RegraWhere::SeAusente ? !tinhaWhere : orderBy <= 0;
    if (poeWhere)
        sql.append(MarcadorWhere);
    sql.append(MarcadorOrderBy);
    sql.append(linhaOrdem);
}

void ordenaConsulta(korva::db::Query& query, const QString& linhaOrdem, RegraWhere regra) {
    const korva::ui::WaitCursor espera;
    QStringList sql = query.sql();
    substituiOrdenacao(sql, linhaOrdem, regra);
    query.setSql(sql);
    query.open();
}

QString linhaOrderBy(const QString& campo, const QString& direcao) {
    QString linha = QStringLiteral("ORDER BY ") + campoEntreAspas(campo);
    if (!direcao.isEmpty())
        linha += QLatin1Char(' ') + direcao;
    return linha;
}

PartesSql separaSql(QStringList sql) {
    PartesSql partes;
    const int where = ultimaLinhaCom(sql, MarcadorWhere);
    const int orderBy = ultimaLinhaCom(sql, MarcadorOrderBy);
    if (orderBy > 0) {
        partes.ordem = sql.mid(orderBy);
        sql.erase(sql.begin() + orderBy, sql.end());
    }
    // The index dates from before the cut; a WHERE marker below the sort is already gone, and the
    // size test skips it.
    if (where > 0 && where < sql.size())
        sql.erase(sql.begin() + where, sql.end());
    partes.base = std::move(sql);
    return partes;
}

} // namespace korva::framework
