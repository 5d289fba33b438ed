// The readable JSON text: exact bytes for numbers, strings, containers and nesting.
#include "platform/json/Json.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using korva::json::Json;

// Pins the exact bytes of the readable JSON text and checks that written numbers parse back to
// nearly the same value. Functions with a _data partner run once per row that the partner adds;
// the rest build their own input. Hand-written rows cover the edges, while two independent
// references, printfGeneralForm and escapedByteByByte, supply the expected text for random input.
// The random generators have fixed seeds, so a failure repeats with the same values. The tests
// share no state, so their order does not matter.
class TestJsonWriter : public QObject {
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void numbersAgreeWithPrintfGeneralForm();
    void everyFiniteNumberReadsBack();
    void integersStoredAsIntegers_data();
    void integersStoredAsIntegers();
    void integersAtEveryDigitCount();
    void strings_data();
    void strings();
    void stringsAgreeWithByteByByteEscaping();
    void texts_data();
    void texts();
    void appendsToExistingText();
    void deepNesting();
    void nestingBeyondTheLimitIsRefused();
    void textFarLongerThanItsValues();
};

// The rows fix the number format: at most 15 significant digits, trailing zeros dropped, plain
// notation from 1E-4 up to but excluding 1E15, and otherwise an exponent without plus sign or
// leading zeros.
void TestJsonWriter::numbers_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("whole") << 12345.0 << QByteArray("12345");
    QTest::newRow("half") << 1.5 << QByteArray("1.5");
    QTest::newRow("negative whole") << -3.0 << QByteArray("-3");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    // Negative zero loses its sign, so both zeros give the same text.
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    // The sum is 0.30000000000000004 as a double. Cut to 15 digits it becomes 0.300000000000000,
    // and dropping the trailing zeros leaves 0.3.
    QTest::newRow("binary fraction noise") << 0.1 + 0.2 << QByteArray("0.3");
    QTest::newRow("fifteen digits kept") << 123456789.012345 << QByteArray("123456789.012345");
    QTest::newRow("sixteenth digit rounded") << 1.2345678901234567 << QByteArray("1.23456789012346");
    QTest::newRow("largest plain") << 999999999999999.0 << QByteArray("999999999999999");
    QTest::newRow("1E15") << 1e15 << QByteArray("1E15");
    // Notation is chosen after rounding, not before: the value is below 1E15, but its 15 nines and
    // the .9 carry over to 1000000000000000, which belongs to the exponent form.
    QTest::newRow("rounds up to 1E15") << 999999999999999.9 << QByteArray("1E15");
    QTest::newRow("big") << 123456789012345678.0 << QByteArray("1.23456789012346E17");
    QTest::newRow("negative big") << -2.5e20 << QByteArray("-2.5E20");
    QTest::newRow("smallest plain") << 0.0001 << QByteArray("0.0001");
    QTest::newRow("small plain") << 0.00012345 << QByteArray("0.00012345");
    QTest::newRow("1E-5") << 1e-5 << QByteArray("1E-5");
    QTest::newRow("below 1E-4") << 0.000099 << QByteArray("9.9E-5");
    QTest::newRow("negative small") << -1.25e-7 << QByteArray("-1.25E-7");
    QTest::newRow("tiny") << 5e-324 << QByteArray("4.94065645841247E-324");
    QTest::newRow("money") << 1234.56 << QByteArray("1234.56");
    QTest::newRow("negative fraction") << -0.5 << QByteArray("-0.5");
    QTest::newRow("trailing zeros of integer part") << 1.5e14 << QByteArray("150000000000000");
    QTest::newRow("fraction over 15 digits") << 1234567890.123456789 << QByteArray("1234567890.12346");
    // Zeros after the point and before the first nonzero digit do not count towards the 15, so
    // this text has 18 decimals.
    QTest::newRow("small fraction over 15 digits")
        << 0.000123456789012345678 << QByteArray("0.000123456789012346");
    // The exception to the 15-digit rule. Rounded to 15 digits this would be 1.79769313486232E308,
    // which is above the largest double, so 17 digits are written instead.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << QByteArray("1.7976931348623157E308");
    QTest::newRow("lowest") << std::numeric_limits<double>::lowest() << QByteArray("-1.7976931348623157E308");
    // Just as close to the limit, but its 15-digit form stays below the largest double, so the
    // short form is kept.
    QTest::newRow("15 digits below the largest")
        << 1.79769313486231e308 << QByteArray("1.79769313486231E308");
    // The 15-digit form is 2.22507385850720E-308; the mantissa loses its trailing zero in exponent
    // notation too.
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min()
                                     << QByteArray("2.2250738585072E-308");
    QTest::newRow("negative tiny") << -5e-324 << QByteArray("-4.94065645841247E-324");
}

