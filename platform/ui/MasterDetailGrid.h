#pragma once
// Master and detail levels of one grid: the master view on top and, beneath it, the detail view
// showing the detail rows of the master's current row (linked by key fields). Each level is a widget
// holding its view; the detail level stays hidden until setDetailVisible(true). Both views keep their
// own column filters and sorts.
//
// "Every detail row the grid shows" (the level expanded under every master row) is allDetailRows():
// the detail rows of each master row the master view shows, in master display order, passing the
// detail filters.
#include "platform/ui/GridView.h"

#include <QSplitter>

namespace korva::ui {

class MasterDetailGrid : public QSplitter {
    Q_OBJECT
public:
    explicit MasterDetailGrid(QWidget* parent = nullptr);

    GridView* master() const { return m_master; }
    GridView* detail() const { return m_detail; }
    /// The containers of the two views (name them after the system's levels).
    QWidget* masterLevel() const { return m_masterLevel; }
    QWidget* detailLevel() const { return m_detailLevel; }
    /// Detail rows belong to the master row whose `masterField` equals their `detailField`.
    void setLink(const QString& masterField, const QString& detailField);
    void setDetailVisible(bool visible);
    bool detailVisible() const;
    /// Detail rows under every master row the master view shows (see above).
    std::vector<int> allDetailRows() const;
    /// Re-reads the master's current key (after the detail data set was reopened).
    void refreshDetail();

private:
    QVariant masterKey(int masterRow) const;

    QWidget* m_masterLevel;
    QWidget* m_detailLevel;
    GridView* m_master;
    GridView* m_detail;
    QString m_masterField;
    QString m_detailField;
};

} // namespace korva::ui
