// `korva-host tour` on a fresh demo database: one non-empty picture per window of the library, and the
// listing it previews as a PDF.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the program as a separate process into a temporary directory, then walks the paths it
// printed on standard output, one per line. PDFs go through pdftotext and are searched for the
// listing's title, and anything else has to load as an image of a minimum size. The names gathered
// on that walk are finally checked against the windows that must appear, so a file that was
// written but not printed does not count.
class TstTour : public QObject {
    Q_OBJECT
private slots:
    void umaImagemPorJanela();
};

void TstTour::umaImagemPorJanela() {
    QTemporaryDir dir;
    const QString saida = dir.filePath("tour");
    QProcess host;
    host.start(qEnvironmentVariable("KORVA_BIN_DIR") + "/korva-host",
               {"tour", "--db", dir.filePath("demo-db"), "--out", saida});
    // This wait also returns false when the program could not be started, so a wrong KORVA_BIN_DIR
    // ends the test here.
    QVERIFY(host.waitForFinished(300000));
    QVERIFY2(host.exitCode() == 0, host.readAllStandardError().constData());
    const QStringList listadas =
        QString::fromUtf8(host.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList nomes;
    for (const QString& arquivo : listadas) {
        if (arquivo.endsWith(".pdf")) {
            QProcess pdftotext;
            pdftotext.start("pdftotext", {arquivo, "-"});
            QVERIFY2(pdftotext.waitForFinished(30000) && pdftotext.exitCode() == 0,
                     "pdftotext (Debian package poppler-utils) could not read the listing");
            QVERIFY(QString::fromUtf8(pdftotext.readAllStandardOutput())
                        .contains("Listagem Console de Integração"));
            // A PDF keeps its extension and a picture loses it, hence the lookups for
            // "TF_Listagem5.pdf" but plain "F_Erro" below.
            nomes << QFileInfo(arquivo).fileName();
            continue;
        }
        const QImage imagem(arquivo);
        QVERIFY2(!imagem.isNull() && imagem.width() > 100 && imagem.height() > 50, qPrintable(arquivo));
        nomes << QFileInfo(arquivo).completeBaseName();
    }
    QCOMPARE(QDir(saida).entryList({"*.png", "*.pdf"}).size(), listadas.size());
    QVERIFY(nomes.contains("TF_Listagem5.pdf"));
    for (const char* janela :
         {"F_ConsoleIntegracao", "F_ConsoleIntegracaoDetalhe-novo", "F_ConsoleIntegracaoDetalhe-alterar",
          "F_FiltroGlobal2", "F_PesquisaGlobal2", "F_Erro"})
        QVERIFY2(nomes.contains(janela), janela);
}

QTEST_GUILESS_MAIN(TstTour)
#include "tst_tour.moc"
