#include "FormatSettings.h"

#include <QLocale>

namespace korva::db {

namespace {

struct Settings {
    QString shortDate = QStringLiteral("dd/MM/yyyy");
    QString longTime = QStringLiteral("hh:mm:ss");
    QChar dateSeparator = u'/';
    QChar timeSeparator = u':';
    QChar decimalSeparator = systemDecimal();

    static QChar systemDecimal() {
        const QString point = QLocale::system().decimalPoint();
        return point.isEmpty() ? QChar(u'.') : point.at(0);
    }
};

Settings& settings() {
    static Settings s;
    return s;
}

// '/' and ':' in a pattern stand for the separators; quoted text stays as written.
QString applySeparators(const QString& pattern) {
    QString out;
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u'/')
            out += u'\'' + QString(settings().dateSeparator) + u'\'';
        else if (!quoted && c == u':')
            out += u'\'' + QString(settings().timeSeparator) + u'\'';
        else
            out += c;
    }
    return out;
}

// Order of day, month and year in the short date pattern.
QList<QChar> dateOrder() {
    QList<QChar> order;
    for (QChar c : settings().shortDate) {
        const QChar k = c.toLower();
        if ((k == u'd' || k == u'm' || k == u'y') && !order.contains(k))
            order.append(k);
    }
    return order.size() == 3 ? order : QList<QChar>{u'd', u'm', u'y'};
}

std::optional<QDate> parseDate(const QString& text) {
    const QStringList parts = text.split(settings().dateSeparator);
    if (parts.size() != 3)
        return std::nullopt;
    const QList<QChar> order = dateOrder();
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (order[i] == u'd')
            day = n;
        else if (order[i] == u'm')
            month = n;
        else
            year = parts[i].trimmed().size() <= 2 ? 2000 + n - (n >= 50 ? 100 : 0) : n;
    }
    const QDate date(year, month, day);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

std::optional<QTime> parseTime(const QString& text) {
    const QStringList parts = text.split(settings().timeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool okH = false, okM = false, okS = true;
    const int h = parts[0].toInt(&okH);
    const int m = parts[1].toInt(&okM);
    double s = parts.size() == 3 ? QLocale::c().toDouble(parts[2], &okS) : 0.0;
    if (!okH || !okM || !okS)
        return std::nullopt;
    const QTime time(h, m, int(s), int((s - int(s)) * 1000 + 0.5));
    return time.isValid() ? std::optional(time) : std::nullopt;
}

} // namespace

QString FormatSettings::shortDateFormat() {
    return settings().shortDate;
}
void FormatSettings::setShortDateFormat(const QString& pattern) {
    settings().shortDate = pattern;
}
QString FormatSettings::longTimeFormat() {
    return settings().longTime;
}
void FormatSettings::setLongTimeFormat(const QString& pattern) {
    settings().longTime = pattern;
}
QChar FormatSettings::dateSeparator() {
    return settings().dateSeparator;
}
void FormatSettings::setDateSeparator(QChar separator) {
    settings().dateSeparator = separator;
}
QChar FormatSettings::timeSeparator() {
    return settings().timeSeparator;
}
void FormatSettings::setTimeSeparator(QChar separator) {
    settings().timeSeparator = separator;
}
QChar FormatSettings::decimalSeparator() {
    return settings().decimalSeparator;
}
void FormatSettings::setDecimalSeparator(QChar separator) {
    settings().decimalSeparator = separator;
}
void FormatSettings::reset() {
    settings() = Settings();
}

QString FormatSettings::formatDate(const QDate& date) {
    return date.isValid() ? QLocale::c().toString(date, applySeparators(settings().shortDate)) : QString();
}

QString FormatSettings::formatTime(const QTime& time) {
    return time.isValid() ? QLocale::c().toString(time, applySeparators(settings().longTime)) : QString();
}

QString FormatSettings::formatDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    const QString date = formatDate(dateTime.date());
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + u' ' + formatTime(dateTime.time());
}

QString FormatSettings::formatFloat(double value) {
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) { // "1e-05" is written "1E-5", as the desktop does
        const int exponent = text.mid(e + 1).toInt();
        text = text.left(e) + u'E' + QString::number(exponent);
    }
    text.replace(u'.', settings().decimalSeparator);
    return text;
}

std::optional<QDateTime> FormatSettings::parseDateTime(const QString& text) {
    const QString trimmed = text.simplified();
    const qsizetype space = trimmed.indexOf(u' ');
    const std::optional<QDate> date = parseDate(space < 0 ? trimmed : trimmed.left(space));
    if (!date)
        return std::nullopt;
    if (space < 0)
        return QDateTime(*date, QTime(0, 0));
    const std::optional<QTime> time = parseTime(trimmed.mid(space + 1));
    return time ? std::optional(QDateTime(*date, *time)) : std::nullopt;
}

std::optional<double> FormatSettings::parseFloat(const QString& text) {
    QString s = text.trimmed();
    const QChar separator = settings().decimalSeparator;
    if (separator != u'.') {
        if (s.contains(u'.'))
            return std::nullopt;
        s.replace(separator, u'.');
    }
    static const QLocale strict = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double value = strict.toDouble(s, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace korva::db
