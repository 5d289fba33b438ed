#pragma once
// An in-memory embedded database attached to the registered database "Data_Base".

#include "database/EngineApi.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

class DbFixture {
public:
    DbFixture() : m_name(QUuid::createUuid().toString()) {
        korva::engine::registerDriver();
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(korva::engine::DriverName, m_name);
            sql.setDatabaseName(QStringLiteral(":memory:"));
            sql.setUserName(QStringLiteral("ADMIN"));
            if (!sql.open())
                throw korva::db::DatabaseError::fromSqlError(sql.lastError());
            m_sql = sql;
        }
        db.attach(&m_sql);
    }
    ~DbFixture() {
        db.detach();
        m_sql = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    QSqlDatabase& sql() { return m_sql; }

    /// Runs a statement on the host connection; throws with the database's message.
    void exec(const QString& text) {
        QSqlQuery q(m_sql);
        if (!q.exec(text))
            throw korva::db::DatabaseError::fromSqlError(q.lastError());
    }

    /// Every row of a select, as read by Qt directly.
    QList<QVariantList> rows(const QString& text) {
        QSqlQuery q(m_sql);
        if (!q.exec(text))
            throw korva::db::DatabaseError::fromSqlError(q.lastError());
        QList<QVariantList> all;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row.append(q.value(i));
            all.append(row);
        }
        return all;
    }

    korva::db::Database db{QStringLiteral("Data_Base")};

private:
    QString m_name;
    QSqlDatabase m_sql;
};
