// Asked to end from outside (shutdown, kill), Korimo ends as if the user had closed every window
// in turn: a running download stops as "取消" stops it, and a retry question open at that moment
// is answered No. The tests send themselves a real SIGTERM.
#include "controls.h"
#include "fake_platform.h"
#include "forwarding_dialogs.h"
#include "modal_driver.h"
#include "platform/disk_space.h"
#include "platform/end_request.h"
#include "scripted_dialogs.h"
#include "test_http_server.h"
#include "update/download.h"
#include "update/update_window.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#include <unistd.h>

namespace korimo::update {
namespace {

using korimo::testing::control;
using korimo::testing::FakeConnectivity;
using korimo::testing::RecordingProcesses;
using korimo::testing::ScriptedDialogs;
using korimo::testing::serveUntil;
using korimo::testing::TestHttpServer;
using korimo::testing::whenShown;
using Request = TestHttpServer::Request;
using Connection = TestHttpServer::Connection;

bool isVersionQuery(const Request& r)
{
    return r.path.contains("Command=Version");
}

// The scripted boxes, but the retry question is the real one, so that it is open while the
// signal comes.
class RealQuestions final : public korimo::testing::ForwardingDialogs {
public:
    explicit RealQuestions(ScriptedDialogs& scripted) : ForwardingDialogs(scripted)
    {
        platform::setDialogs(nullptr);
        real_ = &platform::dialogs();
        platform::setDialogs(this);
    }

    bool question(QWidget* parent, const QString& caption, const QString& text) override
    {
        ++questions;
        answers = real_->question(parent, caption, text);
        return answers;
    }
    void information(QWidget* p, const QString& t) override
    {
        if (!realInformation) {
            ForwardingDialogs::information(p, t);
            return;
        }
        ++informations;
        real_->information(p, t);
    }

    int questions = 0;
    bool answers = true;
    // The information box too is the real one.
    bool realInformation = false;
    int informations = 0;

private:
    platform::Dialogs* real_ = nullptr;
};

class EndRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::setFreeSpaceProbe([](const QString&) { return std::int64_t{100} << 30; });
        QApplication::setQuitOnLastWindowClosed(false);
        ASSERT_TRUE(folder_.isValid());
        updater_ = folder_.path() + QStringLiteral("/Update.EXE");
        main_.resize(200, 100);
        main_.show();
        // As main() does for the main window.
        platform::closeOnEndRequest(main_);
    }
    void TearDown() override { platform::setFreeSpaceProbe({}); }

    UpdateSettings settings(const TestHttpServer& server) const
    {
        return {folder_.path(), QString::fromLatin1(server.host()), QStringLiteral("2.0")};
    }

    // Once the main window has closed, or a generous safety limit has passed: the windows still
    // open at that moment, which are then closed so that the test ends either way.
    void recordWindowsLeftOpen()
    {
        auto* poll = new QTimer(&main_);
        poll->setInterval(5);
        auto ticks = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [this, poll, ticks] {
            if (main_.isVisible() && ++*ticks < 4000)
                return;
            poll->stop();
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget != &main_ && widget->isVisible() && widget->isModal()) {
                    leftOpen_ << widget->windowTitle();
                    widget->close();
                }
            }
        });
        poll->start();
    }

    QTemporaryDir folder_;
    QString updater_;
    QWidget main_;
    ScriptedDialogs dialogs_;
    RecordingProcesses processes_;
    QStringList leftOpen_;
    int ends_ = 0;
    std::function<void()> endProgram_ = [this] { ++ends_; };
};

