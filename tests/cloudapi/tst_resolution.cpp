// Re-sending logged exchanges: each identifier text, offline rows, repeated resolution, keys that do not
// convert, rows that are not the cloud API's, and failures.
#include "CloudFixture.h"
#include "cloudapi/U_TessivarAPI.h"

#include <QTest>

using korva::test::LoopbackServer;

// Each test builds its own CloudFixture and so starts from its own log. Rows are followed by id:
// `logRows(old + 1)` leaves out the seeded row and returns what the resolution wrote.
class TestResolution : public QObject {
    Q_OBJECT
private slots:
    void identifiers_data();
    void identifiers();
    void offlineRowIsSentNow();
    void resolvingTwiceSendsTwice();
    void deletedCloudIdSendsZero();
    void keysThatDoNotConvert_data();
    void keysThatDoNotConvert();
    void nothingToResolve_data();
    void nothingToResolve();
    void failureIsLoggedAndRaised();
};

// The resource number and the identifier text together select the operation: 1 is the slaughter
// schedule, 2 the weighings, 3 the receptions. Sending uses PUT and deleting uses POST on the same
// path, so a wrong choice shows in the method even where the path agrees.
void TestResolution::identifiers_data() {
    QTest::addColumn<int>("recurso");
    QTest::addColumn<QString>("identificador");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("bodyStart");

    // Just the start of the body is compared, enough to tell a complete sending from a deletion,
    // whose short body is given in full.
    QTest::newRow("enviarRecebimento")
        << 3 << "enviarRecebimento (Ordem Compra Gado)"
        << "10" << QByteArray("PUT") << QByteArray("/v1/recebimento") << QByteArray("{\r\n  \"cnpj\":[");
    // The key 10 is the local order id, while the body carries the id the cloud gave that order,
    // 900 in the fixture's data. deletedCloudIdSendsZero covers an order without one.
    QTest::newRow("excluirRecebimento") << 3 << "excluirRecebimento (Ordem Compra Gado)"
                                        << "10" << QByteArray("POST") << QByteArray("/v1/recebimento")
                                        << QByteArray("{\r\n  \"id_ordem_compra_gado\":900\r\n}");
    QTest::newRow("enviarEscalaAbate") << 1 << "enviarEscalaAbate (Data Abate)"
                                       << "05/03/2024" << QByteArray("PUT") << QByteArray("/v1/escala-abate")
                                       << QByteArray("{\r\n  \"lote_abate\":[\r\n    {\r\n      "
                                                     "\"id_ordem_compra_integracao\":900,");
    QTest::newRow("excluirEscalaAbate")
        << 1 << "excluirEscalaAbate (Data Abate)"
        << "05/03/2024" << QByteArray("POST") << QByteArray("/v1/escala-abate")
        << QByteArray("{\r\n  \"data_abate\":\"2024-03-05 00:00:00\"\r\n}");
    // The key is read day first and without leading zeros: 5/3/2024 is 5 March, sent as 2024-03-05
    // and logged again as 05/03/2024.
    QTest::newRow("one-digit date") << 1 << "excluirEscalaAbate (Data Abate)"
                                    << "5/3/2024" << QByteArray("POST") << QByteArray("/v1/escala-abate")
                                    << QByteArray("{\r\n  \"data_abate\":\"2024-03-05 00:00:00\"\r\n}");
    QTest::newRow("enviarPesagensAbate") << 2 << "enviarPesagensAbate (id_lote_abate)"
                                         << "100" << QByteArray("PUT") << QByteArray("/v1/pesagem-abate")
                                         << QByteArray("{\r\n  \"cnpj\":[\r\n    {\r\n      "
                                                       "\"cnpj\":\"12345678000195\"\r\n    }\r\n  ],");
    QTest::newRow("excluirPesagensAbate") << 2 << "excluirPesagensAbate (id_lote_abate)"
                                          << "100" << QByteArray("POST") << QByteArray("/v1/pesagem-abate")
                                          << QByteArray("{\r\n  \"id_lote_abate\":100\r\n}");
}

void TestResolution::identifiers() {
    QFETCH(int, recurso);
    QFETCH(QString, identificador);
    QFETCH(QString, chave);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, bodyStart);

    CloudFixture fixture;
    // Episode 7 is set on the old row so that the check on column 8 can show it was copied to the
    // new one.
    const qint64 old = fixture.addLogRow(recurso, identificador, chave, 7);
    tTessivarApi api(fixture.database());
    const TResultado resultado = api.resolverIntegracao(old);

    QCOMPARE(fixture.server().requests().size(), 1);
    const korva::http::Request& request = fixture.server().requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, "http://127.0.0.1" + path);
    QVERIFY2(request.body.startsWith(bodyStart), request.body.left(200).constData());

    QVERIFY(resultado.result);
    QCOMPARE(resultado.situacaoIntegracao, QString("Resolvido"));
    const QList<QVariantList> rows = fixture.logRows(old + 1);
    // The resolution adds one row of its own; the old row is the source and not the place where
    // the outcome goes.
    QCOMPARE(rows.size(), 1);
    // Same identifier and key as the resolved row, its contingency episode, outcome "Resolvido".
    QCOMPARE(rows[0][0].toInt(), recurso);
    QCOMPARE(rows[0][1].toString(), identificador);
    // The key is written from the converted value, in its usual form.
    QCOMPARE(rows[0][2].toString(), chave == "5/3/2024" ? QString("05/03/2024") : chave);
    QCOMPARE(rows[0][3].toString(), QString("Resolvido"));
    // The log keeps the text exactly as it was sent, so the two must agree byte for byte once the
    // column is encoded as UTF-8.
    QCOMPARE(rows[0][4].toString().toUtf8(), request.body);
    QCOMPARE(rows[0][8].toInt(), 7);
}

