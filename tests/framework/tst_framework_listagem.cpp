// The printed listing: its page, header and footer, the columns taken from the three kinds of grid,
// the turn to landscape and the columns left out; then one listing rendered to PDF and read back.
#include "FrameworkFixture.h"

#include "framework/U_Listagem5.h"

#include "platform/db/Query.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/DBGrid.h"
#include "tests/support/PrintedText.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using korva::report::Item;
using korva::report::Orientation;
using korva::ui::GridColumn;

namespace {

// Tabela and Bandas use the same GridView class and differ only in the view type that cria passes
// on; DBGrid is a class of its own with its own CriaRelatorio.
enum class Grade { DBGrid, Tabela, Bandas };

/// A grid of the given kind over the query, with one column per (field, width), optionally hidden.
std::unique_ptr<korva::ui::GridView> grade(Grade tipo, korva::db::DataSource* fonte,
                                           const QList<std::tuple<QString, int, bool>>& colunas) {
    std::unique_ptr<korva::ui::GridView> g;
    if (tipo == Grade::DBGrid) {
        // The result is held by a base class pointer, so the caller has to remember the kind; cria
        // relies on being given the same one.
        g = std::make_unique<korva::ui::DBGrid>();
        g->setAutoColumns(false); // the columns given below
    } else {
        g = std::make_unique<korva::ui::GridView>();
    }
    std::vector<GridColumn> definicoes;
    for (const auto& [campo, largura, visivel] : colunas) {
        // The name, caption and field of a column all derive from the field name, so "NOME" gives
        // "colNOME" and "Título NOME". Tests can then check captions without listing them.
        GridColumn c = GridColumn::text(QStringLiteral("col") + campo, QStringLiteral("Título ") + campo,
                                        campo, largura);
        c.visible = visivel;
        definicoes.push_back(c);
    }
    g->setColumns(definicoes);
    // The grid does not own the source, which must outlive its use here. It may be null, as
    // semDadosNaoHaColunas needs.
    g->setDataSource(fonte);
    return g;
}

// Picks the CriaRelatorio overload by the static type of the pointer. The cast is valid only if g
// was made by grade with the same kind; without it, a DBGrid would be listed by the rules of the
// other views.
void cria(TF_Listagem5& listagem, Grade tipo, korva::ui::GridView* g) {
    if (tipo == Grade::DBGrid)
        listagem.CriaRelatorio(static_cast<korva::ui::DBGrid*>(g));
    else
        listagem.CriaRelatorio(g, tipo == Grade::Bandas ? TF_Listagem5::TipoVisao::Bandas
                                                        : TF_Listagem5::TipoVisao::Tabela);
}

// Returns the fields in the order of the detail band's items, so a comparison checks which columns
// are printed and their sequence at once.
QStringList camposImpressos(const TF_Listagem5& listagem) {
    QStringList campos;
    for (const auto& item : listagem.DetailBand1->items())
        campos << item->field;
    return campos;
}

// Builds a small single-coloured picture as PNG bytes, the form in which a logo is stored. PNG
// loses nothing, so the pixel read back must have exactly this colour.
QByteArray png(Qt::GlobalColor cor) {
    QImage imagem(20, 10, QImage::Format_RGB32);
    imagem.fill(cor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "PNG");
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Grade)
Q_DECLARE_METATYPE(Orientation)

class TstFrameworkListagem : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void paginaPadrao();
    void colunasCabem();
    void paisagemEColunasQueNaoCabem();
    void nenhumValorCortado_data();
    void nenhumValorCortado();
    void alinhamento_data();
    void alinhamento();
    void colunasOcultas_data();
    void colunasOcultas();
    void semDadosNaoHaColunas();
    void logotipoLidoUmaVez();
    void pdfLidoDeVolta();

private:
    // Members are destroyed in reverse order: the source goes first, then the query it points to,
    // then the fixture with the database. Keep this order when adding members.
    std::unique_ptr<FrameworkFixture> m_db;
    std::unique_ptr<korva::db::Query> m_itens;
    std::unique_ptr<korva::db::DataSource> m_fonte;
};

