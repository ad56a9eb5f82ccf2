#include "run/run_outputs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/whole_file.h"
#include "report/result_file_format.h"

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

OutputSize ExpectedOutputSize(const RunParameters& run,
                              const BuildingModel& model, bool records,
                              long layerRows) {
  const int roomCount = model.roomCount;
  const double days = std::max(run.RunDays - std::max(run.WarmUpDays, 0), 0);
  // The warm-up's last record is written too.
  const double count =
      days * 24.0 * run.StepsPerHour + (run.WarmUpDays > 0 ? 1 : 0);
  OutputSize size;
  // The records, then twelve monthly blocks and the period's of four load
  // lines each.
  size.resultFile = count * static_cast<double>(RecordWidth(roomCount) + 1) +
                    13.0 * (80 + 4 * (36 + 13 * roomCount));
  if (!records) return size;
  // A row of the rooms' records is about 150 bytes of numbers and the
  // name, one of the elements' records (a room-side surface) about 75.
  double sides = 0;
  for (int r = 1; r <= roomCount; ++r) sides += model.rooms[r].elementCount;
  size.roomRecords = count * roomCount * 160.0;
  size.elementRecords = count * sides * 75.0;
  // A row of the layers' records is about 60 bytes and the name.
  size.layerRecords = count * static_cast<double>(layerRows) * 75.0;
  return size;
}

std::string OutputSizeWords(const OutputSize& size) {
  const auto words = [](double bytes) {
    char text[32];
    if (bytes >= 1e9) {
      std::snprintf(text, sizeof text, "%.1f GB", bytes / 1e9);
    } else if (bytes >= 1e6) {
      std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    } else {
      std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
    }
    return std::string(text);
  };
  std::string text = "about " + words(size.Total()) + " (result file " +
                     words(size.resultFile);
  if (size.roomRecords > 0) text += ", rooms' records " + words(size.roomRecords);
  if (size.elementRecords > 0) {
    text += ", elements' records " + words(size.elementRecords);
  }
  if (size.layerRecords > 0) {
    text += ", layers' records " + words(size.layerRecords);
  }
  return text + ")";
}

}  // namespace hamsim