void TestResolution::offlineRowIsSentNow() {
    // Line 2 works offline: the exchange is only logged; resolving it sends it, whatever the line says.
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    // Clearing the end date reopens episode 7. The client already exists at this point, so it has
    // to find the open episode when the operation runs, not when it is built.
    fixture.exec("UPDATE KORVA_PCP.TESSIVARAPI_CONTINGENCIA SET DATA_FIM = NULL WHERE "
                 "ID_TESSIVARAPI_CONTINGENCIA = 7");
    QCOMPARE(api.integrarEscalaAbate(tInsere, QDate(2024, 3, 6)).situacaoIntegracao, QString("Offline"));
    const qint64 offline = fixture.lastLogId();
    // The offline row records the episode that held it back, and the resolution below must carry
    // the same number on.
    QCOMPARE(fixture.logRows(offline).first()[8].toInt(), 7);
    QVERIFY(fixture.server().requests().isEmpty());

    const TResultado resultado = api.resolverIntegracao(offline);
    // The episode is still open here, so this one request shows that resolving goes past the
    // offline state.
    QCOMPARE(fixture.server().requests().size(), 1);
    QCOMPARE(resultado.situacaoIntegracao, QString("Resolvido"));
    const QVariantList row = fixture.logRows(offline + 1).first();
    QCOMPARE(row[3].toString(), QString("Resolvido"));
    QCOMPARE(row[8].toInt(), 7);
    QVERIFY(!row[5].toString().isEmpty());

    // The mode of the resolution stays with it: the next operation takes its line's again.
    QCOMPARE(api.integrarEscalaAbate(tDelete, QDate(2024, 3, 6)).situacaoIntegracao, QString("Offline"));
    // Still one request: the deletion was logged as offline and not sent.
    QCOMPARE(fixture.server().requests().size(), 1);
}

void TestResolution::resolvingTwiceSendsTwice() {
    CloudFixture fixture;
    const qint64 old = fixture.addLogRow(2, "excluirPesagensAbate (id_lote_abate)", "100");
    tTessivarApi api(fixture.database());
    api.resolverIntegracao(old);
    // The first resolution does not mark the old row as done, so the same id is accepted again and
    // a second request goes out. Callers that must not send twice have to see to that themselves.
    api.resolverIntegracao(old);
    QCOMPARE(fixture.server().requests().size(), 2);
    const QList<QVariantList> rows = fixture.logRows(old + 1);
    QCOMPARE(rows.size(), 2);
    for (const QVariantList& row : rows) {
        QCOMPARE(row[3].toString(), QString("Resolvido"));
        QCOMPARE(row[8].toInt(), 0); // the resolved row had no contingency episode
    }
    // Resolution leaves FResolve behind: an ordinary operation is "Executada" again.
    QCOMPARE(api.integrarPesagensAbate(tDelete, CloudFixture::Dia5, 100).situacaoIntegracao,
             QString("Executada"));
}

void TestResolution::deletedCloudIdSendsZero() {
    CloudFixture fixture;
    const qint64 old = fixture.addLogRow(3, "excluirRecebimento (Ordem Compra Gado)", "10");
    // Order 10 itself stays; it merely loses its cloud id. The body then holds 0 in place of 900,
    // and the exchange still takes place instead of being refused.
    fixture.exec("UPDATE KORVA_PEC.ORDEM_COMPRA_GADO SET ID_ORDEM_COMPRA_INTEGRACAO = NULL WHERE "
                 "ID_ORDEM_COMPRA_GADO = 10");
    tTessivarApi api(fixture.database());
    api.resolverIntegracao(old);
    QCOMPARE(fixture.server().requests().first().body, QByteArray("{\r\n  \"id_ordem_compra_gado\":0\r\n}"));
    // The logged key is the local id, so it stays 10 whatever id was sent in the body.
    QCOMPARE(fixture.logRows(old + 1).first()[2].toString(), QString("10"));
}

