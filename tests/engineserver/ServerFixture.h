#pragma once
// A new embedded database in a temporary folder, opened as a chosen user, with Oracle-dialect helpers.

#include "database/DatabaseFolder.h"

#include <QTemporaryDir>
#include <memory>

class ServerFixture {
public:
    explicit ServerFixture(bool demo = false, const QString& user = QStringLiteral("ADMIN"));

    QString folder() const { return m_dir.path(); }
    QSqlDatabase& db() { return m_connection->db(); }
    korva::engine::Session& session() { return m_connection->session(); }

    /// Runs Oracle text through the driver with named binds; throws with the database's message.
    void exec(const QString& sql, const QVariantMap& binds = {});
    /// The rows of an Oracle select run through the driver.
    QList<QVariantList> rows(const QString& sql, const QVariantMap& binds = {});
    /// First column of the first row (null when there is none).
    QVariant value(const QString& sql, const QVariantMap& binds = {});
    /// The database's message for text that fails; empty when it succeeded.
    QString errorOf(const QString& sql, const QVariantMap& binds = {});

    /// A second connection on the same folder.
    std::unique_ptr<korva::engine::Connection> connect(const QString& user) const;

    /// An API with one resource, for the log and job tests; returns the resource id.
    int addResource(const QString& target = QStringLiteral("KORVA_MAT.PRC_TESTE"));

private:
    QTemporaryDir m_dir;
    std::unique_ptr<korva::engine::Connection> m_connection;
};

/// SYSDATE of a session as stored days.
double sysdays(korva::engine::Session& session);
