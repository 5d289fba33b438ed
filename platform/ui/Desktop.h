#pragma once
// The desktop platform's idioms that take more than a line in Qt, one helper each. The one-liners
// stay inline where they are used: show modally = exec(), modal result = done(code), process pending
// messages = QCoreApplication::processEvents(), schedule for destruction = deleteLater().
#include <QString>

class QWidget;

namespace korva::ui {

/// The SQL-wait cursor for the lifetime of the guard (nests; restored on every path).
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// Shows the window maximised (also when it is shown later).
void showMaximized(QWidget* window);
/// Clears the active control: the window itself takes the focus, so the edited control leaves
/// (and writes its value) without another control entering.
void clearActiveControl(QWidget* window);
/// Moves the focus to the next control of the window in tab order (the next dialog control).
/// Returns false when no other control can take the focus.
bool focusNextControl(QWidget* from);
/// Puts text on the system clipboard.
void copyToClipboard(const QString& text);
/// Brings a window to the front and activates it.
void bringToFront(QWidget* window);

} // namespace korva::ui
