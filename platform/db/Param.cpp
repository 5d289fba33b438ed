#include "Param.h"

#include "FormatSettings.h"

namespace korva::db {

void Param::setValue(const QVariant& value) {
    m_value = value;
    const FieldType type = fieldTypeOf(value.metaType());
    if (type != FieldType::Unknown)
        m_type = type;
}

void Param::setAsString(const QString& value) {
    m_type = FieldType::String;
    m_value = value;
}

void Param::setAsFloat(double value) {
    m_type = FieldType::Float;
    m_value = value;
}

void Param::setAsInteger(int value) {
    m_type = FieldType::Integer;
    m_value = value;
}

void Param::setAsLargeInt(qint64 value) {
    m_type = FieldType::LargeInt;
    m_value = value;
}

void Param::setAsBoolean(bool value) {
    m_type = FieldType::Boolean;
    m_value = value;
}

void Param::setAsDate(const QDate& value) {
    m_type = FieldType::Date;
    m_value = value;
}

void Param::setAsDateTime(const QDateTime& value) {
    m_type = FieldType::DateTime;
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

void Param::setAsMemo(const QString& value) {
    m_type = FieldType::Memo;
    m_value = value;
}

void Param::setAsBlob(const QByteArray& value) {
    m_type = FieldType::Blob;
    m_value = value;
}

QString Param::asString() const {
    switch (m_value.metaType().id()) {
    case QMetaType::Double:
        return FormatSettings::formatFloat(m_value.toDouble());
    case QMetaType::QDateTime:
        return FormatSettings::formatDateTime(m_value.toDateTime());
    case QMetaType::QDate:
        return FormatSettings::formatDate(m_value.toDate());
    default:
        return m_value.toString();
    }
}

double Param::asFloat() const {
    return m_value.toDouble();
}
int Param::asInteger() const {
    return m_value.toInt();
}
QDateTime Param::asDateTime() const {
    return m_value.toDateTime();
}

QVariant Param::boundValue() const {
    if (!m_value.isNull())
        return m_value;
    const QMetaType type = metaTypeOf(m_type);
    return type.isValid() ? QVariant(type) : QVariant(QMetaType::fromType<QString>());
}

} // namespace korva::db
