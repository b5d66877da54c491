#include "meta/save_file_format.h"

#include <map>
#include <string>
#include <utility>

// [MS-NRBF] in brief, as far as a save file needs it. A stream is a sequence of records, each starting
// with a RecordTypeEnumeration byte. Objects (classes, arrays, strings) carry an ObjectId; a class's
// member values and an array's elements follow their record directly, either as raw primitive values
// (where the type is known to be primitive) or as further records: an inline object, a MemberReference
// to an object anywhere in the stream, a null or a run of nulls. The reader below keeps an explicit
// stack of the objects whose values it is reading, so nesting costs no recursion.

namespace emberfall {
namespace {

// RecordTypeEnumeration ([MS-NRBF] 2.1.2.1). MethodCall (21) and MethodReturn (22) belong to remoting
// and are refused like unknown types.
enum RecordType : uint8_t {
  kSerializedStreamHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kBinaryObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kBinaryLibrary = 12,
  kObjectNullMultiple256 = 13,
  kObjectNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};

// BinaryTypeEnumeration (2.1.2.2).
enum BinaryType : uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  kPrimitiveArray = 7,
};

// PrimitiveTypeEnumeration (2.1.2.3). 4 is unused; Null (17) and String (18) occur only in remoting
// method calls and are refused.
enum PrimitiveType : uint8_t {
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

// BinaryArrayTypeEnumeration (2.4.1.1).
enum BinaryArrayType : uint8_t {
  kArraySingle = 0,
  kArrayJagged = 1,
  kArrayRectangular = 2,
  kArraySingleOffset = 3,
  kArrayJaggedOffset = 4,
  kArrayRectangularOffset = 5,
};

constexpr std::string_view kLibrarySuffix = ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kClassName = "PlayerData";
constexpr std::string_view kMemberNames[4] = {"dcoins", "dhighScoreKill", "dquantityShop", "dquantityUpdate"};
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kShopArrayId = 3;
constexpr int32_t kUpdateArrayId = 4;

// .NET arrays hold at most this many elements and have at most 32 dimensions.
constexpr int64_t kMaxArrayElements = INT32_MAX;
constexpr int32_t kMaxArrayRank = 32;
// DateTime.MaxValue.Ticks.
constexpr uint64_t kMaxDateTimeTicks = 3155378975999999999ull;

// ---------------------------------------------------------------------------------------------------
// Writing.

class ByteWriter {
 public:
  void U8(uint8_t value) { out_.push_back(value); }
  void I32(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  // LengthPrefixedString: the UTF-8 length as a 7-bit-encoded varint, then the bytes.
  void String(std::string_view text) {
    uint32_t length = static_cast<uint32_t>(text.size());
    while (length >= 0x80) {
      U8(static_cast<uint8_t>(length | 0x80));
      length >>= 7;
    }
    U8(static_cast<uint8_t>(length));
    out_.insert(out_.end(), text.begin(), text.end());
  }
  void Int32Array(int32_t id, const std::vector<int32_t>& values) {
    U8(kArraySinglePrimitive);
    I32(id);
    I32(static_cast<int32_t>(values.size()));
    U8(kInt32);
    for (int32_t value : values) I32(value);
  }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// ---------------------------------------------------------------------------------------------------
// Reading: byte-level helpers. Every read checks the remaining length first and fails instead.

bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    size_t length;
    uint32_t code;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const uint8_t next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return false;
    if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return false;
    i += length;
  }
  return true;
}

// What decimal.ToString(CultureInfo.InvariantCulture) writes: an optional sign, digits, optionally a
// point and more digits.
bool IsDecimalText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (digits == 0) return false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    size_t fraction = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++fraction;
    if (fraction == 0) return false;
  }
  return i == text.size();
}

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Remaining() const { return bytes_.size() - pos_; }

  bool U8(uint8_t* value) {
    if (Remaining() < 1) return false;
    *value = bytes_[pos_++];
    return true;
  }
  bool I32(int32_t* value) {
    uint64_t bits;
    if (!Little(4, &bits)) return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return true;
  }
  bool U64(uint64_t* value) { return Little(8, value); }
  bool Skip(size_t count) {
    if (Remaining() < count) return false;
    pos_ += count;
    return true;
  }
  bool Text(size_t count, std::string_view* text) {
    if (Remaining() < count) return false;
    *text = std::string_view(reinterpret_cast<const char*>(bytes_.data() + pos_), count);
    pos_ += count;
    return true;
  }
  // LengthPrefixedString (2.1.1.6): a 7-bit-encoded length of at most 5 bytes whose value fits an
  // INT32, then that many bytes of UTF-8. Non-minimal length encodings are accepted, as .NET does.
  bool String(std::string_view* text) {
    uint32_t length = 0;
    for (int i = 0;; ++i) {
      uint8_t byte;
      if (!U8(&byte)) return false;
      if (i == 4) {
        if (byte > 0x07) return false;
        length |= static_cast<uint32_t>(byte) << 28;
        break;
      }
      length |= static_cast<uint32_t>(byte & 0x7F) << (7 * i);
      if ((byte & 0x80) == 0) break;
    }
    return Text(length, text) && IsUtf8(*text);
  }

 private:
  bool Little(size_t count, uint64_t* value) {
    if (Remaining() < count) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < count; ++i) bits |= static_cast<uint64_t>(bytes_[pos_ + i]) << (8 * i);
    pos_ += count;
    *value = bits;
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
};

