# Gridwren: `make run` opens the app, `make test` runs every test. Both install what is missing
# (Debian packages through scripts/install-deps.sh), configure and build first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# CI builds treat warnings as errors.
CMAKE_FLAGS ?= $(if $(CI),-DGRIDWREN_WERROR=ON)

.PHONY: all deps configure build run test bench package install-check fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@test -f $(BUILD_DIR)/build.ninja || cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-app.sh $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@bash bench/compare.sh $(BUILD_DIR)

# The Debian package of what the build folder holds (CPack's DEB generator), written to
# $(BUILD_DIR)/gridwren_VERSION-BUILD_ARCH.deb; install it with `apt-get install ./FILE`.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/gridwren_*.deb

# Installs that package into this machine, checks the installed programs and removes it again.
install-check: build
	@bash scripts/check-install.sh $(BUILD_DIR)

# The libFuzzer targets under fuzz/, built with clang and the sanitizers in their own folder;
# run one with `fuzz/run.sh TARGET SECONDS`.
FUZZ_DIR ?= build-fuzz
fuzz:
	@bash scripts/install-deps.sh --fuzz
	@test -f $(FUZZ_DIR)/build.ninja || cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_COMPILER=clang++ -DGRIDWREN_FUZZ=ON
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) $(FUZZ_DIR)
