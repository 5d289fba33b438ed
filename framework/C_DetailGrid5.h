#pragma once
// The base window for editing one record of a list: the list hands over its query and calls one of
// the entry operations (new, alter, delete, view); the record is saved inside a database transaction
// through the query's update cache, and the window asks before dropping unsaved changes. A user
// without update right sees it read-only.
#include "framework/Form.h"

#include "platform/db/Query.h"
#include "platform/ui/KeyHandling.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ShortcutMenu.h"
#include "platform/ui/ToolBar.h"

#include <QPointer>

#include <functional>
#include <vector>

class QMenu;
class QVBoxLayout;

namespace korva::ui {
class DBGrid;
}

/// A control's state saved by the read-only mode; entry 0 holds only the window's show handler.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;
    bool Enabled = true;
    bool ReadOnly = false;
    std::function<void(QObject*)> OnShow;
};

class TF_DetailGrid5 : public korva::framework::Form {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    korva::ui::ShortcutMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Grava1;
    QAction* N1;
    QAction* Sair1;
    /// Offered to a derived window for an inner grid; not attached in the base.
    QMenu* PopupMenu2;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;
    korva::ui::ToolBarFrame* Panel_ToolBar;
    korva::ui::ToolBar* ToolBar1;
    QWidget* Template_Separator1;
    korva::ui::ToolButton* B_Novo;
    korva::ui::ToolButton* B_Grava;
    QWidget* Template_Separator2;
    korva::ui::ToolButton* B_Sair;

    /// The list's query, set by every entry operation.
    korva::db::Query* MainTable = nullptr;
    int ButtonResult = 0;
    /// Receives the focus when the window is shown.
    QPointer<QWidget> FirstTabField;
    /// Runs after the cached changes were applied and before the commit (true for a delete); an
    /// error rolls the whole change back.
    std::function<void(bool deleting)> OnCommit;
    std::function<void()> OnCancel;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;

    void NovoRegistro(korva::db::Query* MTable);
    void AlteraRegistro(korva::db::Query* MTable);
    /// Deletes the current record without showing the window; with Pergunta false, Retorno is the answer.
    void ExcluiRegistro(korva::db::Query* MTable, bool Pergunta,
                        korva::ui::Answer Retorno = korva::ui::Answer::No);
    /// Shows the current record with New and Save disabled.
    void ConsultaRegistro(korva::db::Query* MTable);

    void Novo();
    void Altera();
    /// Posts, applies the cached updates and runs OnCommit inside a transaction; on error rolls back,
    /// puts the record back into edit and rethrows.
    void Grava();
    void Cancela();
    /// Makes the focused control write its value and run its exit handler exactly once.
    void ExecutaOnExit();

    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose(korva::framework::CloseAction& action) override;
    virtual korva::ui::EnterKeyFilter::Action FormKeyPress(QWidget* focused);
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();
    /// Title click of a data-aware grid: sorts its query by the field, ascending.
    void CliqueTitulo(korva::ui::DBGrid* grid, const QString& fieldName);

    /// Saved control states of the read-only mode (entry 0: the show handler).
    const std::vector<TSavedObject>& SavedObjects() const { return m_saved; }
    int SavedObjectsCount() const { return int(m_saved.size()); }

protected:
    QVBoxLayout* formLayout() const { return m_layout; }
    void retranslateUi() override;

private:
    void lePermissoes();
    void restauraObjetos();
    void salvaObjetos();
    void cancelaEdicao();
    bool editando() const;

    QVBoxLayout* m_layout;
    QString LogKorva;
    std::vector<TSavedObject> m_saved;
    bool SaveObjectsNow = false;
};
