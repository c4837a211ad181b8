/*
 * Drives runUpdateCommand end to end against a local TestHttpServer. FakeConnectivity and
 * RecordingProcesses are installed, and dialogs are scripted by ScriptedDialogs. Tests hook the
 * update window, and sometimes the download window, through whenShown: they read or click its
 * controls and close it so that runUpdateCommand returns. The checks then cover what the window
 * showed, which boxes appeared, which requests reached the server, which processes were started
 * and how often the end-program callback ran. TVexorUpdate::liveInstances is sampled inside and
 * after each run to show that the window holds exactly one checker and gives it up.
 */
#include "controls.h"
#include "fake_platform.h"
#include "modal_driver.h"
#include "platform/fonts.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "test_http_server.h"
#include "update/download.h"
#include "update/update_window.h"
#include "update/vexor_update.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace korimo::update {
namespace {

using korimo::testing::control;

using korimo::testing::FakeConnectivity;
using korimo::testing::RecordingProcesses;
using korimo::testing::ScriptedDialogs;
using korimo::testing::TestHttpServer;
using korimo::testing::whenShown;
using Request = TestHttpServer::Request;
using Connection = TestHttpServer::Connection;

// The verdict label shows kNewer or kCurrent. kAnnounce is the box shown before the window when an
// update is offered. kOffline is the only box when the connectivity test fails.
const QString kNewer = QStringLiteral("系统有更新版本,可更新");
const QString kCurrent = QStringLiteral("你已经使用的是最新版本，无需更新");
const QString kAnnounce = QStringLiteral("发现系统有新的版本，建议您更新到最新版本！");
const QString kOffline = QStringLiteral("你没有连接上Internet，请先连接Internet再执行此操作！");

// What the window showed when it came up.
struct Seen {
    bool shown = false;
    QString title, current, newest, verdict, button;
    QStringList boxesBefore; // boxes shown before the window appeared
    // Stays -1 unless the window showed, so a window that never appeared cannot pass as holding
    // one checker.
    int checkersAlive = -1;
};

class UpdateWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closing the update window must not quit the application that later tests still run in.
        QApplication::setQuitOnLastWindowClosed(false);
        // Each test gets its own temporary folder, which settings pass first and where the
        // download writes Update.EXE.
        ASSERT_TRUE(folder_.isValid());
    }

    UpdateSettings settings(const TestHttpServer& server, const QString& appVersion) const
    {
        // In order: the temporary folder, the server's host, and the version the program reports
        // as its own.
        return {folder_.path(), QString::fromLatin1(server.host()), appVersion};
    }

    // Records the window once it shows, then acts on it.
    void inspectThen(Seen& seen, std::function<void(TFrm_Update*)> act)
    {
        // Every field is recorded before act runs, so a later click or close cannot change what
        // was seen.
        whenShown<TFrm_Update>([this, &seen, act](TFrm_Update* window) {
            seen.shown = true;
            seen.title = window->windowTitle();
            seen.current = control<QLineEdit>(*window, "Edit1")->text();
            seen.newest = control<QLineEdit>(*window, "Edit2")->text();
            seen.verdict = control<QLabel>(*window, "Label3")->text();
            seen.button = control<QPushButton>(*window, "Button1")->text();
            // Taken at this moment, this lists exactly the boxes shown before the window.
            seen.boxesBefore = dialogs_.texts();
            seen.checkersAlive = TVexorUpdate::liveInstances();
            act(window);
            return true;
        });
    }

    static void clickButton1(TFrm_Update* window)
    {
        QTest::mouseClick(control<QPushButton>(*window, "Button1"), Qt::LeftButton);
    }

    QTemporaryDir folder_;
    ScriptedDialogs dialogs_;
    // A fixture member, so it is installed in every test and updater starts are recorded, not run.
    RecordingProcesses processes_;
    int ends_ = 0;
    // Counts the requests to end the program. A successful download must make one, and every other
    // path none.
    std::function<void()> endProgram_ = [this] { ++ends_; };
};

