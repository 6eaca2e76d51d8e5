// SPDX-License-Identifier: GPL-3.0-or-later
// A DAW prepares Xlib before any plug-in touches it: thread support on (plug-ins run their own
// message threads) and an error handler that keeps an X protocol error from ending the process,
// for instance a property query for an atom that no window manager has created under a bare
// virtual display. JUCE does both only for its own standalone applications, so this host does it
// here, before main, as a DAW does at start-up.
#include <X11/Xlib.h>

namespace
{
    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    [[maybe_unused]] const bool xlibPrepared = []
    {
        XInitThreads();
        XSetErrorHandler (ignoreXError);
        return true;
    }();
} // namespace
