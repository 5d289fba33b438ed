#pragma once
// A printed listing of a record list's grid: one column per grid column, side by side, the page
// turned to landscape when they do not fit, and columns that do not fit even then left out.
#include "framework/U_Relatorio_Default5.h"

#include "platform/db/FieldType.h"

namespace korva::db {
class Query;
}
namespace korva::ui {
class DBGrid;
class GridView;
} // namespace korva::ui

class TF_Listagem5 : public TF_Relatorio_Default5 {
public:
    /// How a grid view's columns are taken: every column, or only the visible ones (banded view).
    enum class TipoVisao { Tabela, Bandas };

    TF_Listagem5();

    korva::report::Band* ColumnHeaderBand1;
    korva::report::Band* DetailBand1;

    void CriaRelatorio(korva::ui::DBGrid* Grid);
    void CriaRelatorio(korva::ui::GridView* view, TipoVisao tipo = TipoVisao::Tabela);

    /// The data set the listing prints; null when the grid had none.
    korva::db::Query* dataSet() const { return m_dataSet; }

private:
    struct Coluna {
        QString titulo;
        QString campo;
        int largura;
        bool numerica;
    };
    void defineDados(korva::db::Query* query);
    void adicionaColunas(korva::ui::GridView* view, bool somenteVisiveis,
                         bool (*numerica)(korva::db::FieldType));
    void adicionaColuna(const Coluna& coluna);

    korva::db::Query* m_dataSet = nullptr;
    int m_colunas = 0;
};
