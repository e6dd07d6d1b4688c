/*
 * Builds script-like test text by joining phrases picked at random from a fixed list, sometimes
 * followed by a number below 1000, then cutting the result to the exact size. The English and
 * Shift-JIS generators share sentences; the latter first converts each UTF-8 phrase with sjis.
 */
#include "testdata.h"

#include <vector>

#include "sjis.h"

namespace comptest {

namespace {

// Every choice comes from one mt19937 seeded here, so a seed always yields the same bytes; pieces
// must be non-empty for the modulo.
Bytes sentences(const std::vector<std::string>& pieces, uint32_t seed, size_t size) {
    std::mt19937 random(seed);
    Bytes data;
    while (data.size() < size) {
        const std::string& piece = pieces[random() % pieces.size()];
        data.insert(data.end(), piece.begin(), piece.end());
        if (random() % 4 == 0) {
            const std::string number = std::to_string(random() % 1000);
            data.insert(data.end(), number.begin(), number.end());
        }
    }
    // The last piece usually overshoots, so resize trims it, possibly mid-phrase or mid-character.
    data.resize(size);
    return data;
}

}  // namespace

Bytes englishText(uint32_t seed, size_t size) {
    return sentences({"The door is locked. ", "You found a key! ", "Save your game? ",
                      "The old man says: the tower lies to the north.\n", "HP ", "MP ", "Gold ",
                      "You cannot carry any more.\n", "Yes\n", "No\n"},
                     seed, size);
}

Bytes shiftJisText(uint32_t seed, size_t size) {
    std::vector<std::string> pieces;
    for (const char* utf8 : {"扉には鍵がかかっている。", "鍵を見つけた！", "セーブしますか？",
                             "老人「塔は北にある」\n", "体力 ", "魔力 ", "ゴールド ",
                             "これ以上持てません。\n", "はい\n", "いいえ\n"}) {
        pieces.push_back(d88test::sjis(utf8));
    }
    return sentences(pieces, seed, size);
}

}  // namespace comptest
