#pragma once
// Whole-file reads and crash-safe whole-file writes in a folder of the local file system (POSIX).
// Knows nothing of what the files hold.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace emberfall {

/// Replaces the file at `path` with `bytes` so that a crash or power loss at any moment leaves either
/// the old file or the new one, never a mix: writes a temporary file beside it (path + ".tmp-<pid>-<n>"),
/// syncs it, renames it over `path`, then syncs the folder. Returns false with the reason in `*error`
/// (if given) on any failure before the rename; the temporary file is then removed and the old file is
/// untouched. Returns true once the new file is in place; `*error` is then empty, or holds a warning if
/// the folder could not be synced afterwards (the new content is visible but its rename might not
/// survive a power loss). A process killed mid-write may leave its temporary file behind
/// (RemoveStaleTemporaries clears those).
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error);

/// Why ReadWholeFile gave nothing.
enum class ReadFailure {
  None,        // it did not fail
  Missing,     // nothing at the path (or a folder on the way is missing)
  NotRegular,  // a folder, a FIFO, a device, ...: never read, never waited on
  TooLarge,    // more than the limit
  Io,          // the file is there but could not be opened or read (permission, I/O error, ...)
};

/// The whole content of the regular file at `path`, or nullopt (reason in `*error` and `*failure`, if
/// given) when it cannot be opened or read, is not a regular file, or is larger than `maxBytes`. Opens
/// without blocking, so a FIFO at `path` fails at once instead of waiting for a writer.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxBytes,
                                                  std::string* error = nullptr,
                                                  ReadFailure* failure = nullptr);

/// Whether something (a file, a folder, ...) is at `path`. False only when the path or one of its
/// folders does not exist; when the answer cannot be known (e.g. no permission) it says true, so that
/// callers never take an unreadable file for a missing one and write over it.
bool FileExists(const std::string& path);

/// Renames `from` to `to`, replacing a file already at `to`, and syncs the folder of `to`. Returns false
/// with the reason in `*error` (if given) when the rename fails; `from` is then unchanged.
bool RenameReplacing(const std::string& from, const std::string& to, std::string* error = nullptr);

/// Renames `from` to `to` only if nothing is at `to`, and syncs the folder of `to`. Returns false with
/// the reason in `*error` (if given) when the rename fails; `*taken` (if given) then says whether it
/// failed because `to` exists. `from` is unchanged on failure.
bool RenameNoReplace(const std::string& from, const std::string& to, std::string* error = nullptr,
                     bool* taken = nullptr);

/// Removes the temporary files that WriteFileAtomically(path, ...) calls of killed processes left
/// beside `path`: names path + ".tmp-<pid>-<n>" whose process is this one or no longer runs, or that are
/// older than a minute (a pid may have been taken again by another program). Temporaries of a live
/// writer are left alone. Returns how many were removed.
int RemoveStaleTemporaries(const std::string& path);

/// The operations the fault seam below can fail.
enum class FileOperation { Open, Read, Create, Write, Sync, Rename };

/// For tests: when set, each operation above on a path first asks `hook(operation, path)`; a non-zero
/// answer is taken as the errno that operation failed with (EACCES, EIO, ENOSPC, ...). Pass an empty
/// function to clear it. Not for use while other threads use the store.
using FileFaultHook = std::function<int(FileOperation operation, const std::string& path)>;
void SetFileFaultHook(FileFaultHook hook);

}  // namespace emberfall