void TestJsonWriter::numbers() {
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    QCOMPARE(korva::json::readableText(Json(value)), text);
}

// printf's %.15G uses the same thresholds (exponent below -4 or from 15 on); only its exponent spelling
// differs ("E+17", "E-05").
static QByteArray printfGeneralForm(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15G", value);
    QByteArray form(text);
    // The index is -1 when printf chose plain notation; such text needs no change apart from the
    // sign of a negative zero.
    const qsizetype e = form.indexOf('E');
    if (e < 0)
        return form == "-0" ? "0" : form;
    // Reading the exponent as a number and printing it again strips the plus sign and the padding:
    // "E+17" gives 17 and "E-05" gives -5.
    const int exponent = form.mid(e + 1).toInt();
    return form.left(e + 1) + QByteArray::number(exponent);
}

// Compares 200000 random values of either sign with printf. Magnitudes stay below 1E30, far from
// the largest doubles, where the writer departs from the 15-digit form and the two would rightly
// differ.
void TestJsonWriter::numbersAgreeWithPrintfGeneralForm() {
    QRandomGenerator random(20240305);
    for (int i = 0; i < 200000; ++i) {
        const double mantissa = random.generateDouble() * 10;
        const int exponent = random.bounded(-30, 30);
        double value = mantissa * std::pow(10.0, exponent) * (random.bounded(2) ? 1 : -1);
        // Tiny values round to 0 or -0 here, which also exercises the negative zero case of the
        // reference.
        if (i % 3 == 0) // short decimals as a database hands them over
            value = std::round(value * 100) / 100;
        const QByteArray expected = printfGeneralForm(value);
        const QByteArray actual = korva::json::readableText(Json(value));
        // The message prints the value with 17 digits, enough to identify the exact double that
        // failed.
        if (actual != expected)
            QFAIL(qPrintable(QString("%1: %2 instead of %3").arg(value, 0, 'g', 17).arg(actual, expected)));
    }
}

void TestJsonWriter::everyFiniteNumberReadsBack() {
    // Near the largest double the 15-digit form would overflow to infinity and no reader takes it.
    QList<double> values = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(), 1.797693134862315e308};
    QRandomGenerator random(11);
    for (int i = 0; i < 100000; ++i) {
        double value;
        // Random bit patterns spread the values over the whole exponent range, which scaling a
        // random fraction would not do. Patterns that mean infinity or NaN are dropped, so
        // slightly fewer than 100000 values are added.
        const quint64 bits = random.generate64();
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            values << value;
    }
    for (const double value : std::as_const(values)) {
        for (const double signedValue : {value, -value}) {
            const QByteArray text = korva::json::readableText(Json(signedValue));
            Json back;
            try {
                // Parsing throws on text the reader refuses; catching it here lets the failure
                // name the text that caused it.
                back = korva::json::parse(text.toStdString());
            } catch (const korva::json::Error& error) {
                QFAIL(qPrintable(text + ": " + error.what()));
            }
            const double read = back.get<double>();
            QVERIFY2(std::isfinite(read), text.constData());
            // Rounding to 15 digits changes a value by at most 5 parts in 1E15, so the bound
            // leaves a factor of two. For the smallest doubles the product underflows to zero, and
            // the value must then come back exactly.
            QVERIFY2(std::abs(read - signedValue) <= std::abs(signedValue) * 1e-14, text.constData());
        }
    }
}

