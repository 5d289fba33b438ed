#include "platform/json/Json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace korva::json {
namespace {

// Character written after the backslash, or 0 when the byte goes out unchanged (bytes beyond ASCII too).
constexpr std::array<char, 256> makeEscapes() {
    std::array<char, 256> table{};
    for (int c = 0; c < 32; ++c)
        table[c] = 'u';
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['/'] = '/';
    table['\\'] = '\\';
    return table;
}
constexpr std::array<char, 256> Escapes = makeEscapes();
constexpr char HexDigits[] = "0123456789ABCDEF";

constexpr int SignificantDigits = 15;
constexpr double ExponentFormFrom = 1e15;
constexpr int LongestNumber = 32;
constexpr int LongestEscape = 6;

/// A finite non-zero number as sign, significant digits (no trailing zeros) and decimal exponent of
/// the first digit.
struct Decimal {
    bool negative = false;
    char digits[24];
    int count = 0;
    int exponent = 0;
};

/// Reads std::to_chars' scientific form ("-1.2345e+17").
Decimal parseScientific(const char* text, const char* end) {
    Decimal d;
    if (*text == '-') {
        d.negative = true;
        ++text;
    }
    for (; text < end && *text != 'e'; ++text)
        if (*text != '.')
            d.digits[d.count++] = *text;
    std::from_chars(text + 1 + (text[1] == '+'), end, d.exponent);
    while (d.count > 1 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

Decimal roundedDecimal(double value) {
    char text[LongestNumber];
    auto shortest = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    Decimal d = parseScientific(text, shortest.ptr);
    // A normal double has almost 16 digits of precision, so a round-trip form of at most 15 digits is
    // also the nearest 15-digit decimal; subnormals have fewer and are rounded from their exact value.
    if (d.count <= SignificantDigits && std::abs(value) >= std::numeric_limits<double>::min())
        return d;
    auto rounded =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, SignificantDigits - 1);
    return parseScientific(text, rounded.ptr);
}

char* writeDigits(const char* digits, int count, char* p) {
    std::memcpy(p, digits, count);
    return p + count;
}

char* layout(const Decimal& d, char* p) {
    if (d.negative)
        *p++ = '-';
    if (d.exponent >= SignificantDigits || d.exponent < -4) {
        *p++ = d.digits[0];
        if (d.count > 1) {
            *p++ = '.';
            p = writeDigits(d.digits + 1, d.count - 1, p);
        }
        *p++ = 'E';
        return std::to_chars(p, p + 8, d.exponent).ptr;
    }
    if (d.exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        p = std::fill_n(p, -d.exponent - 1, '0');
        return writeDigits(d.digits, d.count, p);
    }
    const int integerDigits = d.exponent + 1;
    if (d.count <= integerDigits) {
        p = writeDigits(d.digits, d.count, p);
        return std::fill_n(p, integerDigits - d.count, '0');
    }
    p = writeDigits(d.digits, integerDigits, p);
    *p++ = '.';
    return writeDigits(d.digits + integerDigits, d.count - integerDigits, p);
}

/// Writes at most LongestNumber characters.
char* formatNumber(double value, char* p) {
    if (!std::isfinite(value)) {
        std::memcpy(p, "null", 4);
        return p + 4;
    }
    if (value == 0) {
        *p = '0';
        return p + 1;
    }
    if (std::abs(value) < ExponentFormFrom && value == std::trunc(value))
        return std::to_chars(p, p + LongestNumber, static_cast<long long>(value)).ptr;
    return layout(roundedDecimal(value), p);
}

template <typename Integer> char* formatInteger(Integer value, char* p) {
    constexpr auto limit = static_cast<Integer>(ExponentFormFrom);
    bool plain = value < limit;
    if constexpr (std::is_signed_v<Integer>)
        plain = plain && value > -limit;
    if (plain)
        return std::to_chars(p, p + LongestNumber, value).ptr;
    return formatNumber(static_cast<double>(value), p);
}

/// Writes straight into the output buffer, growing it geometrically; the slack is cut at the end.
template <typename Buffer> class Writer {
public:
    explicit Writer(Buffer& out) : out_(out), pos_(static_cast<size_t>(out.size())) {}
    ~Writer() { out_.resize(pos_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void value(const Json& v, int level) {
        switch (v.type()) {
        case Json::value_t::object:
            object(v.get_ref<const Json::object_t&>(), level);
            break;
        case Json::value_t::array:
            array(v.get_ref<const Json::array_t&>(), level);
            break;
        case Json::value_t::string:
            string(v.get_ref<const Json::string_t&>());
            break;
        case Json::value_t::number_integer:
            commit(formatInteger(v.get<Json::number_integer_t>(), room(LongestNumber)));
            break;
        case Json::value_t::number_unsigned:
            commit(formatInteger(v.get<Json::number_unsigned_t>(), room(LongestNumber)));
            break;
        case Json::value_t::number_float:
            number(v.get<Json::number_float_t>());
            break;
        case Json::value_t::boolean:
            v.get<bool>() ? raw("true", 4) : raw("false", 5);
            break;
        default: // null, and the binary and discarded kinds JSON text cannot hold
            raw("null", 4);
        }
    }

    void string(std::string_view s) {
        char* p = room(s.size() * LongestEscape + 2);
        *p++ = '"';
        const char* in = s.data();
        const char* const end = in + s.size();
        while (in < end) {
            const char* run = in;
            while (in < end && !Escapes[static_cast<unsigned char>(*in)])
                ++in;
            p = writeDigits(run, static_cast<int>(in - run), p);
            if (in == end)
                break;
            const auto c = static_cast<unsigned char>(*in++);
            *p++ = '\\';
            *p++ = Escapes[c];
            if (Escapes[c] == 'u') {
                *p++ = '0';
                *p++ = '0';
                *p++ = HexDigits[c >> 4];
                *p++ = HexDigits[c & 15];
            }
        }
        *p++ = '"';
        commit(p);
    }

    void number(double d) { commit(formatNumber(d, room(LongestNumber))); }

private:
    void object(const Json::object_t& members, int level) {
        if (members.empty())
            return raw("{}", 2);
        raw("{", 1);
        bool first = true;
        for (const auto& [name, member] : members) {
            if (!first)
                raw(",", 1);
            first = false;
            lineBreak(level + 1);
            string(name);
            raw(":", 1);
            value(member, level + 1);
        }
        lineBreak(level);
        raw("}", 1);
    }

    void array(const Json::array_t& elements, int level) {
        if (elements.empty())
            return raw("[]", 2);
        raw("[", 1);
        bool first = true;
        for (const auto& element : elements) {
            if (!first)
                raw(",", 1);
            first = false;
            lineBreak(level + 1);
            value(element, level + 1);
        }
        lineBreak(level);
        raw("]", 1);
    }

    void lineBreak(int level) {
        static constexpr std::string_view breakAndBlanks = "\r\n                                "
                                                           "                                ";
        size_t length = 2 + 2 * static_cast<size_t>(level);
        raw(breakAndBlanks.data(), std::min(length, breakAndBlanks.size()));
        for (length -= std::min(length, breakAndBlanks.size()); length > 0;) {
            const size_t blanks = std::min(length, breakAndBlanks.size() - 2);
            raw(breakAndBlanks.data() + 2, blanks);
            length -= blanks;
        }
    }

    void raw(const char* s, size_t n) {
        std::memcpy(room(n), s, n);
        pos_ += n;
    }

    char* room(size_t n) {
        if (pos_ + n > static_cast<size_t>(out_.size()))
            out_.resize(std::max<size_t>(static_cast<size_t>(out_.size()) * 2, pos_ + n + 4096));
        return out_.data() + pos_;
    }

    void commit(char* end) { pos_ = static_cast<size_t>(end - out_.data()); }

    Buffer& out_;
    size_t pos_;
};

} // namespace

void appendReadableText(const Json& value, std::string& out) {
    Writer<std::string>(out).value(value, 0);
}

void appendReadableText(const Json& value, QByteArray& out) {
    Writer<QByteArray>(out).value(value, 0);
}

QByteArray readableText(const Json& value) {
    QByteArray text;
    appendReadableText(value, text);
    return text;
}

void appendNumber(double value, std::string& out) {
    Writer<std::string>(out).number(value);
}

void appendString(std::string_view utf8, std::string& out) {
    Writer<std::string>(out).string(utf8);
}

} // namespace korva::json
