/* Loaded with LD_PRELOAD under power_driver. Counts the calls that decide what survives a power cut
 * (writes, size changes, syncs, renames and removals) on files of one mounted file system, and at
 * a chosen call either cuts the power there or makes the call fail.
 *
 *   POWER_CUT_MOUNT   the mount point; calls on other file systems pass untouched and uncounted
 *   POWER_CUT_MODE    count: append "<n> <call> <file>" to POWER_CUT_LOG for every counted call
 *                     cut:   before counted call POWER_CUT_AT, shut the file system down without
 *                            flushing its log (what a power cut leaves on the disk) and _exit(86);
 *                            POWER_CUT_AT one past the last call cuts as the program ends
 *                     fail:  the POWER_CUT_AT-th write or sync of a regular file returns -1 with
 *                            errno POWER_CUT_ERRNO (EIO or ENOSPC); with POWER_CUT_PERSIST=1 every
 *                            later one too
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/types.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#define EXT4_IOC_SHUTDOWN _IOR('X', 125, __u32)
#define EXT4_GOING_FLAGS_NOLOGFLUSH 0x2
#define CUT_EXIT_CODE 86

enum mode { OFF, COUNT, CUT, FAIL };
static enum mode mode = OFF;
static dev_t mount_dev;
static const char* mount_path;
static long target;
static int fail_errno = EIO;
static int persist;
static long counted;       /* every counted call, in cut and count modes */
static long data_calls;    /* writes and syncs of regular files, in fail mode */
static int log_fd = -1;

static ssize_t (*real_write)(int, const void*, size_t);

static void setup(void) __attribute__((constructor));
static void setup(void) {
    real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    const char* m = getenv("POWER_CUT_MODE");
    mount_path = getenv("POWER_CUT_MOUNT");
    struct stat st;
    if (!m || !mount_path || stat(mount_path, &st) != 0) return;
    mount_dev = st.st_dev;
    target = getenv("POWER_CUT_AT") ? atol(getenv("POWER_CUT_AT")) : 0;
    persist = getenv("POWER_CUT_PERSIST") && strcmp(getenv("POWER_CUT_PERSIST"), "1") == 0;
    fail_errno = getenv("POWER_CUT_ERRNO") && strcmp(getenv("POWER_CUT_ERRNO"), "ENOSPC") == 0 ? ENOSPC : EIO;
    if (strcmp(m, "count") == 0) {
        mode = COUNT;
        log_fd = open(getenv("POWER_CUT_LOG"), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    } else if (strcmp(m, "cut") == 0) {
        mode = CUT;
    } else if (strcmp(m, "fail") == 0) {
        mode = FAIL;
    }
}

static void cut_power(void) {
    int fd = open(mount_path, O_RDONLY | O_DIRECTORY);
    __u32 flags = EXT4_GOING_FLAGS_NOLOGFLUSH;
    if (fd < 0 || ioctl(fd, EXT4_IOC_SHUTDOWN, &flags) != 0) {
        static const char message[] = "power_cut: the shutdown ioctl failed\n";
        real_write(2, message, sizeof message - 1);
        _exit(2);
    }
    _exit(CUT_EXIT_CODE);
}

/* A cut after the last counted call: the saves are all reported, nothing after them is synced. */
static void at_end(void) __attribute__((destructor));
static void at_end(void) {
    if (mode == CUT && target == counted + 1) cut_power();
}

static int on_mount_fd(int fd, int* regular) {
    struct stat st;
    if (mode == OFF || fstat(fd, &st) != 0 || st.st_dev != mount_dev) return 0;
    *regular = S_ISREG(st.st_mode);
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

static int on_mount_path(int dirfd, const char* path) {
    struct stat st;
    return mode != OFF && fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == mount_dev;
}

/* "<n> <call> <data|meta> <file>": data marks the writes and syncs of regular files, the calls that
 * fail mode can fail. */
static void log_call(const char* call, const char* what, int data_call) {
    char line[4300];
    int n = snprintf(line, sizeof line, "%ld %s %s %s\n", counted, call, data_call ? "data" : "meta", what);
    if (n > 0 && log_fd >= 0) real_write(log_fd, line, (size_t)(n < (int)sizeof line ? n : (int)sizeof line - 1));
}

/* Counts one call; returns 0 to go on, -1 when the call must fail (errno set). Cuts never return. */
static int before_call(const char* call, const char* what, int data_call) {
    ++counted;
    if (mode == CUT && counted == target) cut_power();
    if (mode == COUNT) log_call(call, what, data_call);
    if (mode == FAIL && data_call) {
        ++data_calls;
        if (data_calls == target || (persist && data_calls > target)) {
            errno = fail_errno;
            return -1;
        }
    }
    return 0;
}

static int before_fd_call(const char* call, int fd, int syncs_or_writes) {
    int regular = 0;
    if (!on_mount_fd(fd, &regular)) return 0;
    char what[4096] = "?";
    if (mode == COUNT) {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t n = readlink(link, what, sizeof what - 1);
        what[n > 0 ? n : 1] = '\0';
    }
    return before_call(call, what, syncs_or_writes && regular);
}

static int before_path_call(const char* call, int dirfd, const char* path) {
    if (!on_mount_path(dirfd, path)) return 0;
    return before_call(call, path, 0);
}

/* The C library's own function of that name, found once. */
#define REAL(name)                  \
    static __typeof__(&name) real; \
    if (!real) real = (__typeof__(&name))dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buf, size_t n) {
    if (!real_write) real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (before_fd_call("write", fd, 1) != 0) return -1;
    return real_write(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    REAL(pwrite);
    if (before_fd_call("pwrite", fd, 1) != 0) return -1;
    return real(fd, buf, n, at);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
    REAL(pwrite64);
    if (before_fd_call("pwrite64", fd, 1) != 0) return -1;
    return real(fd, buf, n, at);
}

int ftruncate(int fd, off_t size) {
    REAL(ftruncate);
    if (before_fd_call("ftruncate", fd, 0) != 0) return -1;
    return real(fd, size);
}

int ftruncate64(int fd, off64_t size) {
    REAL(ftruncate64);
    if (before_fd_call("ftruncate64", fd, 0) != 0) return -1;
    return real(fd, size);
}

int fsync(int fd) {
    REAL(fsync);
    if (before_fd_call("fsync", fd, 1) != 0) return -1;
    return real(fd);
}

int fdatasync(int fd) {
    REAL(fdatasync);
    if (before_fd_call("fdatasync", fd, 1) != 0) return -1;
    return real(fd);
}

int rename(const char* from, const char* to) {
    REAL(rename);
    before_path_call("rename", AT_FDCWD, from);
    return real(from, to);
}

int renameat(int fromdir, const char* from, int todir, const char* to) {
    REAL(renameat);
    before_path_call("renameat", fromdir, from);
    return real(fromdir, from, todir, to);
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned flags) {
    REAL(renameat2);
    before_path_call("renameat2", fromdir, from);
    return real(fromdir, from, todir, to, flags);
}

int unlink(const char* path) {
    REAL(unlink);
    before_path_call("unlink", AT_FDCWD, path);
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags) {
    REAL(unlinkat);
    before_path_call("unlinkat", dirfd, path);
    return real(dirfd, path, flags);
}

int rmdir(const char* path) {
    REAL(rmdir);
    before_path_call("rmdir", AT_FDCWD, path);
    return real(path);
}
