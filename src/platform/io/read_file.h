#pragma once
// The one way authored data files are read (scenes, templates, records, the physics settings,
// sprites, sound descriptions): only regular files of a sane size, never waiting on a FIFO or a
// device, with every failure as one line that starts with the path.

#include <cstddef>
#include <optional>
#include <string>

namespace emberfall {

/// The largest data file read; the largest shipped file is well under a megabyte.
inline constexpr size_t kMaxDataFileBytes = 16u << 20;

/// The whole content of the data file at `path`. Refuses at once, without reading, anything that
/// is not a regular file (a folder, a FIFO, a device: it is opened without blocking and checked
/// before any read) or is larger than `max_bytes`. On failure nullopt, and *error (when given) is
/// set to "PATH: cannot open the file: REASON", "PATH: not a regular file (a folder)", ...
std::optional<std::string> ReadDataFile(const std::string& path, std::string* error,
                                        size_t max_bytes = kMaxDataFileBytes);

/// Whether ReadDataFile would accept `path` by what it is and its size, without opening it: for
/// names that must exist at load time though they are read later. On false *error is set as
/// ReadDataFile sets it.
bool IsDataFile(const std::string& path, std::string* error, size_t max_bytes = kMaxDataFileBytes);

}  // namespace emberfall
