#pragma once
// A control grid: the records of a data source in a column of equal row panels. The current record's
// panel holds the live data controls; the other panels show the same fields as plain texts, and a
// click on one makes its record current.
#include "platform/db/DataSource.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QScrollBar;

namespace korva::framework {

class DBCtrlGrid : public QWidget {
    Q_OBJECT
public:
    DBCtrlGrid(QWidget* parent, int rowCount, QSize panelSize);

    void setDataSource(korva::db::DataSource* source);
    /// Places a data control on every row panel at `geometry`; it shows `fieldName`.
    void addControl(QWidget* control, const QRect& geometry, const QString& fieldName);

    int rowCount() const { return int(m_panels.size()); }
    /// The data row shown in the first panel.
    int topRow() const { return m_top; }
    /// The panel showing data row `row`; null when it is not in view.
    QWidget* panelOf(int row) const;
    /// Text a panel shows for a field of a row that is not current.
    QString cellText(int row, int control) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Controle {
        QWidget* widget;
        QRect geometry;
        QString field;
        std::vector<QLabel*> labels; ///< one per panel
    };
    void rebuild();
    void showRow(int panel, int row, int current);

    QPointer<korva::db::DataSource> m_source;
    std::vector<QWidget*> m_panels;
    std::vector<Controle> m_controls;
    QScrollBar* m_scroll;
    int m_top = 0;
};

} // namespace korva::framework
