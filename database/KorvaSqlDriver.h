#pragma once
// The KORVASQLITE Qt SQL driver: an embedded database folder spoken to in the Oracle dialect.

#include "database/EngineSession.h"

#include <QSqlDriver>
#include <QSqlResult>
#include <memory>

namespace korva::engine {

class KorvaSqlDriver : public QSqlDriver {
    Q_OBJECT
public:
    explicit KorvaSqlDriver(QObject* parent = nullptr);
    ~KorvaSqlDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    /// db is a folder (created when missing) or ":memory:"; user becomes Oracle's USER.
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& tableName) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    QString formatValue(const QSqlField& field, bool trimStrings = false) const override;
    QVariant handle() const override;

    /// The open connection's session; null while closed.
    EngineSession* session() const { return m_session.get(); }

private:
    bool runTransactionCommand(const char* sql);

    std::unique_ptr<EngineSession> m_session;
};

} // namespace korva::engine
