#include "Field.h"

#include "DatabaseError.h"
#include "FormatSettings.h"
#include "QueryPrivate.h"

#include <cmath>

namespace korva::db {

namespace {

[[noreturn]] void invalid(const QVariant& value, const char* what) {
    throw DatabaseError(
        QStringLiteral("'%1' is not a valid %2 value").arg(value.toString(), QLatin1String(what)));
}

QString textOf(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatSettings::formatFloat(value.toDouble());
    case QMetaType::QDateTime:
        return FormatSettings::formatDateTime(value.toDateTime());
    case QMetaType::QDate:
        return FormatSettings::formatDate(value.toDate());
    case QMetaType::QTime:
        return FormatSettings::formatTime(value.toTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

bool isText(const QVariant& value) {
    return value.metaType().id() == QMetaType::QString;
}

double floatOf(const QVariant& value) {
    if (isText(value)) {
        const std::optional<double> parsed = FormatSettings::parseFloat(value.toString());
        if (!parsed)
            invalid(value, "floating point");
        return *parsed;
    }
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return daysFromDateTime(value.toDateTime());
    default:
        break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        invalid(value, "floating point");
    return d;
}

qint64 integerOf(const QVariant& value) {
    if (isText(value)) {
        bool ok = false;
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            invalid(value, "integer");
        return n;
    }
    // Fractions round half to even, as the desktop's Round does.
    return qint64(std::nearbyint(floatOf(value)));
}

QDateTime dateTimeOf(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), value.toTime());
    case QMetaType::QString: {
        const std::optional<QDateTime> parsed = FormatSettings::parseDateTime(value.toString());
        if (!parsed)
            invalid(value, "date and time");
        return *parsed;
    }
    default:
        return dateTimeFromDays(floatOf(value));
    }
}

bool booleanOf(const QVariant& value) {
    if (!isText(value))
        return value.toBool();
    const QString text = value.toString().trimmed();
    const QChar c = text.isEmpty() ? QChar() : text.at(0).toUpper();
    if (c == u'T' || c == u'Y')
        return true;
    if (c == u'F' || c == u'N')
        return false;
    invalid(value, "boolean");
}

} // namespace

QVariant convertForField(FieldType type, const QVariant& value) {
    if (value.isNull())
        return {};
    // An empty text clears a field that is not a text.
    if (isText(value) && value.toString().isEmpty() && type != FieldType::String && type != FieldType::Memo)
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return textOf(value);
    case FieldType::SmallInt:
    case FieldType::Integer:
        return int(integerOf(value));
    case FieldType::LargeInt:
        return integerOf(value);
    case FieldType::Boolean:
        return booleanOf(value);
    case FieldType::Float:
    case FieldType::BCD:
        return floatOf(value);
    case FieldType::Date:
        return dateTimeOf(value).date();
    case FieldType::Time:
        return dateTimeOf(value).time();
    case FieldType::DateTime:
        return dateTimeOf(value);
    case FieldType::Blob:
        return isText(value) ? value.toString().toUtf8() : value.toByteArray();
    case FieldType::Unknown:
        break;
    }
    return value;
}

Field::Field(Query& dataSet, int index, const QString& name, FieldType type, int size)
    : m_dataSet(dataSet), m_index(index), m_name(name), m_type(type), m_size(size < 0 ? 0 : size) {}

QVariant Field::value() const {
    return m_dataSet.d->currentValue(m_index);
}
QVariant Field::oldValue() const {
    return m_dataSet.d->oldValue(m_index);
}

QString Field::asString() const {
    return textOf(value());
}

double Field::asFloat() const {
    const QVariant v = value();
    return v.isNull() ? 0.0 : floatOf(v);
}

int Field::asInteger() const {
    return int(asLargeInt());
}

qint64 Field::asLargeInt() const {
    const QVariant v = value();
    return v.isNull() ? 0 : integerOf(v);
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    return v.isNull() ? QDateTime() : dateTimeOf(v);
}

bool Field::asBoolean() const {
    const QVariant v = value();
    return !v.isNull() && booleanOf(v);
}

QByteArray Field::asBytes() const {
    const QVariant v = value();
    return isText(v) ? v.toString().toUtf8() : v.toByteArray();
}

void Field::setValue(const QVariant& value) {
    m_dataSet.d->setFieldValue(m_index, value);
}
void Field::setAsString(const QString& value) {
    setValue(value);
}
void Field::setAsFloat(double value) {
    setValue(value);
}
void Field::setAsInteger(int value) {
    setValue(value);
}
void Field::setAsDateTime(const QDateTime& value) {
    setValue(value.isValid() ? QVariant(value) : QVariant());
}
void Field::setAsBoolean(bool value) {
    setValue(value);
}
void Field::setAsBytes(const QByteArray& value) {
    setValue(value);
}
void Field::clear() {
    setValue(QVariant());
}

bool Field::modified() const {
    const std::vector<char>& flags = m_dataSet.d->blobModified;
    return size_t(m_index) < flags.size() && flags[size_t(m_index)];
}

void Field::setModified(bool modified) {
    std::vector<char>& flags = m_dataSet.d->blobModified;
    if (size_t(m_index) < flags.size())
        flags[size_t(m_index)] = modified ? 1 : 0;
}

} // namespace korva::db
