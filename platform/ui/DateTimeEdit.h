#pragma once
// A date-and-time box that may be empty: typed and shown with the process-wide date format (and a
// time when the format has one), with buttons that clear it, set the current moment or today.
//
//   edtDataInicial = new DateTimeEdit(this, DateTimeEdit::DateAndTime);
//   edtDataInicial->setObjectName("edtDataInicial");
//   if (edtDataInicial->isEmpty()) ...            // "zero": nothing entered
#include <QDateTime>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace korva::ui {

class DateTimeEdit : public QWidget {
    Q_OBJECT
public:
    enum Mode { DateOnly, DateAndTime };
    explicit DateTimeEdit(QWidget* parent = nullptr, Mode mode = DateAndTime);

    /// The value; invalid when the box is empty or its text is no date.
    QDateTime dateTime() const;
    /// Shows the value with the format settings (minutes precision with a time); invalid empties it.
    void setDateTime(const QDateTime& value);
    bool isEmpty() const;
    void clear() { setDateTime({}); }
    QLineEdit* lineEdit() const { return m_edit; }
    /// Source of "now" and "today" (the workstation clock by default).
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

signals:
    void dateTimeChanged(const QDateTime& value);

private:
    Mode m_mode;
    QLineEdit* m_edit;
};

} // namespace korva::ui
