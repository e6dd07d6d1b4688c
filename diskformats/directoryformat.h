// What every directory format gives the tools, and the table of them: the
// directory tools' directory at sector 2, 5 or 7 of track 0 and the two
// game-disk layouts. A format says how d88put names it on its command line,
// whether the selected disk has it, where its directories lie and how they
// are read, which sectors each entry spans in the order of its file, and how
// a message names an entry. The tools keep their own words; the formats keep
// the bytes of the disk.
//
// A further format is one file that defines its DirectoryFormat, and its
// row in directoryFormats() (directoryformats.cpp).
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "directoryentries.h"
#include "diskimage.h"
#include "sectoraddress.h"

namespace d88formats {

// Both formats hold 16-byte entries whose byte 0 may be the end mark.
inline constexpr int kEntryBytes = 16;
// The longest name of any format, and the largest directory: a buffer of
// these sizes takes any of them.
inline constexpr int kMaxNameLength = 8;
inline constexpr int kMaxDirectoryBytes = 3072;

// How d88put's NAME operand is matched against the names of the entries:
// always byte for byte, after this.
enum class NameCase {
    AsGiven,              // the directory tools' names: the bytes as typed
    UpperOneByteLetters,  // the layouts' names: a to z upper-cased, never inside a two-byte
                          // character
};

// What d88put tells of a disk that has none of the formats its operands
// name.
enum class WithoutFormat {
    NoEntries,      // a disk without the directory lists no entry: the name is not found
    UnknownLayout,  // the disk is of neither game-disk layout
};

// How a message of d88put names one of several entries of the same name:
// which wording, with the numbers in the order it takes them.
enum class EntryWording {
    LogicalSectors,       // entry index, first and last logical sector
    LogicalTrackSectors,  // directory, entry index, first logical track and R, last ones
};

struct EntryDescription {
    EntryWording wording;
    int numbers[6];
};

// One entry as its directory holds it.
struct FormatEntry {
    int directory;  // which directory of the disk, from 0
    int index;      // its place in that directory, from 0
    uint8_t bytes[kEntryBytes];
};

// The entry's bytes as the format's own struct of them.
template <class Entry>
Entry entryAs(const FormatEntry& entry) {
    static_assert(std::is_trivially_copyable_v<Entry> && sizeof(Entry) == kEntryBytes);
    Entry bytes;
    std::memcpy(&bytes, entry.bytes, sizeof bytes);
    return bytes;
}

// Where a walk over an entry's span stands; the format's own numbers.
struct SpanWalk {
    int directory;
    int track;
    int sector;
};

class DirectoryFormat {
  public:
    // The row's name in the table, for tests and messages of the developers.
    const char* name;
    // d88put's operand word, and how many words its form takes from that
    // word to FILE: "dir MODE NAME FILE" is 4, "title NAME FILE" 3.
    const char* word;
    int operandCount;
    // The MODE operand that picks this row among the rows of its word, or
    // null where detection picks it (the rows of the word are tried in the
    // order of the table).
    const char* mode;
    NameCase nameCase;
    WithoutFormat withoutFormat;
    // Every sector of the format, its directories' and its files', has this
    // size code and holds this many bytes.
    uint8_t sizeCode;
    int sectorSize;
    int directoryCount;

    // Whether the selected disk has the format.
    virtual bool detect(DiskImage& image) const = 0;

    // The sectors of directory `directory`, and the k-th of them.
    virtual int directorySectorCount(int directory) const = 0;
    virtual SectorAddress directorySector(int directory, int k) const = 0;
    int directoryBytes(int directory) const { return directorySectorCount(directory) * sectorSize; }
    // Reads the directory into `buffer` (kMaxDirectoryBytes); returns the
    // bytes read, fewer where a sector is missing or short.
    virtual int readDirectory(DiskImage& image, int directory, uint8_t* buffer) const = 0;

    // The entries that `got` bytes of a directory hold, up to the end mark.
    static int entryCount(const uint8_t* directory, int got);
    static FormatEntry entryAt(const uint8_t* directoryBytes, int directory, int index);

    // The entry's name, NUL-terminated, into kMaxNameLength + 1 bytes.
    virtual void entryName(const FormatEntry& entry, char* name) const = 0;
    // The sectors the entry spans: zero or negative when its end lies
    // before its start, and then its file is empty.
    virtual int spanSectorCount(const FormatEntry& entry) const = 0;
    // The bytes of its file: spanSectorCount sectors of sectorSize (zero or
    // negative as that count is).
    int fileBytes(const FormatEntry& entry) const { return spanSectorCount(entry) * sectorSize; }
    // The span in the order of the file: the walk starts at the entry's
    // first sector, and each step gives the sector it stands at and moves on.
    virtual SpanWalk spanStart(const FormatEntry& entry) const = 0;
    virtual SectorAddress spanStep(SpanWalk* walk) const = 0;

    virtual EntryDescription describe(const FormatEntry& entry) const = 0;

  protected:
    constexpr DirectoryFormat(const char* name, const char* word, int operandCount,
                              const char* mode, NameCase nameCase, WithoutFormat withoutFormat,
                              uint8_t sizeCode, int sectorSize, int directoryCount)
        : name(name),
          word(word),
          operandCount(operandCount),
          mode(mode),
          nameCase(nameCase),
          withoutFormat(withoutFormat),
          sizeCode(sizeCode),
          sectorSize(sectorSize),
          directoryCount(directoryCount) {}
    ~DirectoryFormat() = default;
};

// Every format, in the order d88put tries the rows of one word.
std::span<const DirectoryFormat* const> directoryFormats();

// The row of the word and MODE operand: with a null mode the first row of
// the word. Null when there is none.
const DirectoryFormat* findFormat(const char* word, const char* mode);

// Whether the row is one that the word and MODE operand leave open: its
// word, and its mode where it has one.
bool formatFits(const DirectoryFormat& format, const char* word, const char* mode);

}  // namespace d88formats
