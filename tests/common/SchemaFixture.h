#pragma once
// A new embedded database with the host schema in a temporary folder; optionally a host connection
// attached to the registered database "Data_Base".

#include "database/EngineApi.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

class SchemaFixture {
public:
    SchemaFixture() {
        korva::engine::registerDriver();
        korva::engine::createDatabase(m_dir.path(), false);
    }
    ~SchemaFixture() { disconnect(); }

    QString folder() const { return m_dir.path(); }
    QSqlDatabase& sql() { return m_sql; }

    /// A host connection of its own on the folder, as `user`.
    QSqlDatabase& connect(const QString& user = QStringLiteral("ADMIN")) {
        disconnect();
        m_name = QUuid::createUuid().toString();
        QSqlDatabase sql = QSqlDatabase::addDatabase(korva::engine::DriverName, m_name);
        sql.setDatabaseName(folder());
        sql.setUserName(user);
        if (!sql.open())
            throw korva::db::DatabaseError::fromSqlError(sql.lastError());
        m_sql = sql;
        return m_sql;
    }

    /// Runs Oracle text on the host connection with named binds.
    void exec(const QString& text, const QVariantMap& binds = {}) {
        QSqlQuery q(m_sql);
        if (!q.prepare(text))
            throw korva::db::DatabaseError::fromSqlError(q.lastError());
        for (auto it = binds.begin(); it != binds.end(); ++it)
            q.bindValue(u':' + it.key(), it.value());
        if (!q.exec())
            throw korva::db::DatabaseError::fromSqlError(q.lastError());
    }

    QVariant value(const QString& text) {
        QSqlQuery q(m_sql);
        if (!q.exec(text))
            throw korva::db::DatabaseError::fromSqlError(q.lastError());
        return q.next() ? q.value(0) : QVariant();
    }

private:
    void disconnect() {
        if (m_name.isEmpty())
            return;
        m_sql = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

    QTemporaryDir m_dir;
    QString m_name;
    QSqlDatabase m_sql;
};

/// The schema with a host connection attached to "Data_Base", as the helpers expect it.
class AttachedFixture : public SchemaFixture {
public:
    AttachedFixture() { db.attach(&connect()); }
    ~AttachedFixture() { db.detach(); }

    korva::db::Database db{QStringLiteral("Data_Base")};
};
