// script.txt: a short Shift-JIS text, as a translator might have edited it,
// for comp to compress.
#include <string>

#include "d88builder.h"
#include "samples.h"
#include "sjis.h"

namespace {

const char* const kScriptLines[] = {
    "王様「よくぞ来た、勇者よ。北の塔へ向かうのだ。」\n",
    "老人「北の塔へ向かうのなら、橋を渡りなさい。」\n",
    "道具屋「いらっしゃい。何を買いますか？」\n",
    "道具屋「毎度ありがとうございます。」\n",
    "兵士「北の塔へは、この橋を渡って行くのだ。」\n",
    "姫「勇者様、北の塔でお待ちしております。」\n",
};

}  // namespace

bool writeCompSamples(const std::string& dir) {
    std::string script;
    for (const char* line : kScriptLines) {
        script += d88test::sjis(line);
    }
    return d88test::writeFile(dir + "/script.txt", d88test::Bytes(script.begin(), script.end()));
}
