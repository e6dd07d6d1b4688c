/*
 * Opens an output path the user named. A handle the process already holds on that file is reused,
 * which keeps redirections intact. Anything else is opened and checked against the image being
 * read before it is truncated.
 */
#include "userpath.h"

namespace d88tools {

OutputStatus openUserPath(const char* path, const FileIdentity* image, sysio::FileHandle* file) {
    sysio::FileInfo named;
    if (sysio::pathInfo(path, true, &named) == sysio::PathLookup::Found) {
        // The image check comes before the handle lookup, so standard output redirected onto the
        // image is refused rather than duplicated.
        if (image != nullptr && sysio::sameFile(named.identity, *image)) {
            return OutputStatus::SameFileAsImage;
        }
        const sysio::FileHandle holder = sysio::handleHoldingForWriting(path, named.identity);
        if (holder.isOpen()) {
            *file = sysio::duplicate(holder);
            // A failed duplicate is reported as CannotOpen; the code does not fall back to opening
            // the path.
            return file->isOpen() ? OutputStatus::Done : OutputStatus::CannotOpen;
        }
    }
    sysio::FileHandle opened = sysio::openToWrite(path);
    if (!opened.isOpen()) {
        return OutputStatus::CannotOpen;
    }
    // Checked on what was opened, so that no rename in between can slip the
    // image under the path before it is truncated.
    sysio::FileInfo info;
    if (!sysio::fileInfo(opened, &info)) {
        sysio::closeFile(&opened);
        return OutputStatus::CannotOpen;
    }
    if (image != nullptr && sysio::sameFile(info.identity, *image)) {
        sysio::closeFile(&opened);
        return OutputStatus::SameFileAsImage;
    }
    // Only regular files are truncated. A device or pipe opened here is written as it is.
    if (info.kind == sysio::FileKind::Regular && !sysio::truncateFile(opened)) {
        sysio::closeFile(&opened);
        return OutputStatus::CannotOpen;
    }
    *file = opened;
    return OutputStatus::Done;
}

}  // namespace d88tools
