// The fixture of every end-to-end test: a built program run as a separate
// process in a fresh work directory of its own, where it writes whatever it
// writes, and a second fresh directory for the inputs that must not show
// among what it wrote (an image, a file to put). Both go with the test.
//
//   class CompProgram : public d88test::ProgramInScratch {
//     protected:
//       CompProgram() : ProgramInScratch(COMP_BIN) {}
//   };
//   TEST_F(CompProgram, ...) {
//       put("a.txt", bytes);                      // into the work directory
//       const RunResult r = run({"a.txt", "a.lz"});
//       EXPECT_EQ(files(), (Files{...}));         // every file it left there
//   }
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "d88builder.h"
#include "runprogram.h"

namespace d88test {

using Files = std::map<std::string, Bytes>;

class ProgramInScratch : public ::testing::Test {
  protected:
    // A fixture that runs several programs gives none here and names each
    // one to runProgram.
    explicit ProgramInScratch(std::string program = {}) : program_(std::move(program)) {}

    // Runs the fixture's program in the work directory.
    RunResult run(const std::vector<std::string>& args, const RunOptions& options = {}) const {
        return runProgram(program_, args, options);
    }
    RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {}) const {
        return d88test::runProgram(program, args, work_.path(), options);
    }

    // The work directory and the path of a name in it.
    const ScratchDir& work() const { return work_; }
    std::string path(const std::string& name) const { return work_.file(name); }
    // Writes a file into the work directory.
    void put(const std::string& name, const Bytes& bytes) const {
        ASSERT_TRUE(writeFile(path(name), bytes)) << name;
    }
    Bytes load(const std::string& name) const { return readFile(path(name)).value_or(Bytes{}); }
    // Every file below the work directory, and every entry directly in it
    // (ScratchDir::contents, ScratchDir::entries).
    Files files() const { return work_.contents(); }
    std::map<std::string, std::string> entries() const { return work_.entries(); }

    // Writes an input outside the work directory and returns its path.
    std::string storeOutside(const Bytes& bytes, const std::string& name = "disk.d88") const {
        const std::string where = outside_.file(name);
        EXPECT_TRUE(writeFile(where, bytes)) << name;
        return where;
    }
    const ScratchDir& outside() const { return outside_; }

  private:
    std::string program_;
    ScratchDir work_;
    ScratchDir outside_;
};

}  // namespace d88test
