// The host system's packages as the library calls them: company and rights of the session, error texts,
// digit filter, accounting inconsistencies, the integration log and site procedures.

#include "ServerFixture.h"

#include <QSqlQuery>
#include <QtTest>

using namespace korva::engine;

class TestPackages : public QObject {
    Q_OBJECT

private slots:
    void companyIsKeptPerSession();
    void rights_data();
    void rights();
    void mensagemErro_data();
    void mensagemErro();
    void soNumero_data();
    void soNumero();
    void inconsistenciesSurviveTheFailedOperation();
    void inserirLogWritesOneRow();
    void inserirLogPending_data();
    void inserirLogPending();
    void resolvidoAdjustsEarlierPendingEntries();
    void inserirLogRefusesUnknownResource();
    void siteProcedureArguments_data();
    void siteProcedureArguments();
    void siteProcedureCallingItselfStops();
};

namespace {

const QString InserirLog =
    "BEGIN KORVA_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG(:p_id_integracao_recurso, :p_identificador, "
    ":p_chave, :p_situacao, :p_jsonenvio, :p_jsonretorno, :p_mensagemretorno, "
    ":p_resolve_pendencia, :p_id_tessivarapi_contingencia); END;";

QVariantMap logArgs(int recurso, const QString& identificador, const QString& chave, const QString& situacao,
                    int pendencia = 0) {
    return {{"p_id_integracao_recurso", double(recurso)},
            {"p_identificador", identificador},
            {"p_chave", chave},
            {"p_situacao", situacao},
            {"p_jsonenvio", "{\r\n  \"a\": 1\r\n}"},
            {"p_jsonretorno", "{\"result\":1}"},
            {"p_mensagemretorno", "ok"},
            {"p_resolve_pendencia", pendencia},
            {"p_id_tessivarapi_contingencia", 0.0}};
}

QVariantList logState(ServerFixture& f, int id) {
    const auto rows = f.rows("SELECT RESOLVE_INTEGRACAO, ID_RESOLVE_INTEGRACAO FROM KORVA_MAT.INTEGRACAO_LOG "
                             "WHERE ID_INTEGRACAO_LOG = :id",
                             {{"id", id}});
    if (rows.isEmpty())
        return {};
    return {rows[0][0].toInt(), rows[0][1].isNull() ? QVariant() : QVariant(rows[0][1].toInt())};
}

} // namespace

void TestPackages::companyIsKeptPerSession() {
    ServerFixture f;
    f.exec("INSERT INTO KORVA.USUARIO (USERNAME, NOME, CODIGO_EMPRESA) VALUES ('ADMIN', 'Adm', 2)");
    auto other = f.connect("OPERADOR");
    const QString get = "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual";
    QCOMPARE(f.value(get).toInt(), 2); // the user's own company until one is selected

    f.exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;", {{"empresa", 3.0}});
    QCOMPARE(f.value(get).toInt(), 3);
    QSqlQuery query(other->db());
    QVERIFY(query.exec(get) && query.next());
    QVERIFY(query.value(0).isNull()); // OPERADOR has no user row and selected nothing
    QVERIFY(query.exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"));
    QCOMPARE(f.value(get).toInt(), 3);
}

void TestPackages::rights_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QVariantList>("expected");
    QTest::newRow("no row: every right") << QString() << QVariantList{0, 0, 0};
    QTest::newRow("operator") << "1, 0, 1" << QVariantList{1, 0, 1};
    QTest::newRow("nulls count as allowed") << "NULL, 1, NULL" << QVariantList{0, 1, 0};
}

void TestPackages::rights() {
    QFETCH(QString, row);
    QFETCH(QVariantList, expected);
    ServerFixture f(false, "OPERADOR");
    if (!row.isEmpty())
        f.exec("INSERT INTO KORVA.USUARIO_DIREITO (USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES "
               "('OPERADOR', " +
               row + ")");
    f.exec("INSERT INTO KORVA.USUARIO_DIREITO (USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES ('OUTRO', "
           "1, 1, 1)");
    const auto rows =
        f.rows("SELECT NVL(korva.pkg_korva.get_NO_INSERT,0) NO_INSERT, NVL(korva.pkg_korva.get_NO_UPDATE,0) "
               "NO_UPDATE, NVL(korva.pkg_korva.get_NO_DELETE,0) NO_DELETE from DUAL");
    QCOMPARE(rows.size(), 1);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rows[0][i].toInt(), expected[i].toInt());
}

