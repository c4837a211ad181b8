#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QThread>

#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korimo::net {
class HttpClient;
}

namespace korimo::update {

class TfmDownload;

// Full path of the updater file in a program folder: the folder without its trailing separator,
// then "/Update.EXE" (so the root folder gives "/Update.EXE").
QString updaterFileIn(const QString& programFolder);

// The download worker: fetches the updater into Update.EXE on a thread of its own, asks whether to
// retry after a failure, and hands every visible step to the window's (GUI) thread, waiting for
// each. It starts running when it is created. The window asks it to stop through the thread's
// interruption flag.
class TDownloadThread final : public QThread {
    Q_OBJECT

public:
    TDownloadThread(TfmDownload* window, const QByteArray& url, const QString& programFolder);
    ~TDownloadThread() override;

    // Makes a transfer that waits for bytes give up now instead of at its next progress event.
    void abortTransfer();

    // Free space a download always leaves on the disk it is written to, the working database's
    // (the program folder, or the user's data folder of an installed Korimo): a full disk would
    // make the working database fail to store the user's next edit.
    static constexpr std::int64_t kSpareBytes = 64LL * 1024 * 1024;

    // Fields the window reads in FinishDownload, while the worker waits for it.
    const QByteArray URL;
    QString UpdaterFile;
    std::int64_t TotalBytes = 0;
    std::int64_t ReceivedBytes = 0;
    bool Downloaded = false;

protected:
    void run() override;

private:
    template <typename F> void handOver(F&& step);
    bool attempt(int fd);
    // False when the bytes still to come would leave less than kSpareBytes free.
    bool roomFor(std::int64_t announced, std::int64_t received) const;
    // A download that did not succeed leaves no file behind, unless a process still uses it.
    void discardUpdaterFile();

    TfmDownload* window_;
    QString program_folder_;
    std::unique_ptr<net::HttpClient> http_;
};

// The modal download window: a label, a progress bar and "取消". Never destroyed while its worker
// runs: the destructor asks the worker to stop and waits for it, serving its hand-overs meanwhile.
class TfmDownload final : public QDialog {
    Q_OBJECT

public:
    explicit TfmDownload(const QString& programFolder, QWidget* parent = nullptr);
    ~TfmDownload() override;

    // Creates and starts the worker for url.
    void StartDownload(const QByteArray& url);
    // Run on the GUI thread by the worker at its end: records the result, starts the updater after
    // a successful download, closes the window.
    void FinishDownload();
    void Button1Click();
    // The close event: asks a running worker to stop.
    void FormClose();

    bool Succeeded() const { return succeeded_; }
    TDownloadThread* Worker() const { return worker_; }

    // What the worker shows: the state line, and the progress bar's range and position for byte
    // counts that may exceed an int.
    void showState(const QString& text);
    void showProgressRange(std::int64_t total);
    void showProgressPosition(std::int64_t received);

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void waitForWorker();

    // The controls are the window's own; the tests find them by their object names.
    QLabel* LabelState;
    QProgressBar* ProgressBar;
    QPushButton* Button1;

    QString program_folder_;
    TDownloadThread* worker_ = nullptr;       // Worker: set by StartDownload, cleared by FinishDownload
    std::unique_ptr<TDownloadThread> thread_; // owns the worker until it has ended
    bool succeeded_ = false;
    bool closed_ = false;
    bool finish_pending_ = false;
    int progress_shift_ = 0;
};

} // namespace korimo::update
