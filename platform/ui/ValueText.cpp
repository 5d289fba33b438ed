/*
 * Turns a field value into display text by its stored type, passing dates, times and
 * floating-point numbers to FormatSettings.
 */
#include "platform/ui/ValueText.h"

#include "platform/db/FormatSettings.h"

namespace korva::ui {

using db::FormatSettings;

QString valueText(const QVariant& value) {
    // Tested before the type, since a null variant can still carry one.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return FormatSettings::formatDateTime(value.toDateTime());
    case QMetaType::QDate:
        return FormatSettings::formatDate(value.toDate());
    case QMetaType::QTime:
        return FormatSettings::formatTime(value.toTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatSettings::formatFloat(value.toDouble());
    default:
        return value.toString();
    }
}

} // namespace korva::ui
