// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/**
    Makes file permission bits apply to the calling thread even when it runs as root, for as long
    as it lives.

    Root passes every permission check through two capabilities, CAP_DAC_OVERRIDE and
    CAP_DAC_READ_SEARCH. Linux keeps capabilities per thread, so dropping both from the calling
    thread's effective set makes a read-only folder or an unreadable file stop this thread the way
    they stop any user, while the rest of the process is unaffected. The permitted set is kept, so
    the destructor can raise them again. For a process that is not root this does nothing.
*/
class ScopedPermissionChecks
{
public:
    ScopedPermissionChecks();
    ~ScopedPermissionChecks();

    /** False when the capabilities could not be dropped, so permission bits may not apply. */
    bool isActive() const noexcept
    {
        return active;
    }

private:
    unsigned int savedEffective = 0;
    bool changed = false;
    bool active = false;
};
