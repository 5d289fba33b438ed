#include "platform/ui/ShortcutMenu.h"

#include "platform/app/Application.h"
#include "platform/ui/KeyHandling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QSet>

namespace korva::ui {

namespace {

QHash<const QWidget*, ShortcutMenu*>& registry() {
    static QHash<const QWidget*, ShortcutMenu*> menus;
    return menus;
}

constexpr const char* kButtonProperty = "korvaShortcutButton";

} // namespace

ShortcutMenu::ShortcutMenu(QWidget* owner, const QString& objectName) : QMenu(owner), m_owner(owner) {
    setObjectName(objectName);
    registry().insert(owner, this);
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(owner, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup(m_owner->mapToGlobal(pos)); });
    trackFocus();
}

void ShortcutMenu::trackFocus() {
    // The connection lives with the library's application object, not with the host's application: it
    // goes when the library releases its objects, before its code may be unloaded.
    static QPointer<QObject> tracker;
    if (tracker)
        return;
    tracker = new QObject(app::Application::instance().owner());
    QObject::connect(qApp, &QApplication::focusChanged, tracker,
                     [](QWidget*, QWidget* now) { updateShadowing(now); });
}

ShortcutMenu::~ShortcutMenu() {
    for (auto it = registry().begin(); it != registry().end();)
        it = it.value() == this ? registry().erase(it) : std::next(it);
}

QAction* ShortcutMenu::bind(QAction* action, const QString& objectName, const QKeySequence& key) {
    action->setObjectName(objectName);
    action->setShortcuts(withKeypadEnter(key));
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QMenu::addAction(action);
    m_owner->addAction(action);
    updateShadowing(QApplication::focusWidget());
    return action;
}

QAction* ShortcutMenu::addItem(const QString& objectName, const QString& caption, const QKeySequence& key,
                               std::function<void()> handler) {
    auto* action = new QAction(caption, this);
    connect(action, &QAction::triggered, this,
            [handler = std::move(handler)] { app::Application::guard(handler); });
    return bind(action, objectName, key);
}

QAction* ShortcutMenu::addButtonItem(const QString& objectName, const QKeySequence& key,
                                     QAbstractButton* button) {
    auto* action = new QAction(button->text(), this);
    action->setProperty(kButtonProperty, QVariant::fromValue<QObject*>(button));
    QPointer<QAbstractButton> target(button);
    // clicked() is emitted directly: a menu item clicks its button whatever the button's state.
    connect(action, &QAction::triggered, this, [target] {
        if (target)
            emit target->clicked(false);
    });
    return bind(action, objectName, key);
}

QAction* ShortcutMenu::addSeparator(const QString& objectName) {
    QAction* separator = QMenu::addSeparator();
    separator->setObjectName(objectName);
    return separator;
}

QAction* ShortcutMenu::item(const QString& objectName) const {
    for (QAction* action : actions())
        if (action->objectName() == objectName)
            return action;
    return nullptr;
}

void ShortcutMenu::syncCaptions() {
    for (QAction* action : actions())
        if (auto* button =
                qobject_cast<QAbstractButton*>(action->property(kButtonProperty).value<QObject*>()))
            action->setText(button->text());
}

ShortcutMenu* ShortcutMenu::menuFor(QWidget* focus, const QKeySequence& key) {
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        ShortcutMenu* menu = registry().value(w);
        if (!menu)
            continue;
        for (QAction* action : menu->actions())
            if (action->isEnabled() && action->shortcuts().contains(key))
                return menu;
    }
    return nullptr;
}

// Qt treats two active shortcuts with the same key as ambiguous and runs neither; an item whose key
// a nearer menu also carries is made inactive (widget-only context on its owner) while the focus is
// inside that nearer owner.
void ShortcutMenu::updateShadowing(QWidget* focus) {
    QSet<QKeySequence> nearer;
    for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        ShortcutMenu* menu = registry().value(w);
        if (!menu)
            continue;
        QSet<QKeySequence> own;
        for (QAction* action : menu->actions()) {
            if (action->shortcut().isEmpty())
                continue;
            // The keypad's twin of a key goes with it: shadowed together.
            const bool shadowed = nearer.contains(action->shortcut());
            action->setShortcutContext(shadowed ? Qt::WidgetShortcut : Qt::WidgetWithChildrenShortcut);
            own.insert(action->shortcut());
        }
        nearer.unite(own);
    }
}

} // namespace korva::ui
