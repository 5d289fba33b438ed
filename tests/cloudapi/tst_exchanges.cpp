// The cloud API client's exchanges against a real server on 127.0.0.1: the bytes of each request, how
// answers and failures are judged, what the log row holds, offline mode, contingency and settings.
#include "CloudFixture.h"
#include "cloudapi/U_TessivarAPI.h"

#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTest>
#include <functional>
#include <optional>

using korva::test::LoopbackServer;

namespace {

// Puts CRLF between the lines and none after the last, as the bodies end: "{" and "}" give
// "{\r\n}".
QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArrayList all;
    for (const char* line : lines)
        all.append(line);
    return all.join("\r\n");
}

using Operacao = std::function<TResultado(tTessivarApi&)>;

/// What an exchange must put on the wire and in the log.
struct Esperado {
    QByteArray method;
    QByteArray path;
    QString identificador;
    QString chave;
};

// The header value for HTTP Basic authentication: the user korva, a colon and the fixture's
// password, as UTF-8 in base64.
QString authorization() {
    return "Basic " + QString::fromLatin1(("korva:" + CloudFixture::Password).toUtf8().toBase64());
}

/// A certificate for 127.0.0.1 and its key, made for this run by openssl; nullopt without openssl.
std::optional<QSslConfiguration> loopbackTls(const QString& folder) {
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                              "-nodes", "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem", "-days",
                              "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    // waitForFinished() also returns false when the program could not be started, so a missing
    // openssl ends here as well. Blocking is fine, since openssl needs nothing from this process.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0)
        return std::nullopt;
    QFile cert(folder + "/cert.pem");
    QFile key(folder + "/key.pem");
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return std::nullopt;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(cert.readAll()));
    // The algorithm must be named for the key to be parsed, and it has to agree with the "ec" key
    // requested above.
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    return tls;
}

} // namespace

// Lets an operation travel through a column of the test tables: addColumn and QFETCH need the type
// known to Qt's meta-type system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Operacao)

class TestExchanges : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls a slot named with _data first and then runs its partner once for each row;
    // slots without such a partner run once.
    void exchanges_data();
    void exchanges();
    void scheduleBodyText();
    void weighingsBodyText();
    void weighingsOfALotWhoseOrderIsNotIntegrated();
    void receptionBody();
    void scheduleWithoutPens();
    void answers_data();
    void answers();
    void transportFailures_data();
    void transportFailures();
    void offlineMode();
    void contingency_data();
    void contingency();
    void nothingToDo_data();
    void nothingToDo();
    void receptionWithoutCloudId();
    void resourceNotRegistered();
    void apiNotRegistered();
    void configuration_data();
    void configuration();
    void portAbove32767();
    void httpsGoesOverTls();
};

// The three integrations, each as insert and as delete. Both use the same path and the same
// resource number; only the method (PUT or POST) and the identifier tell them apart. The key is
// whatever names the record: the date, the lot or the order.
void TestExchanges::exchanges_data() {
    QTest::addColumn<Operacao>("operacao");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("identificador");
    QTest::addColumn<QString>("chave");
    QTest::addColumn<int>("recurso");

    // Captured by value below, because the operations run after this function has returned.
    const QDate dia5 = CloudFixture::Dia5;
    QTest::newRow("enviarEscalaAbate")
        << Operacao([=](tTessivarApi& api) { return api.integrarEscalaAbate(tInsere, dia5); })
        << QByteArray("PUT") << QByteArray("/v1/escala-abate") << "enviarEscalaAbate (Data Abate)"
        << "05/03/2024" << 1;
    QTest::newRow("excluirEscalaAbate")
        << Operacao([=](tTessivarApi& api) { return api.integrarEscalaAbate(tDelete, dia5); })
        << QByteArray("POST") << QByteArray("/v1/escala-abate") << "excluirEscalaAbate (Data Abate)"
        << "05/03/2024" << 1;
    // The date is an argument too, but the logged key is the lot alone.
    QTest::newRow("enviarPesagensAbate")
        << Operacao([=](tTessivarApi& api) { return api.integrarPesagensAbate(tInsere, dia5, 100); })
        << QByteArray("PUT") << QByteArray("/v1/pesagem-abate") << "enviarPesagensAbate (id_lote_abate)"
        << "100" << 2;
    QTest::newRow("excluirPesagensAbate")
        << Operacao([=](tTessivarApi& api) { return api.integrarPesagensAbate(tDelete, dia5, 100); })
        << QByteArray("POST") << QByteArray("/v1/pesagem-abate") << "excluirPesagensAbate (id_lote_abate)"
        << "100" << 2;
    QTest::newRow("enviarRecebimento")
        << Operacao([](tTessivarApi& api) { return api.integrarRecebimentoGado(tInsere, 10); })
        << QByteArray("PUT") << QByteArray("/v1/recebimento") << "enviarRecebimento (Ordem Compra Gado)"
        << "10" << 3;
    QTest::newRow("excluirRecebimento")
        << Operacao([](tTessivarApi& api) { return api.integrarRecebimentoGado(tDelete, 10); })
        << QByteArray("POST") << QByteArray("/v1/recebimento") << "excluirRecebimento (Ordem Compra Gado)"
        << "10" << 3;
}

