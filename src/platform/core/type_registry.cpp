#include "platform/core/type_registry.h"

namespace emberfall {

TypeRegistry& TypeRegistry::Get() {
  static TypeRegistry registry;
  return registry;
}

TypeInfo& TypeRegistry::Insert(std::string name, std::function<std::unique_ptr<Component>()> create) {
  if (auto it = by_name_.find(name); it != by_name_.end()) {
    it->second->create = std::move(create);
    return *it->second;
  }
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->create = std::move(create);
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
