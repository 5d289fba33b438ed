#pragma once

#include "FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korva::db {

/// A named parameter of a query, derived from a ":NAME" marker of its SQL text.
class Param {
public:
    explicit Param(const QString& name) : m_name(name) {}

    /// Name as first spelled in the text, without the colon.
    QString name() const { return m_name; }
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType type) { m_type = type; }

    QVariant value() const { return m_value; }
    /// Sets the value; the data type follows the value's type.
    void setValue(const QVariant& value);
    bool isNull() const { return m_value.isNull(); }
    /// Null, keeping the data type.
    void clear() { m_value = QVariant(); }

    void setAsString(const QString& value);
    void setAsFloat(double value);
    void setAsInteger(int value);
    void setAsLargeInt(qint64 value);
    void setAsBoolean(bool value);
    void setAsDate(const QDate& value);
    void setAsDateTime(const QDateTime& value);
    void setAsMemo(const QString& value);
    void setAsBlob(const QByteArray& value);

    QString asString() const;
    double asFloat() const;
    int asInteger() const;
    QDateTime asDateTime() const;

    /// The value as the driver receives it: a typed null when null.
    QVariant boundValue() const;

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
};

} // namespace korva::db
