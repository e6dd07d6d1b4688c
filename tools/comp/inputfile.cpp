/*
 * Reads comp's input through sysio, capped at lzformat::kMaxDecodedLength and read to its end, and
 * maps the result onto comp's four outcomes.
 */
#include "inputfile.h"

namespace comp {

InputRead readInputFile(const char* path, InputFile& input) {
    switch (sysio::readWholeInput(path, lzformat::kMaxDecodedLength, sysio::InputLength::ToItsEnd,
                                  &input.whole)) {
        case sysio::InputRead::Read:
            break;
        case sysio::InputRead::TooLarge:
            return InputRead::TooLong;
        case sysio::InputRead::NoMemory:
            return InputRead::NoMemory;
        // CannotOpen and ReadError are not told apart; both become CannotRead.
        case sysio::InputRead::CannotOpen:
        case sysio::InputRead::ReadError:
            return InputRead::CannotRead;
    }
    return InputRead::Read;
}

}  // namespace comp
