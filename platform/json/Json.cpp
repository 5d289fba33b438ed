#include "platform/json/Json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__linux__)
#include <sys/mman.h>
#endif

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
constexpr double PlainFormFrom = 1e-4;
constexpr int LongestNumber = 32;
constexpr int LongestEscape = 6;
constexpr std::string_view LargestFifteenDigits = "179769313486231";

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
    const Decimal exact = parseScientific(text, shortest.ptr);
    // A normal double has almost 16 digits of precision, so a round-trip form of at most 15 digits is
    // also the nearest 15-digit decimal; subnormals have fewer and are rounded from their exact value.
    if (exact.count <= SignificantDigits && std::abs(value) >= std::numeric_limits<double>::min())
        return exact;
    auto rounded =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, SignificantDigits - 1);
    const Decimal d = parseScientific(text, rounded.ptr);
    // Next to the largest double, 15 digits round up past it and would read back as infinite.
    if (d.exponent == std::numeric_limits<double>::max_exponent10 &&
        std::string_view(d.digits, d.count) > LargestFifteenDigits)
        return exact;
    return d;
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

/// 10^0 to 10^18: digit counts of plain integers and the scales of plain fractions.
constexpr auto WholePowersOfTen = [] {
    std::array<std::uint64_t, 19> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i)
        powers[i] = powers[i - 1] * 10;
    return powers;
}();

/// Divides out 10^Zeros when it divides the value; a constant divisor spares a division instruction.
template <int Zeros> int dropZeros(std::uint64_t& value) {
    constexpr std::uint64_t Power = WholePowersOfTen[Zeros];
    if (value % Power != 0)
        return 0;
    value /= Power;
    return Zeros;
}

/// Removes the trailing decimal zeros of a non-zero value below 10^16; returns how many went.
int dropTrailingZeros(std::uint64_t& value) {
    const int eight = dropZeros<8>(value);
    const int four = dropZeros<4>(value);
    const int two = dropZeros<2>(value);
    return eight + four + two + dropZeros<1>(value);
}