// Opens one query over three items, which most tests share through m_fonte. It stays open for the
// whole run, and no test here changes those items.
void TstFrameworkListagem::initTestCase() {
    m_db = std::make_unique<FrameworkFixture>();
    m_db->fillItems(3);
    m_itens = std::make_unique<korva::db::Query>(QStringLiteral("Data_Base"));
    m_itens->setSql(QStringLiteral("SELECT ID, NOME, DATA, VALOR FROM KORVA.ITEM ORDER BY ID"));
    m_itens->open();
    m_fonte = std::make_unique<korva::db::DataSource>(m_itens.get());
}

// Fixes the layout of a fresh report before any grid is involved. Other tests start from these
// positions, such as the footer's 393, 451 and 624.
void TstFrameworkListagem::paginaPadrao() {
    TF_Listagem5 listagem;
    QCOMPARE(listagem.page.orientation, Orientation::Portrait);
    // 210 mm of paper less two margins of 10 mm leaves 190 mm, which is 718 pixels at 96 per inch.
    QCOMPARE(qRound(listagem.bandWidth()), 718);
    QCOMPARE(listagem.page.marginsMm, QMarginsF(10, 10, 10, 10));
    QCOMPARE(listagem.title, QStringLiteral("Visualização"));
    QCOMPARE(listagem.QRBand2->height, 66.0);
    QCOMPARE(listagem.QRImage1->geometry, QRectF(4, 2, 145, 61));
    QCOMPARE(listagem.QRLabel1->geometry.top(), 40.0);
    QVERIFY(!listagem.QRShape2->enabled && !listagem.ShapeRodape->enabled);
    QVERIFY(listagem.QRBand4->topLine);
    QCOMPARE(listagem.QRLabel4->caption, QStringLiteral(" KORVA - Sistemas Corporativos"));
    QCOMPARE(listagem.QRLabel5->geometry.left(), 393.0);
    QCOMPARE(listagem.QRSysData1->geometry.left(), 451.0);
    QCOMPARE(listagem.QRLabel6->geometry.left(), 624.0);
    QCOMPARE(listagem.ColumnHeaderBand1->height, 20.0);
    QCOMPARE(listagem.DetailBand1->height, 17.0);
}

// Columns that fit keep the page upright and the widths of the grid. The first starts at 1 and a
// gap of 10 follows each: 1 + 100 + 10 = 111, then 111 + 300 + 10 = 421, and the last ends at 421
// + 290 = 711, within 718.
void TstFrameworkListagem::colunasCabem() {
    auto g =
        grade(Grade::Tabela, m_fonte.get(), {{"ID", 100, true}, {"NOME", 300, true}, {"VALOR", 290, true}});
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(g.get());
    QCOMPARE(listagem.page.orientation, Orientation::Portrait);
    const auto& titulos = listagem.ColumnHeaderBand1->items();
    QCOMPARE(int(titulos.size()), 3);
    QCOMPARE(titulos[0]->geometry.left(), 1.0);
    QCOMPARE(titulos[1]->geometry.left(), 111.0);
    QCOMPARE(titulos[2]->geometry.left(), 421.0);
    QCOMPARE(titulos[2]->geometry.right(), 711.0);
    QCOMPARE(titulos[1]->caption, QStringLiteral("Título NOME"));
    QVERIFY(titulos[1]->font && titulos[1]->font->bold());
    const auto& textos = listagem.DetailBand1->items();
    // Values must stand exactly below their headings, so both bands have to use the same left
    // edges.
    for (std::size_t i = 0; i < textos.size(); ++i)
        QCOMPARE(textos[i]->geometry.left(), titulos[i]->geometry.left());
    QCOMPARE(camposImpressos(listagem), (QStringList{"ID", "NOME", "VALOR"}));
    // On an upright page the footer items stay where paginaPadrao found them.
    QCOMPARE(listagem.QRLabel5->geometry.left(), 393.0);
    QCOMPARE(listagem.QRSysData2->geometry.left(), 672.0);
}

