/*
 * Replaces files as a whole and reads them up to a byte cap, with one implementation for Windows
 * and one for other systems. A write clears old leftovers, fills and flushes a new temporary file
 * in the target's folder, then renames it over the target, so the target's name leads to the old
 * content or the new, not to a part. Both reading functions go through read_bounded, which checks
 * the opened file before it reads. Process-wide test switches, each used up by the first call that
 * reaches it, inject a failed rename, a crash or an action in mid-read.
 */
#include "platform/files.hpp"

#ifdef _WIN32
#include "windows_text.hpp"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <utility>

#include <fmt/format.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Fail = std::unexpected<std::string>;

// A temporary file younger than this may belong to a writer that is still at work.
constexpr auto kStaleAfter = std::chrono::minutes(1);

// Writers clear the two flags with exchange, so one setting affects one write even when several
// threads write at once.
std::atomic<bool> rename_fails{false};
std::atomic<bool> crash_before_rename{false};
std::mutex read_hook_lock;
std::function<void()> read_hook;

std::string os_error(int code) { return std::strerror(code); }

#ifdef _WIN32
int process_id() { return static_cast<int>(GetCurrentProcessId()); }
#else
int process_id() { return static_cast<int>(::getpid()); }

// Closes the descriptor on each way out of a function; the -1 of a failed open is skipped. Must
// not be copied, since the copy would close the same number again.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};
#endif

// The parent of a bare "a.json" is an empty path, which can be neither listed nor opened, so the
// current folder is named instead.
fs::path folder_of(const fs::path& target) {
    const auto folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::string temporary_prefix(const fs::path& target) { return "." + target.filename().string() + "."; }

// Stays in the target's folder because a rename cannot cross file systems. For "save/a.json", a
// random value of 123 and process 45 the result is "save/.a.json.12345.tmp". The suffix must stay
// all digits, or is_temporary_of no longer recognizes the file.
fs::path temporary_beside(const fs::path& target) {
    std::random_device device;
    const auto suffix = std::to_string(device()) + std::to_string(process_id());
    return target.parent_path() / (temporary_prefix(target) + suffix + ".tmp");
}

// ".<name>.<digits>.tmp", as temporary_beside names them; the digits keep the temporary files
// of "a.json" apart from those of "a".
bool is_temporary_of(std::string_view entry, std::string_view prefix) {
    constexpr std::string_view suffix = ".tmp";
    // The length test demands at least one digit and keeps the subtraction below from wrapping.
    // With the prefix ".a." the entry ".a.tmp" has 6 characters against 3 + 4, because both parts
    // claim the same dot.
    if (entry.size() <= prefix.size() + suffix.size() || !entry.starts_with(prefix) || !entry.ends_with(suffix))
        return false;
    const auto digits = entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size());
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A writer killed between creating its temporary file and renaming it leaves the file behind;
// without this every crash would add one.
void remove_stale_temporaries(const fs::path& target) {
    const auto prefix = temporary_prefix(target);
    std::error_code error;
    fs::directory_iterator entries(folder_of(target), error);
    // Cleaning up is a best effort: a folder that cannot be listed or a file that cannot be
    // removed does not stop the write.
    if (error) return;
    const auto now = fs::file_time_type::clock::now();
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) return;
        const auto& entry = *entries;
        if (!is_temporary_of(entry.path().filename().string(), prefix)) continue;
        std::error_code ignored;
        // symlink_status does not follow links, so a link with a matching name is left alone.
        if (entry.symlink_status(ignored).type() != fs::file_type::regular) continue;
        const auto written = entry.last_write_time(ignored);
        // A time in the future gives a negative age, so such a file is kept too.
        if (ignored || now - written < kStaleAfter) continue;
        fs::remove(entry.path(), ignored);
    }
}

#ifndef _WIN32
// The rename is an entry of the folder: flushing the folder makes it survive a power cut. A
// folder this user may write but not read cannot be opened, and some file systems cannot flush
// one (EINVAL); the rename then stands as safe as they make it. Only a failed flush is an error.
std::expected<void, std::string> flush_folder(const fs::path& target) {
    const Descriptor folder{::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) return {};
    if (::fsync(folder.fd) != 0 && errno != EINVAL) return Fail(os_error(errno));
    return {};
}

std::string_view kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

#endif

}  // namespace