bool IsPrimitiveType(uint8_t type) { return type >= kBoolean && type <= kUInt64 && type != 4; }

// Fewest bytes one value of `type` takes; Char and Decimal are variable.
size_t MinPrimitiveSize(uint8_t type) {
  switch (type) {
    case kInt16:
    case kUInt16:
      return 2;
    case kInt32:
    case kUInt32:
    case kSingle:
      return 4;
    case kInt64:
    case kUInt64:
    case kDouble:
    case kTimeSpan:
    case kDateTime:
      return 8;
    default:
      return 1;
  }
}

// ---------------------------------------------------------------------------------------------------
// Reading: the object graph.

// What a member value or array element turned out to be.
struct Value {
  enum class Kind : uint8_t { Int32, OtherPrimitive, Null, Reference, Inline };
  Kind kind = Kind::Null;
  int32_t number = 0;   // Int32: the value. Reference: the id referred to.
  uint32_t object = 0;  // Inline: index into Decoder::objects_.
};

struct MemberInfo {
  std::string_view name;
  uint8_t binaryType = kObject;  // untyped classes: every member is read as a record
  uint8_t primitiveType = 0;     // for kPrimitive and kPrimitiveArray
};

struct ClassMeta {
  std::string_view name;
  bool typed = false;  // MemberTypeInfo present (…AndTypes records)
  std::vector<MemberInfo> members;
};

enum class ObjectKind : uint8_t { Library, Class, String, Int32Vector, OtherArray };

struct Object {
  ObjectKind kind = ObjectKind::Library;
  uint32_t meta = 0;              // Class: index into Decoder::metas_
  std::vector<Value> values;      // Class: member values in member order
  std::vector<int32_t> elements;  // Int32Vector: zero-based single-dimension Int32 array
};

// An object whose values are still being read.
struct Frame {
  uint32_t object = 0;
  bool isClass = false;
  uint32_t nextMember = 0;  // class
  int64_t remaining = 0;    // array: element slots still to come
  uint8_t elementType = 0;  // array: BinaryType of its elements (never kPrimitive here)
};

constexpr uint32_t Bit(uint8_t type) { return 1u << type; }

constexpr uint32_t kRefOrNull = Bit(kMemberReference) | Bit(kObjectNull);
constexpr uint32_t kNullRuns = Bit(kObjectNullMultiple256) | Bit(kObjectNullMultiple);
constexpr uint32_t kClassRecords = Bit(kClassWithId) | Bit(kSystemClassWithMembers) | Bit(kClassWithMembers) |
                                   Bit(kSystemClassWithMembersAndTypes) | Bit(kClassWithMembersAndTypes);
