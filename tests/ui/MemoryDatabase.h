#pragma once
// A "Data_Base" attached to an in-memory SQLite connection, for tests of views over queries.
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

struct MemoryDatabase {
    MemoryDatabase() : connectionName(QUuid::createUuid().toString()) {
        sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        sql.setDatabaseName(QStringLiteral(":memory:"));
        if (!sql.open())
            qFatal("cannot open sqlite: %s", qPrintable(sql.lastError().text()));
        database.attach(&sql);
    }
    ~MemoryDatabase() {
        database.detach();
        sql.close();
        sql = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    }
    void exec(const QString& statement) {
        QSqlQuery q(sql);
        if (!q.exec(statement))
            qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
    }
    /// An open query with cached updates (edits stay in memory).
    std::unique_ptr<korva::db::Query> open(const QString& select) {
        auto query = std::make_unique<korva::db::Query>(QStringLiteral("Data_Base"));
        query->setSql(select);
        query->setCachedUpdates(true);
        query->open();
        return query;
    }

    QString connectionName;
    QSqlDatabase sql;
    korva::db::Database database{QStringLiteral("Data_Base")};
};
