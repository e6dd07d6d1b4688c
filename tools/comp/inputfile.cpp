#include "inputfile.h"

namespace comp {

InputRead readInputFile(const char* path, InputFile& input) {
    input.bytes = nullptr;
    input.size = 0;
    switch (sysio::readWholeInput(path, lzformat::kMaxDecodedLength, sysio::InputLength::ToItsEnd,
                                  &input.whole)) {
        case sysio::InputRead::Read:
            break;
        case sysio::InputRead::TooLarge:
            return InputRead::TooLong;
        case sysio::InputRead::NoMemory:
            return InputRead::NoMemory;
        case sysio::InputRead::CannotOpen:
        case sysio::InputRead::ReadError:
            return InputRead::CannotRead;
    }
    input.bytes = input.whole.data();
    input.size = static_cast<int32_t>(input.whole.size());
    return InputRead::Read;
}

}  // namespace comp
