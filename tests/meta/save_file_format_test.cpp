#include "meta/save_file_format.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "nrbf_builder.h"

namespace emberfall {
namespace {

using nrbf_test::Shape;
using nrbf_test::Stream;
using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The save file with every value 0, written out record by record.
const Bytes kRecord1 = {0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const Bytes kRecord2 = Concat({{0x0C, 0x02, 0x00, 0x00, 0x00, 0x40},
                               Ascii("Emberfall, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null")});
// clang-format off
const Bytes kRecord3 = {
    0x05, 0x01, 0x00, 0x00, 0x00,                                      // ClassWithMembersAndTypes, ObjectId 1
    0x0A, 0x50, 0x6C, 0x61, 0x79, 0x65, 0x72, 0x44, 0x61, 0x74, 0x61,  // "PlayerData"
    0x04, 0x00, 0x00, 0x00,                                            // MemberCount 4
    0x06, 0x64, 0x63, 0x6F, 0x69, 0x6E, 0x73,                          // "dcoins"
    0x0E, 0x64, 0x68, 0x69, 0x67, 0x68, 0x53, 0x63,                    // "dhighScoreKill"
          0x6F, 0x72, 0x65, 0x4B, 0x69, 0x6C, 0x6C,
    0x0D, 0x64, 0x71, 0x75, 0x61, 0x6E, 0x74, 0x69,                    // "dquantityShop"
          0x74, 0x79, 0x53, 0x68, 0x6F, 0x70,
    0x0F, 0x64, 0x71, 0x75, 0x61, 0x6E, 0x74, 0x69,                    // "dquantityUpdate"
          0x74, 0x79, 0x55, 0x70, 0x64, 0x61, 0x74, 0x65,
    0x00, 0x00, 0x07, 0x07,                                            // Primitive ×2, PrimitiveArray ×2
    0x08, 0x08, 0x08, 0x08,                                            // Int32 ×4
    0x02, 0x00, 0x00, 0x00,                                            // LibraryId 2
};
// clang-format on
const Bytes kRecord4 = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09,
                        0x03, 0x00, 0x00, 0x00, 0x09, 0x04, 0x00, 0x00, 0x00};
const Bytes kRecord5 =
    Concat({{0x0F, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08}, Bytes(16, 0x00)});
const Bytes kRecord6 =
    Concat({{0x0F, 0x04, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x08}, Bytes(28, 0x00)});
const Bytes kRecord7 = {0x0B};

// Where the records of an EncodePlayerData file with the default library name and 4 + 7 entries start.
constexpr size_t kLibraryNameStart = 17 + 6;
constexpr size_t kClassStart = 17 + 70;
constexpr size_t kValuesStart = kClassStart + 84;
constexpr size_t kShopStart = kValuesStart + 18;
constexpr size_t kUpdateStart = kShopStart + 26;
constexpr size_t kEndStart = kUpdateStart + 38;

PlayerData Sample() {
  PlayerData data;
  data.dcoins = 1234;
  data.dhighScoreKill = 56;
  data.dquantityShop = {0, 1, 0, 1};
  data.dquantityUpdate = {0, 5, 4, 3, 2, 1, 0};
  return data;
}

// A real file without its final MessageEnd, for appending further records.
Bytes WithoutMessageEnd(const PlayerData& data) {
  Bytes bytes = EncodePlayerData(data);
  bytes.pop_back();
  return bytes;
}

TEST(SaveFileFormatTest, WorkedExampleByteForByte) {
  ASSERT_EQ(kRecord3.size(), 84u);
  const Bytes expected = Concat({kRecord1, kRecord2, kRecord3, kRecord4, kRecord5, kRecord6, kRecord7});
  EXPECT_EQ(EncodePlayerData(NewPlayerData()), expected);
  EXPECT_EQ(expected.size(), kEndStart + 1);
  EXPECT_EQ(DecodePlayerData(expected), NewPlayerData());
}

TEST(SaveFileFormatTest, ValuesAreLittleEndianInTheirPlaces) {
  PlayerData data = NewPlayerData(0x01020304, -2);
  data.dquantityShop[3] = 0x7F;
  data.dquantityUpdate[6] = INT32_MIN;
  const Bytes bytes = EncodePlayerData(data);
  EXPECT_EQ(Bytes(bytes.begin() + kValuesStart, bytes.begin() + kValuesStart + 8),
            (Bytes{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(bytes[kShopStart + 10 + 12], 0x7F);
  EXPECT_EQ(Bytes(bytes.begin() + kEndStart - 4, bytes.begin() + kEndStart), (Bytes{0x00, 0x00, 0x00, 0x80}));
}

TEST(SaveFileFormatTest, RoundTrip) {
  PlayerData extremes;
  extremes.dcoins = INT32_MIN;
  extremes.dhighScoreKill = INT32_MAX;
  extremes.dquantityShop = {INT32_MIN, -1, INT32_MAX, 0};
  extremes.dquantityUpdate = {-7, INT32_MAX, INT32_MIN, 1, -1, 5, -5};
  PlayerData odd;  // any length survives, also none
  odd.dcoins = -1;
  odd.dquantityUpdate.assign(1000, -123456);
  for (const PlayerData& data :
       {NewPlayerData(), NewPlayerData(100, 7), Sample(), extremes, odd, PlayerData{}}) {
    SCOPED_TRACE(ToString(data));
    EXPECT_EQ(DecodePlayerData(EncodePlayerData(data)), data);
  }
}

TEST(SaveFileFormatTest, AnyLibraryNameIsAccepted) {
  const PlayerData data = Sample();
  for (const std::string& name : {std::string("Other.Game.Data"), std::string(""), std::string("Émberfall ✓"),
                                  std::string(300, 'x'), std::string(20000, 'y')}) {
    SCOPED_TRACE(name.size());
    EXPECT_EQ(DecodePlayerData(EncodePlayerData(data, name)), data);
  }
  // A 300-character name needs a two-byte length.
  const Bytes bytes = EncodePlayerData(data, std::string(300, 'x'));
  const size_t length = 300 + 55;
  EXPECT_EQ(bytes[22], 0x80 | (length & 0x7F));
  EXPECT_EQ(bytes[23], length >> 7);
}

TEST(SaveFileFormatTest, EveryTruncationIsNoData) {
  const Bytes full = EncodePlayerData(Sample());
  for (size_t length = 0; length < full.size(); ++length) {
    EXPECT_EQ(DecodePlayerData(std::span(full.data(), length)), std::nullopt) << "length " << length;
  }
}

TEST(SaveFileFormatTest, EmptyFileIsNoData) { EXPECT_EQ(DecodePlayerData({}), std::nullopt); }

// Decision: the file is one whole graph, so any byte after MessageEnd is damage.
TEST(SaveFileFormatTest, BytesAfterMessageEndAreNoData) {
  const Bytes full = EncodePlayerData(Sample());
  for (const Bytes& tail : {Bytes{0x00}, Bytes{0x0B}, Bytes{0xFF, 0xFF}, full}) {
    EXPECT_EQ(DecodePlayerData(Concat({full, tail})), std::nullopt) << tail.size();
  }
}

// Flips bits of every byte of a real file (each single bit, and all eight). A flip inside a value gives
// that value flipped; a flip inside the HeaderId (ignored, as in .NET's readers) or the library name
// (not relied on) changes nothing, unless it makes the name invalid UTF-8; any other flip is
// structural and gives no data.
TEST(SaveFileFormatTest, FlippedBytesGiveTheFlippedValueOrNoData) {
  const PlayerData original = Sample();
  const Bytes full = EncodePlayerData(original);
  ASSERT_EQ(full.size(), kEndStart + 1);
  std::vector<std::pair<size_t, std::function<int32_t&(PlayerData&)>>> values = {
      {kValuesStart, [](PlayerData& d) -> int32_t& { return d.dcoins; }},
      {kValuesStart + 4, [](PlayerData& d) -> int32_t& { return d.dhighScoreKill; }},
  };
  for (size_t i = 0; i < 4; ++i) {
    values.push_back(
        {kShopStart + 10 + 4 * i, [i](PlayerData& d) -> int32_t& { return d.dquantityShop[i]; }});
  }
  for (size_t i = 0; i < 7; ++i) {
    values.push_back(
        {kUpdateStart + 10 + 4 * i, [i](PlayerData& d) -> int32_t& { return d.dquantityUpdate[i]; }});
  }
  int harmless = 0, changed = 0, refused = 0;
  for (size_t pos = 0; pos < full.size(); ++pos) {
    for (int maskBits : {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xFF}) {
      const auto mask = static_cast<uint8_t>(maskBits);
      Bytes bytes = full;
      bytes[pos] ^= mask;
      std::optional<PlayerData> expected;  // nullopt: structural
      if (pos >= 5 && pos < 9) {
        expected = original;  // HeaderId
      } else if (pos >= kLibraryNameStart && pos < kClassStart) {
        if (bytes[pos] < 0x80) expected = original;
      } else {
        for (const auto& [offset, field] : values) {
          if (pos >= offset && pos < offset + 4) {
            expected = original;
            int32_t& value = field(*expected);
            value =
                static_cast<int32_t>(static_cast<uint32_t>(value) ^ (uint32_t{mask} << (8 * (pos - offset))));
          }
        }
      }
      const std::optional<PlayerData> decoded = DecodePlayerData(bytes);
      EXPECT_EQ(decoded, expected) << "byte " << pos << " ^ " << int{mask};
      if (!expected) {
        ++refused;
      } else if (*expected == original) {
        ++harmless;
      } else {
        ++changed;
      }
    }
  }
  EXPECT_EQ(changed, 13 * 4 * 9);
  EXPECT_GT(refused, 1000);
  EXPECT_GT(harmless, 0);
}

TEST(SaveFileFormatTest, HugeLengthsAreNoData) {
  const Bytes full = EncodePlayerData(Sample());
  for (int32_t length : {INT32_MAX, 0x40000000, 0x40000001, 5, -1, INT32_MIN}) {
    Bytes bytes = full;
    std::memcpy(&bytes[kShopStart + 5], &length, 4);
    EXPECT_EQ(DecodePlayerData(bytes), std::nullopt) << length;
  }
  // A member count that the remaining bytes cannot hold.
  Bytes bytes = full;
  const int32_t count = INT32_MAX;
  std::memcpy(&bytes[kClassStart + 16], &count, 4);
  EXPECT_EQ(DecodePlayerData(bytes), std::nullopt);
}

#if defined(__SANITIZE_ADDRESS__)
#define EMBERFALL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMBERFALL_TEST_ASAN 1
#endif
#endif

// Lengths are checked against the remaining bytes before anything is reserved: decoding files that
// promise 2^31 elements or members works within a 1 GiB address space. (A child process carries the
// limit. Sanitizers need terabytes of address space, so there the fuzz target's -malloc_limit_mb
// checks this instead.)
TEST(SaveFileFormatTest, PromisedLengthsAllocateNothingBeforeTheBytesAreThere) {
#ifdef EMBERFALL_TEST_ASAN
  GTEST_SKIP() << "address-space limits do not work under AddressSanitizer";
#else
  std::vector<Bytes> inputs;
  const Bytes full = EncodePlayerData(Sample());
  for (size_t at : {kShopStart + 5, kClassStart + 16}) {
    Bytes bytes = full;
    const int32_t huge = INT32_MAX;
    std::memcpy(&bytes[at], &huge, 4);
    inputs.push_back(bytes);
  }
  Bytes binary = WithoutMessageEnd(Sample());
  const Bytes rect = Stream().U8(0x07).I32(9).U8(2).I32(2).I32(0xB504).I32(0xB504).U8(0).U8(9).bytes;
  binary.insert(binary.end(), rect.begin(), rect.end());
  inputs.push_back(binary);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit = {1u << 30, 1u << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    try {
      for (const Bytes& bytes : inputs) {
        if (DecodePlayerData(bytes).has_value()) ::_exit(2);
      }
    } catch (...) {  // std::bad_alloc: something reserved what the file only promised
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
#endif
}

TEST(SaveFileFormatTest, HugeArraysAndNullRunsInOtherObjectsAreNoData) {
  const Bytes prefix = WithoutMessageEnd(Sample());
  const auto with = [&](const Stream& extra) { return Concat({prefix, extra.bytes, Bytes{0x0B}}); };
  // ArraySingleObject of 2^31 - 1 elements: a null run may cover them all...
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x10).I32(9).I32(INT32_MAX).U8(0x0E).I32(INT32_MAX))),
            Sample());
  // ...but not more than the array holds, and not none.
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x10).I32(9).I32(5).U8(0x0E).I32(6))), std::nullopt);
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x10).I32(9).I32(5).U8(0x0E).I32(0))), std::nullopt);
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x10).I32(9).I32(5).U8(0x0D).U8(0))), std::nullopt);
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x10).I32(9).I32(INT32_MAX).U8(0x0A))), std::nullopt);
  // BinaryArray whose dimensions multiply past 2^31 - 1, or whose rank is absurd.
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x07).I32(9).U8(2).I32(2).I32(0x10000).I32(0x10000).U8(2))),
            std::nullopt);
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x07).I32(9).U8(2).I32(INT32_MAX).I32(1))), std::nullopt);
  EXPECT_EQ(
      DecodePlayerData(with(Stream().U8(0x07).I32(9).U8(0).I32(2).I32(1).I32(1).U8(0).U8(8).I32(1).I32(1))),
      std::nullopt);
  // A rectangular array with a zero dimension holds nothing, whatever the others say.
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x07).I32(9).U8(2).I32(2).I32(0).I32(INT32_MAX).U8(0).U8(8))),
            Sample());
  // A string longer than the file.
  EXPECT_EQ(DecodePlayerData(with(Stream().U8(0x06).I32(9).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x07))),
            std::nullopt);
}

