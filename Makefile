# Quick start: `make run` builds and starts the program, `make test` builds and runs every test,
# `make package` writes the Debian package, `make install` installs under PREFIX. They install
# what a fresh Debian 12 machine lacks first (scripts/install-deps.sh); the tests run under a
# private Xvfb server (scripts/with-xvfb.sh).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build run test package install asan tsan clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD)

test: build
	@bash scripts/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

# The .deb of the programs, the desktop entry, the icon and the project files' MIME type.
package: build
	@cd $(BUILD) && cpack -G DEB >/dev/null && ls -1 "$$PWD"/inkforge_*.deb

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# The tests once more under AddressSanitizer and UBSan, in a build folder of their own.
asan:
	@LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  $(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DINK_SANITIZE=ON -DINK_BENCH=OFF"

# The tests of the code that runs on several threads (the archive writer's workers, the page
# check) under ThreadSanitizer, in a build folder of their own.
TSAN_TESTS = base/base_OrderedWorkTest zip/zip_VCLZipTest wizard/wizard_PageCheckTest
tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINK_TSAN=ON -DINK_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	@set -e; for t in $(TSAN_TESTS); do TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/$$t; done

clean:
	rm -rf $(BUILD) build-asan build-tsan