constexpr uint32_t kArrayRecords =
    Bit(kBinaryArray) | Bit(kArraySinglePrimitive) | Bit(kArraySingleObject) | Bit(kArraySingleString);
// Records that define an object with an id.
constexpr uint32_t kObjectRecords = kClassRecords | kArrayRecords | Bit(kBinaryObjectString);
constexpr uint32_t kAnyValue = kObjectRecords | Bit(kMemberPrimitiveTyped) | kRefOrNull;
constexpr uint32_t kTopLevel = kObjectRecords | Bit(kMessageEnd);

// The records that may stand for a value declared with `binaryType` (MemberTypeInfo 2.3.1.2).
uint32_t AllowedFor(uint8_t binaryType) {
  switch (binaryType) {
    case kString:
      return Bit(kBinaryObjectString) | kRefOrNull;
    case kObject:
    case kSystemClass:  // system classes include boxed primitives, strings and arrays
      return kAnyValue;
    case kClass:
      return kClassRecords | kRefOrNull;
    case kObjectArray:
      return Bit(kArraySingleObject) | Bit(kBinaryArray) | kRefOrNull;
    case kStringArray:
      return Bit(kArraySingleString) | Bit(kBinaryArray) | kRefOrNull;
    case kPrimitiveArray:
      return Bit(kArraySinglePrimitive) | Bit(kBinaryArray) | kRefOrNull;
    default:
      return 0;  // kPrimitive values are raw, never records
  }
}

class Decoder {
 public:
  explicit Decoder(std::span<const uint8_t> bytes) : in_(bytes) {}

  std::optional<PlayerData> Run() {
    if (!ReadHeader()) return std::nullopt;
    for (;;) {
      if (!stack_.empty()) {
        if (!Step()) return std::nullopt;
        continue;
      }
      Value ignored;
      int64_t slots;
      bool end = false;
      if (!ReadRecord(kTopLevel, &ignored, &slots, &end)) return std::nullopt;
      if (end) break;
    }
    if (in_.Remaining() != 0) return std::nullopt;  // the file is one graph; anything after it is damage
    for (int32_t id : references_) {
      const Object* target = Find(id);
      if (target == nullptr || target->kind == ObjectKind::Library) return std::nullopt;
    }
    return ExtractRoot();
  }

 private:
  // SerializationHeaderRecord (2.6.1): RootId, HeaderId (ignored), version 1.0.
  bool ReadHeader() {
    uint8_t type;
    int32_t headerId, major, minor;
    return in_.U8(&type) && type == kSerializedStreamHeader && in_.I32(&root_id_) && root_id_ != 0 &&
           in_.I32(&headerId) && in_.I32(&major) && major == 1 && in_.I32(&minor) && minor == 0;
  }

  // Reads the next value of the object on top of the stack.
  bool Step() {
    Frame& top = stack_.back();
    if (top.isClass) {
      const uint32_t objectIndex = top.object;
      const ClassMeta& meta = metas_[objects_[objectIndex].meta];
      if (top.nextMember == meta.members.size()) {
        stack_.pop_back();
        return true;
      }
      // Copies: reading the value may add objects, classes and frames.
      const MemberInfo member = meta.members[top.nextMember++];
      const bool typed = meta.typed;
      Value value;
      if (typed && member.binaryType == kPrimitive) {
        if (!ReadPrimitive(member.primitiveType, &value)) return false;
      } else {
        int64_t slots;
        bool end = false;
        if (!ReadRecord(typed ? AllowedFor(member.binaryType) : kAnyValue, &value, &slots, &end))
          return false;
      }
      objects_[objectIndex].values.push_back(value);
      return true;
    }
    if (top.remaining == 0) {
      stack_.pop_back();
      return true;
    }
    const size_t frameIndex = stack_.size() - 1;
    const uint32_t allowed = AllowedFor(top.elementType) | kNullRuns;
    Value value;
    int64_t slots = 1;
    bool end = false;
    if (!ReadRecord(allowed, &value, &slots, &end)) return false;
    Frame& frame = stack_[frameIndex];
    if (slots > frame.remaining) return false;
    frame.remaining -= slots;
    return true;
  }