TEST(SaveFileFormatTest, OtherClassesAreNoData) {
  const PlayerData data = Sample();
  for (const char* name :
       {"PlayerDatb", "playerdata", "Emberfall.PlayerData", "PlayerData ", "", "GameManagers"}) {
    Shape shape;
    shape.className = name;
    EXPECT_EQ(DecodePlayerData(nrbf_test::Build(data, shape)), std::nullopt) << name;
  }
  // The root is a bare array, or a string.
  EXPECT_EQ(DecodePlayerData(Stream().Header(3).Int32Array(3, {1}).End().bytes), std::nullopt);
  EXPECT_EQ(DecodePlayerData(Stream().Header(3).U8(0x06).I32(3).Str("PlayerData").End().bytes), std::nullopt);
  // The header names a root that is not the PlayerData in the stream.
  Shape shape;
  Bytes bytes = nrbf_test::Build(data, shape);
  bytes[1] = 3;  // RootId: the shop array
  EXPECT_EQ(DecodePlayerData(bytes), std::nullopt);
  bytes[1] = 77;  // nothing
  EXPECT_EQ(DecodePlayerData(bytes), std::nullopt);
}

Bytes PlayerDataWithMembers(std::initializer_list<std::pair<const char*, uint8_t>> members,
                            const Stream& values, uint8_t primitive = 0x08) {
  Stream out;
  out.Header(1).Library(2, "L").U8(0x05).I32(1).Str("PlayerData").I32(static_cast<int32_t>(members.size()));
  for (const auto& member : members) out.Str(member.first);
  for (const auto& member : members) out.U8(member.second);
  for (const auto& member : members) {
    if (member.second == 0 || member.second == 7) out.U8(primitive);
  }
  out.I32(2);
  out.bytes.insert(out.bytes.end(), values.bytes.begin(), values.bytes.end());
  return out.Int32Array(3, {1}).Int32Array(4, {2}).End().bytes;
}

