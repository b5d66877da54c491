#pragma once
// The registry of component, behaviour and record types by the names scene files use, with the
// operations that UI buttons may call by name ("shooting.UltWp").

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"

namespace emberfall {

class Record;

/// Hooks a behaviour type overrides; the world visits only those (the physics layer likewise
/// calls only the contact hooks a type overrides).
enum HookBits : unsigned {
  kHookFrame = 1,
  kHookPhysics = 2,
  kHookLate = 4,
  kHookTriggerEnter = 8,
  kHookTriggerStay = 16,
  kHookTriggerExit = 32,
  kHookCollisionEnter = 64,
  kHookCollisionStay = 128,
  kHookCollisionExit = 256,
  kContactHooks = kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit | kHookCollisionEnter |
                  kHookCollisionStay | kHookCollisionExit,
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  unsigned hooks = 0;
  bool is_behaviour = false;
  /// sizeof the class that `create` makes: its fields lie within that many bytes of the object.
  size_t size = 0;
  /// Parameterless operations by name, for buttons bound in data files.
  std::unordered_map<std::string, std::function<void(Component&)>> operations;
  int index = 0;  // dense id, for per-type lists
};

struct RecordTypeInfo {
  std::string name;
  std::function<std::unique_ptr<Record>()> create;
  /// A new record of this type with the asset name `record_name`.
  std::unique_ptr<Record> Create(std::string record_name) const;
};

/// A registry lookup by C++ type found nothing: a programmer error. Asserts in debug builds;
/// otherwise logs one error line naming `what` was asked and the type, and returns.
void ReportUnregisteredType(const char* what, const std::type_info& type);

class TypeRegistry {
 public:
  /// The process-wide registry.
  static TypeRegistry& Get();

  /// Registers component type T under `name`; returns its info for adding operations.
  template <class T>
  TypeInfo& Register(std::string name) {
    TypeInfo& info = Insert(std::move(name), [] { return std::unique_ptr<Component>(new T()); });
    info.size = sizeof(T);
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      info.is_behaviour = true;
      using Tick = void (Behaviour::*)();
      using Contact = void (Behaviour::*)(Collider&);
      info.hooks = (std::is_same_v<decltype(&T::OnFrame), Tick> ? 0u : kHookFrame) |
                   (std::is_same_v<decltype(&T::OnPhysics), Tick> ? 0u : kHookPhysics) |
                   (std::is_same_v<decltype(&T::OnLateFrame), Tick> ? 0u : kHookLate) |
                   (std::is_same_v<decltype(&T::OnTriggerEnter), Contact> ? 0u : kHookTriggerEnter) |
                   (std::is_same_v<decltype(&T::OnTriggerStay), Contact> ? 0u : kHookTriggerStay) |
                   (std::is_same_v<decltype(&T::OnTriggerExit), Contact> ? 0u : kHookTriggerExit) |
                   (std::is_same_v<decltype(&T::OnCollisionEnter), Contact> ? 0u : kHookCollisionEnter) |
                   (std::is_same_v<decltype(&T::OnCollisionStay), Contact> ? 0u : kHookCollisionStay) |
                   (std::is_same_v<decltype(&T::OnCollisionExit), Contact> ? 0u : kHookCollisionExit);
    }
    Bind(typeid(T).name(), info);
    return info;
  }
  /// Registers a parameterless operation of T callable as "TypeName.operation". T must be
  /// registered first (see ReportUnregisteredType).
  template <class T>
  void Operation(std::string_view op, void (T::*fn)()) {
    TypeInfo* info = Find<T>();
    if (!info) {
      ReportUnregisteredType("Operation", typeid(T));
      return;
    }
    info->operations[std::string(op)] = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
  }
  template <class T>
  void RegisterRecord(std::string name) {
    records_[name] = RecordTypeInfo{name, [] { return std::unique_ptr<Record>(new T()); }};
  }

  const TypeInfo* Find(std::string_view name) const;
  template <class T>
  const TypeInfo* Find() const {
    return FindByTypeId(typeid(T).name());
  }
  template <class T>
  TypeInfo* Find() {
    return const_cast<TypeInfo*>(FindByTypeId(typeid(T).name()));
  }
  const RecordTypeInfo* FindRecord(std::string_view name) const;
  size_t type_count() const { return types_.size(); }

 private:
  TypeInfo& Insert(std::string name, std::function<std::unique_ptr<Component>()> create);
  void Bind(const char* type_id, TypeInfo& info);
  const TypeInfo* FindByTypeId(const char* type_id) const;

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> by_name_;
  std::unordered_map<std::string, TypeInfo*> by_type_id_;
  std::unordered_map<std::string, RecordTypeInfo> records_;
};

/// Registers the engine's own component types (called once by RegisterAllTypes in the app).
void RegisterPlatformTypes(TypeRegistry& registry);

}  // namespace emberfall
