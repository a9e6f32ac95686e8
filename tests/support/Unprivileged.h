#pragma once

// File permissions mean nothing to root, and tests often run as root (in
// containers and CI). A test about read-only files and folders calls this
// first: when the process runs as root it continues as the unprivileged user
// "nobody", so a chmod'ed file refuses writes as it would for any user.

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

inline bool runWithoutRoot()
{
    if (geteuid() != 0)
        return true;
    const uid_t nobody = 65534;
    return setgroups(0, nullptr) == 0 && setresgid(nobody, nobody, nobody) == 0
           && setresuid(nobody, nobody, nobody) == 0 && geteuid() == nobody;
}