void TestResolution::keysThatDoNotConvert_data() {
    QTest::addColumn<int>("recurso");
    QTest::addColumn<QString>("identificador");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<QString>("message");
    // Ids go through a floating point conversion, hence the wording of the message for a key that
    // should be a whole number.
    QTest::newRow("number") << 2 << "enviarPesagensAbate (id_lote_abate)"
                            << "lote 100"
                            << "'lote 100' is not a valid floating point value";
    // An empty key is an error and is not taken as 0.
    QTest::newRow("empty number") << 3 << "enviarRecebimento (Ordem Compra Gado)"
                                  << ""
                                  << "'' is not a valid floating point value";
    // The ISO order is refused as a key, although the request bodies write dates that way; keys
    // use day, month, year.
    QTest::newRow("date") << 1 << "enviarEscalaAbate (Data Abate)"
                          << "2024-03-05"
                          << "'2024-03-05' is not a valid date";
    // The shape is right but February has no day 31, so the date is checked against the calendar
    // and not rolled over into March.
    QTest::newRow("impossible date") << 1 << "excluirEscalaAbate (Data Abate)"
                                     << "31/02/2024"
                                     << "'31/02/2024' is not a valid date";
}

void TestResolution::keysThatDoNotConvert() {
    QFETCH(int, recurso);
    QFETCH(QString, identificador);
    QFETCH(QString, chave);
    QFETCH(QString, message);
    CloudFixture fixture;
    const qint64 old = fixture.addLogRow(recurso, identificador, chave);
    tTessivarApi api(fixture.database());
    try {
        api.resolverIntegracao(old);
        QFAIL("no error for a key that does not convert");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), message);
    }
    QVERIFY(fixture.server().requests().isEmpty());
    // The key is converted before anything is sent or logged, so this error leaves no row of its
    // own, unlike a refusal by the server in failureIsLoggedAndRaised.
    QCOMPARE(fixture.lastLogId(), old);
    // The client is usable again, not stuck in resolution.
    QCOMPARE(api.integrarEscalaAbate(tDelete, CloudFixture::Dia5).situacaoIntegracao, QString("Executada"));
}

// These cases return an empty result and raise nothing, in contrast to a recognised row whose key
// does not convert.
void TestResolution::nothingToResolve_data() {
    QTest::addColumn<int>("recurso");
    QTest::addColumn<QString>("identificador");
    QTest::addColumn<bool>("rowExists");
    // No row is added here, so the resource and the identifier of this line are not used.
    QTest::newRow("no such row") << 1 << "" << false;
    // The identifier is a valid one; the resource number 9 alone rules the row out. Both have to
    // match.
    QTest::newRow("another API") << 9 << "excluirEscalaAbate (Data Abate)" << true;
    QTest::newRow("unknown identifier") << 1 << "excluirEscala (Data Abate)" << true;
    // Identifiers are compared with regard to case.
    QTest::newRow("identifier in other case") << 1 << "EXCLUIRESCALAABATE (DATA ABATE)" << true;
}

void TestResolution::nothingToResolve() {
    QFETCH(int, recurso);
    QFETCH(QString, identificador);
    QFETCH(bool, rowExists);
    CloudFixture fixture;
    // The key is a valid date in all the added rows, so a failed conversion cannot be what stops
    // them. Id 999 is looked up in a log that is still empty.
    const qint64 id = rowExists ? fixture.addLogRow(recurso, identificador, "05/03/2024") : 999;
    tTessivarApi api(fixture.database());
    const TResultado resultado = api.resolverIntegracao(id);
    QVERIFY(!resultado.result);
    QVERIFY(resultado.jsonEnvio.isEmpty() && resultado.situacaoIntegracao.isEmpty());
    QVERIFY(fixture.server().requests().isEmpty());
    // With no row added, the last id of the empty log reads as 0; otherwise the seeded row must
    // still be the last.
    QCOMPARE(fixture.lastLogId(), rowExists ? id : 0);
}

void TestResolution::failureIsLoggedAndRaised() {
    CloudFixture fixture;
    LoopbackServer::Answer refusal;
    // The peer answers normally, and the refusal lies in the body: `result` is 0 and `status`
    // gives the reason. That reason becomes the message unchanged, without a prefix or the HTTP
    // status.
    refusal.body = R"({"result":0,"status":"lote desconhecido"})";
    fixture.server().setAnswer(refusal);
    const qint64 old = fixture.addLogRow(2, "excluirPesagensAbate (id_lote_abate)", "100", 3);
    tTessivarApi api(fixture.database());
    try {
        api.resolverIntegracao(old);
        QFAIL("no error for a refused resolution");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QString("lote desconhecido"));
    }
    // The row is already in the log when the exception reaches the caller. It reads as a failure,
    // not as "Resolvido", and keeps episode 3 of the row being resolved.
    const QVariantList row = fixture.logRows(old + 1).first();
    QCOMPARE(row[3].toString(), QString("Falha na Execução"));
    QCOMPARE(row[6].toString(), QString("lote desconhecido"));
    QCOMPARE(row[8].toInt(), 3);
}

QTEST_GUILESS_MAIN(TestResolution)
#include "tst_resolution.moc"
