#pragma once
// The save file's bytes: one PlayerData object graph in [MS-NRBF], the .NET binary
// object-graph format. Pure functions on bytes; no file work, no dependency beyond the standard library
// (the fuzz target builds this file on its own).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "meta/player_data.h"

namespace emberfall {

/// The game code library's name written by default; the file's LibraryName is this name followed by
/// ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null". Readers do not rely on it.
inline constexpr std::string_view kSaveLibraryName = "Emberfall";

/// Deepest nesting of inline objects (a class or array record inside another's values) that
/// DecodePlayerData follows; deeper input is refused.
inline constexpr size_t kNrbfMaxNesting = 64;

/// The seven records of the save file for `data`, byte for byte: header, BinaryLibrary 2, the
/// ClassWithMembersAndTypes "PlayerData" with id 1, its member values, the arrays as
/// ArraySinglePrimitive Int32 with ids 3 and 4 at their actual lengths, MessageEnd.
std::vector<uint8_t> EncodePlayerData(const PlayerData& data,
                                      std::string_view libraryName = kSaveLibraryName);

/// Reads one [MS-NRBF] object graph and returns its root if that is a class named "PlayerData"
/// whose members are exactly dcoins and dhighScoreKill (Int32) and dquantityShop and dquantityUpdate
/// (Int32 arrays, any length), by name, in any order, in any library (or none: a system class).
///
/// The reader follows the standard, not our own writer: it accepts the class as
/// ClassWithMembersAndTypes, SystemClassWithMembersAndTypes, ClassWithMembers, SystemClassWithMembers
/// or ClassWithId; arrays as ArraySinglePrimitive or single-dimension zero-based BinaryArray, referenced
/// (before or after they appear) or inline; BinaryLibrary records anywhere; other objects in the graph,
/// which are parsed and ignored. Everything else is no data (std::nullopt): a missing or repeated header,
/// version other than 1.0, unknown or misplaced record types, truncation anywhere, counts or lengths that
/// the remaining bytes cannot hold, invalid UTF-8 in a string, id 0, a repeated positive id, a class
/// whose library was not declared before it, a reference to an id that never appears (or to a library),
/// a null array, a missing MessageEnd, and any byte after MessageEnd (the file is one whole graph, so
/// trailing bytes mean damage). The HeaderId is ignored, as the standard's own readers do.
///
/// Bounded for untrusted input: never reads outside `bytes`, allocates at most a small multiple of
/// bytes.size(), loops at most a few times per input byte, keeps its own stack of at most
/// kNrbfMaxNesting entries instead of recursing, and never throws except std::bad_alloc.
std::optional<PlayerData> DecodePlayerData(std::span<const uint8_t> bytes);

}  // namespace emberfall
