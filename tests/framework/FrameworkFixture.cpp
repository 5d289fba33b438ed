/*
 * Creates a database in a temporary folder and keeps a single connection to it, through which all
 * fixture statements run. The constructor works in a fixed order: the database, the connection,
 * the item table, and last the attachment of that connection to m_database. Windows and queries
 * that use "Data_Base" therefore share the connection, and its transactions, with exec and value.
 * The filling methods delete before they insert, so they can be repeated between tests.
 */
#include "FrameworkFixture.h"

#include <QDate>
#include <QtTest>

FrameworkFixture::FrameworkFixture() {
    korva::engine::registerDriver();
    korva::engine::createDatabase(m_dir.path(), false, true);
    m_connection = std::make_unique<korva::engine::Connection>(m_dir.path(), QStringLiteral("TESTER"));
    exec(QStringLiteral("CREATE TABLE KORVA.ITEM (ID NUMBER PRIMARY KEY, NOME VARCHAR2(40), DATA DATE, "
                        "VALOR NUMBER)"));
    m_database.attach(&m_connection->db());
}

FrameworkFixture::~FrameworkFixture() {
    // Detached while the connection still exists; the members are then destroyed in reverse order,
    // the folder last.
    m_database.detach();
}

void FrameworkFixture::exec(const QString& sql, const QVariantList& params) {
    m_connection->session().exec(sql, params);
}

QVariant FrameworkFixture::value(const QString& sql, const QVariantList& params) {
    const QList<QVariantList> rows = m_connection->session().select(sql, params);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void FrameworkFixture::fillItems(int count) {
    exec(QStringLiteral("DELETE FROM KORVA.ITEM"));
    exec(QStringLiteral("BEGIN"));
    // For i = 3 the row is 3, "Item 3", 3 January 2024, 30. Above 31 the dates run on into
    // February.
    for (int i = 1; i <= count; ++i)
        exec(QStringLiteral("INSERT INTO KORVA.ITEM VALUES (?, ?, ?, ?)"),
             {i, QStringLiteral("Item %1").arg(i),
              korva::engine::toDays(QDateTime(QDate(2024, 1, 1).addDays(i - 1), QTime(0, 0))), i * 10});
    exec(QStringLiteral("COMMIT"));
}

void FrameworkFixture::setRights(bool noInsert, bool noUpdate, bool noDelete) {
    // The old row goes first, so the user has one set of rights, stored as 0 or 1.
    exec(QStringLiteral("DELETE FROM KORVA.USUARIO_DIREITO"));
    exec(QStringLiteral("INSERT INTO KORVA.USUARIO_DIREITO VALUES ('TESTER', ?, ?, ?)"),
         {int(noInsert), int(noUpdate), int(noDelete)});
}

void FrameworkFixture::setLogo(const QByteArray& png) {
    exec(QStringLiteral("DELETE FROM KORVA.USUARIO"));
    exec(QStringLiteral("INSERT INTO KORVA.USUARIO VALUES ('TESTER', 'Teste', 1)"));
    exec(QStringLiteral("DELETE FROM KORVA_FIS.EMPRESA"));
    exec(QStringLiteral(
             "INSERT INTO KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, LOGOTIPO) VALUES (1, 'Teste', ?)"),
         {png.isEmpty() ? QVariant() : QVariant(png)});
}

QStringList FrameworkFixture::listSql() {
    return {QStringLiteral("SELECT * FROM (SELECT ID, NOME, DATA, VALOR FROM KORVA.ITEM) ITENS"),
            QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"),
            QStringLiteral("ORDER BY ID")};
}
