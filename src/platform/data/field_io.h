#pragma once
// Reading, writing and copying declared fields (engine-internal: the loader, spawning and the
// state dump use it).

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/fields.h"

namespace emberfall {

/// A field value that does not fit its declaration, thrown inside a field's load and reported by
/// LoadFields; the loader adds file and object.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// Kinds of asset that fields name: sprites/NAME.svg and sounds/NAME.sfx of the data folder.
enum class AssetKind { Sprite, Sound };

/// What loading a reference needs from the loader.
class FieldLoadContext {
 public:
  virtual ~FieldLoadContext() = default;
  /// Throws FieldError naming the asset when the data has no such asset: names must exist at
  /// load time, though the asset is read at first use.
  virtual void RequireAsset(AssetKind kind, const std::string& name) = 0;
  /// The object at a path of the file being loaded; nullptr when there is none.
  virtual GameObject* ResolveObject(std::string_view path) = 0;
  /// A template by name, loaded on first use; throws FieldError when it cannot be loaded.
  virtual GameObject* ResolveTemplate(std::string_view name) = 0;
  /// A record by name, loaded on first use; throws FieldError when it cannot be loaded.
  virtual Record* ResolveRecord(std::string_view name) = 0;
};

/// Maps the objects and components of a copied tree to their copies: the pairs in one flat list,
/// sorted by original once the tree is built (Seal), so that a lookup is a binary search and a
/// context kept between copies allocates nothing.
class FieldCopyContext {
 public:
  void Clear() { pairs_.clear(); }
  /// Records that `copy` is the copy of `original`; Seal before the first Remap.
  void Add(const void* original, void* copy) { pairs_.emplace_back(original, copy); }
  void Seal();
  /// The copy of `p` when it lies in the copied tree, else `p` itself.
  void* Remap(void* p) const;

 private:
  std::vector<std::pair<const void*, void*>> pairs_;
};

struct FieldOps {
  const char* kind;
  void (*load)(const Field& f, const nlohmann::json& value, FieldLoadContext& ctx);
  nlohmann::json (*dump)(const Field& f);
  void (*copy)(const Field& to, const Field& from, const FieldCopyContext& ctx);
};

/// Sets the fields that the JSON object `values` names, in its order, skipping the key `skip`
/// (a component's "type"). At the first name the list does not declare, or value that does not
/// fit, returns false with *error (when given) set to "NAME: what is wrong"; the fields before it
/// keep their new values.
bool LoadFields(const FieldList& fields, const nlohmann::json& values, FieldLoadContext& ctx,
                std::string* error, std::string_view skip = {});
/// The field's value as JSON (references as object paths, records and assets by name).
nlohmann::json DumpField(const Field& field);
/// Copies every field of `from` into the same-typed list `to`.
void CopyFields(const FieldList& to, const FieldList& from, const FieldCopyContext& ctx);
/// Copies every field of `from`, the list that the object at `original` declared, into the same
/// field of `copy`, an object of the same class (`size` bytes) whose list would hold the same
/// fields at the same offsets: the copy's list need not be built. When a field does not lie
/// within the original's bytes, copies nothing and returns false (build the copy's list then).
bool CopyFieldsAt(const FieldList& from, const void* original, void* copy, size_t size,
                  const FieldCopyContext& ctx);

}  // namespace emberfall
