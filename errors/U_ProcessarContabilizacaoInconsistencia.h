#pragma once
// The accounting inconsistency window: lists the inconsistencies the online accounting recorded and
// prints them.

#include "framework/C_Form5.h"

#include <memory>

namespace korva::db {
class DataSource;
class Query;
} // namespace korva::db
namespace korva::report {
class Report;
} // namespace korva::report
namespace korva::ui {
class GridView;
} // namespace korva::ui

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    /// Base creation, then the company name and the period printed in the report heading.
    void FormCreate() override;
    void FormShow() override;
    /// Prints the report on a printer chosen in the print dialog.
    void B_ImprimeClick();
    /// Copies the heading fields into the report's heading labels.
    void RelatorioBeforePrint();

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    korva::ui::ToolButton* B_Imprime;
    korva::db::Query* Q_Inconsistencia;
    korva::db::DataSource* DS_Inconsistencia;
    QWidget* cxGrid1;
    korva::ui::GridView* cxGrid1DBTableView1;
    /// The banded report over Q_Inconsistencia.
    korva::report::Report& Relatorio() const { return *m_relatorio; }

protected:
    void retranslateUi() override;

private:
    void montaRelatorio();
    void traduzRelatorio();
    void atualizaRodape();

    std::unique_ptr<korva::report::Report> m_relatorio;
};
