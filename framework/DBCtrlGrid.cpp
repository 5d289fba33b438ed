/*
 * Shows a window of consecutive records starting at m_top, with one set of live controls that
 * moves to the current record's panel. Signals of the data source, the scroll bar and the setup
 * methods all lead to rebuild, which settles m_top and then has showRow fill each panel. Input
 * runs the other way: a mouse press on a panel sets the query's record number, and the view
 * follows when the data source reports the change.
 */
#include "framework/DBCtrlGrid.h"

#include "platform/app/Application.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>

namespace korva::framework {

using korva::db::Query;

namespace {

constexpr int kScrollWidth = 16;

} // namespace

DBCtrlGrid::DBCtrlGrid(QWidget* parent, int rowCount, QSize panelSize)
    : QWidget(parent), m_scroll(new QScrollBar(Qt::Vertical, this)) {
    setFixedSize(panelSize.width() + kScrollWidth, panelSize.height() * rowCount);
    setFocusPolicy(Qt::ClickFocus);
    for (int i = 0; i < rowCount; ++i) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("Panel_Linha%1").arg(i + 1));
        panel->setGeometry(0, i * panelSize.height(), panelSize.width(), panelSize.height());
        panel->installEventFilter(this);
        m_panels.push_back(panel);
    }
    m_scroll->setGeometry(panelSize.width(), 0, kScrollWidth, height());
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        m_top = value;
        rebuild();
    });
}

void DBCtrlGrid::setDataSource(korva::db::DataSource* source) {
    // Dropping the old connections first also keeps a source that is set twice from being
    // connected twice. With a null source, rebuild finds no rows and hides the panels and the live
    // controls.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &korva::db::DataSource::dataSetChanged, this, &DBCtrlGrid::rebuild);
        connect(source, &korva::db::DataSource::currentChanged, this, &DBCtrlGrid::rebuild);
        connect(source, &korva::db::DataSource::stateChanged, this, &DBCtrlGrid::rebuild);
        connect(source, &korva::db::DataSource::recordChanged, this, &DBCtrlGrid::rebuild);
    }
    rebuild();
}

void DBCtrlGrid::addControl(QWidget* control, const QRect& geometry, const QString& fieldName) {
    // The parent is the grid, not a panel, so one control can serve every row. The labels are made
    // here, one for each panel in panel order, and showRow relies on that index.
    control->setParent(this);
    Controle c{control, geometry, fieldName, {}};
    for (QWidget* panel : m_panels) {
        auto* label = new QLabel(panel);
        label->setGeometry(geometry);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setIndent(3);
        label->installEventFilter(this);
        c.labels.push_back(label);
    }
    m_controls.push_back(std::move(c));
    rebuild();
}

QWidget* DBCtrlGrid::panelOf(int row) const {
    const int panel = row - m_top;
    return panel >= 0 && panel < rowCount() ? m_panels[std::size_t(panel)] : nullptr;
}

// `control` is the position in the order of the addControl calls and must be valid, as it is not
// checked. Row -1, an inactive query, an unknown field and a null value all give an empty text.
QString DBCtrlGrid::cellText(int row, int control) const {
    const Query* query = m_source ? m_source->dataSet() : nullptr;
    if (!query || !query->active() || row < 0 || row >= query->rowCount())
        return {};
    const int index = query->fieldIndex(m_controls[std::size_t(control)].field);
    if (index < 0 || query->isNull(row, index))
        return {};
    return query->value(row, index).toString().trimmed();
}

void DBCtrlGrid::rebuild() {
    const Query* query = m_source ? m_source->dataSet() : nullptr;
    const int rows = query && query->active() ? query->rowCount() : 0;
    const int current = query && query->active() ? query->currentRow() : -1;
    const int maxTop = std::max(0, rows - rowCount());
    // Keep the current record in view; a scroll alone only moves the view.
    if (current >= 0 && sender() != m_scroll) {
        // With 4 panels and m_top 2, current row 9 moves the top to 9 - 4 + 1 = 6, the smallest
        // move that shows it. After the user has scrolled the current record away, the next data
        // signal brings it back.
        if (current < m_top)
            m_top = current;
        else if (current >= m_top + rowCount())
            m_top = current - rowCount() + 1;
    }
    // Pulls the view back when the record count shrinks: with 4 panels, going from 10 rows to 5
    // lowers the highest top from 6 to 1.
    m_top = std::clamp(m_top, 0, maxTop);
    {
        // setRange and setValue can both emit valueChanged, which would call rebuild again from
        // inside itself.
        const QSignalBlocker block(m_scroll);
        m_scroll->setRange(0, maxTop);
        m_scroll->setPageStep(rowCount());
        m_scroll->setValue(m_top);
    }
    // showRow shows and moves the live controls but does not hide them, so without this they would
    // stay over another record's panel.
    if (current < m_top || current >= std::min(rows, m_top + rowCount()))
        for (Controle& c : m_controls)
            c.widget->hide();
    for (int panel = 0; panel < rowCount(); ++panel)
        showRow(panel, m_top + panel < rows ? m_top + panel : -1, current);
}

// Row -1 stands for a panel past the last record, which is hidden along with its labels.
void DBCtrlGrid::showRow(int panel, int row, int current) {
    QWidget* target = m_panels[std::size_t(panel)];
    target->setVisible(row >= 0);
    for (std::size_t i = 0; i < m_controls.size(); ++i) {
        Controle& c = m_controls[i];
        QLabel* label = c.labels[std::size_t(panel)];
        if (row >= 0 && row == current) {
            // The live controls stay children of the grid, so moving them never takes their focus.
            label->hide();
            // The stored geometry is relative to a panel: with panels 20 high, a control at y 2
            // lands at y 42 on the third one.
            c.widget->setGeometry(c.geometry.translated(target->pos()));
            c.widget->show();
            c.widget->raise();
        } else {
            label->setText(cellText(row, int(i)));
            label->setVisible(row >= 0);
        }
    }
}

bool DBCtrlGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    for (int panel = 0; widget && panel < rowCount(); ++panel) {
        QWidget* p = m_panels[std::size_t(panel)];
        // Only panels and their direct children match. The live controls belong to the grid, so
        // presses on them do not change the record.
        if (widget != p && widget->parentWidget() != p)
            continue;
        // Taking the focus first makes an edited control write its text into the record it shows.
        setFocus(Qt::MouseFocusReason);
        Query* query = m_source ? m_source->dataSet() : nullptr;
        // Record numbers count from 1 and rows from 0: with m_top 5, a press on the third panel,
        // index 2, selects record 8.
        if (query && query->active())
            korva::app::Application::guard([&] { query->setRecNo(m_top + panel + 1); });
        // False lets the press continue to the widget as usual.
        return false;
    }
    return false;
}

} // namespace korva::framework
