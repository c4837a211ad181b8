#pragma once

#include "widgets/db_grid.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <map>
#include <vector>

namespace korimo {

class Query;

// Reads straight from the Query: the view keeps no copy of the data. The row count is cached so
// that the view's idea of it changes only inside a reset, never behind its back. Only the grid
// uses it.
class DbGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DbGridModel(QObject* parent);

    void setQuery(Query* query);
    void setColumns(const std::vector<DbGridColumn>& columns);
    const std::vector<DbGridColumn>& columns() const { return columns_; }
    void setSpokenTexts(const QString& fieldName, std::map<QString, QString> spoken);

    // Field index of a grid column in the open query, -1 when absent or closed.
    int fieldOf(int column) const;
    // Rows the query shows now: the stored ones plus a new row being inserted.
    int queryRows() const;
    // Everything may have changed.
    void refresh();
    // Resets when the query's row count differs from the view's; true when it did.
    bool refreshIfCountChanged();
    void rowValuesChanged(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QPointer<Query> query_;
    std::vector<DbGridColumn> columns_;
    std::map<QString, std::map<QString, QString>> spoken_; // by field name: shown text → spoken
    int rows_ = 0;
};

} // namespace korimo
