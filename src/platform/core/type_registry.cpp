/*
 * Keeps component types in one owning list with two indexes into it, by registered name and by C++
 * type id, while record types sit in their own map. Register calls Insert for the entry, fills in
 * size and hooks, then calls Bind so that lookups by type work.
 */
#include "platform/core/type_registry.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>

#include "platform/core/log.h"
#include "platform/data/record.h"

namespace emberfall {
namespace {

/// The C++ name of a type ("emberfall::Player") rather than its mangled one.
std::string TypeName(const std::type_info& type) {
  int status = 0;
  char* readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw name when demangling fails.
  std::string name = status == 0 && readable ? readable : type.name();
  // The demangler allocates with malloc, so the caller frees; null is fine here.
  std::free(readable);
  return name;
}

}  // namespace

void ReportUnregisteredType(const char* what, const std::type_info& type) {
  // Logged before the assert, so the type's name is reported even when the assert aborts.
  LogError(std::string(what) + ": the type " + TypeName(type) + " is not registered");
  assert(!"a type nobody registered: register it in the type setup before use");
}

std::unique_ptr<Record> RecordTypeInfo::Create(std::string record_name) const {
  std::unique_ptr<Record> record = create();
  record->name_ = std::move(record_name);
  return record;
}

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Insert(std::string name, std::function<std::unique_ptr<Component>()> create) {
  // Registering a name again keeps the entry, its index and its operations, so pointers handed out
  // earlier stay valid.
  if (auto it = by_name_.find(name); it != by_name_.end()) {
    it->second->create = std::move(create);
    return *it->second;
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->create = std::move(create);
  // Taken before the push, so it equals the entry's position in types_, starting at 0.
  info->index = static_cast<int>(types_.size());
  TypeInfo& ref = *info;
  types_.push_back(std::move(info));
  by_name_[name] = &ref;
  return ref;
}

void TypeRegistry::Bind(const char* type_id, TypeInfo& info) { by_type_id_[type_id] = &info; }

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByTypeId(const char* type_id) const {
  auto it = by_type_id_.find(type_id);
  return it == by_type_id_.end() ? nullptr : it->second;
}

const RecordTypeInfo* TypeRegistry::FindRecord(std::string_view name) const {
  auto it = records_.find(std::string(name));
  return it == records_.end() ? nullptr : &it->second;
}

}  // namespace emberfall
