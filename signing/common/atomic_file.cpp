/*
 * Writes data through a temporary file created in the destination's own directory, so that a
 * rename replaces the destination in one step. createSiblingTempFile reserves a unique name,
 * writeFileAtomically fills it, and commitTempFile syncs it and renames it into place. Once the
 * temporary file exists, every failure unlinks it and sets the error to a message ending in the
 * strerror text. Callers that fill the temporary file themselves must close it before calling
 * commitTempFile.
 */
#include "signing/common/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace velmora::signing {

namespace {

std::string errnoText(const std::string& what, const std::string& path, int err)
{
    return what + " " + path + ": " + std::strerror(err);
}

std::string directoryOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // For example, "a/b.pdf" gives "a", "/b.pdf" gives "/", and "b.pdf" gives ".".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

std::string createSiblingTempFile(const std::string& destination, std::string& error)
{
    if (destination.empty()) {
        error = "No output file name was given";
        return {};
    }
    std::random_device device;
    std::mt19937_64 random(device());
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Names look like "out.pdf.tmp-123456789", with a random number below one billion.
        const std::string candidate = destination + ".tmp-" + std::to_string(random() % 1000000000ULL);
        // O_EXCL makes a name that is already taken fail with EEXIST, so a collision retries with
        // a new number for up to 16 attempts. Any other error stops the loop at once.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) {
            error = errnoText("Cannot create a file in", directoryOf(destination), errno);
            return {};
        }
    }
    error = "Cannot create a temporary file beside " + destination;
    return {};
}

bool commitTempFile(const std::string& tempPath, const std::string& destination, std::string& error)
{
    const int fd = ::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC);
    // The data is forced to disk before the rename, so the name never points at a file whose
    // contents were not yet written.
    if (fd < 0 || ::fsync(fd) != 0) {
        error = errnoText("Cannot write", tempPath, errno);
        if (fd >= 0)
            ::close(fd);
        ::unlink(tempPath.c_str());
        return false;
    }
    ::close(fd);
    // The temporary file sits in the same directory, so rename replaces the destination atomically
    // rather than copying across filesystems.
    if (::rename(tempPath.c_str(), destination.c_str()) != 0) {
        error = errnoText("Cannot replace", destination, errno);
        ::unlink(tempPath.c_str());
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& destination, const std::string& data, std::string& error)
{
    const std::string temp = createSiblingTempFile(destination, error);
    if (temp.empty())
        return false;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        error = errnoText("Cannot write", temp, errno);
        ::unlink(temp.c_str());
        return false;
    }
    size_t written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            // An interrupted write is retried, and short writes loop, advancing `written` until
            // every byte is out.
            if (errno == EINTR)
                continue;
            error = errnoText("Cannot write", destination, errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        written += size_t(n);
    }
    // close can report deferred write errors, so its failure also abandons the temporary file.
    if (::close(fd) != 0) {
        error = errnoText("Cannot write", destination, errno);
        ::unlink(temp.c_str());
        return false;
    }
    return commitTempFile(temp, destination, error);
}

} // namespace velmora::signing