void TstFrameworkListagem::paisagemEColunasQueNaoCabem() {
    // 1 + 300 + 600 + 200 + 100 + 3 * 10 = 1231 passes even the landscape width (1047): the text
    // column gives up the 184 pixels; the number and the date keep their widths. No column is left out.
    auto g = grade(Grade::DBGrid, m_fonte.get(),
                   {{"ID", 300, true}, {"NOME", 600, true}, {"DATA", 200, true}, {"VALOR", 100, true}});
    TF_Listagem5 listagem;
    cria(listagem, Grade::DBGrid, g.get());
    QCOMPARE(listagem.page.orientation, Orientation::Landscape);
    QVERIFY(listagem.bandWidth() > 1040);
    QCOMPARE(camposImpressos(listagem), (QStringList{"ID", "NOME", "DATA", "VALOR"}));
    const auto& textos = listagem.DetailBand1->items();
    // The small tolerance absorbs floating-point rounding when the columns fill the band exactly.
    QVERIFY(textos.back()->geometry.right() <= listagem.bandWidth() + 1e-6);
    QCOMPARE(textos[0]->geometry.width(), 300.0);
    QCOMPARE(textos[2]->geometry.width(), 200.0);
    QCOMPARE(textos[3]->geometry.width(), 100.0);
    // The number of pixels lacking depends on the exact band width, which is not whole, so both
    // sides are rounded: 600 - 184 gives 416.
    QCOMPARE(qRound(textos[1]->geometry.width()), qRound(600 - (1231 - listagem.bandWidth())));
    QCOMPARE(int(listagem.ColumnHeaderBand1->items().size()), 4);
    // Turning the page adds 87 mm, or 328.8 pixels, and the items on the right of the footer move
    // by the whole part of it.
    QCOMPARE(listagem.QRLabel5->geometry.left(), 393.0 + 328);
    QCOMPARE(listagem.QRSysData1->geometry.left(), 451.0 + 328);
    QCOMPARE(listagem.QRLabel6->geometry.left(), 624.0 + 328);
    QCOMPARE(listagem.QRSysData2->geometry.left(), 672.0 + 328);
    // The laid-out page is landscape and its first detail line prints the first row.
    const korva::report::Layout layout = korva::report::layOut(listagem);
    QVERIFY(layout.page.paperSizePixels().width() > layout.page.paperSizePixels().height());
    // The printed item is looked up on the first page by the name of the second detail item, which
    // is the NOME column.
    QCOMPARE(layout.pages.front().find(listagem.DetailBand1->items()[1]->name)->text,
             QStringLiteral("Item 1"));
}

void TstFrameworkListagem::nenhumValorCortado_data() {
    QTest::addColumn<Grade>("tipo");
    QTest::addColumn<int>("larguraTexto");
    QTest::addColumn<Orientation>("orientacao");
    // Screen widths far too narrow for the report's font; then a text column too wide for any page.
    QTest::newRow("grade estreita") << Grade::DBGrid << 60 << Orientation::Portrait;
    QTest::newRow("visão estreita") << Grade::Tabela << 60 << Orientation::Portrait;
    // 1400 exceeds even the landscape width of 1047, so the page must turn and the text must still
    // wrap to fit.
    QTest::newRow("texto mais largo que a página") << Grade::Tabela << 1400 << Orientation::Landscape;
}

