#pragma once
// Asset records (weapons, skills): authored data objects loaded once per program run and shared
// by everything that refers to them, so run-time changes to them last for the whole run.

#include <string>

#include "platform/core/fields.h"

namespace emberfall {

class Record {
 public:
  virtual ~Record() = default;
  /// The record's asset name (its file name under data/records).
  const std::string& name() const { return name_; }
  virtual void Fields(FieldList& fields) {}

 private:
  friend struct RecordTypeInfo;  // a record is made with its name
  std::string name_;
};

}  // namespace emberfall
