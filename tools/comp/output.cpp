/*
 * Writes comp's result through the shared file-replacement routine, naming comp as the program.
 */
#include "output.h"

#include "replacement.h"

namespace comp {

d88tools::OutputStatus writeResultFile(const char* path, const uint8_t* data, size_t size) {
    d88tools::ReplaceOptions options;
    options.program = "comp";
    return d88tools::replaceFileContents(path, data, size, options);
}

}  // namespace comp
