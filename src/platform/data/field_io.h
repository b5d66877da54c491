#pragma once
// Reading, writing and copying declared fields (engine-internal: the loader, spawning and the
// state dump use it).

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>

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

/// Maps the objects and components of a copied tree to their copies.
struct FieldCopyContext {
  std::unordered_map<const void*, void*> map;
  void* Remap(void* p) const {
    auto it = map.find(p);
    return it == map.end() ? p : it->second;
  }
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

}  // namespace emberfall
