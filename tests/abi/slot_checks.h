// Carries out a slot table against the objects of a fixture.
#pragma once

#include "fixture.h"
#include "slot_table.h"

namespace abi {

// Runs every entry in order, the deleting destructors last.
void RunSlotTable(const SlotTable& table, Fixture& fixture);

}  // namespace abi