void TestJsonWriter::integersStoredAsIntegers_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("id") << qint64(7) << QByteArray("7");
    QTest::newRow("negative") << qint64(-42) << QByteArray("-42");
    QTest::newRow("fifteen digits") << qint64(999999999999999) << QByteArray("999999999999999");
    // Integers follow the 15-digit rule as well. This one has 16 digits, so its last digit is
    // rounded away and the text no longer holds the exact value.
    QTest::newRow("sixteen digits") << qint64(1234567890123456) << QByteArray("1.23456789012346E15");
    QTest::newRow("negative sixteen digits") << qint64(-1000000000000000) << QByteArray("-1E15");
}

void TestJsonWriter::integersStoredAsIntegers() {
    QFETCH(qint64, value);
    QFETCH(QByteArray, text);
    QCOMPARE(korva::json::readableText(Json(static_cast<std::int64_t>(value))), text);
    // The unsigned storage type gets its own check. Negative values are left out because the cast
    // would wrap them to huge numbers, and zero is not among the rows.
    if (value > 0)
        QCOMPARE(korva::json::readableText(Json(static_cast<std::uint64_t>(value))), text);
}

// The powers run from 1 to 1E14, so the longest value, 100000000000001, has 15 digits and plain
// notation holds throughout. That is what lets QByteArray::number serve as the reference.
void TestJsonWriter::integersAtEveryDigitCount() {
    // Each side of every change of digit count, stored as integer and as whole double.
    for (qint64 power = 1; power <= 100000000000000; power *= 10)
        for (const qint64 magnitude : {power - 1, power, power + 1})
            for (const qint64 value : {magnitude, -magnitude}) {
                const QByteArray expected = QByteArray::number(value);
                QCOMPARE(korva::json::readableText(Json(static_cast<std::int64_t>(value))), expected);
                QCOMPARE(korva::json::readableText(Json(static_cast<double>(value))), expected);
            }
}

void TestJsonWriter::strings_data() {
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("plain") << QByteArray("abc") << QByteArray(R"("abc")");
    QTest::newRow("empty") << QByteArray("") << QByteArray(R"("")");
    // The slash is escaped although JSON allows it bare; readers accept both, but these tests
    // compare bytes.
    QTest::newRow("quote slash backslash") << QByteArray(R"(a"b/c\d)") << QByteArray(R"("a\"b\/c\\d")");
    QTest::newRow("named controls") << QByteArray("\b\t\n\f\r") << QByteArray(R"("\b\t\n\f\r")");
    QTest::newRow("line break in text") << QByteArray("um\r\ndois") << QByteArray(R"("um\r\ndois")");
    QTest::newRow("other controls upper hex")
        << QByteArray("\x01\x1f\x0b", 3) << QByteArray(R"("\u0001\u001F\u000B")");
    // The explicit length is needed: without it the array would end at the zero byte and hold just
    // "a".
    QTest::newRow("nul") << QByteArray("a\0b", 3) << QByteArray(R"("a\u0000b")");
    QTest::newRow("beyond ascii unchanged") << QByteArray("Execução €") << QByteArray("\"Execução €\"");
    QTest::newRow("delete unchanged") << QByteArray("\x7f") << QByteArray("\"\x7f\"");
    // The slash is the eighth byte, while the quotes and the tab come later, so escaping has to
    // carry on correctly beyond the first eight bytes.
    QTest::newRow("escapes past the first eight bytes")
        << QByteArray("Lote 12/3 \"revisar\" na saída\tfim")
        << QByteArray(R"("Lote 12\/3 \"revisar\" na saída\tfim")");
}

