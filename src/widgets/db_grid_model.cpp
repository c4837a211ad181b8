/*
 * A Qt table model that reads each cell straight from an open Query, mapping each grid column to a
 * query field by its field name. setQuery, setColumns and refresh reset the model and re-cache the
 * row count inside that reset. refreshIfCountChanged resets only when the live count has moved.
 * rowValuesChanged repaints a single row. data serves display and edit text, spoken text looked up
 * per field, and alignment chosen by field type.
 */
#include "widgets/db_grid_model.h"

#include "data/query.h"

namespace korimo {
namespace {

// Only Integer and Float fields count as numeric; every other type is left-aligned.
bool isNumeric(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Float;
}

} // namespace

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void DbGridModel::setQuery(Query* query)
{
    beginResetModel();
    query_ = query;
    // The row count is re-read between begin and end of the reset, so the view only sees the new
    // count during a reset.
    rows_ = queryRows();
    endResetModel();
}

void DbGridModel::setColumns(const std::vector<DbGridColumn>& columns)
{
    beginResetModel();
    columns_ = columns;
    rows_ = queryRows();
    endResetModel();
}

void DbGridModel::setSpokenTexts(const QString& fieldName, std::map<QString, QString> spoken)
{
    // Replaces any earlier map for this field and emits nothing; the new texts are used on the
    // view's next read.
    spoken_[fieldName] = std::move(spoken);
}

int DbGridModel::fieldOf(int column) const
{
    if (query_ == nullptr || !query_->isOpen() || column < 0 || column >= static_cast<int>(columns_.size()))
        return -1;
    return query_->fieldIndex(columns_[static_cast<size_t>(column)].fieldName);
}

int DbGridModel::queryRows() const
{
    if (query_ == nullptr || !query_->isOpen())
        return 0;
    // A query in Insert state with 28 stored records gives 29 rows, the last being the new one.
    return query_->recordCount() + (query_->state() == Query::State::Insert ? 1 : 0);
}

void DbGridModel::refresh()
{
    beginResetModel();
    rows_ = queryRows();
    endResetModel();
}

bool DbGridModel::refreshIfCountChanged()
{
    // Equal counts emit nothing, so value edits within rows must go through rowValuesChanged.
    if (queryRows() == rows_)
        return false;
    refresh();
    return true;
}

void DbGridModel::rowValuesChanged(int row)
{
    // The check against the cached rows_ and a non-empty column list keeps both indexes inside the
    // model's bounds.
    if (row >= 0 && row < rows_ && !columns_.empty())
        emit dataChanged(index(row, 0), index(row, static_cast<int>(columns_.size()) - 1));
}

int DbGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int DbGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const
{
    // This checks the live count rather than rows_, so a row the view still lists after the query
    // shrank reads as empty.
    if (!index.isValid() || index.row() >= queryRows())
        return {};
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return query_->displayText(index.row(), field);
    case Qt::AccessibleTextRole: {
        const QString shown = query_->displayText(index.row(), field);
        const auto column = spoken_.find(columns_[static_cast<size_t>(index.column())].fieldName);
        if (column == spoken_.end())
            return shown;
        // Shown text with no entry in the field's map is spoken as it is shown.
        const auto it = column->second.find(shown);
        return it != column->second.end() ? it->second : shown;
    }
    case Qt::TextAlignmentRole:
        // Numbers line up on their last digit, as the classic grids show them.
        return static_cast<int>(isNumeric(query_->fieldType(field)) ? Qt::AlignRight : Qt::AlignLeft);
    default: return {};
    }
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= static_cast<int>(columns_.size()))
        return {};
    const DbGridColumn& c = columns_[static_cast<size_t>(section)];
    return c.title.isEmpty() ? c.fieldName : c.title;
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Whether a cell really takes typing is the grid's decision; the view only needs to know
    // that an editor may open on it.
    return Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

} // namespace korimo