namespace {

// Runs the test hook of before_next_read, once.
void run_read_hook() {
    std::function<void()> hook;
    {
        // The hook is taken out under the lock but called after its release, so an action may
        // itself call before_next_read without a deadlock.
        const std::lock_guard lock(read_hook_lock);
        hook = std::exchange(read_hook, nullptr);
    }
    if (hook) hook();
}

}  // namespace

#ifdef _WIN32

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       std::string_view bytes) {
    remove_stale_temporaries(target);
    const auto temp = temporary_beside(target);
    // The code comes in as an argument, so GetLastError is read before DeleteFileW can replace its
    // value.
    const auto fail = [&](DWORD code) {
        DeleteFileW(temp.c_str());
        return Fail(windows::system_message(code));
    };
    {
        // CREATE_NEW fails on an existing name, so another writer's file is not overwritten. No
        // sharing is granted, and Windows does not move a file that is open that way, so the
        // handle's scope ends before the rename.
        const windows::Handle file(
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.ok()) return Fail(windows::system_message(GetLastError()));
        std::size_t written = 0;
        while (written < bytes.size()) {
            // WriteFile takes a 32-bit count, so content goes in pieces of at most 1 GiB: 2.5 GiB
            // needs three full writes.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
            DWORD n = 0;
            if (!WriteFile(file.value, bytes.data() + written, chunk, &n, nullptr)) return fail(GetLastError());
            written += n;
        }
        // Has to precede the rename: otherwise a power cut could leave the target's name on
        // content that never reached the disk.
        if (!FlushFileBuffers(file.value)) return fail(GetLastError());
    }
    // The simulated crash leaves the temporary file behind, as a killed process would; the
    // simulated rename failure removes it.
    if (crash_before_rename.exchange(false)) return Fail(os_error(EINTR));
    if (rename_fails.exchange(false)) return fail(ERROR_WRITE_FAULT);
    if (!MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(GetLastError());
    return {};
}

namespace {

enum class Kept { Anywhere, Private };

// The attributes come first, since folders and links also lie on a disk and the type alone would
// not tell them apart.
std::string_view kind_of(DWORD type, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "a folder";
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "a symbolic link";
    if (type == FILE_TYPE_PIPE) return "a named pipe";
    if (type == FILE_TYPE_CHAR) return "a character device";
    return "a special file";
}

// Judged by the open handle, as on other systems. A private file is never read through a link:
// the link itself is opened and refused. Its access list comes from the user's profile.
std::expected<std::string, std::string> read_bounded(const std::filesystem::path& path, std::size_t cap, Kept kept) {
    const DWORD links = kept == Kept::Private ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened at all, and the caller would
    // get a system error instead of "a folder is not a regular file".
    const windows::Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | links, nullptr));
    if (!file.ok()) return Fail(windows::system_message(GetLastError()));
    const DWORD type = GetFileType(file.value);
    BY_HANDLE_FILE_INFORMATION about{};
    const bool disk = type == FILE_TYPE_DISK && GetFileInformationByHandle(file.value, &about);
    if (!disk || (about.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return Fail(fmt::format("{} is not a regular file", kind_of(type, disk ? about.dwFileAttributes : 0)));
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301.
    const auto size = (static_cast<std::uintmax_t>(about.nFileSizeHigh) << 32) | about.nFileSizeLow;
    if (size > cap)
        return Fail(fmt::format("the file holds {} bytes, more than the {} bytes this game reads from it", size, cap));
    run_read_hook();

    // The largest size_t is kept as it is, because adding 1 would wrap the limit to 0 and nothing
    // would be read.
    const std::size_t limit = cap == std::numeric_limits<std::size_t>::max() ? cap : cap + 1;
    // Room for the known size plus one byte lets the read that finds the end go without growing
    // the buffer. A size of 10000 under a cap of 20000 gives 10001 bytes; a size of 10 under a cap
    // of 100 gives 101, as the limit wins over 4096.
    std::string bytes(std::min<std::size_t>(limit, std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 4096)), '\0');
    std::size_t got = 0;
    while (got < limit) {
        // Reached only when the file is longer than it was when measured.
        if (got == bytes.size()) bytes.resize(std::min(limit, bytes.size() * 2));
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
        if (!ReadFile(file.value, bytes.data() + got, chunk, &n, nullptr)) return Fail(windows::system_message(GetLastError()));
        if (n == 0) break;
        got += n;
    }
    if (got > cap) return Fail(fmt::format("the file grew past the {} bytes this game reads from it while it was read", cap));
    bytes.resize(got);
    return bytes;
}

}  // namespace

