// The parse of an input into the items of the smallest stream: an exact
// shortest path over every literal run, fill run and back-reference that the
// format allows, with the flag words costed where they fall.
#pragma once

#include <cstdint>

namespace comp {

enum class ItemKind : uint8_t { LiteralRun, FillRun, BackReference };

// An item covers the next `length` bytes of the input: a literal run of them,
// a fill run of their one byte, or a copy from `distance` bytes back.
struct Item {
    ItemKind kind;
    uint8_t length;
    uint16_t distance;
};

// The items, in order, into items (room for size items at most, one per
// byte); returns their count, or -1 when there is no memory for the parse.
// The empty input has no items.
int32_t parseSmallest(const uint8_t* data, int32_t size, Item* items);

// The stream bytes of a parse: its items and the flag words among them.
int64_t streamSize(const Item* items, int32_t count);

}  // namespace comp
