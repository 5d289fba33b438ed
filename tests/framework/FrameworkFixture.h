#pragma once
// An embedded database in a temporary folder behind "Data_Base", with a small table of items, and the
// rights of the connected user.
#include "database/DatabaseFolder.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

class FrameworkFixture {
public:
    FrameworkFixture();
    ~FrameworkFixture();

    /// Runs SQLite text on the connection (fixtures, checks).
    void exec(const QString& sql, const QVariantList& params = {});
    /// First column of the first row of a SQLite select; null when there is none.
    QVariant value(const QString& sql, const QVariantList& params = {});
    /// Replaces the items with `count` rows: ID 1..count, NOME "Item n", DATA 2024-01-n, VALOR n * 10.
    void fillItems(int count);
    /// Rights of the connected user: true forbids.
    void setRights(bool noInsert, bool noUpdate, bool noDelete);

    /// The connected user's company with this logo (PNG bytes; empty for none).
    void setLogo(const QByteArray& png);

    korva::db::Database& database() { return m_database; }

    /// The list query's text: the items wrapped so that conditions and sorts can be appended.
    static QStringList listSql();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<korva::engine::Connection> m_connection;
    korva::db::Database m_database{QStringLiteral("Data_Base")};
};
