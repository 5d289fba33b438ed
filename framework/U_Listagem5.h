#pragma once
// A printed listing of a record list's grid: one column per grid column, side by side, each at least as
// wide as its title's words and, for dates and numbers, its widest value in the report's font. The page
// turns to landscape when they do not fit; if they still do not, the text columns narrow until they do
// and their values go on in further lines. No column and no part of a value is left out.
#include "framework/U_Relatorio_Default5.h"

#include "platform/db/FieldType.h"

#include <vector>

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
        double largura;
        double necessaria; ///< the widest word of the title; for dates and numbers the widest value
        bool numerica;     ///< printed right-aligned
        bool formato;      ///< a date or a number: kept whole on one line
    };
    void defineDados(korva::db::Query* query);
    void adicionaColunas(korva::ui::GridView* view, bool somenteVisiveis,
                         bool (*numerica)(korva::db::FieldType));
    double larguraNecessaria(const Coluna& coluna) const;
    void ajustaAPagina(std::vector<Coluna>& colunas);
    void adicionaColuna(const Coluna& coluna, double left);

    korva::db::Query* m_dataSet = nullptr;
    int m_colunas = 0;
};
