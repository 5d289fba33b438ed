#pragma once

#include <QDateTime>
#include <QMetaType>

namespace korva::db {

/// Data types of fields and parameters, in the vocabulary of the desktop data sets.
enum class FieldType {
    Unknown,
    String,
    SmallInt,
    Integer,
    LargeInt,
    Boolean,
    Float,
    BCD,
    Date,
    Time,
    DateTime,
    Memo,
    Blob,
};

/// The Qt type a value of this field type is handed out as (QString, double, QDateTime, ...).
QMetaType metaTypeOf(FieldType type);
/// Field type of a driver column; every numeric type reads as Float, as the session settings demand.
FieldType fieldTypeOf(QMetaType type);
/// Memo and Blob: fields with a modified flag of their own.
inline bool isBlobType(FieldType type) {
    return type == FieldType::Memo || type == FieldType::Blob;
}

/// The desktop date-time: days since 1899-12-30 as a floating-point number.
double daysFromDateTime(const QDateTime& dateTime);
QDateTime dateTimeFromDays(double days);

} // namespace korva::db
