/*
 * Paints laid-out pages and drives the printer, the PDF file and the preview. All output goes
 * through print(), which lays the report out afresh, sets the printer up from that layout and
 * paints page by page. Painting works in report pixels and a scale maps them to the device, so
 * positions are the same at any resolution. As each print() runs the report's hooks again, they
 * must bear repeating.
 */
#include "platform/report/ReportPrinter.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace korva::report {

namespace {

// wrapText() leaves the blanks at a break on the line so that no text is lost. They go only here,
// on a copy, so that alignment follows the visible characters.
QString withoutTrailingBlanks(QString line) {
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// Draws the lines the layout made, each in the item's width: the layout has already made them fit, and
// nothing is clipped should the printer's font measure a hair wider.
void paintText(QPainter& painter, const PlacedItem& placed, const QFont& font) {
    const Item& item = *placed.item;
    if (item.background.isValid())
        painter.fillRect(placed.rect, item.background);
    painter.setFont(pixelFont(font));
    painter.setPen(item.color);
    // Lines advance by the height the layout reckoned with, so the block fills exactly the room it
    // was given.
    const double height = lineHeight(font);
    const double textBlock = height * double(placed.lines.size());
    double top = placed.rect.top();
    // Two lines of 15 in a rectangle of 47 leave 17 free: centred text starts 8.5 down, bottom
    // text 17 down. A block taller than its rectangle starts at the top.
    if (item.alignment & Qt::AlignVCenter)
        top += std::max(0.0, (placed.rect.height() - textBlock) / 2);
    else if (item.alignment & Qt::AlignBottom)
        top += std::max(0.0, placed.rect.height() - textBlock);
    // The vertical part of the alignment is already in `top`, so each line is drawn at the top of
    // its own strip.
    const int flags = int(item.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop | Qt::TextDontClip;
    for (const QString& line : placed.lines) {
        painter.drawText(QRectF(placed.rect.left(), top, placed.rect.width(), height), flags,
                         withoutTrailingBlanks(line));
        top += height;
    }
}

void paintItem(QPainter& painter, const PlacedItem& placed, const QFont& reportFont) {
    const Item& item = *placed.item;
    switch (item.kind) {
    case ItemKind::Label:
    case ItemKind::DataText:
    case ItemKind::SystemData:
        paintText(painter, placed, item.font.value_or(reportFont));
        break;
    case ItemKind::Picture:
        if (!item.picture.isNull())
            painter.drawImage(item.stretch ? placed.rect : QRectF(placed.rect.topLeft(), item.picture.size()),
                              item.picture);
        break;
    case ItemKind::Line: {
        painter.setPen(QPen(item.color, item.penWidth));
        const QRectF& r = placed.rect;
        // The line runs through the middle of the rectangle, so one of height 1 at top 20 is drawn
        // at 20.5.
        if (item.lineOrientation == Qt::Horizontal)
            painter.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        else
            painter.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
        break;
    }
    }
}

} // namespace

// Bands are painted before the items, so no band's fill can cover an item, not even one that
// reaches into a neighbouring band. The painter must already be scaled to 1/96 inch.
void paintPage(QPainter& painter, const LaidOutPage& page, const QFont& reportFont) {
    for (const PlacedBand& band : page.bands) {
        if (band.band->color.isValid())
            painter.fillRect(band.rect, band.band->color);
        if (band.band->topLine) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(band.rect.topLeft(), band.rect.topRight());
        }
    }
    for (const PlacedItem& item : page.items)
        paintItem(painter, item, reportFont);
}

namespace {

void configure(QPrinter& printer, const PageSettings& page) {
    printer.setPageSize(QPageSize(page.paper));
    printer.setPageOrientation(page.orientation == Orientation::Portrait ? QPageLayout::Portrait
                                                                         : QPageLayout::Landscape);
    // The layout counts from the paper's corner and includes the margins itself; printer margins
    // would shift everything a second time.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
}

void printLayout(const Layout& layout, QPrinter& printer, const QFont& reportFont) {
    QPainter painter(&printer);
    // At 1200 dpi the scale is 12.5, so a band 718 wide covers 8975 dots.
    const double scale = printer.resolution() / 96.0;
    for (std::size_t i = 0; i < layout.pages.size(); ++i) {
        // Opening the painter already starts the first page; a new page is asked for only between
        // pages.
        if (i > 0)
            printer.newPage();
        // Saving and restoring keeps the scale from multiplying from page to page.
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, layout.pages[i], reportFont);
        painter.restore();
    }
}

} // namespace

void print(Report& report, QPrinter& printer) {
    // Layout comes first because beforePrint may change the page, title or font used below. The
    // printer must be configured before printLayout() opens a painter on it.
    const Layout layout = layOut(report);
    configure(printer, layout.page);
    printer.setDocName(report.title);
    printLayout(layout, printer, report.font);
}

bool savePdf(Report& report, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    print(report, printer);
    // The painter has ended inside print(), so the state is read after the output was closed.
    return printer.printerState() != QPrinter::Error;
}

void preview(Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    configure(printer, report.page);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(report.title);
    // The dialog asks again whenever it needs the pages redrawn, each time with a full layout.
    // Capturing the report by reference works because exec() returns only when the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter* target) { print(report, *target); });
    // The save action is added to the dialog's own toolbar; if none is found, the preview opens
    // without it.
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        QAction* save = bar->addAction(QCoreApplication::translate("korva::report", "Salvar como PDF"));
        save->setObjectName(QStringLiteral("SaveAsPdf"));
        QObject::connect(save, &QAction::triggered, &dialog, [&report, &dialog] {
            const QString file = QFileDialog::getSaveFileName(
                &dialog, QCoreApplication::translate("korva::report", "Salvar como PDF"),
                report.title + ".pdf", QStringLiteral("PDF (*.pdf)"));
            // An empty name means the user cancelled.
            if (!file.isEmpty())
                savePdf(report, file);
        });
    }
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>())
        view->setZoomMode(QPrintPreviewWidget::FitInView);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

bool printWithDialog(Report& report, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    configure(printer, report.page);
    QPrintDialog dialog(&printer, parent);
    // Cancelling returns before any layout, so the report's hooks have not run. True means that
    // print() was called, not that the printer succeeded.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    print(report, printer);
    return true;
}

} // namespace korva::report