// Runs one operation and checks it in three places that must agree: the request on the wire, the
// returned result and the single log row.
void TestExchanges::exchanges() {
    QFETCH(Operacao, operacao);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(QString, identificador);
    QFETCH(QString, chave);
    QFETCH(int, recurso);

    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    const TResultado resultado = operacao(api);

    QCOMPARE(fixture.server().requests().size(), 1);
    const korva::http::Request& request = fixture.server().requests().first();
    QCOMPARE(request.method, method);
    // Over plain HTTP the request line carries the whole address, but without the port, although
    // the server is reached on a port of its own. Over TLS only the path is sent, as
    // httpsGoesOverTls() shows.
    QCOMPARE(request.target, "http://127.0.0.1" + path);
    // Checked on the raw bytes as well, so that the parsing of the test server cannot hide a
    // difference in the request line.
    QVERIFY2(request.raw.startsWith(method + " http://127.0.0.1" + path + " HTTP/1.1\r\n"),
             request.raw.left(80));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(QString::fromLatin1(request.header("Authorization")), authorization());
    // The body is the logged text, as UTF-8 without a byte-order mark.
    QCOMPARE(request.body, resultado.jsonEnvio.toUtf8());
    QVERIFY(!request.body.startsWith("\xEF\xBB\xBF"));
    // The body is indented text with CRLF line ends, not compact JSON.
    QVERIFY(request.body.startsWith("{\r\n  \""));

    QVERIFY(resultado.result);
    QCOMPARE(resultado.situacaoIntegracao, QString("Executada"));
    QCOMPARE(resultado.mensagemRetorno, QString("ok"));
    QCOMPARE(resultado.jsonRetorno, QString(R"({"result":1,"status":"ok"})"));

    const QList<QVariantList> rows = fixture.logRows();
    QCOMPARE(rows.size(), 1);
    // The columns in the order logRows() returns them. The last two are the pending flag, 0 after
    // a success, and the number of the contingency episode, 5 with the fixture's data.
    const QVariantList expected = {
        recurso, identificador, chave, "Executada", resultado.jsonEnvio, resultado.jsonRetorno, "ok", 0, 5};
    // Compared as text, because a number may come back from the database in another type than the
    // literal here.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(rows[0][i].toString() == expected[i].toString(),
                 qPrintable(QString("column %1: %2 instead of %3")
                                .arg(i)
                                .arg(rows[0][i].toString(), expected[i].toString())));
    // The password goes nowhere but into the Authorization header.
    for (const QVariant& column : rows[0])
        QVERIFY(!column.toString().contains(CloudFixture::Password));
}

// Pins the schedule's body byte for byte: the order of members, the indentation, the CRLFs, dates
// with a time, and numbers with a fraction only where they have one (12.5, but 20).
void TestExchanges::scheduleBodyText() {
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    api.integrarEscalaAbate(tInsere, CloudFixture::Dia5);
    // Lot 101's order has no cloud id: only lot 100 and its pen. Null columns are left out.
    QCOMPARE(fixture.server().requests().first().body,
             crlf({"{",
                   "  \"lote_abate\":[",
                   "    {",
                   "      \"id_ordem_compra_integracao\":900,",
                   "      \"id_lote_abate\":100,",
                   "      \"data\":\"2024-03-05 00:00:00\",",
                   "      \"sequencia\":1,",
                   "      \"numero_lote\":7,",
                   "      \"id_ordem_compra_gado\":10,",
                   "      \"integral\":\"S\",",
                   "      \"situacao_lote\":\"F\",",
                   "      \"rastreado\":\"N\",",
                   "      \"habilitado_ue\":\"S\",",
                   "      \"qtde_graxa_boi\":12.5,",
                   "      \"data_fechamento\":\"2024-03-05 18:00:00\",",
                   "      \"usuario_fechamento\":\"ADMIN\"",
                   "    }",
                   "  ],",
                   "  \"lote_abate_curral\":[",
                   "    {",
                   "      \"id_lote_abate_curral\":80,",
                   "      \"id_lote_abate\":100,",
                   "      \"id_item_recebimento_gado\":70,",
                   "      \"numero_curral\":12,",
                   "      \"quantidade\":20,",
                   "      \"quantidade_morto\":0,",
                   "      \"quantidade_rejeitado\":1,",
                   "      \"quantidade_emergencia\":0,",
                   "      \"situacao\":\"A\"",
                   "    }",
                   "  ]",
                   "}"}));
}