struct VerdictCase {
    const char* name;
    const char* appVersion;
    QByteArray answer; // raw answer to the version query
    const char* newestShown;
    bool newer;
};

void PrintTo(const VerdictCase& c, std::ostream* os)
{
    *os << c.name;
}

// Combines the fixture's server, folder and dialogs with one VerdictCase per instance.
class UpdateWindowVerdict : public UpdateWindowTest, public ::testing::WithParamInterface<VerdictCase> { };

TEST_P(UpdateWindowVerdict, ShowsVersionsAndVerdict)
{
    const VerdictCase& c = GetParam();
    TestHttpServer server([&](const Request&, Connection& conn) { conn.send(c.answer); });
    FakeConnectivity connectivity(true);

    Seen seen;
    inspectThen(seen, [](TFrm_Update* window) { window->close(); });
    // runUpdateCommand returns only after the hook has closed the window.
    runUpdateCommand(nullptr, settings(server, QString::fromUtf8(c.appVersion)), endProgram_);

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("系统更新"));
    EXPECT_EQ(seen.current, QString::fromUtf8(c.appVersion));
    EXPECT_EQ(seen.newest, QString::fromUtf8(c.newestShown));
    EXPECT_EQ(seen.verdict, c.newer ? kNewer : kCurrent);
    EXPECT_EQ(seen.button, c.newer ? QStringLiteral("更新") : QStringLiteral("关闭"));
    // The announcement comes before the window, and only for a newer version.
    EXPECT_EQ(seen.boxesBefore, c.newer ? QStringList{kAnnounce} : QStringList{});
    if (c.newer) {
        EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Kind::Information);
    }
    // One checker while the window is up, none once runUpdateCommand has returned.
    EXPECT_EQ(seen.checkersAlive, 1);
    EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
    EXPECT_EQ(ends_, 0);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, QByteArray("/Update.asp?Command=Version"));
    // The connectivity question is asked once, about exactly the version URL that is then queried.
    EXPECT_EQ(connectivity.urls, QList<QByteArray>{server.url("/Update.asp?Command=Version")});
}

