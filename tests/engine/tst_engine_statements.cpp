// The statements the library sends, as it writes them, on a database created with the host's schema and
// demo data: each must run and read back with the column names and types the windows rely on.

#include "database/EngineApi.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MainTable =
    "SELECT * FROM (\n"
    "SELECT R.ID_INTEGRACAO_RECURSO, R.ID_INTEGRACAO_API, R.NOME_RECURSO, R.STORED_PROCEDURE, "
    "R.FORMA_CONSUMO,\n"
    "       DECODE(R.FORMA_CONSUMO, 'P', 'Stored Procedure', 'R', 'API REST', 'S', 'SOAP', '-') "
    "FORMA_CONSUMO_DESCRICAO,\n"
    "       R.METODO, DECODE(R.METODO, 'T', 'Intervalo de Tempo', 'D', 'Sob Demanda', '-') "
    "METODO_DESCRICAO,\n"
    "       R.FREQUENCIA, R.ID_JOB, SUBSTR(R.PONTEIRO_INTEGRACAO, 1, 19) PONTEIRO_INTEGRACAO, "
    "R.ULTIMA_MENSAGEM,\n"
    "       R.RESOLVE_AUTOMATICO, R.CARGA_INICIAL, R.GRAVAR_LOG_SUBITEM, A.NOME NOME_API,\n"
    "       DECODE(R.FORMA_CONSUMO, 'R', A.URL || R.STORED_PROCEDURE, A.URL) URL,\n"
    "       J.LAST_DATE, J.NEXT_DATE, NVL(J.BROKEN, 'N') BROKEN, U.ADMIN \"admin\"\n"
    "  FROM KORVA_MAT.INTEGRACAO_RECURSO R\n"
    "  JOIN KORVA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API\n"
    "  JOIN KORVA_MAT.INTEGRACAO_USUARIO U ON U.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API AND U.USERNAME = "
    "USER\n"
    "       /*API(R) AND U.ID_INTEGRACAO_API = :ID_INTEGRACAO_API API(R)*/\n"
    "  LEFT JOIN DBA_JOBS J ON J.JOB = R.ID_JOB\n"
    ")\n"
    "/* Clausula WHERE */\n"
    "/* Clausula ORDER BY */\n"
    "ORDER BY ID_INTEGRACAO_API, ID_INTEGRACAO_RECURSO";

const QString QLog =
    "SELECT L.ID_INTEGRACAO_LOG, L.ID_INTEGRACAO_RECURSO, L.TIMESTAMP_LOG, L.IDENTIFICADOR,\n"
    "       NVL(L.CHAVE_CARACTER, L.CHAVE) CHAVE, L.SITUACAO, L.DATA_CRIACAO_LOG, 0 SELECIONADO,\n"
    "       R.STORED_PROCEDURE || '_RESOLVE' STORED_PROCEDURE, R.NOME_RECURSO, A.NOME\n"
    "  FROM KORVA_MAT.INTEGRACAO_LOG L\n"
    "  JOIN KORVA_MAT.INTEGRACAO_RECURSO R ON R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO\n"
    "  JOIN KORVA_MAT.INTEGRACAO_API A ON A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API\n"
    " WHERE L.ID_INTEGRACAO_RECURSO = :id_integracao_recurso\n"
    "   AND L.DATA_CRIACAO_LOG BETWEEN :data_ini AND :data_fim\n"
    " ORDER BY L.ID_INTEGRACAO_LOG DESC";

} // namespace

class TestEngineStatements : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void statements_data();
    void statements();
    void sessionRowsAreReadAndDeleted();

private:
    QSqlQuery run(const QString& sql, const QVariantMap& binds);

    QTemporaryDir m_dir;
    QSqlDatabase m_db;
};

void TestEngineStatements::initTestCase() {
    korva::engine::registerDriver();
    korva::engine::createDatabase(m_dir.path(), true);
    m_db = QSqlDatabase::addDatabase(korva::engine::DriverName, "statements");
    m_db.setDatabaseName(m_dir.path());
    QVERIFY(m_db.open());
    // Someone the demo data lists as a user of an API.
    QSqlQuery user(m_db);
    QVERIFY(user.exec("select min(username) from korva_mat.integracao_usuario"));
    QVERIFY(user.next() && !user.value(0).isNull());
    const QString name = user.value(0).toString();
    m_db.close();
    m_db.setUserName(name);
    QVERIFY(m_db.open());
}

void TestEngineStatements::cleanupTestCase() {
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase("statements");
}

QSqlQuery TestEngineStatements::run(const QString& sql, const QVariantMap& binds) {
    QSqlQuery query(m_db);
    if (!query.prepare(sql))
        qWarning("%s", qPrintable(query.lastError().databaseText()));
    for (auto it = binds.begin(); it != binds.end(); ++it)
        query.bindValue(u':' + it.key(), it.value());
    if (!query.exec())
        qWarning("%s\n-> %s", qPrintable(sql), qPrintable(query.lastError().databaseText()));
    return query;
}