// The counterpart for weighings. Weights show how numbers are written: 140.25 and 139.8 keep their
// decimals, while 150 gets none.
void TestExchanges::weighingsBodyText() {
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    api.integrarPesagensAbate(tInsere, CloudFixture::Dia5, 100);
    // The members' order is part of the text: cnpj, the lot, then its weighings. Null columns are left
    // out; "/" is escaped.
    QCOMPARE(fixture.server().requests().first().body,
             crlf({"{",
                   "  \"cnpj\":[",
                   "    {",
                   "      \"cnpj\":\"12345678000195\"",
                   "    }",
                   "  ],",
                   "  \"lote_abate\":[",
                   "    {",
                   "      \"id_ordem_compra_integracao\":900,",
                   "      \"id_lote_abate\":100,",
                   "      \"data_encerramento\":\"2024-03-05 12:00:00\",",
                   "      \"usuario_encerramento\":\"BALANÇA\\/2\"",
                   "    }",
                   "  ],",
                   "  \"carcaca_pesagem\":[",
                   "    {",
                   "      \"id_carcaca_pesagem\":1000,",
                   "      \"carcaca1\":1,",
                   "      \"carcaca2\":2,",
                   "      \"peso1\":140.25,",
                   "      \"peso2\":139.8,",
                   "      \"id_lote_abate\":100,",
                   "      \"origem\":\"B\",",
                   "      \"modificado\":\"N\",",
                   "      \"tara\":0.5,",
                   "      \"nome_terminal\":\"T1\"",
                   "    },",
                   "    {",
                   "      \"id_carcaca_pesagem\":1001,",
                   "      \"carcaca1\":3,",
                   "      \"carcaca2\":4,",
                   "      \"peso1\":150,",
                   "      \"peso2\":151,",
                   "      \"id_lote_abate\":100,",
                   "      \"origem\":\"B\",",
                   "      \"modificado\":\"N\",",
                   "      \"tara\":0.5,",
                   "      \"nome_terminal\":\"T1\"",
                   "    }",
                   "  ]",
                   "}"}));
}

void TestExchanges::weighingsOfALotWhoseOrderIsNotIntegrated() {
    // The line settings come from the date, where order 10 is integrated; lot 101's own order is not.
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    // Lot 101 is on the same date as lot 100, but its order has no cloud id.
    api.integrarPesagensAbate(tInsere, CloudFixture::Dia5, 101);
    const auto body = korva::json::Json::parse(fixture.server().requests().first().body.toStdString());
    QCOMPARE(body.at("cnpj").dump(), std::string(R"([{"cnpj":"12345678000195"}])"));
    // The member is still there, only without rows: a lot is listed only if its order is
    // integrated.
    QVERIFY(body.at("lote_abate").empty());
    // The weighings do not depend on the order's cloud id and are sent all the same.
    QCOMPARE(body.at("carcaca_pesagem").size(), std::size_t(1));
    // The tare is null for this weighing, so the text goes from "modificado" straight to
    // "nome_terminal". The parsed object keeps the order of the body, which makes the order of the
    // members part of the check.
    QCOMPARE(body.at("carcaca_pesagem").at(0).dump(),
             std::string(R"({"id_carcaca_pesagem":1010,"carcaca1":1,"carcaca2":2,"peso1":120,"peso2":121,)"
                         R"("id_lote_abate":101,"origem":"M","modificado":"S","nome_terminal":"T2"})"));
}

