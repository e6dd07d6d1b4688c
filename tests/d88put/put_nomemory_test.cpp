// d88put's planning where the memory for the plan cannot be had: the lack
// is told as every tool tells it and planning ends with nothing planned;
// it never ends the process. Every allocation through operator new of this
// test program fails while a test holds NoMoreMemory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "capturedstream.h"
#include "d88builder.h"
#include "diskimage.h"
#include "putplan.h"
#include "puttest.h"
#include "sjis.h"

namespace {

bool gAllocationsFail = false;

// While it stands, operator new finds no memory.
class NoMoreMemory {
  public:
    NoMoreMemory() { gAllocationsFail = true; }
    ~NoMoreMemory() { gAllocationsFail = false; }
};

void* allocate(size_t size) {
    if (gAllocationsFail) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size > 0 ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
// The forms that give null instead of throwing, so that every allocation of
// the program comes from here and goes back through the deletes below.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return gAllocationsFail ? nullptr : std::malloc(size > 0 ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return gAllocationsFail ? nullptr : std::malloc(size > 0 ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace d88test {
namespace {

TEST_F(PutInScratch, NoMemoryForThePlanIsToldAndNothingIsPlanned) {
    DiskBuilder disk;
    disk.addStandardTrack(0, 1, 16, 1);
    store("image.d88", disk.build());
    DiskImage image;
    ASSERT_TRUE(image.open(path("image.d88").c_str()));
    image.wantStructure();
    d88put::Target target;
    target.form = d88put::Form::Sectors;
    target.track = 0;
    target.sector = 1;
    target.fileName = "new.bin";
    d88put::Plan plan;
    CapturedStream out;
    CapturedStream err;
    const d88tools::Console console{out.get(), err.get(), d88tools::Numbers::Decimal};
    // The index is had first, so that only the plan's lists are left to grow.
    ASSERT_TRUE(image.selectDisk(0));
    uint8_t sector[256];
    ASSERT_EQ(image.readSector(0, 0, 0, 1, 1, sector, 256), 256);
    d88put::PlanStatus status;
    {
        const NoMoreMemory none;
        status = d88put::makePlan(image, target, 1000, &plan, console);
    }
    EXPECT_EQ(status, d88put::PlanStatus::NoMemory);
    EXPECT_TRUE(plan.writes.empty());
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(err.text(), sjis("ディスク 0: メモリが足りません\n"));
    // With memory, the same plan is made.
    EXPECT_EQ(d88put::makePlan(image, target, 1000, &plan, console), d88put::PlanStatus::Planned);
    EXPECT_EQ(plan.writes.size(), 4u);
}

}  // namespace
}  // namespace d88test
