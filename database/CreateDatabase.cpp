#include "database/DatabaseFolder.h"
#include "database/DemoData.h"
#include "database/Schema.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>

namespace korva::engine {
namespace {

const QString Role = QStringLiteral("KORVA_USER");

// Only the database's own files go; anything else an operator keeps in the folder stays.
void removeDatabaseFiles(const QString& folder) {
    for (const QString& file : databaseFiles(folder))
        for (const QString& path : {file, file + QStringLiteral("-journal")})
            if (QFile::exists(path) && !QFile::remove(path))
                throw OracleError(QStringLiteral("cannot remove %1").arg(path));
}

// Existing installations use 29 upper-case letters and digits, starting with a letter so that it is an
// unquoted Oracle identifier; the folder's settings file keeps it, readable by its owner only.
QString generatedRolePassword(const QString& folder) {
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString password;
    for (int i = 0; i < 29; ++i)
        password += alphabet.at(QRandomGenerator::system()->bounded(i == 0 ? 26 : int(alphabet.size())));
    {
        QSettings settings(settingsPath(folder), QSettings::IniFormat);
        settings.setValue(QStringLiteral("roles/") + Role, password);
    }
    QFile::setPermissions(settingsPath(folder), QFile::ReadOwner | QFile::WriteOwner);
    return password;
}

QString rolePasswordFor(const QString& folder) {
    const QString fromEnvironment = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    return fromEnvironment.isEmpty() ? generatedRolePassword(folder) : fromEnvironment;
}

void fill(Connection& connection, bool demo) {
    if (!connection.db().transaction())
        throw OracleError(QStringLiteral("cannot start the creation transaction"));
    try {
        schema::create(connection.session());
        if (demo)
            demo::fill(connection.session());
    } catch (...) {
        connection.db().rollback();
        throw;
    }
    if (!connection.db().commit())
        throw OracleError(QStringLiteral("cannot commit the new database"));
}

} // namespace

void createDatabase(const QString& folder, bool demo, bool force) {
    if (holdsDatabase(folder)) {
        if (!force)
            throw OracleError(
                QStringLiteral("%1 already holds a database; use force to replace it").arg(folder));
        removeDatabaseFiles(folder);
    }
    if (!QDir().mkpath(folder))
        throw OracleError(QStringLiteral("cannot create the folder %1").arg(folder));
    try {
        Connection connection(folder, QStringLiteral("SYSTEM"), true);
        fill(connection, demo);
        setRolePassword(connection.db(), Role, rolePasswordFor(folder));
    } catch (...) {
        // A half-made database would be refused by the next attempt without force.
        try {
            removeDatabaseFiles(folder);
        } catch (const OracleError&) {
            // the creation error is the one to report
        }
        throw;
    }
}

} // namespace korva::engine
