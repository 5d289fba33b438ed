/*
 * Turns a report into pages of positioned bands and items. layOut() runs the beforePrint hook and
 * hands the report to a Paginator, which walks down the page with a vertical cursor. Each band is
 * first resolved and measured in its own coordinates, then moved to the cursor, so a page break
 * can be decided before anything is placed. The result points into the report's bands and items,
 * so the report must outlive it and keep them.
 */
#include "platform/report/ReportLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>

namespace korva::report {

const PlacedItem* LaidOutPage::find(const QString& name) const {
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.item->name == name; });
    return it == items.end() ? nullptr : &*it;
}

const PlacedBand* LaidOutPage::findBand(const QString& name) const {
    const auto it =
        std::find_if(bands.begin(), bands.end(), [&](const auto& p) { return p.band->name == name; });
    return it == bands.end() ? nullptr : &*it;
}

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(pixelFont(font)).horizontalAdvance(text);
}

double lineHeight(const QFont& font) {
    return QFontMetricsF(pixelFont(font)).height();
}

QStringList wrapText(const QString& text, const QFont& font, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFont pixel = pixelFont(font);
    QStringList lines;
    // Dropping CR first makes CR LF a single break. An empty text still gives one empty paragraph,
    // hence one line.
    for (const QString& paragraph : QString(text).remove(u'\r').split(u'\n')) {
        QTextLayout layout(paragraph, pixel);
        layout.setTextOption(option);
        layout.beginLayout();
        const qsizetype before = lines.size();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's extent is read. Zero or negative widths, as
            // from an item of width 0 less its slack, are raised to 1.
            line.setLineWidth(std::max(width, 1.0));
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // Blank lines in the text must keep their height, so a paragraph that produced no line
        // gets an empty one.
        if (lines.size() == before)
            lines << QString();
    }
    return lines;
}

double textHeight(const QString& text, const QFont& font, double width) {
    return double(wrapText(text, font, width).size()) * lineHeight(font);
}

namespace {

// Room kept free at a text's end: the printer's glyph advances may differ from the layout's by a fraction.
constexpr double kSlack = 1;

/// A band's items as they will print for one row, in band coordinates, and the band's resulting height.
struct BandContent {
    std::vector<PlacedItem> items;
    double height = 0;
};

// Good for one run, since run() moves the layout out. y_ is the top of the next band, and page()
// needs startPage() to have been called.
class Paginator {
public:
    // All measures are taken here, so the page settings must be final by now. On A4 with 10 mm
    // margins bottom_ is 287 mm, about 1084.7. The clock is read once, so every page shows the
    // same time.
    explicit Paginator(Report& report)
        : report_(report), left_(mmToPixels(report.page.marginsMm.left())),
          top_(mmToPixels(report.page.marginsMm.top())),
          bottom_(report.page.paperSizePixels().height() - mmToPixels(report.page.marginsMm.bottom())),
          width_(report.bandWidth()), now_(report.clock()) {
        layout_.page = report.page;
    }

    Layout run() {
        const int rows = report_.data() ? report_.data()->rowCount() : 0;
        // Without rows and with printIfEmpty off the layout has no pages at all; otherwise an
        // empty report still gets its headers and footer.
        if (rows == 0 && !report_.printIfEmpty)
            return std::move(layout_);
        startPage();
        Band* detail = report_.band(BandType::Detail);
        for (int row = 0; detail && detail->enabled && row < rows; ++row) {
            // Measured before the break is decided, because wrapped texts can make the row taller
            // than the band. The hook thus runs once per row, ahead of any new page's headers.
            BandContent content = contentOf(*detail, row);
            // The count keeps a row taller than the whole body on the current page when it would
            // be the first there; breaking would only leave a page without details. With
            // bodyBottom() at 1044, a row of 17 at y 1035 ends at 1052 and moves on.
            if (y_ + content.height > bodyBottom() && detailsOnPage_ > 0) {
                finishPage(false);
                startPage();
            }
            put(*detail, std::move(content), row);
            ++detailsOnPage_;
        }
        finishPage(true);
        return std::move(layout_);
    }

private:
    double footerHeight() {
        Band* footer = report_.band(BandType::PageFooter);
        return footer && footer->enabled ? footer->height : 0;
    }
    double bodyBottom() { return bottom_ - footerHeight(); }
    LaidOutPage& page() { return layout_.pages.back(); }

    void startPage() {
        // The page is added before its headers are resolved, since page number texts count the
        // pages so far.
        layout_.pages.push_back({});
        page().number = int(layout_.pages.size());
        y_ = top_;
        detailsOnPage_ = 0;
        if (page().number > 1 || report_.firstPageHeader)
            putBand(BandType::PageHeader);
        putBand(BandType::ColumnHeader);
    }

