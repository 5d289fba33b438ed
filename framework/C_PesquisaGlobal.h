#pragma once
// The plain-text search dialog: the caller writes the dialog's query itself, with a :WordSearch
// parameter that the typed word fills as a LIKE pattern; the picked row's columns are returned.

#include "framework/C_PesquisaGlobalComum.h"
#include "framework/Form.h"

#include <QPointer>
#include <QVariant>
#include <QVector>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace korva::db {
class DataSource;
class Query;
} // namespace korva::db
namespace korva::ui {
class DBGrid;
class ShortcutMenu;
} // namespace korva::ui

class TF_PesquisaGlobal : public korva::framework::Form {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);

    /// 1-based column Open returns.
    int ResultField = 1;
    /// Whether the search panel is offered.
    bool WordSearch = false;
    QPointer<QWidget> TableForm;

    /// Shows the dialog modally over the caller's Query; the picked row's column ResultField, or
    /// null when cancelled or nothing was picked.
    QVariant Open();
    /// Column `index` (1-based) of the row picked by the last OK.
    QVariant GetResults(int index) const;

    void FormShow() override;
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(const QString& fieldName);

    korva::ui::ToolBarFrame* Panel_ToolBar;
    korva::ui::ToolButton* B_OK;
    korva::ui::ToolButton* B_Cancela;
    korva::ui::ToolButton* B_Tabela;
    QWidget* Panel1;
    QLabel* Label1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QLineEdit* Word_Search;
    korva::ui::ToolButton* B_Pesquisa;
    korva::ui::DBGrid* DBGrid1;
    korva::db::Query* Query;
    korva::db::DataSource* DataSource1;
    korva::ui::ShortcutMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    korva::ui::ShortcutMenu* PopupMenu2;
    QAction* Pesquisar2;

protected:
    void retranslateUi() override;

private:
    void aplicaPadrao();

    korva::pesquisa::BotoesPesquisa m_botoes;
    QVector<QVariant> Results;
};

/// The library's plain-text search dialog (created at load, released by LibExit).
extern TF_PesquisaGlobal* F_PesquisaGlobal;
