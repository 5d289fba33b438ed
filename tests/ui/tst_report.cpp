// Banded reports: page geometry, band and item positions, pagination, stretching texts, system data
// and hooks, checked on the laid-out model; one PDF rendered and read back with pdftotext.
#include "MemoryDatabase.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/Fonts.h"
#include "tests/support/MessageBoxAnswerer.h"

#include <QAction>
#include <QPainter>
#include <QPrintPreviewWidget>

#include "platform/db/FormatSettings.h"
#include <QProcess>
#include <QTemporaryDir>

#include <QtTest>

using namespace korva::report;

namespace {

class Rows : public ReportData {
public:
    explicit Rows(int count, QString longText = {}) : m_count(count), m_long(std::move(longText)) {}
    int rowCount() const override { return m_count; }
    QString text(int row, const QString& field) const override {
        if (field == "LONG")
            return row == 1 ? m_long : QStringLiteral("curto");
        return QStringLiteral("%1-%2").arg(field).arg(row + 1);
    }

private:
    int m_count;
    QString m_long;
};

constexpr double kMargin = 10 * kPixelsPerMm;

// Page header 56, column header 20, detail 17, page footer 33, as the default listing uses.
void buildListing(Report& report, int rows) {
    Band& header = report.addBand(BandType::PageHeader, "QRBand2", 56);
    Item& title = header.add(Item::label("QRLabel1", "Título do Relatório", 0, 26));
    title.alignToBand = BandAlign::Right;
    title.font = QFont("Arial", 14);
    header.add(Item::line("QRShape2", 0, 49, 718));
    report.addBand(BandType::ColumnHeader, "ColumnHeaderBand1", 20).add(Item::label("H1", "Nome", 1, 2));
    Band& detail = report.addBand(BandType::Detail, "DetailBand1", 17);
    detail.add(Item::dataText("T1", "NOME", 1, 0, 100));
    Item& value = detail.add(Item::dataText("T2", "VALOR", 111, 0, 80));
    value.alignment = Qt::AlignRight;
    Band& footer = report.addBand(BandType::PageFooter, "QRBand4", 33);
    footer.topLine = true;
    footer.add(Item::label("QRLabel4", " KORVA - Sistemas Corporativos", 0, 8)).alignToBand = BandAlign::Left;
    footer.add(Item::label("QRLabel5", "Emissão:", 388, 8));
    footer.add(Item::system("QRSysData1", SystemDataKind::DateTime, 446, 8));
    footer.add(Item::label("QRLabel6", "Página:", 624, 8));
    footer.add(Item::system("QRSysData2", SystemDataKind::PageNumber, 672, 8)).alignToBand = BandAlign::Right;
    report.setData(std::make_shared<Rows>(rows));
    report.clock = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)); };
}

int detailsOn(const LaidOutPage& page) {
    return int(std::count_if(page.bands.begin(), page.bands.end(),
                             [](const PlacedBand& b) { return b.band->type == BandType::Detail; }));
}

} // namespace

class TstReport : public QObject {
    Q_OBJECT
private slots:
    void fontsAreMapped();
    void pageGeometry_data();
    void pageGeometry();
    void bandsAndItemsArePositioned();
    void pagination_data();
    void pagination();
    void emptyReport_data();
    void emptyReport();
    void wordWrapStretchesBand();
    void hooksRunPerPrint();
    void removedItemsLeaveTheBand();
    void picturesAndBandsPaintWhereLaidOut();
    void queryRowsAsReportData();
    void previewOpensMaximisedAndFitted();
    void pdfReadsBack();
};

// The fonts reports and windows name print with the installed metric-compatible ones, whatever else
// the machine has: layouts measured here hold on every machine set up by scripts/setup.
void TstReport::fontsAreMapped() {
    for (const auto& [name, installed] : korva::ui::fontSubstitutions()) {
        QFont font(name);
        font.setPixelSize(13);
        QVERIFY2(
            QFontInfo(font).family() == installed,
            qPrintable(QStringLiteral("%1 prints with %2, not %3: install fonts-liberation2 and fonts-dejavu")
                           .arg(name, QFontInfo(font).family(), installed)));
    }
}

