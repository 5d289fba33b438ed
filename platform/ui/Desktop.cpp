/*
 * Wraps short sequences of Qt calls for cursor, window state, focus and clipboard; the functions
 * keep no state of their own.
 */
#include "platform/ui/Desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace korva::ui {

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

void showMaximized(QWidget* window) {
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void clearActiveControl(QWidget* window) {
    // Any widget inside the window may be passed, since its top-level window is looked up first.
    window = window->window();
    if (QWidget* focused = window->focusWidget(); focused && focused != window)
        focused->clearFocus();
    window->setFocus(Qt::OtherFocusReason);
}

bool focusNextControl(QWidget* from) {
    QWidget* window = from->window();
    // The focus chain is a ring, so the search ends on coming back to the start.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        // Widgets with a focus proxy are passed over, as they would only hand the focus on to
        // another widget.
        const bool candidate = w->window() == window && w != window && (w->focusPolicy() & Qt::TabFocus) &&
                               w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy();
        if (candidate) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void copyToClipboard(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace korva::ui