void TestJsonWriter::strings() {
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, text);
    QCOMPARE(korva::json::readableText(Json(utf8.toStdString())), text);
    // Member names go through the same escapes.
    Json object = Json::object();
    object[utf8.toStdString()] = 1;
    // Expected layout for one member: CRLF line ends, two blanks of indent and no blank after the
    // colon.
    QCOMPARE(korva::json::readableText(object), "{\r\n  " + text + ":1\r\n}");
}

// Deliberately simple reference for the writer's escaping. It looks at single bytes and does not
// check UTF-8, so bytes from 0x7F up are copied as they are.
static QByteArray escapedByteByByte(const QByteArray& utf8) {
    QByteArray text = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '\b':
            text += "\\b";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\f':
            text += "\\f";
            break;
        case '\r':
            text += "\\r";
            break;
        case '"':
            text += "\\\"";
            break;
        case '/':
            text += "\\/";
            break;
        case '\\':
            text += "\\\\";
            break;
        default:
            // The cast matters where char is signed: a byte such as 0xC3 would be negative, count
            // as below 32 and be escaped. Padding turns 0x01 into "01", and upper case turns 0x1f
            // into "1F".
            if (static_cast<unsigned char>(c) < 32)
                text += "\\u00" + QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
            else
                text += c;
        }
    }
    return text + "\"";
}

void TestJsonWriter::stringsAgreeWithByteByByteEscaping() {
    // Mostly plain bytes with an occasional one to escape, at every position and length.
    const QByteArray alphabet =
        QByteArray("abcdefghij 0123456789\xc3\xa7\xe2\x82\xac\"/\\\x01\x1f\x7f\xff\r\n", 36);
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 39, so empty strings are covered too.
        QByteArray value(random.bounded(40), 'x');
        // Three picks in four come from the first 21 characters, which need no escape. The fourth
        // draws from all 36, the last being the literal's terminating zero byte. Bytes are picked
        // singly, so broken UTF-8 sequences occur and must be written unchanged.
        for (char& c : value)
            c = random.bounded(4) ? alphabet[random.bounded(21)] : alphabet[random.bounded(alphabet.size())];
        const QByteArray actual = korva::json::readableText(Json(value.toStdString()));
        if (actual != escapedByteByByte(value))
            QFAIL(qPrintable("wrong text for " + value.toHex()));
    }
}

// The rows fix the layout: one member or element per line, two blanks per level, empty containers
// closed on the same line, and no line break after the last bracket.
void TestJsonWriter::texts_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("nine-line example")
        << QByteArray(
               R"({"lote_abate":[{"id_lote_abate":7,"data":"2024-03-05 00:00:00"}],"lote_abate_curral":[]})")
        << QByteArray("{\r\n"
                      "  \"lote_abate\":[\r\n"
                      "    {\r\n"
                      "      \"id_lote_abate\":7,\r\n"
                      "      \"data\":\"2024-03-05 00:00:00\"\r\n"
                      "    }\r\n"
                      "  ],\r\n"
                      "  \"lote_abate_curral\":[]\r\n"
                      "}");
    QTest::newRow("empty object") << QByteArray("{}") << QByteArray("{}");
    QTest::newRow("empty array") << QByteArray("[]") << QByteArray("[]");
    QTest::newRow("empty object in array") << QByteArray("[{}]") << QByteArray("[\r\n  {}\r\n]");
    QTest::newRow("scalars in array")
        << QByteArray(R"([1,"a",2.5])") << QByteArray("[\r\n  1,\r\n  \"a\",\r\n  2.5\r\n]");
    QTest::newRow("insertion order kept")
        << QByteArray(R"({"z":1,"a":2})") << QByteArray("{\r\n  \"z\":1,\r\n  \"a\":2\r\n}");
    QTest::newRow("nested arrays")
        << QByteArray(R"({"a":[[1],[]]})")
        << QByteArray("{\r\n  \"a\":[\r\n    [\r\n      1\r\n    ],\r\n    []\r\n  ]\r\n}");
    QTest::newRow("object in object")
        << QByteArray(R"({"a":{"b":{"c":"d"}}})")
        << QByteArray("{\r\n  \"a\":{\r\n    \"b\":{\r\n      \"c\":\"d\"\r\n    }\r\n  }\r\n}");
    QTest::newRow("bare string") << QByteArray(R"("x")") << QByteArray(R"("x")");
}

