#pragma once
// The shared look of the windows: fonts, colours and the glyphs drawn for toolbar buttons.
#include <QColor>
#include <QFont>
#include <QIcon>

namespace korva::ui {

/// Navy of toolbar captions (bold navy MS Sans Serif).
inline QColor navy() {
    return QColor(0, 0, 128);
}
/// A colour written as the desktop platform's integer (0x00BBGGRR): 11448063 is #FFAEAE.
QColor fromTColor(int bgr);

/// "MS Sans Serif" with the usual fallbacks of this platform, at a point size.
QFont platformFont(double pointSize = 8, bool bold = false);
/// A named family with the same fallbacks ("Verdana", "Arial").
QFont namedFont(const QString& family, double pointSize, bool bold = false);

/// Glyphs drawn by the platform for buttons: each has a normal and a greyed disabled image.
enum class Glyph {
    None,
    Exit,
    New,
    Edit,
    Delete,
    Find,
    Filter,
    Print,
    Save,
    Ok,
    Cancel,
    Execute,
    SelectAll,
    UnselectAll,
    InvertSelection,
    Table,
    Details,
    Clear,
    Clock,
    Calendar,
    Insert,
    Remove,
};

/// The glyph as an icon with Normal and Disabled pixmaps of `size` pixels.
QIcon glyphIcon(Glyph glyph, int size = 16);

} // namespace korva::ui
