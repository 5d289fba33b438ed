// The operator command line of korva-host, run as a separate process.

#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestHostCli : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void helpListsTheCommands();
    void initDbRefusesAnExistingDatabase();
    void sqlOutput_data();
    void sqlOutput();
    void todayIsTheServersDay();
    void sqlErrorGoesToStderr_data();
    void sqlErrorGoesToStderr();
    void runJobs();
    void clockOffset();

private:
    struct Result {
        int code;
        QString out;
        QString err;
    };
    Result host(const QStringList& arguments);
    QDateTime serverTime(const QString& db);

    QTemporaryDir m_dir;
    QString m_db;
};

TestHostCli::Result TestHostCli::host(const QStringList& arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("KORVA_BIN_DIR") + "/korva-host", arguments);
    if (!process.waitForFinished(120000))
        return {-1, {}, process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QDateTime TestHostCli::serverTime(const QString& db) {
    const Result result =
        host({"sql", "--db", db, "select TO_CHAR(SYSDATE, 'DD/MM/YYYY HH24:MI:SS') S from dual"});
    return QDateTime::fromString(result.out.section('\n', 1, 1), "dd/MM/yyyy HH:mm:ss");
}

void TestHostCli::initTestCase() {
    m_db = m_dir.filePath("demo-db");
    const Result result = host({"init-db", "--db", m_db, "--demo"});
    QVERIFY2(result.code == 0, qPrintable(result.err));
}

void TestHostCli::helpListsTheCommands() {
    const Result result = host({"--help"});
    QCOMPARE(result.code, 0);
    for (const QString command : {"init-db", "sql", "run-jobs", "--db", "--user"})
        QVERIFY2(result.out.contains(command), qPrintable(command));
    const Result help = host({"help"});
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.contains("tour"));
    QCOMPARE(host({"nao-existe"}).code, 1);
}

void TestHostCli::initDbRefusesAnExistingDatabase() {
    const QString db = m_dir.filePath("refusal");
    QCOMPARE(host({"init-db", "--db", db}).code, 0);
    QCOMPARE(host({"sql", "--db", db, "INSERT INTO KORVA.KORVA_SESSION (NAME) VALUES ('MARCA')"}).code, 0);
    const Result refused = host({"init-db", "--db", db, "--demo"});
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.err.contains("force"));
    const QString count = "SELECT COUNT(*) N FROM KORVA.KORVA_SESSION";
    QCOMPARE(host({"sql", "--db", db, count}).out, QString("N\n1\n"));
    QCOMPARE(host({"init-db", "--db", db, "--force"}).code, 0);
    QCOMPARE(host({"sql", "--db", db, count}).out, QString("N\n0\n"));
}

void TestHostCli::sqlOutput_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("output");
    QTest::newRow("header and tab-separated row")
        << QStringList{"select 1 A, 'x y' B, 2.5 C, TO_DATE('05/03/2024 14:30:07', 'DD/MM/YYYY HH24:MI:SS') "
                       "D, "
                       "NULL E from dual"}
        << "A\tB\tC\tD\tE\n1\tx y\t2.5\t05/03/2024 14:30:07\t\n";
    QTest::newRow("line breaks stay on the row")
        << QStringList{"select 'a' || CHR(10) || 'b' T from dual"} << "T\na\\nb\n";
    QTest::newRow("the user is USER")
        << QStringList{"--user", "operador", "select USER U from dual"} << "U\nOPERADOR\n";
    QTest::newRow("block") << QStringList{"BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;"}
                           << "PL/SQL procedure successfully completed.\n";
    QTest::newRow("DML")
        << QStringList{"UPDATE KORVA_MAT.INTEGRACAO_API SET URL = URL WHERE ID_INTEGRACAO_API < 3"}
        << "2 row(s) affected\n";
    QTest::newRow("several rows in order")
        << QStringList{"select NOME_RECURSO from KORVA_MAT.INTEGRACAO_RECURSO where ID_INTEGRACAO_API = 1 "
                       "order by "
                       "ID_INTEGRACAO_RECURSO"}
        << "NOME_RECURSO\nEscalaAbate\nPesagemAbate\nRecebimento\n";
}

void TestHostCli::sqlOutput() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const Result result = host(QStringList{"sql", "--db", m_db} + arguments);
    QVERIFY2(result.code == 0, qPrintable(result.err));
    QCOMPARE(result.out, output);
}

// A date comes out at midnight: compared with the server's own day read in the same statement, not
// with the workstation's clock read before the command ran.
void TestHostCli::todayIsTheServersDay() {
    const Result result =
        host({"sql", "--db", m_db, "select TRUNC(SYSDATE) HOJE, TO_CHAR(SYSDATE, 'DD/MM/YYYY') D from dual"});
    QVERIFY2(result.code == 0, qPrintable(result.err));
    const QStringList row = result.out.section('\n', 1, 1).split('\t');
    QCOMPARE(row.size(), 2);
    QCOMPARE(row[0], row[1] + " 00:00:00");
}

void TestHostCli::sqlErrorGoesToStderr_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown table") << "select * from NAO_EXISTE"
                                   << "ORA-00942";
    QTest::newRow("failing block") << "BEGIN KORVA_MAT.PRC_INTEGRA_PRECOS; END;"
                                   << "ORA-20010";
}

void TestHostCli::sqlErrorGoesToStderr() {
    QFETCH(QString, statement);
    QFETCH(QString, message);
    const Result result = host({"sql", "--db", m_db, statement});
    QCOMPARE(result.code, 1);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.out, QString());
}

void TestHostCli::runJobs() {
    const Result ahead = host(
        {"sql", "--db", m_db, "UPDATE DBA_JOBS SET NEXT_DATE = DECODE(JOB, 1, SYSDATE - 1, SYSDATE + 1)"});
    QVERIFY2(ahead.code == 0, qPrintable(ahead.err));
    const Result result = host({"run-jobs", "--db", m_db});
    QVERIFY2(result.code == 0, qPrintable(result.err));
    QCOMPARE(result.out, QString("JOB 1 ok\n"));
    QCOMPARE(host({"run-jobs", "--db", m_db}).out, QString("no job due\n"));
    QCOMPARE(host({"run-jobs", "--db", m_dir.filePath("nada")}).code, 1);
}

void TestHostCli::clockOffset() {
    const QString db = m_dir.filePath("clock");
    QCOMPARE(host({"init-db", "--db", db}).code, 0);
    const Result set = host({"clock", "--db", db, "--offset", "-181"});
    QVERIFY2(set.code == 0, qPrintable(set.err));
    QVERIFY2(set.out.contains("offset -181 minutes"), qPrintable(set.out));
    // Against the server clock of a database without offset, read the same way right after.
    const QDateTime behind = serverTime(db);
    const QDateTime plain = serverTime(m_db);
    QVERIFY(behind.isValid() && plain.isValid());
    QVERIFY(qAbs(behind.secsTo(plain) - 181 * 60) < 120);
    QCOMPARE(host({"clock", "--db", db, "--offset", "x"}).code, 1);
    QCOMPARE(host({"clock", "--db", db, "--offset", "0"}).code, 0);
    QVERIFY(host({"clock", "--db", db}).out.contains("offset 0 minutes"));
}

QTEST_GUILESS_MAIN(TestHostCli)
#include "tst_hostcli.moc"
