// The accounting inconsistency window: its list, its heading fields and its printed report.
#include "tests/search/BaseTeste.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/app/LanguageDispatcher.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/GridView.h"
#include "tests/support/PrintedText.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using korva::report::BandType;

namespace {

// A description longer than the grid's 250 characters, whose end only the report shows.
QString descricaoLonga() {
    // The opening text has 68 characters and each added clause 50, so the loop stops at 318 after
    // five rounds. The end marker brings the total to 333, well past the grid's cut at 250.
    QString texto = QStringLiteral("Conta contábil de estoque de gado não parametrizada para o CFOP 1101");
    while (texto.size() < 300)
        texto += QStringLiteral(" e também para o centro de custo da linha de abate");
    return texto + QStringLiteral(" FIMDADESCRICAO");
}

QString pdfComoTexto(const QString& arquivo) {
    QProcess pdftotext;
    // The option -layout keeps the printed columns side by side, and the final dash sends the text
    // to standard output, where it is read below.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    // A tool that does not start, needs more than 30 seconds or exits with an error gives an empty
    // text, so the caller's searches fail instead of passing on partial output.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

// Every test opens its own window through abre, on a base that init builds again with the same
// company and three rows.
class TstInconsistencia : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gradeEContagem();
    void empresa_data();
    void empresa();
    void relatorioEmPdf();
    void traducao();

private:
    korva::framework::FormPtr<TF_ProcessarContabilizacaoInconsistencia> abre() {
        return korva::framework::makeForm<TF_ProcessarContabilizacaoInconsistencia>();
    }
    std::unique_ptr<BaseTeste> m_base;
};

void TstInconsistencia::init() {
    m_base = std::make_unique<BaseTeste>();
    m_base->exec("insert into KORVA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) values (3, 'Frigorífico "
                 "Exemplo Ltda')");
    // The session's company is chosen before any window opens, because the heading is taken from
    // it; empresa changes it again for its own cases.
    m_base->exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;");
    // The rows go in against the expected order: the latest date comes first, and NFS stands
    // before CTE on the same day. The list must sort to give CTE, NFS, NFP, which puts the long
    // description in row 2.
    const QList<QVariantList> linhas = {
        {3, "2024-03-02 10:45:30", 4501, "NFP", "4501", descricaoLonga()},
        {3, "2024-03-01 00:00:00", 4500, "NFS", "4500", "Centro de custo inexistente."},
        {3, "2024-03-01 00:00:00", 4499, "CTE", "4499", "Conta de frete não parametrizada."},
    };
    for (const QVariantList& l : linhas)
        m_base->exec(
            "insert into KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
            "DOCUMENTO, DESCRICAO_ERRO) values (:e, TO_DATE(:d, 'YYYY-MM-DD HH24:MI:SS'), :c, :es, :doc, "
            ":desc)",
            {{"e", l[0]}, {"d", l[1]}, {"c", l[2]}, {"es", l[3]}, {"doc", l[4]}, {"desc", l[5]}});
}

void TstInconsistencia::cleanup() {
    // The window of a test is a local variable, so it is already destroyed when the base goes.
    m_base.reset();
}

// Sorted by date and kind of document; the grid's description is cut at 250 characters; the footer
// counts the rows.
void TstInconsistencia::gradeEContagem() {
    auto janela = abre();
    auto* grade = janela->cxGrid1DBTableView1;
    QStringList legendas;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        legendas << grade->column(c).caption;
    QCOMPARE(legendas, (QStringList{"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    QCOMPARE(grade->model()->rowCount(), 3);
    QStringList especies;
    for (int linha = 0; linha < 3; ++linha)
        especies << grade->model()->index(linha, 3).data().toString();
    QCOMPARE(especies, (QStringList{"CTE", "NFS", "NFP"}));
    // Row 2 is the entry of 2 March, the one with the 333-character description; the grid must
    // show exactly its first 250.
    const QString descricao = grade->model()->index(2, 5).data().toString();
    QCOMPARE(descricao, descricaoLonga().left(250));
    QCOMPARE(grade->footerText(0), QString("Total:3"));
    QCOMPARE(janela->windowTitle(), QString("Inconsistências Contábeis"));
    QCOMPARE(janela->B_Imprime->text(), QString("&Imprime"));
}

// Qt Test runs empresa once for each row added here.
void TstInconsistencia::empresa_data() {
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("nome");
    // The expected name capitalises the inserted "Frigorífico Exemplo Ltda" except for the
    // accented í, which stays in lower case.
    QTest::newRow("empresa da sessao") << 3 << "FRIGORíFICO EXEMPLO LTDA";
    QTest::newRow("todas") << 0 << "<Todas>";
}

void TstInconsistencia::empresa() {
    QFETCH(int, codigo);
    m_base->exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:e); END;", {{"e", codigo}});
    auto janela = abre();
    QTEST(janela->sEmpresaContabil, "nome");
    // The day comes from the database session, not from the machine's clock. Both ends of the
    // period are that day, although the rows are dated March 2024.
    const QString hoje = korva::db::FormatSettings::formatDate(m_base->sessao().sysdate().date());
    QCOMPARE(janela->sPeriodoContabil, hoje + " a " + hoje);
}

// Rendered to PDF and read back: heading fields, every row with the whole description, and the
// footer of the page.
void TstInconsistencia::relatorioEmPdf() {
    auto janela = abre();
    // Held by reference, so the clock set below belongs to the window's own report and serves both
    // the layout and the PDF.
    korva::report::Report& relatorio = janela->Relatorio();
    // The printing date is the report's clock, held still so the test passes at midnight too.
    const QDateTime impressao(QDate(2025, 12, 31), QTime(23, 59, 59));
    relatorio.clock = [impressao] { return impressao; };
    QCOMPARE(relatorio.page.paperSizeMm(), QSizeF(210, 297));
    // The margins are given as left, top, right and bottom, so the larger 19.05 mm is at the foot
    // of the page.
    QCOMPARE(relatorio.page.marginsMm, QMarginsF(6.35, 6.35, 6.35, 19.05));
    const korva::report::Layout layout = korva::report::layOut(relatorio);
    // The checks that follow look only at the first page, so everything has to fit on one.
    QCOMPARE(int(layout.pages.size()), 1);
    const auto& pagina = layout.pages.front();
    QCOMPARE(pagina.find("pplbEmpresa")->text, janela->sEmpresaContabil);
    QCOMPARE(pagina.find("pplbPeriodo")->text, janela->sPeriodoContabil);
    // Band rows count from zero, so row 2 is the long description and the other two share
    // alturaCurta, the later one overwriting the earlier. With no detail band at all both stay at
    // 0 and the comparison below fails.
    double alturaCurta = 0, alturaLonga = 0;
    for (const auto& banda : pagina.bands) {
        if (banda.band->type != BandType::Detail)
            continue;
        (banda.row == 2 ? alturaLonga : alturaCurta) = banda.rect.height();
    }
    QVERIFY2(alturaLonga > 2 * alturaCurta, "the long description stretches its detail band");

    // The folder is deleted with this variable, and the PDF with it.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("inconsistencias.pdf");
    QVERIFY(korva::report::savePdf(relatorio, arquivo));
    const QString texto = pdfComoTexto(arquivo);
    // Runs of spaces and line breaks become one space, so the searches do not depend on how the
    // columns were padded.
    const QString simples = texto.simplified();
    QVERIFY2(simples.contains("Relação Inconsistências Contabilização"), qPrintable(texto));
    QVERIFY(simples.contains("Empresa: FRIGORíFICO EXEMPLO LTDA"));
    QVERIFY(simples.contains("Período: " + janela->sPeriodoContabil));
    for (const char* titulo : {"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"})
        QVERIFY(simples.contains(titulo));
    QVERIFY(simples.contains("Centro de custo inexistente."));
    // The marker lies beyond character 250, so finding it shows that the report does not print the
    // grid's shortened text.
    QVERIFY(simples.contains("FIMDADESCRICAO"));
    QVERIFY(simples.contains("01/03/2024"));
    QVERIFY(simples.contains("Korva - Sistemas Corporativos - RB"));
    // The label and the date are separate pieces on the page, so the extracted text may or may not
    // have a space between them.
    QVERIFY2(simples.contains(QRegularExpression("Emissão: ?31/12/2025")), qPrintable(texto));
    QVERIFY(simples.contains("Pag.: 1"));
    // Every text, the date with its time among them, printed whole inside its place.
    QString erro;
    const auto palavras = korva::test::pdfWords(arquivo, erro);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    // The filter accepts every text, so none is exempt from the check.
    const QStringList cortados =
        korva::test::textsNotPrintedWhole(layout, palavras, [](const auto&) { return true; });
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(u'\n')));
    QVERIFY(simples.contains("02/03/2024 10:45:30"));
}

// Grid captions and report texts follow the language.
void TstInconsistencia::traducao() {
    auto janela = abre();
    korva::app::LanguageDispatcher idioma;
    idioma.setActiveLanguage(3);
    // The texts are collected while language 3 is active and compared after language 1 is back. A
    // failed QCOMPARE leaves the function at once, and would otherwise skip the switch back.
    const QString legenda = janela->cxGrid1DBTableView1->column(1).caption;
    const korva::report::Layout layout = korva::report::layOut(janela->Relatorio());
    idioma.setActiveLanguage(1);
    QCOMPARE(legenda, QString("Date"));
    QCOMPARE(layout.pages.front().find("ppLabelTitulo")->text, QString("Accounting Inconsistencies Report"));
    QCOMPARE(layout.pages.front().find("ppLabelPagina")->text, QString("Page:"));
    // The same open window must show the Portuguese caption again, without being reopened.
    QCOMPARE(janela->cxGrid1DBTableView1->column(1).caption, QString("Data"));
}

QTEST_MAIN(TstInconsistencia)
#include "tst_inconsistencia.moc"
