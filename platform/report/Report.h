#pragma once
// Banded report model: page settings in millimetres, bands and items positioned in report pixels
// (1/96 inch). The model is laid out without painting (ReportLayout.h) and painted by ReportPrinter.h.
//
// Typical use:
//   Report r;                                        // A4 portrait, 10 mm margins, Arial 10 pt
//   Band& header = r.addBand(BandType::PageHeader, "QRBand2", 56);
//   header.add(Item::label("QRLabel1", "Título", 0, 26)).alignToBand = BandAlign::Right;
//   Band& detail = r.addBand(BandType::Detail, "DetailBand1", 17);
//   detail.add(Item::dataText("QRDBText1", "NOME", 1, 0, 120));
//   r.setData(std::make_shared<MyRows>());
//   savePdf(r, "/tmp/out.pdf");
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korva::db {
class Query;
}

namespace korva::report {

/// Report pixels per millimetre: positions and sizes of bands and items are 1/96 inch.
constexpr double kPixelsPerMm = 96.0 / 25.4;
inline double mmToPixels(double mm) {
    return mm * kPixelsPerMm;
}

enum class Orientation { Portrait, Landscape };

/// Paper, orientation and margins, all in millimetres.
struct PageSettings {
    QPageSize::PageSizeId paper = QPageSize::A4;
    Orientation orientation = Orientation::Portrait;
    QMarginsF marginsMm{10, 10, 10, 10};

    /// Paper size in millimetres as oriented (A4 portrait 210 x 297).
    QSizeF paperSizeMm() const;
    QSizeF paperSizePixels() const;
    /// Width between the left and right margins: the width of every band (718 for A4 portrait).
    double printableWidth() const;
    double printableHeight() const;
};

enum class ItemKind { Label, DataText, Picture, Line, SystemData };
enum class SystemDataKind { DateTime, PageNumber };
/// Placement of an item relative to its band, overriding its left position.
enum class BandAlign { None, Left, Right, Center };

/// One printable element of a band. Geometry is relative to the band's top-left corner.
struct Item {
    QString name;
    ItemKind kind = ItemKind::Label;
    QRectF geometry;
    QString caption; ///< Label text
    QString field;   ///< DataText: field of the report's data
    SystemDataKind systemData = SystemDataKind::DateTime;
    QImage picture; ///< Picture: drawn scaled into the geometry when stretch
    bool stretch = true;
    Qt::Alignment alignment = Qt::AlignLeft; ///< text alignment inside the item
    BandAlign alignToBand = BandAlign::None;
    bool autoSize = false;     ///< width follows the text; a text too wide for its item takes more lines
    std::optional<QFont> font; ///< the report's font when unset
    QColor color = Qt::black;
    QColor background; ///< invalid: transparent
    Qt::Orientation lineOrientation = Qt::Horizontal;
    double penWidth = 1;
    bool enabled = true;
    int tag = 0;

    static Item label(const QString& name, const QString& caption, double left, double top);
    static Item dataText(const QString& name, const QString& field, double left, double top, double width);
    static Item system(const QString& name, SystemDataKind kind, double left, double top);
    static Item image(const QString& name, const QRectF& geometry);
    static Item line(const QString& name, double left, double top, double width);
};

enum class BandType { PageHeader, ColumnHeader, Detail, PageFooter };

class Band {
public:
    Band(BandType type, QString name, double height);

    BandType type;
    QString name;
    double height;
    QColor color;         ///< invalid: transparent
    bool topLine = false; ///< a line drawn along the band's top edge
    bool enabled = true;

    /// Adds an item; the reference stays valid until the item is removed.
    Item& add(Item item);
    void remove(const Item* item);
    Item* find(const QString& name);
    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }
    /// Right edge of the rightmost enabled item, 0 when the band is empty.
    double rightEdge() const;

private:
    std::vector<std::unique_ptr<Item>> items_;
};

/// Rows a report prints: one detail band per row, texts by field name.
class ReportData {
public:
    virtual ~ReportData() = default;
    virtual int rowCount() const = 0;
    virtual QString text(int row, const QString& field) const = 0;
};

class Report {
public:
    Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    PageSettings page;
    QFont font; ///< Arial 10 pt
    QString title = QStringLiteral("Visualização");
    bool printIfEmpty = true;
    bool firstPageHeader = true;
    bool lastPageFooter = true;

    /// Runs once before each layout (preview, print, PDF).
    std::function<void(Report&)> beforePrint;
    /// Runs before a band is placed on a page.
    std::function<void(Band&)> beforeBandPrint;
    /// Clock and text of the date-time system data (the format settings by default); a fixed clock
    /// makes output reproducible.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    std::function<QString(const QDateTime&)> dateTimeText;

    Band& addBand(BandType type, const QString& name, double height);
    Band* band(BandType type);
    Band* band(const QString& name);
    const std::vector<std::unique_ptr<Band>>& bands() const { return bands_; }
    /// Switches paper orientation; bands take the new printable width.
    void setOrientation(Orientation orientation) { page.orientation = orientation; }
    double bandWidth() const { return page.printableWidth(); }

    void setData(std::shared_ptr<const ReportData> data) { data_ = std::move(data); }
    const ReportData* data() const { return data_.get(); }

private:
    std::vector<std::unique_ptr<Band>> bands_;
    std::shared_ptr<const ReportData> data_;
};

/// The rows of a query as report data: every row of the data set as it stands (filtered or sorted
/// by its SQL), values shown as views show them.
class QueryReportData : public ReportData {
public:
    explicit QueryReportData(const db::Query& query) : m_query(query) {}
    int rowCount() const override;
    QString text(int row, const QString& field) const override;

private:
    const db::Query& m_query;
};

/// A font scaled to report pixels (points at 96 dpi), the size layout and painting both use.
QFont pixelFont(const QFont& font);

} // namespace korva::report
