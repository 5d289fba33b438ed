#pragma once
// JSON object model and the readable text form the system writes (request bodies, logged texts).

#include <QByteArray>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace korva::json {

/// Objects keep their members in insertion order.
using Json = nlohmann::ordered_json;

/// Appends the readable text of a value: two blanks per level, CR LF line breaks, no break at the end,
/// "{}" and "[]" for empty containers, strings with the system's escapes, numbers with at most 15
/// significant digits. Text is UTF-8.
void appendReadableText(const Json& value, std::string& out);
void appendReadableText(const Json& value, QByteArray& out);

/// The readable text of a value as UTF-8 (see appendReadableText).
QByteArray readableText(const Json& value);

/// A number in the general decimal form with at most 15 significant digits: "12345", "1.5",
/// "1.23456789012346E17", "1E-5".
void appendNumber(double value, std::string& out);

/// A JSON string literal: '"', '/' and '\' escaped, \b \t \n \f \r, other controls as \u00XX.
void appendString(std::string_view utf8, std::string& out);

} // namespace korva::json
