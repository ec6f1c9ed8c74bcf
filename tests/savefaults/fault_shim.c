/* A fault for one system call of a save, loaded into the program with LD_PRELOAD.
 *
 * It watches the calls that touch files whose name starts with PIXANE_FAULT_NAME (the save's
 * base name and a dot, say "Z."), the descriptors they open, and directories opened for a sync,
 * and numbers them from 1. PIXANE_FAULT_MODE says what happens at call PIXANE_FAULT_AT:
 *   count  nothing; at exit, one line per call ("N open Z.map.pixane-...") to PIXANE_FAULT_LOG
 *   fail   the call fails with EIO and does nothing
 *   kill   the process is killed with SIGKILL before the call
 *   pause  the call waits PIXANE_FAULT_PAUSE_MS (1000 unless given) and then goes on; a
 *          file PIXANE_FAULT_LOG is made as the wait begins, for a test to see it
 *   plant  a symlink to PIXANE_FAULT_VICTIM is made at the name of each of the first
 *          PIXANE_FAULT_AT temporaries the program creates, just before it creates it (not
 *          at the set's lock, BASE.pixane-lock: a link there refuses the save whole)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { max_fds = 4096, log_bytes = 1 << 16 };

static const char *prefix;
static const char *mode = "count";
static long fault_at;
static long calls;
static long planted;
static char watched[max_fds];
static char log_text[log_bytes];
static size_t log_used;

static void set_up(void) {
    static int done;
    if (done) return;
    done = 1;
    prefix = getenv("PIXANE_FAULT_NAME");
    if (getenv("PIXANE_FAULT_MODE")) mode = getenv("PIXANE_FAULT_MODE");
    if (getenv("PIXANE_FAULT_AT")) fault_at = atol(getenv("PIXANE_FAULT_AT"));
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int matches(const char *path) {
    set_up();
    if (prefix == NULL || path == NULL) return 0;
    const char *base = strrchr(path, '/');
    base = base ? base + 1 : path;
    return strncmp(base, prefix, strlen(prefix)) == 0;
}

static int watched_fd(int fd) { return fd >= 0 && fd < max_fds && watched[fd]; }

/* Counts a call; nonzero when it is to fail. */
static int fault(const char *call, const char *what) {
    ++calls;
    if (log_used < log_bytes - 512)
        log_used += (size_t)snprintf(log_text + log_used, log_bytes - log_used, "%ld %s %s\n", calls, call,
                                     what ? what : "");
    if (calls != fault_at) return 0;
    if (strcmp(mode, "kill") == 0) raise(SIGKILL);
    if (strcmp(mode, "pause") == 0) {
        const char *log = getenv("PIXANE_FAULT_LOG");
        const char *pause_ms = getenv("PIXANE_FAULT_PAUSE_MS");
        const long ms = pause_ms ? atol(pause_ms) : 1000;
        if (log) REAL(close)(REAL(open)(log, O_WRONLY | O_CREAT | O_TRUNC, 0644));
        const struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
        nanosleep(&wait, NULL);
        return 0;
    }
    if (strcmp(mode, "fail") == 0) {
        errno = EIO;
        return 1;
    }
    return 0;
}

static void plant(const char *path, int flags) {
    if (strcmp(mode, "plant") != 0 || !(flags & O_CREAT) || planted >= fault_at || strstr(path, ".pixane-") == NULL ||
        strstr(path, ".pixane-lock") != NULL)
        return;
    ++planted;
    symlink(getenv("PIXANE_FAULT_VICTIM"), path);
}

__attribute__((destructor)) static void write_log(void) {
    const char *log = getenv("PIXANE_FAULT_LOG");
    if (log == NULL || strcmp(mode, "count") != 0) return;
    int fd = REAL(open)(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    REAL(write)(fd, log_text, log_used);
    REAL(close)(fd);
}

static int opened(int fd, const char *path, int flags) {
    if (fd >= 0 && fd < max_fds) watched[fd] = (char)(matches(path) || (flags & O_DIRECTORY));
    return fd;
}

static int open_common(int dirfd, const char *path, int flags, mode_t perms) {
    const int watch = matches(path) || (flags & O_DIRECTORY);
    if (watch) {
        plant(path, flags);
        if (fault("open", path)) return -1;
    }
    return opened(REAL(openat)(dirfd, path, flags, perms), path, flags);
}

static mode_t mode_arg(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0; }

int open(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t perms = mode_arg(flags, args);
    va_end(args);
    return open_common(AT_FDCWD, path, flags, perms);
}
int open64(const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t perms = mode_arg(flags, args);
    va_end(args);
    return open_common(AT_FDCWD, path, flags, perms);
}
int openat(int dirfd, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t perms = mode_arg(flags, args);
    va_end(args);
    return open_common(dirfd, path, flags, perms);
}
int openat64(int dirfd, const char *path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t perms = mode_arg(flags, args);
    va_end(args);
    return open_common(dirfd, path, flags, perms);
}
int __open_2(const char *path, int flags) { return open_common(AT_FDCWD, path, flags, 0); }
int __open64_2(const char *path, int flags) { return open_common(AT_FDCWD, path, flags, 0); }

ssize_t write(int fd, const void *bytes, size_t n) {
    if (watched_fd(fd) && fault("write", "")) return -1;
    return REAL(write)(fd, bytes, n);
}
int fsync(int fd) {
    if (watched_fd(fd) && fault("fsync", "")) return -1;
    return REAL(fsync)(fd);
}
int fdatasync(int fd) {
    if (watched_fd(fd) && fault("fdatasync", "")) return -1;
    return REAL(fdatasync)(fd);
}
int fchmod(int fd, mode_t perms) {
    if (watched_fd(fd) && fault("fchmod", "")) return -1;
    return REAL(fchmod)(fd, perms);
}
int fchown(int fd, uid_t uid, gid_t gid) {
    if (watched_fd(fd) && fault("fchown", "")) return -1;
    return REAL(fchown)(fd, uid, gid);
}
int close(int fd) {
    const int watch = watched_fd(fd);
    if (fd >= 0 && fd < max_fds) watched[fd] = 0;
    if (watch && fault("close", "")) {
        REAL(close)(fd); /* the descriptor is gone whatever close says */
        return -1;
    }
    return REAL(close)(fd);
}
int rename(const char *from, const char *to) {
    if ((matches(from) || matches(to)) && fault("rename", to)) return -1;
    return REAL(rename)(from, to);
}
int renameat(int fromdir, const char *from, int todir, const char *to) {
    if ((matches(from) || matches(to)) && fault("renameat", to)) return -1;
    return REAL(renameat)(fromdir, from, todir, to);
}
int link(const char *from, const char *to) {
    if ((matches(from) || matches(to)) && fault("link", to)) return -1;
    return REAL(link)(from, to);
}
int linkat(int fromdir, const char *from, int todir, const char *to, int flags) {
    if ((matches(from) || matches(to)) && fault("linkat", to)) return -1;
    return REAL(linkat)(fromdir, from, todir, to, flags);
}
int unlink(const char *path) {
    if (matches(path) && fault("unlink", path)) return -1;
    return REAL(unlink)(path);
}
int unlinkat(int dirfd, const char *path, int flags) {
    if (matches(path) && fault("unlinkat", path)) return -1;
    return REAL(unlinkat)(dirfd, path, flags);
}
