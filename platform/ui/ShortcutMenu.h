#pragma once
// A popup menu whose items carry keyboard shortcuts, attached to a window or to one control.
//
//   auto* menu = new ShortcutMenu(this, "PopupMenu1");        // the window's context menu
//   menu->addButtonItem("Novo1", QKeySequence(Qt::Key_Insert), B_Novo);
//   menu->addSeparator("N1");
//   menu->addItem("Localizar1", tr("&Localizar"), Qt::Key_Return, [this] { ... });
//
// A shortcut works while the focus is in the owner or one of its children. When menus of nested
// owners carry the same key, the menu nearest to the focused control wins (a search field's
// Enter searches, the window's Enter confirms elsewhere). A button item emits the button's
// clicked() even when the button is disabled, as a menu item of the desktop platform clicks its
// button; disable the QAction to switch the shortcut off. An item on Enter also answers the keypad's
// Enter.
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <functional>

class QAbstractButton;

namespace korva::ui {

class ShortcutMenu : public QMenu {
    Q_OBJECT
public:
    /// Creates the menu and makes it the context menu of `owner`.
    ShortcutMenu(QWidget* owner, const QString& objectName);
    ~ShortcutMenu() override;

    QWidget* owner() const { return m_owner; }

    /// An item running `handler`; the handler runs through Application::guard.
    QAction* addItem(const QString& objectName, const QString& caption, const QKeySequence& key,
                     std::function<void()> handler);
    /// An item that clicks `button`; its caption follows the button's (see syncCaptions()).
    QAction* addButtonItem(const QString& objectName, const QKeySequence& key, QAbstractButton* button);
    QAction* addSeparator(const QString& objectName);
    /// The item of that object name, or null.
    QAction* item(const QString& objectName) const;
    /// Copies the buttons' current captions to their items (call after retranslating).
    void syncCaptions();

    /// The menu nearest to `focus` (focus itself, then its parents up to the window) that has an
    /// enabled item for `key`; null when none. Exposed for tests.
    static ShortcutMenu* menuFor(QWidget* focus, const QKeySequence& key);

private:
    QAction* bind(QAction* action, const QString& objectName, const QKeySequence& key);
    static void updateShadowing(QWidget* focus);
    /// Follows the focus once per library start, for the shadowing of shortcuts.
    static void trackFocus();

    QPointer<QWidget> m_owner;
};

} // namespace korva::ui
