#include "framework/U_Listagem5.h"

#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridView.h"

using namespace korva::report;
using korva::db::FieldType;
using korva::db::Query;

namespace {

// Shift of the footer items when the page turns: the landscape band is that much wider.
constexpr double kDeslocamentoPaisagem = 328;

bool numericaNaGrade(FieldType type) {
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::BCD:
        return true;
    default:
        return false;
    }
}

// The grid views align texts and date-times to the right as well.
bool numericaNaVisao(FieldType type) {
    return numericaNaGrade(type) || type == FieldType::String || type == FieldType::DateTime;
}

FieldType tipoDoCampo(Query* query, const QString& campo) {
    const korva::db::Field* field = query->active() ? query->findField(campo) : nullptr;
    return field ? field->dataType() : FieldType::Unknown;
}

} // namespace

TF_Listagem5::TF_Listagem5() {
    QRBand2->height = 66;
    QRImage1->geometry.setHeight(61);
    QRLabel1->geometry.moveTop(40);
    QRShape2->enabled = false;
    QRBand4->topLine = true;
    ShapeRodape->enabled = false;
    QRLabel5->geometry.moveLeft(393);
    QRSysData1->geometry.moveLeft(451);

    ColumnHeaderBand1 = &addBand(BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 20);
    ColumnHeaderBand1->color = Qt::lightGray;
    DetailBand1 = &addBand(BandType::Detail, QStringLiteral("DetailBand1"), 17);
    DetailBand1->color = Qt::white;
}

void TF_Listagem5::defineDados(Query* query) {
    m_dataSet = query;
    setData(std::make_shared<QueryReportData>(*query));
}

void TF_Listagem5::CriaRelatorio(korva::ui::DBGrid* Grid) {
    adicionaColunas(Grid, false, numericaNaGrade);
}

void TF_Listagem5::CriaRelatorio(korva::ui::GridView* view, TipoVisao tipo) {
    adicionaColunas(view, tipo == TipoVisao::Bandas, numericaNaVisao);
}

void TF_Listagem5::adicionaColunas(korva::ui::GridView* view, bool somenteVisiveis,
                                   bool (*numerica)(FieldType)) {
    Query* query = view ? view->query() : nullptr;
    if (!query)
        return;
    defineDados(query);
    const std::vector<korva::ui::GridColumn>& colunas = view->gridModel()->columns();
    for (int i = 0; i < int(colunas.size()); ++i) {
        const korva::ui::GridColumn& c = colunas[std::size_t(i)];
        if (somenteVisiveis && !c.visible)
            continue;
        // A hidden column keeps the width it was given; a shown one prints as wide as it is on screen.
        const int largura = view->isColumnHidden(i) ? c.width : view->columnWidth(i);
        adicionaColuna({c.caption, c.fieldName, largura, numerica(tipoDoCampo(query, c.fieldName))});
    }
}

void TF_Listagem5::adicionaColuna(const Coluna& coluna) {
    ++m_colunas;
    const double left = ColumnHeaderBand1->items().empty() ? 1 : ColumnHeaderBand1->rightEdge() + 10;
    const Qt::Alignment alinhamento = (coluna.numerica ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    Item titulo = Item::label(QStringLiteral("QRLabel_Coluna%1").arg(m_colunas), coluna.titulo, left, 2);
    titulo.autoSize = false;
    titulo.geometry.setWidth(coluna.largura);
    QFont negrito = font;
    negrito.setBold(true);
    titulo.font = negrito;
    titulo.alignment = alinhamento;
    Item& rotulo = ColumnHeaderBand1->add(titulo);

    Item dado = Item::dataText(QStringLiteral("QRDBText_Coluna%1").arg(m_colunas), coluna.campo, left, 0,
                               coluna.largura);
    dado.alignment = alinhamento;
    Item& texto = DetailBand1->add(dado);

    const double direita = texto.geometry.right();
    if (bandWidth() < direita && page.orientation == Orientation::Portrait) {
        setOrientation(Orientation::Landscape);
        for (Item* item : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
            item->geometry.translate(kDeslocamentoPaisagem, 0);
    }
    if (bandWidth() < direita) {
        ColumnHeaderBand1->remove(&rotulo);
        DetailBand1->remove(&texto);
    }
}
