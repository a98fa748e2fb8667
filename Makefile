# make run   builds the launcher and runs it against the bundled demo game
# make test  builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build run test windows unit sanitize fuzz e2e clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run.sh $(BUILD)/microclient

test: deps
	@tools/test.sh

# microclient.exe for 64-bit Windows (build-windows/) and for 32-bit Windows
# (build-windows-i686/), cross-compiled with mingw-w64; the skin packer and
# menu compiler of the Linux build run at build time.
windows: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS) --target pack_skin make_menu
	@tools/build-windows.sh $(abspath $(BUILD))/tools $(JOBS)

clean:
	rm -rf build build-asan build-fuzz build-windows build-windows-i686 out
