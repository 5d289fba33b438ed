/*
 * Keeps a process-wide registry of named databases and gives queries one connection to run on,
 * either the host's or one opened here on demand. Both kinds are reached through connection(),
 * where the host's takes precedence. Open queries are tracked in a list, so they can be closed
 * before their connection goes away and read to the end before a transaction starts or ends.
 */
#include "Database.h"

#include "DatabaseError.h"
#include "Query.h"

#include <QHash>
#include <QSqlError>
#include <exception>
#include <optional>

namespace korva::db {

namespace {

QHash<QString, Database*>& registry() {
    static QHash<QString, Database*> databases;
    return databases;
}

QString key(const QString& name) {
    // " Data_Base " and "DATA_BASE" both become "DATA_BASE" and so name the same entry.
    return name.trimmed().toUpper();
}

const QLatin1String OracleDriver("ORACLE");

} // namespace

struct Database::Private {
    QString name;
    QString driver = OracleDriver;
    bool loginPrompt = false;
    QStringList params;
    std::optional<QSqlDatabase> host;
    QString ownConnection; ///< Qt connection name while an own connection is open
    // Tracks only transactions started through this object; one the host began on a shared
    // connection does not show here.
    bool inTransaction = false;
    QList<Query*> dataSets;
};

Database::Database(const QString& databaseName) : d(std::make_unique<Private>()) {
    setDatabaseName(databaseName);
}

Database::~Database() {
    close();
    detach();
    if (!d->name.isEmpty() && registry().value(key(d->name)) == this)
        registry().remove(key(d->name));
}

QString Database::databaseName() const {
    return d->name;
}

void Database::setDatabaseName(const QString& name) {
    if (name == d->name)
        return;
    Database* other = name.isEmpty() ? nullptr : registry().value(key(name));
    // A change of case only, such as "data" to "DATA", finds this same object and is allowed. The
    // check comes before close(), so a refused name leaves the connection and the registration
    // untouched.
    if (other && other != this)
        throw DatabaseError(QStringLiteral("Duplicate database name '%1'").arg(name));
    close();
    if (!d->name.isEmpty())
        registry().remove(key(d->name));
    d->name = name;
    if (!name.isEmpty())
        registry().insert(key(name), this);
}

Database* Database::find(const QString& name) {
    return registry().value(key(name));
}

Database& Database::byName(const QString& name) {
    if (Database* db = find(name))
        return *db;
    throw DatabaseError(QStringLiteral("Unknown database: %1").arg(name));
}

QString Database::driverName() const {
    return d->driver;
}
void Database::setDriverName(const QString& driver) {
    d->driver = driver;
}
bool Database::loginPrompt() const {
    return d->loginPrompt;
}
void Database::setLoginPrompt(bool prompt) {
    d->loginPrompt = prompt;
}
QStringList Database::params() const {
    return d->params;
}
void Database::setParams(const QStringList& lines) {
    d->params = lines;
}

QString Database::param(const QString& name) const {
    for (const QString& line : d->params) {
        const qsizetype eq = line.indexOf(u'=');
        // The name is trimmed and compared without case, but the value is everything after the
        // first '=', spaces included. The first matching line wins, and setParam() rewrites that
        // same line in place.
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void Database::setParam(const QString& name, const QString& value) {
    for (QString& line : d->params) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq >= 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            line = name + u'=' + value;
            return;
        }
    }
    d->params.append(name + u'=' + value);
}

void Database::attach(QSqlDatabase* host) {
    close();
    detach();
    if (!host)
        return;
    // Copying a QSqlDatabase shares the underlying connection, so this is still the host's
    // session.
    d->host = *host;
    d->inTransaction = false;
}

void Database::detach() {
    closeDataSets();
    d->host.reset();
    d->inTransaction = false;
}

bool Database::attached() const {
    return d->host.has_value();
}

void Database::open() {
    if (connected())
        return;
    QString driver = d->driver;
    QString databaseName = param(QStringLiteral("SERVER NAME"));
    // KORVA_SQL_DRIVER is consulted only for the "ORACLE" driver, while KORVA_SQL_DATABASE
    // replaces the database name whatever the driver.
    if (driver.compare(OracleDriver, Qt::CaseInsensitive) == 0)
        driver = qEnvironmentVariableIsEmpty("KORVA_SQL_DRIVER") ? QStringLiteral("QOCI")
                                                                 : qEnvironmentVariable("KORVA_SQL_DRIVER");
    if (!qEnvironmentVariableIsEmpty("KORVA_SQL_DATABASE"))
        databaseName = qEnvironmentVariable("KORVA_SQL_DATABASE");

    // The object's address in hex keeps the Qt connection name unique even among unnamed
    // databases; addDatabase() would replace an existing connection of the same name.
    const QString connection = QStringLiteral("korva.db.%1.%2").arg(d->name).arg(quintptr(this), 0, 16);
    QSqlError error;
    {
        // This handle must be gone before removeDatabase() below, because Qt requires that no copy
        // of a connection is in use when it is removed. The block ends its life, and the error is
        // copied out first.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connection);
        db.setDatabaseName(databaseName);
        db.setUserName(param(QStringLiteral("USER NAME")));
        db.setPassword(param(QStringLiteral("PASSWORD")));
        if (!db.open())
            error = db.lastError();
    }
    if (error.isValid()) {
        QSqlDatabase::removeDatabase(connection);
        throw DatabaseError::fromSqlError(error);
    }
    // Recorded before afterConnect runs, so that the callback's own calls to connection() get this
    // session instead of opening another.
    d->ownConnection = connection;
    d->inTransaction = false;
    if (!afterConnect)
        return;
    try {
        afterConnect(*this);
    } catch (...) {
        // A session whose role or company could not be set must not be used.
        close();
        throw;
    }
}

void Database::close() {
    // Queries go first, while their connection still exists. This happens for an attached database
    // too, although the host's connection is then left alone.
    closeDataSets();
    if (d->ownConnection.isEmpty())
        return;
    QSqlDatabase::database(d->ownConnection, false).close();
    QSqlDatabase::removeDatabase(d->ownConnection);
    d->ownConnection.clear();
    d->inTransaction = false;
}

bool Database::connected() const {
    return d->host.has_value() || !d->ownConnection.isEmpty();
}

QSqlDatabase Database::connection() {
    if (d->host)
        return *d->host;
    if (d->ownConnection.isEmpty())
        open();
    return QSqlDatabase::database(d->ownConnection, false);
}

bool Database::inTransaction() const {
    return d->inTransaction;
}

void Database::startTransaction() {
    if (d->inTransaction)
        throw DatabaseError(QStringLiteral("A transaction is already active"));
    // Queries are read to the end before the transaction begins, and a failure there leaves none
    // started.
    finishReads();
    QSqlDatabase db = connection();
    if (!db.transaction())
        throw DatabaseError::fromSqlError(db.lastError());
    d->inTransaction = true;
}

void Database::commit() {
    finishReads();
    QSqlDatabase db = connection();
    if (!db.commit())
        throw DatabaseError::fromSqlError(db.lastError());
    // Reached only on success: after a failed commit the transaction still counts as active, so
    // rollback() can follow.
    d->inTransaction = false;
}

void Database::rollback() {
    // Rolls back even when a query fails reading on; that error comes after.
    std::exception_ptr readError;
    try {
        finishReads();
    } catch (const DatabaseError&) {
        readError = std::current_exception();
    }
    QSqlDatabase db = connection();
    // Cleared before the outcome is known, so a failed rollback also leaves the object ready for a
    // new startTransaction(). When both reading and rolling back fail, the read error is the one
    // thrown.
    d->inTransaction = false;
    const bool rolledBack = db.rollback();
    if (readError)
        std::rethrow_exception(readError);
    if (!rolledBack)
        throw DatabaseError::fromSqlError(db.lastError());
}

void Database::finishReads() {
    // Iterates over a copy, so a query that unregisters itself during the loop does not disturb
    // the iteration.
    const QList<Query*> open = d->dataSets;
    for (Query* query : open)
        query->fetchAll();
}

void Database::closeDataSets() {
    const QList<Query*> open = d->dataSets;
    for (Query* query : open)
        query->close();
}

void Database::registerDataSet(Query* query) {
    if (!d->dataSets.contains(query))
        d->dataSets.append(query);
}

void Database::unregisterDataSet(Query* query) {
    d->dataSets.removeAll(query);
}

} // namespace korva::db
