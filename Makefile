# The two commands of the README, for a fresh Debian machine:
#   make demo   builds the programs and runs them on generated sample images;
#               installs only CMake, a C++ compiler and make where missing
#   make test   builds and runs every test: each fuzz target briefly, every
#               test under AddressSanitizer and UndefinedBehaviorSanitizer,
#               then normally; installs what the tests need (GoogleTest,
#               clang, mandoc, groff)
# and the rest, for the daily loop:
#   make                  the programs and the sample images, without the tests
#   make check            the tests of the normal build (build/)
#   make check-sanitize   the tests built with the sanitizers (build-sanitize/)
#   make fuzz-smoke       each fuzz target for FUZZ_SECONDS (build-fuzz/, clang)
#   make bench            every program timed as a whole process (build-bench/)
#   make install          programs and man pages into PREFIX (/usr/local)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 20
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all demo test check check-sanitize fuzz-smoke bench install clean

all:
	@sh scripts/install-deps build
	cmake -S . -B $(BUILD) -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

demo:
	@JOBS=$(JOBS) CMAKE_FLAGS="$(CMAKE_FLAGS)" sh scripts/demo $(BUILD)

# The normal tests come last, so that their summary closes the output.
test: fuzz-smoke check-sanitize check

check:
	@sh scripts/install-deps check
	cmake -S . -B $(BUILD) -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

check-sanitize:
	@sh scripts/install-deps check
	cmake -S . -B build-sanitize -DD88_SANITIZE=ON -DBUILD_TESTING=ON $(CMAKE_FLAGS)
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

fuzz-smoke:
	@sh scripts/install-deps fuzz
	sh fuzz/run $(FUZZ_SECONDS) build-fuzz

bench:
	@sh scripts/install-deps bench
	sh bench/run-tools build-bench

# After make (or make demo); as root where PREFIX needs it.
install:
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) build-sanitize build-fuzz build-bench
