#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

namespace tavimo::platform {

namespace {

void noteSignal(int) {}

} // namespace

// A write beyond the file-size limit (SIGXFSZ) or into a pipe nobody reads (SIGPIPE) would end
// the menu in the middle of an unpacking and leave a partial file. With the signal taken, the
// write fails with EFBIG or EPIPE instead and is reported like any failed write. A handler that
// does nothing, rather than ignoring the signal, lets programs the menu starts begin with the
// default again: an ignored signal would stay ignored across exec.
void surviveWriteSignals()
{
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGXFSZ, SIGPIPE})
        ::sigaction(signal, &action, nullptr);
}

} // namespace tavimo::platform
