#pragma once
// Pieces the search dialogs share: the search style, the toolbar buttons, and the word-search
// controls (field and operator combos, the word, the three case modes) with the search they run.

#include "framework/C_PesquisaGlobalSql.h"
#include "platform/ui/ToolBar.h"

#include <QStringList>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableView;
class QWidget;

namespace korva::db {
class Query;
}

/// How a search dialog is offered: list only, or with the search panel.
enum pgStyle { pgSingle, pgWordSearch };

namespace korva::pesquisa {

/// Operator lists of the dialogs, as the combos show them (in the source language).
inline const QStringList OperadoresContendoPrimeiro = {"Contendo", "Iniciado", "Finalizado", "=", "<",
                                                       "<=",       ">",        ">=",         "<>"};
inline const QStringList OperadoresIniciadoPrimeiro = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                       "<=",       ">",          ">=",       "<>"};

/// B_OK, B_Cancela, a divider, B_Localiza when asked (disabled) and the hidden B_Tabela, appended to
/// a dialog's tool bar.
struct BotoesPesquisa {
    ui::ToolButton* B_OK;
    ui::ToolButton* B_Cancela;
    QWidget* Divisor;
    ui::ToolButton* B_Localiza;
    ui::ToolButton* B_Tabela;
};
BotoesPesquisa criaBotoes(ui::ToolBar* barra, bool comLocaliza);

/// A dialog's result grid: the last column takes the rest of the width and the vertical scroll bar
/// always shows, so that no column hides it.
void preparaGrade(QTableView* grade);
/// Captions of the buttons in the current language.
void traduzBotoes(const BotoesPesquisa& botoes);

/// Value of the 1-based column of the query's current row; null when the query is closed, has no
/// current row or no such column.
QVariant valorDaColuna(const db::Query& query, int coluna);

/// The word-search controls, created as children of `parent`; each dialog lays them out itself.
class ControlesPalavra {
public:
    ControlesPalavra(QWidget* parent, const QStringList& operadores);

    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;

    void retranslateUi();
    /// Fills the field combo with the query's field names.
    void preencheCampos(const db::Query& query);
    /// Selects the 1-based items of both combos; 0 (or out of range) leaves a combo without selection.
    void seleciona(int campo, int operador);
    /// Removes the field combo's item of that name (compared in upper case); false when absent.
    bool removeCampo(const QString& nome);
    ModoCaixa modo() const;
    /// The condition the controls describe.
    CondicaoPalavra condicao() const;
    /// Writes the condition into the query's text between its markers and binds the word.
    void aplica(db::Query& query) const;

private:
    QStringList m_operadores;
};

} // namespace korva::pesquisa