#else

std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                       std::string_view bytes) {
    remove_stale_temporaries(target);
    const auto temp = temporary_beside(target);
    // O_EXCL refuses a name that exists, even as a link, so the bytes go into a file that this
    // call created.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Fail(os_error(errno));
    // 0600 whatever the umask: the owner must be able to write the file again.
    if (::fchmod(fd, 0600) != 0) {
        // Saved first, because close and unlink may change errno.
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(os_error(code));
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from what was taken.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return Fail(os_error(code));
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return Fail(os_error(code));
    }
    if (crash_before_rename.exchange(false)) return Fail(os_error(EINTR));
    if (rename_fails.exchange(false)) {
        ::unlink(temp.c_str());
        return Fail(os_error(EIO));
    }
    // rename replaces an existing target in one step, so there is no moment at which the target is
    // missing.
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return Fail(os_error(code));
    }
    // When only this flush fails, the caller gets an error although the target already holds the
    // new content.
    return flush_folder(target);
}

namespace {

// Private refuses a link as the last part of the path, a file of another user, and a file whose
// mode gives group or others any access.
enum class Kept { Anywhere, Private };

std::expected<std::string, std::string> read_bounded(const std::filesystem::path& path, std::size_t cap, Kept kept) {
    // Without O_NONBLOCK a named pipe with no writer blocks the open; O_NOCTTY keeps a terminal
    // from becoming the game's own.
    const int links = kept == Kept::Private ? O_NOFOLLOW : 0;
    // O_NOFOLLOW concerns the last part of the path only: a link there makes the open fail, while
    // linked folders on the way are followed.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | links)};
    if (file.fd < 0) return Fail(os_error(errno));
    struct stat about {};
    // Asking the descriptor, not the path, makes the checks and the read concern the same file
    // even if the path is replaced in between.
    if (::fstat(file.fd, &about) != 0) return Fail(os_error(errno));
    if (!S_ISREG(about.st_mode)) return Fail(fmt::format("{} is not a regular file", kind_of(about.st_mode)));
    const auto size = static_cast<std::uintmax_t>(about.st_size);
    if (size > cap)
        return Fail(fmt::format("the file holds {} bytes, more than the {} bytes this game reads from it", size, cap));
    if (kept == Kept::Private) {
        if (about.st_uid != ::geteuid()) return Fail(std::string("the file belongs to another user"));
        // The mask covers all group and other bits: 0600 passes, 0640 is refused and shown as 640.
        if ((about.st_mode & 077) != 0)
            return Fail(fmt::format("the file is open to other users (mode {:o})", about.st_mode & 07777));
    }
    run_read_hook();

    // One byte past the cap tells a file that grew while read from one that ends at the cap.
    const std::size_t limit = cap == std::numeric_limits<std::size_t>::max() ? cap : cap + 1;
    std::string bytes(std::min<std::size_t>(limit, std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 4096)), '\0');
    std::size_t got = 0;
    while (got < limit) {
        if (got == bytes.size()) bytes.resize(std::min(limit, bytes.size() * 2));
        const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(os_error(errno));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // With a cap of 100 the limit is 101: a file that ends at 100 bytes passes, one that grew to
    // 150 stops at 101 and is refused.
    if (got > cap) return Fail(fmt::format("the file grew past the {} bytes this game reads from it while it was read", cap));
    bytes.resize(got);
    return bytes;
}

}  // namespace

#endif

std::expected<std::string, std::string> read_file(const std::filesystem::path& path, std::size_t cap) {
    return read_bounded(path, cap, Kept::Anywhere);
}

std::expected<std::string, std::string> read_private_file(const std::filesystem::path& path, std::size_t cap) {
    return read_bounded(path, cap, Kept::Private);
}

// Stays set until a write gets as far as its rename; one that fails earlier leaves it for the
// next.
void testing::fail_next_rename() { rename_fails.store(true); }

void testing::crash_before_next_rename() { crash_before_rename.store(true); }

// The action runs after the checks and before the first byte is read, so it can make the file grow
// at that point. A read refused by the checks leaves it waiting, and a second call replaces it.
void testing::before_next_read(std::function<void()> action) {
    const std::lock_guard lock(read_hook_lock);
    read_hook = std::move(action);
}

}  // namespace platform