void TestPackages::mensagemErro_data() {
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("shown");
    QTest::newRow("known code, driver noise")
        << "ORA-00001: unique constraint (KORVA_MAT.PK_X) violated Unable to execute statement"
        << "Registro duplicado: já existe um registro com essa chave.";
    QTest::newRow("known code after ODBC prefix")
        << "[Oracle][ODBC][Ora]ORA-02292: integrity constraint violated - child record found"
        << "Existem registros dependentes deste registro; exclusão não permitida.";
    QTest::newRow("procedure's refusal with call stack")
        << "ORA-20010: Tabela de preços indisponível.\nORA-06512: at \"KORVA_MAT.PRC\", line 3\nUnable to "
           "execute "
           "statement"
        << "Tabela de preços indisponível.";
    QTest::newRow("unknown code keeps the message")
        << "ORA-01476: divisor is equal to zero Unable to fetch row"
        << "ORA-01476: divisor is equal to zero";
    QTest::newRow("no code, several lines") << "Conexão perdida\n\nUnable to execute statement\nTente de novo"
                                            << "Conexão perdida\nTente de novo";
    QTest::newRow("site's own text wins over the refusal") << "ORA-20500: CTB_ONLINE falhou"
                                                           << "Contabilização recusada.";
}

void TestPackages::mensagemErro() {
    QFETCH(QString, raw);
    QFETCH(QString, shown);
    ServerFixture f;
    f.exec("INSERT INTO KORVA.ERRO_MENSAGEM (CODIGO, MENSAGEM) VALUES ('ORA-20500', 'Contabilização "
           "recusada.')");
    QCOMPARE(f.value("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", raw}}).toString(),
             shown);
}

void TestPackages::soNumero_data() {
    QTest::addColumn<QVariant>("text");
    QTest::addColumn<QVariant>("digits");
    QTest::newRow("cnpj") << QVariant("12.345.678/0001-90") << QVariant("12345678000190");
    QTest::newRow("no digit is null") << QVariant("abc") << QVariant();
    QTest::newRow("null") << QVariant() << QVariant();
}

void TestPackages::soNumero() {
    QFETCH(QVariant, text);
    QFETCH(QVariant, digits);
    ServerFixture f;
    const QVariant result = f.value("SELECT KORVA.SO_NUMERO(:t) FROM DUAL", {{"t", text}});
    QCOMPARE(result.isNull(), digits.isNull());
    if (!digits.isNull())
        QCOMPARE(result.toString(), digits.toString());
}

