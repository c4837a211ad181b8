#include "app/main_window.h"

#include "analysis/analysis_window.h"
#include "app/icons.h"
#include "app/skin.h"
#include "backup/sys_data_bak.h"
#include "backup/working_database.h"
#include "chart/chart.h"
#include "chart/curve.h"
#include "curve/chart_output.h"
#include "curve/draw_command.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/values.h"
#include "platform/dialogs.h"
#include "platform/end_request.h"
#include "platform/fonts.h"
#include "platform/guard.h"
#include "platform/ini_file.h"
#include "platform/placement.h"
#include "platform/shell.h"
#include "platform/warm_up.h"
#include "privacy/password_window.h"
#include "records/grid_statements.h"
#include "records/record_editing.h"
#include "update/update_window.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace korimo {
namespace {

const QColor kCurrentCellColour(166, 202, 240); // sky blue
const QColor kEvenRowColour(227, 223, 224);

QString withSeparator(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

const QString TFrm_Main::kDefaultUpdateHost = QStringLiteral("127.0.0.1:8765/korimo");

const QString TFrm_Main::kGrid1Hint = QStringLiteral(
    "“起始日期”格式如：“2010-01-01”，或2010/01/01，即同你的电脑日期格式一致\n"
    "“天数”为整数如：28\n"
    "点击鼠标右键切换“开启”或“关闭”提示");

const QString TFrm_Main::kGrid2Hint = QStringLiteral("“体温”为数字，如“36.5”，不要输入非数字字符\n"
                                                     "“月经”和“同房”直接在表格中点击就可切换“是(√)”或“否(－)”\n"
                                                     "点击鼠标右键切换“开启”或“关闭”提示");

TFrm_Main::TFrm_Main(const QString& appPath, QWidget* parent) : TFrm_Main(appPath, appPath, parent)
{
}

TFrm_Main::TFrm_Main(const QString& appPath, const QString& dataPath, QWidget* parent)
    : TFrm_Main(appPath, dataPath, parent, ControlsOnly{})
{
    guarded(nullptr, [this] { FormCreate(); });
}

std::unique_ptr<TFrm_Main> TFrm_Main::startUp(const QString& appPath, const QString& dataPath,
                                              const std::function<bool()>& ready)
{
    std::unique_ptr<TFrm_Main> window(new TFrm_Main(appPath, dataPath, nullptr, ControlsOnly{}));
    // Half of the first paint is loading the faces and glyphs it draws, Han characters above all:
    // done now, beside the key derivation, that paint only draws once the key is there.
    platform::warmFirstPaint(*window);
    Chart::warmMarkFaces();
    if (!ready())
        return nullptr;
    guarded(nullptr, [&window] { window->FormCreate(); });
    return window;
}

TFrm_Main::TFrm_Main(const QString& appPath, const QString& dataPath, QWidget* parent, ControlsOnly)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::MSWindowsFixedSizeDialogHint),
      AppPath(appPath), DataPath(dataPath)
{
    setObjectName(QStringLiteral("Frm_Main"));
    setWindowTitle(QStringLiteral("Korimo"));
    setWindowIcon(applicationIcon());
    QFont font = platform::lookFont(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(865, 682);

    Q1 = new Query(Conn, this);
    Q2 = new Query(Conn, this);
    Q1->setObjectName(QStringLiteral("Q1"));
    Q2->setObjectName(QStringLiteral("Q2"));
    // However the cycles grid stores a row, it never stores a length no cycle can have.
    Q1->setPostCheck(records::checkCycleRow);

    createControls();
    wireHandlers();
}

TFrm_Main::~TFrm_Main()
{
    // The grids follow their queries: let them go first.
    delete DBGrid1;
    delete DBGrid2;
    // Closing the window stored what was typed; a window taken down without being closed (a
    // test's) gives up what is pending rather than throw from a destructor.
    for (Query* q : {Q1, Q2})
        q->cancel();
    Conn.disconnect();
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TFrm_Main::FormCreate()
{
    AppPath = withSeparator(AppPath);
    DataPath = withSeparator(DataPath);
    DataFile = dataFilePath(DataPath);
    DemoDataFile = demoDataFilePath(AppPath);
    Conn.setConnectionString(BuildConnectionString(DataFile));
    Conn.connect();

    const QString ini = AppPath + QStringLiteral("Version.ini");
    UpdateHost = platform::readIniString(ini, QStringLiteral("Host"), QStringLiteral("Host"));
    if (UpdateHost.isEmpty())
        UpdateHost = kDefaultUpdateHost;
    AppVersion = platform::readIniString(ini, QStringLiteral("Ver"), QStringLiteral("Ver"));
    if (AppVersion.isEmpty())
        AppVersion = QStringLiteral("2.0");

    setWindowTitle(QStringLiteral("Korimo--V") + AppVersion);
    DBGrid1->setReadOnly(!Conn.isWritable());
    DBGrid2->setReadOnly(!Conn.isWritable());
    // A working file that cannot be written is still shown; that nothing can be stored is said
    // here once, and again by every command that would store.
    if (!Conn.isWritable())
        platform::dialogs().message(
            this,
            QStringLiteral("不能写入数据文件（%1）：它或它所在的文件夹是只读的，或者您没有写入的权限。"
                           "Korimo 只显示其中的数据，所做的修改不能保存。")
                .arg(DataFile));
}

void TFrm_Main::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_once_)
        return;
    shown_once_ = true;
    platform::placeOnScreen(*this);
    guarded(this, [this] { FormShow(); });
}

void TFrm_Main::FormShow()
{
    Q1->close();
    Q1->setSql(records::cyclesGridSql());
    Q1->open();
    DBGrid1CellClick(0);
}

// ---------------------------------------------------------------------------------------------
// Grid presentation

void TFrm_Main::paintRow(const Query& query, DbGridDrawCell& cell) const
{
    // The rows have colours of their own: so has their text, or a desktop's light text would
    // stand on them.
    cell.text = cellText();
    if (cell.selected) {
        cell.background = kCurrentCellColour;
        return;
    }
    const int number = query.recNo(); // the painted row's number while the grid paints
    if (number == -1 || number % 2 != 0)
        cell.background = threeDLight();
    else
        cell.background = kEvenRowColour;
}

void TFrm_Main::DBGrid1DrawColumnCell(DbGridDrawCell& cell)
{
    paintRow(*Q1, cell);
}

void TFrm_Main::DBGrid2DrawColumnCell(DbGridDrawCell& cell)
{
    paintRow(*Q2, cell);
}

bool TFrm_Main::swallowDownOnLastRow(const Query& query, const QKeyEvent& event) const
{
    // The grid would append an empty row on Down at the last row; the lists grow only through
    // the commands.
    return event.key() == Qt::Key_Down && query.isOpen() && query.recNo() >= query.recordCount();
}

bool TFrm_Main::DBGrid1KeyDown(const QKeyEvent& event)
{
    return swallowDownOnLastRow(*Q1, event);
}

bool TFrm_Main::DBGrid2KeyDown(const QKeyEvent& event)
{
    return swallowDownOnLastRow(*Q2, event) || spaceTogglesFlag(event);
}

// ---------------------------------------------------------------------------------------------
// Cycles, day records and the draw command

bool TFrm_Main::demonstrationRefuses()
{
    if (CheckBox1->isChecked()) {
        platform::dialogs().message(this, QStringLiteral("演示数据中不允许此操作！"));
        return true;
    }
    if (Conn.isConnected() && !Conn.isWritable()) {
        platform::dialogs().message(this, QStringLiteral("数据文件是只读的，修改不能保存！"));
        return true;
    }
    return false;
}

records::CycleContext TFrm_Main::cycleContext()
{
    return {Conn, *Q1, *Q2, [this] { DBGrid1CellClick(0); }, [this](qint64 id) { cycleDeleted(id); }};
}

void TFrm_Main::cycleDeleted(qint64 id)
{
    if (id != drawn_cycle_)
        return;
    Q2->close();
    clearChart();
    drawn_cycle_ = 0;
}

void TFrm_Main::clearChart()
{
    clearCurve(*DBChart1);
    drawn_.reset();
    LabelState->clear();
    describeChart();
}

void TFrm_Main::describeChart()
{
    QString text = drawn_ ? describeCurve(*drawn_, *DBChart1) : noCurveDescription();
    // What the line above the chart says, for whoever cannot see it.
    if (LabelState->isVisibleTo(this) && !LabelState->text().isEmpty())
        text += QStringLiteral("周期状态：") + LabelState->text() + QStringLiteral("。");
    DBChart1->setAccessibleDescription(text);
}

bool TFrm_Main::storePendingEdits()
{
    // Nothing is ever stored into the demonstration file; its grids take no typing anyway.
    const bool demonstration = Conn.isReadOnly();
    for (DbGrid* grid : {DBGrid1, DBGrid2}) {
        if (demonstration)
            grid->discardPendingEdit();
        else if (!grid->storePendingEdit())
            return false;
    }
    return true;
}

bool TFrm_Main::letGridsGo()
{
    return DBGrid1->leave() && DBGrid2->leave();
}

void TFrm_Main::closeEvent(QCloseEvent* event)
{
    bool stored = false;
    guarded(this, [&] { stored = storePendingEdits(); });
    if (!stored && platform::endRequested()) {
        // The program is asked to end (a shutdown will not wait): each grid stores what it can,
        // and what it refuses cannot be stored.
        for (DbGrid* grid : {DBGrid1, DBGrid2})
            if (!grid->storePendingEdit())
                grid->discardPendingEdit();
        stored = true;
    }
    if (!stored) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TFrm_Main::DBGrid1CellClick(int /*column*/)
{
    if (records::currentCycleId(*Q1) != 0)
        Button5Click();
}

void TFrm_Main::Button1Click()
{
    if (demonstrationRefuses())
        return;
    records::addCycle(*Q1);
}

void TFrm_Main::Button2Click()
{
    if (demonstrationRefuses())
        return;
    records::saveCycle(this, cycleContext());
}

void TFrm_Main::Button3Click()
{
    if (demonstrationRefuses())
        return;
    records::deleteCycle(this, cycleContext());
    // With the last cycle gone nothing is selected any more: the chart must not go on showing it.
    if (Q1->isOpen() && Q1->rowCount() == 0)
        clearChart();
}

void TFrm_Main::DBGrid2CellClick(int column)
{
    if (CheckBox1->isChecked() || !Conn.isWritable())
        return;
    records::toggleFlag(*Q2, DBGrid2->column(column).fieldName);
}

void TFrm_Main::DBGrid2ColEnter(int /*column*/)
{
    DBGrid2->setReadOnly(
        records::recordsReadOnly(records::currentCycleId(*Q1), CheckBox1->isChecked() || !Conn.isWritable()));
}

void TFrm_Main::DBGrid2Exit()
{
    if (Q2->state() == Query::State::Edit)
        Button4Click();
}

void TFrm_Main::Button4Click()
{
    if (demonstrationRefuses())
        return;
    records::saveRecord(*Q2);
}

void TFrm_Main::Button5Click()
{
    const qint64 id = records::currentCycleId(*Q1);
    drawCurve(*Q1, *Q2, *DBChart1);
    if (id != 0) {
        drawn_cycle_ = id;
        drawn_ = DrawnCycle{toDate(Q1->fieldByName(QStringLiteral("起始日期")).asDateTime()),
                            static_cast<int>(Q1->fieldByName(QStringLiteral("天数")).asInteger())};
    }
    refreshAnalysis();
}

void TFrm_Main::Button6Click()
{
    savePictureCommand(this, *Q1, *DBChart1);
}

void TFrm_Main::ToolButton1Click()
{
    printChartCommand(*DBChart1);
}

// ---------------------------------------------------------------------------------------------
// Toolbar and hints

void TFrm_Main::ToolButton10Click()
{
    platform::shell().openDocument(AppPath + QStringLiteral("help/help.chm"));
}

void TFrm_Main::ToolButton6Click()
{
    platform::shell().openDocument(AppPath + QStringLiteral("help/telvar.htm"));
}

void TFrm_Main::ToolButton8Click()
{
    // A successful update ends the program.
    if (!storePendingEdits())
        return;
    update::runUpdateCommand(this, update::UpdateSettings{DataPath, UpdateHost, AppVersion}, EndProgram);
}

// The working database as the backup window sees it: the main window's connection.
class TFrm_Main::WorkingFile final : public backup::WorkingDatabase {
public:
    explicit WorkingFile(TFrm_Main& w) : w_(w) { }
    QString dataFile() const override { return w_.DataFile; }
    Connection* connection() override
    {
        const bool onWorkingFile = w_.Conn.isConnected() && !w_.Conn.isReadOnly()
            && parseConnectionString(w_.Conn.connectionString()).dataSource == w_.DataFile;
        return onWorkingFile ? &w_.Conn : nullptr;
    }
    void close() override { w_.Conn.disconnect(); }

private:
    TFrm_Main& w_;
};

void TFrm_Main::ToolButton15Click()
{
    // A backup copies what is stored, and a restore ends the program.
    if (!storePendingEdits())
        return;
    WorkingFile working(*this);
    backup::ToolButton15Command(this, working, EndProgram);
}

void TFrm_Main::N7Click()
{
    // The file is encrypted anew from what is stored: what is being typed goes in first.
    if (demonstrationRefuses() || !storePendingEdits())
        return;
    WorkingFile working(*this);
    privacy::N7Command(this, working);
}

void TFrm_Main::ToolButton16Click()
{
    // The analysis reads what is stored: what is still being typed goes in first.
    if (!storePendingEdits())
        return;
    analysis::ToolButton16Command(this,
                                  {Conn, CheckBox1->isChecked(), analysis_shown_,
                                   [this](bool shown) { showAnalysis(shown); }, [this] { cyclesImported(); },
                                   [this](qint64 id) { analysedCycleChosen(id); }});
}

void TFrm_Main::analysedCycleChosen(qint64 id)
{
    // As a click on the cycle in the cycles grid: it becomes current and is drawn.
    if (Q1->locate(QStringLiteral("编号"), {id}))
        DBGrid1CellClick(0);
}

void TFrm_Main::cyclesImported()
{
    Q1->requery();
    DBGrid1CellClick(0);
}

void TFrm_Main::ToolButton13Click()
{
    close();
}

void TFrm_Main::setGridHints(DbGrid* grid, bool shown)
{
    (grid == DBGrid1 ? grid1_hints_ : grid2_hints_) = shown;
    const QString& text = grid == DBGrid1 ? kGrid1Hint : kGrid2Hint;
    grid->setToolTip(shown ? text : QString());
    grid->viewport()->setToolTip(shown ? text : QString());
}

void TFrm_Main::PopupMenu1Popup()
{
    N1->setEnabled(grid1_hints_);
    N2->setEnabled(!grid1_hints_);
}

void TFrm_Main::PopupMenu2Popup()
{
    N3->setEnabled(grid2_hints_);
    N4->setEnabled(!grid2_hints_);
}

void TFrm_Main::N1Click()
{
    setGridHints(DBGrid1, false);
}

void TFrm_Main::N2Click()
{
    setGridHints(DBGrid1, true);
}

void TFrm_Main::N3Click()
{
    setGridHints(DBGrid2, false);
}

void TFrm_Main::N4Click()
{
    setGridHints(DBGrid2, true);
}

// ---------------------------------------------------------------------------------------------
// Demonstration switch

void TFrm_Main::SwitchDatabase(const QString& connectionString)
{
    Conn.setConnectionString(connectionString);
    Conn.connect();
    Q1->close();
    Q1->open(); // its statement is unchanged: every cycle
    DBGrid1CellClick(0);
}

void TFrm_Main::CheckBox1Click()
{
    // What is still being typed belongs to the file about to be let go of.
    if (!storePendingEdits()) {
        CheckBox1->setChecked(!CheckBox1->isChecked());
        return;
    }
    drawn_cycle_ = 0;
    if (CheckBox1->isChecked()) {
        Conn.disconnect();
        // The engine itself refuses every write to the demonstration file.
        Conn.setReadOnly(true);
        SwitchDatabase(BuildConnectionString(DemoDataFile));
        DBGrid1->setReadOnly(true);
        DBGrid2->setReadOnly(true);
    } else {
        Conn.disconnect();
        Conn.setReadOnly(false);
        SwitchDatabase(BuildConnectionString(DataFile));
        if (Q1->recordCount() == 0)
            clearChart();
        DBGrid1->setReadOnly(!Conn.isWritable());
        DBGrid2->setReadOnly(!Conn.isWritable());
    }
}

} // namespace korimo
