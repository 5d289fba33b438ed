#pragma once
// The toolbar frame every window carries and its flat buttons:
//
//   auto* frame = new ToolBarFrame(this);          // Panel_ToolBar > Panel_TopToolBar, ToolBar1, Bevel_Panel
//   layout->addWidget(frame);
//   ToolBar* bar = frame->toolBar();
//   bar->addSeparator("Template_Separator1", 5);
//   ToolButton* sair = bar->addButton("B_Sair", tr("&Sair"), Glyph::Exit);   // 65 x 26, glyph above
//   sair->setToolTip(tr("Fechar a tela"));
//   connect(sair, &QToolButton::clicked, this, [this] { B_SairClick(); });
#include "platform/ui/Style.h"

#include <QFrame>
#include <QToolButton>

#include <utility>
#include <vector>

class QHBoxLayout;

namespace korva::ui {

/// Size and glyph placement of a toolbar button.
struct ButtonStyle {
    QSize size{65, 26};
    Qt::ToolButtonStyle placement = Qt::ToolButtonTextUnderIcon;
    int glyphSize = 12;

    /// 65 x 26, glyph above the caption: base forms, list and detail forms, search dialog 5.
    static ButtonStyle glyphAbove() { return {}; }
    /// 76 x 25, glyph beside the caption: filter dialog and the first search dialogs.
    static ButtonStyle glyphBeside() { return {{76, 25}, Qt::ToolButtonTextBesideIcon, 16}; }
};

/// A flat button with a bold navy caption (accelerator with '&'), a glyph and a greyed disabled look.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget* parent = nullptr, const ButtonStyle& style = ButtonStyle::glyphAbove());

    /// Sets the glyph; the button shows it (with or without the caption, as its style places it).
    void setGlyph(Glyph glyph);
    Glyph glyph() const { return m_glyph; }
    void applyStyle(const ButtonStyle& style);

private:
    /// A button without a glyph shows its caption only, whatever its style.
    void applyPlacement();

    Glyph m_glyph = Glyph::None;
    int m_glyphSize = 12;
    Qt::ToolButtonStyle m_placement = Qt::ToolButtonTextUnderIcon;
};

/// ToolBar1: buttons left to right at a fixed height, white background.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr, const ButtonStyle& style = ButtonStyle::glyphAbove());

    /// Appends a button with the toolbar's style.
    ToolButton* addButton(const QString& objectName, const QString& caption, Glyph glyph = Glyph::None);
    /// Appends a blank divider of `width` pixels (8 between groups, 5 before the first group).
    QWidget* addSeparator(const QString& objectName, int width = 8);
    /// Appends any widget (a combo, a label) after the last item.
    void addWidget(QWidget* widget);
    /// Moves an existing item (button or separator) to position `index` from the left.
    void moveTo(QWidget* item, int index);
    /// Puts fixed-width items first, in the given order, each starting at its x position in pixels
    /// (blank space fills the gaps); the other items follow them.
    void arrange(const std::vector<std::pair<QWidget*, int>>& itemsAtX);
    const ButtonStyle& buttonStyle() const { return m_style; }
    void setButtonStyle(const ButtonStyle& style) { m_style = style; }

private:
    QHBoxLayout* m_layout;
    ButtonStyle m_style;
};

/// Panel_ToolBar: a white strip 37 high holding Panel_TopToolBar (spacer), ToolBar1 and Bevel_Panel.
class ToolBarFrame : public QFrame {
    Q_OBJECT
public:
    explicit ToolBarFrame(QWidget* parent = nullptr, const ButtonStyle& style = ButtonStyle::glyphAbove());
    ToolBar* toolBar() const { return m_toolBar; }

private:
    ToolBar* m_toolBar;
};

} // namespace korva::ui
