// The answers of the map and record executors and of their state queries,
// and the flag that marks a command handed from one pane to the other.
#pragma once
#include <cstdint>

// What an executor answers for one command.
namespace command_result {
constexpr int kDone = 1;
constexpr int kNoSuchCommand = 0;       // the record pane's executor gets it next
constexpr int kEmptyOrOutOfRange = -1;
constexpr int kCannotRunWithData = -2;  // such as a map tool without a project
constexpr int kNotAvailableNow = -3;    // such as an editing command when read-only
constexpr int kNothingToDo = -4;        // the state asked for is already in force
constexpr int kStarted = 4;             // a tool, a modeless window or a wait goes on
constexpr int kCancelled = 9;
constexpr int kDeclinedDiscard = -9;    // the user kept unsaved record input
}  // namespace command_result

// What a state query answers for the button showing a command; other
// non-negative values are the button's check state as they are.
namespace command_state {
constexpr int kDisabled = -1;
constexpr int kUnchecked = 0;
constexpr int kChecked = 1;
constexpr int kUnknown = -2;  // enabled, check mark untouched
}  // namespace command_state

// Bit 31 of an id: the command was handed over and must not be handed back.
constexpr uint32_t kHandedOverBit = 0x80000000u;

inline bool IsHandedOver(int32_t id) { return (static_cast<uint32_t>(id) & kHandedOverBit) != 0; }
inline int32_t WithHandedOver(int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) | kHandedOverBit); }
inline int32_t WithoutHandedOver(int32_t id) { return static_cast<int32_t>(static_cast<uint32_t>(id) & ~kHandedOverBit); }