void TstReport::pageGeometry_data() {
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<int>("bandWidth");
    QTest::addColumn<int>("bandHeight");
    QTest::newRow("A4 portrait") << false << 718 << 1047;
    QTest::newRow("A4 landscape") << true << 1047 << 718;
}

void TstReport::pageGeometry() {
    QFETCH(bool, landscape);
    QFETCH(int, bandWidth);
    QFETCH(int, bandHeight);
    Report report;
    report.setOrientation(landscape ? Orientation::Landscape : Orientation::Portrait);
    QCOMPARE(qRound(report.bandWidth()), bandWidth);
    QCOMPARE(qRound(report.page.printableHeight()), bandHeight);
    QCOMPARE(report.page.paperSizeMm(), landscape ? QSizeF(297, 210) : QSizeF(210, 297));
}

void TstReport::bandsAndItemsArePositioned() {
    Report report;
    buildListing(report, 3);
    const Layout layout = layOut(report);
    QCOMPARE(layout.pages.size(), std::size_t(1));
    const LaidOutPage& page = layout.pages[0];
    QCOMPARE(page.findBand("QRBand2")->rect, QRectF(kMargin, kMargin, report.bandWidth(), 56));
    QCOMPARE(page.findBand("ColumnHeaderBand1")->rect.top(), kMargin + 56);
    QCOMPARE(detailsOn(page), 3);
    QCOMPARE(page.bands[3].rect.top(), kMargin + 56 + 20 + 17);
    QCOMPARE(page.bands[3].row, 1);
    const double footerTop = report.page.paperSizePixels().height() - kMargin - 33;
    QCOMPARE(page.findBand("QRBand4")->rect.top(), footerTop);

    const PlacedItem* title = page.find("QRLabel1");
    QCOMPARE(title->rect.right(), kMargin + report.bandWidth());
    QCOMPARE(title->rect.top(), kMargin + 26);
    QVERIFY(title->rect.width() > 100);
    QCOMPARE(page.find("QRLabel5")->rect.left(), kMargin + 388);
    QCOMPARE(page.find("QRLabel4")->rect.left(), kMargin);
    QCOMPARE(page.find("QRSysData2")->text, QStringLiteral("1"));
    QCOMPARE(page.find("QRSysData2")->rect.right(), kMargin + report.bandWidth());
    QCOMPARE(page.find("QRSysData1")->text, QStringLiteral("05/03/2024 14:30:00"));
    QCOMPARE(page.find("T1")->text, QStringLiteral("NOME-1"));
    QCOMPARE(page.find("T2")->rect, QRectF(kMargin + 111, kMargin + 76, 80, 17));
}

void TstReport::pagination_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QList<int>>("perPage");
    // Portrait: 1047 - 56 - 20 - 33 = 938 for details, 55 of 17; landscape: 718 - 109 = 609, 35.
    QTest::newRow("one page") << 10 << false << QList<int>{10};
    QTest::newRow("exactly full") << 55 << false << QList<int>{55};
    QTest::newRow("one more") << 56 << false << QList<int>{55, 1};
    QTest::newRow("three pages") << 120 << false << QList<int>{55, 55, 10};
    QTest::newRow("landscape") << 40 << true << QList<int>{35, 5};
}

