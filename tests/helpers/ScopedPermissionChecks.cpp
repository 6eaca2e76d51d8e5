// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/ScopedPermissionChecks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
    // Both DAC capabilities have numbers below 32, so their bits sit in data[0], the lower word of
    // the version 3 pair.
    constexpr unsigned int dacBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

    bool readCapabilities (__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        return syscall (SYS_capget, &header, data) == 0;
    }

    bool writeCapabilities (__user_cap_data_struct (&data)[2])
    {
        // pid 0: the calling thread only.
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        return syscall (SYS_capset, &header, data) == 0;
    }
} // namespace

ScopedPermissionChecks::ScopedPermissionChecks()
{
    __user_cap_data_struct data[2] {};

    // If capget fails, active and changed both stay false, so isActive reports it and the
    // destructor does nothing.
    if (! readCapabilities (data))
        return;

    savedEffective = data[0].effective;

    // Neither capability is in effect, as for a non-root process, so permission bits already apply
    // and nothing needs dropping.
    if ((savedEffective & dacBits) == 0)
    {
        active = true;
        return;
    }

    // Only the effective set is cleared; the permitted set is kept, so the destructor may raise
    // them again.
    data[0].effective &= ~dacBits;
    changed = writeCapabilities (data);
    active = changed;
}

ScopedPermissionChecks::~ScopedPermissionChecks()
{
    // Restores only what this object itself dropped.
    if (! changed)
        return;

    __user_cap_data_struct data[2] {};

    if (readCapabilities (data))
    {
        data[0].effective = savedEffective;
        writeCapabilities (data);
    }
}
