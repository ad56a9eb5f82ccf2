#pragma once
// Writing files so that whoever reads them (a person, a later run, a crash
// or a full disk) meets the old file or the new one, each whole, never half.
//
// A file is written under a temporary name beside its target and renamed
// over the target once it is complete and closed without error. A rename
// within one folder is one step; it replaces a symbolic link at the target
// rather than writing through it. Temporaries are created anew, never
// through a link that happens to be in their place.
//
// Every failure is false plus one line: "PATH: cannot ... (reason)".

#include <string>
#include <string_view>

namespace hamsim {

/// The name a file is written under until it is complete: "NAME.partial"
/// beside it.
std::string PartialName(const std::string& path);

/// Whether `path` names, through any links, something that is written to as
/// it is rather than replaced: a device (/dev/null), a FIFO or a socket.
/// Such an output is written in place; there is no file there to keep.
bool WritesInPlace(const std::string& path);

/// The name an output is written under while it is made: its partial name,
/// or itself when it `WritesInPlace`.
std::string WritingName(const std::string& path);

/// Makes way for a new file at `path`: removes a file or symbolic link
/// there (never what a link points to). Nothing there is fine; a folder
/// there, or a file that cannot be removed, fails.
bool ClearPath(const std::string& path, std::string* err);

/// Renames `from` over `to` in one step.
bool RenameInto(const std::string& from, const std::string& to,
                std::string* err);

/// Writes `text` to `path` whole: into `PartialName(path)`, created anew,
/// written, closed and checked, then renamed over `path`. On failure the
/// temporary is removed and whatever was at `path` is as it was. A path
/// that `WritesInPlace` is written directly.
bool WriteFileWhole(const std::string& path, std::string_view text,
                    std::string* err);

}  // namespace hamsim
