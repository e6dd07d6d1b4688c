// In-process runs of d88put in a fresh directory of their own, with both
// console streams captured and the image and files stored there.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "capturedstream.h"
#include "d88builder.h"
#include "putcommand.h"
#include "runprogram.h"

namespace d88test {

struct PutRun {
    int status = -1;
    std::string out;
    std::string err;
};

class PutInScratch : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return dir_.file(name); }
    void store(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(writeFile(path(name), bytes));
    }
    Bytes load(const std::string& name) const { return readFile(path(name)).value_or(Bytes{}); }
    std::map<std::string, Bytes> files() const { return dir_.contents(); }

    // Runs d88put with these words after the program name; names that are
    // files of the scratch directory are given as their paths.
    PutRun put(const std::vector<std::string>& words, const d88put::PutHooks* hooks = nullptr) {
        std::vector<std::string> all{"d88put"};
        all.insert(all.end(), words.begin(), words.end());
        std::vector<char*> argv;
        for (std::string& w : all) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        CapturedStream out;
        CapturedStream err;
        PutRun run;
        run.status =
            d88put::runPut(static_cast<int>(all.size()), argv.data(), out.get(), err.get(), hooks);
        run.out = out.text();
        run.err = err.text();
        return run;
    }

  private:
    ScratchDir dir_;
};

}  // namespace d88test