  // Reads one record allowed by `allowed`, after any BinaryLibrary records. `slots` is the number of
  // array elements it fills (null runs fill several); `end` is set by MessageEnd.
  bool ReadRecord(uint32_t allowed, Value* value, int64_t* slots, bool* end) {
    *slots = 1;
    uint8_t type;
    for (;;) {
      if (!in_.U8(&type)) return false;
      if (type != kBinaryLibrary) break;
      if (!ReadLibrary()) return false;
    }
    if (type >= 32 || (allowed & Bit(type)) == 0) return false;
    switch (type) {
      case kMessageEnd:
        *end = true;
        return true;
      case kObjectNull:
        value->kind = Value::Kind::Null;
        return true;
      case kObjectNullMultiple256: {
        uint8_t count;
        if (!in_.U8(&count) || count == 0) return false;
        value->kind = Value::Kind::Null;
        *slots = count;
        return true;
      }
      case kObjectNullMultiple: {
        int32_t count;
        if (!in_.I32(&count) || count <= 0) return false;
        value->kind = Value::Kind::Null;
        *slots = count;
        return true;
      }
      case kMemberReference: {
        int32_t id;
        if (!in_.I32(&id) || id == 0) return false;
        references_.push_back(id);
        value->kind = Value::Kind::Reference;
        value->number = id;
        return true;
      }
      case kMemberPrimitiveTyped: {
        uint8_t primitive;
        return in_.U8(&primitive) && ReadPrimitive(primitive, value);
      }
      case kBinaryObjectString: {
        int32_t id;
        std::string_view text;
        return in_.I32(&id) && in_.String(&text) && NewObject(ObjectKind::String, id, value);
      }
      case kClassWithId:
        return ReadClassWithId(value);
      case kSystemClassWithMembers:
      case kClassWithMembers:
      case kSystemClassWithMembersAndTypes:
      case kClassWithMembersAndTypes:
        return ReadClass(type, value);
      case kArraySinglePrimitive:
        return ReadArraySinglePrimitive(value);
      case kArraySingleObject:
      case kArraySingleString:
        return ReadArraySingleRecords(type == kArraySingleObject ? kObject : kString, value);
      case kBinaryArray:
        return ReadBinaryArray(value);
      default:
        return false;
    }
  }

  // BinaryLibrary (2.6.2): LibraryId, LibraryName. Libraries share the id space with objects.
  bool ReadLibrary() {
    int32_t id;
    std::string_view name;
    Value ignored;
    return in_.I32(&id) && in_.String(&name) && NewObject(ObjectKind::Library, id, &ignored);
  }

  bool RequireLibrary(int32_t id) {
    const Object* library = Find(id);
    return library != nullptr && library->kind == ObjectKind::Library;
  }

  // ClassInfo (2.3.1.1), then MemberTypeInfo (2.3.1.2) and LibraryId as the record type says.
  bool ReadClass(uint8_t type, Value* value) {
    int32_t id, count;
    ClassMeta meta;
    if (!in_.I32(&id) || !in_.String(&meta.name) || !in_.I32(&count)) return false;
    // Every member takes at least one byte of name; check before allocating.
    if (count < 0 || static_cast<uint64_t>(count) > in_.Remaining()) return false;
    meta.members.resize(static_cast<size_t>(count));
    for (MemberInfo& member : meta.members) {
      if (!in_.String(&member.name)) return false;
    }
    meta.typed = type == kSystemClassWithMembersAndTypes || type == kClassWithMembersAndTypes;
    if (meta.typed) {
      for (MemberInfo& member : meta.members) {
        if (!in_.U8(&member.binaryType) || member.binaryType > kPrimitiveArray) return false;
      }
      for (MemberInfo& member : meta.members) {
        if (!ReadAdditionalInfo(member.binaryType, &member.primitiveType)) return false;
      }
    }
    if (type == kClassWithMembers || type == kClassWithMembersAndTypes) {
      int32_t libraryId;
      if (!in_.I32(&libraryId) || !RequireLibrary(libraryId)) return false;
    }
    metas_.push_back(std::move(meta));
    return NewClass(id, static_cast<uint32_t>(metas_.size() - 1), value);
  }

