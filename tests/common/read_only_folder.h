#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <utility>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korimo::testing {

// A folder (none when empty) and files that this process cannot write, for as long as the
// object lives: the write permissions are taken away. The superuser, whom permissions do not stop,
// gives up on this thread the capabilities that pass them by; threads and processes started
// meanwhile inherit that. Everything is given back at the end.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString folder, QStringList files = {})
        : folder_(std::move(folder)), files_(std::move(files))
    {
        setBypass(false);
        for (const QString& file : files_)
            QFile::setPermissions(file, QFile::ReadOwner);
        if (!folder_.isEmpty())
            QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
    }
    ~ReadOnlyFolder()
    {
        if (!folder_.isEmpty())
            QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString& file : files_)
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        setBypass(true);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    static void setBypass(bool on)
    {
        if (::geteuid() != 0)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        ::syscall(SYS_capget, &header, data);
        constexpr unsigned bypass = (1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH);
        data[0].effective = on ? data[0].effective | (data[0].permitted & bypass) : data[0].effective & ~bypass;
        ::syscall(SYS_capset, &header, data);
    }

    QString folder_;
    QStringList files_;
};

} // namespace korimo::testing
