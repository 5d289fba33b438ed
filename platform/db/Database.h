#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace korva::db {

class Query;

/// A named database of the library, found by name without regard to case. It either attaches to a
/// connection the host opened (sharing its session) or opens one of its own from its parameter list.
///
/// Opening its own connection: driver "ORACLE" is Qt's QOCI with the SERVER NAME parameter as the
/// database name. Deployment environment variables override that: KORVA_SQL_DRIVER names another Qt
/// driver (e.g. KORVASQLITE) and KORVA_SQL_DATABASE its database name (e.g. a database folder). The
/// user and password are the USER NAME and PASSWORD parameters.
class Database {
public:
    explicit Database(const QString& databaseName = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Registry name ("Data_Base"); renaming closes the data sets and the own connection.
    QString databaseName() const;
    void setDatabaseName(const QString& name);
    /// The registered database of that name, without regard to case; nullptr when none.
    static Database* find(const QString& name);
    /// As find(), but throws DatabaseError when there is none.
    static Database& byName(const QString& name);

    QString driverName() const;
    void setDriverName(const QString& driver);
    bool loginPrompt() const;
    void setLoginPrompt(bool prompt);

    /// Parameter list, "NAME=value" lines in their order.
    QStringList params() const;
    void setParams(const QStringList& lines);
    /// Value of one parameter (name without regard to case); empty when missing.
    QString param(const QString& name) const;
    void setParam(const QString& name, const QString& value);

    /// Shares the host's open session; runs no after-connect step. Closes an own connection first.
    void attach(QSqlDatabase* host);
    /// Forgets the host's connection (never closes it) after closing the data sets.
    void detach();
    bool attached() const;

    /// Opens an own connection from the parameter list, then runs afterConnect. When afterConnect
    /// throws, the connection is closed again and the error propagates.
    void open();
    /// Closes the data sets and the own connection (an attached host connection stays open).
    void close();
    /// Attached, or own connection open.
    bool connected() const;
    /// The connection queries run on; opens an own connection when neither attached nor open.
    QSqlDatabase connection();

    /// Runs right after an own connection opened (never on attach).
    std::function<void(Database&)> afterConnect;

    bool inTransaction() const;
    void startTransaction();
    void commit();
    void rollback();

    /// Closes every open query on this database.
    void closeDataSets();

    /// Every open query reads its remaining rows, so that a statement changing them leaves the rows
    /// of a result read halfway as they were (and a rollback does not cut it short).
    void finishReads();

    /// Bookkeeping of open queries (for closeDataSets).
    void registerDataSet(Query* query);
    void unregisterDataSet(Query* query);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace korva::db