void TstReport::pagination() {
    QFETCH(int, rows);
    QFETCH(bool, landscape);
    QFETCH(QList<int>, perPage);
    Report report;
    buildListing(report, rows);
    report.setOrientation(landscape ? Orientation::Landscape : Orientation::Portrait);
    const Layout layout = layOut(report);
    QCOMPARE(int(layout.pages.size()), perPage.size());
    int firstRow = 0;
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        const LaidOutPage& page = layout.pages[p];
        QCOMPARE(detailsOn(page), perPage[int(p)]);
        QCOMPARE(page.number, int(p) + 1);
        QCOMPARE(page.find("QRSysData2")->text, QString::number(p + 1));
        QVERIFY(page.findBand("QRBand2") && page.findBand("ColumnHeaderBand1") && page.findBand("QRBand4"));
        const double footerTop = page.findBand("QRBand4")->rect.top();
        for (const PlacedBand& band : page.bands)
            if (band.band->type == BandType::Detail) {
                QCOMPARE(band.row, firstRow++);
                QVERIFY(band.rect.bottom() <= footerTop + 1e-6);
            }
    }
    QCOMPARE(firstRow, rows);
}

void TstReport::emptyReport_data() {
    QTest::addColumn<bool>("printIfEmpty");
    QTest::addColumn<int>("pages");
    QTest::newRow("print if empty") << true << 1;
    QTest::newRow("nothing") << false << 0;
}

void TstReport::emptyReport() {
    QFETCH(bool, printIfEmpty);
    QFETCH(int, pages);
    Report report;
    buildListing(report, 0);
    report.printIfEmpty = printIfEmpty;
    const Layout layout = layOut(report);
    QCOMPARE(int(layout.pages.size()), pages);
    if (pages)
        QVERIFY(layout.pages[0].findBand("QRBand2") && layout.pages[0].findBand("QRBand4"));
}

void TstReport::wordWrapStretchesBand() {
    Report report;
    Band& detail = report.addBand(BandType::Detail, "DetailBand1", 17);
    detail.add(Item::dataText("T1", "LONG", 1, 0, 60));
    const QString longText = "uma mensagem de retorno bem longa que não cabe em sessenta pixels";
    report.setData(std::make_shared<Rows>(3, longText));
    const Layout layout = layOut(report);
    const auto& bands = layout.pages[0].bands;
    QCOMPARE(bands[0].rect.height(), 17.0);
    const double stretched = bands[1].rect.height();
    QVERIFY2(stretched > 17 * 3, qPrintable(QString::number(stretched)));
    QCOMPARE(stretched, std::ceil(textHeight(longText, report.font, 60 - 1)));
    QCOMPARE(bands[2].rect.top(), bands[1].rect.bottom());
    QCOMPARE(layout.pages[0].items[1].rect.height(), stretched);
}

void TstReport::hooksRunPerPrint() {
    Report report;
    buildListing(report, 60);
    int prints = 0;
    QStringList headers;
    report.beforePrint = [&](Report&) { ++prints; };
    report.beforeBandPrint = [&](Band& band) {
        if (band.type == BandType::PageHeader) {
            headers << band.name;
            band.find("QRLabel1")->caption = QStringLiteral("Cabeçalho %1").arg(headers.size());
        }
    };
    const Layout layout = layOut(report);
    QCOMPARE(prints, 1);
    QCOMPARE(headers.size(), 2);
    QCOMPARE(layout.pages[1].find("QRLabel1")->text, QStringLiteral("Cabeçalho 2"));
    report.firstPageHeader = false;
    report.lastPageFooter = false;
    const Layout second = layOut(report);
    QCOMPARE(prints, 2);
    QVERIFY(!second.pages[0].findBand("QRBand2"));
    QVERIFY(second.pages[1].findBand("QRBand2"));
    QVERIFY(second.pages[0].findBand("QRBand4"));
    QVERIFY(!second.pages[1].findBand("QRBand4"));
}

void TstReport::removedItemsLeaveTheBand() {
    Report report;
    buildListing(report, 1);
    Band* detail = report.band(BandType::Detail);
    QCOMPARE(detail->rightEdge(), 191.0);
    detail->remove(detail->find("T2"));
    QCOMPARE(detail->rightEdge(), 101.0);
    report.band("QRBand2")->find("QRShape2")->enabled = false;
    const Layout layout = layOut(report);
    QVERIFY(!layout.pages[0].find("T2"));
    QVERIFY(!layout.pages[0].find("QRShape2"));
}

