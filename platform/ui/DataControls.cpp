/*
 * Joins widgets to the fields of a data source in both directions. Signals of the source reach a
 * FieldLink, which calls the control's refresh callback to show the field again; user changes go
 * back through FieldLink::edit() and write(). Text controls hold typed text under a modified flag
 * until they lose the focus, while choice controls write at once. Changes made by a refresh must
 * not count as user edits, which the refreshing flag, the signal blockers and the choice of
 * user-only signals ensure. The navigator skips the links and drives the query itself.
 */
#include "platform/ui/DataControls.h"

#include "platform/app/Application.h"
#include "platform/db/Field.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Style.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QToolButton>

namespace korva::ui {

using app::Application;
using db::DataSetState;

namespace {

// Null becomes an empty text, so a stored null and a stored empty text compare equal.
QString storedText(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// Focus lost to a menu, a popup or another application is no exit from the control.
bool isExit(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

FieldLink::FieldLink(std::function<void()> refresh) : m_refresh(std::move(refresh)) {}

void FieldLink::bind(db::DataSource* source, const QString& fieldName) {
    // Drops every connection from the old source to this link; otherwise a rebound control would
    // still refresh on changes of the old one.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_fieldName = fieldName;
    if (source) {
        connect(source, &db::DataSource::dataSetChanged, this, &FieldLink::refresh);
        connect(source, &db::DataSource::currentChanged, this, &FieldLink::refresh);
        // Entering edit changes no value, and refreshing then would drop the keystroke that started it.
        connect(source, &db::DataSource::stateChanged, this, [this](DataSetState state) {
            if (state != DataSetState::Edit)
                refresh();
        });
        connect(source, &db::DataSource::recordChanged, this, [this](int row, int fieldIndex) {
            db::Field* f = field();
            // Changes in other rows are ignored, and a negative index matches every field. A link
            // to field 3 refreshes on index 3 or -1 in the current row, but not on 2.
            if (f && row == f->dataSet().currentRow() && (fieldIndex < 0 || fieldIndex == f->index()))
                refresh();
        });
    }
    // Shows the new field at once; with a null source this empties the control.
    refresh();
}

// Looked up by name on each call instead of being kept, so no stale pointer survives a closed data
// set. A disabled or destroyed source also gives null, and callers must test for it.
db::Field* FieldLink::field() const {
    db::Query* query = m_source && m_source->enabled() ? m_source->dataSet() : nullptr;
    return query && query->active() ? query->findField(m_fieldName) : nullptr;
}

bool FieldLink::edit() {
    db::Field* f = field();
    if (!f)
        return false;
    // A data set already in edit or insert state is left as it is and still counts as editable.
    if (f->dataSet().state() == DataSetState::Browse)
        f->dataSet().edit();
    return true;
}

void FieldLink::write(const QVariant& value) {
    if (!edit())
        return;
    // Text goes through setAsString() and other types through setValue(), so a combo value given
    // as a number is not turned into text here. An empty text clears the field instead of storing
    // "".
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        field()->clear();
    else if (value.typeId() == QMetaType::QString)
        field()->setAsString(value.toString());
    else
        field()->setValue(value);
}

void FieldLink::refresh() {
    // Raised around the callback because some widgets report changes made by code as well; DBMemo
    // reads the flag to tell them from typing.
    m_refreshing = true;
    m_refresh();
    m_refreshing = false;
}

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), m_link([this] { refresh(); }) {
    // textEdited comes only from the user, not from setText(), so a refresh cannot mark the edit
    // as modified. Typing starts the edit state, but the text itself waits for updateRecord().
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        Application::guard([this] { m_link.edit(); });
    });
}

// Replaces whatever was typed and not yet written, and forgets that it was modified.
void DBEdit::refresh() {
    db::Field* f = m_link.field();
    setText(f ? f->asString() : QString());
    m_modified = false;
}

void DBEdit::updateRecord() {
    if (!m_modified)
        return;
    m_link.write(text());
    // Reached only when write() returns; an exception leaves the text marked as modified, so a
    // later exit tries again.
    m_modified = false;
}

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!isExit(event))
        return;
    // The handler shares one guarded block with the write, so an exception while writing skips it.
    // It runs even when the text was not changed.
    Application::guard([this] {
        updateRecord();
        if (onExit)
            onExit(this);
    });
}

