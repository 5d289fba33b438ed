#pragma once
// The modal "Filtro" dialog: the user lists conditions (connector, column, operator, values); on OK
// they become a WHERE clause with bound values, are tried on a separate query without fetching rows,
// and, when the database accepts them, replace the list query's conditions and reopen it.
#include "framework/C_FiltroCriterios.h"
#include "framework/Form.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/ToolBar.h"

#include <utility>
#include <vector>

class QFrame;
class QLabel;

namespace korva::framework {

class DBCtrlGrid;

/// Makes `q` the empty in-memory criteria table (conector 2, campo 30, operador 15, valor1 40,
/// valor2 40): rows live in its update cache and are never written.
void preparaTabelaCriterios(korva::db::Query& q, korva::db::UpdateSql& upd, bool maiusculas);
/// Empties `destino` and copies every row of `origem` into it, column by column by position.
void copiaCriterios(korva::db::Query& origem, korva::db::Query& destino);

} // namespace korva::framework

class TF_FiltroGlobal2 : public korva::framework::Form {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);

    korva::ui::ToolBarFrame* Panel_ToolBar;
    korva::ui::ToolBar* ToolBar1;
    korva::ui::ToolButton* B_OK;
    korva::ui::ToolButton* B_Cancela;
    QFrame* Panel1;
    QWidget* Panel2;
    QLabel* Label5;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    korva::ui::DBNavigator* DBNavigator1;
    korva::framework::DBCtrlGrid* DBCtrlGrid1;
    korva::ui::DBComboBox* DBComboBox3;
    korva::ui::DBComboBox* DBComboBox1;
    korva::ui::DBComboBox* DBComboBox2;
    korva::ui::DBEdit* DBEdit1;
    korva::ui::DBEdit* DBEdit2;
    korva::db::Query* Q_Criterio;
    korva::db::UpdateSql* Upd_Criterio;
    korva::db::DataSource* DS_Criterio;
    korva::db::Query* QryTeste;

    /// True when the last Filtro applied a filter.
    bool OK = false;

    /// Runs the dialog on the list query; on OK with accepted criteria rewrites and reopens it.
    void Filtro(korva::db::Query* MTable);

    virtual void B_OK1Click();
    virtual void B_Cancela1Click();
    /// A new row starts as "E", "IGUAL" and the list query's first column.
    virtual void Q_CriterioAfterInsert();
    /// Empties the value fields the chosen operator does not use.
    virtual void DBComboBox2Change();
    /// The first value is read-only for NULO.
    virtual void DBEdit1Click();
    /// The second value is editable only for ENTRE.
    virtual void DBEdit2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaCriterios();
    void criaGrade();
    QString operador() const;
    std::vector<korva::framework::Criterio> criterios();
    void aplica(korva::db::Query* MTable);
    bool criterioAceito(const QStringList& base, const korva::framework::Condicoes& condicoes);
    void atribuiParametros(korva::db::Query& q, const korva::framework::Condicoes& condicoes) const;

    /// The list query's parameter values while its text is rewritten, by name.
    std::vector<std::pair<QString, QVariant>> ParametersValues;
    QString CampoDefault;
};