// Versions compare as bytes, not numbers. "1.9" is above "1.10" because '9' beats '1' at the third
// byte. "2.0\r\n" is above "2.0" because it is longer with the same start. A failed or redirected
// query shows "0", which is below "2.0", so no update is offered.
INSTANTIATE_TEST_SUITE_P(
    Answers, UpdateWindowVerdict,
    ::testing::Values(VerdictCase{"Newer", "2.0", TestHttpServer::answer(200, "2.1"), "2.1", true},
                      VerdictCase{"Equal", "2.0", TestHttpServer::answer(200, "2.0"), "2.0", false},
                      VerdictCase{"Older", "2.1", TestHttpServer::answer(200, "2.0"), "2.0", false},
                      VerdictCase{"BytewiseNewer", "1.10", TestHttpServer::answer(200, "1.9"), "1.9", true},
                      VerdictCase{"TrailingCrLf", "2.0", TestHttpServer::answer(200, "2.0\r\n"), "2.0\r\n", true},
                      VerdictCase{"GbkAnswer", "2.0", TestHttpServer::answer(200, "2.0\xb0\xe6"), "2.0版", true},
                      VerdictCase{"FailedQuery", "2.0", TestHttpServer::answer(404, "gone"), "0", false},
                      VerdictCase{"RedirectedQuery", "2.0", TestHttpServer::answer(302, "", "Location: /v\r\n"), "0",
                                  false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(UpdateWindowTest, CloseButtonClosesTheWindow)
{
    TestHttpServer server([&](const Request&, Connection& c) { c.send(TestHttpServer::answer(200, "2.0")); });
    FakeConnectivity connectivity(true);
    Seen seen;
    bool closed = false;
    inspectThen(seen, [&](TFrm_Update* window) {
        clickButton1(window);
        // Read right after the click, so the window must close within the click itself.
        closed = !window->isVisible();
    });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);
    EXPECT_EQ(seen.button, QStringLiteral("关闭"));
    EXPECT_TRUE(closed);
    EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
}

// A screen reader reads each version field by its label, without the label's colon.
TEST_F(UpdateWindowTest, EachVersionFieldIsNamedByItsLabel)
{
    TestHttpServer server([&](const Request&, Connection& c) { c.send(TestHttpServer::answer(200, "2.1")); });
    FakeConnectivity connectivity(true);
    QStringList names;
    bool labelled = true;
    whenShown<TFrm_Update>([&](TFrm_Update* window) {
        // Each edit must take its accessible name from its label with the trailing colon dropped,
        // and list that label among its Label relations.
        for (const auto& [edit, label] : {std::pair{"Edit1", "Label1"}, std::pair{"Edit2", "Label2"}}) {
            QAccessibleInterface* field = QAccessible::queryAccessibleInterface(control<QLineEdit>(*window, edit));
            QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(control<QLabel>(*window, label));
            names << field->text(QAccessible::Name);
            const auto by = field->relations(QAccessible::Label);
            labelled = labelled
                && std::any_of(by.begin(), by.end(), [caption](const auto& r) { return r.first == caption; });
        }
        window->close();
        return true;
    });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);
    EXPECT_EQ(names, (QStringList{QStringLiteral("当前版本"), QStringLiteral("最新版本")}));
    EXPECT_TRUE(labelled);
}

TEST_F(UpdateWindowTest, UnreachableServiceShowsOnlyTheMessage)
{
    TestHttpServer server([&](const Request&, Connection& c) { c.send(TestHttpServer::answer(200, "2.1")); });
    FakeConnectivity connectivity(false);

    // With connectivity false, runUpdateCommand shows the offline box and returns without opening
    // the window.
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);

    EXPECT_EQ(dialogs_.texts(ScriptedDialogs::Kind::Message), QStringList{kOffline});
    EXPECT_EQ(dialogs_.shown().size(), 1u);
    EXPECT_TRUE(server.requests().empty()); // no window, so no version query
    EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
    // The busy cursor was up during the test and is gone afterwards.
    ASSERT_EQ(connectivity.cursors.size(), 1u);
    EXPECT_EQ(connectivity.cursors[0], Qt::BusyCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(UpdateWindowTest, RealConnectivityTestFindsNoService)
{
    // No FakeConnectivity is installed here, so the connectivity test meets a port nothing listens
    // on. It must still end in the offline box with the cursor restored.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(TestHttpServer::closedPort());
    runUpdateCommand(nullptr, UpdateSettings{folder_.path(), host, QStringLiteral("2.0")}, endProgram_);
    EXPECT_EQ(dialogs_.texts(), QStringList{kOffline});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(UpdateWindowTest, CursorIsNormalWhileTheWindowIsUp)
{
    TestHttpServer server([&](const Request&, Connection& c) { c.send(TestHttpServer::answer(200, "2.0")); });
    FakeConnectivity connectivity(true);
    // A non-null marker, so the check below fails if the hook never ran.
    const QCursor* during = reinterpret_cast<const QCursor*>(1);
    Seen seen;
    inspectThen(seen, [&](TFrm_Update* window) {
        during = QGuiApplication::overrideCursor();
        window->close();
    });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);
    // One connectivity question, asked under the busy cursor, and the override is gone before the
    // window shows.
    EXPECT_EQ(connectivity.cursors, std::vector<Qt::CursorShape>{Qt::BusyCursor});
    EXPECT_EQ(during, nullptr);
}

TEST_F(UpdateWindowTest, TwoCommandsRunTwoQueriesWithTwoCheckers)
{
    TestHttpServer server([&](const Request&, Connection& c) { c.send(TestHttpServer::answer(200, "2.1")); });
    FakeConnectivity connectivity(true);
    // Two full runs share one server. Each must create and free its own checker, send its own
    // query and show its own announcement.
    for (int run = 0; run < 2; ++run) {
        Seen seen;
        inspectThen(seen, [](TFrm_Update* window) { window->close(); });
        runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.checkersAlive, 1);
        EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
    }
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(dialogs_.texts(), (QStringList{kAnnounce, kAnnounce}));
}

TEST_F(UpdateWindowTest, SuccessfulDownloadStartsTheUpdaterAndEndsTheProgram)
{
    const QByteArray body = "#!/bin/sh\nexit 0\n";
    TestHttpServer server([&](const Request& r, Connection& c) {
        // The version query gets 2.1 and any other request gets the script body, which must arrive
        // unchanged in Update.EXE.
        c.send(TestHttpServer::answer(200, r.path.contains("Command=Version") ? "2.1" : body));
    });
    FakeConnectivity connectivity(true);
    Seen seen;
    int aliveAfterClick = -1;
    TFrm_Update* clicked = nullptr;
    bool closedAfter = false;
    inspectThen(seen, [&](TFrm_Update* window) {
        clickButton1(window);
        aliveAfterClick = TVexorUpdate::liveInstances();
        clicked = window;
        // Not visible and holding no checker right after the click: a successful download closes
        // the window and releases the checker.
        closedAfter = !window->isVisible() && !window->holdsChecker();
    });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);

    EXPECT_EQ(seen.button, QStringLiteral("更新"));
    EXPECT_NE(clicked, nullptr);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(aliveAfterClick, 0);
    EXPECT_TRUE(closedAfter);
    EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
    const QString updater = folder_.path() + QStringLiteral("/Update.EXE");
    ASSERT_EQ(processes_.starts.size(), 1u);
    EXPECT_EQ(processes_.starts[0].program, updater);
    // The updater is started with one argument, /w: followed by this process's id.
    EXPECT_EQ(processes_.starts[0].arguments,
              QStringList{QStringLiteral("/w:") + QString::number(QCoreApplication::applicationPid())});
    QFile file(updater);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    // The service was asked for the updater of the running version.
    EXPECT_EQ(server.requests().back().path, QByteArray("/Update.asp?Command=Download&Version=2.0"));
}

