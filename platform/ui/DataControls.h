#pragma once
// Data-aware controls: each shows one field of the current record of a data source and writes the
// user's changes back into it. The first change puts the data set into edit state; edits and memos
// write their text when they lose the focus, choice controls when the user picks.
//
//   auto* nome = new DBEdit(this);
//   nome->setObjectName("DBE_NomeRecurso");
//   nome->bind(DS_MainTable, "NOME_RECURSO");
//   nome->onExit = [this](QWidget* sender) { DBE_NomeRecursoExit(sender); };
//
//   auto* forma = new DBComboBox(this);
//   forma->bind(DS_MainTable, "FORMA_CONSUMO");
//   forma->setItems({"Stored Procedure", "API REST", "SOAP"}, {"P", "R", "S"});
#include "platform/db/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class QToolButton;

namespace korva::ui {

/// The link of one control to one field: follows the data source and tells the control to refresh.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(std::function<void()> refresh);

    void bind(db::DataSource* source, const QString& fieldName);
    db::DataSource* dataSource() const { return m_source; }
    const QString& fieldName() const { return m_fieldName; }
    /// The field of the current record; null when the data set is closed or has no such field.
    db::Field* field() const;
    /// Puts a browsing data set into edit state; false when there is no field to edit.
    bool edit();
    /// edit(), then assigns the value (an empty text or null clears the field).
    void write(const QVariant& value);
    /// True while the control is being refreshed from the field (its change signals are not edits).
    bool refreshing() const { return m_refreshing; }

private:
    void refresh();

    QPointer<db::DataSource> m_source;
    QString m_fieldName;
    std::function<void()> m_refresh;
    bool m_refreshing = false;
};

/// Single-line edit of a field; writes on leaving and then runs the detachable exit handler.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }
    const FieldLink& link() const { return m_link; }
    /// Runs after the text was written when the edit loses the focus. Detach it with
    /// std::exchange(edit->onExit, nullptr) to leave without running it.
    std::function<void(QWidget* sender)> onExit;
    /// Writes the edited text into the field now (nothing when unchanged).
    void updateRecord();
    bool isModified() const { return m_modified; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();

    FieldLink m_link;
    bool m_modified = false;
};

/// Read-only text of a field.
class DBText : public QLabel {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }

private:
    FieldLink m_link;
};

/// Drop-down list whose items show texts and store values (the text itself when no values are given).
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }
    void setItems(const QStringList& texts, const QVariantList& values = {});
    /// Stored value of an item.
    QVariant valueAt(int index) const;
    void setReadOnly(bool readOnly);

private:
    void refresh();

    FieldLink m_link;
    QVariantList m_values;
    bool m_readOnly = false;
};

/// Check box storing one value when checked and another when unchecked ("1" and "0" by default).
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }
    void setValues(const QVariant& checked, const QVariant& unchecked);
    void setReadOnly(bool readOnly);

private:
    void refresh();

    FieldLink m_link;
    QVariant m_checked = QStringLiteral("1");
    QVariant m_unchecked = QStringLiteral("0");
    bool m_readOnly = false;
};

/// Multi-line edit of a text or memo field; writes on leaving.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void bind(db::DataSource* source, const QString& fieldName) { m_link.bind(source, fieldName); }
    void updateRecord();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();

    FieldLink m_link;
    bool m_modified = false;
};

/// Navigation and editing buttons for a data source. Buttons are named after their action
/// ("First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel").
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 1,
        Prior = 2,
        Next = 4,
        Last = 8,
        Insert = 16,
        Delete = 32,
        Edit = 64,
        Post = 128,
        Cancel = 256
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    explicit DBNavigator(QWidget* parent = nullptr, Buttons visible = Buttons(Insert | Delete));
    void setDataSource(db::DataSource* source);
    /// Delete asks "Excluir registro?" first when on (the default).
    void setConfirmDelete(bool confirm) { m_confirmDelete = confirm; }
    QToolButton* button(Button which) const;
    /// Runs the button's action as a click does.
    void click(Button which);

private:
    void updateButtons();

    QPointer<db::DataSource> m_source;
    bool m_confirmDelete = true;
    std::vector<std::pair<Button, QToolButton*>> m_buttons;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DBNavigator::Buttons)

} // namespace korva::ui
