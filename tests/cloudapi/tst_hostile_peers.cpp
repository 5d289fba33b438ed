// The cloud API client against peers that misbehave: every exchange ends within its limits as a logged
// failure whose message says what went wrong, and nothing crashes.
#include "CloudFixture.h"
#include "cloudapi/U_TessivarAPI.h"
#include "platform/http/HttpClient.h"

#include <QElapsedTimer>
#include <QTest>
#include <functional>

using korva::test::LoopbackServer;

namespace {

// Takes the reply byte for byte, status line included, so a row can give a false Content-Length or
// a broken chunk. With `close` false, the end of the reply has to be found from the reply itself
// and not from the connection ending.
LoopbackServer::Answer raw(const QByteArray& bytes, bool close = true) {
    LoopbackServer::Answer answer;
    answer.raw = bytes;
    answer.close = close;
    return answer;
}

LoopbackServer::Answer status(int code, const QByteArray& reason, const QByteArray& body,
                              QList<std::pair<QByteArray, QByteArray>> headers = {}) {
    LoopbackServer::Answer answer;
    answer.status = code;
    answer.reason = reason;
    answer.body = body;
    answer.headers = std::move(headers);
    return answer;
}

LoopbackServer::Answer silent() {
    LoopbackServer::Answer answer;
    answer.silent = true;
    return answer;
}

using Ajuste = std::function<void(tTessivarApi&)>;

/// Sends reception 10 to a peer giving `answer`: the exchange ends within 5 s as a failure whose raised
/// message and log row (message and answer kept) both read `esperado`.
void expectFailure(const LoopbackServer::Answer& answer, const Ajuste& ajuste, const QString& esperado) {
    // A failed check macro returns from this helper alone, not from the test that called it, so
    // both callers make the call their last statement.
    CloudFixture fixture;
    fixture.server().setAnswer(answer);
    tTessivarApi api(fixture.database());
    ajuste(api);
    QElapsedTimer elapsed;
    elapsed.start();
    // Stays empty when nothing is thrown. An exchange that wrongly succeeds is then caught by the
    // comparison with `esperado`, which is not empty in either caller.
    QString raised;
    try {
        api.integrarRecebimentoGado(tInsere, 10);
    } catch (const std::exception& error) {
        raised = QString::fromUtf8(error.what());
    }
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(raised, esperado);
    const QList<QVariantList> rows = fixture.logRows();
    // Exactly one row: the failure is neither left out of the log nor written twice.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][3].toString(), QString("Falha na Execução"));
    QCOMPARE(rows[0][5].toString(), esperado);
    QCOMPARE(rows[0][6].toString(), esperado);
}

} // namespace

// Lets the data table carry these two types in its columns for QFETCH. The macro belongs at global
// scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(LoopbackServer::Answer)
Q_DECLARE_METATYPE(Ajuste)

class TestHostilePeers : public QObject {
    Q_OBJECT
private slots:
    void peers_data();
    void peers();
    void millionBracketsInTheAnswer();
};

