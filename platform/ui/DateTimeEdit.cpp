/*
 * Builds a date box from a masked line edit and three buttons. The text of the line edit is the
 * only place the value is held: setDateTime() formats into it and dateTime() parses it back on
 * each call. Mask, output and parsing all rely on FormatSettings, and the mask is made once in the
 * constructor, so the format must be set before a box is created.
 */
#include "platform/ui/DateTimeEdit.h"

#include "platform/db/FormatSettings.h"
#include "platform/ui/Style.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace korva::ui {

using db::FormatSettings;

namespace {

QToolButton* boxButton(QWidget* parent, const char* name, const QString& hint, Glyph glyph) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setIcon(glyphIcon(glyph, 12));
    button->setFixedSize(20, 20);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

DateTimeEdit::DateTimeEdit(QWidget* parent, Mode mode)
    : QWidget(parent), m_mode(mode), m_edit(new QLineEdit(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_edit);
    m_edit->setInputMask(inputMask(mode));
    // Focus given to the box goes to the line edit, where typing takes place.
    setFocusProxy(m_edit);
    QToolButton* clearButton = boxButton(this, "Clear", tr("Limpar"), Glyph::Clear);
    QToolButton* now = boxButton(this, "Now", tr("Agora"), Glyph::Clock);
    QToolButton* today = boxButton(this, "Today", tr("Hoje"), Glyph::Calendar);
    for (QToolButton* button : {clearButton, now, today})
        layout->addWidget(button);
    connect(clearButton, &QToolButton::clicked, this, [this] { setDateTime({}); });
    connect(now, &QToolButton::clicked, this, [this] { setDateTime(clock()); });
    // Today means midnight, so the date-and-time mode shows hour and minute as zeros.
    connect(today, &QToolButton::clicked, this,
            [this] { setDateTime(QDateTime(clock().date(), QTime(0, 0))); });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { emit dateTimeChanged(dateTime()); });
}

QString DateTimeEdit::inputMask(Mode mode) {
    // The shape of the longest text the box shows: every digit a required digit, the rest literal.
    QString sample = FormatSettings::formatDate(QDate(2000, 12, 31));
    if (mode == DateAndTime)
        sample += u' ' + QStringLiteral("23") + FormatSettings::timeSeparator() + QStringLiteral("59");
    QString mask;
    for (const QChar c : std::as_const(sample)) {
        if (c.isDigit())
            mask += u'9';
        else if (c.isLetter() || QStringLiteral("#<>!;[]{}\\").contains(c))
            mask += u'\\' + QString(c); // a literal the mask would read as a rule
        else
            mask += c;
    }
    return mask + QStringLiteral(";_");
}

QDateTime DateTimeEdit::dateTime() const {
    // A partly filled mask fails here, before any parsing is tried.
    if (isEmpty() || !m_edit->hasAcceptableInput())
        return {};
    const QString text = m_edit->text().trimmed();
    const std::optional<QDateTime> value = FormatSettings::parseDateTime(text);
    return value ? *value : QDateTime();
}

void DateTimeEdit::setDateTime(const QDateTime& value) {
    QString text;
    if (value.isValid()) {
        text = FormatSettings::formatDate(value.date());
        if (m_mode == DateAndTime)
            text += QLatin1Char(' ') + value.time()
                                           .toString(QStringLiteral("hh:mm"))
                                           .replace(QLatin1Char(':'), FormatSettings::timeSeparator());
    }
    m_edit->setText(text);
    // Sends the value read back from the text, so seconds are gone: 10:15:42 is shown as 10:15.
    emit dateTimeChanged(dateTime());
}

// The mask's separators stay in the text when nothing is typed, so only digits count as content.
bool DateTimeEdit::isEmpty() const {
    const QString text = m_edit->text();
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace korva::ui
