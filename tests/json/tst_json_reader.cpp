// Reading JSON from outside: every text either reads or is refused with a message, quickly and without
// exhausting the stack or the memory.
#include "platform/json/Json.h"

#include <QElapsedTimer>
#include <QTest>

using korva::json::Json;
using korva::json::MaxDepth;

// Each row holds a text and a part of the refusal message expected for it, and one test method
// runs them all. Texts with an empty refusal must read and be writable again, the others must
// throw an Error containing that part, and both outcomes have to come within two seconds.
class TestJsonReader : public QObject {
    Q_OBJECT
private slots:
    void texts_data();
    void texts();
};

// Puts the inner text inside that many arrays: nested(2, "1") gives "[[1]]".
static QByteArray nested(int depth, const QByteArray& inner = {}) {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

void TestJsonReader::texts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("refusal"); ///< part of the message, empty when the text reads

    QTest::newRow("answer") << QByteArray(R"({"result":1,"status":"ok"})") << QString();
    QTest::newRow("deepest allowed") << nested(MaxDepth) << QString();
    QTest::newRow("one level too deep") << nested(MaxDepth + 1) << QString("512 níveis");
    QTest::newRow("objects too deep")
        << QByteArray(R"({"a":)").repeated(MaxDepth + 1) + "1" + QByteArray(MaxDepth + 1, '}')
        << QString("512 níveis");
    QTest::newRow("a million brackets in the status")
        << R"({"result":1,"status":)" + nested(1000000) + "}" << QString("512 níveis");
    // This text is both too deep and cut short. Expecting the depth message means the limit is hit
    // before the missing end matters.
    QTest::newRow("unclosed brackets") << QByteArray(2000000, '[') << QString("512 níveis");
    QTest::newRow("brackets inside strings do not count")
        << R"({"a":")" + QByteArray(100000, '[') + R"("})" << QString();
    // The outer object adds one level to MaxDepth - 1, which is exactly the limit. If the escaped
    // quote ended the string, its four brackets would count as well and the text would be refused.
    QTest::newRow("escaped quote keeps the string open")
        << R"({"a":"\"[[[[","b":)" + nested(MaxDepth - 1) + "}" << QString();
    QTest::newRow("not json") << QByteArray("Erro na requisição") << QString("JSON inválido");
    QTest::newRow("cut short") << QByteArray(R"({"result":1,"sta)") << QString("JSON inválido");
    // 1e400 is beyond the range of a double, which ends near 1.8e308.
    QTest::newRow("number too big") << QByteArray("[1e400]") << QString("JSON inválido");
    // The byte 0xff cannot occur anywhere in valid UTF-8.
    QTest::newRow("invalid utf-8") << QByteArray("[\"\xff\"]") << QString("JSON inválido");
    QTest::newRow("empty") << QByteArray() << QString("JSON inválido");
}

void TestJsonReader::texts() {
    QFETCH(QByteArray, text);
    QFETCH(QString, refusal);
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        const Json value = korva::json::parse(text.toStdString());
        QVERIFY2(refusal.isEmpty(), "a text that must be refused was read");
        // What was read writes back (the writer takes every depth the reader takes).
        QVERIFY(!korva::json::readableText(value).isEmpty());
    } catch (const korva::json::Error& error) {
        QVERIFY2(!refusal.isEmpty(), error.what());
        QVERIFY2(QString::fromUtf8(error.what()).contains(refusal), error.what());
    }
    QVERIFY2(elapsed.elapsed() < 2000, qPrintable(QString::number(elapsed.elapsed())));
}

QTEST_GUILESS_MAIN(TestJsonReader)
#include "tst_json_reader.moc"