void TestEngineStatements::statements_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("binds");
    // Column name and the type its first row reads as; empty for statements that return no rows.
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<int>>("types");

    const int Date = QMetaType::QDateTime, Text = QMetaType::QString, Number = QMetaType::Double;
    QTest::newRow("permission flags")
        << "SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) "
           "NO_UPDATE, "
           "NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL"
        << QVariantMap{} << QStringList{"NO_INSERT", "NO_UPDATE", "NO_DELETE"} << QList<int>{};
    QTest::newRow("current company") << "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"
                                     << QVariantMap{} << QStringList{"EMPRESA"} << QList<int>{};
    QTest::newRow("server clock") << "select SYSDATE Data from DUAL" << QVariantMap{} << QStringList{"DATA"}
                                  << QList<int>{Date};
    QTest::newRow("company name")
        << "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"
        << QVariantMap{{"empresa", 1.0}} << QStringList{"NOME"} << QList<int>{Text};
    QTest::newRow("company logo") << "SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = "
                                     "KORVA.PKG_KORVA.GET_EMPRESA"
                                  << QVariantMap{} << QStringList{"LOGOTIPO"} << QList<int>{};
    QTest::newRow("value lookup")
        << "SELECT NOME FROM KORVA_MAT.INTEGRACAO_API WHERE ID_INTEGRACAO_API = :1\n"
           "AND (ID_INTEGRACAO_API IN (SELECT ID_INTEGRACAO_API FROM "
           "KORVA_MAT.INTEGRACAO_USUARIO WHERE USERNAME = USER AND ADMIN = 1))"
        << QVariantMap{{"1", "1"}} << QStringList{"NOME"} << QList<int>{};
    QTest::newRow("error text") << "select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"
                                << QVariantMap{{"1", "ORA-00001: unique constraint (X) violated"}}
                                << QStringList{"MENSAGEM"} << QList<int>{Text};
    QTest::newRow("accounting inconsistencies")
        << "select i.*,\nsubstr(i.descricao_erro, 1, 250) descricao\nfrom "
           "korva_fis.inconsistencia_contabilizacao i\n"
           "order by i.data,\ni.especie"
        << QVariantMap{} << QStringList{} << QList<int>{};
    QTest::newRow("console list") << MainTable << QVariantMap{} << QStringList{"ID_INTEGRACAO_RECURSO",
                                                                               "FORMA_CONSUMO_DESCRICAO",
                                                                               "URL",
                                                                               "LAST_DATE",
                                                                               "BROKEN",
                                                                               "admin"}
                                  << QList<int>{Number, Text, Text, -1, Text, -1};
    QTest::newRow("log of a period") << QLog
                                     << QVariantMap{{"id_integracao_recurso", 1.0},
                                                    {"data_ini", QDateTime(QDate(2000, 1, 1), QTime(0, 0))},
                                                    {"data_fim", QDateTime(QDate(2100, 1, 1), QTime(0, 0))}}
                                     << QStringList{"ID_INTEGRACAO_LOG", "TIMESTAMP_LOG", "CHAVE",
                                                    "SELECIONADO", "STORED_PROCEDURE"}
                                     << QList<int>{};
    QTest::newRow("session settings")
        << "BEGIN KORVA.SET_NLS_PARAMETERS; END;" << QVariantMap{} << QStringList{} << QList<int>{};
    QTest::newRow("company selection") << "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"
                                       << QVariantMap{{"empresa", 1.0}} << QStringList{} << QList<int>{};
    QTest::newRow("accounting record and clear")
        << "BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
        << QVariantMap{} << QStringList{} << QList<int>{};
}

void TestEngineStatements::statements() {
    QFETCH(QString, sql);
    QFETCH(QVariantMap, binds);
    QFETCH(QStringList, columns);
    QFETCH(QList<int>, types);
    QSqlQuery query = run(sql, binds);
    QVERIFY2(query.isActive(), qPrintable(query.lastError().databaseText()));
    const QSqlRecord record = query.record();
    for (const QString& column : columns)
        QVERIFY2(record.indexOf(column) >= 0 && record.fieldName(record.indexOf(column)) == column,
                 qPrintable(column));
    if (types.isEmpty())
        return;
    QVERIFY2(query.next(), "the demo data should give this statement a row");
    for (int i = 0; i < types.size(); ++i) {
        if (types[i] < 0)
            continue;
        const QVariant value = query.value(record.indexOf(columns[i]));
        QVERIFY2(value.metaType().id() == types[i], qPrintable(columns[i] + ": " + value.metaType().name()));
    }
    if (record.indexOf("LAST_DATE") >= 0)
        QCOMPARE(record.field("LAST_DATE").metaType().id(), int(QMetaType::QDateTime));
}

void TestEngineStatements::sessionRowsAreReadAndDeleted() {
    run("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 2)", {});
    run("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*USER NAME', 'X', 1)", {});
    run("insert into korva.korva_session (name, c_value, n_value) values ('OUTRO', 'Y', 0)", {});
    QSqlQuery read = run("select * from korva.korva_session where name like '*BDE*%' order by n_value", {});
    QStringList names;
    while (read.next())
        names << read.value("NAME").toString();
    QCOMPARE(names, (QStringList{"*BDE*USER NAME", "*BDE*LANGUAGE"}));
    QCOMPARE(run("delete korva.korva_session where name like '*BDE*%'", {}).numRowsAffected(), 2);
    QSqlQuery left = run("select name from korva.korva_session", {});
    QVERIFY(left.next());
    QCOMPARE(left.value(0), QVariant("OUTRO"));
    QVERIFY(!left.next());
}

QTEST_GUILESS_MAIN(TestEngineStatements)
#include "tst_engine_statements.moc"
