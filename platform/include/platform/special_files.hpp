#pragma once
// For the tests of every reader of files from outside: one of each kind of path such a reader
// must refuse at once, with the error read_file gives for it. Tests only.

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace platform::testing {

// A fresh folder under the temporary folder, removed with all it holds.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
#ifdef _WIN32
        std::random_device device;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / ("zorv-test-" + std::to_string(device()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) path = candidate;
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "zorv-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
#endif
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

class SpecialFiles {
public:
    struct Row {
        std::filesystem::path path;
        std::string error;  // what read_file(path, cap) refuses it with
    };

    // Makes the paths in `folder`, which must exist; `cap` is the reader's bound.
    SpecialFiles(const std::filesystem::path& folder, std::size_t cap) {
        namespace fs = std::filesystem;
        const auto at = [&](const char* name, std::string error) {
            rows_.push_back({folder / name, std::move(error)});
            return rows_.back().path;
        };
#ifdef _WIN32
        // Pipes, devices and links need rights or places a test does not have here.
        fs::create_directory(at("folder", "a folder is not a regular file"));
#else
        ::mkfifo(at("pipe", "a named pipe is not a regular file").c_str(), 0600);
        const auto fed = at("fed pipe", "a named pipe is not a regular file");
        ::mkfifo(fed.c_str(), 0600);
        // Read and write ends in one: the pipe has a writer, with bytes waiting.
        writer_ = ::open(fed.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (writer_ >= 0) (void)!::write(writer_, "{}", 2);
        fs::create_symlink("/dev/zero", at("zeros", "a character device is not a regular file"));
        fs::create_directory(at("folder", "a folder is not a regular file"));
        fs::create_symlink(folder / "absent", at("dangling", "No such file or directory"));
        fs::create_symlink("loop", at("loop", "Too many levels of symbolic links"));
#endif
        // Sparse, so a large cap costs no disk.
        const auto over = at("over the cap", "the file holds " + std::to_string(cap + 1) + " bytes, more than the " +
                                                 std::to_string(cap) + " bytes this game reads from it");
        std::ofstream(over, std::ios::binary).put(' ');
        fs::resize_file(over, cap + 1);
#ifndef _WIN32
        // The owner's own bits bind every user but the superuser.
        if (::geteuid() != 0) {
            const auto locked = at("locked", "Permission denied");
            std::ofstream(locked) << "{}";
            fs::permissions(locked, fs::perms::none);
        }
#endif
    }
    ~SpecialFiles() {
#ifndef _WIN32
        if (writer_ >= 0) ::close(writer_);
#endif
    }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    const std::vector<Row>& rows() const { return rows_; }

private:
    std::vector<Row> rows_;
    int writer_ = -1;
};

}  // namespace platform::testing
