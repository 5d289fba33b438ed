/*
 * Paints the button icons from vector shapes at run time and supplies the fonts and the colour
 * conversion that go with them. glyphIcon() drives the drawing: for two pixel sizes it has
 * glyphImage() set up a scaled painter, drawGlyph() paint the shape, and greyed() derive the
 * disabled look from the finished image. Nothing is cached, so a call paints its icon afresh.
 * Pixmaps need a running QGuiApplication, so icons cannot be made before it exists.
 */
#include "platform/ui/Style.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace korva::ui {

// Red sits in the lowest byte, the reverse of Qt's own QRgb order. For 0x00C08040 the masks give
// red 0x40, green 0x80 and blue 0xC0; bits above the 24th are dropped and the colour is opaque.
QColor fromTColor(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

QFont namedFont(const QString& family, double pointSize, bool bold) {
    QFont font(family);
    // This replaces the single family set by the constructor. Qt tries the names in order, so the
    // requested family must stay first.
    font.setFamilies({family, QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QFont platformFont(double pointSize, bool bold) {
    return namedFont(QStringLiteral("MS Sans Serif"), pointSize, bold);
}

namespace {

// Every glyph is drawn in a 16 x 16 box; the painter is scaled to the requested size.
void drawGlyph(QPainter& p, Glyph glyph, const QColor& ink, const QColor& accent) {
    // Cases below change the pen and brush without restoring them. That is harmless because
    // glyphImage() makes a painter for one glyph and then drops it; drawing two glyphs with one
    // painter is still possible since both are reset here.
    const QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Exit:
        p.drawRect(QRectF(2, 2, 8, 12));
        p.setPen(QPen(accent, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7, 8), QPointF(14, 8));
        p.drawLine(QPointF(11, 5), QPointF(14, 8));
        p.drawLine(QPointF(11, 11), QPointF(14, 8));
        break;
    case Glyph::New:
    case Glyph::Insert:
        p.drawPolygon(QPolygonF({{3, 1.5}, {10, 1.5}, {13, 4.5}, {13, 14.5}, {3, 14.5}}));
        p.setPen(QPen(accent, 1.8));
        p.drawLine(QPointF(8, 6), QPointF(8, 12));
        p.drawLine(QPointF(5, 9), QPointF(11, 9));
        break;
    case Glyph::Edit:
        p.drawRect(QRectF(2, 3, 9, 11));
        p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 11), QPointF(14, 3));
        break;
    case Glyph::Delete:
    case Glyph::Remove:
        p.setPen(QPen(accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
        break;
    case Glyph::Find:
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case Glyph::Filter:
        p.setBrush(accent);
        p.drawPolygon(QPolygonF({{2, 2}, {14, 2}, {9.5, 8}, {9.5, 14}, {6.5, 12}, {6.5, 8}}));
        break;
    case Glyph::Print:
        p.drawRect(QRectF(4, 1.5, 8, 4));
        p.setBrush(accent);
        p.drawRect(QRectF(1.5, 5.5, 13, 6));
        // The white sheet must come last: it spans y 9.5 to 14.5 and covers the lower part of the
        // body, which ends at 11.5.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 9.5, 8, 5));
        break;
    case Glyph::Save:
        p.drawRect(QRectF(2, 2, 12, 12));
        p.setBrush(accent);
        p.drawRect(QRectF(5, 2, 6, 4));
        p.drawRect(QRectF(4, 9, 8, 5));
        break;
    case Glyph::Ok:
        p.setPen(QPen(QColor(0, 128, 0), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{2.5, 8.5}, {6.5, 12.5}, {13.5, 3.5}}));
        break;
    case Glyph::Cancel:
        p.setPen(QPen(QColor(192, 0, 0), 1.6));
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
        break;
    case Glyph::Execute:
        p.setBrush(QColor(0, 128, 0));
        p.setPen(QPen(ink, 1));
        p.drawPolygon(QPolygonF({{4, 2}, {13, 8}, {4, 14}}));
        break;
    case Glyph::SelectAll:
    case Glyph::UnselectAll:
    case Glyph::InvertSelection:
        for (int i = 0; i < 3; ++i) {
            // Three rows 4.6 units apart put the boxes at y 1.5, 6.1 and 10.7; the last ends at
            // 14.7, still inside the 16-unit box.
            const QRectF box(2, 1.5 + i * 4.6, 4, 4);
            p.drawRect(box);
            // SelectAll marks all three boxes, InvertSelection the middle one, and UnselectAll
            // falls through with none.
            const bool checked = glyph == Glyph::SelectAll || (glyph == Glyph::InvertSelection && i == 1);
            if (checked)
                p.fillRect(box.adjusted(1, 1, -1, -1), accent);
            p.drawLine(QPointF(8, box.center().y()), QPointF(14, box.center().y()));
        }
        break;
    case Glyph::Table:
    case Glyph::Details:
        p.drawRect(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(2, 6), QPointF(14, 6));
        p.drawLine(QPointF(2, 10), QPointF(14, 10));
        p.drawLine(QPointF(6, 2), QPointF(6, 14));
        // The band ends at y 5.2, above the first grid line at 6, so it fills the header row
        // without touching the grid.
        if (glyph == Glyph::Details)
            p.fillRect(QRectF(2.8, 2.8, 10.4, 2.4), accent);
        break;
    case Glyph::Clear:
        p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Glyph::Clock:
        p.drawEllipse(QRectF(2, 2, 12, 12));
        p.drawLine(QPointF(8, 8), QPointF(8, 4.5));
        p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
        break;
    case Glyph::Calendar:
        p.drawRect(QRectF(2, 3, 12, 11));
        p.fillRect(QRectF(2, 3, 12, 3), accent);
        p.fillRect(QRectF(9, 9, 3, 3), ink);
        break;
    }
}

QImage glyphImage(Glyph glyph, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before painting.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 16.0 keeps the fraction: size 12 gives 0.75, where integer division would give
    // 0. Pen widths scale too, so a 1.6 pen is 3.2 pixels wide at size 32.
    p.scale(size / 16.0, size / 16.0);
    drawGlyph(p, glyph, QColor(32, 32, 64), navy());
    return image;
}

// The disabled image is the normal one in light grey, keeping its shape and transparency.
QImage greyed(QImage image) {
    // The premultiplied format stores colours already multiplied by alpha; plain ARGB32 lets the
    // loop write a grey and keep alpha as it is, so smoothed edges stay correct.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Maps brightness 0..255 to 128..255, so the darkest result is mid grey. Navy (0, 0,
            // 128) has qGray 20 and becomes 128 + 10 = 138.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

} // namespace

QIcon glyphIcon(Glyph glyph, int size) {
    QIcon icon;
    // The null icon lets a button without a glyph show no picture.
    if (glyph == Glyph::None)
        return icon;
    // Drawn again at twice the size: sharp at a scale factor of 2.
    for (const int pixels : {size, 2 * size}) {
        const QImage normal = glyphImage(glyph, pixels);
        icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        // Without a Disabled pixmap Qt would derive one through the widget style, and the look
        // would vary with that style.
        icon.addPixmap(QPixmap::fromImage(greyed(normal)), QIcon::Disabled);
    }
    return icon;
}

} // namespace korva::ui