void TstReport::picturesAndBandsPaintWhereLaidOut() {
    Report report;
    Band& header = report.addBand(BandType::PageHeader, "QRBand2", 56);
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::red);
    Item& picture = header.add(Item::image("QRImage1", QRectF(4, 2, 145, 47)));
    picture.picture = logo;
    report.addBand(BandType::ColumnHeader, "ColumnHeaderBand1", 20).color = Qt::gray;
    const Layout layout = layOut(report);
    QImage page(report.page.paperSizePixels().toSize(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    paintPage(painter, layout.pages[0], report.font);
    painter.end();
    const QRectF placed = layout.pages[0].find("QRImage1")->rect;
    QCOMPARE(placed, QRectF(kMargin + 4, kMargin + 2, 145, 47));
    QCOMPARE(page.pixelColor(placed.center().toPoint()), QColor(Qt::red)); // stretched over its area
    QCOMPARE(page.pixelColor((placed.bottomRight() + QPointF(3, 3)).toPoint()), QColor(Qt::white));
    QCOMPARE(page.pixelColor(QPoint(int(kMargin) + 300, int(kMargin) + 56 + 10)), QColor(Qt::gray));
}

void TstReport::queryRowsAsReportData() {
    MemoryDatabase db;
    db.exec("CREATE TABLE T (NOME TEXT, VALOR REAL)");
    db.exec("INSERT INTO T VALUES ('Escala', 2.5), ('Pesagem', NULL)");
    auto query = db.open("SELECT NOME, VALOR FROM T ORDER BY NOME DESC");
    QueryReportData data(*query);
    QCOMPARE(data.rowCount(), 2);
    QCOMPARE(data.text(0, "NOME"), QStringLiteral("Pesagem"));
    QCOMPARE(data.text(1, "valor"), korva::db::FormatSettings::formatFloat(2.5));
    QCOMPARE(data.text(0, "VALOR"), QString());
    QCOMPARE(data.text(0, "MISSING"), QString());
    query->close();
    QCOMPARE(data.rowCount(), 0);
}

void TstReport::previewOpensMaximisedAndFitted() {
    Report report;
    buildListing(report, 5);
    bool maximised = false, fitted = false, canSave = false;
    korva::test::whenModalOpens([&](QWidget* dialog) {
        maximised = dialog->windowState() & Qt::WindowMaximized;
        auto* view = dialog->findChild<QPrintPreviewWidget*>();
        fitted = view && view->zoomMode() == QPrintPreviewWidget::FitInView;
        canSave = dialog->findChild<QAction*>("SaveAsPdf") != nullptr;
        static_cast<QDialog*>(dialog)->reject();
    });
    preview(report);
    QVERIFY(maximised);
    QVERIFY(fitted);
    QVERIFY(canSave);
}

void TstReport::pdfReadsBack() {
    QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(),
             "pdftotext is missing: install the Debian package poppler-utils (scripts/setup does)");
    QTemporaryDir dir;
    const QString file = dir.filePath("listagem.pdf");
    Report report;
    buildListing(report, 60);
    report.setOrientation(Orientation::Landscape);
    QVERIFY(savePdf(report, file));
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", file, "-"});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QCOMPARE(text.count(QLatin1Char('\f')), 2);
    QCOMPARE(text.count("Título do Relatório"), 2);
    QVERIFY(text.contains("NOME-1 "));
    QVERIFY(text.contains("NOME-60"));
    QVERIFY2(text.contains(QRegularExpression("Emissão:\\s*05/03/2024 14:30:00")),
             qPrintable(text.right(400)));
    QVERIFY(text.contains("KORVA - Sistemas Corporativos"));
    QVERIFY(text.contains(QRegularExpression("Página:\\s+2")));
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {file});
    QVERIFY(pdfinfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595")), qPrintable(info));
}

QTEST_MAIN(TstReport)
#include "tst_report.moc"
