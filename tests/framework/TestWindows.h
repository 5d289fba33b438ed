#pragma once
// Small windows derived from the framework's bases over the fixture's items, as a system window
// derives them: a list with a data-aware grid, and a detail editor of one item.
#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/DataControls.h"

#include <QVBoxLayout>

/// The list of items: a data-aware grid whose title clicks sort, printed through Grid.
class TF_ListaItens : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_ListaItens(QWidget* parent = nullptr);
    korva::ui::DBGrid* DBGrid1;
    /// What New, Alter and Delete did, in order (the test windows only record them).
    QStringList acoes;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;

protected:
    void retranslateUi() override;
};

/// The editor of one item: name and value, with an exit handler on the value that counts its runs.
class TF_ItemDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_ItemDetalhe(QWidget* parent = nullptr);
    korva::ui::DBEdit* DBE_Nome;
    korva::ui::DBEdit* DBE_Valor;
    korva::ui::DBGrid* DBGrid1;
    int saidasValor = 0;
    int exibicoes = 0;
    /// Binds the editor's controls to the caller's data source, as a system editor binds to its list.
    void liga(korva::db::DataSource* source);
    void FormShow() override;
};

/// The update statements of the items, for a list query with cached updates.
void defineAtualizacaoItens(korva::db::UpdateSql& update);
