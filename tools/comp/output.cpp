#include "output.h"

#include "replacement.h"

namespace comp {

d88tools::OutputStatus writeResultFile(const char* path, const uint8_t* data, size_t size) {
    d88tools::ReplaceOptions options;
    options.program = "comp";
    // As decomp: where no temporary file can be made beside a file that the
    // user may write, writing it directly beats refusing it.
    options.writeDirectlyWithoutTemporary = true;
    return d88tools::replaceFileContents(path, data, size, options);
}

}  // namespace comp
