// Opening the image a disk tool reads, and telling what went wrong with it
// in the tool's own words: every disk tool opens its image here, so that an
// image that cannot be opened, a lack of memory, the identity that no output
// may have and a read error are handled alike. The texts differ per tool
// (each keeps the words and streams it always had), so the tool hands them in.
#pragma once

#include <cstdint>

#include "diskimage.h"
#include "fileidentity.h"
#include "files.h"
#include "warning.h"

namespace d88tools {

// How a tool says that its image cannot be opened.
struct ImageOpenWords {
    enum class Form {
        // `cannotOpen` as it stands, on the error stream (d88dir).
        PlainOnError,
        // `cannotOpen` a printf format whose one %s is the path, on the
        // output stream (d88title).
        WithPathOnOutput,
        // `cannotOpen` a warning at the image's path (d88put).
        Warning,
    };
    const char* cannotOpen;
    Form form;
    // Where no memory could be had for the image (a pipe's bytes), the
    // shared "no memory" is a warning at the path: after `cannotOpen` in the
    // plain forms, instead of it in Form::Warning.
    //
    // Non-null: only a regular file is taken, opened a second time so that
    // its bytes can be copied (ImageFile::copy), and anything else is
    // refused with this warning at the path.
    const char* notRegularFile = nullptr;
};

// What the tool has of its image's file once it is open.
struct ImageFile {
    ImageFile() = default;
    ~ImageFile() { sysio::closeFile(&copy); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // The identity that no output may have; null when the reader has none.
    const FileIdentity* identityOrNull() const { return identified ? &identity : nullptr; }

    FileIdentity identity;
    bool identified = false;
    // A read error ended the chain of disks while the image was opened.
    bool diskChainCut = false;
    // With ImageOpenWords::notRegularFile only: the file, open for reading,
    // that the reader reads too, and its size.
    sysio::FileHandle copy;
    int64_t size = 0;
};

// Opens `path` with `reader`; false, with the tool's words on the console,
// when it cannot be opened (or is no regular file where one is wanted).
bool openImage(DiskImage& reader, const char* path, const ImageOpenWords& words,
               const Console& console, ImageFile* file);

// After reading: the shared warning at `place` when the reader found no
// memory for its index, or when a read of the image failed; true when it
// was told.
bool toldNoMemory(const DiskImage& reader, const Console& console, const Place& place);
bool toldReadError(const DiskImage& reader, const Console& console, const Place& place);

}  // namespace d88tools
