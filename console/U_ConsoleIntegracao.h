#pragma once
// The integration console: the integration resources the connected user may see, with their API,
// method, database job and the job's runs. API administrators create and delete resources; every
// listed user edits a resource within the editor's rules, runs on-demand procedures, starts a job at
// once, runs an initial load and opens the log of a resource. Saving a resource creates, re-creates or
// removes its database job.
#include "framework/C_EntryGrid5.h"

#include <QPointer>

class QLabel;
class QFrame;
class QWidget;
class TF_ConsoleIntegracaoDetalhe;

namespace korva::ui {
class GridView;
class LookupComboBox;
struct CellContext;
struct CellStyle;
} // namespace korva::ui

class TF_ConsoleIntegracao : public TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_ConsoleIntegracao(QWidget* parent = nullptr);
    ~TF_ConsoleIntegracao() override;

    /// 'incluir' or 'alterar': the mode the editor was last opened in.
    QString acao;

    QWidget* pFiltro;
    QLabel* lbApi;
    korva::ui::LookupComboBox* cxApi;
    korva::db::Query* Q_Filtro;
    korva::db::DataSource* DS_Filtro;
    QFrame* grd_Recurso;
    korva::ui::GridView* view_Recurso;
    QWidget* pnRodape;
    QFrame* pnJobParado;
    QLabel* lbJobParado;
    QWidget* Panel3;
    korva::ui::ToolButton* B_IniciarJob;
    korva::ui::ToolButton* B_Executar;
    korva::ui::ToolButton* B_Detalhe;
    korva::ui::ToolButton* B_CargaInicial;

    /// The connected user administers at least one API (asks the database on every call).
    bool VerificaUsuarioAdmin();

    void FormShow() override;
    void cxApiClick();
    void MainTableBeforeOpen();
    void MainTableAfterScroll();
    void MainTableNewRecord();
    /// Validates the resource and rebuilds its job when the job's columns changed.
    void MainTableBeforePost();
    void MainTableAfterPost() override;
    /// Drops the resource's job inside the delete's transaction.
    void MainTableBeforeDelete();
    void DS_MainTableStateChange();
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    /// Re-reads the list and keeps the current resource current.
    void B_LocalizaClick() override;
    void B_ExecutarClick();
    void B_IniciarJobClick();
    void B_CargaInicialClick();
    void B_DetalheClick();
    void view_RecursoDblClick();
    void view_RecursoCustomDrawCell(const korva::ui::CellContext& cell, korva::ui::CellStyle& style);

protected:
    void retranslateUi() override;

private:
    void criaFiltro();
    void criaGrade();
    void criaBotoes();
    void configuraConsultas();
    void AtualizaBotoes();
    void reabreMainTable();
    /// A refusal: the warning in the console's own words, then a silent stop.
    [[noreturn]] void recusa(const QString& texto);
    /// Runs one block and reports its outcome with the two result messages.
    void executaBloco(const QStringList& bloco, const QVariantMap& parametros = {});
    bool reconstroiJob() const;
    void gravaOpcoes();
    void removeJob();
    void criaJob();
    void abreVisualizadorLog();
    QWidget* janelaAtiva();
    /// The grid's line for a user who sees no resource.
    void mostraListaVazia();

    QString m_usuario; ///< the connected user, read when the console shows
};

/// The console the library opened last.
extern QPointer<TF_ConsoleIntegracao> F_ConsoleIntegracao;