// "Ver=2.0 b" in Version.ini: the blank is encoded, so the request can be sent at all.
TEST_F(UpdateWindowTest, AVersionWithABlankStillDownloads)
{
    TestHttpServer server([&](const Request& r, Connection& c) {
        c.send(TestHttpServer::answer(200, r.path.contains("Command=Version") ? "2.1" : "#!/bin/sh\n"));
    });
    FakeConnectivity connectivity(true);
    Seen seen;
    inspectThen(seen, [&](TFrm_Update* window) { clickButton1(window); });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0 b")), endProgram_);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(processes_.starts.size(), 1u);
    EXPECT_EQ(server.requests().back().path, QByteArray("/Update.asp?Command=Download&Version=2.0%20b"));
}

TEST_F(UpdateWindowTest, FailedDownloadLeavesTheWindowAsItWas)
{
    TestHttpServer server([&](const Request& r, Connection& c) {
        c.send(r.path.contains("Command=Version") ? TestHttpServer::answer(200, "2.1")
                                                  : TestHttpServer::answer(500, "broken"));
    });
    FakeConnectivity connectivity(true);
    // The retry question is answered no, so the failed download gives up after one attempt.
    dialogs_.answer(false); // no retry
    Seen seen;
    QString buttonAfter;
    bool visibleAfter = false;
    int aliveAfter = -1;
    inspectThen(seen, [&](TFrm_Update* window) {
        clickButton1(window);
        buttonAfter = control<QPushButton>(*window, "Button1")->text();
        visibleAfter = window->isVisible();
        aliveAfter = TVexorUpdate::liveInstances();
        window->close();
    });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);

    EXPECT_EQ(buttonAfter, QStringLiteral("更新"));
    EXPECT_TRUE(visibleAfter);
    EXPECT_EQ(aliveAfter, 1);
    EXPECT_EQ(ends_, 0);
    EXPECT_TRUE(processes_.starts.empty());
    EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
    // Only the announcement and the retry question appear. The window keeps its update button and
    // its one checker.
    EXPECT_EQ(dialogs_.texts(), (QStringList{kAnnounce, QStringLiteral("下载失败，是否重试")}));
}

