#include "platform/ui/KeyHandling.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/Desktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace korva::ui {

QList<QKeySequence> withKeypadEnter(const QKeySequence& key) {
    if (key.count() != 1 || key[0].key() != Qt::Key_Return)
        return {key};
    // Qt matches the keypad's Enter, which carries the keypad modifier, against Key_Enter without it.
    return {key, QKeySequence(QKeyCombination(key[0].keyboardModifiers(), Qt::Key_Enter))};
}

bool isMultiLineEditor(const QWidget* widget) {
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

QAbstractItemView* itemViewOf(QWidget* widget) {
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        return view;
    return widget ? qobject_cast<QAbstractItemView*>(widget->parentWidget()) : nullptr;
}

namespace {

// A DBGrid takes Enter as "next column"; returns true when the widget was one.
bool advanceDBGrid(QWidget* focused) {
    auto* grid = qobject_cast<DBGrid*>(itemViewOf(focused));
    if (!grid)
        return false;
    grid->advanceSelectedColumn();
    return true;
}

} // namespace

EnterKeyFilter::Rule EnterKeyFilter::Rules::singleForm() {
    return [](QWidget* focused) {
        if (advanceDBGrid(focused) || isMultiLineEditor(focused) || itemViewOf(focused))
            return Action::Keep;
        return Action::NextField;
    };
}

EnterKeyFilter::Rule EnterKeyFilter::Rules::detailForm() {
    return [](QWidget* focused) {
        if (advanceDBGrid(focused) || isMultiLineEditor(focused))
            return Action::Keep;
        return Action::NextField;
    };
}

EnterKeyFilter::Rule EnterKeyFilter::Rules::listForm() {
    return [](QWidget* focused) { return advanceDBGrid(focused) ? Action::Keep : Action::NextField; };
}

EnterKeyFilter::EnterKeyFilter(QWidget* form, Rule rule)
    : QObject(form), m_form(form), m_rule(std::move(rule)) {
    // Key preview: the form sees the key before the focused control, whatever control that is.
    qApp->installEventFilter(this);
}

bool EnterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (!m_enabled || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Only the first delivery, to the focused control; a kept key propagating to parents is not seen again.
    auto* focused = qobject_cast<QWidget*>(watched);
    if (!focused || focused != QApplication::focusWidget() ||
        !(focused == m_form || m_form->isAncestorOf(focused)))
        return false;
    if (m_rule(focused) == Action::Keep)
        return false;
    focusNextControl(focused);
    return true;
}

} // namespace korva::ui
