#pragma once
// JSON object model and the readable text form the system writes (request bodies, logged texts).

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korva::json {

/// Objects keep their members in insertion order.
using Json = nlohmann::ordered_json;

/// Deepest nesting of objects and arrays that is read or written; deeper is refused with Error.
constexpr int MaxDepth = 512;

/// A text that cannot be read, or a value that cannot be written; the message says why.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads a JSON text from outside (a peer's answer, a file). Throws Error when it is not JSON or nests
/// deeper than MaxDepth, before anything is built from it.
Json parse(std::string_view text);

/// Appends the readable text of a value: two blanks per level, CR LF line breaks, no break at the end,
/// "{}" and "[]" for empty containers, strings with the system's escapes, numbers with at most 15
/// significant digits. Text is UTF-8. Throws Error, leaving `out` as it was, when the value nests
/// deeper than MaxDepth.
void appendReadableText(const Json& value, std::string& out);
void appendReadableText(const Json& value, QByteArray& out);

/// The readable text of a value as UTF-8 (see appendReadableText).
QByteArray readableText(const Json& value);

/// A number in the general decimal form with at most 15 significant digits: "12345", "1.5",
/// "1.23456789012346E17", "1E-5". The few values whose 15-digit form would read back as infinite keep
/// the digits that read back exactly ("1.7976931348623157E308"); NaN and infinities are "null".
void appendNumber(double value, std::string& out);

/// A JSON string literal: '"', '/' and '\' escaped, \b \t \n \f \r, other controls as \u00XX.
void appendString(std::string_view utf8, std::string& out);

} // namespace korva::json