TEST(SaveFileFormatTest, MembersMustBeExactlyTheFourWithTheirTypes) {
  const Stream values = Stream().I32(5).I32(6).Ref(3).Ref(4);
  PlayerData expected;
  expected.dcoins = 5;
  expected.dhighScoreKill = 6;
  expected.dquantityShop = {1};
  expected.dquantityUpdate = {2};
  EXPECT_EQ(
      DecodePlayerData(PlayerDataWithMembers(
          {{"dcoins", 0}, {"dhighScoreKill", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}}, values)),
      expected);
  // Three members; five; a name twice; a misspelt name.
  EXPECT_EQ(
      DecodePlayerData(PlayerDataWithMembers({{"dcoins", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}},
                                             Stream().I32(5).Ref(3).Ref(4))),
      std::nullopt);
  EXPECT_EQ(
      DecodePlayerData(PlayerDataWithMembers(
          {{"dcoins", 0}, {"dhighScoreKill", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}, {"extra", 0}},
          Stream().I32(5).I32(6).Ref(3).Ref(4).I32(0))),
      std::nullopt);
  EXPECT_EQ(DecodePlayerData(PlayerDataWithMembers(
                {{"dcoins", 0}, {"dcoins", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}}, values)),
            std::nullopt);
  EXPECT_EQ(
      DecodePlayerData(PlayerDataWithMembers(
          {{"dCoins", 0}, {"dhighScoreKill", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}}, values)),
      std::nullopt);
  // Int64 members and arrays; the arrays' record itself of another type.
  EXPECT_EQ(DecodePlayerData(PlayerDataWithMembers(
                {{"dcoins", 0}, {"dhighScoreKill", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}},
                Stream().I32(5).I32(0).I32(6).I32(0).Ref(3).Ref(4), 0x09)),
            std::nullopt);
  Stream int64Arrays;
  int64Arrays.Header(1).Library(2, "L");
  nrbf_test::PlayerDataClass(int64Arrays, Shape(), 1);
  int64Arrays.I32(5).I32(6).Ref(3).Ref(4);
  int64Arrays.U8(0x0F).I32(3).I32(1).U8(0x09).I64(1).Int32Array(4, {2}).End();
  EXPECT_EQ(DecodePlayerData(int64Arrays.bytes), std::nullopt);
  // A member declared as object (boxed Int32, object[] of Int32) is not PlayerData's int / int[].
  EXPECT_EQ(DecodePlayerData(PlayerDataWithMembers(
                {{"dcoins", 2}, {"dhighScoreKill", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}},
                Stream().TypedInt32(5).I32(6).Ref(3).Ref(4))),
            std::nullopt);
  // A null array: the original game would fail on it; no data.
  EXPECT_EQ(DecodePlayerData(PlayerDataWithMembers(
                {{"dcoins", 0}, {"dhighScoreKill", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}},
                Stream().I32(5).I32(6).U8(0x0A).Ref(4))),
            std::nullopt);
  // A boxed value where the member is typed as raw Int32 is misaligned, so no data either.
  EXPECT_EQ(DecodePlayerData(PlayerDataWithMembers(
                {{"dcoins", 0}, {"dhighScoreKill", 0}, {"dquantityShop", 7}, {"dquantityUpdate", 7}},
                Stream().TypedInt32(5).I32(6).Ref(3).Ref(4))),
            std::nullopt);
}

