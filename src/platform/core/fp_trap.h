#pragma once
// The floating-point invalid-operation trap for soak runs: with EMBERFALL_FP_TRAP=1 in the
// environment, a 0/0, inf - inf, 0 * inf or sqrt of a negative number made inside an
// FpTrapScope raises SIGFPE at the instruction that made it, instead of leaving a NaN to travel.
// Without the variable both classes do nothing.

namespace emberfall {

/// Whether EMBERFALL_FP_TRAP=1 was set when the program first asked.
bool FpTrapRequested();

/// Turns the trap on for its lifetime (when requested), restoring what was on before.
class FpTrapScope {
 public:
  FpTrapScope();
  ~FpTrapScope();
  FpTrapScope(const FpTrapScope&) = delete;
  FpTrapScope& operator=(const FpTrapScope&) = delete;

 private:
  int previous_ = -1;  // the enabled exceptions before, or -1 when untouched
};

/// Turns the trap off for its lifetime, around library code that may make an invalid operation
/// on purpose and handle it.
class FpTrapPause {
 public:
  FpTrapPause();
  ~FpTrapPause();
  FpTrapPause(const FpTrapPause&) = delete;
  FpTrapPause& operator=(const FpTrapPause&) = delete;

 private:
  int previous_ = -1;
};

}  // namespace emberfall
