#include "platform/ui/MasterDetailGrid.h"

#include <QVBoxLayout>

namespace korva::ui {
namespace {

QWidget* level(QSplitter* grid, const QString& name, GridView* view) {
    auto* container = new QWidget(grid);
    container->setObjectName(name);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    grid->addWidget(container);
    return container;
}

} // namespace

MasterDetailGrid::MasterDetailGrid(QWidget* parent)
    : QSplitter(Qt::Vertical, parent), m_master(new GridView), m_detail(new GridView) {
    m_master->setObjectName(QStringLiteral("master"));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_masterLevel = level(this, QStringLiteral("masterLevel"), m_master);
    m_detailLevel = level(this, QStringLiteral("detailLevel"), m_detail);
    m_detailLevel->hide();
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
    m_detailLevel->setVisible(visible);
}

bool MasterDetailGrid::detailVisible() const {
    return !m_detailLevel->isHidden();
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