// Long texts, dates with times, wide numbers, a word without blanks and titles wider than their
// columns: rendered to PDF and read back, every value and title printed whole inside its column.
void TstFrameworkListagem::nenhumValorCortado() {
    QFETCH(Grade, tipo);
    QFETCH(int, larguraTexto);
    // The test runs once per data row on the same database, so the table may already exist and is
    // emptied before it is filled.
    m_db->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS KORVA.NOTA (ID NUMBER, TEXTO VARCHAR2(400), "
                              "QUANDO DATE, VALOR NUMBER, PALAVRA VARCHAR2(100))"));
    m_db->exec(QStringLiteral("DELETE FROM KORVA.NOTA"));
    // The last word marks the end of the text: if wrapping lost the final line, this word would be
    // missing from the PDF.
    const QString longo = QStringLiteral("Observação do lote de abate que passa da largura da coluna e segue "
                                         "por outras linhas até o fim do texto FIMDOTEXTO");
    const QList<QVariantList> linhas{
        {1, longo, QDateTime(QDate(2025, 12, 10), QTime(10, 45, 30)), 1234567890123.25,
         QStringLiteral("TESSIVAPALAVRASEMESPACOSQUEPASSADACOLUNA")},
        {22, QStringLiteral("Curto"), QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59)), -98765432.5,
         QStringLiteral("x")},
    };
    // Values are bound as parameters. The date and time become a day number through toDays, the
    // form in which the DATE column receives them.
    for (const QVariantList& l : linhas)
        m_db->exec(QStringLiteral("INSERT INTO KORVA.NOTA VALUES (?, ?, ?, ?, ?)"),
                   {l[0], l[1], korva::engine::toDays(l[2].toDateTime()), l[3], l[4]});
    korva::db::Query notas(QStringLiteral("Data_Base"));
    notas.setSql(QStringLiteral("SELECT ID, TEXTO, QUANDO, VALOR, PALAVRA FROM KORVA.NOTA ORDER BY ID"));
    notas.open();
    korva::db::DataSource fonte(&notas);
    // The widths from 10 to 50 are too small for the contents, so the report has to widen or wrap
    // the columns on its own.
    auto g = grade(tipo, &fonte,
                   {{"ID", 10, true},
                    {"TEXTO", larguraTexto, true},
                    {"QUANDO", 40, true},
                    {"VALOR", 30, true},
                    {"PALAVRA", 50, true}});
    // These captions are wider than their columns of 40 and 30. They are changed directly in the
    // column definitions, so applyColumns has to follow for the grid to take them over.
    g->column(2).caption = QStringLiteral("Última Execução");
    g->column(3).caption = QStringLiteral("Intervalo de Tempo");
    g->applyColumns();
    TF_Listagem5 listagem;
    cria(listagem, tipo, g.get());
    QTEST(listagem.page.orientation, "orientacao");
    // None of the five columns may be dropped to make room.
    QCOMPARE(int(listagem.DetailBand1->items().size()), 5);
    listagem.QRLabel1->caption = QStringLiteral("Listagem Relação");

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notas.pdf"));
    QVERIFY(korva::report::savePdf(listagem, pdf));
    QString erro;
    const std::vector<korva::test::PdfWord> palavras = korva::test::pdfWords(pdf, erro);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    const korva::report::Layout layout = korva::report::layOut(listagem);
    // Counts the items that the filter below accepts. Without it, the check would also pass if no
    // item were selected at all.
    int valores = 0;
    // Compares the laid-out texts with the words read from the PDF and returns those not found
    // whole. The filter limits this to column headings, column values and the report title.
    const QStringList cortados =
        korva::test::textsNotPrintedWhole(layout, palavras, [&](const korva::report::PlacedItem& p) {
            const bool coluna = p.item->name.contains(QStringLiteral("_Coluna")) ||
                                p.item->name == QStringLiteral("QRLabel1");
            valores += coluna;
            return coluna;
        });
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(u'\n')));
    // One title, five headings and five values for each of the two rows make 16.
    QCOMPARE(valores, 1 + 5 + 2 * 5);
    // Dates and numbers keep to one line; the title's descenders fit in its label.
    for (const auto& p : layout.pages.front().items)
        if (p.item->field == QStringLiteral("QUANDO") || p.item->field == QStringLiteral("VALOR"))
            QCOMPARE(p.lines.size(), 1);
    const auto* titulo = layout.pages.front().find(QStringLiteral("QRLabel1"));
    QVERIFY(titulo->rect.height() >= korva::report::lineHeight(*listagem.QRLabel1->font));
}

// The rule depends on the kind of grid: the data grid puts texts and dates on the left and numbers
// on the right, while the views put them all on the right.
void TstFrameworkListagem::alinhamento_data() {
    QTest::addColumn<Grade>("tipo");
    QTest::addColumn<QString>("campo");
    QTest::addColumn<bool>("direita");
    QTest::newRow("texto na grade de dados") << Grade::DBGrid << "NOME" << false;
    QTest::newRow("texto na visão") << Grade::Tabela << "NOME" << true;
    QTest::newRow("texto na visão de bandas") << Grade::Bandas << "NOME" << true;
    QTest::newRow("data na grade de dados") << Grade::DBGrid << "DATA" << false;
    QTest::newRow("data na visão") << Grade::Tabela << "DATA" << true;
    QTest::newRow("número na grade de dados") << Grade::DBGrid << "VALOR" << true;
    QTest::newRow("número na visão") << Grade::Tabela << "VALOR" << true;
}

void TstFrameworkListagem::alinhamento() {
    QFETCH(Grade, tipo);
    QFETCH(QString, campo);
    QFETCH(bool, direita);
    auto g = grade(tipo, m_fonte.get(), {{campo, 120, true}});
    TF_Listagem5 listagem;
    cria(listagem, tipo, g.get());
    // The grid has a single column, so the first item of each band is the one in question. Heading
    // and value must agree, or titles would stand apart from their data.
    QCOMPARE(bool(listagem.DetailBand1->items()[0]->alignment & Qt::AlignRight), direita);
    QCOMPARE(bool(listagem.ColumnHeaderBand1->items()[0]->alignment & Qt::AlignRight), direita);
}

