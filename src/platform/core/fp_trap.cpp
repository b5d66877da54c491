/*
 * Turns the invalid-operation trap on or off through glibc. Each scope object saves the set of
 * enabled exceptions in its constructor and hands it to Restore in its destructor, so nested
 * scopes unwind correctly when destroyed in reverse order.
 */
#include "platform/core/fp_trap.h"

#include <cfenv>
#include <cstdlib>
#include <cstring>

namespace emberfall {
namespace {

// glibc's trap control; FE_INVALID is the only exception it touches here.
int EnableInvalid() {
  const int before = fegetexcept();
  feclearexcept(FE_INVALID);
  feenableexcept(FE_INVALID);
  return before;
}

int DisableInvalid() {
  const int before = fegetexcept();
  fedisableexcept(FE_INVALID);
  return before;
}

void Restore(int previous) {
  if (previous < 0) return;
  // Cleared before the trap changes, since a flag left standing from untrapped code could
  // otherwise fire once the trap is on.
  feclearexcept(FE_INVALID);
  if (previous & FE_INVALID)
    feenableexcept(FE_INVALID);
  else
    fedisableexcept(FE_INVALID);
}

}  // namespace

bool FpTrapRequested() {
  static const bool requested = [] {
    const char* v = std::getenv("EMBERFALL_FP_TRAP");
    return v && std::strcmp(v, "1") == 0;
  }();
  return requested;
}

FpTrapScope::FpTrapScope() {
  if (FpTrapRequested()) previous_ = EnableInvalid();
}
FpTrapScope::~FpTrapScope() { Restore(previous_); }

FpTrapPause::FpTrapPause() {
  if (FpTrapRequested()) previous_ = DisableInvalid();
}
FpTrapPause::~FpTrapPause() { Restore(previous_); }

}  // namespace emberfall
