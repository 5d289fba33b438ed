/*
 * Completes the DialogoPalavra search dialog with a visible search button and a Return shortcut in
 * the panel. Open passes its arguments on to abre, and a click on the button ends in buscaPalavra;
 * botaoBusca tells the base which button this window uses.
 */
#include "framework/C_PesquisaGlobal2.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/ShortcutMenu.h"

#include <QGridLayout>
#include <QLineEdit>

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent)
    : DialogoPalavra(parent, {korva::pesquisa::OperadoresContendoPrimeiro,
                              korva::ui::ButtonStyle::glyphBeside(), false}) {
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    Panel1->setFixedHeight(51);
    B_Pesquisa = new korva::ui::ToolButton(Panel1, korva::ui::ButtonStyle::glyphBeside());
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    B_Pesquisa->setGlyph(korva::ui::Glyph::Find);
    B_Pesquisa->applyStyle(korva::ui::ButtonStyle::glyphBeside());
    layoutPainel()->addWidget(B_Pesquisa, 0, 3);
    onClick(B_Pesquisa, [this] { B_PesquisaClick(); });

    PopupMenu2 = new korva::ui::ShortcutMenu(Panel1, QStringLiteral("PopupMenu2"));
    // The focus goes to the grid after the search, leaving the keyboard ready to move through the
    // rows.
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), {}, QKeySequence(Qt::Key_Return), [this] {
        clicaBusca();
        DBGrid1->setFocus();
    });
    // Has to be called here: during the base constructor a virtual call would not reach this
    // override, and its button and menu entry did not exist yet.
    retranslateUi();
    resize(705, 440);
}

void TF_PesquisaGlobal2::retranslateUi() {
    DialogoPalavra::retranslateUi();
    B_Pesquisa->setText(tr("&Pesquisar"));
    Pesquisar1->setText(tr("&Pesquisar"));
    Localizar1->setText(tr("&Localizar"));
}

QAbstractButton* TF_PesquisaGlobal2::botaoBusca() const {
    return B_Pesquisa;
}

QVariant TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style) {
    return abre(SQL, ResultField, DefaultField, DefaultOperator, Style, {});
}

void TF_PesquisaGlobal2::FormShow() {
    // isVisibleTo disregards whether the dialog itself is on screen yet, so a word field hidden on
    // purpose is told apart from one merely waiting for its window.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    buscaPalavra();
}
