#pragma once

#include "curve/curve_description.h"
#include "data/connection.h"
#include "records/cycle_editing.h"

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QAction;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QFrame;

namespace korimo {

class Chart;
class DbGrid;
struct DbGridDrawCell;
class Query;
class StatusStrip;

// The main window: a switchboard. It owns the one connection, the four queries and the
// controls, and forwards each handler to the algorithm of its folder. Names follow the window's
// layout so that a behaviour leads to its code in one search.
class TFrm_Main : public QWidget {
    Q_OBJECT
public:
    // Creating the window runs FormCreate; showing it the first time runs FormShow.
    // A portable Korimo: everything beside the program.
    explicit TFrm_Main(const QString& appPath, QWidget* parent = nullptr);
    // dataPath holds what Korimo writes (the working file, its kept copy, the update download);
    // the program files stay in appPath.
    TFrm_Main(const QString& appPath, const QString& dataPath, QWidget* parent = nullptr);
    ~TFrm_Main() override;

    // The main window as the program starts it, while the working file's key is still being
    // derived on a thread of its own: the controls are built and the faces and glyphs of the
    // first paint loaded meanwhile. Then ready() runs, what the user is to see before any box of
    // FormCreate (the passphrase question), and FormCreate follows, its connect taking the key.
    // Null, with FormCreate never run, when ready() says the program is to end.
    static std::unique_ptr<TFrm_Main> startUp(const QString& appPath, const QString& dataPath,
                                              const std::function<bool()>& ready);

    // Built-in update address, used when Version.ini names none.
    static const QString kDefaultUpdateHost;

    // Settings read by FormCreate, for the commands and windows that need them.
    const QString& updateHost() const { return UpdateHost; }
    const QString& appVersion() const { return AppVersion; }
    // The one connection, for what shows its state (read-only, connected, in a transaction).
    const Connection& connection() const { return Conn; }

    // Ends the program after a successful restore or update download: the message loop ends once
    // the current event has been handled.
    std::function<void()> EndProgram = [] { QCoreApplication::exit(0); };

    // Hint texts of the two grids.
    static const QString kGrid1Hint;
    static const QString kGrid2Hint;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing stores what is still being typed first; when that is refused the window stays.
    void closeEvent(QCloseEvent* event) override;

private:
    // Handlers: entered through the error guard from the controls' signals, as the user acts, and
    // from one another where one reuses another's effect.
    void FormCreate();
    void FormShow();
    void DBGrid1CellClick(int column);
    void DBGrid1DrawColumnCell(DbGridDrawCell& cell);
    bool DBGrid1KeyDown(const QKeyEvent& event);
    void DBGrid2DrawColumnCell(DbGridDrawCell& cell);
    bool DBGrid2KeyDown(const QKeyEvent& event);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void DBGrid2CellClick(int column);
    void DBGrid2ColEnter(int column);
    void DBGrid2Exit();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void ToolButton1Click();
    void ToolButton10Click();
    void ToolButton6Click();
    void ToolButton8Click();
    void ToolButton13Click();
    void ToolButton15Click();
    void ToolButton16Click();
    void ToolButton17Click();
    void PopupMenu1Popup();
    void PopupMenu2Popup();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N6Click();
    void N7Click();
    void CheckBox1Click();
    void SwitchDatabase(const QString& connectionString);

    // The controls, the queries and the settings are the window's own: other code and the tests
    // reach a control by its object name, as the user reaches it by what it shows.

    // Program settings, set once by FormCreate.
    QString AppPath;
    QString DataPath; // where the working file lives: AppPath, or the user's data folder
    QString DataFile;
    QString DemoDataFile;
    QString UpdateHost;
    QString AppVersion;

    // Data.
    Connection Conn;
    Query* Q1;
    Query* Q2;

    // Controls.
    QFrame* Panel1;
    QFrame* ToolBar1;
    QToolButton* ToolButton10;
    QToolButton* ToolButton1;
    QToolButton* ToolButton6;
    QToolButton* ToolButton8;
    QToolButton* ToolButton15;
    QToolButton* ToolButton13;
    QCheckBox* CheckBox1;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    DbGrid* DBGrid1;
    DbGrid* DBGrid2;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    Chart* DBChart1;
    StatusStrip* StatusBar4;
    StatusStrip* StatusBar1;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N4;

    // The working file and connection as the backup window sees them.
    class WorkingFile;

    // Builds the window without running FormCreate.
    struct ControlsOnly { };
    TFrm_Main(const QString& appPath, const QString& dataPath, QWidget* parent, ControlsOnly);