  // ClassWithId (2.3.2.5): an object of a class whose metadata an earlier class record gave.
  bool ReadClassWithId(Value* value) {
    int32_t id, metadataId;
    if (!in_.I32(&id) || !in_.I32(&metadataId)) return false;
    const Object* model = Find(metadataId);
    if (model == nullptr || model->kind != ObjectKind::Class) return false;
    return NewClass(id, model->meta, value);
  }

  bool NewClass(int32_t id, uint32_t meta, Value* value) {
    if (!NewObject(ObjectKind::Class, id, value)) return false;
    objects_[value->object].meta = meta;
    if (metas_[meta].members.empty()) return true;
    return PushFrame({.object = value->object, .isClass = true});
  }

  // The AdditionalInfo that follows a BinaryTypeEnumeration (2.3.1.2).
  bool ReadAdditionalInfo(uint8_t binaryType, uint8_t* primitive) {
    std::string_view name;
    switch (binaryType) {
      case kPrimitive:
      case kPrimitiveArray:
        return in_.U8(primitive) && IsPrimitiveType(*primitive);
      case kSystemClass:
        return in_.String(&name);
      case kClass: {  // ClassTypeInfo (2.1.1.8)
        int32_t libraryId;
        return in_.String(&name) && in_.I32(&libraryId) && RequireLibrary(libraryId);
      }
      default:
        return true;
    }
  }

  // ArraySinglePrimitive (2.4.3.3): ArrayInfo, PrimitiveType, raw values.
  bool ReadArraySinglePrimitive(Value* value) {
    int32_t id, length;
    uint8_t primitive;
    if (!in_.I32(&id) || !in_.I32(&length) || length < 0 || !in_.U8(&primitive) ||
        !IsPrimitiveType(primitive)) {
      return false;
    }
    return ReadPrimitiveElements(id, length, primitive, primitive == kInt32, value);
  }

  // ArraySingleObject (2.4.3.2) and ArraySingleString (2.4.3.4): ArrayInfo, then element records.
  bool ReadArraySingleRecords(uint8_t elementType, Value* value) {
    int32_t id, length;
    if (!in_.I32(&id) || !in_.I32(&length) || length < 0) return false;
    return NewRecordArray(id, length, elementType, value);
  }

  // BinaryArray (2.4.3.1): any rank, optional lower bounds, any element type.
  bool ReadBinaryArray(Value* value) {
    int32_t id, rank;
    uint8_t arrayType;
    if (!in_.I32(&id) || !in_.U8(&arrayType) || arrayType > kArrayRectangularOffset || !in_.I32(&rank))
      return false;
    const bool rectangular = arrayType == kArrayRectangular || arrayType == kArrayRectangularOffset;
    if (rank < 1 || rank > kMaxArrayRank || (!rectangular && rank != 1)) return false;
    int64_t total = 1;
    for (int32_t i = 0; i < rank; ++i) {
      int32_t length;
      if (!in_.I32(&length) || length < 0) return false;
      total *= length;  // both factors <= INT32_MAX: no overflow
      if (total > kMaxArrayElements) return false;
    }
    const bool offsets = arrayType >= kArraySingleOffset;
    if (offsets && !in_.Skip(4 * static_cast<size_t>(rank))) return false;  // LowerBounds
    uint8_t elementType, primitive = 0;
    if (!in_.U8(&elementType) || elementType > kPrimitiveArray ||
        !ReadAdditionalInfo(elementType, &primitive)) {
      return false;
    }
    if (elementType == kPrimitive) {
      const bool int32Vector = arrayType == kArraySingle && primitive == kInt32;
      return ReadPrimitiveElements(id, total, primitive, int32Vector, value);
    }
    return NewRecordArray(id, total, elementType, value);
  }

