#include "platform/ui/MasterDetailGrid.h"

namespace korva::ui {

MasterDetailGrid::MasterDetailGrid(QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_master(new GridView(this)), m_detail(new GridView(this)) {
    m_master->setObjectName(QStringLiteral("master"));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->hide();
    setChildrenCollapsible(false);
    connect(m_master->gridModel(), &GridModel::rowsRebuilt, this, &MasterDetailGrid::refreshDetail);
    connect(m_master->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MasterDetailGrid::refreshDetail);
    setStretchFactor(0, 3);
    setStretchFactor(1, 2);
}

void MasterDetailGrid::setLink(const QString& masterField, const QString& detailField) {
    m_masterField = masterField;
    m_detailField = detailField;
    refreshDetail();
}

void MasterDetailGrid::setDetailVisible(bool visible) {
    m_detail->setVisible(visible);
}

bool MasterDetailGrid::detailVisible() const {
    return !m_detail->isHidden();
}

QVariant MasterDetailGrid::masterKey(int masterRow) const {
    db::Query* query = m_master->query();
    const int field = query ? query->fieldIndex(m_masterField) : -1;
    return field >= 0 && masterRow >= 0 ? query->value(masterRow, field) : QVariant();
}

void MasterDetailGrid::refreshDetail() {
    if (m_detailField.isEmpty())
        return;
    db::Query* query = m_master->query();
    m_detail->gridModel()->restrictTo(m_detailField, masterKey(query ? query->currentRow() : -1));
}

std::vector<int> MasterDetailGrid::allDetailRows() const {
    std::vector<int> rows;
    const GridModel* detail = m_detail->gridModel();
    for (int masterRow : m_master->visibleRows())
        for (int row : detail->rowsWithKey(masterKey(masterRow)))
            if (detail->passesFilters(row))
                rows.push_back(row);
    return rows;
}

} // namespace korva::ui
