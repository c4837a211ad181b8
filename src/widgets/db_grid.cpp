#include "widgets/db_grid.h"

#include "core/error.h"
#include "data/query.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "widgets/db_grid_delegate.h"
#include "widgets/db_grid_guard.h"
#include "widgets/db_grid_indicator.h"
#include "widgets/db_grid_model.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>

#include <algorithm>

namespace korimo {
namespace {

QString messageOf(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

// Sets a flag for the lifetime of a scope, so that re-entered handlers can tell.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// DbGrid: set-up

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), model_(new DbGridModel(this)), delegate_(new DbGridDelegate(this))
{
    setModel(model_);
    setItemDelegate(delegate_);
    setVerticalHeader(new DbGridIndicator(this));
    // The grid draws its own current cell; Qt's selection and edit triggers stay out of the way
    // so that every move and every edit takes the grid's own path.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setAutoScroll(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(true);
    // Not clickable: a click on a title must not move the current cell.
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    fitRowHeight();

    connect(qApp, &QApplication::focusChanged, this, &DbGrid::applicationFocusChanged);
}

DbGrid::~DbGrid()
{
    // Children losing the focus while the grid is taken apart must not run the exit handling.
    disconnect(qApp, &QApplication::focusChanged, this, &DbGrid::applicationFocusChanged);
    for (const QMetaObject::Connection& c : query_connections_)
        disconnect(c);
}

void DbGrid::fitRowHeight()
{
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void DbGrid::setQuery(Query* query)
{
    for (const QMetaObject::Connection& c : query_connections_)
        disconnect(c);
    query_connections_.clear();
    query_ = query;
    if (query != nullptr) {
        query_connections_.push_back(
            connect(query, &Query::reset, this, [this] { guarded([this] { queryReset(); }); }));
        query_connections_.push_back(
            connect(query, &Query::currentChanged, this, [this] { guarded([this] { queryCurrentChanged(); }); }));
        query_connections_.push_back(
            connect(query, &Query::rowChanged, this, [this] { guarded([this] { queryRowChanged(); }); }));
        query_connections_.push_back(connect(query, &QObject::destroyed, this, [this] {
            query_ = nullptr;
            model_->setQuery(nullptr);
            syncCurrent();
        }));
    }
    model_->setQuery(query);
    syncCurrent();
}

void DbGrid::setColumns(const std::vector<DbGridColumn>& columns)
{
    if (isEditing())
        closeEditorDiscarding();
    model_->setColumns(columns);
    for (size_t i = 0; i < columns.size(); ++i)
        setColumnWidth(static_cast<int>(i), columns[i].width);
    current_column_ = std::clamp(current_column_, 0, std::max(0, columnCount() - 1));
    syncCurrent();
}

void DbGrid::setSpokenTexts(const QString& fieldName, std::map<QString, QString> spoken)
{
    model_->setSpokenTexts(fieldName, std::move(spoken));
}

const std::vector<DbGridColumn>& DbGrid::columns() const
{
    return model_->columns();
}

const DbGridColumn& DbGrid::column(int index) const
{
    return model_->columns().at(static_cast<size_t>(index));
}

int DbGrid::columnCount() const
{
    return static_cast<int>(model_->columns().size());
}

void DbGrid::setReadOnly(bool readOnly)
{
    read_only_ = readOnly;
    if (editor_ != nullptr)
        editor_->setReadOnly(!columnEditable(current_column_));
}

void DbGrid::setAlwaysShowSelection(bool on)
{
    always_show_selection_ = on;
    viewport()->update();
}

void DbGrid::setCurrentColumn(int column)
{
    if (column < 0 || column >= columnCount() || column == current_column_)
        return;
    if (isEditing() && !closeEditorWritingText())
        return;
    current_column_ = column;
    syncCurrent();
    if (on_col_enter_)
        guarded([&] { on_col_enter_(column); });
}

QString DbGrid::currentFieldName() const
{
    if (current_column_ < 0 || current_column_ >= columnCount())
        return {};
    return column(current_column_).fieldName;
}

// ---------------------------------------------------------------------------------------------
// Query shortcuts

bool DbGrid::queryOpen() const
{
    return query_ != nullptr && query_->isOpen();
}

int DbGrid::rowCount() const
{
    return model_->queryRows();
}

int DbGrid::currentRow() const
{
    return queryOpen() ? query_->currentIndex() : -1;
}

int DbGrid::fieldOf(int column) const
{
    return model_->fieldOf(column);
}

bool DbGrid::canModify() const
{
    return !read_only_ && queryOpen() && query_->isUpdatable();
}

bool DbGrid::columnEditable(int column) const
{
    return canModify() && column >= 0 && column < columnCount() && !this->column(column).readOnly
        && fieldOf(column) >= 0;
}

bool DbGrid::untouchedNewRow() const
{
    return queryOpen() && query_->state() == Query::State::Insert && !query_->isModified();
}

// ---------------------------------------------------------------------------------------------
// Focus

void DbGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    syncCurrent();
}

void DbGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

bool DbGrid::hasFocusInside() const
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == this || isAncestorOf(focus));
}