void TestHostilePeers::peers_data() {
    QTest::addColumn<LoopbackServer::Answer>("answer");
    QTest::addColumn<Ajuste>("ajuste");
    QTest::addColumn<QString>("mensagem"); ///< what follows "Erro na requisição/v1/recebimento"

    const Ajuste nada = [](tTessivarApi&) {};
    // The JSON fragment is 25 bytes long without its closing brace and is padded to 26, the count
    // the message must report against the 100 announced.
    QTest::newRow("announces 100 bytes, sends 26, closes")
        << raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" +
               QByteArray(R"({"result":1,"status":"ok")").leftJustified(26, ' '))
        << nada << ": resposta incompleta: recebidos 26 de 100 bytes anunciados (HTTP 200 OK)";
    QTest::newRow("200 with an empty body")
        << status(200, "OK", {}) << nada << ": resposta sem corpo (HTTP 200 OK)";
    // A 204 has no body by definition, so the client must stop after the headers although the
    // connection is not closed. It still counts as a failure, since no result can be read from it.
    QTest::newRow("204") << raw("HTTP/1.1 204 No Content\r\n\r\n", false) << nada
                         << ": resposta sem corpo (HTTP 204 No Content)";
    // Chunk sizes are hexadecimal, so "zz" cannot be read as one.
    QTest::newRow("bad chunk size")
        << raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n") << nada
        << ": resposta incompleta ou malformada: a conexão falhou durante a troca (HTTP 200 OK)";
    // When there is a body it follows the path directly, with no colon: "/v1/recebimentonegado
    // (HTTP 401 Unauthorized)". The client's own explanations start with ": ".
    QTest::newRow("401 with a body") << status(401, "Unauthorized", "negado") << nada
                                     << "negado (HTTP 401 Unauthorized)";
    QTest::newRow("500 with a body") << status(500, "Internal Server Error", R"({"erro":"banco fora"})")
                                     << nada << R"({"erro":"banco fora"} (HTTP 500 Internal Server Error))";
    QTest::newRow("302 to another host")
        << status(302, "Found", "movido", {{"Location", "http://outro.invalid/v1/recebimento"}}) << nada
        << "movido (HTTP 302 Found, redirecionamento para http://outro.invalid/v1/recebimento não seguido)";
    QTest::newRow("accepts and never answers")
        << silent() << Ajuste([](tTessivarApi& api) { api.setReadTimeout(300); })
        << ": tempo esgotado: 300 ms sem resposta do servidor";
    // The gaps between bytes stay below the 300 ms silence limit, so that limit never fires and
    // the total limit of 1500 ms has to end the exchange.
    LoopbackServer::Answer trickling = status(200, "OK", QByteArray(1000, ' '));
    trickling.trickle = 10;
    QTest::newRow("one byte at a time past the deadline") << trickling << Ajuste([](tTessivarApi& api) {
        api.setReadTimeout(300);
        api.setPrazo(1500);
    }) << ": tempo esgotado: a troca passou do prazo de 1500 ms (HTTP 200 OK)";
    // Each byte well within the silence limit, though no header line completes before the deadline.
    const QByteArray statusLine = "HTTP/1.1 200 OK\r\n";
    LoopbackServer::Answer lentHeader =
        raw(statusLine + "X-Lento: " + QByteArray(400, 'a') + "\r\nContent-Length: 2\r\n\r\n{}", false);
    lentHeader.trickle = 10;
    // The status line goes out whole and the slow part starts right after it, at byte 17. That is
    // why the message can still quote HTTP 200 OK.
    lentHeader.trickleFrom = statusLine.size();
    QTest::newRow("a header line one byte at a time past the deadline")
        << lentHeader << Ajuste([](tTessivarApi& api) {
               api.setReadTimeout(300);
               api.setPrazo(1500);
           })
        << ": tempo esgotado: a troca passou do prazo de 1500 ms (HTTP 200 OK)";
    // 3 MiB sent against a limit of 1 MiB.
    QTest::newRow("body over the size limit")
        << status(200, "OK", QByteArray(3 * 1024 * 1024, 'x'))
        << Ajuste([](tTessivarApi& api) { api.setLimiteResposta(1024 * 1024); })
        << ": resposta grande demais: passou do limite de 1 MiB (HTTP 200 OK)";
    // The cancellation comes from inside the client's own waiting callback. The captured reference
    // is to the client that holds the callback, which lives in expectFailure until the exchange
    // has ended.
    QTest::newRow("cancelled while waiting") << silent() << Ajuste([](tTessivarApi& api) {
        api.setAguardando([&api] { api.cancelamento()->cancel(); });
    }) << ": envio cancelado pelo usuário";
}

void TestHostilePeers::peers() {
    QFETCH(LoopbackServer::Answer, answer);
    QFETCH(Ajuste, ajuste);
    QFETCH(QString, mensagem);
    expectFailure(answer, ajuste, "Erro na requisição/v1/recebimento" + mensagem);
}

void TestHostilePeers::millionBracketsInTheAnswer() {
    // 2 MB of nesting: refused by the reader (no stack overflow), judged a failure, and what is kept of
    // it is cut at 1 MiB.
    const QByteArray body =
        R"({"result":1,"status":)" + QByteArray(1000000, '[') + QByteArray(1000000, ']') + "}";
    // The body is ASCII, so bytes and characters count the same: 21 before the brackets, 2000000
    // brackets and 1 closing brace give 2000022 as the second number.
    const QString kept =
        QString::fromLatin1(body.left(LimiteTextoPadrao)) +
        QStringLiteral("… [texto cortado: %1 de %2 caracteres]").arg(LimiteTextoPadrao).arg(body.size());
    // Called directly and not as a row of `peers`, because here the message is the cut answer
    // itself, without the "Erro na requisição" prefix or the HTTP status.
    expectFailure(
        status(200, "OK", body), [](tTessivarApi&) {}, kept);
}

QTEST_GUILESS_MAIN(TestHostilePeers)
#include "tst_hostile_peers.moc"
