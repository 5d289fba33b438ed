#pragma once
// Multi-select search: the caller's select listed in a grid with a check column, marking buttons,
// an active/inactive flag filter, and the picked rows returned as a list of texts.

#include "framework/C_PesquisaGlobalComum.h"
#include "framework/Form.h"

#include <QVariant>

#include <functional>
#include <optional>

class QCheckBox;

namespace korva::db {
class DataSource;
class Query;
class UpdateSql;
} // namespace korva::db
namespace korva::ui {
class GridView;
class ShortcutMenu;
struct CellContext;
struct CellStyle;
} // namespace korva::ui

/// What the caller asks of one Open; back to these defaults after every use.
struct TParametrosPesquisa {
    QString Sql;
    /// 0-based field index returned for marked rows (SEL being field 0).
    QVariant ResultField = 1;
    /// 1-based item of the field list selected at opening.
    QVariant DefaultField = 2;
    /// 1-based item of the operator list selected at opening (3 = Contendo).
    QVariant DefaultOperator = 3;
    /// Name of the active/inactive flag column, or empty.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public korva::framework::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    /// Shows the dialog over parametrosPesquisa; the picked values, or nothing when cancelled or
    /// when the select cannot be listed (that error is not shown). The parameters are reset.
    std::optional<QStringList> Open();

    void FormCreate() override;
    void FormShow() override;
    void B_OKClick();
    void B_CancelaClick();
    void B_LocalizaClick();
    void Word_SearchChange();
    void chkAtivosClick();
    void chkInativosClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void cxGrid1DBTableView1DblClick();
    void cxGrid1DBTableView1CustomDrawCell(const korva::ui::CellContext& cell, korva::ui::CellStyle& style);

    korva::ui::ToolBarFrame* Panel_ToolBar;
    korva::ui::ToolBar* ToolBar2;
    korva::ui::ToolButton* B_OK;
    korva::ui::ToolButton* B_Cancela;
    korva::ui::ToolButton* B_Localiza;
    korva::ui::ToolButton* B_Tabela;
    QWidget* Panel1;
    QWidget* Panel3;
    QWidget* Panel5;
    korva::pesquisa::ControlesPalavra Controles;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QWidget* pnlAtivo;
    QCheckBox* chkAtivos;
    QCheckBox* chkInativos;
    QWidget* pnlMultiplasSelecao;
    korva::ui::ToolButton* b_SelecionarTodos;
    korva::ui::ToolButton* b_DesmarcarTodos;
    korva::ui::ToolButton* b_InverterSelecao;
    QWidget* cxGrid1;
    korva::ui::GridView* cxGrid1DBTableView1;
    korva::db::Query* Query;
    korva::db::UpdateSql* UPD_Query;
    korva::db::DataSource* DataSource1;
    korva::ui::ShortcutMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    korva::ui::ShortcutMenu* PopupMenu2;
    QAction* Localizar1;
    /// 1 once Open prepared the search panel.
    int Tag = 0;

    /// Grid columns: the check column, nine data columns, the hidden flag column.
    static constexpr int ColunaSelecao = 0;
    static constexpr int ColunaAtivo = 10;

protected:
    void retranslateUi() override;

private:
    void reseta();
    void abreBase();
    void localiza(bool escolheLinhaUnica);
    void ligaColunas();
    void ajustaColunas(int itens);
    /// Sets SEL of every row the view shows to what `novo` makes of its current value.
    void marca(const std::function<int(int)>& novo);
    void marcaLinhaAtual();
    QStringList resultado();
    QStringList camposDaLinha() const;

    korva::pesquisa::BotoesPesquisa m_botoes;
    QString m_campoSelecao;
    QString m_campoAtivo;
};

/// The library's multi-select search dialog (created at load, released with the application object).
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
