#include "database/DatabaseFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlError>
#include <atomic>

namespace korva::engine {
namespace {

const QString RoleKey = QStringLiteral("roles/KORVA_USER");

} // namespace

QStringList databaseFiles(const QString& folder) {
    const QDir dir(folder);
    QStringList files = {dir.filePath(QStringLiteral("dictionary.db"))};
    for (const QString& schema : Schemas)
        files << dir.filePath(schema + QStringLiteral(".db"));
    return files;
}

bool holdsDatabase(const QString& folder) {
    return QFileInfo(databaseFiles(folder).first()).isFile();
}

QString settingsPath(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("korva.ini"));
}

QString rolePassword(const QString& folder) {
    const QString fromEnvironment = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QSettings(settingsPath(folder), QSettings::IniFormat).value(RoleKey).toString();
}

Connection::Connection(const QString& folder, const QString& user, bool create) {
    registerDriver();
    if (!create && !holdsDatabase(folder))
        throw OracleError(QStringLiteral("%1 holds no database (create one with init-db)").arg(folder));
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("korva-engine-%1").arg(++counter);
    m_db = QSqlDatabase::addDatabase(QString::fromLatin1(DriverName), m_name);
    m_db.setDatabaseName(folder);
    m_db.setUserName(user);
    if (!m_db.open()) {
        const QString message = m_db.lastError().text();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw OracleError(message);
    }
}

Connection::~Connection() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

} // namespace korva::engine