  bool ReadPrimitiveElements(int32_t id, int64_t count, uint8_t primitive, bool int32Vector, Value* value) {
    // Check the smallest size the values can take before allocating or looping.
    if (static_cast<uint64_t>(count) * MinPrimitiveSize(primitive) > in_.Remaining()) return false;
    if (!NewObject(int32Vector ? ObjectKind::Int32Vector : ObjectKind::OtherArray, id, value)) return false;
    std::vector<int32_t>* elements = int32Vector ? &objects_[value->object].elements : nullptr;
    if (elements != nullptr) elements->reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      Value element;
      if (!ReadPrimitive(primitive, &element)) return false;
      if (elements != nullptr) elements->push_back(element.number);
    }
    return true;
  }

  bool NewRecordArray(int32_t id, int64_t count, uint8_t elementType, Value* value) {
    if (!NewObject(ObjectKind::OtherArray, id, value)) return false;
    if (count == 0) return true;
    return PushFrame({.object = value->object, .remaining = count, .elementType = elementType});
  }

  // One raw value of `type` (2.2.2.1, MemberPrimitiveUnTyped).
  bool ReadPrimitive(uint8_t type, Value* value) {
    value->kind = Value::Kind::OtherPrimitive;
    switch (type) {
      case kBoolean:
      case kByte:
      case kSByte:
        return in_.Skip(1);
      case kInt16:
      case kUInt16:
        return in_.Skip(2);
      case kInt32:
        value->kind = Value::Kind::Int32;
        return in_.I32(&value->number);
      case kUInt32:
      case kSingle:
        return in_.Skip(4);
      case kInt64:
      case kUInt64:
      case kDouble:
      case kTimeSpan:
        return in_.Skip(8);
      case kDateTime: {  // ticks in the low 62 bits, the kind in the top two
        uint64_t data;
        return in_.U64(&data) && (data & 0x3FFFFFFFFFFFFFFFull) <= kMaxDateTimeTicks;
      }
      case kChar: {  // one UTF-16 code unit as UTF-8: 1 to 3 bytes, no surrogate
        uint8_t lead;
        std::string_view rest;
        if (!in_.U8(&lead)) return false;
        const size_t more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        if (more == 3 || !in_.Text(more, &rest)) return false;
        std::string encoded(1, static_cast<char>(lead));
        encoded += rest;
        return IsUtf8(encoded);
      }
      case kDecimal: {  // written as its invariant-culture text
        std::string_view text;
        return in_.String(&text) && IsDecimalText(text);
      }
      default:
        return false;
    }
  }

  // Adds an object with `id`. Ids are never 0; a positive id is unique in the stream. Negative ids
  // (which .NET gives to objects that nothing references) may repeat; the latest one counts.
  bool NewObject(ObjectKind kind, int32_t id, Value* value) {
    if (id == 0) return false;
    const auto index = static_cast<uint32_t>(objects_.size());
    if (id > 0) {
      if (!ids_.emplace(id, index).second) return false;
    } else {
      ids_[id] = index;
    }
    objects_.emplace_back().kind = kind;
    value->kind = Value::Kind::Inline;
    value->object = index;
    return true;
  }

  bool PushFrame(const Frame& frame) {
    if (stack_.size() >= kNrbfMaxNesting) return false;
    stack_.push_back(frame);
    return true;
  }

  const Object* Find(int32_t id) const {
    const auto found = ids_.find(id);
    return found == ids_.end() ? nullptr : &objects_[found->second];
  }

  const Object* Resolve(const Value& value) const {
    if (value.kind == Value::Kind::Inline) return &objects_[value.object];
    if (value.kind == Value::Kind::Reference) return Find(value.number);
    return nullptr;
  }

  // The root must be a "PlayerData" with exactly the four members, each of its declared type.
  std::optional<PlayerData> ExtractRoot() const {
    const Object* root = Find(root_id_);
    if (root == nullptr || root->kind != ObjectKind::Class) return std::nullopt;
    const ClassMeta& meta = metas_[root->meta];
    if (meta.name != kClassName || meta.members.size() != 4 || root->values.size() != 4) return std::nullopt;
    PlayerData data;
    bool seen[4] = {};
    for (size_t i = 0; i < 4; ++i) {
      const MemberInfo& member = meta.members[i];
      const Value& value = root->values[i];
      size_t slot = 0;
      while (slot < 4 && kMemberNames[slot] != member.name) ++slot;
      if (slot == 4 || seen[slot]) return std::nullopt;
      seen[slot] = true;
      if (slot < 2) {
        if (meta.typed && (member.binaryType != kPrimitive || member.primitiveType != kInt32))
          return std::nullopt;
        if (value.kind != Value::Kind::Int32) return std::nullopt;
        (slot == 0 ? data.dcoins : data.dhighScoreKill) = value.number;
      } else {
        if (meta.typed && (member.binaryType != kPrimitiveArray || member.primitiveType != kInt32)) {
          return std::nullopt;
        }
        const Object* array = Resolve(value);
        if (array == nullptr || array->kind != ObjectKind::Int32Vector) return std::nullopt;
        (slot == 2 ? data.dquantityShop : data.dquantityUpdate) = array->elements;
      }
    }
    return data;
  }

  ByteReader in_;
  int32_t root_id_ = 0;
  std::vector<Object> objects_;
  std::vector<ClassMeta> metas_;
  // A tree, not a hash table: ids come from the file and must not be able to force collisions.
  std::map<int32_t, uint32_t> ids_;
  std::vector<int32_t> references_;  // every MemberReference, checked once the stream has ended
  std::vector<Frame> stack_;
};

}  // namespace

