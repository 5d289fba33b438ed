/*
 * Builds the report model that layout and painting read: a report owns its bands, a band owns its
 * items, and positions are in 1/96 inch while paper and margins stay in millimetres. Rows come
 * from a data object, here a query whose fields are looked up by name. pixelFont() brings point
 * sizes into the unit of the geometry, so measuring and drawing agree.
 */
#include "platform/report/Report.h"

#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ValueText.h"

#include <algorithm>

namespace korva::report {

QSizeF PageSettings::paperSizeMm() const {
    // The size comes upright, so landscape swaps the sides: A4 becomes 297 x 210.
    const QSizeF size = QPageSize(paper).size(QPageSize::Millimeter);
    return orientation == Orientation::Portrait ? size : size.transposed();
}

QSizeF PageSettings::paperSizePixels() const {
    return paperSizeMm() * kPixelsPerMm;
}

double PageSettings::printableWidth() const {
    return mmToPixels(paperSizeMm().width() - marginsMm.left() - marginsMm.right());
}

double PageSettings::printableHeight() const {
    return mmToPixels(paperSizeMm().height() - marginsMm.top() - marginsMm.bottom());
}

Item Item::label(const QString& name, const QString& caption, double left, double top) {
    Item item;
    item.name = name;
    item.kind = ItemKind::Label;
    item.caption = caption;
    // Width 0 is filled in by the layout, which measures the text because autoSize is set. 17 is
    // the least height; further lines make the item taller.
    item.geometry = QRectF(left, top, 0, 17);
    item.autoSize = true;
    return item;
}

Item Item::dataText(const QString& name, const QString& field, double left, double top, double width) {
    Item item;
    item.name = name;
    item.kind = ItemKind::DataText;
    item.field = field;
    item.geometry = QRectF(left, top, width, 17);
    return item;
}

Item Item::system(const QString& name, SystemDataKind kind, double left, double top) {
    Item item;
    item.name = name;
    item.kind = ItemKind::SystemData;
    item.systemData = kind;
    item.geometry = QRectF(left, top, 0, 17);
    item.autoSize = true;
    return item;
}

Item Item::image(const QString& name, const QRectF& geometry) {
    Item item;
    item.name = name;
    item.kind = ItemKind::Picture;
    item.geometry = geometry;
    return item;
}

Item Item::line(const QString& name, double left, double top, double width) {
    Item item;
    item.name = name;
    item.kind = ItemKind::Line;
    item.geometry = QRectF(left, top, width, 1);
    return item;
}

Band::Band(BandType type, QString name, double height) : type(type), name(std::move(name)), height(height) {}

Item& Band::add(Item item) {
    // Items are allocated one by one, so a growing vector moves only the pointers to them.
    return *items_.emplace_back(std::make_unique<Item>(std::move(item)));
}

void Band::remove(const Item* item) {
    // Matches by address and destroys the item. A layout made earlier still points at it and must
    // not be used afterwards.
    std::erase_if(items_, [item](const auto& owned) { return owned.get() == item; });
}

Item* Band::find(const QString& name) {
    const auto it =
        std::find_if(items_.begin(), items_.end(), [&](const auto& i) { return i->name == name; });
    return it == items_.end() ? nullptr : it->get();
}

double Band::rightEdge() const {
    // Goes by the geometry as set, not as laid out: an auto-sized label at left 40 with width 0
    // counts as 40.
    double edge = 0;
    for (const auto& item : items_)
        if (item->enabled)
            edge = std::max(edge, item->geometry.right());
    return edge;
}

Report::Report() : font(QStringLiteral("Arial"), 10) {
    ui::installFontSubstitutions(); // a report measures its texts with the fonts it will print with
    dateTimeText = [](const QDateTime& t) { return db::FormatSettings::formatDateTime(t); };
}

Band& Report::addBand(BandType type, const QString& name, double height) {
    return *bands_.emplace_back(std::make_unique<Band>(type, name, height));
}

// The first match wins. The layout looks bands up this way, so a second band of the same type is
// not printed.
Band* Report::band(BandType type) {
    for (const auto& b : bands_)
        if (b->type == type)
            return b.get();
    return nullptr;
}

Band* Report::band(const QString& name) {
    for (const auto& b : bands_)
        if (b->name == name)
            return b.get();
    return nullptr;
}

int QueryReportData::rowCount() const {
    // An inactive query counts as empty, which leaves printIfEmpty to decide whether a page is
    // made.
    return m_query.active() ? m_query.rowCount() : 0;
}

QString QueryReportData::text(int row, const QString& field) const {
    const int index = m_query.fieldIndex(field);
    return index < 0 ? QString() : ui::valueText(m_query.value(row, index));
}

QFont pixelFont(const QFont& font) {
    QFont scaled(font);
    // A font sized in pixels reports a point size of -1 and keeps its size. 10 pt gives 13.33,
    // rounded to 13.
    if (font.pointSizeF() > 0)
        scaled.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
    // Unhinted, so that the widths measured for the layout are those the printer draws.
    scaled.setHintingPreference(QFont::PreferNoHinting);
    return scaled;
}

} // namespace korva::report
