/*
 * Extracts the files of a layout described by its table row. extractIfDiskZeroHas selects disk 0
 * and checks the layout, returning the failed check without printing anything. Otherwise,
 * extractLayoutFiles announces the layout, builds one LayoutOutput, and walks every directory of
 * the layout's format in order, summing the files not written.
 */
#include "layouts.h"

#include "layoutfiles.h"

namespace d88title {

namespace {

LayoutResult extractIfDiskZeroHas(DiskImage& image, const TitleLayout& layout, const char* filter,
                                  std::FILE* out, std::FILE* err) {
    image.selectDisk(0);
    const LayoutCheck code = checkLayout(image, layout);
    if (code != LayoutCheck::Passed) {
        return {code, 0};
    }
    return extractLayoutFiles(image, layout, filter, out, err);
}

}  // namespace

LayoutResult extractLayoutFiles(DiskImage& image, const TitleLayout& layout, const char* filter,
                                std::FILE* out, std::FILE* err) {
    std::fputs(layout.announcement, out);
    const LayoutOutput output(image, out, err);
    int notWritten = 0;
    const d88formats::DirectoryFormat& format = layoutFormat(layout);
    // All directories are processed, even after failures in earlier ones.
    for (int j = 0; j < format.directoryCount; ++j) {
        notWritten += extractDirectory(image, format, j, filter, output);
    }
    // Passed is returned even when some files were not written. Those failures show only in the
    // count.
    return {LayoutCheck::Passed, notWritten};
}

LayoutResult extract2HD(DiskImage& image, const char* filter, std::FILE* out, std::FILE* err) {
    return extractIfDiskZeroHas(image, kLayout2HD, filter, out, err);
}

LayoutResult extract2DD(DiskImage& image, const char* filter, std::FILE* out, std::FILE* err) {
    return extractIfDiskZeroHas(image, kLayout2DD, filter, out, err);
}

}  // namespace d88title
