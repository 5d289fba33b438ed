#pragma once
// Column definitions and cell styles of the grid views.
#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace korva::db {
class Query;
}

namespace korva::ui {

/// One column of a grid view, bound to a field of the data set by name.
struct GridColumn {
    enum class Kind {
        Text,
        CheckBox, ///< checked when the value equals checkedValue (compared as text); null is unchecked
        Memo,     ///< long text painted on one line; full text as tooltip and in a multi-line editor
    };

    QString name; ///< the column's object name (view_RecursoNOME_API)
    QString caption;
    QString fieldName;
    int width = 64;
    bool visible = true;
    bool readOnly = false;
    Kind kind = Kind::Text;
    QVariant checkedValue = QStringLiteral("1");
    QVariant uncheckedValue = QStringLiteral("0");
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment headerAlignment = Qt::AlignCenter;
    QColor headerBackground; ///< invalid: the view's header colour
    QColor headerForeground;
    std::optional<QFont> headerFont;
    bool filterable = true; ///< offers a column filter when the view's filtering is on
    int band = 0;           ///< index of the band the column sits under

    static GridColumn text(QString name, QString caption, QString field, int width) {
        GridColumn c;
        c.name = std::move(name);
        c.caption = std::move(caption);
        c.fieldName = std::move(field);
        c.width = width;
        return c;
    }
    static GridColumn checkBox(QString name, QString field, int width = 20) {
        GridColumn c = text(std::move(name), {}, std::move(field), width);
        c.kind = Kind::CheckBox;
        c.filterable = false;
        c.alignment = Qt::AlignCenter;
        return c;
    }
    static GridColumn memo(QString name, QString caption, QString field, int width) {
        GridColumn c = text(std::move(name), std::move(caption), std::move(field), width);
        c.kind = Kind::Memo;
        return c;
    }
};

/// Colours and font of one cell, as the custom-draw callback may change them.
struct CellStyle {
    QColor background;
    QColor foreground;
    QFont font;
    /// The cell is on the current row but drawn in a colour of its own: outlined so the row shows.
    bool focusOutline = false;
};

/// What the custom-draw callback knows about the cell being drawn.
struct CellContext {
    const db::Query* query = nullptr;
    int dataRow = -1; ///< row of the data set
    int viewRow = -1;
    int column = -1;
    const GridColumn* definition = nullptr;
    bool selected = false; ///< the cell's row is the view's current (focused) row

    /// A value of the drawn row by field name (any field of the data set, shown or not).
    QVariant value(const QString& field) const;
    /// The drawn row's value as text ("" for null).
    QString text(const QString& field) const;
};

using CustomDraw = std::function<void(const CellContext& cell, CellStyle& style)>;

} // namespace korva::ui
