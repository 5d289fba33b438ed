#pragma once
// Key preview for a form: Enter moves to the next field like Tab, with exceptions per window.
//
//   new EnterKeyFilter(this, EnterKeyFilter::Rules::singleForm());
//
// Only Enter and keypad Enter without Ctrl, Alt or Shift are looked at; every other key passes.
// Shortcuts (Alt+Enter, a menu item on Enter) run before the filter sees the key.
#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace korva::ui {

class EnterKeyFilter : public QObject {
    Q_OBJECT
public:
    /// What Enter does in a focused control.
    enum class Action {
        NextField, ///< swallowed; focus moves to the next control in tab order
        Keep,      ///< passed to the control unchanged
    };
    /// Decides for the focused control; may act itself (a DBGrid's column moves) before answering.
    using Rule = std::function<Action(QWidget* focused)>;

    struct Rules {
        /// DBGrid: selected column moves right (wrapping), key kept; multi-line editors and other item
        /// views keep the key; everything else moves to the next field.
        static Rule singleForm();
        /// DBGrid as above; multi-line editors keep the key; other item views move on.
        static Rule detailForm();
        /// DBGrid as above; every other control moves to the next field.
        static Rule listForm();
    };

    /// Watches the key presses of `form` and its children until the form is destroyed.
    EnterKeyFilter(QWidget* form, Rule rule);

    void setRule(Rule rule) { m_rule = std::move(rule); }
    /// Switches the filter off and on (a window's key preview).
    void setEnabled(bool enabled) { m_enabled = enabled; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_form;
    Rule m_rule;
    bool m_enabled = true;
};

/// The key and, for Enter with any modifiers, the keypad's Enter too: wherever Enter acts, both act.
QList<QKeySequence> withKeypadEnter(const QKeySequence& key);

/// True for multi-line text editors (QTextEdit, QPlainTextEdit and their subclasses).
bool isMultiLineEditor(const QWidget* widget);
/// The item view a widget belongs to (the view itself or its viewport), or null.
QAbstractItemView* itemViewOf(QWidget* widget);

} // namespace korva::ui
