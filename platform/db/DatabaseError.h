#pragma once

#include <QString>
#include <stdexcept>

class QSqlError;

namespace korva::db {

/// A failure of the data layer; what() is the database's own message, unchanged.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message);
    /// The database's text of an error (QSqlError::databaseText), or the driver's when it has none.
    static DatabaseError fromSqlError(const QSqlError& error);
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace korva::db