// The body is checked by structure and by samples, not in full: first the names and row counts of
// all its members, then chosen values from some of them.
void TestExchanges::receptionBody() {
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    api.integrarRecebimentoGado(tInsere, 10);
    const auto body = korva::json::Json::parse(fixture.server().requests().first().body.toStdString());
    QStringList members;
    // Each member becomes "name=rows", so that one comparison covers the names, their order and
    // the number of rows.
    for (const auto& [name, value] : body.items())
        members << QString::fromStdString(name) + '=' + QString::number(value.size());
    QCOMPARE(members, QStringList({"cnpj=1", "recebimento=2", "recebimento_item=2", "recebimento_curral=1",
                                   "recebimento_pesagens=1", "recebimento_npr=1", "recebimento_npr_item=2"}));
    const auto& recebimento = body.at("recebimento").at(0);
    QCOMPARE(recebimento.at("observacao").get<std::string>(), std::string("Chegou com \"atraso\""));
    QCOMPARE(recebimento.at("valor_frete").get<double>(), 1500.75);
    // The order's cloud id and slaughter date close each reception.
    QCOMPARE(std::prev(recebimento.end()).key(), std::string("data_abate"));
    QCOMPARE(recebimento.at("id_ordem_compra_integracao").get<int>(), 900);
    QCOMPARE(body.at("recebimento_pesagens").at(0).at("placa_veiculo").get<std::string>(),
             std::string("ABC1D23"));
    QCOMPARE(body.at("recebimento_npr").at(0).at("valor_total").get<double>(), 98765.43);
    // Looks at the bytes, since parsing would undo the escaping: each quote inside the text has
    // exactly one backslash, and no space follows the colon.
    QVERIFY(
        fixture.server().requests().first().body.contains("\"observacao\":\"Chegou com \\\"atraso\\\"\""));
}

// A date with lots but without pens is still sent, unlike a date without any lots, which
// nothingToDo() covers.
void TestExchanges::scheduleWithoutPens() {
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    api.integrarEscalaAbate(tInsere, QDate(2024, 3, 8));
    QCOMPARE(fixture.server().requests().size(), 1);
    // An empty list stays in the body and is written as "[]" on the member's own line, with no
    // line break inside.
    QVERIFY(fixture.server().requests().first().body.endsWith("  ],\r\n  \"lote_abate_curral\":[]\r\n}"));
}

// The raised column holds the text of the expected exception, and an empty one means that the
// operation returns. The jsonRetorno and mensagem columns apply to the log row in both cases, and
// to the returned result only when nothing is raised.
void TestExchanges::answers_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("jsonRetorno");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("raised");

    // The path follows the words directly, and for an HTTP error the body follows the path just as
    // directly.
    const QString erro = QStringLiteral("Erro na requisição/v1/escala-abate");
    QTest::newRow("accepted") << 200 << QByteArray(R"({"result":1,"status":"ok"})") << true
                              << R"({"result":1,"status":"ok"})"
                              << "ok" << QString();
    // The number counts, not its spelling: 1.0 is as good as 1. A missing status leaves the
    // message empty.
    QTest::newRow("accepted without status")
        << 200 << QByteArray(R"({"result":1.0})") << true << R"({"result":1.0})"
        << "" << QString();
    // A refusal that gives a status is raised, with the status alone as its text and without the
    // prefix used for HTTP errors.
    QTest::newRow("refused with status") << 200 << QByteArray(R"({"result":0,"status":"lote fechado"})")
                                         << false << R"({"result":0,"status":"lote fechado"})"
                                         << "lote fechado"
                                         << "lote fechado";
    // Without a status there is no text to raise: the operation returns normally, and only result
    // tells the caller of the refusal. The log row still records a failure.
    QTest::newRow("refused without status")
        << 200 << QByteArray(R"({"result":0})") << false << R"({"result":0})"
        << "" << QString();
    // Any number other than 1 is a refusal.
    QTest::newRow("result 2") << 200 << QByteArray(R"({"result":2,"status":"?"})") << false
                              << R"({"result":2,"status":"?"})"
                              << "?"
                              << "?";
    // With no body to quote, the client makes up a text of its own from the HTTP status; it serves
    // as the logged answer, the message and the exception alike.
    const QString semCorpo = erro + ": resposta sem corpo (HTTP 200 OK)";
    QTest::newRow("empty body") << 200 << QByteArray() << false << semCorpo << semCorpo << semCorpo;
    // White space is not treated as an empty body: it is not usable JSON, so it is kept and raised
    // unchanged.
    QTest::newRow("blank body") << 200 << QByteArray(" \r\n") << false << " \r\n"
                                << " \r\n"
                                << " \r\n";
    // An answer that cannot be judged is its own error message: the raw body is logged and raised
    // as it came.
    QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>") << false << "<html>ok</html>"
                              << "<html>ok</html>"
                              << "<html>ok</html>";
    // Valid JSON is not enough. Without a usable result the whole body is raised, and the "ok" in
    // its status is not taken for a success.
    QTest::newRow("no result") << 200 << QByteArray(R"({"status":"ok"})") << false << R"({"status":"ok"})"
                               << R"({"status":"ok"})"
                               << R"({"status":"ok"})";
    QTest::newRow("null result") << 200 << QByteArray(R"({"result":null,"status":"ok"})") << false
                                 << R"({"result":null,"status":"ok"})"
                                 << R"({"result":null,"status":"ok"})"
                                 << R"({"result":null,"status":"ok"})";
    // Valid JSON that is not an object has no members to read, and is handled like text that is
    // not JSON.
    QTest::newRow("array") << 200 << QByteArray("[1]") << false << "[1]"
                           << "[1]"
                           << "[1]";
    // Any body of an HTTP error is kept between the prefix and the status, so the full text reads:
    // Erro na requisição/v1/escala-abate{"erro":"banco fora"} (HTTP 500 Internal Server Error).
    const QString banco = R"({"erro":"banco fora"} (HTTP 500 Internal Server Error))";
    QTest::newRow("server error keeps its body") << 500 << QByteArray(R"({"erro":"banco fora"})") << false
                                                 << erro + banco << erro + banco << erro + banco;
    const QString negado = "negado (HTTP 401 Unauthorized)";
    QTest::newRow("unauthorized") << 401 << QByteArray("negado") << false << erro + negado << erro + negado
                                  << erro + negado;
    // The accents must survive the decoding of the answer, the log row and the exception's text.
    QTest::newRow("accented status") << 200 << QByteArray(R"({"result":0,"status":"não há lote"})") << false
                                     << R"({"result":0,"status":"não há lote"})"
                                     << "não há lote"
                                     << "não há lote";
}

