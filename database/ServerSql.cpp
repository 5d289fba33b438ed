#include "database/ServerSql.h"

#include <cmath>

namespace korva::engine::server {

QVariant scalar(Session& session, const QString& sql, const QVariantList& params) {
    const QList<QVariantList> rows = session.select(sql, params);
    if (rows.isEmpty() || rows.first().isEmpty())
        return {};
    return rows.first().first();
}

void raise(int code, const QString& text) {
    throw OracleError(
        QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text).toStdString());
}

double daysOf(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return toDays(value.toDateTime());
    bool numeric = false;
    const double days = value.toDouble(&numeric);
    if (numeric)
        return days;
    const QString text = value.toString().trimmed();
    for (const char* format : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime parsed = QDateTime::fromString(text, QLatin1String(format));
        if (parsed.isValid())
            return toDays(parsed);
    }
    raise(1858, QStringLiteral("a non-numeric character was found where a date was expected (%1)").arg(text));
}

qint64 wholeNumber(const QVariant& value) {
    bool numeric = false;
    const double number = value.toDouble(&numeric);
    if (!numeric || !std::isfinite(number))
        raise(1722, QStringLiteral("invalid number (%1)").arg(value.toString()));
    return static_cast<qint64>(std::llround(number));
}

} // namespace korva::engine::server
