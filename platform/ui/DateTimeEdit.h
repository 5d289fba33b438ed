#pragma once
// A date-and-time box that may be empty: typed into a mask of the process-wide date format (and
// hh:mm in the date-and-time mode), with buttons that clear it, set the current moment or today.
//
//   edtDataInicial = new DateTimeEdit(this, DateTimeEdit::DateAndTime);
//   edtDataInicial->setObjectName("edtDataInicial");
//   if (edtDataInicial->isEmpty()) ...            // "zero": no digit entered
//   if (!edtDataInicial->isValid()) ...           // digits that make no existing date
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

    /// The value; invalid when the box is empty, incomplete or its text is no existing date.
    QDateTime dateTime() const;
    /// Shows the value with the format settings (minutes precision with a time); invalid empties it.
    void setDateTime(const QDateTime& value);
    /// No digit typed.
    bool isEmpty() const;
    /// The text is a complete, existing date (and time).
    bool isValid() const { return dateTime().isValid(); }
    /// The mask of `mode` for the process-wide date format: every digit place of it required.
    static QString inputMask(Mode mode);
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
