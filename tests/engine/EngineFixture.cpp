#include "EngineFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <atomic>

namespace {

QSqlQuery prepared(QSqlDatabase& db, const QString& sql, const QVariantMap& binds) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw korva::engine::OracleError(query.lastError().databaseText());
    for (auto it = binds.begin(); it != binds.end(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (!query.exec())
        throw korva::engine::OracleError(query.lastError().databaseText());
    return query;
}

} // namespace

EngineFixture::EngineFixture(bool inMemory, const QString& user) {
    static std::atomic<int> counter{0};
    korva::engine::registerDriver();
    m_name = QString("engine-test-%1").arg(++counter);
    m_db = QSqlDatabase::addDatabase(korva::engine::DriverName, m_name);
    m_db.setDatabaseName(inMemory ? QStringLiteral(":memory:") : m_dir.path());
    m_db.setUserName(user);
    if (!m_db.open())
        qFatal("cannot open the test database: %s", qPrintable(m_db.lastError().text()));
}

EngineFixture::~EngineFixture() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void EngineFixture::exec(const QString& sql, const QVariantMap& binds) {
    try {
        prepared(m_db, sql, binds);
    } catch (const korva::engine::OracleError& e) {
        QFAIL(qPrintable(sql + "\n-> " + e.text()));
    }
}

QList<QVariantList> EngineFixture::rows(const QString& sql, const QVariantMap& binds) {
    QList<QVariantList> result;
    try {
        QSqlQuery query = prepared(m_db, sql, binds);
        const int columns = query.record().count();
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < columns; ++i)
                row.append(query.value(i));
            result.append(row);
        }
    } catch (const korva::engine::OracleError& e) {
        qWarning("%s\n-> %s", qPrintable(sql), qPrintable(e.text()));
        throw;
    }
    return result;
}

QVariant EngineFixture::value(const QString& sql, const QVariantMap& binds) {
    const auto all = rows(sql, binds);
    return all.isEmpty() ? QVariant() : all.first().value(0);
}

QString EngineFixture::errorOf(const QString& sql, const QVariantMap& binds) {
    try {
        prepared(m_db, sql, binds);
        return {};
    } catch (const korva::engine::OracleError& e) {
        return e.text();
    }
}

void EngineFixture::setSysdate(const QDateTime& moment) {
    const double minutes = QDateTime::currentDateTime().secsTo(moment) / 60.0;
    korva::engine::setClockOffset(m_db, minutes);
}
