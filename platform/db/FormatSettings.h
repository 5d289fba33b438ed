#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <optional>

namespace korva::db {

/// Process-wide date and number formats: every date or number text of the system is written and read
/// back with them. Formats are Qt patterns in which '/' stands for the date separator and ':' for the
/// time separator.
class FormatSettings {
public:
    /// Short date pattern; default "dd/MM/yyyy".
    static QString shortDateFormat();
    static void setShortDateFormat(const QString& pattern);
    /// Long time pattern; default "hh:mm:ss".
    static QString longTimeFormat();
    static void setLongTimeFormat(const QString& pattern);
    static QChar dateSeparator();
    static void setDateSeparator(QChar separator);
    static QChar timeSeparator();
    static void setTimeSeparator(QChar separator);
    /// Decimal separator; default from the system locale.
    static QChar decimalSeparator();
    static void setDecimalSeparator(QChar separator);
    /// Back to the defaults (system locale's decimal separator, "dd/MM/yyyy", "/", ":").
    static void reset();

    static QString formatDate(const QDate& date);
    static QString formatTime(const QTime& time);
    /// Date followed by the time; the time is left out at midnight.
    static QString formatDateTime(const QDateTime& dateTime);
    /// Shortest text that reads back to the same value (15 significant digits), no group separators.
    static QString formatFloat(double value);

    /// Reads a date, optionally followed by a time, written with the current settings.
    static std::optional<QDateTime> parseDateTime(const QString& text);
    static std::optional<double> parseFloat(const QString& text);
};

} // namespace korva::db
