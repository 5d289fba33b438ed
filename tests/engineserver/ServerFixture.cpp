#include "ServerFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <stdexcept>

using namespace korva::engine;

namespace {

QString run(QSqlQuery& query, const QString& sql, const QVariantMap& binds) {
    if (!query.prepare(sql))
        return query.lastError().text();
    for (auto it = binds.begin(); it != binds.end(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    return query.exec() ? QString() : query.lastError().text();
}

} // namespace

ServerFixture::ServerFixture(bool demo, const QString& user) {
    createDatabase(m_dir.path(), demo, false);
    m_connection = std::make_unique<Connection>(m_dir.path(), user);
}

void ServerFixture::exec(const QString& sql, const QVariantMap& binds) {
    QSqlQuery query(db());
    const QString error = run(query, sql, binds);
    if (!error.isEmpty())
        throw std::runtime_error((error + QStringLiteral(" [") + sql + QLatin1Char(']')).toStdString());
}

QList<QVariantList> ServerFixture::rows(const QString& sql, const QVariantMap& binds) {
    QSqlQuery query(db());
    const QString error = run(query, sql, binds);
    if (!error.isEmpty())
        throw std::runtime_error((error + QStringLiteral(" [") + sql + QLatin1Char(']')).toStdString());
    QList<QVariantList> result;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

QVariant ServerFixture::value(const QString& sql, const QVariantMap& binds) {
    const QList<QVariantList> result = rows(sql, binds);
    return result.isEmpty() ? QVariant() : result.first().first();
}

QString ServerFixture::errorOf(const QString& sql, const QVariantMap& binds) {
    QSqlQuery query(db());
    return run(query, sql, binds);
}

std::unique_ptr<Connection> ServerFixture::connect(const QString& user) const {
    return std::make_unique<Connection>(m_dir.path(), user);
}

int ServerFixture::addResource(const QString& target) {
    exec("INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME) SELECT 1, 'TESTE' FROM DUAL WHERE "
         "NOT EXISTS "
         "(SELECT 1 FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = 1)");
    exec("INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_API, NOME_RECURSO, FORMA_CONSUMO, METODO, "
         "STORED_PROCEDURE) VALUES (1, 'Teste', 'P', 'D', :alvo)",
         {{"alvo", target}});
    return value("SELECT MAX(ID_INTEGRACAO_RECURSO) FROM KORVA_MAT.INTEGRACAO_RECURSO").toInt();
}

double sysdays(Session& session) {
    return toDays(session.sysdate());
}
