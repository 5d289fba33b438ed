#pragma once
// Search dialog over any select: the typed word filters a chosen column with a chosen operator and
// case mode; the picked row's column ResultField is returned.

#include "framework/C_PesquisaGlobalPalavra.h"

class TF_PesquisaGlobal2 : public korva::pesquisa::DialogoPalavra {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);

    /// Shows the dialog over `SQL` (1-based ResultField, DefaultField, DefaultOperator); the picked
    /// row's column, or null when cancelled. A select the database refuses raises before showing.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    void FormShow() override;
    void B_PesquisaClick();

    korva::ui::ToolButton* B_Pesquisa;
    korva::ui::ShortcutMenu* PopupMenu2;
    QAction* Localizar1;

protected:
    QAbstractButton* botaoBusca() const override;
    void retranslateUi() override;
};

/// The library's search dialog of this kind (created at load, released by LibExit).
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