    void createControls();
    void createToolBar();
    void createCycleGroup();
    void createRecordGroup();
    void createChartGroup();
    void createHintMenus();
    void wireHandlers();
    // Connects a control's signal to a handler entered through the error guard.
    template <class Sender, class Signal> void on(Sender* sender, Signal signal, void (TFrm_Main::*handler)());
    // The same for a command that reads, reloads or leaves the cycles or the records: the grids
    // let go of what is being typed first (letGridsGo), and when a grid refuses it the command
    // does not run.
    template <class Sender, class Signal> void onCommand(Sender* sender, Signal signal, void (TFrm_Main::*handler)());
    // A click takes the focus to the button, and the grid being typed into writes its cell and
    // stores its day as it loses the focus. A shortcut and a screen reader's "press" move no
    // focus: this does the same for them, so that whatever presses a command, it finds what was
    // typed where a click would have left it. False when a grid refused the text (the user was
    // told; the editor stays open with it).
    bool letGridsGo();
    void setGridHints(DbGrid* grid, bool shown);
    // While the demonstration data is on, or a working file that cannot be written, the
    // data-entry commands say so and do nothing else.
    bool demonstrationRefuses();
    records::CycleContext cycleContext();
    // Stores what the user typed into either grid and the program has not stored yet, as moving
    // to another row would, before anything leaves it behind (closing, switching the database,
    // copying it). False when that was refused (the user was told, the typed text stays).
    bool storePendingEdits();
    // A deleted cycle takes its days with it: when they are the ones shown, the records grid and
    // the chart let go of them.
    void cycleDeleted(qint64 id);
    // Empties the chart; nothing is drawn any more.
    void clearChart();
    // What the chart shows, in words, for a screen reader: after every draw, every change of the
    // coverline and every time the chart is emptied.
    void describeChart();
    void paintRow(const Query& query, DbGridDrawCell& cell) const;
    bool swallowDownOnLastRow(const Query& query, const QKeyEvent& event) const;

    // What the program finds in the drawn cycle, shown on the chart and in the state line while
    // the switch "在曲线上显示分析" (N8, and the same switch in the analysis window) is on: it
    // follows every draw, is remembered from one start to the next, and with it off the window is
    // as it always was (main_window_analysis.cpp).
    void showAnalysis(bool shown);
    void refreshAnalysis();
    static bool analysisRemembered();
    void N8Click();
    // Marks the current day's reading as disturbed, or takes the mark away (N9, Ctrl+D in the
    // records grid): "【不计】" in front of its 备注.
    void N9Click();
    void PopupMenu2Checks();
    // Imported cycles join the cycles grid, and the first cycle is drawn, as at start-up.
    void cyclesImported();
    // A cycle chosen in the analysis table is made current in the cycles grid and drawn.
    void analysedCycleChosen(qint64 id);

    QToolButton* ToolButton16; // "周期分析", after the demonstration switch
    // "今天", after "周期分析": the toolbar's last place. Its menu PopupMenu3 holds "今天" (N5),
    // the other daily command, "新周期" (N6), and "设置密码" (N7), for which the toolbar has no
    // room. Down or Alt+Down on the button opens the menu.
    QToolButton* ToolButton17;
    QMenu* PopupMenu3;
    QAction* N5;
    QAction* N6;
    QAction* N7;
    QAction* N8; // "在曲线上显示分析", in PopupMenu3
    QAction* N9; // "标记为不计", in the records grid's menu PopupMenu2
    // Above the chart, right of its caption: where the drawn cycle stands, while the analysis is
    // shown.
    QLabel* LabelState;

    // Keys for every command, told in the buttons' accessible descriptions.
    void createShortcuts();
    // A shortcut's command runs where the hand is: the focus stays where it was, and the records
    // grid, when it had the focus, shows the same day and column again afterwards (the draw
    // command reads the days anew, from the first).
    void pressByShortcut(QAbstractButton* button);
    // Space on a flag cell of the records grid; true when it toggled the flag.
    bool spaceTogglesFlag(const QKeyEvent& event);
    // Makes the stored cycle current and runs the cycle selection, as a click on its row would;
    // false when the cycles list does not show it.
    bool selectCycle(qint64 id);
    // Makes the drawn cycle's day current in the 体温 column; with edit, opens its editor.
    void showDay(const QDate& day, bool edit);

    bool shown_once_ = false;
    bool analysis_shown_ = false;     // the switch "在曲线上显示分析", read from the settings
    qint64 drawn_cycle_ = 0;          // the cycle whose days Q2 holds, 0 for none
    std::optional<DrawnCycle> drawn_; // the cycle whose curve the chart shows
    bool grid1_hints_ = true;
    bool grid2_hints_ = true;
};

} // namespace korimo
