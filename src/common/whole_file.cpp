/*
 * Writes whole files by way of a temporary beside the target and a rename; devices, FIFOs and
 * sockets are written directly. WriteFileWhole clears PartialName(path) with ClearPath, creates it
 * exclusively, writes it with WriteAll, checks the close and renames it over the target with
 * RenameInto, removing the temporary on any failure. Every error becomes one message through
 * Failed, which returns false so callers can return its result.
 */
#include "common/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hamsim {

namespace {

// For example "No such file or directory", as the tests expect.
std::string Reason(int error) { return std::strerror(error); }

bool Failed(const std::string& path, const char* what, int error,
            std::string* err) {
  *err = path + ": " + what + " (" + Reason(error) + ")";
  return false;
}

// Writes all of `text` to `fd`, however the system splits it.
bool WriteAll(int fd, std::string_view text, int* error) {
  // A write may take fewer bytes than asked, or be interrupted with EINTR; both are retried, and
  // any other error stops with errno kept.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = errno;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::string PartialName(const std::string& path) { return path + ".partial"; }

bool WritesInPlace(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to /dev/null counts as in place; a path that does not exist
  // gives false and is written through the temporary.
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) &&
         !S_ISDIR(st.st_mode);
}

std::string WritingName(const std::string& path) {
  return WritesInPlace(path) ? path : PartialName(path);
}

bool ClearPath(const std::string& path, std::string* err) {
  struct stat st;
  // lstat examines a symbolic link itself, so the unlink below removes the link and never its
  // target.
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    return Failed(path, "cannot make way for the file", errno, err);
  }
  if (S_ISDIR(st.st_mode)) {
    *err = path + ": is a folder, where the run writes a file";
    return false;
  }
  // ENOENT here means it vanished since the lstat, which still leaves the way clear.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Failed(path, "cannot make way for the file", errno, err);
  }
  return true;
}

bool RenameInto(const std::string& from, const std::string& to,
                std::string* err) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    return Failed(to, "cannot put the file in place", errno, err);
  }
  return true;
}

bool WriteFileWhole(const std::string& path, std::string_view text,
                    std::string* err) {
  if (WritesInPlace(path)) {
    // No O_CREAT or O_TRUNC: the device or pipe is already there and is written as it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Failed(path, "cannot write the file", errno, err);
    int error = 0;
    const bool written = WriteAll(fd, text, &error);
    ::close(fd);
    // On success err is left untouched.
    return written || Failed(path, "cannot write the file", error, err);
  }
  const std::string temporary = PartialName(path);
  // O_EXCL fails on anything already at the temporary's name, so it must be cleared first.
  if (!ClearPath(temporary, err)) return false;
  // O_EXCL: a link that appeared in the temporary's place is not followed.
  const int fd = ::open(temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
  if (fd < 0) return Failed(path, "cannot write the file", errno, err);
  int error = 0;
  const bool written = WriteAll(fd, text, &error);
  // close can itself fail; its errno is taken only when the writes succeeded, so a write error is
  // not overwritten.
  if (::close(fd) != 0 && written) error = errno;
  if (!written || error != 0) {
    ::unlink(temporary.c_str());
    return Failed(path, "cannot write the file", error, err);
  }
  // On a failed rename the target stays as it was and only the temporary is removed.
  if (!RenameInto(temporary, path, err)) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace hamsim
