// The check that keeps every call of the system in sysio/
// (scripts/check-system-includes): it finds a system header included
// anywhere above the layer, and passes a tree without one.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runprogram.h"

namespace {

// Builds a scratch tree with the directories the check scans, plus sysio, which it must pass over;
// the results of mkdir are not checked.
struct SourceTree {
    SourceTree() {
        for (const char* part : {"diskimage", "diskformats", "tools", "tools/comp", "sysio"}) {
            mkdir(dir.file(part).c_str(), 0700);
        }
    }
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(dir.file(name)) << text;
    }
    d88test::RunResult check() const {
        // Runs the script through /bin/sh, with the tree as both its argument and its working
        // directory.
        return d88test::runProgram("/bin/sh", {CHECK_SYSTEM_INCLUDES, dir.path()}, dir.path());
    }
    d88test::ScratchDir dir;
};

// The cases show that spaces around # still count, while a quoted include, a comment, a file under
// sysio and a .txt file are passed over.
TEST(SystemIncludes, AreFoundAboveTheLayerAndNowhereElse) {
    const struct {
        const char* file;
        const char* text;
        bool found;
    } cases[] = {
        {"tools/comp/a.cpp", "#include <unistd.h>\n", true},
        {"diskimage/b.h", "#include <sys/stat.h>\n", true},
        {"diskformats/c.cpp", "  #  include <csignal>\n", true},
        {"tools/d.cpp", "#include <dirent.h>\n", true},
        {"tools/e.cpp", "#include <fcntl.h>\n", true},
        {"tools/f.cpp", "#include <cstdio>\n#include \"unistd.h\"\n", false},
        {"tools/g.cpp", "// #include <unistd.h> is said in a comment\n", false},
        {"sysio/h.cpp", "#include <unistd.h>\n", false},
        {"tools/i.txt", "#include <unistd.h>\n", false},
    };
    // Each case gets a fresh tree holding one clean file, so a nonzero status can only come from
    // the case's own file. A finding is reported as the file's path followed by a colon.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        SourceTree tree;
        tree.put("tools/clean.cpp", "#include <cstdint>\n");
        tree.put(c.file, c.text);
        const d88test::RunResult run = tree.check();
        EXPECT_EQ(run.status, c.found ? 1 : 0) << run.out << run.err;
        if (c.found) {
            EXPECT_NE(run.out.find(std::string(c.file) + ":"), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out, "");
        }
    }
}

// The same check over the real source tree must find nothing and print nothing.
TEST(SystemIncludes, NoneInThisTree) {
    const d88test::RunResult run =
        d88test::runProgram("/bin/sh", {CHECK_SYSTEM_INCLUDES, D88_SOURCE_DIR}, D88_SOURCE_DIR);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "");
}

}  // namespace
