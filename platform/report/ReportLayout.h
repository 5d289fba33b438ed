#pragma once
// Pagination and positions of a report, computed without painting so they can be checked directly.
// All rectangles are in report pixels with the origin at the paper's top-left corner.
#include "platform/report/Report.h"

#include <vector>

namespace korva::report {

struct PlacedItem {
    const Item* item = nullptr;
    QRectF rect;
    QString text;      ///< resolved text of labels, data texts and system data
    QStringList lines; ///< the text as printed: one entry per line, together the whole text
};

struct PlacedBand {
    const Band* band = nullptr;
    QRectF rect;
    int row = -1; ///< data row of a detail band
};

struct LaidOutPage {
    int number = 1;
    std::vector<PlacedBand> bands;
    std::vector<PlacedItem> items;

    /// The first placed item of that name on the page, or null.
    const PlacedItem* find(const QString& name) const;
    const PlacedBand* findBand(const QString& name) const;
};

struct Layout {
    PageSettings page;
    std::vector<LaidOutPage> pages;
};

/// Runs the report's beforePrint and beforeBandPrint hooks and lays out every page.
Layout layOut(Report& report);

/// Height a text needs in the given width, in report pixels.
double textHeight(const QString& text, const QFont& font, double width);
double textWidth(const QString& text, const QFont& font);
/// Height of one printed line of the font, in report pixels.
double lineHeight(const QFont& font);
/// The text broken into lines no wider than `width`: at blanks where it can, inside a word where a
/// word alone is wider; line breaks of the text are kept. Joined again the lines give the text back.
QStringList wrapText(const QString& text, const QFont& font, double width);

} // namespace korva::report