/// Writes the decimal digits of a value so that they end at `end`, two at a time.
void writeDigitsBackwards(std::uint64_t value, char* end) {
    static constexpr auto Pairs = [] {
        std::array<char, 200> pairs{};
        for (int i = 0; i < 100; ++i) {
            pairs[2 * i] = static_cast<char>('0' + i / 10);
            pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
        return pairs;
    }();
    const auto pair = [&end](std::uint32_t twoDigits) {
        end -= 2;
        std::memcpy(end, &Pairs[2 * twoDigits], 2);
    };
    // Eight digits at a time below the top ones: two short chains of 32-bit steps the processor runs
    // side by side, rather than one long 64-bit chain.
    constexpr std::uint64_t EightDigits = 100000000;
    while (value >= EightDigits) {
        auto low = static_cast<std::uint32_t>(value % EightDigits);
        value /= EightDigits;
        for (int i = 0; i < 4; ++i, low /= 100)
            pair(low % 100);
    }
    auto top = static_cast<std::uint32_t>(value);
    for (; top >= 100; top /= 100)
        pair(top % 100);
    if (top >= 10)
        pair(top);
    else
        *--end = static_cast<char>('0' + top);
}

/// An integer of the plain range (magnitude below 10^15).
char* writeInteger(std::int64_t value, char* p) {
    if (value < 0)
        *p++ = '-';
    const auto magnitude = static_cast<std::uint64_t>(value < 0 ? -value : value);
    // Or-ing 1 changes no digit count and gives zero its one digit.
    const std::uint64_t nonZero = magnitude | 1;
    const int estimate = (static_cast<int>(std::bit_width(nonZero)) * 1233) >> 12; // floor(log10(2^bits))
    p += estimate + (nonZero >= WholePowersOfTen[estimate]);
    writeDigitsBackwards(magnitude, p);
    return p;
}

/// Powers of ten that bound the plain range, exact as doubles from 1 on.
constexpr std::array<double, 20> PowersOfTen = {1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,  1e5,
                                                1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

/// Index in PowersOfTen of the largest power not above a magnitude of the plain range.
int plainExponent(double magnitude) {
    const int binary = static_cast<int>((std::bit_cast<std::uint64_t>(magnitude) >> 52) & 0x7ff) - 1023;
    int exponent = (binary * 1233) >> 12; // floor(binary * log10(2)), one short at most
    if (magnitude >= PowersOfTen[exponent + 5])
        ++exponent;
    return exponent;
}

/// A fraction of the plain range rounded to 15 digits by one exact integer scaling, the common case.
/// Nothing for an exact tie, or when the magnitude sat on the inexact edge of a negative power; the
/// exact decimal path then decides.
bool scaledDecimal(double value, Decimal& d) {
    __extension__ typedef unsigned __int128 Wide;
    const double magnitude = std::abs(value);
    const int exponent = plainExponent(magnitude);
    // The magnitude is mantissa * 2^-shift (shift 3 to 66 here), so mantissa * 10^(14 - exponent), below
    // 2^113, holds the scaled value exactly: whole part above the shift, fraction below.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const std::uint64_t mantissa = (bits & ((std::uint64_t(1) << 52) - 1)) | (std::uint64_t(1) << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);
    const Wide scaled = Wide{mantissa} * WholePowersOfTen[SignificantDigits - 1 - exponent];
    const Wide fraction = scaled & ((Wide{1} << shift) - 1), half = Wide{1} << (shift - 1);
    if (fraction == half)
        return false;
    auto whole = static_cast<std::uint64_t>(scaled >> shift) + (fraction > half);
    constexpr std::uint64_t Lowest = 100000000000000, Carry = 1000000000000000;
    if (whole < Lowest || whole > Carry)
        return false;
    d.negative = value < 0;
    d.exponent = exponent;
    if (whole == Carry) {
        ++d.exponent;
        whole = 1;
        d.count = 1;
    } else {
        d.count = SignificantDigits - dropTrailingZeros(whole);
    }
    writeDigitsBackwards(whole, d.digits + d.count);
    return true;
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
    const double magnitude = std::abs(value);
    if (magnitude < ExponentFormFrom) {
        if (value == std::trunc(value))
            return writeInteger(static_cast<std::int64_t>(value), p);
        if (magnitude >= PlainFormFrom)
            if (Decimal d; scaledDecimal(value, d))
                return layout(d, p);
    }
    return layout(roundedDecimal(value), p);
}

template <typename Integer> char* formatInteger(Integer value, char* p) {
    constexpr auto limit = static_cast<Integer>(ExponentFormFrom);
    bool plain = value < limit;
    if constexpr (std::is_signed_v<Integer>)
        plain = plain && value > -limit;
    if (plain)
        return writeInteger(static_cast<std::int64_t>(value), p);
    return formatNumber(static_cast<double>(value), p);
}

size_t lineBreakLength(int level) {
    return 2 + 2 * static_cast<size_t>(level);
}

[[noreturn]] void refuseDepth() {
    throw Error("JSON com mais de " + std::to_string(MaxDepth) + " níveis de aninhamento");
}

/// The elements of a container: all of a short one, the first few of a long one, scaled up to the
/// whole. A short estimate only makes the buffer grow once more; a full pass would cost a sixth of the
/// writing itself.
template <typename Elements, typename Length> size_t sampledLength(const Elements& elements, Length length) {
    constexpr size_t Sample = 16;
    const size_t count = elements.size();
    size_t total = 0;
    size_t seen = 0;
    for (auto it = elements.begin(); it != elements.end() && seen < Sample; ++it, ++seen)
        total += length(*it);
    return seen < count ? total / seen * count : total;
}

/// The length of a value's text when no string needs an escape and no number is longer than usual, so
/// a big text is written into one buffer allocated once.
size_t estimatedLength(const Json& v, int level) {
    constexpr size_t UsualNumber = 24;
    switch (v.type()) {
    case Json::value_t::object:
        if (level >= MaxDepth)
            refuseDepth();
        return 2 + lineBreakLength(level) +
               sampledLength(*v.get_ptr<const Json::object_t*>(), [level](const auto& member) {
                   return 1 + lineBreakLength(level + 1) + member.first.size() + 3 +
                          estimatedLength(member.second, level + 1);
               });
    case Json::value_t::array:
        if (level >= MaxDepth)
            refuseDepth();
        return 2 + lineBreakLength(level) +
               sampledLength(*v.get_ptr<const Json::array_t*>(), [level](const Json& element) {
                   return 1 + lineBreakLength(level + 1) + estimatedLength(element, level + 1);
               });
    case Json::value_t::string:
        return v.get_ptr<const Json::string_t*>()->size() + 2;
    default:
        return UsualNumber;
    }
}

/// A big text goes into fresh memory: huge pages spare the kernel a page fault every 4 KB, which
/// costs more than writing the text itself.
void adviseHugePages(char* data, size_t size) {
#if defined(__linux__)
    constexpr uintptr_t HugePage = uintptr_t(1) << 21;
    constexpr size_t BigText = size_t(8) << 20;
    if (size < BigText)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + HugePage - 1) & ~(HugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(HugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

/// Writes straight into the output buffer through a cursor, growing the buffer geometrically when the
/// expected length was short; the slack is cut when the writer goes.
template <typename Buffer> class Writer {
public:
    Writer(Buffer& out, size_t expected) : out_(out), start_(static_cast<size_t>(out.size())) {
        const size_t used = start_;
        const size_t wanted = used + std::max<size_t>(expected + Slack, 4096);
        if (static_cast<size_t>(out_.capacity()) < wanted) {
            out_.reserve(wanted);
            adviseHugePages(out_.data() + used, static_cast<size_t>(out_.capacity()) - used);
        }
        out_.resize(wanted);
        remap(used);
    }
    /// A text given up half-way (too deep) leaves the buffer as it was.
    ~Writer() { out_.resize(done_ ? cur_ - begin_ : start_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void write(const Json& v) {
        value(v, 0);
        done_ = true;
    }
    void writeString(std::string_view s) {
        string(s);
        done_ = true;
    }
    void writeNumber(double d) {
        number(d);
        done_ = true;
    }

private:
    void value(const Json& v, int level) {
        switch (v.type()) {
        case Json::value_t::object:
            return object(*v.get_ptr<const Json::object_t*>(), level);
        case Json::value_t::array:
            return array(*v.get_ptr<const Json::array_t*>(), level);
        case Json::value_t::string:
            return string(*v.get_ptr<const Json::string_t*>());
        case Json::value_t::number_integer:
            cur_ = formatInteger(*v.get_ptr<const Json::number_integer_t*>(), room(LongestNumber));
            return;
        case Json::value_t::number_unsigned:
            cur_ = formatInteger(*v.get_ptr<const Json::number_unsigned_t*>(), room(LongestNumber));
            return;
        case Json::value_t::number_float:
            return number(*v.get_ptr<const Json::number_float_t*>());
        case Json::value_t::boolean:
            return *v.get_ptr<const bool*>() ? raw("true", 4) : raw("false", 5);
        default: // null, and the binary and discarded kinds JSON text cannot hold
            return raw("null", 4);
        }
    }

    void string(std::string_view s) { cur_ = escaped(room(maxStringLength(s)), s); }
    void number(double d) { cur_ = formatNumber(d, room(LongestNumber)); }

    static size_t maxStringLength(std::string_view s) { return s.size() * LongestEscape + 2; }

    // Eight bytes at a time while none of them needs an escape (field names and values are mostly
    // plain). A shorter rest is checked and copied as one block too: the last eight bytes of the text,
    // overlapping bytes already written the same, or two overlapping halves of a text of four to seven.
    static char* escaped(char* p, std::string_view s) {
        *p++ = '"';
        const char* in = s.data();
        const char* const end = in + s.size();
        while (in < end) {
            const auto left = static_cast<size_t>(end - in);
            if (left >= 8) {
                const std::uint64_t block = load<std::uint64_t>(in);
                if (!needsEscape(block)) {
                    std::memcpy(p, &block, 8);
                    p += 8;
                    in += 8;
                    continue;
                }
            } else if (s.size() >= 8) {
                const std::uint64_t block = load<std::uint64_t>(end - 8);
                if (!needsEscape(block)) {
                    std::memcpy(p + left - 8, &block, 8);
                    p += left;
                    break;
                }
            } else if (left >= 4) {
                const auto head = load<std::uint32_t>(in), tail = load<std::uint32_t>(end - 4);
                if (!needsEscape(head | std::uint64_t{tail} << 32)) {
                    std::memcpy(p, &head, 4);
                    std::memcpy(p + left - 4, &tail, 4);
                    p += left;
                    break;
                }
            }
            p = escapedByte(static_cast<unsigned char>(*in++), p);
        }
        *p++ = '"';
        return p;
    }

    template <typename Word> static Word load(const char* in) {
        Word word;
        std::memcpy(&word, in, sizeof word);
        return word;
    }

    static char* escapedByte(unsigned char c, char* p) {
        const char escape = Escapes[c];
        if (!escape) {
            *p++ = static_cast<char>(c);
            return p;
        }
        *p++ = '\\';
        *p++ = escape;
        if (escape == 'u') {
            *p++ = '0';
            *p++ = '0';
            *p++ = HexDigits[c >> 4];
            *p++ = HexDigits[c & 15];
        }
        return p;
    }

    /// Whether any of eight bytes is a control character, '"', '/' or '\\'.
    static bool needsEscape(std::uint64_t block) {
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highBits = 0x8080808080808080;
        const auto hasZeroByte = [](std::uint64_t v) { return (v - ones) & ~v & highBits; };
        return ((block - ones * 0x20) & ~block & highBits) | hasZeroByte(block ^ (ones * '"')) |
               hasZeroByte(block ^ (ones * '/')) | hasZeroByte(block ^ (ones * '\\'));
    }

    // Copies a fixed 16 or 32 bytes where it can (room() keeps Slack bytes spare for that), so the
    // common shallow line breaks need no call to memcpy.
    static char* writeLineBreak(char* p, int level) {
        static constexpr std::string_view breakAndBlanks = "\r\n                                "
                                                           "                                ";
        const size_t length = lineBreakLength(level);
        if (length <= 16)
            std::memcpy(p, breakAndBlanks.data(), 16);
        else if (length <= 32)
            std::memcpy(p, breakAndBlanks.data(), 32);
        else if (length <= breakAndBlanks.size())
            std::memcpy(p, breakAndBlanks.data(), length);
        else {
            *p++ = '\r';
            *p++ = '\n';
            return std::fill_n(p, length - 2, ' ');
        }
        return p + length;
    }

    void object(const Json::object_t& members, int level) {
        if (level >= MaxDepth)
            refuseDepth();
        if (members.empty())
            return raw("{}", 2);
        *room(1) = '{';
        ++cur_;
        bool first = true;
        for (const auto& [name, member] : members) {
            char* p = room(1 + lineBreakLength(level + 1) + maxStringLength(name) + 1);
            if (!first)
                *p++ = ',';
            first = false;
            p = escaped(writeLineBreak(p, level + 1), name);
            *p++ = ':';
            cur_ = p;
            value(member, level + 1);
        }
        close('}', level);
    }

    void array(const Json::array_t& elements, int level) {
        if (level >= MaxDepth)
            refuseDepth();
        if (elements.empty())
            return raw("[]", 2);
        *room(1) = '[';
        ++cur_;
        bool first = true;
        for (const auto& element : elements) {
            char* p = room(1 + lineBreakLength(level + 1));
            if (!first)
                *p++ = ',';
            first = false;
            cur_ = writeLineBreak(p, level + 1);
            value(element, level + 1);
        }
        close(']', level);
    }

    void close(char bracket, int level) {
        char* p = writeLineBreak(room(lineBreakLength(level) + 1), level);
        *p++ = bracket;
        cur_ = p;
    }

    void raw(const char* s, size_t n) {
        std::memcpy(room(n), s, n);
        cur_ += n;
    }

    char* room(size_t n) {
        if (static_cast<size_t>(limit_ - cur_) < n + Slack)
            grow(n);
        return cur_;
    }

    void grow(size_t n) {
        const size_t used = static_cast<size_t>(cur_ - begin_);
        out_.resize(std::max<size_t>(static_cast<size_t>(out_.size()) * 2, used + n + Slack + 4096));
        adviseHugePages(out_.data() + used, static_cast<size_t>(out_.capacity()) - used);
        remap(used);
    }

    void remap(size_t used) {
        begin_ = out_.data();
        cur_ = begin_ + used;
        limit_ = begin_ + out_.size();
    }

    static constexpr size_t Slack = 32;

    Buffer& out_;
    const size_t start_;
    bool done_ = false;
    char* begin_ = nullptr;
    char* cur_ = nullptr;
    char* limit_ = nullptr;
};

} // namespace

Json parse(std::string_view text) {
    // nlohmann's reader keeps its own stack, but what it builds from a million brackets would cost
    // gigabytes; one cheap look at the nesting first.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxDepth)
                refuseDepth();
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        throw Error(std::string("JSON inválido: ") + error.what());
    }
}

void appendReadableText(const Json& value, std::string& out) {
    Writer<std::string>(out, estimatedLength(value, 0)).write(value);
}

void appendReadableText(const Json& value, QByteArray& out) {
    Writer<QByteArray>(out, estimatedLength(value, 0)).write(value);
}

QByteArray readableText(const Json& value) {
    QByteArray text;
    appendReadableText(value, text);
    return text;
}

void appendNumber(double value, std::string& out) {
    Writer<std::string>(out, LongestNumber).writeNumber(value);
}

void appendString(std::string_view utf8, std::string& out) {
    Writer<std::string>(out, utf8.size() + 2).writeString(utf8);
}

} // namespace korva::json
