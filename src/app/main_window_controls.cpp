// The main window's controls: where each one sits, and which handler each of its events enters.
#include "app/main_window.h"

#include "app/icons.h"
#include "app/skin.h"
#include "app/status_strip.h"
#include "chart/chart.h"
#include "platform/guard.h"
#include "records/cycle_editing.h"
#include "records/record_editing.h"
#include "widgets/db_grid.h"
#include "widgets/split_button.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <map>

namespace korimo {
namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    return b;
}

QGroupBox* makeGroup(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QLatin1String(name));
    g->setGeometry(geometry);
    return g;
}

// A toolbar button: its picture (resources/icons/<icon>.svg) above its caption, at x.
// A screen reader is told that the main window is a window, and reads its caption as its name;
// a plain widget would be announced as a mere filler.
QAccessibleInterface* accessibleMainWindow(const QString& className, QObject* object)
{
    if (className == QLatin1String(TFrm_Main::staticMetaObject.className()) && object != nullptr
        && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

// The flags show their marks; a screen reader says what they mean.
std::map<QString, QString> spokenFlags()
{
    return {{QStringLiteral("√"), QStringLiteral("是")}, {QStringLiteral("－"), QStringLiteral("否")}};
}

template <class Button = QToolButton>
Button* makeToolButton(QWidget* toolBar, const char* name, const char* caption, const char* icon, int x)
{
    auto* b = new Button(toolBar);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(caption));
    b->setIcon(toolbarIcon(QLatin1String(icon)));
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setGeometry(x, 4, 79, 35);
    return b;
}

// A menu shows the keys of its items beside them. Qt leaves them out of every menu that does not
// hang from a menu bar wherever the desktop says so, and the main window has no menu bar.
void showKeysOf(QMenu* menu)
{
    for (QAction* item : menu->actions())
        item->setShortcutVisibleInContextMenu(true);
}

} // namespace

void TFrm_Main::createControls()
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleMainWindow);
        return true;
    }();
    (void)accessible;

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(4, 2, 856, 679);

    StatusBar4 = new StatusStrip(Panel1);
    StatusBar4->setObjectName(QStringLiteral("StatusBar4"));
    StatusBar4->setGeometry(0, 0, 856, 10);

    createToolBar();
    createCycleGroup();
    createRecordGroup();
    createChartGroup();

    StatusBar1 = new StatusStrip(Panel1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(1, 666, 854, 12);

    createHintMenus();
    paintMainWindowFaces(this, Panel1, ToolBar1);
}

