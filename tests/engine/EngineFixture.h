#pragma once
// An open KORVASQLITE connection on a temporary folder (or in memory), with helpers that run Oracle text.

#include "database/EngineApi.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

class EngineFixture {
public:
    /// inMemory opens ":memory:"; otherwise a fresh temporary folder.
    explicit EngineFixture(bool inMemory = true, const QString& user = QStringLiteral("tester"));
    ~EngineFixture();
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    QSqlDatabase& db() { return m_db; }
    QString folder() const { return m_dir.path(); }
    korva::engine::Session& session() { return korva::engine::sessionOf(m_db); }

    /// Runs text through QSqlQuery with named binds; fails the test with the database's message.
    void exec(const QString& sql, const QVariantMap& binds = {});
    /// Every row of a select run through QSqlQuery.
    QList<QVariantList> rows(const QString& sql, const QVariantMap& binds = {});
    QVariant value(const QString& sql, const QVariantMap& binds = {});
    /// The database text of the error the statement raises; empty when it succeeds.
    QString errorOf(const QString& sql, const QVariantMap& binds = {});

    /// Puts SYSDATE on a known moment by setting the clock offset from the local clock.
    void setSysdate(const QDateTime& moment);

private:
    QTemporaryDir m_dir;
    QString m_name;
    QSqlDatabase m_db;
};
