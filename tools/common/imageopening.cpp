#include "imageopening.h"

#include "sharedmessages.h"

namespace d88tools {

namespace {

void tellCannotOpen(const char* path, bool noMemory, const ImageOpenWords& words,
                    const Console& console) {
    const Place place{.file = path};
    switch (words.form) {
        case ImageOpenWords::Form::PlainOnError:
            std::fputs(words.cannotOpen, console.err);
            break;
        case ImageOpenWords::Form::WithPathOnOutput:
            std::fprintf(console.out, words.cannotOpen, path);
            break;
        case ImageOpenWords::Form::Warning:
            if (noMemory) {
                warn(console, place, "%s", messages::kNoMemory);
            } else {
                warn(console, place, "%s", words.cannotOpen);
            }
            return;
    }
    if (noMemory) {
        warn(console, place, "%s", messages::kNoMemory);
    }
}

// The file that the reader is to read, opened first to be copied; false,
// with the words told, when it cannot be or is no regular file (a pipe
// cannot be read a second time).
bool openCopy(const char* path, const ImageOpenWords& words, const Console& console,
              ImageFile* file) {
    file->copy = sysio::openToRead(path);
    sysio::FileInfo info;
    if (!file->copy.isOpen() || !sysio::fileInfo(file->copy, &info)) {
        tellCannotOpen(path, false, words, console);
        return false;
    }
    if (info.kind != sysio::FileKind::Regular) {
        warn(console, {.file = path}, "%s", words.notRegularFile);
        return false;
    }
    file->size = info.size;
    file->identity = info.identity;
    return true;
}

}  // namespace

bool openImage(DiskImage& reader, const char* path, const ImageOpenWords& words,
               const Console& console, ImageFile* file) {
    const bool copied = words.notRegularFile != nullptr;
    if (copied && !openCopy(path, words, console, file)) {
        return false;
    }
    if (!reader.open(path)) {
        tellCannotOpen(path, reader.outOfMemory(), words, console);
        return false;
    }
    file->diskChainCut = reader.readFailed();
    FileIdentity read;
    file->identified = reader.fileIdentity(&read);
    // A file renamed over the path between the two opens would be copied
    // while another is read.
    if (copied && (!file->identified || !sysio::sameFile(read, file->identity))) {
        tellCannotOpen(path, false, words, console);
        return false;
    }
    file->identity = read;
    return true;
}

bool toldNoMemory(const DiskImage& reader, const Console& console, const Place& place) {
    if (!reader.outOfMemory()) {
        return false;
    }
    warn(console, place, "%s", messages::kNoMemory);
    return true;
}

bool toldReadError(const DiskImage& reader, const Console& console, const Place& place) {
    if (!reader.readFailed()) {
        return false;
    }
    warn(console, place, "%s", messages::kReadError);
    return true;
}

}  // namespace d88tools
