#include "run/run_outputs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/whole_file.h"

namespace hamsim {

namespace {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// The identity of the file at `path`, through any links; false when there
// is none.
bool IdentityOf(const std::string& path, FileIdentity* id) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  *id = {st.st_dev, st.st_ino};
  return true;
}

}  // namespace

std::string OutputFolderOf(const std::string& resultFile) {
  const std::filesystem::path folder =
      std::filesystem::path(resultFile).parent_path();
  return folder.empty() ? "." : folder.string();
}

bool LockOutputFolder(const std::string& folder, OutputLock* lock,
                      std::string* err) {
  const std::string path =
      (std::filesystem::path(folder) / kOutputLockFile).string();
  // A run that ends removes the lock file; one that opened it just before
  // then holds a lock on a file no longer there, so the lock is taken again
  // until it is on the file at the path.
  for (;;) {
    const int fd = ::open(path.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      *err = path + ": cannot make the output folder's lock (" +
             std::strerror(errno) + ")";
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      *err = error == EWOULDBLOCK
                 ? std::filesystem::absolute(folder).lexically_normal().string() +
                       ": another run is writing into this folder; wait "
                            "for it to end, or give this run another output "
                            "folder"
                 : path + ": cannot lock the output folder (" +
                       std::strerror(error) + ")";
      return false;
    }
    FileIdentity held, there;
    struct stat st;
    if (::fstat(fd, &st) == 0) held = {st.st_dev, st.st_ino};
    if (IdentityOf(path, &there) && there.device == held.device &&
        there.inode == held.inode) {
      *lock = {fd, path};
      return true;
    }
    ::close(fd);
  }
}

void UnlockOutputFolder(OutputLock* lock) {
  if (lock->fd < 0) return;
  // Removed while still held: no other run can be holding it now.
  ::unlink(lock->path.c_str());
  ::close(lock->fd);
  *lock = {};
}

bool OutputsAreNotInputs(const std::vector<std::string>& outputs,
                         const std::vector<std::string>& inputs,
                         std::string* err) {
  for (const std::string& input : inputs) {
    FileIdentity in;
    if (input.empty() || !IdentityOf(input, &in)) continue;
    for (const std::string& output : outputs) {
      for (const std::string& path : {output, PartialName(output)}) {
        FileIdentity out;
        if (IdentityOf(path, &out) && out.device == in.device &&
            out.inode == in.inode) {
          *err = path + ": is the run's input " + input +
                 " (the same file); the run would overwrite it. Give the "
                 "results another folder or name";
          return false;
        }
      }
    }
  }
  return true;
}

bool PublishOutputs(const std::vector<std::string>& outputs,
                    std::string* err) {
  for (const std::string& output : outputs) {
    if (WritesInPlace(output)) continue;
    if (!RenameInto(PartialName(output), output, err)) return false;
  }
  return true;
}

void DiscardPartials(const std::vector<std::string>& outputs) {
  for (const std::string& output : outputs) {
    if (!WritesInPlace(output)) ::unlink(PartialName(output).c_str());
  }
}

}  // namespace hamsim
