#pragma once

#include <QtGlobal>

#include <optional>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Makes the file system's permission checks apply to the calling thread while the guard lives,
// also when the tests run as root: root passes every read and search check through two
// capabilities (overriding access checks, reading and searching any folder), which the guard
// takes out of the thread's effective set. They stay permitted and come back at the end. A
// folder made unreadable with chmod is then unreadable to the code under test, whoever runs it.
// Work that must reach such a folder (cleaning up) belongs after the guard.
class PermissionChecksApply {
public:
    PermissionChecksApply() {
#ifdef Q_OS_LINUX
        m_saved = read();
        if (m_saved) {
            Capabilities reduced = *m_saved;
            reduced.data[0].effective &=
                ~(capabilityBit(CAP_DAC_OVERRIDE) | capabilityBit(CAP_DAC_READ_SEARCH));
            m_ok = write(reduced);
        }
#endif
    }
    ~PermissionChecksApply() {
#ifdef Q_OS_LINUX
        if (m_saved && m_ok)
            write(*m_saved);
#endif
    }
    PermissionChecksApply(const PermissionChecksApply&) = delete;
    PermissionChecksApply& operator=(const PermissionChecksApply&) = delete;

    // False when the capabilities could not be changed; a test must not go on then.
    bool ok() const {
        return m_ok;
    }

private:
#ifdef Q_OS_LINUX
    struct Capabilities {
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3];
    };
    static __u32 capabilityBit(int capability) {
        return __u32(1) << capability;
    }
    static __user_cap_header_struct header() {
        return {_LINUX_CAPABILITY_VERSION_3, 0};
    }
    // The raw calls change this thread alone, which is where the code under test runs.
    static std::optional<Capabilities> read() {
        __user_cap_header_struct h = header();
        Capabilities caps{};
        if (::syscall(SYS_capget, &h, caps.data) != 0)
            return std::nullopt;
        return caps;
    }
    static bool write(const Capabilities& caps) {
        __user_cap_header_struct h = header();
        return ::syscall(SYS_capset, &h, caps.data) == 0;
    }
    std::optional<Capabilities> m_saved;
    bool m_ok = false;
#else
    bool m_ok = true;
#endif
};
