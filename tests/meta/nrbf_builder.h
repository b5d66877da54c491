#pragma once
// Test helper: [MS-NRBF] streams built record by record by hand, in the shapes that other writers
// (.NET's BinaryFormatter in its other modes, other libraries) produce for a PlayerData. Independent of
// EncodePlayerData on purpose. Shared by the tests and the fuzz target's seed generator.

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "meta/player_data.h"

namespace emberfall {

// For GoogleTest failure messages.
inline void PrintTo(const PlayerData& data, std::ostream* os) { *os << ToString(data); }

namespace nrbf_test {

// RecordTypeEnumeration.
enum Record : uint8_t {
  kHeader = 0x00,
  kClassWithId = 0x01,
  kSystemClassWithMembers = 0x02,
  kClassWithMembers = 0x03,
  kSystemClassWithMembersAndTypes = 0x04,
  kClassWithMembersAndTypes = 0x05,
  kBinaryObjectString = 0x06,
  kBinaryArray = 0x07,
  kMemberPrimitiveTyped = 0x08,
  kMemberReference = 0x09,
  kObjectNull = 0x0A,
  kMessageEnd = 0x0B,
  kBinaryLibrary = 0x0C,
  kObjectNullMultiple256 = 0x0D,
  kObjectNullMultiple = 0x0E,
  kArraySinglePrimitive = 0x0F,
  kArraySingleObject = 0x10,
  kArraySingleString = 0x11,
};
// BinaryTypeEnumeration.
enum Binary : uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  kPrimitiveArray = 7,
};
// PrimitiveTypeEnumeration (the ones the tests use).
enum Prim : uint8_t {
  kBoolean = 1,
  kByte = 2,
  kChar = 3,
  kDecimal = 5,
  kDouble = 6,
  kInt16 = 7,
  kInt32 = 8,
  kInt64 = 9,
  kSByte = 10,
  kSingle = 11,
  kTimeSpan = 12,
  kDateTime = 13,
  kUInt16 = 14,
  kUInt32 = 15,
  kUInt64 = 16,
};

inline constexpr std::string_view kMemberNames[4] = {"dcoins", "dhighScoreKill", "dquantityShop",
                                                     "dquantityUpdate"};
// The library name another writer gives a game's classes.
inline constexpr std::string_view kOtherWriterLibrary =
    "Other.Game.Data, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";

/// A byte stream written field by field, little-endian.
class Stream {
 public:
  Stream& U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  Stream& I32(int32_t value) { return Little(static_cast<uint32_t>(value), 4); }
  Stream& I64(int64_t value) { return Little(static_cast<uint64_t>(value), 8); }
  Stream& Raw(std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  /// LengthPrefixedString with a minimal 7-bit length.
  Stream& Str(std::string_view text) {
    uint32_t length = static_cast<uint32_t>(text.size());
    while (length >= 0x80) {
      U8(static_cast<uint8_t>(length | 0x80));
      length >>= 7;
    }
    U8(static_cast<uint8_t>(length));
    return Raw(text);
  }
  Stream& Header(int32_t rootId, int32_t headerId = -1) {
    return U8(kHeader).I32(rootId).I32(headerId).I32(1).I32(0);
  }
  Stream& Library(int32_t id, std::string_view name) { return U8(kBinaryLibrary).I32(id).Str(name); }
  Stream& Ref(int32_t id) { return U8(kMemberReference).I32(id); }
  /// MemberPrimitiveTyped Int32.
  Stream& TypedInt32(int32_t value) { return U8(kMemberPrimitiveTyped).U8(kInt32).I32(value); }
  Stream& Int32Array(int32_t id, const std::vector<int32_t>& values) {
    U8(kArraySinglePrimitive).I32(id).I32(static_cast<int32_t>(values.size())).U8(kInt32);
    for (int32_t value : values) I32(value);
    return *this;
  }
  /// BinaryArray, Single, rank 1, Primitive Int32.
  Stream& Int32BinaryArray(int32_t id, const std::vector<int32_t>& values) {
    U8(kBinaryArray).I32(id).U8(0).I32(1).I32(static_cast<int32_t>(values.size())).U8(kPrimitive).U8(kInt32);
    for (int32_t value : values) I32(value);
    return *this;
  }
  Stream& End() { return U8(kMessageEnd); }

  std::vector<uint8_t> bytes;

 private:
  Stream& Little(uint64_t bits, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    return *this;
  }
};

/// How a PlayerData graph is laid out.
struct Shape {
  uint8_t classRecord = kClassWithMembersAndTypes;  // or kClassWithMembers, kSystemClass…
  int32_t rootId = 1;
  int32_t libraryId = 2;
  std::string library = std::string(kOtherWriterLibrary);
  std::array<int, 4> order = {0, 1, 2, 3};  // member slots (index into kMemberNames) in record order
  int32_t shopId = 3;
  int32_t updateId = 4;
  bool binaryArrays = false;  // BinaryArray records instead of ArraySinglePrimitive
  bool inlineArrays = false;  // arrays written inside the member values instead of referenced
  bool updateArrayFirst = false;
  bool libraryBeforeEachArray = false;  // an extra, unused BinaryLibrary before each array record
  std::string className = "PlayerData";
};

inline bool HasLibrary(uint8_t classRecord) {
  return classRecord == kClassWithMembers || classRecord == kClassWithMembersAndTypes;
}
inline bool HasTypes(uint8_t classRecord) {
  return classRecord == kSystemClassWithMembersAndTypes || classRecord == kClassWithMembersAndTypes;
}

/// The class record of `shape` (ClassInfo, MemberTypeInfo, LibraryId as its kind needs), no values.
inline void PlayerDataClass(Stream& out, const Shape& shape, int32_t id) {
  out.U8(shape.classRecord).I32(id).Str(shape.className).I32(4);
  for (int slot : shape.order) out.Str(kMemberNames[slot]);
  if (HasTypes(shape.classRecord)) {
    for (int slot : shape.order) out.U8(slot < 2 ? kPrimitive : kPrimitiveArray);
    for (int i = 0; i < 4; ++i) out.U8(kInt32);
  }
  if (HasLibrary(shape.classRecord)) out.I32(shape.libraryId);
}

inline void ArrayRecord(Stream& out, const Shape& shape, int32_t id, const std::vector<int32_t>& values) {
  if (shape.libraryBeforeEachArray) out.Library(id + 1000, "Unused, Version=1.2.3.4");
  if (shape.binaryArrays) {
    out.Int32BinaryArray(id, values);
  } else {
    out.Int32Array(id, values);
  }
}

/// The member values of a PlayerData class record in `shape`.
inline void PlayerDataValues(Stream& out, const Shape& shape, const PlayerData& data, int32_t shopId,
                             int32_t updateId) {
  for (int slot : shape.order) {
    if (slot < 2) {
      const int32_t value = slot == 0 ? data.dcoins : data.dhighScoreKill;
      if (HasTypes(shape.classRecord)) {
        out.I32(value);
      } else {
        out.TypedInt32(value);
      }
    } else if (shape.inlineArrays) {
      ArrayRecord(out, shape, slot == 2 ? shopId : updateId,
                  slot == 2 ? data.dquantityShop : data.dquantityUpdate);
    } else {
      out.Ref(slot == 2 ? shopId : updateId);
    }
  }
}

inline void ReferencedArrays(Stream& out, const Shape& shape, const PlayerData& data, int32_t shopId,
                             int32_t updateId) {
  if (shape.inlineArrays) return;
  if (shape.updateArrayFirst) {
    ArrayRecord(out, shape, updateId, data.dquantityUpdate);
    ArrayRecord(out, shape, shopId, data.dquantityShop);
  } else {
    ArrayRecord(out, shape, shopId, data.dquantityShop);
    ArrayRecord(out, shape, updateId, data.dquantityUpdate);
  }
}

/// A whole stream: header, library (if the class record names one), class, values, arrays, end.
inline std::vector<uint8_t> Build(const PlayerData& data, const Shape& shape) {
  Stream out;
  out.Header(shape.rootId);
  if (HasLibrary(shape.classRecord)) out.Library(shape.libraryId, shape.library);
  PlayerDataClass(out, shape, shape.rootId);
  PlayerDataValues(out, shape, data, shape.shopId, shape.updateId);
  ReferencedArrays(out, shape, data, shape.shopId, shape.updateId);
  out.End();
  return out.bytes;
}

/// The root is a ClassWithId (id 6) reusing the metadata of an earlier PlayerData (id 1) that nothing
/// references and that holds other values.
inline std::vector<uint8_t> ClassWithIdRoot(const PlayerData& data) {
  const Shape shape;
  Stream out;
  out.Header(6);
  out.Library(2, kOtherWriterLibrary);
  PlayerDataClass(out, shape, 1);
  PlayerDataValues(out, shape, NewPlayerData(-5, -6), 3, 4);
  out.U8(kClassWithId).I32(6).I32(1);
  PlayerDataValues(out, shape, data, 7, 8);
  out.Int32Array(3, {9, 9, 9, 9});
  out.Int32Array(4, {9});
  out.Int32Array(7, data.dquantityShop);
  out.Int32Array(8, data.dquantityUpdate);
  out.End();
  return out.bytes;
}

/// Objects the reader must parse and ignore around the PlayerData: strings, a class with every kind of
/// member, object and string arrays with null runs, a rectangular BinaryArray, a jagged one, boxed
/// primitives of every type, negative ids.
inline std::vector<uint8_t> WithOtherObjects(const PlayerData& data) {
  const Shape shape;
  Stream out;
  out.Header(1);
  out.Library(2, kOtherWriterLibrary);
  PlayerDataClass(out, shape, 1);
  PlayerDataValues(out, shape, data, 3, 4);
  // A class "Other" (id 10) with members of all eight binary types.
  out.Library(11, "Other, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  out.U8(kClassWithMembersAndTypes).I32(10).Str("Other").I32(8);
  for (const char* name : {"p", "s", "o", "sc", "c", "oa", "sa", "pa"}) out.Str(name);
  out.U8(kPrimitive)
      .U8(kString)
      .U8(kObject)
      .U8(kSystemClass)
      .U8(kClass)
      .U8(kObjectArray)
      .U8(kStringArray)
      .U8(kPrimitiveArray);
  out.U8(kDouble).Str("System.Collections.Generic.List`1[[System.Int32]]").Str("Other").I32(11).U8(kInt16);
  out.I32(11);
  out.I64(0x400921FB54442D18);                               // p: 3.14159…
  out.U8(kBinaryObjectString).I32(12).Str("héllo");          // s
  out.U8(kMemberPrimitiveTyped).U8(kDecimal).Str("-12.50");  // o: a boxed decimal
  out.U8(kObjectNull);                                       // sc
  out.U8(kClassWithId).I32(-13).I32(10);                     // c: another Other, inline, negative id
  out.I64(0).Ref(12).U8(kObjectNull).U8(kObjectNull).U8(kObjectNull).U8(kObjectNull).U8(kObjectNull).Ref(20);
  out.U8(kObjectNull);  // oa
  out.Ref(21);          // sa
  out.U8(kObjectNull);  // pa
  // The PlayerData's arrays, after the other objects and separated by them.
  out.Int32Array(4, data.dquantityUpdate);
  // Id 20: an Int16 array; id 21: string[] with a run of nulls.
  out.U8(kArraySinglePrimitive).I32(20).I32(3).U8(kInt16).U8(1).U8(0).U8(2).U8(0).U8(0xFF).U8(0xFF);
  out.U8(kArraySingleString).I32(21).I32(300).U8(kBinaryObjectString).I32(22).Str("x");
  out.U8(kObjectNullMultiple256).U8(200).U8(kObjectNullMultiple).I32(98).Ref(12);
  // object[] with every primitive boxed.
  out.U8(kArraySingleObject).I32(30).I32(16);
  out.U8(kMemberPrimitiveTyped).U8(kBoolean).U8(1);
  out.U8(kMemberPrimitiveTyped).U8(kByte).U8(200);
  out.U8(kMemberPrimitiveTyped).U8(kChar).U8(0xE2).U8(0x82).U8(0xAC);  // '€'
  out.U8(kMemberPrimitiveTyped).U8(kDecimal).Str("79228162514264337593543950335");
  out.U8(kMemberPrimitiveTyped).U8(kDouble).I64(0);
  out.U8(kMemberPrimitiveTyped).U8(kInt16).U8(0).U8(0x80);
  out.U8(kMemberPrimitiveTyped).U8(kInt32).I32(-7);
  out.U8(kMemberPrimitiveTyped).U8(kInt64).I64(-8);
  out.U8(kMemberPrimitiveTyped).U8(kSByte).U8(0x80);
  out.U8(kMemberPrimitiveTyped).U8(kSingle).I32(0x3F800000);
  out.U8(kMemberPrimitiveTyped).U8(kTimeSpan).I64(600000000);
  out.U8(kMemberPrimitiveTyped).U8(kDateTime).I64(0x48D7E5C6A0000000);
  out.U8(kMemberPrimitiveTyped).U8(kUInt16).U8(1).U8(2);
  out.U8(kMemberPrimitiveTyped).U8(kUInt32).I32(-1);
  out.U8(kMemberPrimitiveTyped).U8(kUInt64).I64(-1);
  out.Ref(30);  // an array holding itself
  // A 2×3 rectangular Int32 array, a jagged int[][] holding one inline int[] and a null, a
  // single-dimension BinaryArray of strings: none of them is a PlayerData array.
  out.U8(kBinaryArray).I32(40).U8(2).I32(2).I32(2).I32(3).U8(kPrimitive).U8(kInt32);
  for (int i = 0; i < 6; ++i) out.I32(i);
  out.U8(kBinaryArray).I32(41).U8(1).I32(1).I32(2).U8(kPrimitiveArray).U8(kInt32);
  out.Int32Array(42, {1, 2});
  out.U8(kObjectNull);
  out.U8(kBinaryArray).I32(43).U8(0).I32(1).I32(2).U8(kString).U8(kObjectNullMultiple256).U8(2);
  // A system class (a boxed Int32 as the runtime writes it), negative id, unreferenced.
  out.U8(kSystemClassWithMembersAndTypes)
      .I32(-50)
      .Str("System.Int32")
      .I32(1)
      .Str("m_value")
      .U8(kPrimitive)
      .U8(kInt32)
      .I32(42);
  out.Int32Array(3, data.dquantityShop);
  out.End();
  return out.bytes;
}

/// `depth` object arrays each holding the next one inline (the last one empty), after a PlayerData.
inline std::vector<uint8_t> WithNestedArrays(const PlayerData& data, int depth) {
  const Shape shape;
  Stream out;
  out.Header(1);
  out.Library(2, kOtherWriterLibrary);
  PlayerDataClass(out, shape, 1);
  PlayerDataValues(out, shape, data, 3, 4);
  ReferencedArrays(out, shape, data, 3, 4);
  for (int i = 0; i < depth; ++i) out.U8(kArraySingleObject).I32(100 + i).I32(i + 1 < depth ? 1 : 0);
  out.End();
  return out.bytes;
}

struct NamedStream {
  std::string name;
  std::vector<uint8_t> bytes;
};

/// Streams that hold `data` in every shape the reader accepts, other than EncodePlayerData's own.
inline std::vector<NamedStream> AcceptedShapes(const PlayerData& data) {
  std::vector<NamedStream> out;
  Shape dotNet;  // the runtime's usual shape, another library id and record order
  dotNet.libraryId = 5;
  dotNet.order = {3, 0, 2, 1};
  dotNet.shopId = 7;
  dotNet.updateId = 9;
  dotNet.updateArrayFirst = true;
  dotNet.libraryBeforeEachArray = true;
  out.push_back({"dotnet_reordered", Build(data, dotNet)});
  Shape untyped;  // FormatterTypeStyle.TypesWhenNeeded: ClassWithMembers, boxed values
  untyped.classRecord = kClassWithMembers;
  out.push_back({"class_with_members", Build(data, untyped)});
  Shape system;
  system.classRecord = kSystemClassWithMembersAndTypes;
  out.push_back({"system_class_with_members_and_types", Build(data, system)});
  Shape systemUntyped;
  systemUntyped.classRecord = kSystemClassWithMembers;
  systemUntyped.order = {2, 3, 1, 0};
  out.push_back({"system_class_with_members", Build(data, systemUntyped)});
  Shape inlineArrays;
  inlineArrays.inlineArrays = true;
  out.push_back({"inline_arrays", Build(data, inlineArrays)});
  Shape binaryArrays;
  binaryArrays.binaryArrays = true;
  binaryArrays.rootId = 100;
  binaryArrays.shopId = -3;  // negative ids are legal, also when referenced
  out.push_back({"binary_arrays", Build(data, binaryArrays)});
  Shape inlineBinary;
  inlineBinary.inlineArrays = true;
  inlineBinary.binaryArrays = true;
  inlineBinary.classRecord = kClassWithMembers;
  out.push_back({"inline_binary_arrays_untyped", Build(data, inlineBinary)});
  Shape otherLibrary;
  otherLibrary.library = "";
  otherLibrary.libraryId = 0x7FFFFFFF;
  out.push_back({"empty_library_name", Build(data, otherLibrary)});
  out.push_back({"class_with_id_root", ClassWithIdRoot(data)});
  out.push_back({"with_other_objects", WithOtherObjects(data)});
  return out;
}

}  // namespace nrbf_test
}  // namespace emberfall