void TestExchanges::answers() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, result);
    QFETCH(QString, jsonRetorno);
    QFETCH(QString, mensagem);
    QFETCH(QString, raised);

    CloudFixture fixture;
    LoopbackServer::Answer answer;
    answer.status = status;
    // The reason phrase appears in the expected error texts, so it has to fit the status of the
    // row.
    answer.reason = status == 500 ? "Internal Server Error" : status == 401 ? "Unauthorized" : "OK";
    answer.body = body;
    fixture.server().setAnswer(answer);
    tTessivarApi api(fixture.database());
    TResultado resultado;
    QString error;
    try {
        resultado = api.integrarEscalaAbate(tInsere, CloudFixture::Dia5);
    } catch (const std::exception& e) {
        // The client's exceptions carry UTF-8; decoding them otherwise would spoil the accents in
        // the comparison.
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, raised);
    // After an exception resultado is still the empty one from above, so there is nothing to
    // compare.
    if (raised.isEmpty()) {
        QCOMPARE(resultado.result, result);
        QCOMPARE(resultado.jsonRetorno, jsonRetorno);
        QCOMPARE(resultado.mensagemRetorno, mensagem);
    }
    // Logged in every case, before anything is raised.
    const QList<QVariantList> rows = fixture.logRows();
    QCOMPARE(rows.size(), 1);
    // The situation follows result alone, so a refusal that was returned without an exception is
    // logged as a failure too.
    QCOMPARE(rows[0][3].toString(), result ? QString("Executada") : QString("Falha na Execução"));
    QCOMPARE(rows[0][5].toString(), jsonRetorno);
    QCOMPARE(rows[0][6].toString(), mensagem);
}

void TestExchanges::transportFailures_data() {
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QString>("reason");
    // The text stops before the port, which is different in each run.
    QTest::newRow("connection refused") << false << ": conexão recusada por 127.0.0.1:";
    QTest::newRow("read time-out") << true << ": tempo esgotado: 300 ms sem resposta do servidor";
}

