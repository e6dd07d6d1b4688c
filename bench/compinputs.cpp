/*
 * Builds the five 65535-byte inputs that comp is measured on. Each generator seeds its own mt19937
 * with a fixed number, so every run produces the same bytes. script() strings random speakers and
 * sentences into lines for both the English and the Shift-JIS text. binaryWithRuns mixes fills,
 * copies of earlier bytes and fresh bytes, and randomBytes fills with raw generator output.
 * compInputs pairs each input with a file name and description, and adds an input of zeros.
 */
#include "compinputs.h"

#include <random>

#include "sjis.h"

namespace bench {

namespace {

using d88test::Bytes;

// Every generator ends at exactly this length, either by sizing its buffer to it or by cutting its
// overshoot back to it.
constexpr size_t kInputSize = 65535;

// Lines of a game's script: a speaker, one or two sentences, now and then a
// number, in the order a random walk picks them.
Bytes script(const std::vector<std::string>& speakers, const std::vector<std::string>& sentences,
             const std::string& colon, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes text;
    // The last line appended usually runs past the limit and the resize below cuts it: at 65500
    // bytes a 60-byte line gives 65560, and 25 bytes are dropped, so the final line ends partway.
    while (text.size() < kInputSize) {
        std::string line = speakers[random() % speakers.size()] + colon;
        // Picks one or two sentences, since 1 + random() % 2 is 1 or 2.
        for (uint32_t n = 1 + random() % 2; n > 0; --n) {
            line += sentences[random() % sentences.size()];
        }
        // About one line in three gets a number from 0 to 4999 after a space.
        if (random() % 3 == 0) {
            line += ' ';
            line += std::to_string(random() % 5000);
        }
        line += "\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    text.resize(kInputSize);
    return text;
}

Bytes englishScript() {
    return script({"KING", "OLD MAN", "SHOPKEEPER", "GUARD", "PRINCESS", "HERO"},
                  {"Welcome to the village of Karna. ", "The tower lies far to the north. ",
                   "You cannot carry any more items. ", "Will you buy it? ", "The door is locked. ",
                   "You found a silver key! ", "Thank you, brave traveller. ",
                   "Beware of the caves at night. ", "Your HP is restored. ",
                   "The bridge was washed away by the storm. ", "Do you want to save your game? ",
                   "I have waited so long for you. "},
                  ": ", 1);
}

Bytes shiftJisScript() {
    std::vector<std::string> speakers;
    for (const char* s : {"王様", "老人", "道具屋", "兵士", "姫", "勇者"}) {
        speakers.push_back(d88test::sjis(s));
    }
    std::vector<std::string> sentences;
    for (const char* s :
         {"カルナの村へようこそ。", "塔ははるか北にあります。", "これ以上は持てません。",
          "買いますか？", "扉には鍵がかかっている。", "銀の鍵を見つけた！",
          "勇敢な旅の方、ありがとう。", "夜の洞窟には気をつけなさい。", "体力が回復した。",
          "嵐で橋が流されてしまった。", "セーブしますか？", "ずっとあなたを待っていました。"}) {
        sentences.push_back(d88test::sjis(s));
    }
    // The Shift-JIS speakers are followed by an opening corner bracket instead of a colon, and the
    // seed differs from the English text's 1, so the two scripts pick different walks.
    return script(speakers, sentences, d88test::sjis("「"), 2);
}

// Tiles, maps and tables: runs of one byte, copies of stretches seen before,
// and short stretches of new bytes.
Bytes binaryWithRuns() {
    std::mt19937 random(3);
    Bytes data;
    while (data.size() < kInputSize) {
        const uint32_t choice = random() % 10;
        // Copies need at least 64 earlier bytes; until then a choice of 0 to 3 falls through to
        // the run branch, so choices 0 to 6 all make runs. Afterwards the split is 4 copies, 3
        // runs and 3 fresh stretches in 10.
        if (data.size() >= 64 && choice < 4) {
            const size_t length = 4 + random() % 60;
            // The distance lies from 1 to min(4000, size), so the source index never goes below 0.
            // A distance shorter than the length makes the copy overlap what it just wrote:
            // distance 1 and length 10 repeat the last byte ten times.
            const size_t distance = 1 + random() % std::min<size_t>(4000, data.size());
            for (size_t i = 0; i < length; ++i) {
                data.push_back(data[data.size() - distance]);
            }
        } else if (choice < 7) {
            // A run is 2 to 81 copies of one value from 0 to 7.
            data.insert(data.end(), 2 + random() % 80, static_cast<uint8_t>(random() % 8));
        } else {
            // Fresh stretches are 1 to 24 bytes of full-range values.
            for (uint32_t n = 1 + random() % 24; n > 0; --n) {
                data.push_back(static_cast<uint8_t>(random()));
            }
        }
    }
    data.resize(kInputSize);
    return data;
}

Bytes randomBytes() {
    std::mt19937 random(4);
    Bytes data(kInputSize);
    for (uint8_t& b : data) {
        b = static_cast<uint8_t>(random());
    }
    return data;
}

}  // namespace

// encode_bench.cpp selects inputs by index 0 to 3, so this order must stay; the zero input at
// index 4 is only written out by make_bench_images.
std::vector<CompInput> compInputs() {
    return {
        {"comp-text.txt", "English script text", englishScript()},
        {"comp-sjis.txt", "Shift-JIS script text", shiftJisScript()},
        {"comp-runs.bin", "binary with runs", binaryWithRuns()},
        {"comp-random.bin", "random bytes", randomBytes()},
        {"comp-zeros.bin", "one byte repeated", d88test::Bytes(kInputSize, 0x00)},
    };
}

}  // namespace bench
