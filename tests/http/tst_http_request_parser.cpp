// Reading HTTP/1.1 requests from the bytes a connection receives, in whatever pieces they arrive.
#include "platform/http/HttpServer.h"

#include <QTest>

using korva::http::RequestParser;

// Feeds raw bytes to RequestParser and takes finished requests out of it. An empty result from
// take() can mean that bytes are still missing or that the input was refused, and failed() tells
// the two apart. The path tests need no parser: they set a target on a Request and check what
// path() derives from it.
class TestHttpRequestParser : public QObject {
    Q_OBJECT
private slots:
    void requests_data();
    void requests();
    void pipelinedRequests();
    void malformed_data();
    void malformed();
    void path_data();
    void path();
};

void TestHttpRequestParser::requests_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");
    // The length of 4 counts the CR LF after the braces, so those two bytes belong to the body.
    QTest::newRow("content length")
        << QByteArray("PUT http://h/x HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\n{}\r\n")
        << QByteArray("http://h/x") << QByteArray("{}\r\n");
    QTest::newRow("no body") << QByteArray("GET /x HTTP/1.1\r\nHost: h\r\n\r\n") << QByteArray("/x")
                             << QByteArray();
    // Chunk sizes are hexadecimal: 3 bytes and then A, which is 10, make a body of 13. The
    // ";ext=1" is not part of the size, and the lower-case header name must be recognised too.
    QTest::newRow("chunked") << QByteArray("POST /x HTTP/1.1\r\ntransfer-encoding: "
                                           "chunked\r\n\r\n3\r\nabc\r\nA;ext=1\r\n0123456789\r\n0\r\n\r\n")
                             << QByteArray("/x") << QByteArray("abc0123456789");
    // The trailer line after the zero chunk has to be consumed for the request to end, but it
    // stays out of the body.
    QTest::newRow("chunked with trailer")
        << QByteArray("POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\nX-T: 1\r\n\r\n")
        << QByteArray("/x") << QByteArray("ok");
}

void TestHttpRequestParser::requests() {
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);
    // Byte by byte: nothing is taken before the last byte arrives.
    RequestParser parser;
    // Stops one byte short of the end, so the last byte alone must complete the request.
    for (qsizetype i = 0; i + 1 < raw.size(); ++i) {
        parser.feed(raw.mid(i, 1));
        QVERIFY2(!parser.take(), qPrintable(QString("complete after %1 bytes").arg(i + 1)));
    }
    parser.feed(raw.right(1));
    const auto request = parser.take();
    QVERIFY(request);
    QVERIFY(!parser.failed());
    QCOMPARE(request->target, target);
    QCOMPARE(request->body, body);
    // The raw bytes keep the chunk sizes and the trailer that the decoded body no longer has.
    QCOMPARE(request->raw, raw);
}

// Both requests arrive in one feed with nothing between them. Only the length of 1 shows that "x"
// ends the first and "POST" begins the second, and each take() must leave the remaining bytes for
// the next.
void TestHttpRequestParser::pipelinedRequests() {
    RequestParser parser;
    parser.feed(
        "PUT /a HTTP/1.1\r\nContent-Length: 1\r\n\r\nxPOST /b HTTP/1.1\r\nContent-Length: 2\r\n\r\nyz");
    const auto first = parser.take();
    const auto second = parser.take();
    QVERIFY(first && second);
    QCOMPARE(first->method + first->body, QByteArray("PUTx"));
    QCOMPARE(second->method + second->body, QByteArray("POSTyz"));
    QVERIFY(!parser.take());
}

void TestHttpRequestParser::malformed_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::newRow("not a request line") << QByteArray("hello\r\n\r\n");
    QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nbroken\r\n\r\n");
    QTest::newRow("bad length") << QByteArray("PUT / HTTP/1.1\r\nContent-Length: x\r\n\r\n");
    QTest::newRow("bad chunk size") << QByteArray(
        "PUT / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n");
    // The header value alone fills the limit, so the whole goes beyond it. As no blank line ever
    // comes, a parser without a limit would keep waiting and storing.
    QTest::newRow("endless header") << QByteArray("GET / HTTP/1.1\r\nX: ") +
                                           QByteArray(RequestParser::MaxHeaderBytes, 'a');
}

void TestHttpRequestParser::malformed() {
    QFETCH(QByteArray, raw);
    RequestParser parser;
    parser.feed(raw);
    QVERIFY(!parser.take());
    QVERIFY(parser.failed());
}

void TestHttpRequestParser::path_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("origin") << QByteArray("/api/x") << QByteArray("/api/x");
    QTest::newRow("absolute") << QByteArray("http://127.0.0.1/api/x") << QByteArray("/api/x");
    QTest::newRow("absolute with port and query") << QByteArray("http://h:8765/a?b=1") << QByteArray("/a");
    // An address without a path stands for the root, so the result is "/" and not empty.
    QTest::newRow("host only") << QByteArray("http://h") << QByteArray("/");
}

void TestHttpRequestParser::path() {
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, path);
    korva::http::Request request;
    request.target = target;
    QCOMPARE(request.path(), path);
}

QTEST_GUILESS_MAIN(TestHttpRequestParser)
#include "tst_http_request_parser.moc"
