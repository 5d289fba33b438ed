#pragma once
// What the two word-search dialogs share: the caller's select wrapped as a derived table between
// marker lines, the word search on a chosen column, the title-click sort and the picked value.

#include "framework/C_PesquisaGlobalComum.h"
#include "framework/Form.h"

#include <QPointer>
#include <QVariant>

class QGridLayout;

namespace korva::db {
class DataSource;
class Query;
} // namespace korva::db
namespace korva::ui {
class DBGrid;
class ShortcutMenu;
} // namespace korva::ui

namespace korva::pesquisa {

/// Look of one dialog: its operator list and toolbar button style.
struct EstiloDialogo {
    QStringList operadores;
    ui::ButtonStyle botoes;
    bool localizaNaBarra;
};

class DialogoPalavra : public framework::Form {
    Q_OBJECT
public:
    /// 1-based column the dialog returns.
    int ResultField = 1;
    /// Whether the search panel is offered (the Style of the last Open).
    bool WordSearch = false;
    QPointer<QWidget> TableForm;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    void DBGrid1DblClick();
    /// Sorts ascending by the clicked column, keeping the search condition.
    void DBGrid1TitleClick(const QString& fieldName);

    ui::ToolBarFrame* Panel_ToolBar;
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    /// Search button of the tool bar (null when the dialog searches from its panel).
    ui::ToolButton* B_Localiza;
    ui::ToolButton* B_Tabela;
    QWidget* Panel1;
    ControlesPalavra Controles;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    ui::DBGrid* DBGrid1;
    db::Query* Query;
    db::DataSource* DataSource1;
    ui::ShortcutMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;

protected:
    DialogoPalavra(QWidget* parent, const EstiloDialogo& estilo);

    /// Builds the query over `sql` (sorted by `orderField` when given), offers the search as `style`
    /// says and shows the dialog; the picked row's column ResultField, or null.
    QVariant abre(const QString& sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                  const QString& orderField);
    /// The dialog's search button (shown with the search panel).
    virtual QAbstractButton* botaoBusca() const = 0;
    /// Last step before showing: the word-search style was set up (or not) for `style`.
    virtual void preparaEstilo(pgStyle style) { Q_UNUSED(style); }
    /// Clicks the search button as its menu items do, also while it is disabled.
    void clicaBusca();
    /// Rewrites the condition from the controls and reopens the query.
    void buscaPalavra();
    /// Panel1's rows: the combos and the word on the first, the case modes on the second.
    QGridLayout* layoutPainel() const { return m_layoutPainel; }

    void retranslateUi() override;

private:
    BotoesPesquisa m_botoes;
    QGridLayout* m_layoutPainel;
};

} // namespace korva::pesquisa
