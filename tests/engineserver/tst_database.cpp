// Creating a database folder (refusal, replacement, role password) and what the demo data set offers the
// console, the log viewer and the cloud API client.

#include "ServerFixture.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>
#include <cmath>

using namespace korva::engine;

class TestDatabase : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { m_demo = std::make_unique<ServerFixture>(true); }
    void cleanupTestCase() { m_demo.reset(); }
    void existingDatabaseNeedsForce();
    void rolePassword_data();
    void rolePassword();
    void insertedRowsGetNumericKeys();
    void demoCloudResources();
    void demoJobStates();
    void demoUsers();
    void demoLogStates();
    void demoLogos();
    void demoLineSettings_data();
    void demoLineSettings();
    void demoJobsRun();
    void demoProcedures();
    void demoInitialLoadOfAtualizacaoDeCadastros();
    void demoResolveCompanions();

private:
    ServerFixture& demo() { return *m_demo; }

    std::unique_ptr<ServerFixture> m_demo; ///< read only; tests that change data make their own
};

namespace {

int count(ServerFixture& f, const QString& sql, const QVariantMap& binds = {}) {
    return f.value(sql, binds).toInt();
}

const QString ConsoleJobs =
    "SELECT R.ID_INTEGRACAO_RECURSO, R.METODO, R.ID_JOB, J.JOB, NVL(J.BROKEN, 'N') BROKEN "
    "FROM KORVA_MAT.INTEGRACAO_RECURSO R LEFT JOIN DBA_JOBS J ON J.JOB = R.ID_JOB";

} // namespace

