// Messages of d88dir and d88dir-fixed, as the Shift-JIS bytes that they write.
// Each is shown in UTF-8 above its bytes; regenerate with scripts/sjis-literal.
// Warnings follow a place (see tools/common/sharedmessages.h).
#pragma once

namespace d88dir {

// The image could not be opened.
// "ファイルをオープンできません\n"
inline constexpr char kOpenFailed[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x49\x81\x5b\x83\x76\x83\x93\x82\xc5\x82\xab\x82"
    "\xdc\x82\xb9\x82\xf1\x0a";

// Warnings that only these tools give; the others are in tools/common/sharedmessages.h.

// Not even the file's first sector could be read whole: no file is written.
// "セクタを読めないため書き出しません\n"
inline constexpr char kFirstSectorUnreadable[] =
    "\x83\x5a\x83\x4e\x83\x5e\x82\xf0\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x8f\x91\x82"
    "\xab\x8f\x6f\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x0a";

// A file larger than the data buffer: only its first part is written.
// "%d バイトはバッファに収まらないため %d バイトに切り詰めます\n"
inline constexpr char kFileTooLarge[] =
    "\x25\x64\x20\x83\x6f\x83\x43\x83\x67\x82\xcd\x83\x6f\x83\x62\x83\x74\x83\x40\x82\xc9\x8e\xfb"
    "\x82\xdc\x82\xe7\x82\xc8\x82\xa2\x82\xbd\x82\xdf\x20\x25\x64\x20\x83\x6f\x83\x43\x83\x67\x82"
    "\xc9\x90\xd8\x82\xe8\x8b\x6c\x82\xdf\x82\xdc\x82\xb7\x0a";

}  // namespace d88dir
