/*
 * Builds the white strip of flat buttons shown in a window. ToolBarFrame stacks a thin spacer, a
 * ToolBar and a sunken line; the ToolBar holds its items in a horizontal layout whose last entry
 * is a stretch, which pushes them to the left. Adding, moving and arranging all rely on that
 * stretch staying last. A ToolButton remembers its glyph and style, so changing either one redraws
 * the icon to match the other.
 */
#include "platform/ui/ToolBar.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korva::ui {

namespace {

// Flat until hovered; navy caption, grey when disabled.
const char* const kButtonSheet = "QToolButton { color: #000080; border: 1px solid transparent; padding: 0px; "
                                 "background: transparent; }"
                                 "QToolButton:hover { border: 1px solid #a0a0c0; background: #eef0f8; }"
                                 "QToolButton:pressed { background: #d8dcec; }"
                                 "QToolButton:disabled { color: #a0a0a0; }";

QWidget* whitePanel(QWidget* parent, const QString& name) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    // A child widget does not paint its palette's Window colour unless this is on; the white set
    // below would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

ToolButton::ToolButton(QWidget* parent, const ButtonStyle& style) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus from the field being edited
    setFont(platformFont(8, true));
    setStyleSheet(QString::fromLatin1(kButtonSheet));
    applyStyle(style);
}

// Uses the glyph size stored by applyStyle(), which the constructor has already run. Glyph::None
// clears the icon and switches the button to text only.
void ToolButton::setGlyph(Glyph glyph) {
    m_glyph = glyph;
    setIcon(glyph == Glyph::None ? QIcon() : glyphIcon(glyph, m_glyphSize));
    applyPlacement();
}

// May be called again on a live button: the icon is redrawn because its pixmaps were made for the
// old glyph size.
void ToolButton::applyStyle(const ButtonStyle& style) {
    setFixedSize(style.size);
    m_placement = style.placement;
    m_glyphSize = style.glyphSize;
    setIconSize(QSize(style.glyphSize, style.glyphSize));
    if (m_glyph != Glyph::None)
        setIcon(glyphIcon(m_glyph, m_glyphSize));
    applyPlacement();
}

void ToolButton::applyPlacement() {
    setToolButtonStyle(m_glyph == Glyph::None ? Qt::ToolButtonTextOnly : m_placement);
}

ToolBar::ToolBar(QWidget* parent, const ButtonStyle& style)
    : QWidget(parent), m_layout(new QHBoxLayout(this)), m_style(style) {
    setObjectName(QStringLiteral("ToolBar1"));
    setFixedHeight(30);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The 30 pixel height less 2 above and 2 below leaves 26, the button height of the default
    // style.
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
}

ToolButton* ToolBar::addButton(const QString& objectName, const QString& caption, Glyph glyph) {
    auto* button = new ToolButton(this, m_style);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setGlyph(glyph);
    addWidget(button);
    return button;
}

QWidget* ToolBar::addSeparator(const QString& objectName, int width) {
    QWidget* separator = whitePanel(this, objectName);
    separator->setFixedSize(width, m_style.size.height());
    addWidget(separator);
    return separator;
}

void ToolBar::addWidget(QWidget* widget) {
    // The stretch is at count() - 1, so inserting there places the widget just before it: index 0
    // on an empty bar, index 2 after two items.
    m_layout->insertWidget(m_layout->count() - 1, widget);
}

void ToolBar::moveTo(QWidget* item, int index) {
    m_layout->removeWidget(item);
    // Removal comes first, so count() - 1 is the stretch's new position and an index that is too
    // large lands after the last item.
    m_layout->insertWidget(std::min(index, m_layout->count() - 1), item);
}

void ToolBar::arrange(const std::vector<std::pair<QWidget*, int>>& itemsAtX) {
    // Gaps of an earlier arrangement go; the closing stretch stays.
    for (int i = m_layout->count() - 2; i >= 0; --i)
        if (m_layout->itemAt(i)->spacerItem())
            delete m_layout->takeAt(i);
    // index is the next layout position and x the right edge reached so far. Two items 65 wide
    // asked for at 5 and 78 give a gap of 5, an item ending at 70, then a gap of 8.
    int index = 0;
    int x = 0;
    for (const auto& [item, left] : itemsAtX) {
        m_layout->removeWidget(item);
        if (left > x)
            m_layout->insertSpacing(index++, left - x);
        m_layout->insertWidget(index++, item);
        // An item asked for left of x gets no gap and simply follows its predecessor, so x
        // advances from the larger value. minimumWidth() equals the real width only for
        // fixed-width items.
        x = std::max(x, left) + item->minimumWidth();
    }
}

ToolBarFrame::ToolBarFrame(QWidget* parent, const ButtonStyle& style) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel_ToolBar"));
    // 37 is the sum of the parts: 5 for the spacer, 30 for the toolbar and 2 for the line.
    setFixedHeight(37);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QWidget* top = whitePanel(this, QStringLiteral("Panel_TopToolBar"));
    top->setFixedHeight(5);
    layout->addWidget(top);
    m_toolBar = new ToolBar(this, style);
    layout->addWidget(m_toolBar);
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(2);
    layout->addWidget(bevel);
}

} // namespace korva::ui