// The download window is modal. The mouse cannot reach "更新" behind it, and neither may the
// accessibility action "press": a second download would write into the same Update.EXE.
TEST_F(UpdateWindowTest, TheAccessibilityActionOnUpdateBehindTheDownloadWindowStartsNothing)
{
    TestHttpServer server([&](const Request& r, Connection& c) {
        if (r.path.contains("Command=Version")) {
            c.send(TestHttpServer::answer(200, "2.1"));
            return;
        }
        // Announces 5000000 bytes, sends 1536, then trickles, so the download stays in progress
        // while the hook acts.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\n\r\n" + QByteArray(1536, 'x'));
        c.trickle(); // until the client hangs up
    });
    FakeConnectivity connectivity(true);
    QPushButton* update = nullptr;
    Seen seen;
    inspectThen(seen, [&](TFrm_Update* window) {
        update = control<QPushButton>(*window, "Button1");
        clickButton1(window);
        window->close();
    });
    bool pressed = false;
    int downloadWindows = 0;
    whenShown<TfmDownload>([&](TfmDownload* window) {
        // First pass: once the state label shows progress, the press action is fired on the update
        // button behind the modal download window.
        if (!pressed) {
            if (!control<QLabel>(*window, "LabelState")->text().startsWith(QStringLiteral("正在下载升级程序(")))
                return false;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(update);
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            pressed = true;
            return false;
        }
        // The action clicks a moment later, from the event loop of the download window.
        if (update->isDown())
            return false;
        // Counts the visible download windows. A press that got through would have opened a second
        // one.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<TfmDownload*>(widget) != nullptr && widget->isVisible()) {
                ++downloadWindows;
                widget->close();
            }
        }
        return true;
    });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);

    EXPECT_TRUE(pressed);
    EXPECT_EQ(downloadWindows, 1);
    // No updater start and no end request, because the download was cut off by closing its window.
    EXPECT_TRUE(processes_.starts.empty());
    EXPECT_EQ(ends_, 0);
}

// The program asked to end may close the update window while its download still runs: the
// checker that runs the download stays until the download has returned, and goes then.
TEST_F(UpdateWindowTest, ClosedWhileItsDownloadRunsItKeepsTheCheckerUntilTheDownloadReturns)
{
    TestHttpServer server([&](const Request& r, Connection& c) {
        if (r.path.contains("Command=Version")) {
            c.send(TestHttpServer::answer(200, "2.1"));
            return;
        }
        // Same slow download as above, keeping the download window up while the update window is
        // closed.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\n\r\n" + QByteArray(1536, 'x'));
        c.trickle();
    });
    FakeConnectivity connectivity(true);
    Seen seen;
    TFrm_Update* update = nullptr;
    inspectThen(seen, [&](TFrm_Update* window) {
        update = window;
        clickButton1(window);
    });
    int aliveWhileDownloading = -1;
    whenShown<TfmDownload>([&](TfmDownload* window) {
        if (!control<QLabel>(*window, "LabelState")->text().startsWith(QStringLiteral("正在下载升级程序(")))
            return false;
        // Closes the update window mid-download, then samples the checker count at once.
        update->close();
        aliveWhileDownloading = TVexorUpdate::liveInstances();
        window->close();
        return true;
    });
    runUpdateCommand(nullptr, settings(server, QStringLiteral("2.0")), endProgram_);

    // The checker outlives its window's close while the download runs, and is gone once
    // runUpdateCommand returns.
    EXPECT_EQ(aliveWhileDownloading, 1);
    EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
    EXPECT_TRUE(processes_.starts.empty());
    EXPECT_EQ(ends_, 0);
}