TEST(SaveFileFormatTest, ShapesOfOtherWritersAreAccepted) {
  PlayerData data = Sample();
  data.dcoins = -99;
  data.dquantityUpdate.push_back(INT32_MIN);  // any length
  for (const auto& [name, bytes] : nrbf_test::AcceptedShapes(data)) {
    EXPECT_EQ(DecodePlayerData(bytes), data) << name;
  }
}

TEST(SaveFileFormatTest, ReferencesMustResolveToArraysThatAppear) {
  const PlayerData data = Sample();
  Shape shape;
  shape.updateId = 77;
  Bytes bytes = nrbf_test::Build(data, shape);
  EXPECT_EQ(DecodePlayerData(bytes), data);
  // The reference names 77; the array 77 is renamed 78 in the stream: nothing has id 77.
  const Bytes needle = {0x0F, 77, 0, 0, 0};
  const auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
  ASSERT_NE(at, bytes.end());
  at[1] = 78;
  EXPECT_EQ(DecodePlayerData(bytes), std::nullopt);
  // A reference to the library, or to the PlayerData itself.
  for (int32_t target : {2, 1}) {
    Shape toOther;
    toOther.updateId = target;
    Stream out;
    out.Header(1).Library(2, "L");
    nrbf_test::PlayerDataClass(out, toOther, 1);
    nrbf_test::PlayerDataValues(out, toOther, data, 3, target);
    out.Int32Array(3, data.dquantityShop).End();
    EXPECT_EQ(DecodePlayerData(out.bytes), std::nullopt) << target;
  }
  // A dangling reference anywhere, also in an object nobody looks at.
  const Bytes prefix = WithoutMessageEnd(data);
  EXPECT_EQ(DecodePlayerData(Concat({prefix, Stream().U8(0x10).I32(9).I32(1).Ref(1234).End().bytes})),
            std::nullopt);
  EXPECT_EQ(DecodePlayerData(Concat({prefix, Stream().U8(0x10).I32(9).I32(1).Ref(1).End().bytes})), data);
}

