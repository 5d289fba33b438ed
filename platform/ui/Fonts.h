#pragma once
// The fonts the windows and reports name (Arial, Verdana, MS Sans Serif, ...) are not on a Debian
// machine: each is mapped onto an installed font of about the same widths (fonts-liberation2,
// fonts-dejavu), so that sizes chosen for the original fonts hold.

#include <QList>
#include <QString>
#include <utility>

namespace korva::ui {

/// The names the system uses and the installed family each one prints with.
const QList<std::pair<QString, QString>>& fontSubstitutions();

/// Maps the names onto their installed families with QFont::insertSubstitution; safe to call again.
void installFontSubstitutions();

} // namespace korva::ui