// Failures without any HTTP answer: the operation raises, but only after it has logged the
// attempt.
void TestExchanges::transportFailures() {
    QFETCH(bool, listening);
    QFETCH(QString, reason);
    CloudFixture fixture;
    LoopbackServer::Answer silent;
    // The server takes the connection and never answers, which leaves the client's read time-out
    // as the only way out.
    silent.silent = true;
    fixture.server().setAnswer(silent);
    if (!listening) {
        // Port 0 asks the system for a free port. The socket closes at the end of this block, so
        // the address stays configured while nobody listens there and the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        fixture.setUrl(QString("http://127.0.0.1:%1").arg(closed.serverPort()));
    }
    tTessivarApi api(fixture.database());
    // The default is two minutes. It is checked before it is shortened, so that the time-out row
    // need not wait that long.
    QCOMPARE(api.readTimeout(), 120000);
    api.setReadTimeout(300);
    QString error;
    try {
        api.integrarPesagensAbate(tDelete, CloudFixture::Dia5, 100);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.startsWith("Erro na requisição/v1/pesagem-abate") &&
                 error.contains(reason, Qt::CaseInsensitive),
             qPrintable(error));
    const QList<QVariantList> rows = fixture.logRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][3].toString(), QString("Falha na Execução"));
    // There was no answer to store, so the error text takes its place and also serves as the
    // message.
    QCOMPARE(rows[0][5].toString(), error);
    QCOMPARE(rows[0][6].toString(), error);
    QCOMPARE(rows[0][7].toInt(), 1); // pending resolution
}

// Offline, an operation builds its body and logs it but sends nothing, and this counts as a
// success.
void TestExchanges::offlineMode() {
    // Line 2 works offline; its order 20 has lot 200 on 06/03/2024.
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    const TResultado resultado = api.integrarEscalaAbate(tInsere, QDate(2024, 3, 6));
    QVERIFY(fixture.server().requests().isEmpty());
    // True although nothing was sent; only the situation "Offline" sets this apart from an
    // executed exchange.
    QVERIFY(resultado.result);
    QCOMPARE(resultado.situacaoIntegracao, QString("Offline"));
    QVERIFY(resultado.jsonRetorno.isEmpty());
    QVERIFY(resultado.mensagemRetorno.isEmpty());
    QVERIFY(resultado.jsonEnvio.contains("\"id_lote_abate\":200"));
    const QList<QVariantList> rows = fixture.logRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][3].toString(), QString("Offline"));
    QCOMPARE(rows[0][4].toString(), resultado.jsonEnvio);
    QCOMPARE(rows[0][5].toString(), QString());
    // Offline rows carry no contingency episode, even though one is open: the same data gives 5
    // for an exchange that is sent.
    QCOMPARE(rows[0][8].toInt(), 0);

    // The client follows each operation's line: back online for order 10's line.
    const TResultado online = api.integrarRecebimentoGado(tDelete, 10);
    QCOMPARE(online.situacaoIntegracao, QString("Executada"));
    QCOMPARE(fixture.server().requests().size(), 1);
}

// The episodes column is a statement that changes the fixture's data. The first row has none, so
// the episodes stay as the fixture made them, and the highest one still open has number 5.
void TestExchanges::contingency_data() {
    QTest::addColumn<QString>("episodes");
    QTest::addColumn<int>("logged");
    QTest::newRow("highest open episode") << QString() << 5;
    // Giving each episode an end date closes them all; the value is a day number.
    QTest::newRow("all closed") << "UPDATE KORVA_PCP.TESSIVARAPI_CONTINGENCIA SET DATA_FIM = 45000" << 0;
    QTest::newRow("none") << "DELETE FROM KORVA_PCP.TESSIVARAPI_CONTINGENCIA" << 0;
}

void TestExchanges::contingency() {
    QFETCH(QString, episodes);
    QFETCH(int, logged);
    CloudFixture fixture;
    if (!episodes.isEmpty())
        fixture.exec(episodes);
    tTessivarApi api(fixture.database());
    api.integrarRecebimentoGado(tInsere, 10);
    const QVariant contingencia = fixture.logRows().first()[8];
    // Without an open episode the column must hold a real 0. A null has to be ruled out first,
    // because toInt() would turn it into 0 as well.
    QVERIFY(!contingencia.isNull());
    QCOMPARE(contingencia.toInt(), logged);
}

// Different reasons for having nothing to send, all with the same outcome: no date, no line that
// is integrated, or no such order.
void TestExchanges::nothingToDo_data() {
    QTest::addColumn<Operacao>("operacao");
    QTest::newRow("date without lots")
        << Operacao([](tTessivarApi& api) { return api.integrarEscalaAbate(tInsere, QDate(2024, 3, 9)); });
    QTest::newRow("date of a line not integrated")
        << Operacao([](tTessivarApi& api) { return api.integrarEscalaAbate(tInsere, QDate(2024, 3, 7)); });
    // Lot 100 exists and has weighings, but on another date: the date is what decides.
    QTest::newRow("weighings on a date without lots") << Operacao(
        [](tTessivarApi& api) { return api.integrarPesagensAbate(tInsere, QDate(2024, 3, 9), 100); });
    QTest::newRow("order of a line not integrated")
        << Operacao([](tTessivarApi& api) { return api.integrarRecebimentoGado(tInsere, 30); });
    QTest::newRow("unknown order") << Operacao(
        [](tTessivarApi& api) { return api.integrarRecebimentoGado(tDelete, 12345); });
}