void TFrm_Main::createToolBar()
{
    ToolBar1 = new QFrame(Panel1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFrameShape(QFrame::Box);
    ToolBar1->setGeometry(12, 14, 833, 44);
    ToolBar1->setAccessibleName(QStringLiteral("工具栏"));
    struct Tool {
        QToolButton** button;
        const char* name;
        const char* caption;
        const char* icon; // resources/icons/<icon>.svg
    };
    const Tool tools[] = {
        {&ToolButton10, "ToolButton10", "帮助说明", "help"},
        {&ToolButton1, "ToolButton1", "打印体温曲线", "print"},
        {&ToolButton6, "ToolButton6", "基础体温指南", "guide"},
        {&ToolButton8, "ToolButton8", "程序更新", "update"},
        {&ToolButton15, "ToolButton15", "数据备份恢复", "backup"},
        {&ToolButton13, "ToolButton13", "退出程序", "exit"},
    };
    int x = 2;
    for (const Tool& t : tools) {
        *t.button = makeToolButton(ToolBar1, t.name, t.caption, t.icon, x);
        x += 79 + 8;
    }
    x += 12 - 8;
    CheckBox1 = new QCheckBox(QStringLiteral("演示数据(点击切换)"), ToolBar1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(x, 4, 125, 35);
    CheckBox1->setCursor(Qt::PointingHandCursor);
    // The analysis comes after the demonstration switch, so that no earlier control moves.
    x += 125 + 12;
    ToolButton16 = makeToolButton(ToolBar1, "ToolButton16", "周期分析", "analysis", x);
    // The last place the toolbar has: "今天", the command of every morning, one click away; the
    // rarer daily commands are items of its menu.
    x += 79 + 8;
    ToolButton17 = makeToolButton<SplitButton>(ToolBar1, "ToolButton17", "今天", "today", x);
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    N5 = PopupMenu3->addAction(ToolButton17->icon(), QStringLiteral("今天"));
    N6 = PopupMenu3->addAction(QStringLiteral("新周期"));
    // What the program finds in the cycle, on the chart she looks at every morning; off, the
    // window is as it always was. Remembered from one start to the next.
    N8 = PopupMenu3->addAction(QStringLiteral("在曲线上显示分析"));
    N8->setCheckable(true);
    analysis_shown_ = analysisRemembered();
    N8->setChecked(analysis_shown_);
    // The passphrase of the working file: a rare command, after the daily ones.
    PopupMenu3->addSeparator();
    N7 = PopupMenu3->addAction(QStringLiteral("设置密码"));
    N5->setObjectName(QStringLiteral("N5"));
    N6->setObjectName(QStringLiteral("N6"));
    N7->setObjectName(QStringLiteral("N7"));
    N8->setObjectName(QStringLiteral("N8"));
    showKeysOf(PopupMenu3);
    // Space and Return run "今天" itself; the arrow, Down or Alt+Down opens the menu.
    ToolButton17->setMenu(PopupMenu3);
    // The keyboard reaches the switch too: after the toolbar's buttons, before the grids.
    CheckBox1->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(ToolButton13, ToolButton16);
    QWidget::setTabOrder(ToolButton16, ToolButton17);
    QWidget::setTabOrder(ToolButton17, CheckBox1);
}

void TFrm_Main::createCycleGroup()
{
    GroupBox1 = makeGroup(Panel1, "GroupBox1", QStringLiteral("设置周期"), QRect(12, 64, 430, 198));
    DBGrid1 = new DbGrid(GroupBox1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(10, 24, 413, 139);
    DBGrid1->setColumns({{QStringLiteral("起始日期"), 85, false, {}},
                         {QStringLiteral("天数"), 59, false, {}},
                         {QStringLiteral("说明"), 235, false, {}}});
    DBGrid1->setAccessibleName(QStringLiteral("周期列表"));
    DBGrid1->setAccessibleDescription(kGrid1Hint);
    DBGrid1->setAlwaysShowSelection(true);
    DBGrid1->setQuery(Q1);
    Button1 = makeButton(GroupBox1, "Button1", QStringLiteral("新增周期"), QRect(52, 169, 57, 21));
    Button2 = makeButton(GroupBox1, "Button2", QStringLiteral("保存周期"), QRect(176, 169, 57, 21));
    Button3 = makeButton(GroupBox1, "Button3", QStringLiteral("删除周期"), QRect(308, 169, 57, 21));
}

void TFrm_Main::createRecordGroup()
{
    GroupBox2 = makeGroup(Panel1, "GroupBox2", QStringLiteral("体温记录"), QRect(448, 64, 396, 197));
    DBGrid2 = new DbGrid(GroupBox2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setGeometry(12, 23, 373, 140);
    DBGrid2->setColumns({{QStringLiteral("序号"), 30, true, {}},
                         {QStringLiteral("日期"), 87, true, {}},
                         {QStringLiteral("体温"), 58, false, {}},
                         {QStringLiteral("月经"), 36, false, {}},
                         {QStringLiteral("同房"), 42, false, {}},
                         {QStringLiteral("备注"), 81, false, {}}});
    DBGrid2->setSpokenTexts(QStringLiteral("月经"), spokenFlags());
    DBGrid2->setSpokenTexts(QStringLiteral("同房"), spokenFlags());
    DBGrid2->setAccessibleName(QStringLiteral("体温记录"));
    DBGrid2->setAccessibleDescription(
        kGrid2Hint
        + QStringLiteral("\n按 Ctrl+D 或在右键菜单中选“标记为不计”，把当天的体温标为受干扰"
                         "（发烧、晚睡、饮酒等），分析时不计入；再按一次取消。"));
    DBGrid2->setAlwaysShowSelection(false);
    // Day records come only from "保存周期": a row begun in this grid would belong to no cycle.
    DBGrid2->setCanInsert(false);
    DBGrid2->setQuery(Q2);
    Button4 = makeButton(GroupBox2, "Button4", QStringLiteral("保存记录"), QRect(73, 168, 55, 21));
    Button5 = makeButton(GroupBox2, "Button5", QStringLiteral("绘制曲线"), QRect(161, 168, 55, 21));
    Button6 = makeButton(GroupBox2, "Button6", QStringLiteral("保存曲线为图片文件"), QRect(248, 168, 121, 21));
}

void TFrm_Main::createChartGroup()
{
    GroupBox3 = makeGroup(Panel1, "GroupBox3", QStringLiteral("体温曲线"), QRect(11, 266, 834, 399));
    DBChart1 = new Chart(GroupBox3);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->setGeometry(9, 16, 814, 376);
    DBChart1->setAccessibleName(QStringLiteral("体温曲线"));
    // In the caption's row, right of "体温曲线": the chart and its caption keep their places.
    LabelState = new QLabel(GroupBox3);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelState->setGeometry(90, 0, 733, 16);
    LabelState->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelState->setAccessibleName(QStringLiteral("周期状态"));
    LabelState->setVisible(analysis_shown_);
    describeChart();
}

void TFrm_Main::createHintMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("关闭提示"));
    N2 = PopupMenu1->addAction(QStringLiteral("开启提示"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N3 = PopupMenu2->addAction(QStringLiteral("关闭提示"));
    N4 = PopupMenu2->addAction(QStringLiteral("开启提示"));
    PopupMenu2->addSeparator();
    N9 = PopupMenu2->addAction(QStringLiteral("标记为不计（此体温不参加分析）"));
    N9->setCheckable(true);
    N9->setObjectName(QStringLiteral("N9"));
    // The key works wherever the focus is in the records grid, its editor included.
    N9->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    N9->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGrid2->addAction(N9);
    showKeysOf(PopupMenu2);
    N1->setObjectName(QStringLiteral("N1"));
    N2->setObjectName(QStringLiteral("N2"));
    N3->setObjectName(QStringLiteral("N3"));
    N4->setObjectName(QStringLiteral("N4"));
    setGridHints(DBGrid1, true);
    setGridHints(DBGrid2, true);
}

template <class Sender, class Signal> void TFrm_Main::on(Sender* sender, Signal signal, void (TFrm_Main::*handler)())
{
    connect(sender, signal, this, [this, handler] { guarded(this, [&] { (this->*handler)(); }); });
}

template <class Sender, class Signal>
void TFrm_Main::onCommand(Sender* sender, Signal signal, void (TFrm_Main::*handler)())
{
    connect(sender, signal, this, [this, handler] {
        guarded(this, [&] {
            if (letGridsGo())
                (this->*handler)();
        });
    });
}

void TFrm_Main::wireHandlers()
{
    // The commands that read, reload or leave the cycles and the records.
    onCommand(Button1, &QPushButton::clicked, &TFrm_Main::Button1Click);
    onCommand(Button2, &QPushButton::clicked, &TFrm_Main::Button2Click);
    onCommand(Button3, &QPushButton::clicked, &TFrm_Main::Button3Click);
    onCommand(Button4, &QPushButton::clicked, &TFrm_Main::Button4Click);
    onCommand(Button5, &QPushButton::clicked, &TFrm_Main::Button5Click);
    onCommand(Button6, &QPushButton::clicked, &TFrm_Main::Button6Click);
    onCommand(ToolButton8, &QToolButton::clicked, &TFrm_Main::ToolButton8Click);
    onCommand(ToolButton13, &QToolButton::clicked, &TFrm_Main::ToolButton13Click);
    onCommand(ToolButton15, &QToolButton::clicked, &TFrm_Main::ToolButton15Click);
    onCommand(ToolButton16, &QToolButton::clicked, &TFrm_Main::ToolButton16Click);
    onCommand(ToolButton17, &QToolButton::clicked, &TFrm_Main::ToolButton17Click);
    onCommand(N5, &QAction::triggered, &TFrm_Main::ToolButton17Click);
    onCommand(N6, &QAction::triggered, &TFrm_Main::N6Click);
    onCommand(N7, &QAction::triggered, &TFrm_Main::N7Click);
    onCommand(N9, &QAction::triggered, &TFrm_Main::N9Click);
    on(N8, &QAction::triggered, &TFrm_Main::N8Click);
    // The help, the guide and the printout leave the grids alone: what is being typed stays open.
    on(ToolButton1, &QToolButton::clicked, &TFrm_Main::ToolButton1Click);
    on(ToolButton10, &QToolButton::clicked, &TFrm_Main::ToolButton10Click);
    on(ToolButton6, &QToolButton::clicked, &TFrm_Main::ToolButton6Click);
    on(CheckBox1, &QCheckBox::clicked, &TFrm_Main::CheckBox1Click);
    on(PopupMenu1, &QMenu::aboutToShow, &TFrm_Main::PopupMenu1Popup);
    on(PopupMenu2, &QMenu::aboutToShow, &TFrm_Main::PopupMenu2Popup);
    on(PopupMenu2, &QMenu::aboutToShow, &TFrm_Main::PopupMenu2Checks);
    on(N1, &QAction::triggered, &TFrm_Main::N1Click);
    on(N2, &QAction::triggered, &TFrm_Main::N2Click);
    on(N3, &QAction::triggered, &TFrm_Main::N3Click);
    on(N4, &QAction::triggered, &TFrm_Main::N4Click);

    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(DBGrid2->viewport()->mapToGlobal(at)); });

    DBGrid1->setOnCellClick([this](int column) { guarded(this, [&] { DBGrid1CellClick(column); }); });
    DBGrid2->setOnCellClick([this](int column) { guarded(this, [&] { DBGrid2CellClick(column); }); });
    DBGrid2->setOnColEnter([this](int column) { guarded(this, [&] { DBGrid2ColEnter(column); }); });
    DBGrid2->setOnExit([this] { guarded(this, [&] { DBGrid2Exit(); }); });
    DBGrid1->setOnDrawColumnCell([this](DbGridDrawCell& cell) { DBGrid1DrawColumnCell(cell); });
    DBGrid2->setOnDrawColumnCell([this](DbGridDrawCell& cell) { DBGrid2DrawColumnCell(cell); });
    DBGrid1->setOnKeyDown([this](const QKeyEvent& e) { return DBGrid1KeyDown(e); });
    // The grid's own delete would take the cycle alone and leave its day records behind.
    DBGrid1->setOnDeleteRow([this] { records::deleteCycleFromGrid(cycleContext()); });
    DBGrid2->setOnKeyDown([this](const QKeyEvent& e) { return DBGrid2KeyDown(e); });
    // A typed 体温 must be a body temperature; a refusal reaches the grid as the field's own would.
    DBGrid2->setOnCheckText([this](int column, const QString& text) {
        return records::acceptTypedValue(this, *Q2, DBGrid2->column(column).fieldName, text);
    });
    createShortcuts();
}

} // namespace korimo
