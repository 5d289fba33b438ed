#pragma once
// An embedded database with the cloud API's settings and a small slaughter-house data set, attached as
// "Data_Base", and an HTTP server on 127.0.0.1 that keeps every request it receives.

#include "../http/LoopbackServer.h"
#include "database/DatabaseFolder.h"
#include "platform/db/Database.h"

#include <QDate>
#include <QTemporaryDir>
#include <memory>

/// The data set, by id:
/// - company 1 (CGC "12.345.678/0001-95");
/// - line 1 integrated online (open contingency episodes 3 and 5, closed 6), line 2 integrated
///   offline (no open episode), line 3 not integrated;
/// - purchase orders 10 (line 1, cloud id 900, with a full reception), 11 (line 1, no cloud id),
///   20 (line 2, cloud id 920), 30 (line 3, cloud id 930), 40 (line 1, no cloud id, no lots);
/// - lots 100 (order 10) and 101 (order 11) on 05/03/2024, 200 (order 20) on 06/03/2024, 300 (order 30)
///   on 07/03/2024, 110 (order 10, no pens) on 08/03/2024;
/// - the cloud API "TESSIVARAPI" at the server, user "korva", password "s3gr3d0!", resources
///   EscalaAbate "/v1/escala-abate", PesagemAbate "/v1/pesagem-abate", Recebimento "/v1/recebimento";
///   another API "OUTRA" with a resource 9.
class CloudFixture {
public:
    CloudFixture();
    ~CloudFixture();

    static inline const QString Password = QStringLiteral("s3gr3d0!");
    static inline const QDate Dia5 = QDate(2024, 3, 5);

    QString folder() const { return m_dir.path(); }
    korva::db::Database& database() { return m_database; }
    korva::test::LoopbackServer& server() { return m_server; }
    /// Runs SQLite text with positional parameters on the fixture's connection.
    void exec(const QString& sql, const QVariantList& params = {});
    QList<QVariantList> rows(const QString& sql, const QVariantList& params = {});
    QVariant value(const QString& sql, const QVariantList& params = {});

    /// The cloud API's address.
    void setUrl(const QString& url);

    /// A log row as the client reads it back; returns its id.
    qint64 addLogRow(int resource, const QString& identificador, const QString& chave,
                     const QVariant& contingencia = {},
                     const QString& situacao = QStringLiteral("Falha na Execução"));
    /// The log rows from `fromId` on, in id order: resource, identifier, key, outcome, sent text,
    /// received text, message, pending flag, contingency.
    QList<QVariantList> logRows(qint64 fromId = 0);
    qint64 lastLogId();

private:
    void fill();

    QTemporaryDir m_dir;
    std::unique_ptr<korva::engine::Connection> m_connection;
    korva::db::Database m_database{QStringLiteral("Data_Base")};
    korva::test::LoopbackServer m_server;
};