void TstFrameworkListagem::colunasOcultas_data() {
    QTest::addColumn<Grade>("tipo");
    QTest::addColumn<QStringList>("impressos");
    QTest::newRow("grade de dados") << Grade::DBGrid << QStringList{"ID", "NOME", "VALOR"};
    QTest::newRow("visão") << Grade::Tabela << QStringList{"ID", "NOME", "VALOR"};
    // Only the banded view leaves hidden columns out; the other two kinds print NOME although it
    // is not visible on screen.
    QTest::newRow("visão de bandas") << Grade::Bandas << QStringList{"ID", "VALOR"};
}

void TstFrameworkListagem::colunasOcultas() {
    QFETCH(Grade, tipo);
    auto g = grade(tipo, m_fonte.get(), {{"ID", 50, true}, {"NOME", 150, false}, {"VALOR", 50, true}});
    TF_Listagem5 listagem;
    cria(listagem, tipo, g.get());
    QTEST(camposImpressos(listagem), "impressos");
    // A hidden column prints with the width it was given.
    if (tipo != Grade::Bandas)
        QCOMPARE(listagem.DetailBand1->items()[1]->geometry.width(), 150.0);
}

// A grid without a data source gives a report without headings or data set, yet laying it out must
// still produce one page with its footer.
void TstFrameworkListagem::semDadosNaoHaColunas() {
    auto g = grade(Grade::Tabela, nullptr, {{"ID", 50, true}});
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(g.get());
    QVERIFY(listagem.ColumnHeaderBand1->items().empty());
    QVERIFY(!listagem.dataSet());
    const korva::report::Layout layout = korva::report::layOut(listagem);
    QCOMPARE(int(layout.pages.size()), 1);
    QVERIFY(layout.pages.front().findBand(QStringLiteral("QRBand4")));
}

// The logo is fetched when the report is laid out, and at most once per report: tag becomes 1
// after the first reading, and a later layout keeps the picture it has.
void TstFrameworkListagem::logotipoLidoUmaVez() {
    m_db->setLogo(png(Qt::red));
    TF_Listagem5 listagem;
    korva::report::layOut(listagem);
    QCOMPARE(listagem.QRImage1->tag, 1);
    QCOMPARE(listagem.QRImage1->picture.pixelColor(0, 0), QColor(Qt::red));
    // The stored logo changes, but the report already has its picture, so the second layout must
    // still show red.
    m_db->setLogo(png(Qt::blue));
    korva::report::layOut(listagem);
    QCOMPARE(listagem.QRImage1->picture.pixelColor(0, 0), QColor(Qt::red));
    // A company without a logo prints an empty picture area, and a new report reads it again.
    m_db->setLogo({});
    TF_Listagem5 outra;
    korva::report::layOut(outra);
    QVERIFY(outra.QRImage1->picture.isNull());
    // The tag is set even when no picture was found, so an empty logo also counts as read.
    QCOMPARE(outra.QRImage1->tag, 1);
}

// Checks the whole path from grid to printed file with an independent reader instead of the
// report's own layout data.
void TstFrameworkListagem::pdfLidoDeVolta() {
    auto g =
        grade(Grade::Tabela, m_fonte.get(), {{"ID", 60, true}, {"NOME", 200, true}, {"VALOR", 80, true}});
    TF_Listagem5 listagem;
    listagem.CriaRelatorio(g.get());
    listagem.QRLabel1->caption = QStringLiteral("Listagem Itens");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listagem.pdf"));
    QVERIFY(korva::report::savePdf(listagem, pdf));
    QProcess pdftotext;
    // Needs the pdftotext program on the search path. The option keeps the text in its page
    // arrangement, and "-" sends it to standard output.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Covers each part of the page: title, heading, first and last row, and the footer's texts.
    for (const char* esperado : {"Listagem Itens", "Título NOME", "Item 1", "Item 3",
                                 "KORVA - Sistemas Corporativos", "Emissão:", "Página:"})
        QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
    // The rows must appear in the order of the query, which sorts by ID.
    QVERIFY(texto.indexOf(QStringLiteral("Item 1")) < texto.indexOf(QStringLiteral("Item 2")));
}

QTEST_MAIN(TstFrameworkListagem)
#include "tst_framework_listagem.moc"
