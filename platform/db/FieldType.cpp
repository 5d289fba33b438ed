#include "FieldType.h"

#include <cmath>

namespace korva::db {

namespace {
constexpr QDate DayZero = QDate::fromJulianDay(2415019); // 1899-12-30
constexpr double MsecsPerDay = 86400000.0;
} // namespace

QMetaType metaTypeOf(FieldType type) {
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QMetaType::fromType<QString>();
    case FieldType::SmallInt:
    case FieldType::Integer:
        return QMetaType::fromType<int>();
    case FieldType::LargeInt:
        return QMetaType::fromType<qlonglong>();
    case FieldType::Boolean:
        return QMetaType::fromType<bool>();
    case FieldType::Float:
    case FieldType::BCD:
        return QMetaType::fromType<double>();
    case FieldType::Date:
        return QMetaType::fromType<QDate>();
    case FieldType::Time:
        return QMetaType::fromType<QTime>();
    case FieldType::DateTime:
        return QMetaType::fromType<QDateTime>();
    case FieldType::Blob:
        return QMetaType::fromType<QByteArray>();
    case FieldType::Unknown:
        break;
    }
    return QMetaType();
}

FieldType fieldTypeOf(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QString:
        return FieldType::String;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    default:
        return FieldType::Unknown;
    }
}

double daysFromDateTime(const QDateTime& dateTime) {
    return double(DayZero.daysTo(dateTime.date())) + dateTime.time().msecsSinceStartOfDay() / MsecsPerDay;
}

QDateTime dateTimeFromDays(double days) {
    // Wall-clock arithmetic: a date-time of the desktop has no time zone.
    const qint64 total = std::llround(days * MsecsPerDay);
    const qint64 perDay = qint64(MsecsPerDay);
    const qint64 day = total >= 0 ? total / perDay : -((-total + perDay - 1) / perDay);
    return QDateTime(DayZero.addDays(day), QTime::fromMSecsSinceStartOfDay(int(total - day * perDay)));
}

} // namespace korva::db
