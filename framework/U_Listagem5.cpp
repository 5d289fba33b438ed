#include "framework/U_Listagem5.h"

#include "platform/db/Query.h"
#include "platform/report/ReportLayout.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/GridView.h"

using namespace korva::report;
using korva::db::FieldType;
using korva::db::Query;

namespace {

// Shift of the footer items when the page turns: the landscape band is that much wider.
constexpr double kDeslocamentoPaisagem = 328;
// Space between two columns, a column's narrowest width, and the room kept after a measured text.
constexpr double kEspaco = 10;
constexpr double kLarguraMinima = 12;
constexpr double kFolga = 2;
// Rows whose dates and numbers are measured for their column's width.
constexpr int kLinhasMedidas = 2000;

// Columns beyond what the band holds at the usual spacing move closer together.
double espacoEntreColunas(double larguraBanda, std::size_t colunas) {
    return colunas < 2 ? 0 : std::min(kEspaco, larguraBanda / 4 / double(colunas - 1));
}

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

// Dates and numbers are read as a whole: their columns are made wide enough for them.
bool deFormato(FieldType type) {
    return numericaNaGrade(type) || type == FieldType::Date || type == FieldType::Time ||
           type == FieldType::DateTime;
}

QFont negrito(QFont fonte) {
    fonte.setBold(true);
    return fonte;
}

FieldType tipoDoCampo(Query* query, const QString& campo) {
    const korva::db::Field* field = query->active() ? query->findField(campo) : nullptr;
    return field ? field->dataType() : FieldType::Unknown;
}

template <typename Colunas> double larguraTotal(const Colunas& colunas, double larguraBanda) {
    double soma = 1 + espacoEntreColunas(larguraBanda, colunas.size()) * double(colunas.size() - 1);
    for (const auto& c : colunas)
        soma += c.largura;
    return soma;
}

// Takes the excess over the band from the chosen columns, each in proportion to what it can give.
template <typename Colunas, typename Escolha, typename Minimo>
void estreita(Colunas& colunas, double larguraBanda, Escolha escolhida, Minimo minimo) {
    const double excesso = larguraTotal(colunas, larguraBanda) - larguraBanda;
    double cedivel = 0;
    for (const auto& c : colunas)
        if (escolhida(c))
            cedivel += std::max(0.0, c.largura - minimo(c));
    if (excesso <= 0 || cedivel <= 0)
        return;
    const double parte = std::min(1.0, excesso / cedivel);
    for (auto& c : colunas)
        if (escolhida(c))
            c.largura -= std::max(0.0, c.largura - minimo(c)) * parte;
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
    std::vector<Coluna> colunas;
    const std::vector<korva::ui::GridColumn>& grade = view->gridModel()->columns();
    for (int i = 0; i < int(grade.size()); ++i) {
        const korva::ui::GridColumn& c = grade[std::size_t(i)];
        if (somenteVisiveis && !c.visible)
            continue;
        // A hidden column keeps the width it was given; a shown one starts as wide as it is on screen.
        const int largura = view->isColumnHidden(i) ? c.width : view->columnWidth(i);
        const FieldType tipo = tipoDoCampo(query, c.fieldName);
        Coluna coluna{c.caption, c.fieldName, double(largura), 0, numerica(tipo), deFormato(tipo)};
        coluna.necessaria = larguraNecessaria(coluna);
        coluna.largura = std::max(coluna.largura, coluna.necessaria);
        colunas.push_back(coluna);
    }
    ajustaAPagina(colunas);
    double left = 1;
    for (const Coluna& coluna : colunas) {
        adicionaColuna(coluna, left);
        left += coluna.largura + espacoEntreColunas(bandWidth(), colunas.size());
    }
}

// The widest word of the title in bold, and for a date or a number its widest value: those are never
// broken. Values are measured on a bounded sample; a wider one further down still prints whole, on
// further lines.
double TF_Listagem5::larguraNecessaria(const Coluna& coluna) const {
    double largura = 0;
    for (const QString& palavra : coluna.titulo.split(u' ', Qt::SkipEmptyParts))
        largura = std::max(largura, textWidth(palavra, negrito(font)));
    if (coluna.formato && data()) {
        const int linhas = std::min(data()->rowCount(), kLinhasMedidas);
        for (int row = 0; row < linhas; ++row)
            largura = std::max(largura, textWidth(data()->text(row, coluna.campo), font));
    }
    return std::ceil(largura) + kFolga;
}

// Landscape when the columns pass the portrait width. Beyond the landscape width the text columns give
// up width in proportion, first down to their titles' words, then further; dates and numbers last.
void TF_Listagem5::ajustaAPagina(std::vector<Coluna>& colunas) {
    if (colunas.empty() || larguraTotal(colunas, bandWidth()) <= bandWidth())
        return;
    setOrientation(Orientation::Landscape);
    for (Item* item : {QRLabel5, QRSysData1, QRLabel6, QRSysData2})
        item->geometry.translate(kDeslocamentoPaisagem, 0);
    const auto texto = [](const Coluna& c) { return !c.formato; };
    const auto todas = [](const Coluna&) { return true; };
    estreita(colunas, bandWidth(), texto, [](const Coluna& c) { return c.necessaria; });
    estreita(colunas, bandWidth(), texto, [](const Coluna&) { return kLarguraMinima; });
    estreita(colunas, bandWidth(), todas, [](const Coluna&) { return kLarguraMinima; });
}

void TF_Listagem5::adicionaColuna(const Coluna& coluna, double left) {
    ++m_colunas;
    const Qt::Alignment alinhamento = (coluna.numerica ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    Item titulo = Item::label(QStringLiteral("QRLabel_Coluna%1").arg(m_colunas), coluna.titulo, left, 2);
    titulo.autoSize = false;
    titulo.geometry.setWidth(coluna.largura);
    titulo.font = negrito(font);
    titulo.alignment = alinhamento;
    ColumnHeaderBand1->add(titulo);

    Item dado = Item::dataText(QStringLiteral("QRDBText_Coluna%1").arg(m_colunas), coluna.campo, left, 0,
                               coluna.largura);
    dado.alignment = alinhamento;
    DetailBand1->add(dado);
}