// The lambda names m_link while that member is still being built; this works because FieldLink
// only stores the callback and first calls it in bind().
DBText::DBText(QWidget* parent)
    : QLabel(parent), m_link([this] {
          db::Field* f = m_link.field();
          setText(f ? f->asString() : QString());
      }) {}

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), m_link([this] { refresh(); }) {
    // activated is sent for a user's pick only, not for setCurrentIndex(), so refreshing writes
    // nothing back.
    connect(this, &QComboBox::activated, this,
            [this](int index) { Application::guard([this, index] { m_link.write(valueAt(index)); }); });
}

void DBComboBox::setItems(const QStringList& texts, const QVariantList& values) {
    const QSignalBlocker block(this);
    clear();
    addItems(texts);
    m_values = values;
    // Filling the list loses the selection, so it is taken from the field again; setItems() and
    // bind() may therefore come in either order.
    refresh();
}

QVariant DBComboBox::valueAt(int index) const {
    if (index < 0)
        return {};
    // Items beyond the given values store their own text: texts A, B, C with the single value P
    // store P, B, C.
    return index < m_values.size() ? m_values[index] : QVariant(itemText(index));
}

void DBComboBox::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

// Selects the first item whose stored value equals the field's text: with values P, R, S a field
// holding "R" gives index 1. A null field or an unknown value gives -1, so nothing is selected.
void DBComboBox::refresh() {
    db::Field* f = m_link.field();
    const QString stored = f && !f->isNull() ? f->asString() : QString();
    int found = -1;
    for (int i = 0; f && !f->isNull() && i < count() && found < 0; ++i)
        if (storedText(valueAt(i)) == stored)
            found = i;
    const QSignalBlocker block(this);
    setCurrentIndex(found);
}

DBCheckBox::DBCheckBox(QWidget* parent) : QCheckBox(parent), m_link([this] { refresh(); }) {
    connect(this, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_readOnly)
            return refresh();
        Application::guard([this, checked] { m_link.write(checked ? m_checked : m_unchecked); });
    });
}

void DBCheckBox::setValues(const QVariant& checked, const QVariant& unchecked) {
    m_checked = checked;
    m_unchecked = unchecked;
    refresh();
}

void DBCheckBox::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void DBCheckBox::refresh() {
    db::Field* f = m_link.field();
    const QSignalBlocker block(this);
    // Only the checked value ticks the box; null and any other value, not just the unchecked one,
    // show it unticked.
    setChecked(f && !f->isNull() && f->asString() == storedText(m_checked));
}

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), m_link([this] { refresh(); }) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Unlike textEdited of a line edit, textChanged is also sent for setPlainText(), so
        // changes during a refresh must be filtered out here.
        if (m_link.refreshing())
            return;
        m_modified = true;
        Application::guard([this] { m_link.edit(); });
    });
}

// To be reached through m_link, whose refreshing flag keeps setPlainText() from starting an edit.
void DBMemo::refresh() {
    db::Field* f = m_link.field();
    setPlainText(f ? f->asString() : QString());
    m_modified = false;
}

void DBMemo::updateRecord() {
    if (!m_modified)
        return;
    m_link.write(toPlainText());
    m_modified = false;
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (isExit(event))
        Application::guard([this] { updateRecord(); });
}