// The error handler's path: the failed operation is undone, the recorded inconsistencies are not.
void TestPackages::inconsistenciesSurviveTheFailedOperation() {
    ServerFixture f;
    f.exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;");
    const QString error =
        f.errorOf("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(NULL, SYSDATE, 10, "
                  "'NFP', '4500', 'Conta "
                  "inexistente'); KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.REGISTRA_INCONSISTENCIA(1, SYSDATE - "
                  "1, 11, 'NFE', "
                  "'4501', 'Centro de custo inexistente'); RAISE_APPLICATION_ERROR(-20100, 'CTB_ONLINE - "
                  "recusada'); END;");
    QVERIFY2(error.contains("CTB_ONLINE"), qPrintable(error));

    f.exec("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    const auto rows = f.rows("select i.*, substr(i.descricao_erro, 1, 250) descricao from "
                             "korva_fis.inconsistencia_contabilizacao i order by i.data, i.especie");
    QCOMPARE(rows.size(), 2);
    const auto kinds =
        f.rows("SELECT CODIGO_EMPRESA, ESPECIE, CHAVE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO "
               "ORDER BY ESPECIE");
    QCOMPARE(kinds[0], (QVariantList{1.0, "NFE", 11.0}));
    QCOMPARE(kinds[1], (QVariantList{2.0, "NFP", 10.0})); // no company given: the session's

    f.exec("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    f.exec("BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    QCOMPARE(f.value("SELECT COUNT(*) FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO").toInt(), 0);
}

void TestPackages::inserirLogWritesOneRow() {
    ServerFixture f;
    const int recurso = f.addResource();
    f.exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(2); END;");
    QVariantMap args = logArgs(recurso, "enviarEscalaAbate (Data Abate)", "05/03/2024", "Executada");
    args["p_id_tessivarapi_contingencia"] = 7.0;
    const double before = sysdays(f.session());
    f.exec(InserirLog, args);
    const auto rows = f.rows(
        "SELECT ID_INTEGRACAO_RECURSO, IDENTIFICADOR, NVL(CHAVE_CARACTER, CHAVE), SITUACAO, JSON_ENVIO, "
        "JSON_RETORNO, MENSAGEM_RETORNO, CODIGO_EMPRESA, ID_TESSIVARAPI_CONTINGENCIA, DATA_CRIACAO_LOG, "
        "TIMESTAMP_LOG, ID_INTEGRACAO_LOG FROM KORVA_MAT.INTEGRACAO_LOG");
    QCOMPARE(rows.size(), 1);
    const QVariantList& row = rows[0];
    QCOMPARE(row[0].toInt(), recurso);
    QCOMPARE(row[1].toString(), args["p_identificador"].toString());
    QCOMPARE(row[2].toString(), QString("05/03/2024"));
    QCOMPARE(row[3].toString(), QString("Executada"));
    QCOMPARE(row[4].toString(), args["p_jsonenvio"].toString());
    QCOMPARE(row[5].toString(), args["p_jsonretorno"].toString());
    QCOMPARE(row[6].toString(), QString("ok"));
    QCOMPARE(row[7].toInt(), 2);
    QCOMPARE(row[8].toInt(), 7);
    QVERIFY(toDays(row[9].toDateTime()) >= before - 1.0 / 86400);
    QVERIFY(toDays(row[9].toDateTime()) <= sysdays(f.session()) + 1.0 / 86400);
    QCOMPARE(row[10].toDateTime(), row[9].toDateTime());
    QCOMPARE(row[11].toInt(), 1);
}

void TestPackages::inserirLogPending_data() {
    QTest::addColumn<QString>("situacao");
    QTest::addColumn<int>("pendencia");
    QTest::addColumn<int>("pending");
    QTest::newRow("executed") << "Executada" << 0 << 0;
    QTest::newRow("failed") << "Falha na Execução" << 0 << 1;
    QTest::newRow("offline") << "Offline" << 0 << 1;
    QTest::newRow("resolved") << "Resolvido" << 0 << 0;
    QTest::newRow("flag asks for resolution") << "Executada" << 1 << 1;
}

void TestPackages::inserirLogPending() {
    QFETCH(QString, situacao);
    QFETCH(int, pendencia);
    QFETCH(int, pending);
    ServerFixture f;
    const int recurso = f.addResource();
    f.exec(InserirLog,
           logArgs(recurso, "enviarRecebimento (Ordem Compra Gado)", "1001", situacao, pendencia));
    QCOMPARE(logState(f, 1), (QVariantList{pending, QVariant()}));
}

void TestPackages::resolvidoAdjustsEarlierPendingEntries() {
    ServerFixture f;
    const int recurso = f.addResource();
    const int other = f.addResource("KORVA_MAT.PRC_OUTRO");
    const QString envio = "enviarPesagensAbate (id_lote_abate)";
    const QString falha = "Falha na Execução";
    f.exec(InserirLog, logArgs(recurso, envio, "5001", falha)); // 1: resolved below
    f.exec(InserirLog, logArgs(recurso, envio, "5002", falha)); // 2: other key
    f.exec(InserirLog,
           logArgs(recurso, "excluirPesagensAbate (id_lote_abate)", "5001", falha)); // 3: other identifier
    f.exec(InserirLog, logArgs(other, envio, "5001", falha));                        // 4: other resource
    f.exec(InserirLog, logArgs(recurso, envio, "5001", "Offline"));                  // 5: resolved below
    f.exec(InserirLog, logArgs(recurso, envio, "5001", "Resolvido"));                // 6
    f.exec(InserirLog, logArgs(recurso, envio, "5001", falha));                      // 7: after it

    QCOMPARE(logState(f, 1), (QVariantList{0, 6}));
    QCOMPARE(logState(f, 5), (QVariantList{0, 6}));
    for (const int pending : {2, 3, 4, 7})
        QCOMPARE(logState(f, pending), (QVariantList{1, QVariant()}));
    QCOMPARE(logState(f, 6), (QVariantList{0, QVariant()}));
}

void TestPackages::inserirLogRefusesUnknownResource() {
    ServerFixture f;
    const QString error = f.errorOf(InserirLog, logArgs(99, "x", "1", "Executada"));
    QVERIFY2(error.contains("ORA-02291"), qPrintable(error));
    QCOMPARE(f.value("SELECT COUNT(*) FROM KORVA_MAT.INTEGRACAO_LOG").toInt(), 0);
}

void TestPackages::siteProcedureArguments_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("written"); // C_VALUE written, or the error expected
    QTest::newRow("defaults") << "KORVA.PRC_GRAVA"
                              << "N|";
    QTest::newRow("all arguments") << "KORVA.PRC_GRAVA('S', 'x')"
                                   << "S|x";
    QTest::newRow("bound arguments") << "korva.prc_grava(:a, :b)"
                                     << "A|B";
    QTest::newRow("unqualified name") << "PRC_GRAVA('T')"
                                      << "T|";
    QTest::newRow("too many arguments") << "KORVA.PRC_GRAVA(1, 2, 3)"
                                        << "error";
    QTest::newRow("unknown procedure") << "KORVA.PRC_NAO_EXISTE"
                                       << "ORA-06550";
}

