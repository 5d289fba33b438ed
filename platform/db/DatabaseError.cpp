#include "DatabaseError.h"

#include <QSqlError>

namespace korva::db {

DatabaseError::DatabaseError(const QString& message) : std::runtime_error(message.toStdString()) {}

DatabaseError DatabaseError::fromSqlError(const QSqlError& error) {
    if (!error.databaseText().isEmpty())
        return DatabaseError(error.databaseText());
    if (!error.driverText().isEmpty())
        return DatabaseError(error.driverText());
    return DatabaseError(error.text());
}

} // namespace korva::db
