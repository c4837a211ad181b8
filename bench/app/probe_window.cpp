#include "probe_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace korimo::probe {
namespace {

// Notes the end of the first paint of the window. The paint event of the window itself comes
// first in a repaint, its children follow in the same pass; a zero timer fires once the whole pass
// (and the flush to the screen) is over.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget* window, const std::function<void()>& alsoDone) : window_(window), also_done_(alsoDone)
    {
        window_->installEventFilter(this);
    }
    long long shownAt() const { return shown_at_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, this, [this] {
                if (also_done_)
                    also_done_();
                shown_at_ = monotonicNanoseconds();
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> also_done_;
    bool seen_ = false;
    long long shown_at_ = 0;
};

} // namespace

long long monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

int showUntilPainted(QWidget& window, long long mainNs, long long typingNs, const std::function<void()>& alsoDone)
{
    FirstPaint first_paint(&window, alsoDone);
    QTimer::singleShot(60000, [] {
        std::fprintf(stderr, "startup-probe: the window was not painted within a minute\n");
        std::fflush(stderr);
        ::_exit(3);
    });
    window.show();
    const int rc = QCoreApplication::exec();
    if (rc != 0 || first_paint.shownAt() == 0)
        return 3;
    std::printf("startup-probe main_ns=%lld shown_ns=%lld typing_ns=%lld\n", mainNs, first_paint.shownAt(), typingNs);
    std::fflush(stdout);
    return 0;
}

} // namespace korimo::probe
