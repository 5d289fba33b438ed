#pragma once

#include "FieldType.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korva::db {

class Query;

/// One column of a query's current record. Fields live from the query's open to its close.
class Field {
public:
    Field(Query& dataSet, int index, const QString& name, FieldType type, int size);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    Query& dataSet() const { return m_dataSet; }
    int index() const { return m_index; }
    QString fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    /// Declared length of a text column (0 when unknown).
    int size() const { return m_size; }
    /// Memo or Blob.
    bool isBlob() const { return isBlobType(m_type); }

    /// Value of the current record (the edit buffer while editing or inserting); null when none.
    QVariant value() const;
    /// Value as read from the database (before any cached change); null for an inserted record.
    QVariant oldValue() const;
    bool isNull() const { return value().isNull(); }

    /// Conversions of the desktop platform: null reads as "", 0, invalid date-time, false.
    QString asString() const;
    double asFloat() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    QByteArray asBytes() const;

    /// Setters need the data set in Edit or Insert state; the value is converted to the field's type.
    void setValue(const QVariant& value);
    void setAsString(const QString& value);
    void setAsFloat(double value);
    void setAsInteger(int value);
    void setAsDateTime(const QDateTime& value);
    void setAsBoolean(bool value);
    void setAsBytes(const QByteArray& value);
    void clear();

    /// Blob modified flag: set when a Memo or Blob field is assigned, cleared by post, cancel and scroll.
    bool modified() const;
    void setModified(bool modified);

private:
    Query& m_dataSet;
    int m_index;
    QString m_name;
    FieldType m_type;
    int m_size;
};

} // namespace korva::db
