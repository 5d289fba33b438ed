// The library's lifecycle in-process, where its session parameter list can be read back.
#include "database/DatabaseFolder.h"
#include "database/EngineApi.h"
#include "host/U_Biblioteca.h"
#include "host/U_Datamodule_Library.h"
#include "platform/db/FormatSettings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Calls the library's functions directly on a temporary database and reads their effect from the
// global DataModule_Library. The slots share one connection and one data module: initTestCase has
// to run Inicia before any DBSync, and cleanupTestCase runs LibExit before Descarrega. A
// successful DBSync is expected to consume the prefixed session rows, so one data row of
// parametros does not leak into the next.
class TstBiblioteca : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void parametros_data();
    void parametros();
    void falhaMantemParametros();

private:
    void exec(const QString& sql);
    korva::db::Database& database() { return *DataModule_Library->Database1; }

    // Declared before the connection, so it is destroyed after it and the folder is removed last.
    QTemporaryDir m_dir;
    std::unique_ptr<korva::engine::Connection> m_connection;
};

void TstBiblioteca::initTestCase() {
    korva::engine::createDatabase(m_dir.filePath("db"), false);
    m_connection = std::make_unique<korva::engine::Connection>(m_dir.filePath("db"), "ADMIN");
    korva::biblioteca::Inicia();
    QCOMPARE(korva::db::FormatSettings::shortDateFormat(), QString("dd/MM/yyyy"));
    QVERIFY(!database().attached());
    QVERIFY(database().params().contains("DEFAULT COMPANY=1")); // the design-time list until attached
}

void TstBiblioteca::cleanupTestCase() {
    korva::biblioteca::LibExit();
    QVERIFY(!DataModule_Library);
    korva::biblioteca::Descarrega();
}

// A failed QVERIFY2 returns from this helper alone; the calling slot goes on, though the test is
// already marked as failed.
void TstBiblioteca::exec(const QString& sql) {
    QSqlQuery query(m_connection->db());
    QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + "\n" + sql));
}

void TstBiblioteca::parametros_data() {
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QStringList>("parametros");
    QTest::newRow("nenhuma") << QStringList{} << QStringList{};
    // The list follows n_value, not insertion: 1, 2, 3 give SERVER NAME, USER NAME, LANGUAGE.
    // OUTRA would sort first with its 0, but it lacks the prefix and must not appear.
    QTest::newRow("pela ordem, sem o prefixo")
        << QStringList{"'*BDE*USER NAME', 'ADMIN', 2", "'*BDE*SERVER NAME', 'KORVA', 1",
                       "'*BDE*LANGUAGE', '2', 3", "'OUTRA', 'x', 0"}
        << QStringList{"SERVER NAME=KORVA", "USER NAME=ADMIN", "LANGUAGE=2"};
    // Both occurrences of the prefix go, while the value keeps its own equals sign: SENHA with a=b
    // gives SENHA=a=b.
    QTest::newRow("prefixo em qualquer lugar")
        << QStringList{"'*BDE*SENHA*BDE*', 'a=b', 1"} << QStringList{"SENHA=a=b"};
}

void TstBiblioteca::parametros() {
    QFETCH(QStringList, linhas);
    QFETCH(QStringList, parametros);
    for (const QString& linha : linhas)
        exec("insert into korva.korva_session (name, c_value, n_value) values (" + linha + ")");
    korva::biblioteca::DBSync(&m_connection->db());
    QCOMPARE(database().params(), parametros);
    QVERIFY(database().attached());
    QSqlQuery resto(m_connection->db());
    QVERIFY(resto.exec("select name from korva.korva_session where name like '*BDE*%'"));
    QVERIFY(!resto.next());
}

void TstBiblioteca::falhaMantemParametros() {
    exec("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '3', 1)");
    korva::biblioteca::DBSync(&m_connection->db());
    // This row is still pending when the rename makes the next DBSync fail: the list must keep the
    // 3 from the first call, and the row with 2 must still be in the table.
    exec("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    exec("alter table korva.korva_session rename to korva_session_x");
    QVERIFY_THROWS_EXCEPTION(std::exception, korva::biblioteca::DBSync(&m_connection->db()));
    exec("alter table korva.korva_session_x rename to korva_session");
    QCOMPARE(database().params(), QStringList{"LANGUAGE=3"});
    QCOMPARE(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 3);
    QVERIFY(database().attached());
    QSqlQuery resto(m_connection->db());
    QVERIFY(resto.exec("select c_value from korva.korva_session where name like '*BDE*%'") && resto.next());
    QCOMPARE(resto.value(0).toString(), QString("2"));
}

QTEST_MAIN(TstBiblioteca)
#include "tst_biblioteca.moc"
