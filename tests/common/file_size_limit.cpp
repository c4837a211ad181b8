#include "file_size_limit.h"

#include <csignal>
#include <sys/resource.h>

namespace korimo::testing {

FileSizeLimit::FileSizeLimit(long bytes)
{
    // Without this the process would be killed by the signal that comes with the failed write.
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previous_soft_ = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit;
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(previous_soft_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous_handler_);
}

} // namespace korimo::testing
