#pragma once
// An embedded database folder as applications and tests use it: existence, an open connection, settings.

#include "database/EngineApi.h"

#include <QSqlDatabase>

namespace korva::engine {

/// Paths of the files the driver keeps in a database folder: the dictionary first, then one per schema.
QStringList databaseFiles(const QString& folder);

/// True when the folder holds an embedded database (its dictionary file exists).
bool holdsDatabase(const QString& folder);

/// The folder's settings file (INI), beside the database files.
QString settingsPath(const QString& folder);

/// The password of the role KORVA_USER: KORVA_ROLE_PASSWORD when set, else the one createDatabase
/// generated into the folder's settings.
QString rolePassword(const QString& folder);

/// An open KORVASQLITE connection on a database folder as `user`; closed and removed on destruction.
class Connection {
public:
    /// Throws OracleError when the folder cannot be opened; `create` allows a folder without a database.
    Connection(const QString& folder, const QString& user, bool create = false);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QSqlDatabase& db() { return m_db; }
    Session& session() { return sessionOf(m_db); }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace korva::engine
