#pragma once
// Small helpers shared by the server side of the embedded engine (packages, jobs, site procedures).

#include "database/EngineApi.h"

namespace korva::engine::server {

/// First column of the first row, or a null variant when there is no row.
QVariant scalar(Session& session, const QString& sql, const QVariantList& params = {});

/// Raises an error worded like Oracle's: "ORA-<code>: <text>" with the code in five digits.
[[noreturn]] void raise(int code, const QString& text);

/// A date argument as stored days: accepts a date-time, stored days or a "dd/mm/yyyy hh:mm:ss" text.
double daysOf(const QVariant& value);

/// A whole-number argument; raises ORA-01722 when the value is not a number.
qint64 wholeNumber(const QVariant& value);

} // namespace korva::engine::server
