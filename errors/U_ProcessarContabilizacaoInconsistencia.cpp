/*
 * Shows the rows of one inconsistency query in a read-only grid and prints the same rows as a
 * banded report. The constructor wires query, data source and grid, builds the report with blank
 * captions, lets retranslateUi fill in the texts, and opens the query last. FormCreate prepares
 * the company and period strings, which reach the report only when it is printed, through the
 * beforePrint handler. The column table kColunas ties the parts together: it gives the grid its
 * captions and the report its headings, fields and positions, so its order has to match the grid's
 * columns.
 */
#include "errors/U_ProcessarContabilizacaoInconsistencia.h"

#include "common/U_Funcoes.h"
#include "platform/db/DataSource.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/GridView.h"

#include <QHeaderView>
#include <QPointer>
#include <QVBoxLayout>

using korva::report::Band;
using korva::report::BandType;
using korva::report::Item;

namespace {

// The inconsistencies as the report prints them: numbers and dates in the process-wide formats.
class LinhasInconsistencia : public korva::report::ReportData {
public:
    // The query is only referenced, not owned: the window is its parent. The QPointer turns null
    // if the query is deleted first, and the report then has no rows.
    explicit LinhasInconsistencia(korva::db::Query* query) : m_query(query) {}
    // A query that is missing or not open counts as empty, so the report can be built in the
    // constructor before the query is opened.
    int rowCount() const override { return m_query && m_query->active() ? m_query->rowCount() : 0; }
    // Relies on a row that rowCount has counted, since m_query is used here without a null test.
    QString text(int row, const QString& field) const override {
        const int index = m_query->fieldIndex(field);
        // A field the query does not have prints as blank, just like a null value. A misspelt name
        // in kColunas therefore shows up as an empty column and not as an error.
        if (index < 0 || m_query->isNull(row, index))
            return {};
        const QVariant value = m_query->value(row, index);
        // Dates and floating-point numbers are picked out by their exact variant type to get the
        // process-wide formats. Integers, strings and the rest go through QVariant's own
        // conversion, so a value of type QDate would not get the date format.
        if (value.metaType().id() == QMetaType::QDateTime)
            return korva::db::FormatSettings::formatDateTime(value.toDateTime());
        if (value.metaType().id() == QMetaType::Double)
            return korva::db::FormatSettings::formatFloat(value.toDouble());
        return value.toString();
    }

private:
    QPointer<korva::db::Query> m_query;
};

QFont arial(double pontos, bool negrito = false, bool italico = false) {
    QFont fonte(QStringLiteral("Arial"));
    // The families after Arial are fallbacks, tried in this order on a system where Arial is not
    // installed.
    fonte.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    fonte.setPointSizeF(pontos);
    fonte.setBold(negrito);
    fonte.setItalic(italico);
    return fonte;
}

// Adds a label to the band and returns the stored item, so that the caller can go on adjusting it.
// The callers finish with the reference before they add the next item to the same band.
Item& texto(Band& banda, const QString& nome, const QString& legenda, double esquerda, double topo,
            const QFont& fonte) {
    Item& item = banda.add(Item::label(nome, legenda, esquerda, topo));
    item.font = fonte;
    return item;
}

// Columns of the report: field, title, left and width in report pixels; the description takes the rest.
struct ColunaRelatorio {
    // The field name also forms the item names: "DATA" gives ppTituloDATA in the page header and
    // ppDBDATA in the detail band.
    const char* campo;
    const char* titulo;
    double esquerda;
    // Zero means "up to the right edge of the band"; montaRelatorio works out the real width.
    double largura;
    Qt::Alignment alinhamento;
};
// QT_TRANSLATE_NOOP only marks the titles for extraction; the table keeps the source text, and
// tr() translates it when the captions are set. The context has to stay equal to the class name,
// or tr() would not find the translations.
constexpr ColunaRelatorio kColunas[] = {
    {"CODIGO_EMPRESA", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Empresa"), 0, 48,
     Qt::AlignRight},
    {"DATA", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Data"), 56, 70, Qt::AlignLeft},
    {"CHAVE", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Chave"), 130, 56,
     Qt::AlignRight},
    {"ESPECIE", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Espécie"), 194, 100,
     Qt::AlignLeft},
    {"DOCUMENTO", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Documento"), 298, 100,
     Qt::AlignLeft},
    {"DESCRICAO_ERRO", QT_TRANSLATE_NOOP("TF_ProcessarContabilizacaoInconsistencia", "Descrição"), 402, 0,
     Qt::AlignLeft},
};

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget* parent)
    : TF_Single_Form5(parent), m_relatorio(std::make_unique<korva::report::Report>()) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    // setWindowFlags replaces the whole set of flags inherited from the base window, so each
    // button wanted in the title bar has to be listed.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    ToolBar1->addSeparator(QStringLiteral("ToolButton1"), 8);
    B_Imprime = ToolBar1->addButton(QStringLiteral("B_Imprime"), {}, korva::ui::Glyph::Print);
    onClick(B_Imprime, [this] { B_ImprimeClick(); });

