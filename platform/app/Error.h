#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace korva {

/// A failure carrying the message the user sees.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

/// Ends the current action without showing anything (the user was already told).
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

} // namespace korva
