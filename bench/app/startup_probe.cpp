// The child process of the start-up benchmark: starts either Korimo's main window or an empty Qt
// window, waits until the window has been painted once, prints when that happened and exits 0.
//
//   startup_probe korimo <program folder>   a portable Korimo on the folder, started as main()
//                                           starts it, through the same steps
//   startup_probe korimo <program folder> passphrase
//                                           the same on a working file with a passphrase: the
//                                           question comes first and is answered at once
//   startup_probe empty  <any folder>       a plain QWidget of the same size
//
// Built twice: startup_probe with Korimo linked in, and empty_window_probe with Qt Widgets alone
// (KORIMO_PROBE_QT_ONLY, "empty" only). The second is the plain baseline: a program that shows an
// empty Qt window does not load the database engine and its cryptography at start.
//
// Output (one line on stdout): "startup-probe main_ns=<n> shown_ns=<n> typing_ns=<n>", the first
// two read from CLOCK_MONOTONIC, which the parent shares, so it can subtract its own clock reading
// taken just before it spawned us; the third is how long the passphrase question stood waiting
// for its answer (0 without one), the time a user spends typing. Without a display (and without
// QT_QPA_PLATFORM) the offscreen platform is used. Exit codes: 0 shown, 2 usage, 3 the window was
// not painted in time, 4 a box would have been shown (a start-up failure: the box would block a
// benchmark forever), 5 the passphrase question was cancelled.

#include "probe_window.h"

#ifndef KORIMO_PROBE_QT_ONLY
#include "app/main_window.h"
#include "app/start_up.h"
#include "bench_passphrase.h"
#include "core/secure_memory.h"
#include "platform/dialogs.h"
#include "platform/process.h"
#include "privacy/unlock_window.h"

#include <QLineEdit>
#include <QPushButton>
#endif

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

using korimo::probe::monotonicNanoseconds;

namespace {

#ifndef KORIMO_PROBE_QT_ONLY
// Korimo shows no box on a good start; any box means the folder is unusable, and a real modal box
// would leave the parent waiting. Say what it was and give up.
class NoBoxes final : public korimo::platform::Dialogs {
public:
    void message(QWidget*, const QString& text) override { fail(text); }
    bool confirm(QWidget*, const QString& text) override { fail(text); }
    bool warningQuestion(QWidget*, const QString& text) override { fail(text); }
    bool question(QWidget*, const QString&, const QString& text) override { fail(text); }
    bool confirmOkCancel(QWidget*, const QString& text) override { fail(text); }
    void error(QWidget*, const QString& text) override { fail(text); }
    void information(QWidget*, const QString& text) override { fail(text); }
    std::optional<QDate> askDate(QWidget*, const QString& text, const QDate&) override { fail(text); }
    std::optional<korimo::Secret> askPassphrase(QWidget*, const QString& text) override { fail(text); }
    std::optional<korimo::platform::Chosen> askChoice(QWidget*, const QString& text,
                                                      const std::vector<korimo::platform::Choice>&, int, const QDate&,
                                                      const QDate&) override
    {
        fail(text);
    }
    std::optional<QString> openFile(QWidget*, const QString&, const QString&) override { fail({}); }
    std::optional<QString> saveFile(QWidget*, const QString&, const QString&) override { fail({}); }

private:
    [[noreturn]] static void fail(const QString& text)
    {
        std::fprintf(stderr, "startup-probe: a box would have been shown: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
        ::_exit(4);
    }
};

// The user, as fast as can be: the passphrase goes in the moment the question is up. Measures how
// long the question stood waiting for it.
class Typist {
public:
    Typist()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(0);
    }
    long long typingNs() const { return typing_ns_; }

private:
    void answer()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* question = qobject_cast<korimo::privacy::TFrmUnlock*>(w);
            if (question == nullptr || !question->isVisible() || question->isBusy())
                continue;
            if (asked_at_ != 0)
                return; // answered; the window is on its way out
            asked_at_ = monotonicNanoseconds();
            question->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromUtf8(kBenchPassphrase));
            question->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
            typing_ns_ = monotonicNanoseconds() - asked_at_;
            timer_.stop(); // no polling beside the key derivation
        }
    }

    QTimer timer_;
    long long asked_at_ = 0;
    long long typing_ns_ = 0;
};
#endif

} // namespace

int main(int argc, char** argv)
{
    const long long main_at = monotonicNanoseconds();
#ifdef KORIMO_PROBE_QT_ONLY
    const bool korimo = false;
#else
    const bool passphrase = argc == 4 && std::strcmp(argv[3], "passphrase") == 0;
    const bool korimo = (argc == 3 || passphrase) && std::strcmp(argv[1], "korimo") == 0;
#endif
    const bool empty = argc == 3 && std::strcmp(argv[1], "empty") == 0;
    if (!korimo && !empty) {
        std::fprintf(stderr, "usage: %s korimo|empty <folder> [passphrase]\n", argv[0]);
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
#ifndef KORIMO_PROBE_QT_ONLY
    // Standard paths point at Qt's test locations, so the clean-up of earlier updater files cannot
    // touch the user's own list.
    korimo::ProgramPaths paths;
    paths.programFolder = QString::fromLocal8Bit(argv[2]);
    paths.dataFolder = paths.programFolder;
    if (korimo) {
        korimo::protectProcessMemory();
        QStandardPaths::setTestModeEnabled(true);
        korimo::platform::runPendingDeletions();
        korimo::beginStart(paths);
    }
#endif

    QApplication app(argc, argv);
    std::unique_ptr<QWidget> window;
    long long typing_ns = 0;
#ifndef KORIMO_PROBE_QT_ONLY
    NoBoxes no_boxes;
    if (korimo) {
        korimo::platform::setDialogs(&no_boxes);
        std::optional<Typist> typist;
        if (passphrase)
            typist.emplace();
        window = korimo::startMainWindow(app, paths);
        if (!window) {
            std::fprintf(stderr, "startup-probe: the question was cancelled\n");
            return 5;
        }
        if (typist)
            typing_ns = typist->typingNs();
    }
#endif
    if (!korimo) {
        window = std::make_unique<QWidget>();
        window->resize(865, 682);
    }
    const int rc = korimo::probe::showUntilPainted(*window, main_at, typing_ns);
    window.reset();
#ifndef KORIMO_PROBE_QT_ONLY
    korimo::platform::setDialogs(nullptr);
#endif
    return rc;
}