    Q_Inconsistencia = new korva::db::Query(QStringLiteral("Data_Base"), this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    // The grid shows DESCRICAO, the first 250 characters of the error text, while the report
    // prints the full DESCRICAO_ERRO that comes with i.*.
    Q_Inconsistencia->setSql(QStringList{
        QStringLiteral("select i.*,"), QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
        QStringLiteral(" order by i.data,"), QStringLiteral("          i.especie")});
    DS_Inconsistencia = new korva::db::DataSource(Q_Inconsistencia, this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new korva::ui::GridView(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    using korva::ui::GridColumn;
    // The captions are left empty and set by retranslateUi from kColunas by position, so a column
    // added or moved here needs the same change there.
    cxGrid1DBTableView1->setColumns({
        GridColumn::text(QStringLiteral("cxGrid1DBTableView1CODIGO_EMPRESA"), {},
                         QStringLiteral("CODIGO_EMPRESA"), 76),
        GridColumn::text(QStringLiteral("cxGrid1DBTableView1DATA"), {}, QStringLiteral("DATA"), 74),
        GridColumn::text(QStringLiteral("cxGrid1DBTableView1CHAVE"), {}, QStringLiteral("CHAVE"), 69),
        GridColumn::text(QStringLiteral("cxGrid1DBTableView1ESPECIE"), {}, QStringLiteral("ESPECIE"), 126),
        GridColumn::text(QStringLiteral("cxGrid1DBTableView1DOCUMENTO"), {}, QStringLiteral("DOCUMENTO"),
                         146),
        GridColumn::text(QStringLiteral("cxGrid1DBTableView1DESCRICAO"), {}, QStringLiteral("DESCRICAO"),
                         380),
    });
    cxGrid1DBTableView1->setReadOnly(true);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->setDataSource(DS_Inconsistencia);
    // The total in the footer is text and not a bound value, so it has to be rewritten each time
    // the model rebuilds its rows.
    connect(cxGrid1DBTableView1->gridModel(), &korva::ui::GridModel::rowsRebuilt, this,
            [this] { atualizaRodape(); });
    auto* grade = new QVBoxLayout(cxGrid1);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->addWidget(cxGrid1DBTableView1);
    formLayout()->addWidget(cxGrid1, 1);

    // Must come before retranslateUi, because traduzRelatorio looks up the report's bands and
    // items by name and uses them without a null test.
    montaRelatorio();
    retranslateUi();
    resize(885, 560);
    Q_Inconsistencia->open();
}

// Defined here, where Report is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::retranslateUi() {
    TF_Single_Form5::retranslateUi();
    setWindowTitle(tr("Inconsistências Contábeis"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    // The bound of 6 is the number of entries in kColunas and of columns in the grid. The last
    // caption, "Descrição", belongs to DESCRICAO in the grid and to DESCRICAO_ERRO in the report.
    for (int i = 0; i < 6; ++i)
        cxGrid1DBTableView1->column(i).caption = tr(kColunas[i].titulo);
    cxGrid1DBTableView1->applyColumns();
    atualizaRodape();
    traduzRelatorio();
}

// Sets every translatable caption of the report. The names looked up are those given in
// montaRelatorio; renaming an item in one place only would dereference a null pointer here.
void TF_ProcessarContabilizacaoInconsistencia::traduzRelatorio() {
    korva::report::Report& r = *m_relatorio;
    r.title = tr("Relação Inconsistências Contabilização");
    Band& cabecalho = *r.band(BandType::PageHeader);
    cabecalho.find(QStringLiteral("ppLabelTitulo"))->caption = r.title;
    cabecalho.find(QStringLiteral("ppLabelEmpresa"))->caption = tr("Empresa:");
    cabecalho.find(QStringLiteral("ppLabelPeriodo"))->caption = tr("Período:");
    for (const ColunaRelatorio& c : kColunas)
        cabecalho.find(QStringLiteral("ppTitulo%1").arg(QLatin1String(c.campo)))->caption = tr(c.titulo);
    Band& rodape = *r.band(BandType::PageFooter);
    rodape.find(QStringLiteral("ppLabelEmissao"))->caption = tr("Emissão:");
    rodape.find(QStringLiteral("ppLabelPagina"))->caption = tr("Pag.:");
}

// "Total:,0": the row count with thousands separators after the word.
void TF_ProcessarContabilizacaoInconsistencia::atualizaRodape() {
    // The thousands separator is whichever of comma and point is not the decimal separator: a
    // decimal comma gives "1.234", anything else "1,234".
    const QChar separador = korva::db::FormatSettings::decimalSeparator() == u',' ? u'.' : u',';
    QString numero = QString::number(cxGrid1DBTableView1->gridModel()->rowCount());
    // Works from the right, so an insertion does not shift the positions still to come. For
    // 1234567 the separator goes in at 4 and then at 1, giving 1.234.567; up to three digits the
    // loop does not run.
    for (qsizetype i = numero.size() - 3; i > 0; i -= 3)
        numero.insert(i, separador);
    cxGrid1DBTableView1->setFooterText(0, tr("Total:") + numero);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate() {
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString inicio = korva::db::FormatSettings::formatDate(DataHoraServidor().date());
    const QString fim = korva::db::FormatSettings::formatDate(DataHoraServidor().date());
    sPeriodoContabil = inicio + QStringLiteral(" a ") + fim;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow() {
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    korva::report::printWithDialog(*m_relatorio, this);
}

// Runs as the report's beforePrint handler. The two labels stay blank until then, and the strings
// they receive are set in FormCreate.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    m_relatorio->band(BandType::PageHeader)->find(QStringLiteral("pplbEmpresa"))->caption = sEmpresaContabil;
    m_relatorio->band(BandType::PageHeader)->find(QStringLiteral("pplbPeriodo"))->caption = sPeriodoContabil;
}

void TF_ProcessarContabilizacaoInconsistencia::montaRelatorio() {
    korva::report::Report& r = *m_relatorio;
    r.page.marginsMm = QMarginsF(6.35, 6.35, 6.35, 19.05);
    r.font = arial(8);
    r.setData(std::make_shared<LinhasInconsistencia>(Q_Inconsistencia));
    r.beforePrint = [this](korva::report::Report&) { RelatorioBeforePrint(); };
    // Reduces the report's date and time item in the footer to the date alone.
    r.dateTimeText = [](const QDateTime& agora) {
        return korva::db::FormatSettings::formatDate(agora.date());
    };
    // Width shared by the rules across the page and by the last column, read once the margins have
    // been set.
    const double largura = r.bandWidth();

    Band& cabecalho = r.addBand(BandType::PageHeader, QStringLiteral("ppHeaderBand1"), 100);
    texto(cabecalho, QStringLiteral("ppLabelTitulo"), {}, 0, 2, arial(14, true));
    cabecalho.add(Item::line(QStringLiteral("ppLine1"), 0, 30, largura));
    const QFont italico = arial(9, false, true);
    texto(cabecalho, QStringLiteral("ppLabelEmpresa"), {}, 0, 36, italico);
    texto(cabecalho, QStringLiteral("pplbEmpresa"), {}, 62, 36, italico);
    texto(cabecalho, QStringLiteral("ppLabelPeriodo"), {}, 0, 54, italico);
    texto(cabecalho, QStringLiteral("pplbPeriodo"), {}, 62, 54, italico);
    cabecalho.add(Item::line(QStringLiteral("ppLine2"), 0, 76, largura));
    cabecalho.add(Item::line(QStringLiteral("ppLine3"), 0, 97, largura));

    Band& detalhe = r.addBand(BandType::Detail, QStringLiteral("ppDetailBand1"), 17);
    // The date carries its time: its column takes what that needs and the columns after it move on.
    const QString dataMaisLarga =
        korva::db::FormatSettings::formatDateTime(QDateTime(QDate(2000, 12, 28), QTime(20, 58, 58)));
    // Extra width taken by the date column, added to the left edge of each column after it. If the
    // date needs 86 instead of 70, the shift is 16: CHAVE moves from 130 to 146 and the
    // description starts at 418, losing those 16 from its width.
    double deslocamento = 0;
    for (const ColunaRelatorio& c : kColunas) {
        const double esquerda = c.esquerda + deslocamento;
        double larguraColuna = c.largura > 0 ? c.largura : largura - esquerda;
        if (QLatin1String(c.campo) == QLatin1String("DATA")) {
            // Measured in the report font with the formats in force when the window is built,
            // never below the width in the table. The sample has two-digit day, month and hour,
            // and the 2 added keeps the text off the edge.
            larguraColuna =
                std::max(c.largura, std::ceil(korva::report::textWidth(dataMaisLarga, r.font)) + 2);
            deslocamento = larguraColuna - c.largura;
        }
        Item& titulo = texto(cabecalho, QStringLiteral("ppTitulo%1").arg(QLatin1String(c.campo)), {},
                             esquerda, 79, r.font);
        // With automatic sizing off, the heading keeps the width of its column, so a right-aligned
        // title ends where the values below it end.
        titulo.autoSize = false;
        titulo.geometry.setWidth(larguraColuna);
        titulo.alignment = c.alinhamento;
        Item& valor = detalhe.add(Item::dataText(QStringLiteral("ppDB%1").arg(QLatin1String(c.campo)),
                                                 QString::fromLatin1(c.campo), esquerda, 1, larguraColuna));
        valor.alignment = c.alinhamento;
    }

    Band& rodape = r.addBand(BandType::PageFooter, QStringLiteral("ppFooterBand1"), 26);
    const QFont normal = arial(9);
    rodape.add(Item::line(QStringLiteral("ppLine4"), 0, 2, largura));
    texto(rodape, QStringLiteral("ppLabelSistema"), QStringLiteral("Korva - Sistemas Corporativos - RB"), 0,
          7, normal);
    texto(rodape, QStringLiteral("ppLabelEmissao"), {}, 420, 7, normal);
    rodape
        .add(Item::system(QStringLiteral("ppSystemVariableData"), korva::report::SystemDataKind::DateTime,
                          474, 7))
        .font = normal;
    texto(rodape, QStringLiteral("ppLabelPagina"), {}, 640, 7, normal);
    rodape
        .add(Item::system(QStringLiteral("ppSystemVariablePagina"), korva::report::SystemDataKind::PageNumber,
                          676, 7))
        .font = normal;
}