TEST_F(UpdateWindowTest, VersionBelowZeroWithAFailedQueryReportsTheError)
{
    // "0" sorts above a version starting with a blank: an update is offered, but the checker
    // knows no newest version, and the error reaches the user while the window stays open.
    TestHttpServer server([&](const Request&, Connection& c) { c.send(TestHttpServer::answer(404, "")); });
    FakeConnectivity connectivity(true);
    Seen seen;
    bool visibleAfter = false;
    inspectThen(seen, [&](TFrm_Update* window) {
        clickButton1(window);
        visibleAfter = window->isVisible();
        window->close();
    });
    // A blank is 0x20 and '0' is 0x30, so " 2.0" loses to "0" at the first byte.
    runUpdateCommand(nullptr, settings(server, QStringLiteral(" 2.0")), endProgram_);

    EXPECT_EQ(seen.newest, QStringLiteral("0"));
    EXPECT_EQ(seen.button, QStringLiteral("更新"));
    EXPECT_TRUE(visibleAfter);
    // Shown as an Error box whose text ends with a full stop, unlike the message thrown in the
    // fetch tests.
    EXPECT_EQ(dialogs_.texts(ScriptedDialogs::Kind::Error), QStringList{QStringLiteral("还没有检查最新版本.")});
    EXPECT_EQ(ends_, 0);
    EXPECT_EQ(TVexorUpdate::liveInstances(), 0);
}

TEST_F(UpdateWindowTest, LayoutAndFixedFrame)
{
    TestHttpServer server([&](const Request&, Connection& c) { c.send(TestHttpServer::answer(200, "2.0")); });
    // Built directly, without a connectivity test or a query. Constructing it already creates the
    // checker counted at the end.
    TFrm_Update window(settings(server, QStringLiteral("2.0")), endProgram_);
    EXPECT_EQ(window.size(), QSize(272, 247));
    // Equal minimum and maximum sizes fix the 272 by 247 frame so it cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // The panel leaves 14 pixels right and below: 15 + 243 = 258 of 272 and 14 + 219 = 233 of 247.
    EXPECT_EQ(control<QFrame>(window, "Panel1")->geometry(), QRect(15, 14, 243, 219));
    EXPECT_EQ(control<QLineEdit>(window, "Edit1")->geometry(), QRect(95, 34, 121, 20));
    EXPECT_EQ(control<QLineEdit>(window, "Edit2")->geometry(), QRect(95, 74, 121, 20));
    EXPECT_TRUE(control<QLineEdit>(window, "Edit1")->isReadOnly());
    EXPECT_TRUE(control<QLineEdit>(window, "Edit2")->isReadOnly());
    EXPECT_EQ(control<QLabel>(window, "Label1")->text(), QStringLiteral("当前版本："));
    EXPECT_EQ(control<QLabel>(window, "Label2")->text(), QStringLiteral("最新版本："));
    EXPECT_EQ(control<QLabel>(window, "Label3")->geometry(), QRect(24, 119, 204, 12));
    EXPECT_EQ(control<QPushButton>(window, "Button1")->geometry(), QRect(88, 152, 75, 25));
    // The window font uses the families lookFaces returns for the named face, at 12 pixels.
    EXPECT_EQ(window.font().families(), platform::lookFaces(QStringLiteral("宋体")));
    EXPECT_EQ(window.font().pixelSize(), 12);
    // One checker exists as long as this window does.
    EXPECT_EQ(TVexorUpdate::liveInstances(), 1);
}

} // namespace
} // namespace korimo::update
