#pragma once
// The editor of one integration resource: its controls edit the console's current row in place. A user
// who does not administer the resource's API may change only its frequency and two of its options; an
// API is chosen by code or through the search of the APIs the user administers.
#include "framework/C_DetailGrid5.h"

#include <QPointer>

class QCheckBox;
class QLabel;
class TF_ConsoleIntegracao;

namespace korva::ui {
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBText;
} // namespace korva::ui

class TF_ConsoleIntegracaoDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    /// An editor of `console`'s current row, bound to its DS_MainTable.
    explicit TF_ConsoleIntegracaoDetalhe(TF_ConsoleIntegracao* console);
    ~TF_ConsoleIntegracaoDetalhe() override;

    QLabel* lbId;
    korva::ui::DBText* DBText1;
    QLabel* lbApi;
    korva::ui::DBEdit* DBE_API;
    korva::ui::ToolButton* b_api;
    korva::ui::DBText* DBT_API;
    QLabel* lbRecurso;
    korva::ui::DBEdit* DBE_Recurso;
    QLabel* lbConsumo;
    korva::ui::DBComboBox* DBC_Consumo;
    QLabel* lbMetodo;
    korva::ui::DBComboBox* DBC_Metodo;
    QLabel* lbAlvo;
    korva::ui::DBEdit* DBE_StoredProcedure;
    QLabel* lbFrequencia;
    korva::ui::DBEdit* DBE_Frequencia;
    QLabel* lbMinutos;
    QLabel* lbPonteiro;
    korva::ui::DBEdit* DBE_Ponteiro;
    korva::ui::DBCheckBox* cb_resolve;
    korva::ui::DBCheckBox* cbCargaInicial;
    korva::ui::DBCheckBox* cxGravarLogSubItem;

    void FormCreate() override;
    void FormShow() override;
    /// F3 searches the API.
    void DBE_APIKeyDown(int key);
    void b_apiClick();
    /// Looks up the API's name; a code the user may not place a resource under is emptied.
    void DBE_APIExit();

protected:
    void retranslateUi() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void criaControles();
    void defineOrdemTab();
    korva::db::Field& campo(const QString& nome) const;

    TF_ConsoleIntegracao* m_console;
    bool UsuarioAdm = false;
};

/// The editor the console has open.
extern QPointer<TF_ConsoleIntegracaoDetalhe> F_ConsoleIntegracaoDetalhe;
