#pragma once
// Whole-file reads and crash-safe whole-file writes in a folder of the local file system (POSIX).
// Knows nothing of what the files hold.

#include <cstddef>
#include <cstdint>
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
/// survive a power loss). A process killed mid-write may leave its temporary file behind.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error);

/// The whole content of the regular file at `path`, or nullopt (reason in `*error`, if given) when it
/// cannot be opened or read, is not a regular file, or is larger than `maxBytes`.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, size_t maxBytes,
                                                  std::string* error = nullptr);

/// Whether something (a file, a folder, ...) is at `path`. False only when the path or one of its
/// folders does not exist; when the answer cannot be known (e.g. no permission) it says true, so that
/// callers never take an unreadable file for a missing one and write over it.
bool FileExists(const std::string& path);

/// Renames `from` to `to`, replacing a file already at `to`, and syncs the folder of `to`. Returns false
/// with the reason in `*error` (if given) when the rename fails; `from` is then unchanged.
bool RenameReplacing(const std::string& from, const std::string& to, std::string* error = nullptr);

}  // namespace emberfall