    void finishPage(bool last) {
        // A report of one page counts as last too, so lastPageFooter alone decides about its
        // footer.
        if (last && !report_.lastPageFooter)
            return;
        Band* footer = report_.band(BandType::PageFooter);
        if (!footer || !footer->enabled)
            return;
        // The footer sits on the bottom margin however far up the details ended.
        y_ = bottom_ - footer->height;
        putBand(BandType::PageFooter);
    }

    void putBand(BandType type) {
        if (Band* band = report_.band(type); band && band->enabled)
            put(*band, contentOf(*band, -1), -1);
    }

    // The hook comes before height and items are read, so it can change both for this row. Its
    // changes stay on the band until it sets them back.
    BandContent contentOf(Band& band, int row) {
        if (report_.beforeBandPrint)
            report_.beforeBandPrint(band);
        BandContent content;
        content.height = band.height;
        for (const auto& owned : band.items()) {
            if (!owned->enabled)
                continue;
            PlacedItem placed = place(*owned, row);
            // Rectangles are still relative to the band here, so an item at top 4 that grew to 30
            // stretches a band of 17 to 34.
            content.height = std::max(content.height, placed.rect.bottom());
            content.items.push_back(std::move(placed));
        }
        return content;
    }

    PlacedItem place(const Item& item, int row) const {
        PlacedItem placed{&item, item.geometry, textOf(item, row), {}};
        const bool isText = item.kind != ItemKind::Picture && item.kind != ItemKind::Line;
        const QFont font = item.font.value_or(report_.font);
        // Width comes before alignment, which depends on it. A text 50.2 wide gets 51 + 1 = 52,
        // and the wrap below then has 51, enough for one line. The band width is the upper limit.
        if (item.autoSize && isText)
            placed.rect.setWidth(std::min(std::ceil(widestLine(placed.text, font)) + kSlack, width_));
        switch (item.alignToBand) {
        case BandAlign::Left:
            placed.rect.moveLeft(0);
            break;
        case BandAlign::Right:
            placed.rect.moveLeft(width_ - placed.rect.width());
            break;
        case BandAlign::Center:
            placed.rect.moveLeft((width_ - placed.rect.width()) / 2);
            break;
        case BandAlign::None:
            break;
        }
        if (isText) {
            // Nothing is cut: a text wider than its item goes on in further lines and the item grows.
            placed.lines = wrapText(placed.text, font, placed.rect.width() - kSlack);
            // The height set in the design is the minimum: three lines of 15.5 make 46.5, rounded
            // up to 47, in an item of 17.
            placed.rect.setHeight(
                std::max(item.geometry.height(), std::ceil(double(placed.lines.size()) * lineHeight(font))));
        }
        return placed;
    }

    static double widestLine(const QString& text, const QFont& font) {
        double widest = 0;
        for (const QString& line : QString(text).remove(u'\r').split(u'\n'))
            widest = std::max(widest, textWidth(line, font));
        return widest;
    }

    QString textOf(const Item& item, int row) const {
        switch (item.kind) {
        case ItemKind::Label:
            return item.caption;
        case ItemKind::DataText:
            // Bands other than the detail band are resolved with row -1, so data texts in them
            // stay empty.
            return row >= 0 && report_.data() ? report_.data()->text(row, item.field) : QString();
        case ItemKind::SystemData:
            return item.systemData == SystemDataKind::PageNumber ? QString::number(layout_.pages.size())
                                                                 : report_.dateTimeText(now_);
        case ItemKind::Picture:
        case ItemKind::Line:
            return {};
        }
        return {};
    }

    void put(const Band& band, BandContent content, int row) {
        const QPointF origin(left_, y_);
        page().bands.push_back({&band, QRectF(origin, QSizeF(width_, content.height)), row});
        // Items move from band to paper coordinates by the same origin as the band's rectangle.
        for (PlacedItem& placed : content.items) {
            placed.rect.translate(origin);
            page().items.push_back(std::move(placed));
        }
        y_ += content.height;
    }

    Report& report_;
    Layout layout_;
    double left_, top_, bottom_, width_;
    QDateTime now_;
    double y_ = 0;
    int detailsOnPage_ = 0;
};

} // namespace

Layout layOut(Report& report) {
    // The hook may change margins, orientation or data, so it has to run before the Paginator
    // reads them.
    if (report.beforePrint)
        report.beforePrint(report);
    return Paginator(report).run();
}

} // namespace korva::report