void DbGrid::applicationFocusChanged(QWidget* old, QWidget* now)
{
    const bool wasInside = old != nullptr && (old == this || isAncestorOf(old));
    const bool isInside = now != nullptr && (now == this || isAncestorOf(now));
    if (wasInside != isInside)
        viewport()->update();
    // Only a move to another control of the same window leaves the grid: a message box or a
    // menu taking the focus for a moment does not.
    if (!wasInside || isInside || now == nullptr || now->window() != window())
        return;
    guarded([this] { exitGrid(); });
}

bool DbGrid::exitGrid()
{
    if (in_exit_)
        return true;
    FlagScope scope(in_exit_);
    if (isEditing() && !closeEditorWritingText()) {
        // The text was refused: the user stays in the grid to correct it.
        if (isEditing())
            editor_->setFocus();
        return false;
    }
    if (untouchedNewRow())
        query_->cancel();
    if (on_exit_)
        on_exit_();
    return true;
}

bool DbGrid::leave()
{
    if (!isEditing() && !hasFocusInside())
        return true;
    bool left = false;
    guarded([this, &left] { left = exitGrid(); });
    return left && !isEditing();
}

// ---------------------------------------------------------------------------------------------
// Following the query

void DbGrid::queryReset()
{
    model_->refresh();
    syncCurrent();
}

void DbGrid::queryCurrentChanged()
{
    model_->refreshIfCountChanged();
    syncCurrent();
}

void DbGrid::queryRowChanged()
{
    if (!model_->refreshIfCountChanged())
        model_->rowValuesChanged(currentRow());
    syncCurrent();
}

void DbGrid::syncCurrent()
{
    const int row = currentRow();
    QModelIndex target;
    if (row >= 0 && row < model_->rowCount() && current_column_ < model_->columnCount())
        target = model_->index(row, current_column_);
    const bool moved = currentIndex() != target;
    if (moved) {
        FlagScope scope(syncing_);
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    }
    // Only a move of the current cell brings it into view. The focus coming back, a stored row or
    // a repaint leave the view where the user scrolled it: a click that gives the grid the focus
    // must land on the cell that was under the pointer, not on one the view jumped to meanwhile.
    if (moved && target.isValid())
        scrollTo(target);
    viewport()->update();
    verticalHeader()->viewport()->update();
    tellChangedCurrentCell();
}

void DbGrid::tellChangedCurrentCell()
{
    const QModelIndex current = currentIndex();
    const QString text = current.isValid() ? current.data(Qt::AccessibleTextRole).toString() : QString();
    const bool sameCell = current.isValid() && current.row() == told_row_ && current.column() == told_column_;
    const bool changed = sameCell && text != told_text_;
    told_row_ = current.isValid() ? current.row() : -1;
    told_column_ = current.isValid() ? current.column() : -1;
    told_text_ = text;
    if (!changed || !QAccessible::isActive())
        return;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(this);
    QAccessibleInterface* cell = table != nullptr && table->tableInterface() != nullptr
        ? table->tableInterface()->cellAt(current.row(), current.column())
        : nullptr;
    if (cell == nullptr)
        return;
    QAccessibleEvent renamed(cell, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

QModelIndex DbGrid::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // The view never moves by itself; when it asks, the answer is the query's current row.
    const int row = currentRow();
    if (row < 0 || row >= model_->rowCount())
        return {};
    return model_->index(row, current_column_);
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Another cell: a character it refuses is told again.
    refusal_told_ = false;
    if (!syncing_ && current.isValid() && current.row() != currentRow()) {
        // Something inside the view moved its cursor: the query's current row decides.
        QMetaObject::invokeMethod(
            this, [this] { syncCurrent(); }, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void DbGrid::prepareCell(DbGridDrawCell& cell) const
{
    const bool current = cell.row == currentRow() && cell.column == current_column_;
    cell.focused = current && hasFocusInside();
    cell.selected = current && (cell.focused || always_show_selection_);
    const QPalette& colours = palette();
    cell.background = colours.color(cell.selected ? QPalette::Highlight : QPalette::Base);
    cell.text = colours.color(cell.selected ? QPalette::HighlightedText : QPalette::Text);
    if (!on_draw_cell_ || query_ == nullptr)
        return;
    try {
        // While the handler runs, recNo() answers the painted row.
        Query::PaintScope scope(*query_, cell.row);
        on_draw_cell_(cell);
    } catch (const std::exception& e) {
        // Never a message box in the middle of painting: report it once the paint is over.
        auto* self = const_cast<DbGrid*>(this);
        const QString text = messageOf(e);
        QMetaObject::invokeMethod(
            self, [self, text] { self->reportError(Error(text)); }, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------------
// Errors

void DbGrid::reportError(const std::exception& error)
{
    try {
        if (on_error_)
            on_error_(error);
        else
            showUncaughtError(this, error); // as every window of the program shows it
    } catch (...) {
        // The error handler failed as well; nothing is left that could tell the user.
        qWarning("DbGrid: an error could not be reported: %s", error.what());
    }
}

void DbGrid::showInvalidValue(const std::exception& error)
{
    try {
        platform::dialogs().message(this, messageOf(error));
    } catch (...) {
        qWarning("DbGrid: a message could not be shown: %s", error.what());
    }
}

} // namespace korimo
