#pragma once
// The base window of every list of records: a query with cached updates, a toolbar whose buttons
// follow the user's rights and the rows, the filter builder with remembered criteria, the printed
// listing and the sort of a title click. The derived window supplies the SQL, the grid and what
// New, Alter and Delete do.
#include "framework/Form.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/KeyHandling.h"
#include "platform/ui/ShortcutMenu.h"
#include "platform/ui/ToolBar.h"

#include <QStringList>

class QVBoxLayout;
class TF_FiltroGlobal2;

namespace korva::report {
class Report;
}
namespace korva::ui {
class DBGrid;
class GridView;
} // namespace korva::ui

class TF_EntryGrid5 : public korva::framework::Form {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    QWidget* Template_Panel1;
    korva::ui::ToolBarFrame* Panel_ToolBar;
    korva::ui::ToolBar* ToolBar1;
    QWidget* Template_Separator1;
    korva::ui::ToolButton* B_Novo;
    korva::ui::ToolButton* B_Altera;
    korva::ui::ToolButton* B_Exclui;
    QWidget* Template_Separator2;
    korva::ui::ToolButton* B_Localiza;
    korva::ui::ToolButton* B_Pesquisa_Principal;
    korva::ui::ToolButton* B_Filtro;
    korva::ui::ToolButton* B_Print;
    QWidget* Template_Separator3;
    korva::ui::ToolButton* B_Sair;
    korva::ui::ShortcutMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* N1;
    QAction* Filtro1;
    QAction* Imprime1;
    QAction* N2;
    QAction* Sair1;
    korva::db::Query* MainTable;
    korva::db::DataSource* DS_MainTable;
    korva::db::UpdateSql* UPD_MainTable;
    korva::db::Query* Q_Criterio_Filtro2;
    korva::db::UpdateSql* Upd_Criterio;

    /// Offered to derived windows; the base prints through TF_Listagem5 on its own.
    korva::report::Report* Report = nullptr;
    QStringList ReportFields;
    QString Log_Korva;
    /// The grid or view to print: the first one set is printed.
    korva::ui::DBGrid* Grid = nullptr;
    korva::ui::GridView* cxGridTV = nullptr;
    korva::ui::GridView* cxGridBandTV = nullptr;

    /// Enables New by the insert right; Alter, Delete and Print by the rows (Delete also by the
    /// delete right); the menu items follow their buttons. Hidden buttons keep their state.
    void Ativa_Desativa_Botoes();
    /// Title click of a data-aware grid: sorts its query by the field, ascending.
    void CliqueTitulo(korva::ui::DBGrid* grid, const QString& fieldName);
    /// Header click of a grid view: sorts by the view's focused column, DESC when the view holds it
    /// sorted ascending, else ASC.
    void CliqueTituloCxGrid(korva::ui::GridView* pGrid, int Column);

    void FormShow() override;
    void FormClose(korva::framework::CloseAction& action) override;
    void FormDestroy() override;
    /// Enter pressed in `focused` (only seen with key preview on, or when the form has the focus).
    virtual korva::ui::EnterKeyFilter::Action FormKeyPress(QWidget* focused);
    /// Key preview: the form sees Enter before the focused control (off in the base).
    void setKeyPreview(bool on) { m_keyPreview = on; }

    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    /// Takes the focus away from every control.
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    virtual void Sair1Click();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();

protected:
    /// The form's layout: the toolbar panel, then what derived windows add.
    QVBoxLayout* formLayout() const { return m_layout; }
    void retranslateUi() override;

private:
    void criaBotoes();
    void criaMenu();
    void criaConsultas();

    QVBoxLayout* m_layout;
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    bool m_keyPreview = false;
};
