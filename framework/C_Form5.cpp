/*
 * Adds a way out to the base toolbar window. The button, Esc and the window's own close box are
 * set up in the constructor; Sair1Click goes through the button, and B_SairClick does the closing.
 */
#include "framework/C_Form5.h"

#include <QCoreApplication>

using korva::ui::EnterKeyFilter;

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    // Replaces the whole set of flags, so the fixed-size hint given by the base constructor does
    // not survive here.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    B_Sair = ToolBar1->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), korva::ui::Glyph::Exit);
    B_Sair->setToolTip(QStringLiteral("Fechar a tela"));
    onClick(B_Sair, [this] { B_SairClick(); });

    PopupMenu3 = new korva::ui::ShortcutMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                                QKeySequence(Qt::Key_Escape), [this] { Sair1Click(); });

    // The filter calls the virtual FormKeyPress when the key arrives, so an override in a derived
    // window takes effect.
    new EnterKeyFilter(this, [this](QWidget* focused) { return FormKeyPress(focused); });
}

void TF_Single_Form5::FormCreate() {
    QCoreApplication::processEvents();
}

EnterKeyFilter::Action TF_Single_Form5::FormKeyPress(QWidget* focused) {
    return EnterKeyFilter::Rules::singleForm()(focused);
}

void TF_Single_Form5::B_SairClick() {
    close();
}

void TF_Single_Form5::Sair1Click() {
    B_Sair->click();
}