TEST(SaveFileFormatTest, IdsAreNonZeroAndPositiveIdsUnique) {
  const PlayerData data = Sample();
  const Bytes prefix = WithoutMessageEnd(data);
  for (int32_t id : {1, 2, 3, 4, 0}) {
    EXPECT_EQ(DecodePlayerData(Concat({prefix, Stream().Int32Array(id, {}).End().bytes})), std::nullopt)
        << id;
  }
  EXPECT_EQ(DecodePlayerData(Concat({prefix, Stream().Int32Array(-9, {}).Int32Array(-9, {}).End().bytes})),
            data);
  // A library that reuses an object's id.
  EXPECT_EQ(DecodePlayerData(Concat({prefix, Stream().Library(3, "L").End().bytes})), std::nullopt);
  // RootId 0.
  Bytes bytes = EncodePlayerData(data);
  bytes[1] = 0;
  EXPECT_EQ(DecodePlayerData(bytes), std::nullopt);
}

TEST(SaveFileFormatTest, LibrariesMustBeDeclaredBeforeUse) {
  const PlayerData data = Sample();
  Stream out;
  out.Header(1);
  nrbf_test::PlayerDataClass(out, Shape(), 1);
  nrbf_test::PlayerDataValues(out, Shape(), data, 3, 4);
  out.Library(2, "L");
  nrbf_test::ReferencedArrays(out, Shape(), data, 3, 4);
  out.End();
  EXPECT_EQ(DecodePlayerData(out.bytes), std::nullopt);
}