void TestDatabase::existingDatabaseNeedsForce() {
    QTemporaryDir dir;
    createDatabase(dir.path(), false);
    QVERIFY(holdsDatabase(dir.path()));
    {
        Connection connection(dir.path(), "ADMIN");
        QSqlQuery query(connection.db());
        QVERIFY(query.exec("INSERT INTO KORVA.KORVA_SESSION (NAME) VALUES ('MARCA')"));
    }
    QFile notes(dir.filePath("notas.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();

    QVERIFY_THROWS_EXCEPTION(OracleError, createDatabase(dir.path(), true));
    auto markers = [&] {
        Connection connection(dir.path(), "ADMIN");
        QSqlQuery query(connection.db());
        return query.exec("SELECT COUNT(*) FROM KORVA.KORVA_SESSION") && query.next() ? query.value(0).toInt()
                                                                                      : -1;
    };
    QCOMPARE(markers(), 1);

    createDatabase(dir.path(), false, true);
    QCOMPARE(markers(), 0);
    QVERIFY(QFile::exists(dir.filePath("notas.txt")));
}

void TestDatabase::rolePassword_data() {
    QTest::addColumn<QByteArray>("environment");
    QTest::newRow("from the environment") << QByteArray("SEGREDO42");
    QTest::newRow("generated into the settings") << QByteArray();
}

void TestDatabase::rolePassword() {
    QFETCH(QByteArray, environment);
    const QByteArray saved = qgetenv("KORVA_ROLE_PASSWORD");
    qputenv("KORVA_ROLE_PASSWORD", environment);
    QTemporaryDir dir;
    createDatabase(dir.path(), false);
    const QString password = korva::engine::rolePassword(dir.path());
    qputenv("KORVA_ROLE_PASSWORD", saved);

    if (environment.isEmpty()) {
        QCOMPARE(password.size(), 29);
        QVERIFY(QRegularExpression("^[A-Z][A-Z0-9]+$").match(password).hasMatch());
        QCOMPARE(QFile::permissions(settingsPath(dir.path())) & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    } else {
        QCOMPARE(password, QString::fromLatin1(environment));
        QVERIFY(!QSettings(settingsPath(dir.path()), QSettings::IniFormat).contains("roles/KORVA_USER"));
    }
    Connection connection(dir.path(), "ADMIN");
    QSqlQuery query(connection.db());
    QVERIFY2(query.exec("SET ROLE KORVA_USER IDENTIFIED BY " + password),
             qPrintable(query.lastError().text()));
    QVERIFY(!query.exec("SET ROLE KORVA_USER IDENTIFIED BY ERRADA"));
}

// The console inserts resources with a null key and reads the key back as a number.
void TestDatabase::insertedRowsGetNumericKeys() {
    ServerFixture f(true);
    f.exec(
        "INSERT INTO KORVA_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO, "
        "FORMA_CONSUMO, METODO, STORED_PROCEDURE) VALUES (:ID_INTEGRACAO_RECURSO, 2, 'Novo', 'P', 'D', "
        "'KORVA_MAT.PRC_NOVO')",
        {{"ID_INTEGRACAO_RECURSO", QVariant(QMetaType(QMetaType::Double))}});
    const QVariant key =
        f.value("SELECT ID_INTEGRACAO_RECURSO FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE NOME_RECURSO = "
                "'Novo'");
    QCOMPARE(key.typeId(), int(QMetaType::Double));
    QCOMPARE(key.toInt(), 11);
    f.exec("INSERT INTO KORVA_MAT.INTEGRACAO_LOG_ITEM (ID_INTEGRACAO_LOG, CHAVE) VALUES (1, 'x')");
    QCOMPARE(
        f.value("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG_ITEM WHERE ID_INTEGRACAO_LOG_ITEM IS NULL")
            .toInt(),
        0);
}

void TestDatabase::demoCloudResources() {
    ServerFixture& f = demo();
    QCOMPARE(f.value("SELECT URL FROM KORVA_MAT.INTEGRACAO_API WHERE NOME = 'TESSIVARAPI'").toString(),
             QString("http://127.0.0.1:8765"));
    for (const QString name : {"EscalaAbate", "PesagemAbate", "Recebimento"}) {
        const auto rows =
            f.rows("SELECT R.ID_INTEGRACAO_RECURSO, A.ID_INTEGRACAO_API, R.NOME_RECURSO, "
                   "R.STORED_PROCEDURE, R.FORMA_CONSUMO FROM KORVA_MAT.INTEGRACAO_RECURSO R, "
                   "KORVA_MAT.INTEGRACAO_API A WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API AND "
                   "Upper(A.NOME) = 'TESSIVARAPI' AND R.NOME_RECURSO = :NOME_RECURSO",
                   {{"NOME_RECURSO", name}});
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows[0][3].toString().startsWith('/'));
        QCOMPARE(rows[0][4].toString(), QString("R"));
    }
    QCOMPARE(count(f, "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_API WHERE NOME = 'TESSIVAR-API'"), 1);
}

void TestDatabase::demoJobStates() {
    ServerFixture& f = demo();
    QCOMPARE(count(f, "SELECT COUNT(*) FROM (" + ConsoleJobs + ") WHERE METODO = 'T' AND BROKEN = 'Y'"), 1);
    QCOMPARE(count(f, "SELECT COUNT(*) FROM (" + ConsoleJobs + ") WHERE METODO = 'T' AND JOB IS NULL"), 1);
    QVERIFY(count(f, "SELECT COUNT(*) FROM (" + ConsoleJobs +
                         ") WHERE METODO = 'T' AND BROKEN = 'N' AND JOB IS "
                         "NOT NULL") >= 1);
    QVERIFY(count(f, "SELECT COUNT(*) FROM (" + ConsoleJobs + ") WHERE METODO = 'D' AND ID_JOB IS NULL") >=
            1);
}

void TestDatabase::demoUsers() {
    ServerFixture& f = demo();
    const QString admins =
        "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_USUARIO WHERE USERNAME = :u AND ADMIN = 1";
    QVERIFY(count(f, admins, {{"u", "ADMIN"}}) > 0);
    QCOMPARE(count(f, admins, {{"u", "OPERADOR"}}), 0);
    QVERIFY(count(f, "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_USUARIO WHERE USERNAME = 'OPERADOR'") > 0);
    QCOMPARE(count(f, "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_USUARIO U, KORVA_MAT.INTEGRACAO_API A WHERE "
                      "A.ID_INTEGRACAO_API = U.ID_INTEGRACAO_API AND U.USERNAME = 'FISCAL' AND U.ADMIN = 1"),
             1);
}

void TestDatabase::demoLogStates() {
    ServerFixture& f = demo();
    const QString states = "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG WHERE ";
    QVERIFY(count(f, states + "RESOLVE_INTEGRACAO = 1 AND ID_RESOLVE_INTEGRACAO IS NULL") > 0);
    QVERIFY(count(f, states + "RESOLVE_INTEGRACAO = 0 AND ID_RESOLVE_INTEGRACAO IS NOT NULL") > 0);
    QVERIFY(count(f, states + "RESOLVE_INTEGRACAO = 0 AND ID_RESOLVE_INTEGRACAO IS NULL") > 0);
    QVERIFY(count(f, states + "DATA_CRIACAO_LOG < TRUNC(SYSDATE)") > 0);
    // The log viewer opens on the hour around the server's time.
    QVERIFY(count(f, states +
                         "ID_INTEGRACAO_RECURSO = 1 AND DATA_CRIACAO_LOG BETWEEN SYSDATE - INTERVAL '1' HOUR "
                         "AND SYSDATE + INTERVAL '1' HOUR") > 0);
    QVERIFY(count(f, "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG_ITEM I, KORVA_MAT.INTEGRACAO_LOG L, "
                     "KORVA_MAT.INTEGRACAO_RECURSO R WHERE L.ID_INTEGRACAO_LOG = I.ID_INTEGRACAO_LOG AND "
                     "R.ID_INTEGRACAO_RECURSO = L.ID_INTEGRACAO_RECURSO AND R.GRAVAR_LOG_SUBITEM = 1 AND "
                     "I.RESOLVE_INTEGRACAO = 1") > 0);
    // Identifiers follow creation time: the newest entry has the highest identifier.
    QCOMPARE(
        f.value("SELECT MAX(ID_INTEGRACAO_LOG) FROM KORVA_MAT.INTEGRACAO_LOG").toInt(),
        f.value("SELECT ID_INTEGRACAO_LOG FROM KORVA_MAT.INTEGRACAO_LOG WHERE DATA_CRIACAO_LOG = (SELECT "
                "MAX(DATA_CRIACAO_LOG) FROM KORVA_MAT.INTEGRACAO_LOG)")
            .toInt());
}

void TestDatabase::demoLogos() {
    ServerFixture& f = demo();
    const auto rows =
        f.rows("SELECT CODIGO_EMPRESA, LOGOTIPO FROM KORVA_FIS.EMPRESA ORDER BY CODIGO_EMPRESA");
    QCOMPARE(rows.size(), 3);
    for (int i = 0; i < 2; ++i)
        QVERIFY(!QImage::fromData(rows[i][1].toByteArray()).isNull());
    QVERIFY(rows[2][1].isNull());
}

void TestDatabase::demoLineSettings_data() {
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<QVariantList>("settings"); // utiliza, modo, linha, open contingency episode
    QTest::newRow("today: online line") << 0 << QVariantList{1, 0, 1, QVariant()};
    QTest::newRow("two days ago: offline line in contingency") << 2 << QVariantList{1, 1, 2, 2};
    QTest::newRow("three days ago: line not integrated") << 3 << QVariantList{0, 0, 3, QVariant()};
}

void TestDatabase::demoLineSettings() {
    QFETCH(int, daysAgo);
    QFETCH(QVariantList, settings);
    ServerFixture& f = demo();
    const QDateTime date = fromDays(std::floor(sysdays(f.session())) - daysAgo);
    const auto rows = f.rows("select max(l.utiliza_integ_api_tessivar) utiliza_integ_api_tessivar, "
                             "max(l.modo_operacao_integracao) "
                             "modo_operacao_integracao, max(l.id_linha_producao) id_linha_producao from "
                             "korva_pcp.linha_producao l, "
                             "korva_pec.ordem_compra_gado o, korva_pec.lote_abate la where "
                             "o.id_linha_producao = l.id_linha_producao and "
                             "la.id_ordem_compra_gado = o.id_ordem_compra_gado and "
                             "o.id_ordem_compra_integracao is not null and la.data = "
                             ":data_abate",
                             {{"data_abate", date}});
    QCOMPARE(rows.size(), 1);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rows[0][i].toInt(), settings[i].toInt());
    const QVariant episode =
        f.value("SELECT MAX(ID_TESSIVARAPI_CONTINGENCIA) FROM KORVA_PCP.TESSIVARAPI_CONTINGENCIA "
                "WHERE ID_LINHA_PRODUCAO = :id_linha_producao AND DATA_FIM IS NULL",
                {{"id_linha_producao", settings[2]}});
    QCOMPARE(episode.isNull(), settings[3].isNull());
    QCOMPARE(episode.toInt(), settings[3].toInt());
}

// The demo's jobs are due within minutes; run them an hour ahead: the working ones write, the broken one
// waits.
void TestDatabase::demoJobsRun() {
    ServerFixture f(true);
    const QStringList lines = runDueJobs(f.db(), fromDays(sysdays(f.session()) + 1.0 / 24));
    QCOMPARE(lines, (QStringList{"JOB 4 ok", "JOB 1 ok"}));
    const auto resource =
        f.rows("SELECT PONTEIRO_INTEGRACAO, ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO "
               "WHERE STORED_PROCEDURE = 'KORVA_MAT.PRC_INTEGRA_ESTOQUE'");
    QCOMPARE(resource[0][0].toString().left(10), f.session().sysdate().toString("dd/MM/yyyy"));
    QVERIFY2(resource[0][1].toString().startsWith("Saldos de estoque enviados ao WMS."),
             qPrintable(resource[0][1].toString()));
    QCOMPARE(count(f,
                   "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG L, KORVA_MAT.INTEGRACAO_LOG_ITEM I WHERE "
                   "I.ID_INTEGRACAO_LOG = L.ID_INTEGRACAO_LOG AND L.ID_INTEGRACAO_LOG = (SELECT "
                   "MAX(ID_INTEGRACAO_LOG) FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = 8)"),
             1);
}

void TestDatabase::demoProcedures() {
    ServerFixture f(true);
    const QString logs = "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_RECURSO = :id";
    const int before = count(f, logs, {{"id", 7}});
    f.exec("BEGIN\n  KORVA_MAT.PRC_ATUALIZA_CADASTROS; \nEND;");
    QCOMPARE(count(f, logs, {{"id", 7}}), before + 1);

    f.exec("BEGIN\n  KORVA_MAT.PRC_INTEGRA_ESTOQUE(:ID, :INICIAL);\nEND;", {{"ID", 4.0}, {"INICIAL", "S"}});
    QVERIFY(
        f.value("SELECT ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 4")
            .toString()
            .startsWith("Carga inicial"));

    const QString failure = f.errorOf("BEGIN\n  KORVA_MAT.PRC_INTEGRA_PRECOS; \nEND;");
    QVERIFY2(failure.contains("ORA-20010"), qPrintable(failure));
    const QString accounting = f.errorOf("BEGIN KORVA_FIS.PRC_CONTABILIZA_NOTAS; END;");
    QVERIFY2(accounting.contains("CTB_ONLINE"), qPrintable(accounting));
    f.exec("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    QCOMPARE(count(f, "SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"), 2);
}

void TestDatabase::demoInitialLoadOfAtualizacaoDeCadastros() {
    // The console calls the target's name up to its "(" with the resource and 'S'.
    ServerFixture f(true);
    const QString target =
        f.value("SELECT STORED_PROCEDURE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 7")
            .toString();
    QVERIFY2(target.contains(u'('), qPrintable(target));
    f.exec("BEGIN\n  " + target.left(target.indexOf(u'(')) + "(:ID, :INICIAL);\nEND;",
           {{"ID", 7.0}, {"INICIAL", "S"}});
    QVERIFY(
        f.value("SELECT ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 7")
            .toString()
            .startsWith("Carga inicial: Cadastros atualizados."));
    QCOMPARE(f.value("SELECT IDENTIFICADOR FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG = "
                     "(SELECT MAX(ID_INTEGRACAO_LOG) FROM KORVA_MAT.INTEGRACAO_LOG)")
                 .toString(),
             QString("Carga inicial: Atualização de cadastros"));
    // The on-demand run of the same target is no initial load.
    f.exec("BEGIN\n  " + target + "; \nEND;");
    QVERIFY(
        f.value("SELECT ULTIMA_MENSAGEM FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 7")
            .toString()
            .startsWith("Cadastros atualizados."));
}

void TestDatabase::demoResolveCompanions() {
    ServerFixture f(true);
    const int pending = f.value("SELECT MAX(ID_INTEGRACAO_LOG) FROM KORVA_MAT.INTEGRACAO_LOG WHERE "
                                "ID_INTEGRACAO_RECURSO = 7 AND RESOLVE_INTEGRACAO = 1")
                            .toInt();
    QVERIFY(pending > 0);
    f.exec("BEGIN    \n  KORVA_MAT.PRC_ATUALIZA_CADASTROS_RESOLVE(" + QString::number(pending) +
           "); \nEND;     ");
    const auto state =
        f.rows("SELECT L.RESOLVE_INTEGRACAO, N.SITUACAO FROM KORVA_MAT.INTEGRACAO_LOG L, "
               "KORVA_MAT.INTEGRACAO_LOG N WHERE N.ID_INTEGRACAO_LOG = L.ID_RESOLVE_INTEGRACAO AND "
               "L.ID_INTEGRACAO_LOG = :id",
               {{"id", pending}});
    QCOMPARE(state.size(), 1);
    QCOMPARE(state[0][0].toInt(), 0);
    QCOMPARE(state[0][1].toString(), QString("Resolvido"));

    const auto item =
        f.rows("SELECT ID_INTEGRACAO_LOG_ITEM, ID_INTEGRACAO_LOG FROM KORVA_MAT.INTEGRACAO_LOG_ITEM "
               "WHERE RESOLVE_INTEGRACAO = 1");
    QCOMPARE(item.size(), 1);
    f.exec("BEGIN    \n  KORVA_MAT.PRC_ENVIA_NFE_RESOLVE(" + item[0][0].toString() + "); \nEND;     ");
    QCOMPARE(count(f, "SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG_ITEM WHERE RESOLVE_INTEGRACAO = 1"), 0);
    QCOMPARE(count(f, "SELECT RESOLVE_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_LOG WHERE ID_INTEGRACAO_LOG = :id",
                   {{"id", item[0][1]}}),
             0);

    // A REST path or a target with arguments has no callable resolve companion.
    QVERIFY(!f.errorOf("BEGIN    \n  /v1/escala-abate_RESOLVE(1); \nEND;     ").isEmpty());
    QVERIFY(!f.errorOf("BEGIN    \n  KORVA_MAT.PRC_RECALCULA_SALDOS(30)_RESOLVE(1); \nEND;     ").isEmpty());
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
