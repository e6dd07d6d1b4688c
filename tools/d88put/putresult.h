// The result of a plan: the image copied as it stands, block by block, with
// the planned sector data written over the copy; and the check of a result
// before it is put in place, against the image and the plan byte by byte and
// through a fresh reader.
#pragma once

#include <cstdint>
#include <span>

#include "files.h"
#include "putplan.h"

namespace d88put {

// FILE's bytes, as read.
using FileBytes = std::span<const uint8_t>;

enum class ResultWrite { Written, Failed, NoMemory };
// How a check of the result came out: NoMemory when the memory that it
// needs could not be had, which tells nothing of the result.
enum class ResultCheck { AsPlanned, Differs, NoMemory };

// Copies every byte of the image into `result` (empty, open for reading and
// writing) and writes the planned bytes of `file` and the planned zero bytes
// at their positions. Failed when a read or write failed.
ResultWrite writeResult(sysio::FileHandle image, sysio::FileHandle result, const Plan& plan,
                        FileBytes file);

// Whether the result holds exactly the image's bytes outside the planned
// sector data and exactly the planned bytes inside it.
ResultCheck resultMatchesImageAndPlan(sysio::FileHandle image, sysio::FileHandle result,
                                      const Plan& plan, FileBytes file);

// Whether a reader opened on the result finds the image's whole structure
// as `original` (a reader of the image, told wantStructure) finds it: the
// same disks with the same headers, record headers at the same positions,
// none of them, in either, among the bytes that the plan wrote (so that, in
// a result that holds the image's bytes elsewhere, every header has the
// image's bytes and every track lists the same IDs); and whether it makes
// the same plan for the target and reads the planned bytes from each sector.
ResultCheck resultReadsBackAsPlanned(DiskImage& original, sysio::FileHandle image,
                                     sysio::FileHandle result, const char* resultPath,
                                     const Target& target, const Plan& plan, FileBytes file);

// Both.
ResultCheck resultIsAsPlanned(DiskImage& original, sysio::FileHandle image,
                              sysio::FileHandle result, const char* resultPath,
                              const Target& target, const Plan& plan, FileBytes file);

}  // namespace d88put