void TestJsonWriter::texts() {
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, text);
    QCOMPARE(korva::json::readableText(Json::parse(json.toStdString())), text);
}

void TestJsonWriter::appendsToExistingText() {
    std::string out = "prefix:";
    korva::json::appendReadableText(Json::parse(R"({"a":[]})"), out);
    QCOMPARE(QByteArray::fromStdString(out), QByteArray("prefix:{\r\n  \"a\":[]\r\n}"));
    // The two helpers append without separator or line break, so the number and the quoted slash
    // end up side by side.
    out.clear();
    korva::json::appendNumber(1e-5, out);
    korva::json::appendString("/", out);
    QCOMPARE(QByteArray::fromStdString(out), QByteArray(R"(1E-5"\/")"));
}

void TestJsonWriter::deepNesting() {
    // Deeper than the writer's ready-made run of blanks.
    const int depth = 40;
    Json value = 1;
    for (int i = 0; i < depth; ++i)
        value = Json::array({value});
    const QByteArray text = korva::json::readableText(value);
    // Forty levels at two blanks each put the value behind 80 blanks.
    const QByteArray innermost = "\r\n" + QByteArray(2 * depth, ' ') + "1\r\n";
    QVERIFY2(text.contains(innermost), text.left(200).constData());
    QVERIFY(text.endsWith("\r\n  ]\r\n]"));
    QCOMPARE(text.count('['), depth);
}

void TestJsonWriter::nestingBeyondTheLimitIsRefused() {
    // The empty array is already one level, so the loop starts at 1 and ends with exactly MaxDepth
    // levels, the deepest value still accepted.
    Json deepest = Json::array();
    for (int i = 1; i < korva::json::MaxDepth; ++i)
        deepest = Json::array({deepest});
    QCOMPARE(korva::json::readableText(deepest).count('['), korva::json::MaxDepth);
    // The extra level is an object, so the limit has to count objects as well as arrays.
    Json tooDeep = Json::object({{"a", deepest}});
    std::string out = "kept";
    try {
        korva::json::appendReadableText(tooDeep, out);
        QFAIL("a value deeper than the limit was written");
    } catch (const korva::json::Error& error) {
        // The figure is a literal here, not built from MaxDepth, so a changed limit needs this
        // line checked too.
        QVERIFY2(QString::fromUtf8(error.what()).contains("512"), error.what());
    }
    // A refused value must leave the caller's string as it was, without half-written text.
    QCOMPARE(out, std::string("kept"));
}

void TestJsonWriter::textFarLongerThanItsValues() {
    // Control characters grow sixfold when escaped: the buffer must grow while writing, many times over.
    const QByteArray controls(1000, '\x01');
    Json value = Json::array();
    QByteArray expected = "[";
    // The 300 strings hold 300000 bytes and come out as about 1.8 million. The first element takes
    // no comma before its line break.
    for (int i = 0; i < 300; ++i) {
        value.push_back(controls.toStdString());
        expected += (i ? ",\r\n  " : "\r\n  ") + escapedByteByByte(controls);
    }
    expected += "\r\n]";
    QCOMPARE(korva::json::readableText(value), expected);
    // Repeated with text already in the string, since growing the buffer must also preserve what
    // stood before it.
    std::string out = "prefix:";
    korva::json::appendReadableText(value, out);
    QCOMPARE(QByteArray::fromStdString(out), "prefix:" + expected);
}

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_json_writer.moc"