void TestPackages::siteProcedureArguments() {
    QFETCH(QString, call);
    QFETCH(QString, written);
    ServerFixture f;
    f.exec("INSERT INTO SITE_PROCEDURES (NAME, PARAMETERS, BODY) VALUES ('KORVA.PRC_GRAVA', 'P_FLAG VARCHAR2 "
           "DEFAULT "
           "''N'', P_TEXTO DEFAULT NULL', 'INSERT INTO KORVA.KORVA_SESSION (NAME, C_VALUE) VALUES (''RUN'', "
           ":P_FLAG "
           "|| ''|'' || :P_TEXTO);')");
    const QString error = f.errorOf("BEGIN " + call + "; END;", {{"a", "A"}, {"b", "B"}});
    const QVariant value = f.value("SELECT C_VALUE FROM KORVA.KORVA_SESSION WHERE NAME = 'RUN'");
    if (written == "error" || written.startsWith("ORA-")) {
        QVERIFY2(!error.isEmpty() && error.contains(written == "error" ? "ORA-" : written),
                 qPrintable(error));
        QVERIFY(value.isNull());
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(value.toString(), written);
    }
}

void TestPackages::siteProcedureCallingItselfStops() {
    ServerFixture f;
    f.exec("INSERT INTO SITE_PROCEDURES (NAME, PARAMETERS, BODY) VALUES ('KORVA.PRC_LOOP', '', "
           "'INSERT INTO KORVA.KORVA_SESSION (NAME) VALUES (''X''); KORVA.PRC_LOOP;')");
    const QString error = f.errorOf("BEGIN KORVA.PRC_LOOP; END;");
    QVERIFY2(error.contains("ORA-00036"), qPrintable(error));
    QCOMPARE(f.value("SELECT COUNT(*) FROM KORVA.KORVA_SESSION").toInt(), 0);
    f.exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"); // the session still works afterwards
}

QTEST_GUILESS_MAIN(TestPackages)
#include "tst_packages.moc"
