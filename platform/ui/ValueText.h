#pragma once
// The text a view shows for a field value: dates, times and numbers through the process-wide format
// settings, null as "". Grids, listings and lookups all show values this way.
#include <QString>
#include <QVariant>

namespace korva::ui {

QString valueText(const QVariant& value);

} // namespace korva::ui