std::vector<uint8_t> EncodePlayerData(const PlayerData& data, std::string_view libraryName) {
  ByteWriter out;
  // 1. SerializationHeaderRecord.
  out.U8(kSerializedStreamHeader);
  out.I32(kRootId);
  out.I32(-1);  // HeaderId
  out.I32(1);   // MajorVersion
  out.I32(0);   // MinorVersion
  // 2. BinaryLibrary.
  out.U8(kBinaryLibrary);
  out.I32(kLibraryId);
  std::string library(libraryName);
  library += kLibrarySuffix;
  out.String(library);
  // 3. ClassWithMembersAndTypes.
  out.U8(kClassWithMembersAndTypes);
  out.I32(kRootId);
  out.String(kClassName);
  out.I32(4);
  for (std::string_view name : kMemberNames) out.String(name);
  for (uint8_t type : {kPrimitive, kPrimitive, kPrimitiveArray, kPrimitiveArray}) out.U8(type);
  for (int i = 0; i < 4; ++i) out.U8(kInt32);
  out.I32(kLibraryId);
  // 4. Its member values.
  out.I32(data.dcoins);
  out.I32(data.dhighScoreKill);
  out.U8(kMemberReference);
  out.I32(kShopArrayId);
  out.U8(kMemberReference);
  out.I32(kUpdateArrayId);
  // 5, 6. The arrays.
  out.Int32Array(kShopArrayId, data.dquantityShop);
  out.Int32Array(kUpdateArrayId, data.dquantityUpdate);
  // 7. MessageEnd.
  out.U8(kMessageEnd);
  return out.Take();
}

std::optional<PlayerData> DecodePlayerData(std::span<const uint8_t> bytes) { return Decoder(bytes).Run(); }

}  // namespace emberfall