TEST_F(EndRequestTest, StopsADownloadAsCancelDoes)
{
    std::atomic<bool> signalled{false};
    std::atomic<bool> clientGone{false};
    TestHttpServer server([&](const Request& r, Connection& c) {
        if (isVersionQuery(r)) {
            c.send(TestHttpServer::answer(200, "2.1"));
            return;
        }
        const int total = 4 << 20;
        c.send("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(total) + "\r\n\r\n");
        c.send(QByteArray(1536, 'x'));
        c.waitFor(signalled);
        // The rest of the body, unless the client hangs up first.
        const QByteArray block(16 * 1024, 'x');
        for (int sent = 1536; sent < total; sent += block.size()) {
            if (!c.send(block.left(std::min<int>(block.size(), total - sent)))) {
                clientGone = true;
                return;
            }
        }
    });
    FakeConnectivity connectivity(true);
    whenShown<TFrm_Update>([](TFrm_Update* window) {
        QTest::mouseClick(control<QPushButton>(*window, "Button1"), Qt::LeftButton);
        return true;
    });
    bool listedWhileWritten = false;
    whenShown<TfmDownload>([&](TfmDownload* window) {
        if (!control<QLabel>(*window, "LabelState")->text().startsWith(QStringLiteral("正在下载升级程序(")))
            return false;
        // Written, and on the list since it was created: a kill now leaves nothing for good.
        listedWhileWritten = QFile::exists(updater_) && processes_.deletions.contains(updater_);
        ::kill(::getpid(), SIGTERM);
        signalled = true;
        return true;
    });
    recordWindowsLeftOpen();
    runUpdateCommand(&main_, settings(server), endProgram_);

    EXPECT_TRUE(serveUntil([&] { return !main_.isVisible(); }));
    EXPECT_TRUE(leftOpen_.isEmpty()) << leftOpen_.join(u',').toStdString();
    EXPECT_TRUE(listedWhileWritten);
    EXPECT_TRUE(serveUntil([&] { return clientGone.load(); })) << "the transfer ran on";
    EXPECT_TRUE(processes_.starts.empty());
    EXPECT_EQ(ends_, 0);
    EXPECT_FALSE(QFile::exists(updater_));
    EXPECT_TRUE(processes_.deletions.isEmpty());
    EXPECT_EQ(dialogs_.texts(), QStringList(QStringLiteral("发现系统有新的版本，建议您更新到最新版本！")));
}

TEST_F(EndRequestTest, AnswersAnOpenRetryQuestionNo)
{
    std::atomic<int> attempts{0};
    TestHttpServer server([&](const Request& r, Connection& c) {
        if (isVersionQuery(r)) {
            c.send(TestHttpServer::answer(200, "2.1"));
            return;
        }
        ++attempts;
        c.send(TestHttpServer::answer(404, "not here"));
    });
    FakeConnectivity connectivity(true);
    RealQuestions questions(dialogs_);
    whenShown<TFrm_Update>([](TFrm_Update* window) {
        QTest::mouseClick(control<QPushButton>(*window, "Button1"), Qt::LeftButton);
        return true;
    });
    QString asked;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        ::kill(::getpid(), SIGTERM);
        return true;
    });
    recordWindowsLeftOpen();
    runUpdateCommand(&main_, settings(server), endProgram_);

    EXPECT_TRUE(serveUntil([&] { return !main_.isVisible(); }));
    EXPECT_TRUE(leftOpen_.isEmpty()) << leftOpen_.join(u',').toStdString();
    EXPECT_EQ(asked, QStringLiteral("下载失败，是否重试"));
    EXPECT_EQ(questions.questions, 1);
    EXPECT_FALSE(questions.answers);
    EXPECT_EQ(attempts.load(), 1);
    EXPECT_TRUE(processes_.starts.empty());
    EXPECT_FALSE(QFile::exists(updater_));
    EXPECT_TRUE(processes_.deletions.isEmpty());
}

// The information box of a newer version is open when the request comes; the update window,
// which the box stands in front of, follows it, and neither holds the end back.
TEST_F(EndRequestTest, ClosesAnInformationBoxAndTheWindowAfterIt)
{
    TestHttpServer server([&](const Request& r, Connection& c) {
        c.send(TestHttpServer::answer(200, isVersionQuery(r) ? "2.1" : "not asked"));
    });
    FakeConnectivity connectivity(true);
    RealQuestions boxes(dialogs_);
    boxes.realInformation = true;
    QString shown;
    whenShown<QMessageBox>([&](QMessageBox* box) {
        shown = box->text();
        ::kill(::getpid(), SIGTERM);
        return true;
    });
    recordWindowsLeftOpen();
    // Pressed from within the event loop, as the toolbar button runs it: the box and then the
    // update window each run a loop of their own above it.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        runUpdateCommand(&main_, settings(server), endProgram_);
        loop.quit();
    });
    loop.exec();

    EXPECT_TRUE(serveUntil([&] { return !main_.isVisible(); }));
    EXPECT_TRUE(leftOpen_.isEmpty()) << leftOpen_.join(u',').toStdString();
    EXPECT_EQ(shown, QStringLiteral("发现系统有新的版本，建议您更新到最新版本！"));
    EXPECT_EQ(boxes.informations, 1);
    EXPECT_EQ(server.requestCount(), 1) << "nothing downloaded";
    EXPECT_TRUE(processes_.starts.empty());
    EXPECT_FALSE(QFile::exists(updater_));
}

// The version query waits for a service that does not answer. The request ends it at once: the
// client hangs up, and the answer the service would have given much later never comes into it.
TEST_F(EndRequestTest, EndsAVersionQueryStillWaitingForItsAnswer)
{
    std::atomic<bool> clientHungUp{false};
    TestHttpServer server([&](const Request& r, Connection& c) {
        if (!isVersionQuery(r))
            return;
        ::kill(::getpid(), SIGTERM);
        if (c.waitForClientClose())
            clientHungUp = true;
        else
            c.send(TestHttpServer::answer(200, "9.9"));
    });
    FakeConnectivity connectivity(true);
    recordWindowsLeftOpen();
    runUpdateCommand(&main_, settings(server), endProgram_);

    EXPECT_TRUE(serveUntil([&] { return !main_.isVisible(); }));
    EXPECT_TRUE(leftOpen_.isEmpty()) << leftOpen_.join(u',').toStdString();
    EXPECT_TRUE(clientHungUp.load());
    EXPECT_TRUE(dialogs_.texts().isEmpty()) << dialogs_.texts().join(u'|').toStdString();
}

} // namespace
} // namespace korimo::update