TEST(SaveFileFormatTest, HeaderMustBeVersionOneZeroAndComeFirstOnce) {
  const PlayerData data = Sample();
  Bytes bytes = EncodePlayerData(data);
  for (size_t at : {9u, 13u}) {
    Bytes changed = bytes;
    changed[at] ^= 0x02;
    EXPECT_EQ(DecodePlayerData(changed), std::nullopt) << at;
  }
  const Bytes header(bytes.begin(), bytes.begin() + 17);
  EXPECT_EQ(DecodePlayerData(Concat({header, bytes})), std::nullopt);
  EXPECT_EQ(DecodePlayerData(Bytes(bytes.begin() + 17, bytes.end())), std::nullopt);
  // Any HeaderId is fine.
  std::memset(&bytes[5], 0, 4);
  EXPECT_EQ(DecodePlayerData(bytes), data);
}

TEST(SaveFileFormatTest, UnknownAndMisplacedRecordsAreNoData) {
  const PlayerData data = Sample();
  const Bytes full = EncodePlayerData(data);
  const Bytes prefix(full.begin(), full.begin() + kEndStart);
  // At the top level only objects, libraries and MessageEnd may stand.
  for (int type = 0; type < 256; ++type) {
    if ((type >= 0x01 && type <= 0x07) || type == 0x0B || type == 0x0C || (type >= 0x0F && type <= 0x11))
      continue;
    EXPECT_EQ(DecodePlayerData(Concat({prefix, Bytes{static_cast<uint8_t>(type), 1, 0, 0, 0}, Bytes{0x0B}})),
              std::nullopt)
        << type;
  }
  // MessageEnd inside a class's values, or missing.
  Bytes early(full.begin(), full.begin() + kValuesStart + 8);
  early.push_back(0x0B);
  EXPECT_EQ(DecodePlayerData(early), std::nullopt);
  EXPECT_EQ(DecodePlayerData(Bytes(full.begin(), full.end() - 1)), std::nullopt);
  // A string where an int[] is declared.
  Stream out;
  out.Header(1).Library(2, "L");
  nrbf_test::PlayerDataClass(out, Shape(), 1);
  out.I32(1).I32(2).U8(0x06).I32(3).Str("no").Ref(4).Int32Array(4, {}).End();
  EXPECT_EQ(DecodePlayerData(out.bytes), std::nullopt);
}