// The caller gets false with empty texts and no exception. Unlike a refusal by the server, this
// leaves no trace in the log.
void TestExchanges::nothingToDo() {
    QFETCH(Operacao, operacao);
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    const TResultado resultado = operacao(api);
    QVERIFY(!resultado.result);
    QVERIFY(resultado.jsonEnvio.isEmpty() && resultado.jsonRetorno.isEmpty() &&
            resultado.situacaoIntegracao.isEmpty());
    QVERIFY(fixture.server().requests().isEmpty());
    QVERIFY(fixture.logRows().isEmpty());
}

void TestExchanges::receptionWithoutCloudId() {
    CloudFixture fixture;
    tTessivarApi api(fixture.database());
    // The cloud id is needed for deleting as well as for inserting, so both must raise the same
    // text.
    for (const tOperacao operacao : {tInsere, tDelete}) {
        try {
            api.integrarRecebimentoGado(operacao, 40);
            QFAIL("no error for an order without cloud id");
        } catch (const std::exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QString("Ordem de Compra Integração não Informada!"));
        }
    }
    // The check comes before the exchange starts: unlike a transport failure, this error is raised
    // without a log row.
    QVERIFY(fixture.server().requests().isEmpty());
    QVERIFY(fixture.logRows().isEmpty());
}

void TestExchanges::resourceNotRegistered() {
    CloudFixture fixture;
    // Resource 2 is the one under which weighings are logged, so only that integration loses its
    // registration.
    fixture.exec("DELETE FROM KORVA_MAT.INTEGRACAO_RECURSO WHERE ID_INTEGRACAO_RECURSO = 2");
    tTessivarApi api(fixture.database());
    try {
        api.integrarPesagensAbate(tInsere, CloudFixture::Dia5, 100);
        QFAIL("no error for a missing resource");
    } catch (const std::exception& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString("Recurso PesagemAbate não parametrizado na TessivarAPI! Por forvor verifique"));
    }
    // Again raised before anything is sent or logged.
    QVERIFY(fixture.server().requests().isEmpty());
    QVERIFY(fixture.logRows().isEmpty());
}

// A missing registration of the whole API is no error, unlike that of a single resource: the
// client can be constructed, and each operation has nothing to do.
void TestExchanges::apiNotRegistered() {
    CloudFixture fixture;
    fixture.exec("DELETE FROM KORVA_MAT.INTEGRACAO_API WHERE NOME = 'TESSIVARAPI'");
    tTessivarApi api(fixture.database());
    const TResultado resultado = api.integrarEscalaAbate(tInsere, CloudFixture::Dia5);
    QVERIFY(!resultado.result);
    QVERIFY(resultado.situacaoIntegracao.isEmpty());
    QVERIFY(fixture.server().requests().isEmpty());
    QVERIFY(fixture.logRows().isEmpty());
}

// "%1" stands for the port of the running server. An address needs its scheme, its host and a
// number after the last colon that is a valid port; each invalid row breaks one of these.
void TestExchanges::configuration_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::newRow("scheme, host and port") << "http://127.0.0.1:%1" << true;
    QTest::newRow("one colon: no port") << "http://127.0.0.1" << false;
    QTest::newRow("one colon: no scheme") << "127.0.0.1:%1" << false;
    // All that follows the last colon is taken as the port, and with "/api" attached it is no
    // longer a number.
    QTest::newRow("path after the port") << "http://127.0.0.1:%1/api" << false;
    QTest::newRow("port not a number") << "http://127.0.0.1:porta" << false;
    QTest::newRow("empty port") << "http://127.0.0.1:" << false;
    // Ports end at 65535, so 70000 is a number but not a port.
    QTest::newRow("beyond the port range") << "http://127.0.0.1:70000" << false;
}

