#pragma once
// Search dialog over any select with an initial sort: a ROWID column stays hidden, and a search
// that finds exactly one row picks it at once.

#include "framework/C_PesquisaGlobalPalavra.h"

class TF_PesquisaGlobal5 : public korva::pesquisa::DialogoPalavra {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    /// Shows the dialog over `SQL` sorted by `OrderField` (when given); the picked row's column
    /// ResultField, or null. DefaultField counts the fields with ROWID included.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    void FormShow() override;
    void B_LocalizaClick();
    void Word_SearchChange();
    /// Hides the grid columns of a ROWID field.
    void QueryAfterOpen();

    korva::ui::ShortcutMenu* PopupMenu2;
    QAction* Localizar1;
    /// 1 when the search panel is offered.
    int Tag = 0;

protected:
    QAbstractButton* botaoBusca() const override;
    void preparaEstilo(pgStyle style) override;
    void retranslateUi() override;
};

/// The library's search dialog of this kind (created at load, released by LibExit).
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