TEST(SaveFileFormatTest, StringsFollowTheStandard) {
  const PlayerData data = Sample();
  Bytes bytes = EncodePlayerData(data);
  // A non-minimal length (0x8A 0x00 for 10) is still a valid LengthPrefixedString.
  Bytes longForm(bytes.begin(), bytes.begin() + kClassStart + 5);
  longForm.push_back(0x8A);
  longForm.push_back(0x00);
  longForm.insert(longForm.end(), bytes.begin() + kClassStart + 6, bytes.end());
  EXPECT_EQ(DecodePlayerData(longForm), data);
  // Five length bytes at most, and the fifth below 8; invalid UTF-8 is no string.
  Shape shape;
  for (const std::string& library :
       {std::string("\xFF"), std::string("a\xC0\x80"), std::string("\xED\xA0\x80"),
        std::string("\xF4\x90\x80\x80"), std::string("\xE2\x82")}) {
    shape.library = library;
    EXPECT_EQ(DecodePlayerData(nrbf_test::Build(data, shape)), std::nullopt);
  }
  const Bytes tail(bytes.begin() + kClassStart, bytes.end());
  EXPECT_EQ(DecodePlayerData(
                Concat({Bytes(bytes.begin(), bytes.begin() + 22), {0x80, 0x80, 0x80, 0x80, 0x08}, tail})),
            std::nullopt);
  EXPECT_EQ(DecodePlayerData(Concat(
                {Bytes(bytes.begin(), bytes.begin() + 22), {0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, tail})),
            std::nullopt);
  EXPECT_EQ(DecodePlayerData(
                Concat({Bytes(bytes.begin(), bytes.begin() + 22), {0x80, 0x80, 0x80, 0x80, 0x00}, tail})),
            data);
}

TEST(SaveFileFormatTest, NestingIsCappedWithoutRecursion) {
  const PlayerData data = Sample();
  EXPECT_EQ(DecodePlayerData(nrbf_test::WithNestedArrays(data, static_cast<int>(kNrbfMaxNesting))), data);
  EXPECT_EQ(DecodePlayerData(nrbf_test::WithNestedArrays(data, static_cast<int>(kNrbfMaxNesting) + 2)),
            std::nullopt);
  EXPECT_EQ(DecodePlayerData(nrbf_test::WithNestedArrays(data, 100000)), std::nullopt);
}

// A deterministic miniature of the fuzz target: random mutations of real files never crash, and
// whatever decodes re-encodes to the same data.
TEST(SaveFileFormatTest, RandomMutationsNeverCrash) {
  std::mt19937 random(20240601);
  std::vector<Bytes> seeds = {EncodePlayerData(Sample()), nrbf_test::WithOtherObjects(Sample())};
  for (const auto& shape : nrbf_test::AcceptedShapes(Sample())) seeds.push_back(shape.bytes);
  int decoded = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes = seeds[random() % seeds.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = static_cast<uint8_t>(random());
          break;
        case 1:
          bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at));
          break;
        case 2:
          bytes.insert(bytes.begin() + static_cast<ptrdiff_t>(at), static_cast<uint8_t>(random()));
          break;
        default:
          bytes.resize(at);
      }
    }
    if (const auto data = DecodePlayerData(bytes)) {
      ++decoded;
      ASSERT_EQ(DecodePlayerData(EncodePlayerData(*data)), data);
    }
  }
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace emberfall
