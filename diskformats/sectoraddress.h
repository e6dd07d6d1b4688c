// Where a sector of a directory format lies, in the terms the reader takes:
// the track index, and the C, H and R of its ID (its N is the format's).
// Both directory formats address their sectors this way.
#pragma once

namespace d88formats {

struct SectorAddress {
    int track;
    int c;
    int h;
    int r;

    bool operator==(const SectorAddress&) const = default;
};

}  // namespace d88formats
