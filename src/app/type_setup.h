#pragma once
// The registry of every type the data files may name: engine components and the game's
// behaviours and records.

namespace emberfall {

/// Registers every type once; later calls do nothing.
void RegisterAllTypes();

}  // namespace emberfall