namespace {

struct NavigatorButton {
    DBNavigator::Button which;
    const char* name;
    const char* hint;
    Glyph glyph;
};

// The buttons appear from left to right in this order; the enum values only serve as mask bits.
constexpr NavigatorButton kNavigatorButtons[] = {
    {DBNavigator::First, "First", "Primeiro registro", Glyph::None},
    {DBNavigator::Prior, "Prior", "Registro anterior", Glyph::None},
    {DBNavigator::Next, "Next", "Próximo registro", Glyph::None},
    {DBNavigator::Last, "Last", "Último registro", Glyph::None},
    {DBNavigator::Insert, "Insert", "Inserir registro", Glyph::Insert},
    {DBNavigator::Delete, "Delete", "Excluir registro", Glyph::Remove},
    {DBNavigator::Edit, "Edit", "Editar registro", Glyph::Edit},
    {DBNavigator::Post, "Post", "Gravar registro", Glyph::Ok},
    {DBNavigator::Cancel, "Cancel", "Cancelar edição", Glyph::Cancel},
};

const char* arrowText(DBNavigator::Button which) {
    switch (which) {
    case DBNavigator::First:
        return "|<";
    case DBNavigator::Prior:
        return "<";
    case DBNavigator::Next:
        return ">";
    case DBNavigator::Last:
        return ">|";
    default:
        return "";
    }
}

} // namespace

// Buttons missing from the mask are not created, so button() returns null for them, though click()
// still runs their actions.
DBNavigator::DBNavigator(QWidget* parent, Buttons visible) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const NavigatorButton& entry : kNavigatorButtons) {
        if (!(visible & entry.which))
            continue;
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setToolTip(tr(entry.hint));
        button->setFixedSize(24, 24);
        button->setFocusPolicy(Qt::NoFocus);
        if (entry.glyph != Glyph::None)
            button->setIcon(glyphIcon(entry.glyph, 14));
        else
            button->setText(QString::fromLatin1(arrowText(entry.which)));
        connect(button, &QToolButton::clicked, this, [this, which = entry.which] { click(which); });
        layout->addWidget(button);
        m_buttons.emplace_back(entry.which, button);
    }
    updateButtons();
}

void DBNavigator::setDataSource(db::DataSource* source) {
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &db::DataSource::stateChanged, this, &DBNavigator::updateButtons);
        connect(source, &db::DataSource::dataSetChanged, this, &DBNavigator::updateButtons);
        connect(source, &db::DataSource::currentChanged, this, &DBNavigator::updateButtons);
    }
    updateButtons();
}

QToolButton* DBNavigator::button(Button which) const {
    for (const auto& [kind, button] : m_buttons)
        if (kind == which)
            return button;
    return nullptr;
}

// Does nothing without an active query. Every action runs guarded, and the confirmation is asked
// only for a deletion with m_confirmDelete on.
void DBNavigator::click(Button which) {
    db::Query* query = m_source ? m_source->dataSet() : nullptr;
    if (!query || !query->active())
        return;
    Application::guard([&] {
        switch (which) {
        case First:
            query->first();
            break;
        case Prior:
            query->prior();
            break;
        case Next:
            query->next();
            break;
        case Last:
            query->last();
            break;
        case Insert:
            query->insert();
            break;
        case Edit:
            query->edit();
            break;
        case Post:
            query->post();
            break;
        case Cancel:
            query->cancel();
            break;
        case Delete:
            if (!m_confirmDelete || confirm(this, tr("Excluir registro?")) == Answer::Yes)
                query->remove();
            break;
        }
    });
    // Also covers actions after which the source sends no signal.
    updateButtons();
}

// An open, empty data set in browse state enables the four move buttons and Insert, but not
// Delete, Edit, Post or Cancel. Edit goes off once editing has begun, when Post and Cancel come
// on.
void DBNavigator::updateButtons() {
    db::Query* query = m_source ? m_source->dataSet() : nullptr;
    const bool active = query && query->active();
    const bool editing =
        active && (query->state() == DataSetState::Edit || query->state() == DataSetState::Insert);
    const bool rows = active && !query->isEmpty();
    for (const auto& [which, button] : m_buttons) {
        bool enabled = active;
        if (which == Delete)
            enabled = rows;
        else if (which == Post || which == Cancel)
            enabled = editing;
        else if (which == Edit)
            enabled = rows && !editing;
        button->setEnabled(enabled);
    }
}

} // namespace korva::ui