void TestExchanges::configuration() {
    QFETCH(QString, url);
    QFETCH(bool, valid);
    CloudFixture fixture;
    // arg() is called only where there is a place to fill, because Qt prints a warning when the
    // marker is missing.
    fixture.setUrl(url.contains("%1") ? url.arg(fixture.server().port()) : url);
    // Another API spelled with other case is not the cloud API's configuration.
    fixture.exec(
        "INSERT INTO KORVA_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (5, 'TessivarApi', 'x')");
    try {
        // Constructed inside the try block, so the address may be rejected here or by the
        // operation. With a valid address neither may raise, and the catch block then reports the
        // text of the exception.
        tTessivarApi api(fixture.database());
        // Reached only when the constructor raised nothing, which is wrong for an invalid row.
        QVERIFY2(valid, "the address was accepted");
        QVERIFY(api.integrarEscalaAbate(tDelete, CloudFixture::Dia5).result);
        QCOMPARE(fixture.server().requests().size(), 1);
    } catch (const std::exception& e) {
        QVERIFY2(!valid, e.what());
        QCOMPARE(QString::fromUtf8(e.what()),
                 QString("Porta de comunicação não detectada na url TessivarAPI\" Por favor verifique"));
    }
}

// A port such as 40000 read as a signed 16-bit number would be -25536.
void TestExchanges::portAbove32767() {
    // Ports above 32767 do not fit the 16-bit number the port is kept in; they must still be reached.
    CloudFixture fixture;
    std::unique_ptr<LoopbackServer> high;
    // The system picks the port, so servers are created until one lies high enough, at most 20
    // times. Each new server is constructed before the assignment destroys the previous one, so it
    // cannot be given the same port again.
    for (int attempt = 0; attempt < 20 && (!high || high->port() <= 32767); ++attempt)
        high = std::make_unique<LoopbackServer>();
    // The loop has run at least once, so high is set here.
    if (high->port() <= 32767)
        QSKIP("no ephemeral port above 32767 on this machine");
    fixture.setUrl(QString("http://127.0.0.1:%1").arg(high->port()));
    tTessivarApi api(fixture.database());
    QVERIFY(api.integrarEscalaAbate(tDelete, CloudFixture::Dia5).result);
    // Counted on the high server itself: the request must have gone to the configured port and not
    // to the fixture's own server.
    QCOMPARE(high->requests().size(), 1);
}

void TestExchanges::httpsGoesOverTls() {
    // A missing tool fails the test by name: a skip would pass unnoticed.
    QVERIFY2(QSslSocket::supportsSsl(),
             "no TLS backend: Qt's OpenSSL plug-in needs the Debian package libssl3");
    QVERIFY2(!QStandardPaths::findExecutable("openssl").isEmpty(),
             "openssl is missing: install the Debian package openssl (scripts/setup does)");
    // The key and the certificate live only as long as this directory, which is removed at the end
    // of the test.
    QTemporaryDir keys;
    const std::optional<QSslConfiguration> tls = loopbackTls(keys.path());
    QVERIFY2(tls, "openssl could not make a certificate for 127.0.0.1");
    CloudFixture fixture;
    // The server gets a pointer to the configuration; tls is declared first and therefore outlives
    // it.
    LoopbackServer secure(&*tls);
    fixture.setUrl(QString("https://127.0.0.1:%1").arg(secure.port()));

    // An unknown certificate: the credentials are never sent.
    {
        // This client knows no extra authority, and the certificate is signed by itself, so the
        // handshake has to fail. The block ends its life before the second client starts.
        tTessivarApi api(fixture.database());
        try {
            api.integrarEscalaAbate(tDelete, CloudFixture::Dia5);
            QFAIL("an untrusted certificate was accepted");
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromUtf8(e.what()).startsWith("Erro na requisição/v1/escala-abate"), e.what());
        }
        // The failure must come before the request is written, since the request carries the
        // password in its header.
        QVERIFY(secure.requests().isEmpty());
    }

    tTessivarApi api(fixture.database());
    // A self-signed certificate is its own authority, so handing over the server's certificate
    // makes exactly this server acceptable. It has to be set before the first operation.
    api.setCertificadosAutoridade(tls->localCertificate().toPem());
    QVERIFY(api.integrarEscalaAbate(tDelete, CloudFixture::Dia5).result);
    QCOMPARE(secure.requests().size(), 1);
    const korva::http::Request& request = secure.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    // Only the path, in contrast to the full address that is sent over plain HTTP.
    QCOMPARE(request.target, QByteArray("/v1/escala-abate"));
    QCOMPARE(QString::fromLatin1(request.header("Authorization")), authorization());
    // Deleting a schedule needs no rows from the database; the date is the whole body.
    QCOMPARE(request.body, QByteArray("{\r\n  \"data_abate\":\"2024-03-05 00:00:00\"\r\n}"));
    // No attempt, not even the failed one, may fall back to the server without TLS.
    QVERIFY(fixture.server().requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestExchanges)
#include "tst_exchanges.moc"
